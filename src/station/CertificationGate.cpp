#include "station/CertificationGate.h"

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
    const QDate until = expiration.isValid() ? expiration : QDate(1899, 12, 30);
    const qint64 days = today.daysTo(until);
    return qint32(std::clamp<qint64>(days, INT32_MIN, INT32_MAX));
}

CertificationStep certificationStep(qint32 daysLeft, const Settings& s, qint16 warning)
{
    CertificationStep step;
    step.warning = warning;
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
    if (days > 0 && daysLeft < days) {
        qint32 c = warning;
        if (c <= 0) {
            c = days;
            step.changed = true;
        }
        step.warning = qint16(c);
        if (c <= daysLeft)
            return step;
        // A negative interval would count upwards; the field holds no more than a 16-bit count.
        c = std::clamp<qint32>(c - interval, 0, 32767);
        step.warning = qint16(c);
        step.changed = true;
        step.action = CertificationStep::Action::Warn;
        step.save = interval > 0;
        return step;
    }
    if (warning != 0) {
        step.warning = 0;
        step.changed = true;
        step.save = true;
    }
    return step;
}

QString certificationWarningText(qint32 daysLeft)
{
    const QString number = daysLeft < 0 ? QString::number(daysLeft) : u' ' + QString::number(daysLeft);
    return QStringLiteral("Your training certification will expire in ") + number +
           QStringLiteral(" days.  Please see your supervisor for recertification.");
}
