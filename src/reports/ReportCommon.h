#pragma once

#include "platform/Blanks.h"
#include "platform/TextFile.h"
#include "records/EmployeeTable.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSaveFile>
#include <QString>
#include <QStringView>

#include <memory>

class BusyPointer;
struct ReportParameters;
struct Settings;

/** What every report writer shares: the name column, work-group rules, result letters, log reading, text forms. */


/**
 * The 39-character name column: a blank, "last, first", at least one blank, the ID right-aligned to column 38,
 * and a final blank. Over-long parts are cut (the ID to 17 characters first, then the first name to 9, then the
 * last name) so that the cell is 39 characters for every input.
 */
QString FormatNameCell(QStringView last, QStringView first, QStringView id);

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
bool isListedEntry(qint32 i, const ReportParameters& report, const Settings& settings);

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
/** A row number of the comma-separated lines: decimal with one leading blank when not negative. */
QString formatRowNumber(qint64 number);

/** How opening the log went. A log that does not exist reads as empty; one that exists but cannot be read fails. */
enum class LogOpen { Opened, Missing, Failed };

/** The log read line by line from its start, streaming (the log may hold millions of lines). */
class LogLineReader {
public:
    explicit LogLineReader(const QString& logPath);
    LogOpen open();
    /** False at the end of the log or when a read failed (then failed() tells). */
    bool readLine(QString& line);
    bool failed() const;
    void close();

private:
    QString m_path;
    std::unique_ptr<TextLineReader> m_reader;
};

/** One test record of the log as the reports read it by fields, blanks around each field removed. */
struct LogFieldRecord {
    QString LastName;
    QString FirstName;
    QString EmployeeID;
    QString DateText;
    QString TimeText;
    QDate Date;        // the date text read by ParseLogDate
    QString WristCode; // "ComFail" for a communication failure
    QString LeftCode;  // empty for a communication failure
    QString RightCode;
    bool ComFail = false;

    QString fullName() const { return LastName + QStringLiteral(", ") + FirstName; }
};

/**
 * Reads one log line by fields into `record`. False when the line is passed over: its first field empty or
 * "*", fewer fields than a record needs (six for a communication failure, eight otherwise), or a date field
 * that is no date.
 */
bool parseLogFields(QStringView line, LogFieldRecord& record);

/** The log read by fields: the lines that make no record are passed over. */
class LogFieldReader {
public:
    explicit LogFieldReader(const QString& logPath) : m_lines(logPath) {}
    LogOpen open() { return m_lines.open(); }
    /** False at the end of the log or when a read failed (then failed() tells). */
    bool next(LogFieldRecord& record);
    bool failed() const { return m_lines.failed(); }
    void close() { m_lines.close(); }

private:
    LogLineReader m_lines;
    QString m_line;
};

/**
 * The employees of the table found by the name of a log record, built once per run: the full name is compared
 * without regard to case; where several employees share it, the record's ID decides, else the first wins.
 */
class EmployeeNameIndex {
public:
    explicit EmployeeNameIndex(const EmployeeTable& table);
    /** The table index of the employee, -1 when no name matches. */
    qint32 find(QStringView fullName, QStringView employeeID) const;

private:
    QHash<QString, qint32> m_byName;
    QHash<QString, qint32> m_byNameAndId;
};

/**
 * The two report files of a run, each replaced whole when the run commits it (a reader never sees half a
 * report, and a failed write leaves the old file). Lines are Windows-1252 with CR LF.
 */
class ReportFilePair {
public:
    ReportFilePair(const QString& textPath, const QString& csvPath);
    ~ReportFilePair();
    bool openText();
    bool openCsv();
    void writeText(QStringView line);
    void writeCsv(QStringView line);
    /** False once a write has failed. */
    bool ok() const { return m_ok; }
    /** Puts the opened files in place with what was written; false when a write or the replace failed. */
    bool commit();

private:
    static bool writeLine(QSaveFile& file, QStringView line, QByteArray& buffer);
    QSaveFile m_text;
    QSaveFile m_csv;
    QByteArray m_buffer;
    bool m_ok = true;
};

/**
 * Ends a failed phase of a writer: the hourglass restored first, then the phase's message in a box with an OK
 * button. Returns false, what the writer returns.
 */
bool reportFailure(BusyPointer& busy, const QString& message);
