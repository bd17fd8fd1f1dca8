#include "admin/UserEditor.h"

#include "admin/ChangeAllLimits.h"
#include "admin/LeaveStatus.h"
#include "admin/RecordsInStep.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"
#include "records/DateText.h"
#include "records/Messages.h"
#include "records/NamesFile.h"
#include "records/NumberText.h"
#include "records/Program.h"
#include "records/RecordRules.h"
#include "records/RecordsEdit.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

const char* const kApplyModificationsQuestion = "Apply data modifications? (The Modify button has not been clicked.)";
const char* const kClearLeaveQuestion = "Do you want to clear the yearly leave status for this person?";

namespace {

constexpr int kScrollLimit = 32767;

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

void tell(const QString& text)
{
    messages().warningBox(text);
}

// The file keeps a field without its outer blanks, so a box is taken as the reader will give it back.
QString boxText(const QString& text)
{
    return text.trimmed();
}

bool fitsFile(const QString& text)
{
    return !breaksRecordField(text) && cp1252::decode(cp1252::encode(text)) == text;
}

double typedLine(QStringView line)
{
    return numtext::roundHalfEven(numtext::leadingNumber(line));
}

float limitOfBox(const QString& text)
{
    const QString t = boxText(text);
    if (!numtext::isNumber(t))
        return -1;
    const double value = numtext::leadingNumber(t);
    const float single = static_cast<float>(value);
    // A number beyond single precision or too small to be told from 0 is no usable limit.
    if (!(value > 0) || !std::isfinite(single) || !(single > 0))
        return -1;
    return single;
}

QString firstCharacter(const QString& text)
{
    const QString t = boxText(text);
    return t.isEmpty() ? QString() : t.left(1);
}

// The ID the boxes give, as stored: a group box with text puts it in front; an empty one keeps the empty group
// of a stored ID such as "-4711", which the boxes cannot show.
QString composedID(const QString& group, const QString& id, const QString& storedID)
{
    if (!group.isEmpty())
        return group + u'-' + id;
    return storedID.startsWith(u'-') ? u'-' + id : id;
}

// Month, day and year as typed, separated as the records file's dates may be; a month or day that does not exist
// is no date here (the log reader carries it into the next month, which would store "14.3.26" as a day of 2027).
QDate calendarDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}) *[/.\\\\-] *(\\d{1,2}) *[/.\\\\-] *(\\d{1,4})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QString yearText = m.captured(3);
    const bool shortYear = yearText.size() <= 2;
    const int year = shortYear ? windowedYear(yearText.toInt()) : yearText.toInt();
    const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());
    return FixCenturyOfDate(date, shortYear);
}

struct DateBox {
    const QString* text;
    const char* name;
};

} // namespace

UserFields fieldsOfRecord(const EmployeeRecord& r, qint32 index)
{
    UserFields f;
    f.LastName = r.LastName;
    f.FirstName = r.FirstName;
    const qsizetype dash = r.EmployeeID.indexOf(u'-');
    if (dash < 0) {
        f.ID = r.EmployeeID;
    } else {
        f.Group = r.EmployeeID.left(dash);
        f.ID = r.EmployeeID.mid(dash + 1);
    }
    f.Badge = r.BadgeNumber;
    f.WristLo = limitBoxText(r.WristMin);
    f.WristHi = limitBoxText(r.WristMax);
    f.FootLo = limitBoxText(r.FootMin);
    f.FootHi = limitBoxText(r.FootMax);
    f.WristCheck = r.WristEnable == -1;
    f.FootCheck = r.FootEnable == -1;
    f.Status = r.LeaveStatus;
    f.StatusStartDate = FormatShortDate(r.StatusStartDate);
    f.StatusStopDate = FormatShortDate(r.StatusStopDate);
    f.CertificationType = r.CertificationType;
    f.CertificationDate = FormatShortDate(r.CertificationExpiration);
    f.Line = QString::number(qint64(index) + 1);
    return f;
}

qint32 lineIndex(QStringView line, qint32 nameCount)
{
    if (nameCount <= 0)
        return 0;
    const double index = typedLine(line) - 1;
    if (!(index > 0))
        return 0;
    if (index >= nameCount - 1)
        return nameCount - 1;
    return static_cast<qint32>(index);
}

