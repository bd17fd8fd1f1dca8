/*
 * Enrols an unknown badge, or renames a tested person, from answers to StationQuestions.
 * AddUnknownBadge cleans the code, looks it up again by the caller's match rule, then asks to add
 * it and for a name. It then either appends an enrolledRecord inside editRecords or, with the move
 * bit, gives the badge to the record already holding that name through editPerson.
 * renameTestedPerson asks for a new name and resets the person's record with resetAsNewPerson.
 * Both hold RecordsBusy throughout and check the name against the table inside the edit.
 */
#include "station/UnknownBadge.h"

#include "platform/Clock.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "records/RecordRules.h"
#include "records/RecordsEdit.h"
#include "station/BadgeDecode.h"
#include "station/StationQuestions.h"

#include <algorithm>

const char* const kNewNameTitle = "New Name";
const char* const kNoNameEntered = "No name was entered.";
const char* const kChangeNameQuestion = "Do you want to change this name?";

QString cleanUnknownCode(const QString& text)
{
    // Blanks only, as the stations have always trimmed: other white space is a control character below.
    qsizetype start = 0;
    qsizetype end = text.size();
    // Take two blanks, a control character, 1234, a carriage return and a blank. The blank trims
    // leave the control character, 1234 and the CR; the lead loop drops the first and the chop
    // drops the CR, giving 1234.
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    QString code = text.mid(start, end - start);
    qsizetype lead = 0;
    // The size test keeps at least one character, so a code of only control characters keeps its
    // last one; blanks behind a removed start character stay.
    while (code.size() - lead > 1 && code[lead].unicode() < 32)
        ++lead;
    code.remove(0, lead);
    if (code.size() > 1 && code.back().unicode() < 32)
        code.chop(1);
    return code;
}

SplitName splitName(const QString& answer)
{
    SplitName name;
    name.trimmed = answer.trimmed();
    // "Ann Marie  Lee" gives first "Ann Marie" and last "Lee"; "Lee" alone gives an empty first
    // name, which acceptableName refuses.
    const qsizetype blank = name.trimmed.lastIndexOf(u' ');
    if (blank < 0) {
        name.last = name.trimmed;
    } else {
        name.first = name.trimmed.left(blank).trimmed();
        name.last = name.trimmed.mid(blank + 1);
    }
    return name;
}

qint32 findExactFullName(const EmployeeTable& table, const QString& fullName)
{
    // Same bound as the typed look-up: only indices below both NameCount and the loaded record
    // count are read.
    const qint32 count = std::min<qint32>(table.NameCount, static_cast<qint32>(table.records.size()));
    for (qint32 i = 0; i < count; ++i)
        if (table[i].FullName == fullName)
            return i;
    return -1;
}

namespace {

// Shared by enrolment and rename so both start a person alike; ID, badge, warning and password are
// left as the record holds them.
void setNewPersonFields(EmployeeRecord& r, const QString& last, const QString& first, const Settings& s,
                        const QDate& today)
{
    r.LastName = last;
    r.FirstName = first;
    r.FullName = last + QStringLiteral(", ") + first;
    r.WristMin = s.DefaultWristMin;
    r.FootMin = s.DefaultFootMin;
    r.WristMax = s.DefaultWristMax;
    r.FootMax = s.DefaultFootMax;
    r.WristEnable = s.DefaultWristRequired;
    r.FootEnable = s.DefaultFootRequired;
    r.LeaveStatus = QStringLiteral("A");
    r.StatusStartDate = today;
    r.StatusStopDate = today;
    // All kAttendanceLength attendance letters start as 'A'.
    r.Attendance = QByteArray(kAttendanceLength, 'A');
    r.CertificationType = QStringLiteral("1");
    r.CertificationExpiration = today;
    r.UpdateFlag = true;
}

} // namespace

