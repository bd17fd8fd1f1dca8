/*
 * Drives the tester serial link through a port that receives bytes via feed() and records its
 * settings, and through a window that notes leave-timer restarts, shown text and judged lines.
 * While a test is active, bytes are buffered. A reading is judged when its 71st character arrives
 * or when the two-second completion timer fires; after that, more bytes are shown but never judged
 * again. The second fixture times the reply sent back to the tester: the code write, the DTR
 * changes and the clears, measured against the interval each reply carries.
 */
#include "station/TesterLink.h"

#include "records/Program.h"
#include "support/FakeSerialPort.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

// A full reading of exactly 71 characters, the count at which the link judges without waiting for
// its timer.
const QByteArray kLine = "W=05.67M=OK, L=30.12M=OK, R=50.45M=OK, 00.50M<W<10.00M, 00.75M<F<60.00M";

// The test window as the link sees it: judging marks the reading judged and notes the line it was given.
class FakeWindow final : public TesterLinkWindow {
public:
    void restartLeaveTimer(int ms) override { leaveStarts.push_back(ms); }
    void showReceived(const QString& text) override { shown = text; }
    // Marking the link judged from inside this callback is what stops later bytes or timer ticks
    // from judging the same reading a second time.
    void judgeReading(const QString& line) override
    {
        TesterLink::instance()->setReadingJudged();
        judged << line;
    }
    void focusCancelButton() override { ++focused; }

    std::vector<int> leaveStarts;
    QString shown;
    QStringList judged;
    int focused = 0;
};

class TesterLinkTest : public ::testing::Test {
protected:
    // The window and the problem handler are attached before the test goes active.
    // ResetTesterInput comes last, so every test starts armed with an empty buffer. A retest time
    // of 10 seconds becomes the 10000 ms the leave-timer test expects.
    void SetUp() override
    {
        program().settings.SecondsToRetest = 10;
        link.setWindow(&window);
        link.setPortProblemHandler(
            [this](const QString& caption, const QString& text) { problems << caption + "|" + text; });
        port.open();
        program().TestActive = 1;
        link.ResetTesterInput();
    }

    ScratchDir dir;
    FakeSerialPort port;
    // Built on the fixture's port, which therefore has to be declared before it, since members are
    // initialised in declaration order.
    TesterLink link{&port};
    FakeWindow window;
    QStringList problems;
};

TEST_F(TesterLinkTest, FullLineIsJudgedAtTheEventThatBringsItsSeventyFirstCharacter)
{
    // Each case: the sizes of the pieces the line arrives in.
    const std::vector<std::vector<int>> cases = {{71}, {70, 1}, {30, 30, 11}, {1, 69, 1}, {71 + 5}};
    for (const auto& pieces : cases) {
        link.ResetTesterInput();
        window.judged.clear();
        // Five characters beyond the 71 show that the judgement takes everything received so far,
        // including any overshoot in the completing piece; the case {71 + 5} judges all 76
        // characters.
        const QByteArray line = kLine + QByteArray(5, 'x');
        int sent = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            port.feed(line.mid(sent, pieces[i]));
            sent += pieces[i];
            const bool last = i + 1 == pieces.size();
            // Only the last piece may trigger the judgement, so {1, 69, 1} proves that 70
            // characters are not yet enough.
            ASSERT_EQ(window.judged.size(), last ? 1 : 0) << "piece " << i << " of " << pieces.size();
        }
        EXPECT_EQ(window.judged[0], QString::fromLatin1(line.left(sent)));
        EXPECT_EQ(window.shown, QString::fromLatin1(line.left(sent)));
    }
}

