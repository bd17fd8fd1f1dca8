#pragma once

#include "records/EmployeeTable.h"
#include "records/NameRecordFormat.h"
#include "records/NamesParser.h"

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

/**
 * Reads the file again when it exists and its stamp (time at full resolution and size) differs from the last
 * read or own write. Does nothing while a records operation is under way (RecordsBusy), nor for a version of
 * the file whose read error was already shown. Errors are not reported beyond the read's own messages.
 */
void ReloadNamesFileIfChanged();

/**
 * The start-up steps of the program's files, once the settings are read: what rewrites cut off by a kill or a
 * power cut left behind (their temporary files) is removed from the program's folders, and the log lines that
 * wait in the spool are appended.
 */
void RecoverFilesAtStartUp();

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

/** What the records file code has done to the disk since the counters were last reset (benchmarks, tests). */
struct NamesFileActivity {
    qint64 statCalls = 0;
    qint64 reads = 0;
    qint64 writes = 0;
};
NamesFileActivity& namesFileActivity();
