/*
 * Drives the serial exchange with the tester while a test window is open. Comm1_OnComm collects
 * arriving characters into a bounded buffer that must begin with 'W', pushes back the window's
 * leave timer and shows the text. The window judges the line once it reaches kReadingLineLength
 * characters, or once the completion timer runs out; that timer is started by the first character
 * after arming. StartReadingWait and ResetTesterInput arm a fresh reading. SendResultCodeToTester
 * answers with one code character and a DTR drop timed by the send-results timer, whose timeout
 * raises DTR again.
 */
#include "station/TesterLink.h"

#include "platform/SerialPort.h"
#include "records/Messages.h"
#include "records/NumberText.h"
#include "records/Program.h"
#include "station/ReadingVerdict.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Set by each constructor and cleared only by the destructor of the link it points at, so
// instance() gives the last link built while it lives.
TesterLink* g_instance = nullptr;

const QString kTesterLineSettings = QStringLiteral("9600,N,7,1");

// Pending events run until the timer's own event has stopped it (or the timer is gone).
void waitForTimer(const QPointer<QTimer>& timer)
{
    // The guarded pointer turns null if the timer is deleted, which also ends the wait;
    // WaitForMoreEvents blocks between events rather than spinning.
    while (timer && timer->isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

int retestMs()
{
    const int seconds = program().settings.SecondsToRetest;
    // Zero or negative settings give 0, which leaves the leave timer stopped; 20 seconds gives
    // 20000 ms.
    return seconds > 0 ? seconds * 1000 : 0;
}

} // namespace

TesterLink::TesterLink(SerialPort* comm, QTimer* sendResultsTimer, QObject* parent)
    : QObject(parent), m_comm(comm), m_sendResultsTimer(sendResultsTimer)
{
    setObjectName(QStringLiteral("TesterLink"));
    g_instance = this;
    if (!m_sendResultsTimer) {
        m_sendResultsTimer = new QTimer(this);
        m_sendResultsTimer->setObjectName(QStringLiteral("SendResultsTimer"));
    }
    // The DTR pulse is the tester's reading of the verdict: keep it as close to the table as the system allows.
    m_sendResultsTimer->setTimerType(Qt::PreciseTimer);
    // One event per start, also should this link be gone before the timer fires.
    m_sendResultsTimer->setSingleShot(true);
    connect(m_sendResultsTimer, &QTimer::timeout, this, &TesterLink::SendResultsTimer_Timer);

    m_ownCompletionTimer = new QTimer(this);
    m_ownCompletionTimer->setObjectName(QStringLiteral("Timer1"));
    m_ownCompletionTimer->setInterval(kCompletionMs);
    connect(m_ownCompletionTimer, &QTimer::timeout, this, &TesterLink::Timer1_Timer);

    if (m_comm)
        connect(m_comm, &SerialPort::received, this, &TesterLink::Comm1_OnComm);
}

TesterLink::~TesterLink()
{
    if (g_instance == this)
        g_instance = nullptr;
}

TesterLink* TesterLink::instance()
{
    return g_instance;
}

QTimer* TesterLink::Timer1() const
{
    // The attached timer is held through a guarded pointer, so a deleted window timer falls back
    // to the link's own.
    return m_attachedCompletionTimer ? m_attachedCompletionTimer.data() : m_ownCompletionTimer;
}

void TesterLink::attachCompletionTimer(QTimer* timer)
{
    if (m_attachedCompletionTimer)
        m_attachedCompletionTimer->disconnect(this);
    m_ownCompletionTimer->stop();
    m_attachedCompletionTimer = timer;
    if (timer) {
        timer->setInterval(kCompletionMs);
        connect(timer, &QTimer::timeout, this, &TesterLink::Timer1_Timer);
    }
}

QString TesterLink::comPortProblemText(int portNumber)
{
    return QStringLiteral("Error trying to read Com port ") + numtext::basicInt(portNumber) +
           QStringLiteral(".  Please make sure the correct com port is selected in the setup menu.");
}

void TesterLink::showPortProblem()
{
    const QString text = comPortProblemText(program().settings.ComboComport);
    if (m_portProblem)
        m_portProblem(comPortProblemCaption(), text);
    else
        messages().showTimedMessage(text, 2);
}

bool TesterLink::OpenTesterPort()
{
    bool ok = true;
    // Only the first failure is shown; the remaining steps are still tried.
    const auto step = [&](bool done) {
        if (!done && ok) {
            ok = false;
            showPortProblem();
        }
    };
    if (m_comm) {
        if (m_comm->isOpen())
            m_comm->close();
        m_comm->setPortNumber(program().settings.ComboComport);
        step(m_comm->setSettings(kTesterLineSettings));
        m_comm->setInputLength(0);
        step(m_comm->open());
        if (m_comm)
            step(m_comm->setDtr(true));
        if (m_comm)
            m_comm->readAll();
    } else {
        step(false);
    }
    m_buffer.clear();
    return ok;
}

void TesterLink::clearReceiveState()
{
    // Stopping the completion timer here keeps a timeout left from the last reading from marking
    // the next one timed out; arming lets the next first character start it.
    m_readingJudged = false;
    m_buffer.clear();
    Timer1()->stop();
    m_readingTimedOut = false;
    m_readingArmed = true;
}

void TesterLink::StartReadingWait()
{
    if (program().settings.Simulation == 0)
        OpenTesterPort();
    clearReceiveState();
    if (m_window)
        m_window->restartLeaveTimer(kFirstReadingWaitMs);
}

void TesterLink::ResetTesterInput()
{
    if (program().settings.Simulation == 0) {
        if (m_comm)
            m_comm->readAll();
        m_buffer.clear();
        if (m_window)
            m_window->focusCancelButton();
    }
    clearReceiveState();
}

void TesterLink::judgeOnce()
{
    if (m_readingJudged || !m_window)
        return;
    m_window->judgeReading(m_buffer);
}

// Suppose a line arrives in several chunks. The first chunk, shorter than a line, starts the 2000
// ms completion timer and disarms. If a chunk brings the buffer to kReadingLineLength characters,
// the line is judged at once; otherwise the timeout judges what is there, and any later arrival is
// judged as it comes.
void TesterLink::Comm1_OnComm()
{
    // Between tests the characters stay in the port until it is next emptied.
    if (program().TestActive == 0 || !m_comm)
        return;
    const QString arrived = m_comm->readText();
    // Characters past kBufferLimit are still read out of the port but dropped: with 4090 held and
    // 10 arriving, 6 are kept.
    const qsizetype room = kBufferLimit - m_buffer.size();
    if (room > 0)
        m_buffer += arrived.left(room);
    if (m_buffer.isEmpty())
        return;
    // A reading begins with the first character after the station was armed; anything else drops the line.
    if (m_buffer.front() != u'W') {
        m_buffer.clear();
        return;
    }
    if (!m_readingJudged && m_window)
        m_window->restartLeaveTimer(retestMs());
    if (m_window)
        m_window->showReceived(m_buffer);
    if (m_buffer.size() > kReadingLineLength - 1 || m_readingTimedOut) {
        judgeOnce();
    } else if (m_readingArmed) {
        Timer1()->start(kCompletionMs);
        m_readingArmed = false;
    }
}

void TesterLink::Timer1_Timer()
{
    // Setting the flag before judging also sends any later arrival of this reading straight to
    // judgeOnce, whatever the line's length.
    m_readingTimedOut = true;
    Timer1()->stop();
    judgeOnce();
}

void TesterLink::SendResultCodeToTester(const TesterReply& reply)
{
    // Guarded copies because both waits run pending events, which may delete the link or the
    // timer; both are checked after the first wait.
    const QPointer<TesterLink> self(this);
    const QPointer<QTimer> timer = m_sendResultsTimer;
    if (!timer)
        return;
    timer->stop();
    // Simulation -1 leaves the port untouched, but the whole timing still runs.
    const bool toPort = program().settings.Simulation != -1 && m_comm;
    // A failed write is not retried: the tester would take a late character for the next verdict.
    if (toPort)
        m_comm->write(QByteArray(1, static_cast<char>(reply.code)));
    // The timeout after 40 ms runs SendResultsTimer_Timer, which raises DTR and empties the input
    // before DTR is dropped below.
    timer->start(kReplySettleMs);
    waitForTimer(timer);
    if (!self || !timer)
        return;
    // For the pass reply DTR stays off 41 ms, then the second timeout raises it again.
    timer->start(reply.intervalMs);
    if (toPort && m_comm)
        m_comm->setDtr(false);
    waitForTimer(timer);
}

void TesterLink::SendResultsTimer_Timer()
{
    if (program().settings.Simulation != -1 && m_comm) {
        m_comm->setDtr(true);
        m_comm->clearInput();
        m_comm->readAll();
    }
    if (m_sendResultsTimer)
        m_sendResultsTimer->stop();
}

void TesterLink::testWindowClosed()
{
    // Cleared first, so nothing arriving later is judged or shown.
    m_window = nullptr;
    Timer1()->stop();
    attachCompletionTimer(nullptr);
    if (program().settings.AllowOfflineTesting != 0 && m_comm && m_comm->isOpen())
        m_comm->setDtr(false);
}
