#pragma once

#include "platform/TextFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

/**
 * The log as the reports read it: raw Windows-1252 lines split by the file layer's one line reader, so that a log
 * of millions of lines costs little more than reading its bytes.
 */

/** How a reading of the log ended. */
enum class LogPass { Done, Failed };

/**
 * Reads the log at `logPath` (its name matched without regard to case) once, from its start, by `ends`, handing
 * each line without its line end to `onLine`, which returns false to end the reading. A log that does not exist
 * reads as empty; one that exists but cannot be read, or whose read fails part-way, fails.
 */
template <typename OnLine> LogPass readLog(const QString& logPath, LineEnds ends, OnLine&& onLine)
{
    TextLineSplitter lines(ends);
    const FileOpen opened = lines.open(resolveFileNoCase(logPath));
    if (opened != FileOpen::Opened)
        return opened == FileOpen::Missing ? LogPass::Done : LogPass::Failed;
    QByteArrayView line;
    while (lines.next(line))
        if (!onLine(line))
            return LogPass::Done;
    return lines.failed() ? LogPass::Failed : LogPass::Done;
}

/** The fields of one log record read by fields, blanks around each removed, as views into the line. */
struct LogFieldBytes {
    QByteArrayView LastName;
    QByteArrayView FirstName;
    QByteArrayView EmployeeID;
    QByteArrayView DateText;
    QByteArrayView TimeText;
    QByteArrayView WristCode;
    QByteArrayView LeftCode; // empty for a communication failure
    QByteArrayView RightCode;
    bool ComFail = false;
    QByteArrayView Rest; // the line after the date field, while only the head is split
};

/**
 * Splits a log line by fields. False when it is passed over: its first field empty or "*", or fewer fields
 * than a record has (six for a communication failure, eight otherwise).
 */
bool splitLogFieldBytes(QByteArrayView line, LogFieldBytes& record);

/**
 * The first part of splitLogFieldBytes: names, ID and date text, so that a reader can pass over a line by its
 * date before it splits the rest. False when the line is passed over by its first field or has no field after
 * its date; splitLogFieldTail then decides on the rest.
 */
bool splitLogFieldHead(QByteArrayView line, LogFieldBytes& record);
bool splitLogFieldTail(LogFieldBytes& record);

/**
 * The first four commas of `line`, which close the names, the ID and the date; false when it has fewer. A reader
 * finds the date field by them to pass over a line of another day before it splits or decodes the line.
 */
bool findFourCommas(QByteArrayView line, const char* commas[4]);

/** The text without the blanks at both ends. */
QByteArrayView trimBlankBytes(QByteArrayView text);

/** The result letter of a strap's verdict code ('W', 'L' or 'R' for wrist, left and right): g, H, L, else 0. */
char strapLetter(QByteArrayView code, char strap);

/** ParseLogDate of a date field, remembering the last field read: most lines of a log share their day. */
class LogDateCache {
public:
    QDate dateOf(QByteArrayView text);

private:
    QByteArray m_text;
    QDate m_date;
    bool m_filled = false;
};
