#pragma once

#include "platform/Blanks.h"
#include "platform/TextFile.h"
#include "records/EmployeeTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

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
/** formatCount written straight into a row's bytes. */
void appendCount(QByteArray& row, qint64 count, int width);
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
    /**
     * In place of readLine: the raw bytes of each line, without its line end, to `onLine` (which returns false to
     * stop), split from large blocks and never decoded, so that a reader can pass over most lines by their bytes.
     * False when a read failed (then failed() tells too).
     */
    template <typename OnLine> bool forEachLineBytes(OnLine&& onLine)
    {
        if (!m_reader)
            return true;
        m_reader->close();
        QFile file(m_resolvedPath);
        m_bytesFailed = !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
                        !forEachTextLine(&file, QByteArrayView(), std::forward<OnLine>(onLine));
        return !m_bytesFailed;
    }

private:
    QString m_path;
    QString m_resolvedPath;
    std::unique_ptr<TextLineReader> m_reader;
    bool m_bytesFailed = false;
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

/** Frees a LargeBlock's memory with the alignment it was taken with. */
struct LargeBlockFree {
    std::size_t align = 64;
    void operator()(char* p) const;
};

/**
 * A large block of memory for a run's tables, on huge pages where the kernel offers them: the tables of 100,000
 * employees are filled in a few page faults rather than thousands. Its bytes start undefined.
 */
class LargeBlock {
public:
    LargeBlock() = default;
    explicit LargeBlock(std::size_t bytes);
    char* data() { return m_data.get(); }
    const char* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }

private:
    using Free = LargeBlockFree;
    std::unique_ptr<char[], Free> m_data;
    std::size_t m_size = 0;
};

/**
 * The employees of the table found by the name of a log record, built once per run: the full name is compared
 * without regard to case; where several employees share it, the record's ID decides, else the first wins. Once
 * built, it may be searched from several threads at once.
 */
class EmployeeNameIndex {
public:
    /** `employeesPerThread` sets how the build is shared among threads; 0 splits the table across the processors. */
    explicit EmployeeNameIndex(const EmployeeTable& table, qint32 employeesPerThread = 0);
    /** The table index of the employee, -1 when no name matches. */
    qint32 find(QStringView fullName, QStringView employeeID) const;
    /** The same for the fields of a log line as its Windows-1252 bytes (the hot path of the reports). */
    qint32 find(QByteArrayView lastName, QByteArrayView firstName, QByteArrayView employeeID) const;

    /**
     * The names of many log lines looked up together: the memory each look-up needs is fetched for all of them
     * before any is compared, so that the waits for names spread across a large table overlap. A line with the
     * name and ID of the line before it reuses that line's answer.
     */
    class Batch {
    public:
        static constexpr int kSize = 64;
        Batch();
        /** Adds a line's name; false when the batch was already full. Its answer is result(size() - 1). */
        bool add(QByteArrayView lastName, QByteArrayView firstName, QByteArrayView employeeID);
        int size() const { return m_count; }
        bool full() const { return m_count == kSize; }
        /** The table index found for item `k` by the last resolve(), -1 when no name matched. */
        qint32 result(int k) const { return m_items[k].result; }
        /** Starts a new batch; the last answer stays for the next line's repeat check. */
        void clear();

    private:
        friend class EmployeeNameIndex;
        struct Item {
            qint32 key = 0; // the folded name's offset in m_bytes; the ID follows it
            qint32 keyLength = 0;
            qint32 idLength = 0;
            quint32 hash = 0;
            quint32 slot = 0;
            qint32 entry = -1;
            qint32 result = -1;
            bool repeat = false;
        };
        QByteArrayView key(const Item& item) const { return {m_bytes.data() + item.key, item.keyLength}; }
        QByteArrayView id(const Item& item) const
        {
            return {m_bytes.data() + item.key + item.keyLength, item.idLength};
        }
        Item m_items[kSize];
        int m_count = 0;
        std::string m_bytes;
        std::string m_last; // the last item's name and ID, once its batch was resolved
        qint32 m_lastKeyLength = -1;
        qint32 m_lastResult = -1;
    };
    /** Answers every item of `batch`. */
    void resolve(Batch& batch) const;

private:
    // An open-addressing table over one pool of folded names: a log line costs one probe and one compare. Each
    // name of the pool follows its header, so that a look-up touches the slot and one place of the pool only.
    struct Header {
        qint32 first = -1;
        qint32 length = 0;
        qint32 shared = 0; // another employee has the same name: the ID decides
    };
    struct Slot {
        quint32 hash = 0;
        qint32 entry = -1; // the header's offset in m_pool; -1 for an empty slot
    };
    void insert(qint32 entry, quint32 hash, const EmployeeTable& table);
    qint32 findName(QByteArrayView folded, quint32 hash) const;
    qint32 findNameFrom(QByteArrayView folded, quint32 hash, quint32 slot) const;
    bool sameName(qint32 entry, QByteArrayView folded) const;
    Header header(qint32 entry) const;
    qint32 byId(qint32 entry, QByteArrayView folded, QByteArrayView employeeID) const;
    qint32 lookUp(QByteArrayView folded, QByteArrayView employeeID) const;
    const Slot* slotTable() const { return reinterpret_cast<const Slot*>(m_slots.data()); }
    Slot* slotTable() { return reinterpret_cast<Slot*>(m_slots.data()); }
    LargeBlock m_pool;
    qsizetype m_poolSize = 0;
    LargeBlock m_slots;
    quint32 m_mask = 0;
    QHash<QByteArray, qint32> m_byNameAndId; // folded name, a unit separator and the ID, for shared names only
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
    /** Lines already encoded by appendReportLine, in one piece. */
    void writeTextBytes(QByteArrayView lines);
    void writeCsvBytes(QByteArrayView lines);
    /** False once a write has failed. */
    bool ok() const { return m_ok; }
    /** Puts the opened files in place with what was written; false when a write or the replace failed. */
    bool commit();

private:
    static bool writeLine(QSaveFile& file, QStringView line, QByteArray& pending);
    static bool flush(QSaveFile& file, QByteArray& pending);
    static bool writeBytes(QSaveFile& file, QByteArrayView lines, QByteArray& pending);
    QSaveFile m_text;
    QSaveFile m_csv;
    QByteArray m_textBytes; // lines not yet written
    QByteArray m_csvBytes;
    bool m_ok = true;
};

/** A line as a ReportFilePair writes it, Windows-1252 and its CR LF, appended to `out`. */
void appendReportLine(QByteArray& out, QStringView line);

/**
 * One report file, replaced whole when the run commits it: a reader never sees half a report, and a failed
 * write leaves the old file as it was. Lines are Windows-1252 with CR LF, gathered into large writes.
 */
class ReportFile {
public:
    explicit ReportFile(const QString& path);
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;
    bool open();
    /** One line of text, encoded. */
    void line(QStringView text);
    /** The bytes of the line being built; endLine() ends it. */
    QByteArray& bytes() { return m_pending; }
    void endLine();
    /** Whole lines already encoded, each with its CR LF, after those written so far. */
    void lines(QByteArrayView encoded);
    /** Puts the file in place; false when a write or the replace failed (the old file then stays). */
    bool commit();

private:
    void flush();
    QSaveFile m_file;
    QByteArray m_pending;
    bool m_ok = true;
};

/** Appends `text` as Windows-1252 bytes (ASCII directly, anything else through the code table). */
void appendCp1252(QByteArray& out, QStringView text);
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
