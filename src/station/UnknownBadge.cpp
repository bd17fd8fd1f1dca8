#include "station/UnknownBadge.h"

#include <algorithm>

const char* const kNewNameTitle = "New Name";
const char* const kNoNameEntered = "No name was entered.";
const char* const kChangeNameQuestion = "Do you want to change this name?";

QString cleanUnknownCode(const QString& text)
{
    // Blanks only, as the stations have always trimmed: other white space is a control character below.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    QString code = text.mid(start, end - start);
    qsizetype lead = 0;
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
    const qint32 count = std::min<qint32>(table.NameCount, static_cast<qint32>(table.records.size()));
    for (qint32 i = 0; i < count; ++i)
        if (table[i].FullName == fullName)
            return i;
    return -1;
}

namespace {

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
