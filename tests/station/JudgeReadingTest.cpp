#include "station/JudgeReading.h"

#include "platform/Clock.h"
#include "platform/TextFile.h"
#include "records/LogFile.h"
#include "records/Program.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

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
    void showResultPictures() override { note("pictures"); }
    void showPassMessage(const QString& title, const QString&) override { note("pass " + title); }
    void ShowTestProblem(const QString&, const QString& title) override { note("problem " + title); }
    void PrintPassLabel(const EmployeeRecord& person) override { note("label " + person.FullName); }
    void restartLeaveTimer(int ms) override { note("leave " + QString::number(ms)); }
    void ResetTesterInput() override
    {
        program().reading.ReadingJudged = 0;
        note("reset");
    }
    void showPressPrompt() override { note("prompt"); }
    void focusCancelButton() override { note("focus"); }
    void showSimulator() override { note("simulator"); }
    void closeTestWindow() override { note("close"); }

private:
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
        person.WristEnable = -1;
        person.FootEnable = -1;
    }
    void TearDown() override { Clock::reset(); }

    void judge(const QString& line)
    {
        program().reading.TesterBuffer = line;
        JudgeReading(hooks, person);
    }
    QStringList log() const { return splitTextLines(dir.read("LOG.TXT")); }

    ScratchDir dir;
    FakeMessages shown;
    FakeHooks hooks{dir};
    EmployeeRecord person;
};

TEST_F(JudgeReadingFlow, PassAnswersThenLogsThenPrintsAndClosesAfterFiveSeconds)
{
    judge(kPassLine);
    EXPECT_EQ(hooks.calls,
              QStringList({"unload @0", "received W=05.67 @0", "labels @0", "stopAnimation @0", "reply 255 @0",
                           "startAnimation @0", "pass OK @1", "label Pellwick, Arlo @1", "leave 5000 @1"}));
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log()[0].endsWith("Wok, Lok, Rok, 05.67, 30.12, 50.45"));
    const Program& p = program();
    EXPECT_EQ(p.reading.ReadingJudged, 1);
    EXPECT_EQ(p.reading.TestState, 0);
    EXPECT_EQ(p.reading.TesterBuffer, kPassLine);
    EXPECT_EQ(p.WristLoLimit, 0.5f);
    EXPECT_EQ(p.FootHiLimit, 60.0f);
    EXPECT_FALSE(p.reading.Judging);
}

TEST_F(JudgeReadingFlow, FaultShowsPicturesAndProblemThenRearms)
{
    program().settings.SecondsToRetest = 7;
    program().settings.Simulation = -1;
    judge(kFaultLine);
    EXPECT_EQ(hooks.calls,
              QStringList({"unload @0", "received W=05.67 @0", "labels @0", "stopAnimation @0", "reply 192 @0",
                           "startAnimation @0", "pictures @1", "problem Right foot high @1", "reset @1", "prompt @1",
                           "reset @1", "focus @1", "simulator @1", "leave 7000 @1"}));
    EXPECT_TRUE(log()[0].endsWith("Wok, Lok, Rhi, 05.67, 30.12, 50.45"));
    EXPECT_EQ(program().reading.ReadingJudged, 0); // armed for the retest
}

TEST_F(JudgeReadingFlow, CommunicationFailureLogsWithoutReplyAndRearms)
{
    program().settings.SecondsToRetest = 0;
    program().reading.WristVerdict = "Whi";
    judge(kPassLine.left(60));
    EXPECT_EQ(hooks.calls,
              QStringList({"unload @0", "received W=05.67 @0", "labels @0", "problem Communications failure @1",
                           "reset @1", "prompt @1", "reset @1", "focus @1", "leave 0 @1"}));
    EXPECT_TRUE(log()[0].endsWith("ComFail,  *,  *,  *,  *,  *,  *"));
    EXPECT_EQ(hooks.labelsWrist, "    -    ");
    EXPECT_EQ(program().reading.WristVerdict, "Whi");
    EXPECT_EQ(program().reading.TestState, 16);
}

TEST_F(JudgeReadingFlow, WhatFollowsAPassDependsOnNoMonitor)
{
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
    judge(kFaultLine);
    EXPECT_TRUE(deferred);
    EXPECT_EQ(hooks.calls.mid(4), QStringList({"reply 192 @0", "startAnimation @0", "pictures @1",
                                               "problem Right foot high @1", "close @1"}));
    EXPECT_FALSE(deferTestWindowClose()); // outside a judgement the window closes at once
}

TEST_F(JudgeReadingFlow, CloseRequestedDuringAPassStillPrintsTheLabel)
{
    hooks.duringReply = [&] { deferTestWindowClose(); };
    judge(kPassLine);
    EXPECT_EQ(hooks.calls.mid(6), QStringList({"pass OK @1", "label Pellwick, Arlo @1", "close @1"}));
}

TEST_F(JudgeReadingFlow, NeverJudgesTwiceAtOnce)
{
    hooks.duringReply = [&] {
        program().reading.TesterBuffer += "W=more";
        JudgeReading(hooks, person);
    };
    judge(kPassLine);
    EXPECT_EQ(log().size(), 1);
    EXPECT_EQ(hooks.calls.filter("reply").size(), 1);
    EXPECT_EQ(program().reading.TesterBuffer, kPassLine + "W=more"); // kept for the window, not judged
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
    ASSERT_TRUE(QDir(dir.path()).mkdir("LOG.TXT"));
    judge(kPassLine);
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_TRUE(shown.shown[0].box);
    EXPECT_EQ(hooks.calls.last(), "leave 5000 @0");
    EXPECT_EQ(splitTextLines(dir.read(kLogSpoolFileName)).size(), 1);
}

} // namespace
