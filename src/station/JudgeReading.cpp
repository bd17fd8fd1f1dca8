#include "station/JudgeReading.h"

#include "records/LogFile.h"
#include "records/Program.h"

namespace {

constexpr int kPassCloseMs = 5000;

// Clears the running mark however the judgement ends.
class JudgingScope {
public:
    explicit JudgingScope(TestReading& reading) : m_reading(reading)
    {
        m_reading.Judging = true;
        m_reading.CloseRequested = false;
    }
    ~JudgingScope() { m_reading.Judging = false; }
    JudgingScope(const JudgingScope&) = delete;
    JudgingScope& operator=(const JudgingScope&) = delete;

private:
    TestReading& m_reading;
};

void applyJudgement(const Judgement& j)
{
    Program& p = program();
    TestReading& r = p.reading;
    const TestReading& n = j.reading;
    r.ReadingScale100 = n.ReadingScale100;
    r.WristReading = n.WristReading;
    r.LeftReading = n.LeftReading;
    r.RightReading = n.RightReading;
    r.WristMeasured = n.WristMeasured;
    r.FootMeasured = n.FootMeasured;
    r.ReadingError = n.ReadingError;
    r.TestState = n.TestState;
    r.FailFlags = n.FailFlags;
    r.WristVerdict = n.WristVerdict;
    r.LeftVerdict = n.LeftVerdict;
    r.RightVerdict = n.RightVerdict;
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

// Returns whether the test window is to close now that the judgement has ended.
bool judgeAndShow(JudgeHooks& hooks, const EmployeeRecord& person, TestReading& reading)
{
    const JudgingScope scope(reading);
    const Settings& settings = program().settings;

    reading.ReadingJudged = 1;
    hooks.unloadTestWindows();
    // The line as it stands now is judged; characters that arrive while the reply waits are only shown.
    const QString line = reading.TesterBuffer;
    const Judgement j = judgeReadingLine(line, person, settings, reading);
    hooks.showReceived(line);
    applyJudgement(j);
    hooks.showResultLabels(j);

    if (j.communicationFailure()) {
        WriteLogRecord(person);
        hooks.ShowTestProblem(j.messageText, j.messageTitle);
    } else {
        hooks.stopPressAnimation();
        hooks.SendResultCodeToTester(*j.reply);
        hooks.startPressAnimation();
        WriteLogRecord(person);
        if (reading.TestState > 0)
            hooks.showResultPictures();
        if (j.passMessage)
            hooks.showPassMessage(j.messageTitle, j.messageText);
        else
            hooks.ShowTestProblem(j.messageText, j.messageTitle);
    }

    const bool pass = reading.TestState == 0;
    if (pass)
        hooks.PrintPassLabel(person);

    if (reading.CloseRequested)
        return true;
    if (pass && settings.NoMonitorFlag == 0) {
        reading.ReadingJudged = 1;
        hooks.restartLeaveTimer(kPassCloseMs);
    } else if (pass && settings.NoMonitorFlag != -1) {
        // The leave timer, as last started, ends the test.
    } else {
        rearm(hooks, settings);
    }
    return reading.CloseRequested;
}

} // namespace

bool deferTestWindowClose()
{
    TestReading& r = program().reading;
    if (!r.Judging)
        return false;
    r.CloseRequested = true;
    return true;
}

void JudgeReading(JudgeHooks& hooks, const EmployeeRecord& person)
{
    TestReading& reading = program().reading;
    if (reading.Judging)
        return;
    // Closed only once the judgement is over, so that the close itself is not deferred again.
    if (judgeAndShow(hooks, person, reading))
        hooks.closeTestWindow();
}
