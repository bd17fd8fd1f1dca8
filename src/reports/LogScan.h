#pragma once

#include "reports/ReportCommon.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QFile>
#include <QString>

/**
 * The log as the table reports read it: raw Windows-1252 lines out of one reused buffer, split at their line
 * ends with memchr, so that a log of millions of lines costs little more than reading its bytes. Lines end in
 * CR LF or LF alone; a UTF-8 byte-order mark at the start is dropped.
 */
class LogScanner {
public:
    explicit LogScanner(const QString& logPath);
    /** A log that does not exist reads as empty; one that exists but cannot be read fails. */
    LogOpen open();
    /** The next line without its line end; valid until the next call. False at the end or after a failed read. */
    bool next(QByteArrayView& line);
    bool failed() const { return m_failed; }
    void close() { m_file.close(); }

private:
    bool refill();
    QString m_path;
    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    bool m_eof = false;
    bool m_failed = false;
};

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

/** A byte of Windows-1252 text in lower case, for comparing names without regard to case. */
char foldCp1252(char c);
