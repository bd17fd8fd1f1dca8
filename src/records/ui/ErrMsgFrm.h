#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

/**
 * The program's message window: one message, optional beeps, kept in front, closing itself after the time
 * the caller set in MessageTicks (quarter seconds) or on OK. A station with a badge reader hides OK, so the
 * window always closes by itself there.
 *
 * Direct use: construct (which resets MessageTicks and MessageBeep), set LabelText and the caption, then
 * MessageTicks and MessageBeep, then exec(); or call showAlert(), which does all of that with a fresh window.
 */
class ErrMsgFrm : public QDialog {
    Q_OBJECT
public:
    explicit ErrMsgFrm(QWidget* parent = nullptr);
    ~ErrMsgFrm() override;

    QLabel* LabelText;
    QPushButton* OkBut;
    QTimer* Timer1;

    /** One 250-ms tick; the timer calls it, tests may call it directly. */
    void Timer1_Timer();
    void OkBut_Click();

    int ticksLeft() const { return TicksLeft; }
    int beepsLeft() const { return BeepsLeft; }
    /** True once the window has unloaded itself (by its time or by OK). */
    bool isUnloaded() const { return m_unloaded; }

    /** The message window now open, if any. */
    static ErrMsgFrm* openWindow();
    /** Unloads the open message window, so that the next use starts fresh. */
    static void unloadOpenWindow();

    /**
     * Shows `text` in the neutral colours for `seconds` and returns when the window has closed. When a message
     * window is already open, its text, colours and time are replaced, its count starts again, and the call
     * returns at once.
     */
    static void ShowTimedMessage(const QString& text, double seconds = 2);
    /**
     * As ShowTimedMessage, but returns at once: the window closes by itself while the caller goes on (a station
     * that keeps testing). It takes input beside an open modal window.
     */
    static void showTimedMessageWithoutWaiting(const QString& text, double seconds = 2);
    /** Direct use with the design colours: `ticks` quarter seconds (0: none of the caller's own), beeping or not. */
    static void showAlert(const QString& text, const QString& caption, int ticks, bool beep);

    /** Replaces the beep (tests count beeps); an empty function restores the system bell. */
    static void setBeepFunction(std::function<void()> beep);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void unload();
    void useNeutralColours();
    /** `text` in the neutral colours for `seconds`, its count started again. */
    void showTimed(const QString& text, double seconds);

    int TicksLeft = 12;
    int BeepsLeft = 8;
    bool m_unloaded = false;
};