EmployeeRecord enrolledRecord(const QString& last, const QString& first, const QString& code, const Settings& s,
                              const QDate& today)
{
    // Built whole: a table slot beyond NameCount may still hold an earlier read's record.
    EmployeeRecord r;
    setNewPersonFields(r, last, first, s, today);
    // With a work group "G1" and code 1234 the ID is "G1-1234".
    r.EmployeeID = s.DefaultWorkGroup + u'-' + code;
    r.BadgeNumber = code;
    r.CertificationWarning = 0;
    r.UserPassword.clear();
    return r;
}

void resetAsNewPerson(EmployeeRecord& record, const QString& last, const QString& first, const Settings& s,
                      const QDate& today)
{
    setNewPersonFields(record, last, first, s, today);
}

QString addBadgeQuestion(const QString& code)
{
    return QStringLiteral("The badge number ") + code + QStringLiteral(" was not found.\r\nAdd it to the list?");
}

QString newNamePrompt()
{
    return QStringLiteral("Please enter your name (Mira Koss).\r\nThen press the enter key.");
}

QString noFirstNameText(const QString& trimmedAnswer)
{
    return QStringLiteral("No first name found in ") + trimmedAnswer;
}

QString noLastNameText(const QString& lastName)
{
    return QStringLiteral("No last name found in ") + lastName;
}

QString nameInUseText(const QString& fullName)
{
    return QStringLiteral("The name ") + fullName + QStringLiteral(" is already in use.");
}

QString moveBadgeQuestion(const QString& fullName, const QString& code)
{
    return nameInUseText(fullName) + QStringLiteral("\r\nDo you want to change the ID number to this new badge# of ") +
           code;
}

namespace {

QString badgeRefusedText(const QString& code)
{
    return QStringLiteral("The badge number ") + code +
           QStringLiteral(" can not be added.\r\nA badge number may not be empty, begin or end with a blank, or hold "
                          "a comma, a colon or a control character.");
}

QString nameRefusedText(const QString& name)
{
    return QStringLiteral("The name ") + name +
           QStringLiteral(" can not be used.\r\nA name may not hold a comma or a control character, and a last "
                          "name may not begin with /, #, ; or '.");
}

QString tableFullText(const QString& code)
{
    return QStringLiteral("The list of names is full.  The badge number ") + code + QStringLiteral(" was not added.");
}

// A cancelled prompt yields an empty answer, which callers treat as no name entered.
QString askNewName(StationQuestions& questions)
{
    return questions.input(newNamePrompt(), QString::fromLatin1(kNewNameTitle)).value_or(QString());
}

qint32 lookUpAgain(const QString& code, BadgeMatch match)
{
    const EmployeeTable& table = program().table;
    if (match == BadgeMatch::Text)
        return badge::findBadgeCode(table, code);
    bool ok = false;
    // A code that is not a decimal number cannot match a numeric badge, so it goes on to
    // enrolment.
    const quint64 number = code.toULongLong(&ok, 10);
    return ok ? badge::findBadgeNumber(table, number) : -1;
}

/** The name a record gets, or a refusal already shown through `refuse`. */
template <typename Refuse> bool acceptableName(const SplitName& name, Refuse&& refuse)
{
    if (name.first.isEmpty()) {
        refuse(noFirstNameText(name.trimmed));
        return false;
    }
    if (name.last.isEmpty()) {
        refuse(noLastNameText(name.last));
        return false;
    }
    if (breaksRecordField(name.trimmed) || readsAsComment(name.last)) {
        refuse(nameRefusedText(name.trimmed));
        return false;
    }
    return true;
}

} // namespace

