/*
 * Runs the user information editor's session over a records table that another station or the
 * one-second reload may read again at any time. Load, ShowRecord and moveTo fill the boxes from
 * record EditIndex. Modify, Append, Insert and Delete each hand a step to editRecords, which runs
 * it against the table as just read and reports how the read and the write went. The person shown
 * is kept as full name and ID by rememberShown and found again by findShownAgain after each read,
 * because a read can move that person to another index. A Shown copy taken before a change lets
 * followShown go back to the earlier person when the write fails.
 */
#include "admin/UserEditor.h"

#include "admin/RecordsInStep.h"
#include "platform/Clock.h"
#include "records/Messages.h"
#include "records/NamesFile.h"
#include "records/RecordRules.h"
#include "records/RecordsEdit.h"

#include <algorithm>

const char* const kApplyModificationsQuestion = "Apply data modifications? (The Modify button has not been clicked.)";
const char* const kClearLeaveQuestion = "Do you want to clear the yearly leave status for this person?";

namespace {

QString notReadText()
{
    return namesNotReadText();
}

QString goneText()
{
    return QStringLiteral("The record shown is no longer in Names.txt; another station or window has changed the "
                          "file.  Nothing was changed.");
}

QString noRecordText()
{
    return QStringLiteral("There is no record to modify.  Use Append to add the first one.");
}

QString fullText(qint32 capacity)
{
    return QStringLiteral("The list of names is full: it holds ") + QString::number(capacity) +
           QStringLiteral(" names.  Nothing was added.");
}

// Every refusal and failure of the commands reaches the user through this one warning box;
// questions go through m_ask instead.
void tell(const QString& text)
{
    messages().warningBox(text);
}

} // namespace

// Names the record as it is stored, not as typed, so the question shows who is about to be
// renamed.
QString modifyQuestion(const EmployeeRecord& stored)
{
    return QStringLiteral("Do you want to modify ") + stored.FirstName + u' ' + stored.LastName;
}

QString deleteQuestion(const EmployeeRecord& stored)
{
    return QStringLiteral("Do you want to delete ") + stored.FirstName + u' ' + stored.LastName;
}

// ---- the editor's commands -------------------------------------------------------------------------------------

UserEditor::UserEditor(EmployeeTable& table, Ask ask) : m_table(table), m_ask(std::move(ask)) {}

// An EditIndex outside the stored records marks nothing as shown, for example index 0 of an empty
// table. findShownAgain then fails until a stored record is shown.
void UserEditor::rememberShown()
{
    const EmployeeTable& t = m_table;
    m_shownValid = EditIndex >= 0 && EditIndex < t.NameCount;
    m_shownName = m_shownValid ? t[EditIndex].FullName : QString();
    m_shownID = m_shownValid ? t[EditIndex].EmployeeID : QString();
}

bool UserEditor::findShownAgain(UserFields& fields)
{
    const EmployeeTable& t = m_table;
    if (!m_shownValid)
        return false;
    // Indices are qint64 so that EditIndex + d cannot overflow when EditIndex is near the top of
    // qint32.
    const auto holds = [&](qint64 i) {
        return i >= 0 && i < t.NameCount && t[qint32(i)].FullName == m_shownName &&
               t[qint32(i)].EmployeeID == m_shownID;
    };
    qint64 found = -1;
    // Nearest first, so that of two records with the same name and ID the one shown is kept.
    for (qint64 d = 0; found < 0 && (EditIndex - d >= 0 || EditIndex + d < t.NameCount); ++d) {
        // With d = 0 the old index itself is tried. At each later distance the lower index is
        // tried before the higher, and the loop stops once both sides have left the table.
        // Example: shown at 4 and moved to 6 by a read, d = 1 tries 3 and 5, and d = 2 tries 2 and
        // then finds 6.
        if (holds(EditIndex - d))
            found = EditIndex - d;
        else if (holds(EditIndex + d))
            found = EditIndex + d;
    }
    if (found < 0)
        return false;
    // The Line box moves with the record only while it still names the old line. Shown at index 4
    // with Line "5" and found at 6, it becomes "7". A Line the user typed to another number is
    // left alone, so Modify still stores there.
    if (found != EditIndex && typedLineNumber(fields.Line) == double(EditIndex) + 1)
        fields.Line = QString::number(found + 1);
    EditIndex = qint32(found);
    return true;
}

UserFields UserEditor::Load()
{
    EnsureNameCapacity();
    EmployeeTable& t = m_table;
    EditIndex = t.CurrentPerson;
    if (EditIndex < 0) {
        t.CurrentPerson = 0;
        EditIndex = 0;
    }
    // The index is only limited from above here; ShowRecord clamps it again before any record is
    // read.
    EditIndex = std::min<qint32>(EditIndex, t.NameCapacity);
    rememberShown();
    // The file is read again only when the table holds records, and the shown person is then found
    // again so EditIndex follows them. The Line box needs no following here because ShowRecord
    // builds every box anew from EditIndex.
    if (t.NameCount > 0) {
        ReadNamesFile();
        UserFields unused;
        findShownAgain(unused);
    }
    return ShowRecord();
}

