#pragma once

#include "platform/SerialPort.h"
#include "station/TesterReply.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

/** The test window as the tester link drives it while a test runs. */
class TesterLinkWindow {
public:
    virtual ~TesterLinkWindow() = default;
    /** Stops the leave timer and starts it with `ms`; 0 leaves it stopped. */
    virtual void restartLeaveTimer(int ms) = 0;
    /** The characters received so far (RSinLabel). */
    virtual void showReceived(const QString& text) = 0;
    /** Judges `line`, the characters collected, for the window's employee. */
    virtual void judgeReading(const QString& line) = 0;
    virtual void focusCancelButton() = 0;
};

/**
 * The serial link to the combo tester on the main window's port `Comm1`: collects the characters of one
 * reading into its TesterBuffer, hands a complete line to the test window for judging exactly once, and answers
 * the tester with one result character and a timed drop of DTR.
 *
 * The main window owns one link for the run and gives it Comm1 (and its SendResultsTimer); the test window
 * attaches itself, and its completion timer Timer1, while it is open.
 */
class TesterLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kCompletionMs = 2000;
    /** A test window that hears nothing for this long closes (when retests are timed at all). */
    static constexpr int kFirstReadingWaitMs = 30000;
    /** After the result character, before DTR drops. */
    static constexpr int kReplySettleMs = 40;
    /**
     * Characters kept of one reading. A line is 71; what a tester that keeps talking sends after the judged
     * line is shown but never judged, so it must not grow without end.
     */
    static constexpr qsizetype kBufferLimit = 4096;

    /** `sendResultsTimer` may be null: the link then times the reply with a timer of its own. */
    explicit TesterLink(SerialPort* comm, QTimer* sendResultsTimer = nullptr, QObject* parent = nullptr);
    ~TesterLink() override;

    /** The station's link, or null while there is none. */
    static TesterLink* instance();

    SerialPort* Comm1() const { return m_comm; }
    /** The completion timer in use: the test window's Timer1 while one is attached, else the link's own. */
    QTimer* Timer1() const;
    QTimer* SendResultsTimer() const { return m_sendResultsTimer; }

    /** The open test window, or null when it closes. */
    void setWindow(TesterLinkWindow* window) { m_window = window; }
    TesterLinkWindow* window() const { return m_window; }
    /** Uses the test window's own Timer1 as the completion timer; null goes back to the link's. */
    void attachCompletionTimer(QTimer* timer);

    /** Shows the port problem: a caption and a text. The windows install the message window here. */
    using PortProblemHandler = std::function<void(const QString& caption, const QString& text)>;
    void setPortProblemHandler(PortProblemHandler handler) { m_portProblem = std::move(handler); }

    /** The text shown when the tester port fails at a test. */
    static QString comPortProblemText(int portNumber);
    static QString comPortProblemCaption() { return QStringLiteral("Com port problem."); }

    /**
     * (Re)opens Comm1 with the tester's line settings and DTR on and empties its input. The first step that
     * fails shows the port problem; the rest are still tried. True when every step succeeded.
     */
    bool OpenTesterPort();
    /** Prepares port and receive state when a test window opens; the leave timer gets 30 seconds. */
    void StartReadingWait();
    /** Empties the port and the receive state for the next reading. */
    void ResetTesterInput();
    /** The characters received for this reading. */
    const QString& TesterBuffer() const { return m_buffer; }
    void clearBuffer() { m_buffer.clear(); }
    /** The line has been judged: what arrives from now on until the next reset is shown, never judged. */
    void setReadingJudged() { m_readingJudged = true; }
    bool readingJudged() const { return m_readingJudged; }
    /** The first character of a reading starts the completion timer. */
    bool readingArmed() const { return m_readingArmed; }
    /** The completion timer ran out: the next arrival is judged whatever its length. */
    bool readingTimedOut() const { return m_readingTimedOut; }
    /**
     * Writes the reply character, then 40 ms later empties the input and drops DTR for the reply's interval,
     * then raises DTR and empties the input again; pending events run during both waits. A failed write or
     * DTR change keeps the timing. When simulating nothing goes to the port.
     */
    void SendResultCodeToTester(const TesterReply& reply);
    /** The test window has closed: DTR goes off when the station tests offline. */
    void testWindowClosed();

    /** The receive event of Comm1. */
    void Comm1_OnComm();
    /** The completion timer has run out. */
    void Timer1_Timer();
    void SendResultsTimer_Timer();

private:
    void clearReceiveState();
    void judgeOnce();
    void showPortProblem();

    QPointer<SerialPort> m_comm;
    QPointer<QTimer> m_sendResultsTimer;
    QTimer* m_ownCompletionTimer;
    QPointer<QTimer> m_attachedCompletionTimer;
    TesterLinkWindow* m_window = nullptr;
    PortProblemHandler m_portProblem;
    // The receive state of one reading.
    QString m_buffer;
    bool m_readingJudged = false;
    bool m_readingTimedOut = false;
    bool m_readingArmed = false;
};
