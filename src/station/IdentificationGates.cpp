/*
 * Applies the shared gates once a badge or typed entry names a person. A person whose attendance
 * letter for today is "X" is refused, then CheckCertification runs. The person is then found again
 * by name and ID, because the gate may re-read the records file.
 */
#include "station/IdentificationGates.h"

#include "platform/Clock.h"
#include "records/Program.h"
#include "station/CertificationGate.h"
#include "station/StationQuestions.h"
#include "station/TypedEntry.h"

qint32 passIdentificationGates(StationQuestions& questions, qint32 index, const BadgeNotice* expiredNotice)
{
    EmployeeTable& table = program().table;
    if (index < 0 || index >= table.NameCount)
        return -1;
    const QString fullName = table[index].FullName;
    const QString employeeID = table[index].EmployeeID;
    // CheckCertification reads CurrentPerson, so it must be set first.
    table.CurrentPerson = index;
    if (table[index].attendanceOn(Clock::today().dayOfYear()) == 'X') {
        if (expiredNotice)
            tellBadgeNotice(questions, *expiredNotice);
        else
            questions.message(QString::fromLatin1(kAttendanceExpiredText));
        return -1;
    }
    if (!CheckCertification(questions))
        return -1;
    // After a re-read the index may have moved; -1 means the person has left the file.
    const qint32 again = table.find(fullName, employeeID);
    if (again < 0)
        return -1;
    table.CurrentPerson = again;
    return again;
}

void tellBadgeNotice(StationQuestions& questions, const BadgeNotice& notice)
{
    if (notice.timed)
        questions.timedMessage(notice.text, notice.seconds);
    else
        questions.alert(notice.text, notice.caption, notice.ticks, notice.beep);
}
