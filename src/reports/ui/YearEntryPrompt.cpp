/*
 * Supplies the attendance report's year prompt through the program's input dialog;
 * installAttendanceYearPrompt registers it before any report asks.
 */
#include "reports/ui/YearEntryPrompt.h"

#include "platform/ui/Dialogs.h"
#include "reports/AttendanceReport.h"

std::optional<QString> AskYearEntry(const QString& defaultText)
{
    return Dialogs::input(QStringLiteral("Year?"), QStringLiteral("Year entry"), defaultText);
}

void installAttendanceYearPrompt()
{
    setAttendanceYearPrompt(&AskYearEntry);
}