qint32 AddUnknownBadge(StationQuestions& questions, QString& text, BadgeMatch match)
{
    // The questions and the change are one records operation: no reload may move the table under them.
    RecordsBusy busy;
    Program& p = program();
    EmployeeTable& table = p.table;
    const Settings& s = p.settings;
    const auto box = [&questions](const QString& message) { questions.message(message); };
    // The caller's text is cleaned even when adding is off, so it holds the cleaned code either
    // way.
    text = cleanUnknownCode(text);
    const QString code = text;
    if (s.AddUnknownID == 0)
        return -1;
    // Cleaning may have made the code match an existing badge; that person is returned without any
    // question.
    const qint32 known = lookUpAgain(code, match);
    if (known >= 0)
        return known;
    if (breaksRecordField(code, true)) {
        box(badgeRefusedText(code));
        return -1;
    }
    if (!questions.yesNo(addBadgeQuestion(code)))
        return -1;

    SplitName name;
    if (s.AddUnknownID & unknownid::kAskName) {
        const QString answer = askNewName(questions);
        if (answer.isEmpty()) {
            box(QString::fromLatin1(kNoNameEntered));
            return -1;
        }
        name = splitName(answer);
    } else {
        // Without the name question the code becomes the last name and "Number" the first, giving
        // "1234, Number" for code 1234.
        name.last = code;
        name.first = QStringLiteral("Number");
        name.trimmed = code;
    }
    if (!acceptableName(name, box))
        return -1;
    const QString fullName = name.fullName();

    // The questions took their time: another station's change is read before this one is made.
    const bool moveBadge = s.AddUnknownID & unknownid::kMoveBadgeToNamed;
    qint32 named = -1;
    const EditResult added = editRecords(NamesReread::IfChanged, [&](EmployeeTable& t) {
        named = findExactFullName(t, fullName);
        // With the move bit an existing name is refused with an empty message, so nothing is shown
        // and the move question follows below.
        if (named >= 0)
            return EditStep::refuse(moveBadge ? QString() : nameInUseText(fullName));
        // Capacity is ensured before the range test; a count outside 0..NameCapacity refuses with
        // the full-list text.
        EnsureNameCapacity();
        if (t.NameCount < 0 || t.NameCount > t.NameCapacity)
            return EditStep::refuse(tableFullText(code));
        const EmployeeRecord record = enrolledRecord(name.last, name.first, code, s, Clock::today());
        t[t.NameCount] = record;
        ++t.NameCount;
        return EditStep::write(PersonIdentity::of(record));
    });
    // Every outcome but a refusal for a name in use with the move bit ends here, showing any
    // message and returning the edit's index.
    if (added.outcome != EditOutcome::Refused || named < 0 || !moveBadge) {
        if (!added.message.isEmpty())
            box(added.message);
        return added.index;
    }

    // The existing person's ID is read before the question, so editPerson can find the record by
    // name and ID afterwards.
    const QString employeeID = table[named].EmployeeID;
    if (!questions.yesNo(moveBadgeQuestion(fullName, code)))
        return -1;
    // Only the badge and the change flag are set; name, ID and every other field stay.
    const EditResult moved = editPerson({fullName, employeeID}, [&code](EmployeeRecord& r) {
        r.BadgeNumber = code;
        r.UpdateFlag = true;
        return QString();
    });
    return moved.index;
}

void renameTestedPerson(StationQuestions& questions, const EmployeeRecord& person)
{
    const Settings& s = program().settings;
    const auto timed = [&questions](const QString& text) { questions.timedMessage(text, 2); };
    RecordsBusy busy;
    if (!questions.yesNo(QString::fromLatin1(kChangeNameQuestion)))
        return;
    const QString answer = askNewName(questions);
    if (answer.isEmpty()) {
        questions.message(QString::fromLatin1(kNoNameEntered));
        return;
    }
    const SplitName name = splitName(answer);
    if (!acceptableName(name, timed))
        return;
    const QString fullName = name.fullName();
    const EditResult renamed = editRecords(NamesReread::IfChanged, [&](EmployeeTable& t) {
        // Any record already bearing the new name refuses, the tested person's own current name
        // included.
        if (findExactFullName(t, fullName) >= 0)
            return EditStep::refuse(nameInUseText(fullName));
        const qint32 index = PersonIdentity::of(person).findIn(t);
        // A person removed from the table meanwhile ends the edit as gone; only refusals are shown
        // to the user below.
        if (index < 0)
            return EditStep::gone();
        resetAsNewPerson(t[index], name.last, name.first, s, Clock::today());
        return EditStep::write();
    });
    if (renamed.outcome == EditOutcome::Refused)
        timed(renamed.message);
}
