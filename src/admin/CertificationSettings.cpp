/*
 * Moves the certification settings between Settings and the window's text boxes, and checks and
 * stores them on OK. storeCertSettings reads both numbers through wholeNumberSetting, then settles
 * the password, and writes to Settings only after every check has passed, so a refused OK leaves
 * the settings untouched.
 */
#include "admin/CertificationSettings.h"

#include "admin/PasswordsAndResets.h"
#include "records/NumberText.h"
#include "records/Passwords.h"

#include <cmath>
#include <limits>

CertFormValues certFormValues(const Settings& settings)
{
    CertFormValues v;
    v.warningDays = QString::number(settings.CertWarningDays);
    v.warningInterval = QString::number(settings.CertWarningInterval);
    // The mask stands for a stored password; storeCertSettings keeps the stored one when the mask
    // comes back unchanged.
    v.expiredPassword = settings.ExpiredCertPassword.isEmpty() ? QString() : kStoredPasswordMask;
    v.expiredAccess =
        (settings.ExpiredCertAccess == 1 || settings.ExpiredCertAccess == 2) ? settings.ExpiredCertAccess : qint16(0);
    return v;
}

std::optional<qint16> wholeNumberSetting(const QString& text)
{
    if (!numtext::isNumber(text))
        return std::nullopt;
    // Rounding comes before the range test, so "32767.4" rounds to 32767 and passes while
    // "32767.6" becomes 32768 and is refused.
    const double value = numtext::roundHalfEven(numtext::leadingNumber(text));
    if (!std::isfinite(value) || value < std::numeric_limits<qint16>::min() ||
        value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(value);
}

CertStoreResult storeCertSettings(Settings& settings, const CertFormValues& values)
{
    const std::optional<qint16> days = wholeNumberSetting(values.warningDays);
    if (!days)
        return {CertStoreProblem::WarningDays,
                QStringLiteral("The days before the expiration date must be a whole number from -32768 to 32767.")};
    const std::optional<qint16> interval = wholeNumberSetting(values.warningInterval);
    if (!interval)
        return {CertStoreProblem::WarningInterval,
                QStringLiteral("The interval of days must be a whole number from -32768 to 32767.")};

    QString password = settings.ExpiredCertPassword;
    // The mask keeps a password only while one is stored; with none stored, the mask text itself
    // is checked and hashed like any new password.
    const bool keepStored = !settings.ExpiredCertPassword.isEmpty() && values.expiredPassword == kStoredPasswordMask;
    if (!keepStored) {
        if (const NewPasswordProblem problem = checkNewPassword(values.expiredPassword);
            problem != NewPasswordProblem::None)
            return {CertStoreProblem::Password, newPasswordRefusalText(problem)};
        const std::optional<QString> hashed = hashPassword(values.expiredPassword);
        if (!hashed)
            return {CertStoreProblem::PasswordNotStored, passwordNotStoredText()};
        password = *hashed;
    }

    settings.CertWarningDays = *days;
    settings.CertWarningInterval = *interval;
    settings.ExpiredCertPassword = password;
    settings.ExpiredCertAccess =
        (values.expiredAccess == 1 || values.expiredAccess == 2) ? values.expiredAccess : qint16(0);
    return {};
}