TEST_F(TesterLinkTest, ShortLineIsJudgedWhenTheCompletionTimerRunsOut)
{
    // The first piece starts the 2000 ms completion timer and takes the link out of its armed
    // state.
    port.feed(kLine.left(30));
    ASSERT_TRUE(link.Timer1()->isActive());
    EXPECT_EQ(link.Timer1()->interval(), 2000);
    EXPECT_FALSE(link.readingArmed());
    // Later pieces do not start the timer again.
    port.feed(kLine.mid(30, 30));
    EXPECT_TRUE(window.judged.isEmpty());

    // Calling the timeout slot directly judges the 60 characters received so far, marks the
    // reading as timed out and stops the timer.
    link.Timer1_Timer();
    ASSERT_EQ(window.judged, QStringList{QString::fromLatin1(kLine.left(60))});
    EXPECT_TRUE(link.readingTimedOut());
    EXPECT_FALSE(link.Timer1()->isActive());

    // Once judged, more characters are shown but never judged again, by count or by timer.
    port.feed(kLine.mid(60));
    link.Timer1_Timer();
    EXPECT_EQ(window.judged.size(), 1);
    EXPECT_EQ(window.shown, QString::fromLatin1(kLine));
}

TEST_F(TesterLinkTest, ShortLineWaitsTwoSecondsFromItsFirstCharacters)
{
    QElapsedTimer clock;
    clock.start();
    port.feed(kLine.left(60));
    // Waits up to 4 s on the real event loop, instead of calling the slot, to measure when the
    // completion timer actually fires.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.judged.isEmpty(); }, 4000));
    // A coarse timer may fire up to 5 % early, and the clock reads whole milliseconds.
    EXPECT_GE(clock.elapsed(), 1890);
    EXPECT_LE(clock.elapsed(), 2600);
}

TEST_F(TesterLinkTest, LineAfterALineEndIsDroppedWithTheRestOfIt)
{
    // Bytes that follow a CR LF in the same arrival are dropped, and the rest of that line is
    // dropped with them, leaving nothing shown, buffered or timed.
    port.feed("\r\n" + kLine.left(40));
    port.feed(kLine.mid(40));
    EXPECT_TRUE(window.judged.isEmpty());
    EXPECT_TRUE(link.TesterBuffer().isEmpty());
    EXPECT_TRUE(window.shown.isEmpty());
    EXPECT_FALSE(link.Timer1()->isActive());

    // The station is still armed: the next whole line is judged.
    port.feed(kLine);
    EXPECT_EQ(window.judged.size(), 1);
}

TEST_F(TesterLinkTest, CharactersBetweenTestsAreNeitherShownNorJudgedAndWaitInThePort)
{
    // With no active test, bytes stay unread in the port; the ResetTesterInput on re-arming is
    // what discards them.
    program().TestActive = 0;
    port.feed(kLine);
    EXPECT_TRUE(window.judged.isEmpty());
    EXPECT_TRUE(window.shown.isEmpty());
    EXPECT_TRUE(window.leaveStarts.empty());

    program().TestActive = 1;
    link.ResetTesterInput();
    EXPECT_TRUE(port.readAll().isEmpty());
}

TEST_F(TesterLinkTest, EveryArrivalBeforeTheJudgementRestartsTheLeaveTimerWithTheRetestTime)
{
    port.feed(kLine.left(10));
    port.feed(kLine.mid(10));
    port.feed("more");
    // Two restarts, not three: the second piece completes 71 characters and is judged, so 'more'
    // arrives after the judgement and restarts nothing. A retest time of 0 seconds gives 0 ms.
    EXPECT_EQ(window.leaveStarts, (std::vector<int>{10000, 10000}));

    program().settings.SecondsToRetest = 0;
    window.leaveStarts.clear();
    link.ResetTesterInput();
    port.feed(kLine.left(10));
    EXPECT_EQ(window.leaveStarts, std::vector<int>{0});
}

TEST_F(TesterLinkTest, ATesterThatKeepsTalkingAfterTheJudgementCannotGrowTheBufferWithoutEnd)
{
    port.feed(kLine);
    for (int i = 0; i < 200; ++i)
        port.feed(QByteArray(100, 'z'));
    // After the judgement the buffer still takes characters, but only up to kBufferLimit and
    // keeping the head of the line; without the limit, 200 pieces of 100 would make 20071
    // characters.
    EXPECT_EQ(link.TesterBuffer().size(), TesterLink::kBufferLimit);
    EXPECT_TRUE(link.TesterBuffer().startsWith(QString::fromLatin1(kLine)));
    EXPECT_EQ(window.judged.size(), 1);
}

