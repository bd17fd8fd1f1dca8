/*
 * Splits an employee ID at its first dash into work group and badge, reads one day's attendance
 * letter, and searches only the first NameCount slots for a record matching both name and ID.
 */
#include "records/EmployeeTable.h"

QString EmployeeRecord::workGroup() const
{
    const qsizetype dash = EmployeeID.indexOf(u'-');
    return dash < 0 ? QString() : EmployeeID.left(dash);
}

QString badgeFromID(const QString& employeeID)
{
    const qsizetype dash = employeeID.indexOf(u'-');
    return dash < 0 ? employeeID : employeeID.mid(dash + 1);
}

char EmployeeRecord::attendanceOn(int dayOfYear) const
{
    // Day 1 reads index 0. Day 0, or a day past the string's end, gives 0 instead of reading out
    // of range.
    if (dayOfYear < 1 || dayOfYear > Attendance.size())
        return 0;
    return Attendance[dayOfYear - 1];
}

qint32 EmployeeTable::find(const QString& fullName, const QString& employeeID) const
{
    for (qint32 i = 0; i < NameCount; ++i) {
        const EmployeeRecord& r = records[static_cast<size_t>(i)];
        if (r.FullName == fullName && r.EmployeeID == employeeID)
            return i;
    }
    return -1;
}

const EmployeeRecord& EmployeeTable::emptyRecord()
{
    static const EmployeeRecord empty;
    return empty;
}