QDate dateOfBox(QStringView text)
{
    const QString t = text.trimmed().toString();
    if (t.isEmpty())
        return {};
    // The box shows the locale's short form with a four-digit year; the same form with two digits is read too.
    const QLocale locale;
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    QString fourDigits = locale.dateFormat(QLocale::ShortFormat);
    fourDigits.replace(twoDigitYear, QStringLiteral("yyyy"));
    QDate date = locale.toDate(t, fourDigits);
    if (date.isValid())
        return date;
    QString twoDigits = fourDigits;
    twoDigits.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    date = locale.toDate(t, twoDigits);
    if (date.isValid())
        return FixCenturyOfDate(date, true);
    return calendarDate(t);
}

QString storeRefusal(const UserFields& f, const QByteArray& workingAttendance)
{
    const struct {
        QString text;
        const char* name;
    } texts[] = {
        {boxText(f.LastName), "Last Name"}, {boxText(f.FirstName), "First Name"},
        {boxText(f.Group), "Grp"},          {boxText(f.ID), "ID"},
        {boxText(f.Badge), "Badge"},        {firstCharacter(f.CertificationType), "Type"},
    };
    for (const auto& box : texts) {
        if (!fitsFile(box.text))
            return QStringLiteral("The ") + QLatin1String(box.name) +
                   QStringLiteral(" box may not hold a comma, a control character or a character that Names.txt "
                                  "can not keep.");
    }
    if (readsAsComment(boxText(f.LastName)))
        return QStringLiteral("The Last Name may not begin with /, #, ; or '.");
    if (boxText(f.Group).contains(u'-'))
        return QStringLiteral("The Grp box may not hold a hyphen (-): the work group ends at the first one.");
    if (boxText(f.ID).contains(u':'))
        return QStringLiteral("The ID box may not hold a colon (:).");
    if (boxText(f.Badge).contains(u':'))
        return QStringLiteral("The Badge box may not hold a colon (:).");
    if (const QString leave = leaveStoreRefusal(f.Status, workingAttendance); !leave.isEmpty())
        return leave;
    const DateBox dates[] = {{&f.StatusStartDate, "Leave date from:"},
                             {&f.StatusStopDate, "through date:"},
                             {&f.CertificationDate, "Expiration Date"}};
    for (const DateBox& box : dates) {
        if (!boxText(*box.text).isEmpty() && !dateOfBox(*box.text).isValid())
            return QStringLiteral("The ") + QLatin1String(box.name) +
                   QStringLiteral(" box does not hold a date.  Use ") + FormatShortDate(Clock::today()) +
                   QStringLiteral("  format.");
    }
    return {};
}

void storeFields(const UserFields& f, const QByteArray& workingAttendance, EmployeeRecord& r, const QDate& today)
{
    const QString last = boxText(f.LastName);
    const QString first = boxText(f.FirstName);
    if (!last.isEmpty())
        r.LastName = last;
    else if (r.LastName.isEmpty())
        r.LastName = QStringLiteral("X");
    if (!first.isEmpty())
        r.FirstName = first;
    else if (r.FirstName.isEmpty())
        r.FirstName = QStringLiteral("Y");
    r.FullName = r.LastName + QStringLiteral(", ") + r.FirstName;

    // A cleared ID box keeps the stored ID without its group, so that the group is not put in front twice.
    QString id = boxText(f.ID);
    if (id.isEmpty())
        id = badgeFromID(r.EmployeeID).trimmed();
    if (id.isEmpty())
        id = QStringLiteral("Z");
    const QString badge = boxText(f.Badge);
    r.BadgeNumber = badge.isEmpty() ? id : badge;
    r.EmployeeID = composedID(boxText(f.Group), id, r.EmployeeID);

    r.WristMin = limitOfBox(f.WristLo);
    r.FootMin = limitOfBox(f.FootLo);
    r.WristMax = limitOfBox(f.WristHi);
    r.FootMax = limitOfBox(f.FootHi);
    r.WristEnable = f.WristCheck ? -1 : 0;
    r.FootEnable = f.FootCheck ? -1 : 0;

    const QString status = boxText(f.Status);
    r.LeaveStatus = status.isEmpty() ? QStringLiteral("A") : status;
    const QDate start = dateOfBox(f.StatusStartDate);
    const QDate stop = dateOfBox(f.StatusStopDate);
    r.StatusStartDate = start.isValid() ? start : today;
    r.StatusStopDate = stop.isValid() ? stop : today;
    r.Attendance = workingAttendance;

    const QString type = firstCharacter(f.CertificationType);
    r.CertificationType = type.isEmpty() ? QStringLiteral("1") : type;
    const QDate expiration = dateOfBox(f.CertificationDate);
    if (expiration.isValid()) {
        // A new expiration date starts the certification warnings afresh.
        if (expiration != r.CertificationExpiration)
            r.CertificationWarning = 0;
        r.CertificationExpiration = expiration;
    } else {
        r.CertificationExpiration = today;
    }
    r.UpdateFlag = true;
}

