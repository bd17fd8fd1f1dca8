#pragma once

#include "platform/TextFile.h"
#include "records/EmployeeTable.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

/**
 * The exchange of employee records between the server's program and the test stations: the server's
 * "Names.txt" is sent to every station of the station list, and the stations' files are combined into it.
 * Every file without a directory is taken in the current directory.
 */

/** One record of the combine: the three leading fields and the rest of its line, kept as text. */
struct CombinedRecord {
    QString LastName;
    QString FirstName;
    QString EmployeeID;
    /** Everything after the comma that ends the ID field, without leading blanks; never cut. */
    QString RestOfLine;
    bool operator==(const CombinedRecord&) const = default;
};

/** A station's record and whether the station changed it (its update flag was a number other than 0). */
struct StationRecord {
    CombinedRecord record; // its update flag already written back as 0
    bool updated = false;
};

/** A line of a records file that holds a comment: "/", "#", ";" or "'" first after leading blanks. */
bool isNamesCommentLine(QStringView line);

/**
 * The record of one server line, or nothing when the line makes none (no comma after its first character,
 * an empty last name, a comment). Missing fields keep the defaults: first name "zzz" and, as ID, `index`
 * written with a leading blank. The update flag, when its first character is a digit, is written back as 0.
 */
std::optional<CombinedRecord> parseServerNamesLine(const QString& line, qsizetype index);

/**
 * The record of one station line, or nothing when its last name, first name or ID is empty or not followed
 * by a comma (or the line is a comment). The update flag is the 18th field, trimmed; when it is a number the
 * record counts as updated unless it is 0, and the flag is written back as 0. Anything else leaves the record
 * not updated and its rest unchanged.
 */
std::optional<StationRecord> parseStationNamesLine(const QString& line);

/**
 * The line written for a record: last name, ", ", first name, ", " padded with blanks to 21 characters
 * (never cut), the ID, ", " and the rest.
 */
QString FormatCombinedRecord(const CombinedRecord& record);
/** That line appended to `out` as the file holds it, in Windows-1252. */
void appendCombinedRecord(QByteArray& out, const CombinedRecord& record);

/** What merging one station record did to the combined table. */
enum class MergeOutcome {
    Replaced,  // same names, updated: took the station's ID and rest
    Renamed,   // same ID, other names, updated: took the station's names and rest
    Unchanged, // matched a record but was not updated
    Appended,  // matched nothing: added
    TableFull, // matched nothing and there was no room left
};

/**
 * The combine's own table (not the program's employee table), with lookups by name and by ID that follow
 * every change, so that a merge costs a hash look-up rather than a scan of the table.
 */
class CombinedTable {
public:
    explicit CombinedTable(qsizetype capacity = qsizetype(kNameCapacity) + 1) : m_capacity(capacity) {}

    const std::vector<CombinedRecord>& records() const { return m_records; }
    /** The number of records (MergedCount). */
    qsizetype size() const { return qsizetype(m_records.size()); }
    qsizetype capacity() const { return m_capacity; }
    void clear();

    /** Adds a record at the end; false when the table is full. */
    bool append(CombinedRecord record);

    /**
     * Merges a station record: the first record, from the top, whose first and last names both equal the
     * station's, or else whose ID equals it (case kept in every comparison, both tests made on a record before
     * the next is looked at), takes the station's fields when the station changed the record; a record that
     * matches nothing is appended.
     */
    MergeOutcome merge(const StationRecord& station);

    /** Called for each record removed as a duplicate, with the record that stays. */
    using DuplicateHook = std::function<void(const CombinedRecord& kept, const CombinedRecord& removed)>;
    /**
     * Removes every record whose first and last names (case kept) equal those of an earlier one: the first of
     * each group stays and the others keep their order. The hook hears of them group by group, in the order of
     * the records that stay. Returns how many went.
     */
    qsizetype removeDuplicateNames(const DuplicateHook& onRemoved = {});
    /** The same for records with equal IDs. */
    qsizetype removeDuplicateIDs(const DuplicateHook& onRemoved = {});

    /**
     * The records in the order of the written file: by last name, then first name, each upper-cased character
     * by character; records with equal names keep their table order.
     */
    std::vector<qsizetype> sortedOrder() const;
    /**
     * Replaces the file at `path` whole with the two standard header lines and every record's line in sorted
     * order, CR LF after each, in Windows-1252; false on a failure.
     */
    bool writeSortedFile(const QString& path) const;

