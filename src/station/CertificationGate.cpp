/*
 * Runs the certification gate for the current person. certificationDaysLeft turns the expiration
 * date into a day count. certificationStep turns that count, the settings and the stored countdown
 * into a decision without side effects. CheckCertification acts on that decision: it shows the
 * boxes, asks for the password, marks the record in memory and saves it through editPerson. It
 * copies name and ID before any write, so the person can be found again after the records file is
 * re-read.
 */
#include "station/CertificationGate.h"

#include "platform/Clock.h"
#include "records/NamesFile.h"
#include "records/Passwords.h"
#include "records/Program.h"
#include "records/RecordsEdit.h"
#include "station/StationQuestions.h"

#include <algorithm>

const char* const kCertExpiredCaption = "Certificate Expired";
const char* const kCertExpiredText = "Sorry, your training certification has expired.  Please see your supervisor.";
const char* const kCertPasswordTitle = "Enter password for expired certificates";
const char* const kCertPasswordPrompt =
    "Sorry, your training certification has expired.  Please see your supervisor for a password.";
const char* const kCertIncorrectPassword = "Incorrect password";
const char* const kCertWarningCaption = "Certificate Will Expire Soon";

qint32 certificationDaysLeft(const QDate& today, const QDate& expiration)
{
    // An invalid date falls back to 12/30/1899, so an expiration that was never set gives a large
    // negative count and reads as expired.
    const QDate until = expiration.isValid() ? expiration : QDate(1899, 12, 30);
    const qint64 days = today.daysTo(until);
    // The clamp keeps a 64-bit day difference inside qint32.
    return qint32(std::clamp<qint64>(days, INT32_MIN, INT32_MAX));
}

CertificationStep certificationStep(qint32 daysLeft, const Settings& s, qint16 warning)
{
    CertificationStep step;
    step.warning = warning;
    // ExpiredCertAccess 1 refuses and 2 asks for the password; any other value leaves Allow. In
    // every case the countdown is left as it was.
    if (daysLeft < 0) {
        switch (s.ExpiredCertAccess) {
        case 1:
            step.action = CertificationStep::Action::Refuse;
            break;
        case 2:
            step.action = CertificationStep::Action::AskPassword;
            break;
        default:
            break;
        }
        return step;
    }
    const qint32 days = s.CertWarningDays;
    const qint32 interval = s.CertWarningInterval;
    // Example with CertWarningDays 30, interval 7, daysLeft 20 and warning 0: c starts at 30, and
    // since 30 > 20 a warning is shown and 23 is saved. Later, at 20 days, it warns again and
    // saves 16. Once c is 16 or less than daysLeft, nothing is shown.
    if (days > 0 && daysLeft < days) {
        qint32 c = warning;
        if (c <= 0) {
            c = days;
            step.changed = true;
        }
        step.warning = qint16(c);
        // The countdown is at or below the days left, so no warning is shown yet. A countdown
        // started just now is marked changed but not saved.
        if (c <= daysLeft)
            return step;
        // A negative interval would count upwards; the field holds no more than a 16-bit count.
        c = std::clamp<qint32>(c - interval, 0, 32767);
        step.warning = qint16(c);
        step.changed = true;
        step.action = CertificationStep::Action::Warn;
        // With an interval of 0 or less, c stays put, so the warning repeats at each
        // identification and is only marked in memory.
        step.save = interval > 0;
        return step;
    }
    // Outside the warning period, or with CertWarningDays 0, a running countdown is reset once and
    // saved.
    if (warning != 0) {
        step.warning = 0;
        step.changed = true;
        step.save = true;
    }
    return step;
}

QString certificationWarningText(qint32 daysLeft)
{
    // A negative count already carries its minus sign; any other count gets a leading blank.
    const QString number = daysLeft < 0 ? QString::number(daysLeft) : u' ' + QString::number(daysLeft);
    return QStringLiteral("Your training certification will expire in ") + number +
           QStringLiteral(" days.  Please see your supervisor for recertification.");
}

namespace {

// The supervisor's password, typed hidden; Cancel counts as an empty answer.
bool askExpiredPassword(StationQuestions& questions)
{
    Program& p = program();
    const QString answer =
        questions.password(QString::fromLatin1(kCertPasswordPrompt), QString::fromLatin1(kCertPasswordTitle))
            .value_or(QString());
    if (verifyPassword(p.settings.ExpiredCertPassword, answer))
        return true;
    // A failed answer that is empty, as Cancel gives, fails without a message.
    if (!answer.isEmpty())
        questions.timedMessage(QString::fromLatin1(kCertIncorrectPassword), 2);
    return false;
}

// Writes the new countdown. Another station's change since the last read is read first, so it is kept.
void saveWarning(const QString& fullName, const QString& employeeID, qint16 warning)
{
    EmployeeTable& table = program().table;
    const EditResult edit = editPerson({fullName, employeeID}, [warning](EmployeeRecord& r) {
        r.CertificationWarning = warning;
        r.UpdateFlag = true;
        return QString();
    });
    // After a failed read the edit's index is not used. The person is looked up by name and ID in
    // the table as it stands, giving -1 when absent.
    table.CurrentPerson = edit.outcome == EditOutcome::ReadFailed ? table.find(fullName, employeeID) : edit.index;
}

} // namespace

bool CheckCertification(StationQuestions& questions)
{
    // No reload may move the table while the gate asks or writes.
    RecordsBusy busy;
    Program& p = program();
    EmployeeTable& table = p.table;
    const qint32 index = table.CurrentPerson;
    if (index < 0 || index >= table.NameCount)
        return false;
    EmployeeRecord& person = table[index];
    // The copies are taken because saveWarning may re-read the file and move this record.
    const QString fullName = person.FullName;
    const QString employeeID = person.EmployeeID;
    const qint32 days = certificationDaysLeft(Clock::today(), person.CertificationExpiration);
    const CertificationStep step = certificationStep(days, p.settings, person.CertificationWarning);

    switch (step.action) {
    case CertificationStep::Action::Refuse:
        questions.alert(QString::fromLatin1(kCertExpiredText), QString::fromLatin1(kCertExpiredCaption), 0, true);
        return false;
    case CertificationStep::Action::AskPassword:
        // The password decides alone; the countdown is not touched on this path.
        return askExpiredPassword(questions);
    case CertificationStep::Action::Allow:
    case CertificationStep::Action::Warn:
        break;
    }
    // The record is marked in memory before the warning box shows.
    if (step.changed) {
        person.CertificationWarning = step.warning;
        person.UpdateFlag = true;
    }
    if (step.action == CertificationStep::Action::Warn)
        questions.alert(certificationWarningText(days), QString::fromLatin1(kCertWarningCaption), 0, true);
    if (step.save)
        saveWarning(fullName, employeeID, step.warning);
    return true;
}
