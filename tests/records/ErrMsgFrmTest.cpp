/*
 * Tests `ErrMsgFrm`, the error window that on load resets `program().MessageTicks` to 0 and
 * `MessageBeep` to -1 and starts a 250 ms `Timer1`. Each tick counts down, may beep, and unloads
 * the window when its time is up. The beep goes through a replaceable function that the fixture
 * swaps for a counter. Tick tests stop the timer and call `Timer1_Timer` by hand, so that timing
 * is exact. Modal tests use `ModalDriver` to act on the window while a static show call waits. A
 * nonzero `BarCodeFlag` marks a badge station, and at some values OK and the close box are hidden.
 */
#include "records/ui/ErrMsgFrm.h"

#include "records/Program.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class ErrMsgFrmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counts beeps, so no sound is made and tests can check how many there were.
        ErrMsgFrm::setBeepFunction([this] { ++beeps; });
    }
    // An empty function puts the default beep back for later tests.
    void TearDown() override { ErrMsgFrm::setBeepFunction({}); }

    /** Ticks a window that is not shown until it unloads itself; the tick it closed on, or 0. */
    int ticksUntilClosed(ErrMsgFrm& w, int limit = 400)
    {
        // With the timer stopped, only the loop below drives ticks, so the tick count is exact.
        w.Timer1->stop();
        for (int tick = 1; tick <= limit; ++tick) {
            w.Timer1_Timer();
            if (w.isUnloaded())
                return tick;
        }
        // The window was still loaded after `limit` ticks.
        return 0;
    }

    ScratchDir dir;
    int beeps = 0;
};

// Loading overwrites whatever a caller left in the shared values; the window starts with 12 ticks
// and 8 beeps to spend.
TEST_F(ErrMsgFrmTest, LoadResetsTheSharedValuesAndStartsTheTick)
{
    program().MessageTicks = 7;
    program().MessageBeep = 0;
    ErrMsgFrm w;
    EXPECT_EQ(program().MessageTicks, 0);
    EXPECT_EQ(program().MessageBeep, -1);
    EXPECT_EQ(w.ticksLeft(), 12);
    EXPECT_EQ(w.beepsLeft(), 8);
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 250);
    EXPECT_EQ(w.windowTitle(), "Error");
    EXPECT_EQ(w.LabelText->textFormat(), Qt::PlainText);
    EXPECT_FALSE(w.OkBut->isHidden());
    EXPECT_EQ(w.findChild<QPushButton*>("OkBut"), w.OkBut);
    EXPECT_EQ(w.findChild<QLabel*>("LabelText"), w.LabelText);
}

// Flag 3 both hides and disables OK and drops the close box, so neither closes the window.
TEST_F(ErrMsgFrmTest, BadgeStationHidesOkAndTheCloseBox)
{
    program().settings.BarCodeFlag = 3;
    ErrMsgFrm w;
    EXPECT_TRUE(w.OkBut->isHidden());
    EXPECT_FALSE(w.OkBut->isEnabled());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
}

// When the window closes and how often it beeps, from what the caller set after loading it.
TEST_F(ErrMsgFrmTest, TicksAndBeeps)
{
    // Worked from the table: 8 ticks close on tick 9, one past the count. 192 ticks of 250 ms are
    // 48 seconds and close on 193. With no time at a badge station, the 12 ticks from load close
    // on 13. A beep value of -1 beeps on each tick up to 8, so 4 ticks give 4 beeps and 16 give 8;
    // a value of 0 gives none.
    const struct {
        const char* name;
        qint16 barCode;
        int ticks; // -1: the caller sets none
        int beep;
        int closesAt; // 0: waits for OK
        int beeps;
    } cases[] = {
        {"timed message", 0, 8, 0, 9, 0},
        {"timed message at a badge station", 2, 8, 0, 9, 0},
        {"48 seconds at a badge station", 1, 192, 0, 193, 0},
        {"no time, no reader: waits for OK", 0, -1, -1, 0, 8},
        {"no time at a badge station", 3, -1, -1, 13, 8},
        {"four ticks with beeps", 0, 4, -1, 5, 4},
        {"sixteen ticks with beeps", 0, 16, -1, 17, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beeps = 0;
        program().settings.BarCodeFlag = c.barCode;
        ErrMsgFrm w;
        // Leaves `MessageTicks` at the 0 that loading set.
        if (c.ticks >= 0)
            program().MessageTicks = c.ticks;
        program().MessageBeep = c.beep;
        EXPECT_EQ(ticksUntilClosed(w), c.closesAt);
        EXPECT_EQ(beeps, c.beeps);
        // A window closed by its time leaves `MessageTicks` at -1.
        if (c.closesAt) {
            EXPECT_EQ(program().MessageTicks, -1);
        }
    }
}

TEST_F(ErrMsgFrmTest, OkUnloadsAWaitingWindow)
{
    ErrMsgFrm w;
    w.Timer1->stop();
    // With neither a time nor a badge station, ticks alone never close it.
    for (int i = 0; i < 20; ++i)
        w.Timer1_Timer();
    ASSERT_FALSE(w.isUnloaded());
    w.OkBut->click();
    EXPECT_TRUE(w.isUnloaded());
    EXPECT_FALSE(w.Timer1->isActive());
}

TEST_F(ErrMsgFrmTest, ShowTimedMessageClosesItselfAfterItsTime)
{
    // At this badge station the default time keeps the window up between 2 and 4 seconds, and the
    // caption is empty rather than the "Error" set on load.
    program().settings.BarCodeFlag = 2;
    QString text, caption;
    ModalDriver driver;
    driver.on<ErrMsgFrm>([&](ErrMsgFrm* w) {
        text = w->LabelText->text();
        caption = w->windowTitle();
    });
    QElapsedTimer clock;
    clock.start();
    ErrMsgFrm::ShowTimedMessage("Badge not found");
    const qint64 ms = clock.elapsed();
    EXPECT_EQ(text, "Badge not found");
    EXPECT_EQ(caption, "");
    EXPECT_GE(ms, 2000);
    EXPECT_LT(ms, 4000);
    EXPECT_EQ(ErrMsgFrm::openWindow(), nullptr);
}

// The station keeps testing while this message is up: the call returns at once and the window goes by itself; a
// second message replaces the first's text in the same window.
TEST_F(ErrMsgFrmTest, ATimedMessageWithoutWaitingReturnsAtOnceAndClosesItself)
{
    QElapsedTimer clock;
    clock.start();
    // Shown for half a second; the call returns without waiting for it.
    ErrMsgFrm::showTimedMessageWithoutWaiting("first", 0.5);
    EXPECT_LT(clock.elapsed(), 400);
    QPointer<ErrMsgFrm> open = ErrMsgFrm::openWindow();
    ASSERT_NE(open, nullptr);
    ErrMsgFrm::showTimedMessageWithoutWaiting("second", 0.5);
    EXPECT_EQ(ErrMsgFrm::openWindow(), open.data());
    EXPECT_EQ(open->LabelText->text(), "second");
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 3000));
    EXPECT_EQ(ErrMsgFrm::openWindow(), nullptr);
}

