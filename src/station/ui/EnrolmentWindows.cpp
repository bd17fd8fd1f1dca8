#include "station/ui/EnrolmentWindows.h"

#include "platform/Clock.h"
#include "platform/ui/Dialogs.h"
#include "records/Messages.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "records/RecordRules.h"
#include "records/RecordsEdit.h"
#include "station/BadgeDecode.h"
#include "station/UnknownBadge.h"
#include "station/ui/RS232Form.h"

#include <QPointer>
#include <QTimer>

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

void box(const QString& text)
{
    Dialogs::message(text);
}

bool askedYes(const QString& question)
{
    return Dialogs::message(question, Dialogs::Buttons::YesNo) == Dialogs::Button::Yes;
}

QString askNewName()
{
    return Dialogs::input(newNamePrompt(), QString::fromLatin1(kNewNameTitle)).value_or(QString());
}

qint32 lookUpAgain(const QString& code, BadgeMatch match)
{
    const EmployeeTable& table = program().table;
    if (match == BadgeMatch::Text)
        return badge::findBadgeCode(table, code);
    bool ok = false;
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

qint32 AddUnknownBadge(QString& text, BadgeMatch match)
{
    // The questions and the change are one records operation: no reload may move the table under them.
    RecordsBusy busy;
    Program& p = program();
    EmployeeTable& table = p.table;
    const Settings& s = p.settings;
    text = cleanUnknownCode(text);
    const QString code = text;
    if (s.AddUnknownID == 0)
        return -1;
    const qint32 known = lookUpAgain(code, match);
    if (known >= 0)
        return known;
    if (breaksRecordField(code, true)) {
        box(badgeRefusedText(code));
        return -1;
    }
    if (!askedYes(addBadgeQuestion(code)))
        return -1;

    SplitName name;
    if (s.AddUnknownID & unknownid::kAskName) {
        const QString answer = askNewName();
        if (answer.isEmpty()) {
            box(QString::fromLatin1(kNoNameEntered));
            return -1;
        }
        name = splitName(answer);
    } else {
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
        if (named >= 0)
            return EditStep::refuse(moveBadge ? QString() : nameInUseText(fullName));
        EnsureNameCapacity();
        if (t.NameCount < 0 || static_cast<size_t>(t.NameCount) >= t.records.size())
            return EditStep::refuse(tableFullText(code));
        const EmployeeRecord record = enrolledRecord(name.last, name.first, code, s, Clock::today());
        t[t.NameCount] = record;
        ++t.NameCount;
        return EditStep::write(PersonIdentity::of(record));
    });
    if (added.outcome != EditOutcome::Refused || named < 0 || !moveBadge) {
        if (!added.message.isEmpty())
            box(added.message);
        return added.index;
    }

    const QString employeeID = table[named].EmployeeID;
    if (!askedYes(moveBadgeQuestion(fullName, code)))
        return -1;
    const EditResult moved = editPerson({fullName, employeeID}, [&code](EmployeeRecord& r) {
        r.BadgeNumber = code;
        r.UpdateFlag = true;
        return QString();
    });
    return moved.index;
}

bool CancelButton_KeyDown(RS232Form& window)
{
    Program& p = program();
    const Settings& s = p.settings;
    if (!(s.AddUnknownID & unknownid::kRenameFromTestWindow))
        return false;
    QPointer<RS232Form> w(&window);
    // The window must not close under the questions; it closes when they are done.
    window.LeaveFormTimer->stop();
    const EmployeeRecord person = window.person();
    const auto close = [&w] {
        if (w)
            w->requestClose();
    };
    const auto timed = [](const QString& text) { messages().showTimedMessage(text, 2); };

    RecordsBusy busy;
    if (!askedYes(QString::fromLatin1(kChangeNameQuestion))) {
        close();
        return true;
    }
    const QString answer = askNewName();
    if (answer.isEmpty()) {
        box(QString::fromLatin1(kNoNameEntered));
        close();
        return true;
    }
    const SplitName name = splitName(answer);
    if (acceptableName(name, timed)) {
        const QString fullName = name.fullName();
        const EditResult renamed = editRecords(NamesReread::IfChanged, [&](EmployeeTable& t) {
            if (findExactFullName(t, fullName) >= 0)
                return EditStep::refuse(nameInUseText(fullName));
            const qint32 index = PersonIdentity::of(person).findIn(t);
            if (index < 0)
                return EditStep::gone();
            resetAsNewPerson(t[index], name.last, name.first, s, Clock::today());
            return EditStep::write();
        });
        if (renamed.outcome == EditOutcome::Refused)
            timed(renamed.message);
    }
    close();
    return true;
}

void installTestWindowRename()
{
    RS232Form::setCancelKeyDownHook([](RS232Form& window, QKeyEvent*) { return CancelButton_KeyDown(window); });
}
