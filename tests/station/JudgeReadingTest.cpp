/*
 * Checks JudgeReading against a recording set of hooks. Each hook call is kept with the number of
 * log lines written by then, so the expected lists fix both the order of the screen steps and
 * where the log line falls among them. The fixture fixes the clock, puts the log in a scratch
 * folder and judges one employee copy, passing the previous reading back in each time. The tests
 * cover a pass, a fault, a broken line, rearming, a close during the reply, re-entry, the
 * employee's own limits and a log or spool that cannot be written.
 */
#include "station/JudgeReading.h"

#include "platform/Clock.h"
#include "platform/TextFile.h"
#include "records/LogFile.h"
#include "records/Program.h"
#include "support/FaultyFileSystem.h"
#include "support/SecondProcess.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// The two lines differ only in the upper foot limit, 60.00 against 50.00; with the right reading
// at 50.45 the second makes the right foot high.
const QString kPassLine = "W=05.67M=OK, L=30.12M=OK, R=50.45M=OK, 00.50M<W<10.00M, 00.75M<F<60.00M";
const QString kFaultLine = "W=05.67M=OK, L=30.12M=OK, R=50.45M=OK, 00.50M<W<10.00M, 00.75M<F<50.00M";

// Records each call with the number of log lines written by then, so that tests see the order of both.
class FakeHooks final : public JudgeHooks {
public:
    explicit FakeHooks(const ScratchDir& dir) : m_dir(dir) {}

    QStringList calls;
    std::function<void()> duringReply;
    QString labelsWrist;
    std::optional<QString> otherStrap;

    void unloadTestWindows() override { note("unload"); }
    void showReceived(const QString& text) override { note("received " + text.left(7)); }
    // judged is set here and cleared by ResetTesterInput, so it ends true only when the input was
    // not rearmed after the reading.
    void readingJudged() override { judged = true; }
    void showResultLabels(const Judgement& j) override
    {
        labelsWrist = j.WristResultLabel;
        otherStrap = j.OtherStrapLabel;
        note("labels");
    }
    void stopPressAnimation() override { note("stopAnimation"); }
    void startPressAnimation() override { note("startAnimation"); }
    void SendResultCodeToTester(const TesterReply& reply) override
    {
        note("reply " + QString::number(reply.code));
        if (duringReply)
            duringReply();
    }
    void showResultPictures(const TestReading& r) override
    {
        pictured = r.WristVerdict + r.LeftVerdict + r.RightVerdict;
        note("pictures");
    }
    void showPassMessage(const QString& title, const QString&) override { note("pass " + title); }
    void ShowTestProblem(const QString&, const QString& title) override { note("problem " + title); }
    void PrintPassLabel(const EmployeeRecord& person) override { note("label " + person.FullName); }
    void restartLeaveTimer(int ms) override { note("leave " + QString::number(ms)); }
    void ResetTesterInput() override
    {
        judged = false;
        note("reset");
    }
    void showPressPrompt() override { note("prompt"); }
    void focusCancelButton() override { note("focus"); }
    void showSimulator() override { note("simulator"); }
    void closeTestWindow() override { note("close"); }
    void showLogBusyMessage(const QString& text) override { note("busy" + text); }

    bool judged = false; // the tester link only shows what arrives
    QString pictured;

private:
    // Counts the lines of LOG.TXT at the moment of the call and appends the count as '@n'.
    void note(const QString& call)
    {
        calls << call + " @" + QString::number(splitTextLines(m_dir.read("LOG.TXT")).size());
    }
    const ScratchDir& m_dir;
};

class JudgeReadingFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2005, 12, 14), QTime(13, 5, 9)));
        program().settings.ProgramDir = dir.path();
        program().settings.LogPath = dir.file("LOG.TXT");
        person.FullName = "Pellwick, Arlo";
        person.EmployeeID = "12-345";
        // Both enable flags are -1, so wrist and foot verdicts are logged as judged; a FootEnable
        // of 0 logs them as 'L-' and 'R-'.
        person.WristEnable = -1;
        person.FootEnable = -1;
    }
    void TearDown() override { Clock::reset(); }

    // Feeds the previous reading in and keeps the one returned, as the window would between lines.
    void judge(const QString& line) { last = JudgeReading(hooks, person, line, last); }
    QStringList log() const { return splitTextLines(dir.read("LOG.TXT")); }

    ScratchDir dir;
    FakeMessages shown;
    FakeHooks hooks{dir};
    EmployeeRecord person;
    TestReading last; // the window's reading before
};

