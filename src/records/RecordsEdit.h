#pragma once

#include "records/EmployeeTable.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <utility>

/**
 * How a change brings the table up to the records file before it is made. Unlike the one-second reload
 * (ReloadNamesFileIfChanged), which stays out of every records operation and shows a read error once per version
 * of the file, these run inside one and report a failed read every time, so that nothing is written over a file
 * the table does not hold.
 */
enum class NamesReread {
    IfChanged,       // read when another station or window has changed the file since this station's last read or
                     // write of it; a file that has gone is not read (the write puts it back)
    Always,          // read whole every time
    AlwaysUnlessNew, // as Always, but an empty table with no file on disk is the start of a new file
    IfNeverHeld,     // the table as it stands, read only when the version on disk was never read whole (its read
                     // failed at start-up or at the one-second check)
};

/** How the table stands against the file after a re-read. ReadFailed: the table is unchanged, write nothing. */
enum class NamesFreshness { Current, Reread, ReadFailed };

/** Brings the table up to the file as `reread` says. Runs also while a records operation is under way. */
NamesFreshness rereadNamesFile(NamesReread reread);

/** A person carried by identity: a re-read can move a table index, never these two. */
struct PersonIdentity {
    QString fullName;
    QString employeeID;

    static PersonIdentity of(const EmployeeRecord& r) { return {r.FullName, r.EmployeeID}; }
    bool isEmpty() const { return fullName.isEmpty() && employeeID.isEmpty(); }
    /** The index of the first valid record that is this person, -1 for none. */
    qint32 findIn(const EmployeeTable& table) const;
};

/** What a change of the table made of it. */
struct EditStep {
    enum class Kind { Write, Refuse, Gone };
    Kind kind = Kind::Write;
    QString message;          // Refuse: why (empty when there is nothing to tell)
    PersonIdentity findAfter; // Write: who is looked for once the file is read back (none: nobody)

    static EditStep write(PersonIdentity findAfter = {}) { return {Kind::Write, {}, std::move(findAfter)}; }
    static EditStep refuse(QString message = {}) { return {Kind::Refuse, std::move(message), {}}; }
    static EditStep gone() { return {Kind::Gone, {}, {}}; }
};

/** How an edit of the records file ended. */
enum class EditOutcome { Stored, Refused, Gone, ReadFailed, WriteFailed };

struct EditResult {
    EditOutcome outcome = EditOutcome::ReadFailed;
    QString message;   // Refused: the change's reason
    qint32 index = -1; // Stored, WriteFailed: the person's index after the file was read back, -1 when not there
    bool stored() const { return outcome == EditOutcome::Stored; }
};

using TableChange = std::function<EditStep(EmployeeTable& table)>;
/** Changes the found record; returns why it cannot be changed (nothing is written then), empty to store it. */
using RecordChange = std::function<QString(EmployeeRecord& record)>;

/**
 * One records edit: as one records operation (the one-second reload waits), brings the table up to the file as
 * `reread` says, makes the change, writes the file and reads it back whether or not the write worked (after a
 * failed one the table goes back to what the file holds), then finds the change's person again. A read that
 * failed ends the edit before the change; a refused change writes nothing. The write's and the reads' own
 * messages are shown by the records file code.
 */
EditResult editRecords(NamesReread reread, const TableChange& change);

/**
 * editRecords for one person: finds `person` after the re-read (Gone when not there), changes the record and
 * finds it again under the identity the change left it (a rename moves it).
 */
EditResult editPerson(const PersonIdentity& person, const RecordChange& change,
                      NamesReread reread = NamesReread::IfChanged);
