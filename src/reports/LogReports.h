#pragma once

#include "reports/LogScan.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

/**
 * The daily and the individual log report: selected lines of the log copied into a report pair, one text line
 * (name column, short date, the rest aligned in columns) and one comma-separated line per record.
 */

/** The parts of a log line the two reports take apart, blanks at both ends of the fields removed. */
struct LogLineParts {
    QStringView LastName;
    QStringView FirstName;
    QStringView EmployeeID;
    QStringView DateText;
    QStringView Head; // through the third comma, trimmed: the padded name and ID as logged
    QStringView Tail; // after the fourth comma, unchanged
};

/**
 * Takes a log line apart; false when it lacks the four commas (each with at least one character since the
 * previous one) or its first field is "*".
 */
bool splitLogLine(QStringView line, LogLineParts& parts);

/**
 * The tail made into columns for the text file: the first "Fail" removed ("ComFail" becomes "Com"), the time
 * and the three codes padded to 4 on the right, the wrist and left readings right-aligned in 7; the rest as is.
 */
QString alignLogTail(QStringView tail);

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
     * Takes the next log line. List fills both report lines; Stop means a later day was reached (the log is in
     * time order). Lines without a date, or cut short, are skipped.
     */
    LogLineAction take(QStringView line, QString& textLine, QString& csvLine);

    /**
     * What take() would answer for the line's Windows-1252 bytes when its date alone decides (a line of another
     * day is skipped, a later one stops the reading), found without decoding it; empty when the line needs
     * take().
     */
    std::optional<LogLineAction> takeByDate(QByteArrayView line);

    /** take() for the line's Windows-1252 bytes, decoded into `line` only when its date does not decide. */
    LogLineAction takeBytes(QByteArrayView bytes, QString& line, QString& textLine, QString& csvLine);

private:
    /** takeByDate as a plain value, kUndecided for empty: it is answered for every line of the log. */
    static constexpr int kUndecided = -1;
    int decideByDate(QByteArrayView line);
    bool m_daily = true;
    QDate m_start;
    QDate m_stop;
    QString m_filter;
    QString m_name;
    QString m_id;
    QDate m_shownDate; // the last date formatted, with its text, as most lines of a run share a day
    QString m_shownText;
    LogDateCache m_dates; // the date fields of the lines decided by their date, as most lines of a log share a day
    QString m_takenText;  // the same for the date fields of the lines take() reads, as decoded text
    QDate m_takenDate;
    bool m_takenParsed = false;
};

/** The two files' lines for a whole log held in memory. */
struct LogReportText {
    QStringList text;
    QStringList csv;
};
LogReportText makeLogReportText(const QStringList& logLines, LogReportSelector selector);

/**
 * Writes DAILY.TXT and DAILY.CSV from the log: every record of ReportDate, limited by WorkGroupFilter. Shows
 * its failures in a box; returns whether the report was written.
 */
bool MakeDailyLogReport();

/**
 * Writes INDIV.TXT and INDIV.CSV from the log: the records from ReportStartDate to ReportStopDate of
 * SelectedEmployeeName, or of everyone when it is empty; where two employees share that name, of the one with
 * SelectedEmployeeID. Shows its failures in a box; returns whether the
 * report was written.
 */
bool MakeIndividualLogReport();