TEST_F(JudgeReadingFlow, PassAnswersThenLogsThenPrintsAndClosesAfterFiveSeconds)
{
    // The reply, code 255, goes out before the log line is written (@0); the pass message, the
    // label and the 5000 ms leave timer come after it (@1). The limits are read from the line:
    // 00.50 gives WristLoLimit 0.5 and 60.00 gives FootHiLimit 60.
    judge(kPassLine);
    EXPECT_EQ(hooks.calls,
              QStringList({"unload @0", "received W=05.67 @0", "labels @0", "stopAnimation @0", "reply 255 @0",
                           "startAnimation @0", "pass OK @1", "label Pellwick, Arlo @1", "leave 5000 @1"}));
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log()[0].endsWith("Wok, Lok, Rok, 05.67, 30.12, 50.45"));
    const Program& p = program();
    EXPECT_TRUE(hooks.judged);
    EXPECT_EQ(last.TestState, 0);
    EXPECT_EQ(p.WristLoLimit, 0.5f);
    EXPECT_EQ(p.FootHiLimit, 60.0f);
    EXPECT_FALSE(p.Judging);
}

TEST_F(JudgeReadingFlow, FaultShowsPicturesAndProblemThenRearms)
{
    program().settings.SecondsToRetest = 7;
    program().settings.Simulation = -1;
    // A fault replies 192 and logs, then shows the pictures and the problem and resets the input.
    // The simulator is shown because Simulation is -1, and SecondsToRetest 7 becomes a 7000 ms
    // timer.
    judge(kFaultLine);
    EXPECT_EQ(hooks.calls,
              QStringList({"unload @0", "received W=05.67 @0", "labels @0", "stopAnimation @0", "reply 192 @0",
                           "startAnimation @0", "pictures @1", "problem Right foot high @1", "reset @1", "prompt @1",
                           "reset @1", "focus @1", "simulator @1", "leave 7000 @1"}));
    EXPECT_TRUE(log()[0].endsWith("Wok, Lok, Rhi, 05.67, 30.12, 50.45"));
    EXPECT_EQ(hooks.pictured, "WokLokRhi");
    EXPECT_FALSE(hooks.judged); // armed for the retest
}

TEST_F(JudgeReadingFlow, CommunicationFailureLogsWithoutReplyAndRearms)
{
    program().settings.SecondsToRetest = 0;
    last.WristVerdict = "Whi";
    // The first 60 characters cut the line short, so no reply is sent and the animation is not
    // stopped. The failure is logged with stars, TestState becomes 16 and the previous wrist
    // verdict is kept.
    judge(kPassLine.left(60));
    EXPECT_EQ(hooks.calls,
              QStringList({"unload @0", "received W=05.67 @0", "labels @0", "problem Communications failure @1",
                           "reset @1", "prompt @1", "reset @1", "focus @1", "leave 0 @1"}));
    EXPECT_TRUE(log()[0].endsWith("ComFail,  *,  *,  *,  *,  *,  *"));
    EXPECT_EQ(hooks.labelsWrist, "    -    ");
    EXPECT_EQ(last.WristVerdict, "Whi");
    EXPECT_EQ(last.TestState, 16);
}

TEST_F(JudgeReadingFlow, WhatFollowsAPassDependsOnNoMonitor)
{
    // With NoMonitorFlag -1 a pass is followed by the retest steps and a 10000 ms timer; with 1
    // the label is the last step.
    program().settings.NoMonitorFlag = -1;
    program().settings.SecondsToRetest = 10;
    judge(kPassLine);
    EXPECT_EQ(hooks.calls.mid(7), QStringList({"label Pellwick, Arlo @1", "reset @1", "prompt @1", "reset @1",
                                               "focus @1", "leave 10000 @1"}));

    // The next line is judged as a retest.
    hooks.calls.clear();
    judge(kFaultLine);
    EXPECT_EQ(log().size(), 2);
    EXPECT_TRUE(hooks.calls.contains("problem Right foot high @2"));

    hooks.calls.clear();
    program().settings.NoMonitorFlag = 1;
    judge(kPassLine);
    EXPECT_EQ(hooks.calls.last(), "label Pellwick, Arlo @3");
}

TEST_F(JudgeReadingFlow, CloseDuringTheReplyWaitsUntilTheLineIsLogged)
{
    bool deferred = false;
    hooks.duringReply = [&] { deferred = deferTestWindowClose(); };
    // deferTestWindowClose returns true when called inside the reply, and the close then comes
    // after the log line and the problem, in place of the rearming and the timer.
    judge(kFaultLine);
    EXPECT_TRUE(deferred);
    EXPECT_EQ(hooks.calls.mid(4), QStringList({"reply 192 @0", "startAnimation @0", "pictures @1",
                                               "problem Right foot high @1", "close @1"}));
    EXPECT_FALSE(deferTestWindowClose()); // outside a judgement the window closes at once
}

TEST_F(JudgeReadingFlow, CloseRequestedDuringAPassStillPrintsTheLabel)
{
    hooks.duringReply = [&] { deferTestWindowClose(); };
    // A close asked for during a pass still lets the label print; the close takes the place of the
    // leave timer.
    judge(kPassLine);
    EXPECT_EQ(hooks.calls.mid(6), QStringList({"pass OK @1", "label Pellwick, Arlo @1", "close @1"}));
}