UserFields UserEditor::ShowRecord()
{
    EnsureNameCapacity();
    const EmployeeTable& t = m_table;
    // Any index, including one that moveTo passes on unchecked, is clamped into 0 .. NameCapacity
    // before the record is read.
    EditIndex = std::clamp<qint32>(EditIndex, 0, t.NameCapacity);
    const EmployeeRecord& r = t[EditIndex];
    // The leave letters are worked on in this copy; the record takes them only when storeFields
    // stores WorkingAttendance.
    WorkingAttendance = r.Attendance;
    rememberShown();
    return fieldsOfRecord(r, EditIndex);
}

UserEditor::Outcome UserEditor::ConfirmUnsavedChanges(UserFields& fields)
{
    const EmployeeTable& t = m_table;
    // Only a stored record can hold unsaved changes, so a slot past the last record is never
    // offered.
    if (EditIndex < 0 || EditIndex >= t.NameCount)
        return Outcome::Unchanged;
    RecordsBusy busy;
    // The one-second reload may have read the file while the boxes were typed in.
    if (!findShownAgain(fields) || !fieldsDiffer(fields, WorkingAttendance, t[EditIndex]))
        return Outcome::Unchanged;
    // A No drops the typed boxes: Unchanged lets the caller go on as if nothing had been typed.
    if (!m_ask(QString::fromLatin1(kApplyModificationsQuestion)))
        return Outcome::Unchanged;
    return Modify(fields);
}

UserEditor::Outcome UserEditor::Modify(UserFields& fields)
{
    EmployeeTable& t = m_table;
    // A refusal returns Refused unless the step sets another value: Unchanged for an empty table,
    // or Closed for a No to the rename question.
    Outcome refused = Outcome::Refused;
    Shown previous;
    const EditResult edit = editRecords(NamesReread::Always, [&](EmployeeTable&) {
        if (t.NameCount <= 0) {
            refused = Outcome::Unchanged;
            return EditStep::refuse(noRecordText());
        }
        if (!findShownAgain(fields))
            return EditStep::gone();
        if (QString refusal; !fieldsStorable(fields, WorkingAttendance, &refusal))
            return EditStep::refuse(std::move(refusal));
        const EmployeeRecord& shown = t[EditIndex];
        // Only a change of first or last name is asked about. A No closes the editor, and because
        // refuse() carries no text, no box is shown.
        if (namesDiffer(fields, shown) && !m_ask(modifyQuestion(shown))) {
            refused = Outcome::Closed;
            return EditStep::refuse();
        }
        // Taken before rememberShown below, so a failed write can return to whoever was shown
        // before the boxes were stored.
        previous = shownNow();
        // The boxes go to the line typed, not necessarily to the one shown, and overwrite what
        // that line held. With 10 records, a Line of "12" stores at index 9 and the box is
        // rewritten to "10".
        EditIndex = lineIndex(fields.Line, t.NameCount);
        fields.Line = QString::number(qint64(EditIndex) + 1);
        storeFields(fields, WorkingAttendance, t[EditIndex], Clock::today());
        rememberShown();
        return EditStep::write();
    });
    switch (edit.outcome) {
    case EditOutcome::ReadFailed:
        // A failed read leaves the table as it was: an empty one has nothing to modify in any case.
        tell(t.NameCount <= 0 ? noRecordText() : notReadText());
        // A failed read of an empty table is reported as having nothing to modify and returns
        // Unchanged. Otherwise Refused keeps the window on the boxes.
        return t.NameCount <= 0 ? Outcome::Unchanged : Outcome::Refused;
    case EditOutcome::Gone:
        tell(goneText());
        return Outcome::Refused;
    case EditOutcome::Refused:
        if (!edit.message.isEmpty())
            tell(edit.message);
        return refused;
    case EditOutcome::Stored:
    case EditOutcome::WriteFailed:
        break;
    }
    followShown(fields, edit, previous);
    // A failed write still goes through followShown, which returns to the earlier person, and then
    // gives Refused so the boxes stay.
    return edit.stored() ? Outcome::Changed : Outcome::Refused;
}

UserEditor::Shown UserEditor::shownNow() const
{
    return {m_shownName, m_shownID, m_shownValid};
}

void UserEditor::storeNew(UserFields& fields)
{
    EmployeeTable& t = m_table;
    // storeFields keeps a stored name or ID when its box is empty, so the slot is first reset to a
    // default record. Otherwise a new record could take its names from whatever the slot held
    // before.
    t[EditIndex] = readerDefaultRecord(EditIndex, Clock::today());
    storeFields(fields, WorkingAttendance, t[EditIndex], Clock::today());
}

void UserEditor::followShown(UserFields& fields, const EditResult& edit, const Shown& previous)
{
    // After a failed write the file was read back as it was: the record shown before the change is looked for.
    if (!edit.stored()) {
        m_shownName = previous.name;
        m_shownID = previous.id;
        m_shownValid = previous.valid;
    }
    findShownAgain(fields);
}

