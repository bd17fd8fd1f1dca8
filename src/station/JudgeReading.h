#pragma once

#include "records/EmployeeTable.h"
#include "station/ReadingVerdict.h"
#include "station/TesterReply.h"

#include <QString>

/**
 * What a judgement drives outside the judging itself: the test window and its prompt, result and simulator
 * windows, the tester port and the pass label. The test window provides the real one.
 */
class JudgeHooks {
public:
    virtual ~JudgeHooks() = default;
    /** Unloads the simulator, the press-button prompt, the result pictures and the message window when loaded. */
    virtual void unloadTestWindows() = 0;
    /** The received characters (RSinLabel). */
    virtual void showReceived(const QString& text) = 0;
    /** From now on the tester link only shows what arrives, until the next ResetTesterInput. */
    virtual void readingJudged() = 0;
    /** The result labels, the limit labels that the judgement sets and the good-also message when it has one. */
    virtual void showResultLabels(const Judgement& judgement) = 0;
    /**
     * Stops the prompt's animation around the reply; the prompt is loaded again, hidden, so that characters
     * that arrive from now on are collected and shown but never judged.
     */
    virtual void stopPressAnimation() = 0;
    virtual void startPressAnimation() = 0;
    /** Sends the reply character and times the DTR pulse, processing events while it waits. */
    virtual void SendResultCodeToTester(const TesterReply& reply) = 0;
    /** The blinking result pictures of `reading`'s verdicts, in front of the prompt. */
    virtual void showResultPictures(const TestReading& reading) = 0;
    /** The green pass message. */
    virtual void showPassMessage(const QString& title, const QString& text) = 0;
    /** The red fault message and the alarm. */
    virtual void ShowTestProblem(const QString& text, const QString& title) = 0;
    virtual void PrintPassLabel(const EmployeeRecord& person) = 0;
    /** Stops the leave timer and starts it with `ms`; 0 leaves it stopped. */
    virtual void restartLeaveTimer(int ms) = 0;
    virtual void ResetTesterInput() = 0;
    /** Shows the press-button prompt, not modal. */
    virtual void showPressPrompt() = 0;
    virtual void focusCancelButton() = 0;
    /** Shows the tester simulator, not modal. */
    virtual void showSimulator() = 0;
    /** Closes the test window, as its Cancel button does. */
    virtual void closeTestWindow() = 0;
    /** The timed message window, shown without waiting for it to close: the station goes on testing meanwhile. */
    virtual void showLogBusyMessage(const QString& text) = 0;
};

/**
 * Judges the tester's `line` for `person` (the test window's own copy of the employee), then shows the result,
 * makes the log line safe, answers the tester, logs the reading, prints the pass label and either ends the test or
 * re-arms for a retest. `previous` is the window's reading before, whose verdicts a communication failure keeps.
 * Returns the judged reading; a call while a judgement runs does nothing and returns `previous`.
 */
TestReading JudgeReading(JudgeHooks& hooks, const EmployeeRecord& person, const QString& line,
                         const TestReading& previous = {});

/**
 * For every way the test window closes: while a judgement runs the request is noted and true is returned,
 * and the window must stay open; the judgement closes it when it ends, after its log line.
 */
bool deferTestWindowClose();
