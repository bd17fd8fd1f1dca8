#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

/**
 * The attendance report's year prompt. The writer asks through this hook, which the windows layer sets
 * (installAttendanceYearPrompt in reports/ui/YearEntryPrompt.h); it is given the default text and returns the
 * typed answer, or nothing for Cancel. Without a hook the prompt counts as cancelled.
 */
using AttendanceYearPrompt = std::function<std::optional<QString>(const QString& defaultText)>;
void setAttendanceYearPrompt(AttendanceYearPrompt prompt);

/** The year prompt's default text: the current year with a leading blank (" 2026"). */
QString defaultYearText(const QDate& today);

/** How an answer to the year prompt reads. */
struct YearAnswer {
    qint16 year = 0;         // 0: Cancel, an empty or non-numeric answer
    bool outOfRange = false; // a number that rounds to a year outside 1 to 9999
};

/** Reads the answer as a number (leading blanks skipped, the rest after the number ignored), rounded to even. */
YearAnswer readYearAnswer(const std::optional<QString>& answer);

/** The message for a year outside 1 to 9999. */
extern const QString kYearRangeMessage;
