#pragma once

#include "records/Settings.h"

#include <QString>
#include <QtGlobal>

#include <optional>

/** What the certification settings box shows in place of a stored password, which is never shown. */
inline const QString kStoredPasswordMask = QStringLiteral("********");

/** The certification settings as the window's boxes hold them. */
struct CertFormValues {
    QString warningDays;      // CertWarningDays as typed
    QString warningInterval;  // CertWarningInterval as typed
    QString expiredPassword;  // the mask while a password is stored and left so
    qint16 expiredAccess = 0; // 0 always, 1 never, 2 with the password
};

/**
 * The boxes filled from the settings: the two numbers as plain decimals ("-1", "30"), the mask when a password is
 * stored (empty otherwise), and access 1 or 2 as held, any other value as 0 (always allowed).
 */
CertFormValues certFormValues(const Settings& settings);

/**
 * The whole number a box stands for: a number rounded to the nearest, halves to even (2.5 gives 2, 3.5 gives
 * 4). Nothing when the box holds no number, or one outside the range of a 16-bit setting.
 */
std::optional<qint16> wholeNumberSetting(const QString& text);

/** Why OK could not store the boxes. */
enum class CertStoreProblem { None, WarningDays, WarningInterval, Password, PasswordNotStored };

struct CertStoreResult {
    CertStoreProblem problem = CertStoreProblem::None;
    /** The message for the administrator; empty when stored. */
    QString text;
};

/**
 * The OK of the window: checks every box, and only when all are good stores the four settings in `settings`
 * (not in the file; the command that opened the window writes it). The password box left at the mask keeps the
 * stored password, an emptied box stores no password and any other text is stored hashed.
 */
CertStoreResult storeCertSettings(Settings& settings, const CertFormValues& values);
