#pragma once

#include "records/EmployeeTable.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <functional>
#include <vector>

/** Raises the table to its full capacity, keeping its contents; nothing when it is there already. */
void EnsureNameCapacity();

/**
 * Reads the employee records file (NamesPath) into the table, refills the name list and records the file's
 * stamp. The file is parsed aside and replaces the table only when the whole read succeeded, so a failed read
 * leaves table, list and stamp as they were. Returns whether the read was complete.
 */
bool ReadNamesFile();

/**
 * Writes records 0 to NameCount - 1 with the two header lines, replacing the file whole, then refills the name
 * list. The new file's stamp counts as read, so the one-second check does not read back this station's own
 * write, while another station's write, even within the same second, is still seen.
 */
bool WriteNamesFile();

/** The file line of table index `index`, without line end. */
QString FormatNameRecord(qint32 index);
/** The file line of one record, without line end. */
QString FormatNameRecord(const EmployeeRecord& record);

/** A minimum limit as the file holds it: "000.750"; "0.000" for 0; "-1.000" for any negative value. */
QString FormatMinLimit(float x);
/** A maximum limit as the file holds it: "010.00"; "0.00" for 0; "-1.00" for any negative value. */
QString FormatMaxLimit(float x);

/**
 * Reads the file again when it exists and its stamp (time at full resolution and size) differs from the last
 * read or own write. Does nothing while a records operation is under way (RecordsBusy), nor for a version of
 * the file whose read error was already shown. Errors are not reported beyond the read's own messages.
 */
void ReloadNamesFileIfChanged();

/**
 * Refills the main window's name list from the table and sets CurrentPerson to 0; with at least one record it
 * then asks the list to select entry 0 (NameListModel::selectFirstEntryRequested).
 */
void FillNameList();

/**
 * Held by every records operation (a read, a change, a write, a modal question in the middle of one), so that
 * the one-second reload never runs inside it; the reload simply runs at the next tick after.
 */
class RecordsBusy {
public:
    RecordsBusy();
    ~RecordsBusy();
    RecordsBusy(const RecordsBusy&) = delete;
    RecordsBusy& operator=(const RecordsBusy&) = delete;
};

/** True while any RecordsBusy is held. */
bool recordsBusy();

/** The two comment lines every written records file begins with. */
extern const char* const kNamesHeaderLine1;
extern const char* const kNamesHeaderLine2;

/** Why a read of the records file failed. */
enum class NamesReadError {
    None,
    NoRecordBeforeFirst, // a line that makes no record before the first record
    TooManyRecords,      // more records than the table holds
    NumberTooLarge,      // a value too large for its field
    Unreadable,          // the file failed while it was read
};

struct ParsedNames {
    std::vector<EmployeeRecord> records;
    NamesReadError error = NamesReadError::None;
};

/**
 * Parses the bytes of a records file, without touching the table: the reading rules of ReadNamesFile, with
 * `today` for the default dates and at most `capacity` records.
 */
ParsedNames parseNamesFile(QByteArrayView bytes, const QDate& today, qsizetype capacity = qsizetype(kNameCapacity) + 1);

/** What the records file code has done to the disk since the counters were last reset (benchmarks, tests). */
struct NamesFileActivity {
    qint64 statCalls = 0;
    qint64 reads = 0;
    qint64 writes = 0;
};
NamesFileActivity& namesFileActivity();
