#pragma once

#include "records/EmployeeTable.h"
#include "records/Settings.h"
#include "records/TestReading.h"
#include "station/TesterReply.h"

#include <QString>

#include <optional>

/** Length of a complete tester line; characters after it are ignored. */
constexpr int kReadingLineLength = 71;

/** Everything one judged line sets: the reading's values, the test window's texts and the reply. */
struct Judgement {
    /** The reading after this line; a communication failure keeps the previous verdict codes. */
    TestReading reading;
    /** The limits applied: the tester's, replaced by each of the employee's that is greater than 0. */
    float WristLoLimit = 0, WristHiLimit = 0, FootLoLimit = 0, FootHiLimit = 0;

    QString WristResultLabel, LeftResultLabel, RightResultLabel;
    /** Set only for a limit the tester supplies; the others keep the text the test window gave them. */
    std::optional<QString> WristLoLabel, WristHiLabel, FootLoLabel, FootHiLabel;
    /** The good-also message, when it is to be shown. */
    std::optional<QString> OtherStrapLabel;

    /** True for a pass (green message), false for a fault shown in red with the alarm. */
    bool passMessage = false;
    QString messageTitle;
    QString messageText;

    /** The answer to the tester; none after a communication failure. */
    std::optional<TesterReply> reply;

    bool communicationFailure() const { return reading.ReadingError != 0; }
};

/**
 * Parses a tester line and judges each strap for `employee`. Pure: no windows, files or program state.
 * `previous` supplies what a line leaves unchanged (the verdict codes after a communication failure and the
 * receive state); `settings` supplies ShowNonRequiredStrapResults.
 */
Judgement judgeReadingLine(const QString& testerBuffer, const EmployeeRecord& employee, const Settings& settings,
                           const TestReading& previous = {});