bool fieldsDiffer(const UserFields& f, const QByteArray& workingAttendance, const EmployeeRecord& r)
{
    if (boxText(f.LastName) != r.LastName || boxText(f.FirstName) != r.FirstName || boxText(f.Badge) != r.BadgeNumber ||
        boxText(f.Status) != r.LeaveStatus)
        return true;
    if (composedID(boxText(f.Group), boxText(f.ID), r.EmployeeID) != r.EmployeeID)
        return true;
    const struct {
        const QString* box;
        float stored;
    } limits[] = {{&f.WristLo, r.WristMin}, {&f.WristHi, r.WristMax}, {&f.FootLo, r.FootMin}, {&f.FootHi, r.FootMax}};
    for (const auto& limit : limits) {
        const double typed = numtext::leadingNumber(*limit.box);
        if (typed > 0 ? static_cast<float>(typed) != limit.stored : limit.stored > 0)
            return true;
    }
    if ((f.WristCheck ? -1 : 0) != r.WristEnable || (f.FootCheck ? -1 : 0) != r.FootEnable)
        return true;
    return workingAttendance != r.Attendance || firstCharacter(f.CertificationType) != r.CertificationType;
}

int scrollMaximum(qint32 nameCount)
{
    return std::clamp(nameCount - 1, 0, kScrollLimit);
}

int scrollPosition(qint32 editIndex)
{
    return std::clamp(editIndex, 0, kScrollLimit);
}

QString modifyQuestion(const EmployeeRecord& stored)
{
    return QStringLiteral("Do you want to modify ") + stored.FirstName + u' ' + stored.LastName;
}

QString deleteQuestion(const EmployeeRecord& stored)
{
    return QStringLiteral("Do you want to delete ") + stored.FirstName + u' ' + stored.LastName;
}

// ---- the editor's commands -------------------------------------------------------------------------------------

UserEditor::UserEditor(Ask ask) : m_ask(std::move(ask)) {}

void UserEditor::rememberShown()
{
    const EmployeeTable& t = program().table;
    m_shownValid = EditIndex >= 0 && EditIndex < t.NameCount;
    m_shownName = m_shownValid ? t[EditIndex].FullName : QString();
    m_shownID = m_shownValid ? t[EditIndex].EmployeeID : QString();
}

bool UserEditor::findShownAgain(UserFields& fields)
{
    const EmployeeTable& t = program().table;
    if (!m_shownValid)
        return false;
    const auto holds = [&](qint64 i) {
        return i >= 0 && i < t.NameCount && t[qint32(i)].FullName == m_shownName &&
               t[qint32(i)].EmployeeID == m_shownID;
    };
    qint64 found = -1;
    // Nearest first, so that of two records with the same name and ID the one shown is kept.
    for (qint64 d = 0; found < 0 && (EditIndex - d >= 0 || EditIndex + d < t.NameCount); ++d) {
        if (holds(EditIndex - d))
            found = EditIndex - d;
        else if (holds(EditIndex + d))
            found = EditIndex + d;
    }
    if (found < 0)
        return false;
    if (found != EditIndex && typedLine(fields.Line) == double(EditIndex) + 1)
        fields.Line = QString::number(found + 1);
    EditIndex = qint32(found);
    return true;
}

UserFields UserEditor::Load()
{
    EnsureNameCapacity();
    EmployeeTable& t = program().table;
    EditIndex = t.CurrentPerson;
    if (EditIndex < 0) {
        t.CurrentPerson = 0;
        EditIndex = 0;
    }
    EditIndex = std::min<qint32>(EditIndex, t.NameCapacity);
    rememberShown();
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
    const EmployeeTable& t = program().table;
    EditIndex = std::clamp<qint32>(EditIndex, 0, t.NameCapacity);
    const EmployeeRecord& r = t[EditIndex];
    WorkingAttendance = r.Attendance;
    rememberShown();
    return fieldsOfRecord(r, EditIndex);
}