    /**
     * `merge` for a record whose rest is made only when the table takes it: most station records match a record
     * and are not changed, and their rest is never needed.
     */
    template <typename MakeRest>
    MergeOutcome mergeFields(const QString& last, const QString& first, const QString& id, bool updated,
                             MakeRest&& makeRest);

private:
    // The keys carry their hash, so that a probe of the index meets another key's text only when the hashes agree.
    struct NameKey {
        size_t hash;
        QString last;
        QString first;
        NameKey(const QString& lastName, const QString& firstName)
            : hash(qHashMulti(0, lastName, firstName)), last(lastName), first(firstName)
        {
        }
        bool operator==(const NameKey& o) const { return hash == o.hash && last == o.last && first == o.first; }
        friend size_t qHash(const NameKey& key, size_t seed = 0) noexcept { return key.hash ^ seed; }
    };
    struct IdKey {
        size_t hash;
        QString id;
        explicit IdKey(const QString& text) : hash(qHash(text, 0)), id(text) {}
        bool operator==(const IdKey& o) const { return hash == o.hash && id == o.id; }
        friend size_t qHash(const IdKey& key, size_t seed = 0) noexcept { return key.hash ^ seed; }
    };
    /** Table indices of one key, ascending; a key held by one record, the usual case, needs no list. */
    struct Indices {
        qsizetype one = -1;
        std::vector<qsizetype> many;
        qsizetype front() const { return many.empty() ? one : many.front(); }
        void add(qsizetype i);
        /** False when no index is left. */
        bool remove(qsizetype i);
    };
    template <typename Map> qsizetype removeDuplicates(const Map& index, const DuplicateHook& onRemoved);
    void buildIndex();
    void indexAdd(qsizetype i);

    std::vector<CombinedRecord> m_records;
    qsizetype m_capacity;
    bool m_indexed = false;
    QHash<NameKey, Indices> m_byName;
    QHash<IdKey, Indices> m_byId;
};

/** Where a combine shows how far it has come; every hook may be empty. */
struct CombineProgress {
    std::function<void(const QString&)> status;     // the current step
    std::function<void(const QString&)> inputFile;  // the file being read
    std::function<void(const QString&)> linesRead;  // records or lines read from it so far; empty to clear
    std::function<void(const QString&)> outputFile; // the file being written
    std::function<void(qsizetype)> recordsWritten;  // records written to it
};

/** The state of one combine run. */
struct NamesCombine {
    CombinedTable table;
    /** The server file's stamp, noted after a complete read (ServerFileTime); not `exists` otherwise. */
    FileStamp ServerFileTime;
    CombineProgress progress;
    /** Holds each station file while it is merged; its memory serves one file after the other. */
    QByteArray readBuffer;
};

/**
 * Reads the server's "Names.txt" into the empty table, writing its update flags back as 0, and notes its
 * stamp. Comment lines are passed over wherever they stand. False, after its message, when the file cannot be
 * opened or read or holds more records than the table.
 */
bool ReadServerNamesFile(NamesCombine& combine);
/** Removes duplicate names from the table, showing a message for each. */
void RemoveDuplicateNames(NamesCombine& combine);
/** Removes duplicate IDs from the table, showing a message for each. */
void RemoveDuplicateIDs(NamesCombine& combine);
/**
 * Merges one station's records file into the table. A file that cannot be opened or read is left out with its
 * message; when the table fills up, what was merged so far stays.
 */
void MergeStationNamesFile(NamesCombine& combine, const QString& path);
/** Replaces the server's "Names.txt" whole with the header lines and the records sorted; false after its message. */
bool WriteSortedCombinedNamesFile(NamesCombine& combine);

/**
 * Keeps the two backups before a combine: "Namebak1.txt" copied over "Namebak2.txt", then "Names.txt" over
 * "Namebak1.txt". False, after its message, when a copy fails, so that the server file is never replaced
 * without its backup.
 */
bool MakeNamesBackups();

/**
 * One whole combine: reads the server file, removes duplicates, keeps the backups, merges every reachable
 * station whose file is not the very version read from the server, removes duplicates again and writes the
 * server file sorted. A server file that cannot be read stops the run before the backups, as does a failed
 * backup. Returns whether "Names.txt" was written.
 */
bool CombineStationNames(const CombineProgress& progress = {});
/** True while a combine runs (its messages let other events in, so a second one must wait for it). */
bool namesCombineRunning();

/**
 * Copies "Names.txt" to every reachable station of the station list, each copy written whole and given the
 * source's modification time. The program's own folder is passed over. Each failure shows its message and the
 * next station follows.
 */
void SendNamesToStations();
