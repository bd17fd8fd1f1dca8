/*
 * Rules for what the records file can hold: whether a last name turns its line into a comment,
 * whether a text would break a field, and the record made from a line that holds only a last name.
 */
#include "records/RecordRules.h"

bool readsAsComment(QStringView lastName)
{
    return !lastName.isEmpty() && isCommentMark(lastName.front().unicode());
}

bool breaksRecordField(QStringView text, bool badge)
{
    // The file gives a field back without its outer blanks.
    if (badge && (text.isEmpty() || text.front() == u' ' || text.back() == u' '))
        return true;
    for (const QChar c : text) {
        if (c == u',' || c.unicode() < 32 || c.unicode() == 127 || (badge && c == u':'))
            return true;
    }
    return false;
}

EmployeeRecord readerDefaultRecord(qint32 index, const QDate& today)
{
    EmployeeRecord r;
    r.FirstName = QStringLiteral("zzz");
    // For index 7 the ID and the badge are both " 7".
    r.EmployeeID = u' ' + QString::number(index);
    r.BadgeNumber = r.EmployeeID;
    // FullName is built from the default record's LastName, so with an empty one it reads ", zzz".
    r.FullName = r.LastName + QStringLiteral(", ") + r.FirstName;
    r.LeaveStatus = QStringLiteral("E");
    r.StatusStartDate = r.StatusStopDate = r.CertificationExpiration = today;
    r.CertificationType = QStringLiteral("1");
    r.Attendance = QByteArray(kAttendanceLength, 'A');
    return r;
}
