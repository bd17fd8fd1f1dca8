#pragma once

#include <QString>

#include <optional>

/** The text that once stood for Cancel of the password window; refused as a new password. */
inline const QString kPasswordCancelMarker = QStringLiteral("!QgAqQt!");
/** The text that once stood for the leave password's question; refused as a new password. */
inline const QString kPasswordPromptMarker = QStringLiteral("WlCpcrfiiGSecwuay");

/**
 * Hashes a password for storing: "$pbkdf2-sha256$100000$<salt>$<hash>" (PBKDF2-HMAC-SHA256, a fresh 16-byte
 * random salt, a 32-byte hash, both standard base64). The form holds no comma or blank, so it fits every
 * comma-separated file. An empty password stays empty: it means "no password". Nothing when no random salt
 * can be had: the caller must keep the old password rather than store "none".
 */
std::optional<QString> hashPassword(const QString& plain);

/** True when `stored` is in the hashed form hashPassword writes. */
bool isHashedPassword(const QString& stored);

/**
 * Whether `typed` is the password `stored`. A hashed value is checked by hashing `typed` with its salt and
 * comparing in constant time; any other value comes from an older file and is compared as text, case
 * included. An empty stored password matches only an empty text, which is how the prompts treat "no password".
 */
bool verifyPassword(const QString& stored, const QString& typed);

/** Why a text may not become a new password. */
enum class NewPasswordProblem {
    None,
    Comma,      // would split a field of the files that keep it
    OuterBlank, // a leading or trailing blank is lost or unseen when typed
    Control,    // a line break or other control character would break the line that keeps it
    Reserved,   // one of the two marker texts the prompts use
};

/** Checks a text typed as a new password; an empty text is allowed (it removes the password). */
NewPasswordProblem checkNewPassword(const QString& text);

/** The message that refuses a new password for `problem`; empty for None. */
QString newPasswordRefusalText(NewPasswordProblem problem);