TEST_F(JudgeReadingFlow, NeverJudgesTwiceAtOnce)
{
    // A second JudgeReading started inside the reply writes no log line and sends no second reply.
    hooks.duringReply = [&] { JudgeReading(hooks, person, kPassLine + "W=more"); };
    judge(kPassLine);
    EXPECT_EQ(log().size(), 1);
    EXPECT_EQ(hooks.calls.filter("reply").size(), 1);
}

TEST_F(JudgeReadingFlow, JudgesTheTestsOwnCopyOfTheEmployee)
{
    // The table may have been re-read meanwhile; only the copy counts.
    program().table.CurrentPerson = -1;
    person.FootMax = 40.0f;
    person.FootEnable = 0;
    program().settings.ShowNonRequiredStrapResults = -1;
    judge(kPassLine);
    EXPECT_TRUE(log()[0].startsWith("Pellwick, Arlo      , 12-345             , "));
    EXPECT_TRUE(log()[0].endsWith("Wok, L- , R- , 05.67, 30.12, 50.45"));
    EXPECT_EQ(program().FootHiLimit, 40.0f);
    EXPECT_FALSE(hooks.otherStrap.has_value()); // the right heel is above the employee's 40
}

TEST_F(JudgeReadingFlow, LogThatCannotBeOpenedStillEndsTheJudgement)
{
    // A folder named LOG.TXT makes the log impossible to open, so the line stays in the spool
    // file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("LOG.TXT"));
    judge(kPassLine);
    // Safe in the spool: no box holds the station; the timed message follows once the judgement has ended.
    EXPECT_TRUE(shown.shown.empty());
    EXPECT_EQ(hooks.calls.mid(hooks.calls.size() - 2),
              QStringList({"leave 5000 @0", "busy" + logOpenErrorText() + " @0"}));
    EXPECT_FALSE(program().Judging);
    EXPECT_EQ(splitTextLines(dir.read(kLogSpoolFileName)).size(), 1);
}

// The tester shows the verdict when the reply arrives: by then the line is synced in the spool, so a kill
// at any moment after it loses no answered test.
TEST_F(JudgeReadingFlow, TheLineIsInTheSpoolBeforeTheReplyAndInTheLogAfterIt)
{
    // For both a pass and a fault the reply hook sees the line already in the spool with
    // LogRetryPause active; after the judgement the line is in the log, the spool is empty and the
    // pause is over.
    for (const QString& line : {kPassLine, kFaultLine}) {
        SCOPED_TRACE(line.toStdString());
        QStringList spooledAtReply;
        bool pausedAtReply = false;
        hooks.duringReply = [&] {
            spooledAtReply = splitTextLines(dir.read(kLogSpoolFileName));
            pausedAtReply = LogRetryPause::active();
        };
        const qsizetype before = log().size();
        judge(line);
        ASSERT_EQ(spooledAtReply.size(), 1);
        EXPECT_TRUE(pausedAtReply) << "no tick flushes inside the reply";
        EXPECT_EQ(log().size(), before + 1);
        EXPECT_EQ(log().last(), spooledAtReply[0]);
        EXPECT_EQ(dir.read(kLogSpoolFileName), "");
        EXPECT_FALSE(LogRetryPause::active());
    }
}

// The spool's lock held by another station of the program folder, or no room for it: the line waits in memory,
// the tester is answered all the same, and the line reaches the log after the reply.
TEST_F(JudgeReadingFlow, ABusyOrFullSpoolStillAnswersAndLogs)
{
    {
        // Another process holds the spool's lock, so the spool is still empty at the reply;
        // letting go inside the reply lets the line reach the log once the judgement ends.
        LockHoldingProcess other(dir.file(kLogSpoolFileName));
        ASSERT_TRUE(other.held());
        QByteArray spoolAtReply = "unread";
        hooks.duringReply = [&] {
            spoolAtReply = dir.read(kLogSpoolFileName);
            other.letGo();
        };
        judge(kPassLine);
        EXPECT_EQ(spoolAtReply, "");
        EXPECT_EQ(hooks.calls.filter("reply 255").size(), 1);
    }
    EXPECT_EQ(log().size(), 1);
    {
        FaultyFileSystem fs;
        // The spool is limited to zero bytes, so nothing can be written to it; the tester still
        // gets 192 and the log still gets the line.
        fs.limitedFile = QFileInfo(dir.path()).canonicalFilePath() + "/" + kLogSpoolFileName;
        fs.limitedSize = 0;
        hooks.calls.clear();
        hooks.duringReply = {};
        judge(kFaultLine);
        EXPECT_EQ(hooks.calls.filter("reply 192").size(), 1);
    }
    EXPECT_EQ(log().size(), 2);
    EXPECT_TRUE(log()[1].endsWith("Wok, Lok, Rhi, 05.67, 30.12, 50.45"));
    EXPECT_TRUE(shown.shown.empty());
}

} // namespace
