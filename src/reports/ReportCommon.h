#pragma once

#include "platform/Blanks.h"
#include "records/EmployeeTable.h"
#include "reports/NameIndex.h"
#include "reports/ReportFiles.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

struct ReportOutcome;
struct ReportParameters;
struct ReportRequest;
struct Settings;

/** What every report writer shares: the name column, work-group rules, result letters, text forms. */

/** The name cell's width, whatever its parts. */
inline constexpr qsizetype kNameCellWidth = 39;

/**
 * The 39-character name column, written at `out` (which has room for it) from the file's bytes of the names and
 * the ID: a blank, "last, first", at least one blank, the ID right-aligned to column 38, and a final blank.
 * Over-long parts are cut (the ID to 17 characters first, then the first name to 9, then the last name) so that
 * the cell is 39 characters for every input. Returns the end of the cell.
 */
char* FormatNameCell(char* out, QByteArrayView last, QByteArrayView first, QByteArrayView id);

/** The name cell of entry `i` of `table`; an index outside the valid records gives the cell of empty texts. */
void FormatEmployeeNameCell(QByteArray& row, const EmployeeTable& table, qint32 i);

/**
 * The 1-based position of the first item of `list` equal to `text` (both with their blanks trimmed, compared
 * with regard to case), 0 when none is. Items are separated by ";", or by "," only when the list holds no ";".
 */
qint16 FindInList(QStringView list, QStringView text);

/** The work group of an ID: its text before the first "-"; empty when it has none or begins with one. */
QStringView workGroupOf(QStringView employeeID);

/** True when `filter` is empty or names `group`. */
bool passesWorkGroupTest(QStringView filter, QStringView group);

/**
 * Whether table entry `i` belongs in a listing report (monthly, vacation, exceptions): only the selected entry
 * when one is; with no filter every group but the ignored one, with a filter the groups it names (the ignored
 * one included).
 */
bool isListedEntry(qint32 i, const EmployeeTable& table, const ReportParameters& report, const Settings& settings);

/**
 * The result letter of one verdict code of the log for its strap ('W', 'L' or 'R' for wrist, left and right
 * heel), blanks around the code ignored, case kept: "g" good, "H" high, "L" low; 0 for any other code ("W- ",
 * another strap's code, the "ComFail" of a communication failure), which leaves the report's cell as it was.
 */
char ResultCode(QByteArrayView verdictCode, char strap);

/**
 * The high result of a strap the employee need not use is no fault: with only the heels required (`wristEnable`
 * 0, `footEnable` -1) a wrist "H" becomes "-", with only the wrist required the heels' "H" do. `wlr` holds the
 * wrist, left and right letters.
 */
void dropUnneededHighs(char* wlr, qint16 wristEnable, qint16 footEnable);

/** Whether an attendance letter marks a day of leave: any letter but "A" (available); 0 is no letter at all. */
inline bool isLeaveLetter(char c)
{
    return c != 'A' && c != 0;
}

/** A leave letter stands for the day's three letters `wlr`. */
void overlayLeaveLetter(char* wlr, char leave);

/** The stamp of a title line: the short date, a blank and hh:mm:ss of `at`. */
QString reportStamp(const QDateTime& at);
/** A date in the system's long date form. */
QString formatLongDate(const QDate& date);
/** A count right-aligned in `width` and followed by a blank; a wider number is written whole. */
void appendCount(QByteArray& row, qint64 count, int width);
/** A row number of the comma-separated lines: decimal with one leading blank when not negative. */
void appendRowNumber(QByteArray& row, qint64 number);

/** A comma-separated row's opening fields: its number, the full name and the ID, each followed by ", ". */
void appendCsvRowStart(QByteArray& row, qint64 number, const EmployeeRecord& r);

/** Line 1 of a month report's comma-separated file: its month and year, and the stamp. */
void appendMonthCsvTitle(QByteArray& row, int month, int year, const QString& stamp);

/** A number with zeros before it up to `width`. */
void appendZeroPadded(QByteArray& row, qint64 value, int width);
/** Three numbers joined by `sep`, each with zeros before it up to its width. */
void appendJoinedDate(QByteArray& row, const int (&numbers)[3], const int (&widths)[3], QByteArrayView sep);

/** The cells of `days` days, `width` bytes each from `cells`, each followed by `sep`. */
void appendDayCells(QByteArray& row, const char* cells, int width, int days, QByteArrayView sep);

/**
 * A report file written whole into `file` by `fill`, which is handed the open file; false when it could not be
 * opened, written or put in place.
 */
template <typename Fill> bool writeReportFile(ReportFile& file, Fill&& fill)
{
    if (!file.open())
        return false;
    fill(file);
    return file.commit();
}

/**
 * A row for each entry from 0 to `count` - 1 that `listed(i)` takes, in that order: `row(i, number, bytes)` appends
 * it, `number` counting the rows from 1.
 */
template <typename Listed, typename Row> void writeRows(ReportFile& file, qint32 count, Listed&& listed, Row&& row)
{
    qint64 number = 0;
    for (qint32 i = 0; i < count; ++i) {
        if (listed(i)) {
            row(i, ++number, file.bytes());
            file.endLine();
        }
    }
}

/** The short date form's separator of the system's locale ("/" under en-US, "-" under en-CA). */
QString dateSeparator();

/** The English month name of month 1 to 12. */
QString monthName(int month);

/**
 * The year of a monthly report: the current year, or the one before when `month` lies after the current
 * month, which `laterMonth` then tells.
 */
int reportYearOf(int month, const QDate& today, bool* laterMonth = nullptr);

/** What a report of the report month (monthly, vacation) starts from. */
struct MonthOfReport {
    QDate first; // the month's first day, in the year the report covers
    int month = 0;
    int year = 0;
    int days = 0;       // in the month
    qint32 entries = 0; // the table's valid entries
    QString stamp;      // of the title lines
};

/** The report month of `request`'s run; nothing for a month outside 1 to 12, which has no grid. */
std::optional<MonthOfReport> monthOfReport(const ReportRequest& request);

/** The message shown when a monthly report's month lies after the current month. */
extern const QString kPreviousYearMessage;

/**
 * Finds the chosen employee of the report parameters again in `table` after it was read anew, by name and ID;
 * the index is updated. False when that employee has gone (the report is then cancelled). Nothing to do for -1.
 */
bool findSelectedEmployeeAgain(ReportParameters& report, const EmployeeTable& table);

/** How a writer's run differs from the others'. */
struct ReportRun {
    bool findsEmployee = true; // the chosen employee is found again after the reload; gone, the run is cancelled
    bool showsBusy = true;     // the hourglass from then on (the certification report leaves the pointer)
    QDateTime now;             // the run's moment when it was taken first; else taken once the pointer shows
    int year = 0;              // the attendance report's year
};

/**
 * The run of a writer, in one order: the table read anew if it changed and held to the end, the chosen employee
 * found again, the hourglass, then `write`'s outcome; a failure restores the pointer and shows its message.
 * Returns the outcome, with no files when the chosen employee has gone.
 */
ReportOutcome runReport(const std::function<ReportOutcome(const ReportRequest&)>& write, const ReportRun& run = {});

/**
 * runReport of a report of the report month (monthly, vacation): the box of the previous year before `write`
 * when the month lies ahead.
 */
ReportOutcome runMonthReport(ReportOutcome (*write)(const ReportRequest&));