TEST_F(TesterLinkTest, OpeningTheTesterPortSetsItUpAndEmptiesIt)
{
    // Bytes reach the port both during a test and after it ends, so opening has to empty both the
    // link's buffer and the port's pending data.
    program().settings.ComboComport = 3;
    program().TestActive = 0;
    program().TestActive = 1;
    port.feed("W=old");
    program().TestActive = 0;
    port.feed("stale");
    port.dtrChanges.clear();
    EXPECT_TRUE(link.OpenTesterPort());
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.portNumber(), 3);
    // The tester line runs at 9600 baud with 7 data bits, no parity and one stop bit, and DTR is
    // raised once on open.
    EXPECT_EQ(port.lineSettings(),
              (SerialLineSettings{9600, QSerialPort::NoParity, QSerialPort::Data7, QSerialPort::OneStop}));
    EXPECT_EQ(port.dtrChanges, std::vector<bool>{true});
    EXPECT_TRUE(port.readAll().isEmpty());
    EXPECT_TRUE(link.TesterBuffer().isEmpty());
    EXPECT_TRUE(problems.isEmpty());
}

TEST_F(TesterLinkTest, PortThatWillNotOpenShowsTheComPortProblemOnce)
{
    program().settings.ComboComport = 4;
    port.feed("W=old");
    port.openSucceeds = false;
    EXPECT_FALSE(link.OpenTesterPort());
    // The handler receives a caption and a text, joined here with '|'. The buffer is emptied even
    // when the open fails.
    EXPECT_EQ(problems, QStringList{"Com port problem.|Error trying to read Com port  4.  Please make sure the correct "
                                    "com port is selected in the setup menu."});
    EXPECT_TRUE(link.TesterBuffer().isEmpty());
}

TEST_F(TesterLinkTest, ATestWindowOpeningArmsTheLinkAndGivesThirtySeconds)
{
    port.feed(kLine.left(20));
    link.Timer1_Timer();
    ASSERT_TRUE(link.readingJudged());
    // StartReadingWait reopens the port once, restarts the leave timer with 30000 ms, clears the
    // judged and timed-out marks and arms the link for the next reading.
    const int opened = port.openCount;
    link.StartReadingWait();
    EXPECT_EQ(port.openCount, opened + 1);
    EXPECT_EQ(window.leaveStarts.back(), 30000);
    EXPECT_FALSE(link.readingJudged());
    EXPECT_FALSE(link.readingTimedOut());
    EXPECT_TRUE(link.readingArmed());

    // The simulator plays the tester: the port is left alone.
    program().settings.Simulation = -1;
    link.StartReadingWait();
    // Under simulation the open count stays the same, yet the 30-second leave timer is still set.
    EXPECT_EQ(port.openCount, opened + 1);
    EXPECT_EQ(window.leaveStarts.back(), 30000);
}

TEST_F(TesterLinkTest, ClosingTheTestWindowDropsDtrOnlyWhenTestingOffline)
{
    port.dtrChanges.clear();
    // Closing the window detaches it from the link; DTR is lowered only when offline testing is
    // allowed.
    link.testWindowClosed();
    EXPECT_TRUE(port.dtrChanges.empty());
    EXPECT_EQ(link.window(), nullptr);

    program().settings.AllowOfflineTesting = 1;
    link.testWindowClosed();
    EXPECT_EQ(port.dtrChanges, std::vector<bool>{false});
}