UserEditor::Outcome UserEditor::ConfirmUnsavedChanges(UserFields& fields)
{
    const EmployeeTable& t = program().table;
    if (EditIndex < 0 || EditIndex >= t.NameCount)
        return Outcome::Unchanged;
    RecordsBusy busy;
    // The one-second reload may have read the file while the boxes were typed in.
    if (!findShownAgain(fields) || !fieldsDiffer(fields, WorkingAttendance, t[EditIndex]))
        return Outcome::Unchanged;
    if (!m_ask(QString::fromLatin1(kApplyModificationsQuestion)))
        return Outcome::Unchanged;
    return Modify(fields);
}

UserEditor::Outcome UserEditor::Modify(UserFields& fields)
{
    EmployeeTable& t = program().table;
    Outcome refused = Outcome::Refused;
    Shown previous;
    const EditResult edit = editRecords(NamesReread::Always, [&](EmployeeTable&) {
        if (t.NameCount <= 0) {
            refused = Outcome::Unchanged;
            return EditStep::refuse(noRecordText());
        }
        if (!findShownAgain(fields))
            return EditStep::gone();
        if (QString refusal = storeRefusal(fields, WorkingAttendance); !refusal.isEmpty())
            return EditStep::refuse(std::move(refusal));
        const EmployeeRecord& shown = t[EditIndex];
        if ((boxText(fields.FirstName) != shown.FirstName || boxText(fields.LastName) != shown.LastName) &&
            !m_ask(modifyQuestion(shown))) {
            refused = Outcome::Closed;
            return EditStep::refuse();
        }
        previous = shownNow();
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
    return edit.stored() ? Outcome::Changed : Outcome::Refused;
}

UserEditor::Shown UserEditor::shownNow() const
{
    return {m_shownName, m_shownID, m_shownValid};
}

void UserEditor::storeNew(UserFields& fields)
{
    EmployeeTable& t = program().table;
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
    if (const QString refusal = storeRefusal(fields, WorkingAttendance); !refusal.isEmpty()) {
        tell(refusal);
        return Outcome::Unchanged;
    }
    if (m_ask(QString::fromLatin1(kClearLeaveQuestion)))
        WorkingAttendance = QByteArray(kAttendanceLength, 'A');
    Shown previous;
    // A file that failed to read at start-up leaves the table empty; it must be read, never written over.
    const EditResult edit = editRecords(NamesReread::AlwaysUnlessNew, [&](EmployeeTable& t) {
        if (atLine)
            findShownAgain(fields);
        EnsureNameCapacity();
        if (t.NameCount >= t.NameCapacity)
            return EditStep::refuse(fullText(t.NameCapacity));
        previous = shownNow();
        if (atLine) {
            EditIndex = lineIndex(fields.Line, t.NameCount);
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
    EmployeeTable& t = program().table;
    const EditResult edit = editRecords(NamesReread::AlwaysUnlessNew, [&](EmployeeTable&) {
        if (t.NameCount > 0 && !findShownAgain(fields))
            return EditStep::gone();
        EnsureNameCapacity();
        EditIndex = std::clamp<qint32>(EditIndex, 0, t.NameCapacity);
        if (!m_ask(deleteQuestion(t[EditIndex])))
            return EditStep::refuse();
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
    for (qint32* index : {&t.CurrentPerson, &EditIndex}) {
        if (*index >= t.NameCount)
            *index = t.NameCount - 1;
        if (*index < 0)
            *index = 0;
    }
    fields = ShowRecord();
    return written ? Outcome::Changed : Outcome::Unchanged;
}

UserEditor::Outcome UserEditor::moveTo(qint32 index, UserFields& fields)
{
    const Outcome outcome = ConfirmUnsavedChanges(fields);
    // A refused store keeps the typed boxes on the record they belong to.
    if (outcome == Outcome::Closed || outcome == Outcome::Refused)
        return outcome;
    EditIndex = index;
    fields = ShowRecord();
    return outcome;
}
