#pragma once

#include "reports/LogScan.h"
#include "reports/ReportRequest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

/**
 * The daily and the individual log report: selected lines of the log copied into a report pair, one text line
 * (name column, short date, the rest aligned in columns) and one comma-separated line per record.
 */

/**
 * The tail of a log line made into columns for the text file: the first "Fail" removed ("ComFail" becomes "Com"),
 * the time and the three codes padded to 4 on the right, the wrist and left readings right-aligned in 7; the rest
 * as is.
 */
QByteArray alignLogTail(QByteArrayView tail);

enum class LogLineAction { Skip, List, Stop };

/** Decides, line by line, what a daily or an individual log report lists, and makes its two lines. */
class LogReportSelector {
public:
    /** Every record of `day` whose logged work group passes `workGroupFilter`. */
    static LogReportSelector daily(const QDate& day, const QString& workGroupFilter);
    /**
     * The records from `start` to `stop` of `employeeName` (a full name, exact), or of everyone when empty; a
     * non-empty `employeeID` also asks for that logged ID (to tell apart two employees of the same name).
     */
    static LogReportSelector individual(const QDate& start, const QDate& stop, const QString& employeeName,
                                        const QString& employeeID = {});

    /**
     * Takes the next log line, its Windows-1252 bytes. List appends its text line and its comma-separated line,
     * without line ends, to `textLine` and `csvLine`; Stop means a later day was reached (the log is in time
     * order). Lines without a date, or cut short, are skipped.
     */
    LogLineAction take(QByteArrayView line, QByteArray& textLine, QByteArray& csvLine);

private:
    /** A text asked for exactly, as the log's bytes would hold it; empty asks for any. */
    struct Wanted {
        QByteArray bytes;
        bool any = true;
        bool possible = true; // false for a text that no Windows-1252 bytes give: no line matches it
        explicit Wanted(const QString& text = {});
        bool matches(QByteArrayView text) const;
        /** Whether the full name of `last` and `first` is the text. */
        bool matchesName(QByteArrayView last, QByteArrayView first) const;
    };
    bool m_daily = true;
    QDate m_start;
    QDate m_stop;
    QString m_filter;
    Wanted m_name;
    Wanted m_id;
    /** Where a line's date stands against the days asked for, and the date as the report writes it. */
    struct DayPlace {
        enum Where { NoDate, Before, Within, After } where = NoDate;
        QByteArray shown; // for a date within the days asked for
    };
    DayPlace placeOf(QByteArrayView dateField) const;
    SameDateAsBefore<DayPlace> m_days;
    QByteArray m_cutTail; // a tail without its "Fail", its room kept from line to line
};

/**
 * Writes DAILY.TXT and DAILY.CSV from the log: every record of ReportDate, limited by WorkGroupFilter. Shows
 * its failures in a box; returns the files written, none when it failed.
 */
ReportOutcome MakeDailyLogReport();

/**
 * Writes INDIV.TXT and INDIV.CSV from the log: the records from ReportStartDate to ReportStopDate of
 * SelectedEmployeeName, or of everyone when it is empty; where two employees share that name, of the one with
 * SelectedEmployeeID. Shows its failures in a box; returns the files written, none when it failed.
 */
ReportOutcome MakeIndividualLogReport();