UserEditor::Outcome UserEditor::add(UserFields& fields, bool atLine)
{
    RecordsBusy busy;
    // The boxes are checked before the file is read, so a refusal costs no read and leaves the
    // table as it was.
    if (QString refusal; !fieldsStorable(fields, WorkingAttendance, &refusal)) {
        tell(refusal);
        return Outcome::Unchanged;
    }
    // Any answer but No resets the working leave letters to kAttendanceLength letters "A" before
    // the record is built from them.
    if (m_ask(QString::fromLatin1(kClearLeaveQuestion)))
        WorkingAttendance = QByteArray(kAttendanceLength, 'A');
    Shown previous;
    // A file that failed to read at start-up leaves the table empty; it must be read, never written over.
    const EditResult edit = editRecords(NamesReread::AlwaysUnlessNew, [&](EmployeeTable& t) {
        // Insert first follows the shown person, so a Line box left on their old line names their
        // current one.
        if (atLine)
            findShownAgain(fields);
        EnsureNameCapacity();
        if (t.NameCount >= t.NameCapacity)
            return EditStep::refuse(fullText(t.NameCapacity));
        previous = shownNow();
        if (atLine) {
            EditIndex = lineIndex(fields.Line, t.NameCount);
            // Example for Insert: with 5 records, Line "2" gives index 1; makeSlots makes room for
            // a sixth, records 1..4 move to 2..5, and the new record fills index 1. lineIndex
            // never goes past NameCount - 1 (0 for an empty table), so only Append adds after the
            // last record.
            t.makeSlots(t.NameCount + 1);
            const auto first = t.records.begin() + EditIndex;
            const auto end = t.records.begin() + t.NameCount;
            std::move_backward(first, end, end + 1);
            fields.Line = QString::number(qint64(EditIndex) + 1);
            ++t.NameCount;
        } else {
            ++t.NameCount;
            EditIndex = t.NameCount - 1;
            fields.Line = QString::number(t.NameCount);
        }
        storeNew(fields);
        rememberShown();
        return EditStep::write();
    });
    if (edit.outcome == EditOutcome::ReadFailed)
        tell(notReadText());
    if (edit.outcome == EditOutcome::Refused)
        tell(edit.message);
    // Any other outcome returns Unchanged, after its box has been shown if it has one.
    if (edit.outcome != EditOutcome::Stored && edit.outcome != EditOutcome::WriteFailed)
        return Outcome::Unchanged;
    followShown(fields, edit, previous);
    return Outcome::Changed;
}

UserEditor::Outcome UserEditor::Append(UserFields& fields)
{
    return add(fields, false);
}

UserEditor::Outcome UserEditor::Insert(UserFields& fields)
{
    return add(fields, true);
}

UserEditor::Outcome UserEditor::Delete(UserFields& fields)
{
    RecordsBusy busy;
    EmployeeTable& t = m_table;
    const EditResult edit = editRecords(NamesReread::AlwaysUnlessNew, [&](EmployeeTable&) {
        // An empty table has no one to look for, so the step goes on to ask about the slot at
        // EditIndex.
        if (t.NameCount > 0 && !findShownAgain(fields))
            return EditStep::gone();
        EnsureNameCapacity();
        EditIndex = std::clamp<qint32>(EditIndex, 0, t.NameCapacity);
        if (!m_ask(deleteQuestion(t[EditIndex])))
            return EditStep::refuse();
        // The records after EditIndex shift down by one: deleting index 2 of 5 moves 3 and 4 to 2
        // and 3. NameCount never goes below 0.
        if (EditIndex < t.NameCount)
            std::move(t.records.begin() + EditIndex + 1, t.records.begin() + t.NameCount,
                      t.records.begin() + EditIndex);
        t.NameCount = std::max(0, t.NameCount - 1);
        EnsureNameCapacity();
        return EditStep::write();
    });
    if (edit.outcome == EditOutcome::ReadFailed)
        tell(notReadText());
    if (edit.outcome == EditOutcome::Gone)
        tell(goneText());
    if (edit.outcome != EditOutcome::Stored && edit.outcome != EditOutcome::WriteFailed)
        return Outcome::Unchanged;
    const bool written = edit.stored();
    // Both the table's current person and the editor's index are kept inside the records that
    // remain. Deleting the last of 3 records leaves 2 and gives index 1; an emptied table gives 0.
    for (qint32* index : {&t.CurrentPerson, &EditIndex}) {
        if (*index >= t.NameCount)
            *index = t.NameCount - 1;
        if (*index < 0)
            *index = 0;
    }
    fields = ShowRecord();
    // A failed write still shows the record at the clamped index, but the result is Unchanged.
    return written ? Outcome::Changed : Outcome::Unchanged;
}

UserEditor::Outcome UserEditor::moveTo(qint32 index, UserFields& fields)
{
    const Outcome outcome = ConfirmUnsavedChanges(fields);
    // A refused store keeps the typed boxes on the record they belong to.
    if (outcome == Outcome::Closed || outcome == Outcome::Refused)
        return outcome;
    // The index is passed on as given; ShowRecord clamps it.
    EditIndex = index;
    fields = ShowRecord();
    return outcome;
}