// A port that notes when each thing happened to it, in milliseconds from its creation.
class TimedPort final : public SerialPort {
public:
    TimedPort() { m_clock.start(); }
    bool open() override { return m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    bool setDtr(bool on) override
    {
        note(on ? "dtr on" : "dtr off");
        return dtrSucceeds;
    }
    bool write(const QByteArray& bytes) override
    {
        // Notes only the unsigned value of the first byte, which is what the reply tests compare
        // with each code.
        note("write " + QString::number(quint8(bytes.at(0))));
        return writeSucceeds;
    }
    struct Event {
        QString what;
        qint64 atMs;
    };
    std::vector<Event> events;
    bool dtrSucceeds = true;
    bool writeSucceeds = true;
    QStringList whats() const
    {
        QStringList out;
        for (const Event& e : events)
            out << e.what;
        return out;
    }
    // Returns the time of the nth (0-based) event with exactly this name, or -1 if there are
    // fewer; nth counts down only on matching events.
    qint64 at(const QString& what, int nth = 0) const
    {
        for (const Event& e : events)
            if (e.what == what && nth-- == 0)
                return e.atMs;
        return -1;
    }

protected:
    // Because discardPending is protected, each time the link discards pending input it shows up
    // here as 'clear'.
    void discardPending() override { note("clear"); }

private:
    void note(const QString& what) { events.push_back({what, m_clock.elapsed()}); }
    QElapsedTimer m_clock;
    bool m_open = false;
};

class TesterReplyTiming : public ::testing::Test {
protected:
    ScratchDir dir;
    TimedPort port;
    TesterLink link{&port};
};

TEST_F(TesterReplyTiming, ReplyIsTheCodeThenDtrDroppedForTheTableInterval)
{
    struct Case {
        const char* wrist;
        const char* left;
        const char* right;
        int code;
        int intervalMs;
    };
    // Each row pairs the three results with the expected code and how long DTR stays low; for
    // example, wrist low with right heel high gives 192 and 383 ms.
    const Case cases[] = {
        {"Wok", "Lok", "Rok", 255, 41},
        {"Whi", "Lok", "Rok", 252, 163},
        {"Wlo", "Lok", "Rhi", 192, 383}, // the right heel's row comes first
        {"W- ", "Llo", "R- ", 248, 218},
    };
    for (const Case& c : cases) {
        port.events.clear();
        link.SendResultCodeToTester(chooseTesterReply(c.wrist, c.left, c.right));
        // The sequence is the code write, DTR on, a clear, then DTR off for the interval, DTR back
        // on and a final clear.
        ASSERT_EQ(port.whats(),
                  QStringList({"write " + QString::number(c.code), "dtr on", "clear", "dtr off", "dtr on", "clear"}))
            << c.code;
        const qint64 written = port.at("write " + QString::number(c.code));
        const qint64 off = port.at("dtr off");
        const qint64 on = port.at("dtr on", 1);
        // About 40 ms pass between the write and DTR dropping, with up to 60 allowed for
        // scheduling. The low phase may overrun by 25 ms but may be short by no more than 1 ms.
        EXPECT_GE(off - written, 39) << c.code;
        EXPECT_LE(off - written, 60) << c.code;
        EXPECT_GE(on - off, c.intervalMs - 1) << c.code;
        EXPECT_LE(on - off, c.intervalMs + 25) << c.code;
        EXPECT_FALSE(link.SendResultsTimer()->isActive());
    }
}

TEST_F(TesterReplyTiming, FailedWriteAndDtrKeepTheTiming)
{
    port.writeSucceeds = false;
    port.dtrSucceeds = false;
    QElapsedTimer clock;
    clock.start();
    // A failed write or DTR change does not shorten the waits: 40 ms plus the 163 ms interval
    // still pass, less 2 ms of clock slack.
    link.SendResultCodeToTester(TesterReply{252, 165, 163});
    EXPECT_GE(clock.elapsed(), 40 + 163 - 2);
    EXPECT_EQ(port.whats(), QStringList({"write 252", "dtr on", "clear", "dtr off", "dtr on", "clear"}));
}

TEST_F(TesterReplyTiming, SimulatorSendsNothingToThePort)
{
    program().settings.Simulation = -1;
    QElapsedTimer clock;
    clock.start();
    // In simulation no port call is made, but the same 40 ms plus interval still pass.
    link.SendResultCodeToTester(TesterReply{255, 55, 41});
    EXPECT_TRUE(port.events.empty());
    EXPECT_GE(clock.elapsed(), 40 + 41 - 2);
}

TEST_F(TesterReplyTiming, EventsRunWhileTheReplyWaits)
{
    int ticks = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
    // A 10 ms timer must tick at least 10 times during a wait of about 40 + 383 ms, which shows
    // the reply waits keep the event loop running rather than blocking it.
    other.start(10);
    link.SendResultCodeToTester(TesterReply{192, 385, 383});
    EXPECT_GE(ticks, 10);
}

} // namespace
