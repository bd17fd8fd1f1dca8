#include "station/JudgeReading.h"

#include "platform/Clock.h"
#include "records/LogFile.h"
#include "records/Program.h"

namespace {

constexpr int kPassCloseMs = 5000;

// Clears the running mark however the judgement ends.
class JudgingScope {
public:
    JudgingScope()
    {
        program().Judging = true;
        program().CloseRequested = false;
    }
    ~JudgingScope() { program().Judging = false; }
    JudgingScope(const JudgingScope&) = delete;
    JudgingScope& operator=(const JudgingScope&) = delete;
};

// The simulator and the prompt read the applied limits; they are the windows' to share.
void showLimits(const Judgement& j)
{
    Program& p = program();
    p.WristLoLimit = j.WristLoLimit;
    p.WristHiLimit = j.WristHiLimit;
    p.FootLoLimit = j.FootLoLimit;
    p.FootHiLimit = j.FootHiLimit;
}

void rearm(JudgeHooks& hooks, const Settings& settings)
{
    hooks.ResetTesterInput();
    hooks.showPressPrompt();
    hooks.ResetTesterInput();
    hooks.focusCancelButton();
    if (settings.Simulation == -1)
        hooks.showSimulator();
    // 0 (or less) keeps the window open until Cancel.
    hooks.restartLeaveTimer(settings.SecondsToRetest > 0 ? settings.SecondsToRetest * 1000 : 0);
}

struct Judged {
    TestReading reading;
    LogWrite logged = LogWrite::Logged;
    bool close = false; // the test window is to close now that the judgement has ended
};

Judged judgeAndShow(JudgeHooks& hooks, const EmployeeRecord& person, const QString& line, const TestReading& previous)
{
    const JudgingScope scope;
    // No flush of the waiting log lines lands inside the reply's timing.
    const LogRetryPause pause;
    const Settings& settings = program().settings;

    hooks.readingJudged();
    hooks.unloadTestWindows();
    // The line as it stands now is judged; characters that arrive while the reply waits are only shown.
    const Judgement j = judgeReadingLine(line, person, settings, previous);
    const TestReading& reading = j.reading;
    hooks.showReceived(line);
    showLimits(j);
    hooks.showResultLabels(j);
    // Safe on disk before the tester shows the verdict: a kill from now on cannot lose an answered test.
    keepLogRecord(person, reading, Clock::now());

    Judged judged{reading};
    if (j.communicationFailure()) {
        judged.logged = WriteLogRecord();
        hooks.ShowTestProblem(j.messageText, j.messageTitle);
    } else {
        hooks.stopPressAnimation();
        hooks.SendResultCodeToTester(*j.reply);
        hooks.startPressAnimation();
        judged.logged = WriteLogRecord();
        if (reading.TestState > 0)
            hooks.showResultPictures(reading);
        if (j.passMessage)
            hooks.showPassMessage(j.messageTitle, j.messageText);
        else
            hooks.ShowTestProblem(j.messageText, j.messageTitle);
    }

    const bool pass = reading.TestState == 0;
    if (pass)
        hooks.PrintPassLabel(person);

    if (program().CloseRequested) {
        judged.close = true;
        return judged;
    }
    if (pass && settings.NoMonitorFlag == 0) {
        hooks.readingJudged();
        hooks.restartLeaveTimer(kPassCloseMs);
    } else if (pass && settings.NoMonitorFlag != -1) {
        // The leave timer, as last started, ends the test.
    } else {
        rearm(hooks, settings);
    }
    judged.close = program().CloseRequested;
    return judged;
}

} // namespace

bool deferTestWindowClose()
{
    Program& p = program();
    if (!p.Judging)
        return false;
    p.CloseRequested = true;
    return true;
}

TestReading JudgeReading(JudgeHooks& hooks, const EmployeeRecord& person, const QString& line,
                         const TestReading& previous)
{
    if (program().Judging)
        return previous;
    const Judged judged = judgeAndShow(hooks, person, line, previous);
    // The line is safe in the spool: the station says so without holding up the next test.
    if (judged.logged == LogWrite::Spooled)
        hooks.showLogBusyMessage(logOpenErrorText());
    // Closed only once the judgement is over, so that the close itself is not deferred again.
    if (judged.close)
        hooks.closeTestWindow();
    return judged.reading;
}
