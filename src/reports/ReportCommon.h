#pragma once

#include "platform/Blanks.h"
#include "records/EmployeeTable.h"
#include "reports/NameIndex.h"
#include "reports/ReportFiles.h"

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

class BusyPointer;
struct ReportOutcome;
struct ReportParameters;
struct ReportRequest;
struct Settings;

/** What every report writer shares: the name column, work-group rules, result letters, text forms. */

/**
 * The 39-character name column: a blank, "last, first", at least one blank, the ID right-aligned to column 38,
 * and a final blank. Over-long parts are cut (the ID to 17 characters first, then the first name to 9, then the
 * last name) so that the cell is 39 characters for every input.
 */
QString FormatNameCell(QStringView last, QStringView first, QStringView id);

/** FormatNameCell written straight into a row's Windows-1252 bytes. */
void appendNameCell(QByteArray& row, QStringView last, QStringView first, QStringView id);

/** The name cell of table entry `i`; an index outside the valid records gives the cell of empty texts. */
QString FormatEmployeeNameCell(qint32 i);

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
 * The result letter of one verdict code of the log (blanks around it ignored, case kept): "g" good, "H" high,
 * "L" low, "*" for the "ComFail" of a communication failure; a null character for any other code ("W- " and
 * the like), which leaves the report's cell as it was.
 */
QChar ResultCode(QStringView verdictCode);

/** The stamp of a title line: the short date, a blank and hh:mm:ss of `at`. */
QString reportStamp(const QDateTime& at);
/** A date in the system's long date form. */
QString formatLongDate(const QDate& date);
/** A count right-aligned in `width` and followed by a blank; a wider number is written whole. */
QString formatCount(qint64 count, int width);
/** formatCount written straight into a row's bytes. */
void appendCount(QByteArray& row, qint64 count, int width);
/** A row number of the comma-separated lines: decimal with one leading blank when not negative. */
QString formatRowNumber(qint64 number);

/** A comma-separated row's opening fields: its number, the full name and the ID, each followed by ", ". */
void appendCsvRowStart(QByteArray& row, qint64 number, const EmployeeRecord& r);

/** The short date form's separator of the system's locale ("/" under en-US, "-" under en-CA). */
QString dateSeparator();

/** The English month name of month 1 to 12. */
QString monthName(int month);

/**
 * The year of a monthly report: the current year, or the one before when `month` lies after the current
 * month, which `laterMonth` then tells.
 */
int reportYearOf(int month, const QDate& today, bool* laterMonth = nullptr);

/** The message shown when a monthly report's month lies after the current month. */
extern const QString kPreviousYearMessage;

/**
 * Finds the chosen employee of the report parameters again after the table was read anew, by name and ID; the
 * index is updated. False when that employee has gone (the report is then cancelled). Nothing to do for -1.
 */
bool findSelectedEmployeeAgain(ReportParameters& report);

/**
 * Ends a failed phase of a writer: the hourglass restored first, then the phase's message in a box with an OK
 * button. Returns false, what the writer returns.
 */
bool reportFailure(BusyPointer& busy, const QString& message);

/** Ends a writer's run by its outcome: a failure as reportFailure shows it. Returns whether the files were written. */
bool finishReport(BusyPointer& busy, const ReportOutcome& outcome);

/**
 * The run of a report of the report month (monthly, vacation): the table read anew if it changed and held to the
 * end, the chosen employee found again, a month outside 1 to 12 failed with `textError`, the previous-year box
 * when the month lies ahead, then `write`'s outcome.
 */
bool runMonthReport(const QString& textError, ReportOutcome (*write)(const ReportRequest&));
