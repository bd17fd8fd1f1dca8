/*
 * Drives the simulator window that stands in for the tester while simulation is on. Each test
 * starts an employee test through the station and takes the simulator that opens with it. It then
 * sets the boxes, check box and rocker, presses Simulate, and checks three things: the line the
 * test window judged, the log line written, and that nothing went out on the fake serial port. The
 * fixture fixes the clock, points the settings at a scratch directory and prepares one employee.
 * TearDown closes the windows and clears the simulator hooks so nothing carries into the next
 * test.
 */
#include "station/ui/SimForm.h"

#include "platform/Clock.h"
#include "platform/TextFile.h"
#include "records/Program.h"
#include "station/TesterLink.h"
#include "station/ui/RS232Form.h"
#include "station/ui/TestSequence.h"
#include "support/FakeSerialPort.h"
#include "support/StationTestWindows.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Prefix of every expected log line: the padded name, the padded ID, then the fixed clock's date
// and time from SetUp.
const QString kLogStart = "Pellwick, Arlo      , 12-345             , 12-14-2026, 13:05:09, ";

class SimFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is fixed so that every log line carries exactly the date and time written in
        // kLogStart.
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(13, 5, 9)));
        Settings& s = program().settings;
        s.ProgramDir = dir.path();
        s.LogPath = dir.file("LOG.TXT");
        s.NamesPath = dir.file("NAMES.TXT");
        // These tests rely on this value to have a simulator window open with each test window.
        s.Simulation = -1;
        s.SecondsToRetest = 10;
        SimForm::install();
        employee = person("Pellwick", "Arlo", "12-345");
        // Limits below 0 leave the tester's own limits in force, so the expected lines show
        // 00.50/10.00 and 00.75/50.00.
        employee.WristMin = employee.WristMax = employee.FootMin = employee.FootMax = -1;
    }
    void TearDown() override
    {
        closeTestWindow();
        // Empty hooks, so no simulator behaviour from this test reaches the next one.
        RS232Form::setSimulatorHooks({}, {});
        Clock::reset();
    }

    // Starts the test for the employee as the station does; the simulator comes with the test window.
    SimForm* startTest()
    {
        // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT;
        // callers ASSERT on the returned pointer instead.
        EXPECT_TRUE(storeRecords({employee}));
        EXPECT_NE(StartEmployeeTest(0), nullptr);
        // Null when no simulator is open, which the callers check.
        return SimForm::openWindow();
    }
    std::string log() const { return dir.read("LOG.TXT").toStdString(); }
    // The judged line, as the test window shows it once the judgement has emptied the tester buffer.
    std::string judgedLine() const { return RS232Form::openWindow()->RSinLabel->text().toStdString(); }
    // The whole expected file content: one CRLF-terminated line made of the shared prefix and the
    // given verdict tail.
    static std::string logged(const QString& tail) { return crlf({kLogStart + tail}).toStdString(); }

    ScratchDir dir;
    FakeMessages shown;
    MessageWindowCatcher alerts;
    QuietStarter quiet;
    FakeSerialPort port;
    // Declared after port so that port exists when the link is built from its address;
    // port.written records anything the station sends toward the tester.
    TesterLink link{&port};
    EmployeeRecord employee;
};

TEST_F(SimFormTest, DesignValuesJudgeTheExampleLineAndReArmWithAFreshSimulator)
{
    SimForm* sim = startTest();
    ASSERT_NE(sim, nullptr);
    EXPECT_TRUE(sim->isVisible());
    EXPECT_EQ(sim->windowTitle(), "Simulate Test Button Press");
    EXPECT_FALSE(sim->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(sim->findChild<QLineEdit*>("WristText"), sim->WristText);
    EXPECT_EQ(sim->WristText->text(), "5.67");
    EXPECT_EQ(sim->LeftText->text(), "30.12");
    EXPECT_EQ(sim->RightText->text(), "50.45");
    EXPECT_TRUE(sim->SimulateBut->isDefault());
    // Guarded pointer, so the check after the click can tell whether this simulator was deleted.
    const QPointer<SimForm> first = sim;

    QTest::mouseClick(sim->SimulateBut, Qt::LeftButton);
    // Runs the pending deleteLater calls, so a window dropped by the judgement is really gone
    // before first.isNull() is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(judgedLine(), "W=05.67M=OK, L=30.12M=--, R=50.45M=--, 00.50M<W<10.00M, 00.75M<F<50.00M");
    // The log judges all three values against the limits even though the line marks the feet "--":
    // 50.45 is above 50.00, so it logs Rhi, and that fault re-arms the station.
    EXPECT_EQ(log(), logged("Wok, Lok, Rhi, 05.67, 30.12, 50.45"));
    // The tester is only simulated: nothing is answered on its port.
    EXPECT_TRUE(port.written.isEmpty());
    // A failure re-arms the station, which brings a new simulator back to its design values.
    EXPECT_TRUE(first.isNull());
    SimForm* again = SimForm::openWindow();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->WristText->text(), "5.67");
    EXPECT_TRUE(again->WristOption->isChecked());
}

