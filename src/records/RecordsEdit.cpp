/*
 * Every edit of the records file runs through editRecords. It marks one records operation for its
 * whole length and brings the table up to the file with rereadNamesFile. It then lets the caller's
 * change act on the program-wide table, writes the file, reads it back and finds the changed
 * person again by name and ID. editPerson wraps a change of one record in that same sequence.
 */
#include "records/RecordsEdit.h"

#include "platform/TextFile.h"
#include "records/NamesFile.h"
#include "records/Program.h"

NamesFreshness rereadNamesFile(NamesReread reread)
{
    const Program& p = program();
    // The configured path is resolved without regard to case before its stamp is taken.
    const auto onDisk = [&p] { return statFile(resolveFileNoCase(p.settings.NamesPath)); };
    bool read = true;
    switch (reread) {
    case NamesReread::IfChanged: {
        const FileStamp stamp = onDisk();
        // Any difference from the stamp of the last complete read triggers a read, an older stamp
        // as much as a newer one.
        read = stamp.exists && !(stamp == p.NamesFileStamp);
        break;
    }
    case NamesReread::Always:
        break;
    case NamesReread::AlwaysUnlessNew:
        read = p.table.NameCount > 0 || onDisk().exists;
        break;
    case NamesReread::IfNeverHeld: {
        const FileStamp stamp = onDisk();
        read = stamp.exists && (!p.NamesFileStamp.exists || stamp == p.NamesReadErrorStamp);
        break;
    }
    }
    if (!read)
        return NamesFreshness::Current;
    return ReadNamesFile() ? NamesFreshness::Reread : NamesFreshness::ReadFailed;
}

qint32 PersonIdentity::findIn(const EmployeeTable& table) const
{
    return table.find(fullName, employeeID);
}

EditResult editRecords(NamesReread reread, const TableChange& change)
{
    // Lives until the function returns, so the early returns are covered too.
    const RecordsBusy busy;
    EditResult result;
    if (rereadNamesFile(reread) == NamesFreshness::ReadFailed) {
        result.outcome = EditOutcome::ReadFailed;
        return result;
    }
    EmployeeTable& table = program().table;
    const EditStep step = change(table);
    switch (step.kind) {
    case EditStep::Kind::Refuse:
        result.outcome = EditOutcome::Refused;
        result.message = step.message;
        return result;
    case EditStep::Kind::Gone:
        result.outcome = EditOutcome::Gone;
        return result;
    case EditStep::Kind::Write:
        break;
    }
    const bool written = WriteNamesFile();
    ReadNamesFile();
    result.outcome = written ? EditOutcome::Stored : EditOutcome::WriteFailed;
    // Looked up only after the read-back, because that read can move a person to another index.
    if (!step.findAfter.isEmpty())
        result.index = step.findAfter.findIn(table);
    return result;
}

EditResult editPerson(const PersonIdentity& person, const RecordChange& change, NamesReread reread)
{
    return editRecords(reread, [&](EmployeeTable& table) {
        const qint32 index = person.findIn(table);
        if (index < 0)
            return EditStep::gone();
        EmployeeRecord& record = table[index];
        // An empty refusal means store; any text refuses the change and is passed on as the
        // result's message.
        if (QString refusal = change(record); !refusal.isEmpty())
            return EditStep::refuse(std::move(refusal));
        return EditStep::write(PersonIdentity::of(record));
    });
}