TEST_F(ErrMsgFrmTest, OkClosesATimedMessageEarly)
{
    ModalDriver driver;
    // OK ends a 48-second message at once.
    driver.on<ErrMsgFrm>([](ErrMsgFrm* w) { QTest::mouseClick(w->OkBut, Qt::LeftButton); });
    QElapsedTimer clock;
    clock.start();
    ErrMsgFrm::ShowTimedMessage("Saved", 48);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(driver.pending(), 0);
}

TEST_F(ErrMsgFrmTest, HiddenOkIgnoresEscAndClose)
{
    // With OK hidden, Esc, Return and a close request all leave the window up; only its time of
    // half a second closes it.
    program().settings.BarCodeFlag = 4;
    bool stillOpen = false;
    ModalDriver driver;
    driver.on<ErrMsgFrm>([&](ErrMsgFrm* w) {
        QTest::keyClick(w, Qt::Key_Escape);
        QTest::keyClick(w, Qt::Key_Return);
        w->close();
        stillOpen = w->isVisible() && !w->isUnloaded();
    });
    ErrMsgFrm::ShowTimedMessage("Scan again", 0.5);
    EXPECT_TRUE(stillOpen);
}

TEST_F(ErrMsgFrmTest, ShowingWhileOpenReplacesTextAndTimeAndReturnsAtOnce)
{
    qint64 nestedMs = -1;
    QString text;
    ModalDriver driver;
    driver.on<ErrMsgFrm>([&](ErrMsgFrm* w) {
        QElapsedTimer nested;
        nested.start();
        // A second show from inside the first returns at once and replaces both text and time: 48
        // seconds become half a second, so the outer call returns in under 3 seconds.
        ErrMsgFrm::ShowTimedMessage("second", 0.5);
        nestedMs = nested.elapsed();
        text = w->LabelText->text();
    });
    QElapsedTimer clock;
    clock.start();
    ErrMsgFrm::ShowTimedMessage("first", 48);
    EXPECT_LT(nestedMs, 100);
    EXPECT_EQ(text, "second");
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST_F(ErrMsgFrmTest, DirectUseKeepsTheDesignAndBeeps)
{
    QString caption;
    QColor background;
    ModalDriver driver;
    driver.on<ErrMsgFrm>([&](ErrMsgFrm* w) {
        caption = w->windowTitle();
        background = w->palette().color(QPalette::Window);
    });
    // Four beeps and a red background; the caption is the one passed rather than "Error".
    ErrMsgFrm::showAlert(" Could not open port  1", "Serial port problem", 4, true);
    EXPECT_EQ(caption, "Serial port problem");
    EXPECT_EQ(background, QColor(Qt::red));
    EXPECT_EQ(beeps, 4);
}

TEST_F(ErrMsgFrmTest, DirectUseUnloadsAnOpenWindowFirst)
{
    bool firstClosed = false;
    ModalDriver driver;
    driver.on<ErrMsgFrm>([&](ErrMsgFrm* first) {
        QPointer<ErrMsgFrm> guard(first);
        // The alert unloads the timed window first, so the outer 48-second call ends early.
        ErrMsgFrm::showAlert("second", "Problem", 2, false);
        firstClosed = !guard || guard->isUnloaded();
    });
    QElapsedTimer clock;
    clock.start();
    ErrMsgFrm::ShowTimedMessage("first", 48);
    EXPECT_TRUE(firstClosed);
    EXPECT_LT(clock.elapsed(), 3000);
}

} // namespace