TEST_F(SimFormTest, ControlsAndEmployeeLimitsShapeTheLineAndTheLoggedVerdict)
{
    // One row per scenario: the inputs to the simulator and employee, followed by the expected
    // judged line, log tail and wrist box text.
    struct Case {
        const char* name;
        const char* wrist;
        bool comFail;
        char rocker; // 'W', 'M', 'F'
        float wristMin;
        qint16 wristEnable, footEnable;
        const char* line;
        const char* logTail;
        const char* wristBoxAfter;
    };
    // The log's dash entries follow the enable flags: foot only gives "W- ", wrist only gives "L-
    // , R- ", and neither judges all three. A wrist of 150 shows 99.99 in the line and box but is
    // logged as 100.00.
    const Case cases[] = {
        {"MiddleNothingRequired", "5.67", false, 'M', -1, 0, 0,
         "W=05.67M=--, L=30.12M=--, R=50.45M=--, 00.50M<W<10.00M, 00.75M<F<50.00M",
         "Wok, Lok, Rhi, 05.67, 30.12, 50.45", "5.67"},
        {"FeetRocker", "5.67", false, 'F', -1, 0, -1,
         "W=05.67M=--, L=30.12M=OK, R=50.45M=HI, 00.50M<W<10.00M, 00.75M<F<50.00M",
         "W- , Lok, Rhi, 05.67, 30.12, 50.45", "5.67"},
        {"WristOverRange", "150", false, 'W', -1, -1, 0,
         "W=99.99M=HI, L=30.12M=--, R=50.45M=--, 00.50M<W<10.00M, 00.75M<F<50.00M",
         "Whi, L- , R- , 100.00, 30.12, 50.45", "99.99"},
        {"EmployeeWristMinZero", "0.2", false, 'W', 0, -1, 0,
         "W=00.20M=OK, L=30.12M=--, R=50.45M=--, 00.00M<W<10.00M, 00.75M<F<50.00M",
         "Wok, L- , R- , 00.20, 30.12, 50.45", "0.2"},
        {"CommunicationFailure", "5.67", true, 'W', -1, -1, -1,
         "X=05.67M=OK, L=30.12M=--, R=50.45M=--, 00.50M<W<10.00M, 00.75M<F<50.00M", "ComFail,  *,  *,  *,  *,  *,  *",
         "5.67"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the log so that log() holds only this case's line.
        dir.write("LOG.TXT", {});
        employee.WristMin = c.wristMin;
        employee.WristEnable = c.wristEnable;
        employee.FootEnable = c.footEnable;
        SimForm* sim = startTest();
        ASSERT_NE(sim, nullptr);
        sim->WristText->setText(QString::fromLatin1(c.wrist));
        sim->ComFailCheck->setChecked(c.comFail);
        (c.rocker == 'M' ? sim->MidOption : c.rocker == 'F' ? sim->FootOption : sim->WristOption)->setChecked(true);
        const QPointer<QLineEdit> wristBox = sim->WristText;

        // The handler is called directly and no deferred deletes are flushed, so the simulator and
        // its box still exist for the checks below.
        sim->SimulateBut_Click();

        // The box shows what was sent until the window is unloaded by the judgement.
        ASSERT_FALSE(wristBox.isNull());
        EXPECT_EQ(wristBox->text(), c.wristBoxAfter);
        ASSERT_NE(RS232Form::openWindow(), nullptr);
        EXPECT_EQ(judgedLine(), c.line);
        EXPECT_EQ(log(), logged(c.logTail));
        // Only the over-range case checks the result label's wording.
        if (c.wristBoxAfter == std::string("99.99")) {
            EXPECT_EQ(RS232Form::openWindow()->WristResultLabel->text(), "**HIGH** > 100 Meg");
        }
        EXPECT_TRUE(port.written.isEmpty());
        // Closing the test window between rows lets the next startTest begin with fresh windows.
        closeTestWindow();
    }
}

TEST_F(SimFormTest, EscOnTheSimulatorEndsTheTestWithoutJudging)
{
    SimForm* sim = startTest();
    ASSERT_NE(sim, nullptr);
    const QPointer<RS232Form> testWindow = RS232Form::openWindow();
    ASSERT_FALSE(testWindow.isNull());
    // Focus on the button, so the Escape key goes to the simulator.
    sim->SimulateBut->setFocus();

    QTest::keyClick(sim->SimulateBut, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The test window may be either deleted outright or left only marked unloaded; both count as
    // ended.
    EXPECT_TRUE(testWindow.isNull() || testWindow->isUnloaded());
    EXPECT_EQ(RS232Form::openWindow(), nullptr);
    EXPECT_EQ(SimForm::openWindow(), nullptr);
    // Ending without judging leaves no active test, no judged reading and an empty log.
    EXPECT_EQ(program().TestActive, 0);
    EXPECT_FALSE(link.readingJudged());
    EXPECT_TRUE(log().empty());
}

// No control box: the caption is drawn whole in the window, and a close request leaves the simulator up.
TEST_F(SimFormTest, ShowsItsWholeCaptionAndIgnoresCloseRequests)
{
    SimForm* sim = startTest();
    ASSERT_NE(sim, nullptr);
    // Waits until the window is shown, so that the label's geometry is real for the width check
    // below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sim));
    EXPECT_TRUE(sim->windowFlags().testFlag(Qt::FramelessWindowHint));
    const auto* caption = sim->findChild<QLabel*>(QStringLiteral("Caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Simulate Test Button Press");
    // The label's content area is at least as wide as the caption's drawn text, so the caption is
    // not cut off.
    EXPECT_GE(caption->contentsRect().width(), caption->fontMetrics().horizontalAdvance(caption->text()));
    QCloseEvent request;
    QCoreApplication::sendEvent(sim, &request);
    // An ignored close event is how the simulator refuses the request; it stays visible and stays
    // the open simulator.
    EXPECT_FALSE(request.isAccepted());
    EXPECT_TRUE(sim->isVisible());
    EXPECT_EQ(SimForm::openWindow(), sim);
}

} // namespace
