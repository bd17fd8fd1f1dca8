/*
 * Produces and checks stored password forms. hashPassword draws a random salt, derives a
 * PBKDF2-HMAC-SHA256 hash through derive, and joins scheme, iteration count, salt and hash with
 * '$'. verifyPassword splits a stored value back with parseHashed and re-derives with its salt,
 * count and length, or else compares texts. checkNewPassword and newPasswordRefusalText screen a
 * new password before it is hashed.
 */
#include "records/Passwords.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored form is read from a file anyone with access to the folder may edit: keep the work bounded.
constexpr int kMaxIterations = 10000000;
constexpr int kMaxHashBytes = 64;

QByteArray derive(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    // The buffer is sized to the requested length; derive returns an empty array when OpenSSL
    // reports failure, and every caller treats empty as failure.
    QByteArray out(length, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                                     iterations, EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data()));
    return ok == 1 ? out : QByteArray();
}

QByteArray strictBase64(const QString& text)
{
    // Any character outside the standard alphabet aborts the decode and yields an empty array,
    // which parseHashed then refuses just like an empty field.
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding |
                                                                            QByteArray::AbortOnBase64DecodingErrors);
    return result ? *result : QByteArray();
}

struct HashedForm {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parseHashed(const QString& stored, HashedForm* form)
{
    // "$scheme$iterations$salt$hash" splits into an empty first part and four more.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 5 || !parts[0].isEmpty() || parts[1] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[2].toInt(&ok);
    // Comparing with QString::number rejects any other spelling of the count, such as "0100000" or
    // "+100000", so only the canonical text passes.
    if (!ok || iterations < 1 || iterations > kMaxIterations || parts[2] != QString::number(iterations))
        return false;
    const QByteArray salt = strictBase64(parts[3]);
    const QByteArray hash = strictBase64(parts[4]);
    // The hash length is taken from the stored form and capped at kMaxHashBytes, which bounds the
    // derived output verifyPassword asks for.
    if (salt.isEmpty() || hash.isEmpty() || hash.size() > kMaxHashBytes)
        return false;
    // A null form lets isHashedPassword check the shape without keeping the parts.
    if (form) {
        form->iterations = iterations;
        form->salt = salt;
        form->hash = hash;
    }
    return true;
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Unequal lengths return false at once; equal lengths are compared with CRYPTO_memcmp, whose
    // time does not depend on where the bytes differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

std::optional<QString> hashPassword(const QString& plain)
{
    // An empty password returns an empty string, not nullopt, so "no password" is never hashed.
    if (plain.isEmpty())
        return QString();
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        return std::nullopt;
    const QByteArray hash = derive(plain.toUtf8(), salt, kIterations, kHashBytes);
    if (hash.isEmpty())
        return std::nullopt;
    return QLatin1Char('$') + kScheme + QLatin1Char('$') + QString::number(kIterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool isHashedPassword(const QString& stored)
{
    return parseHashed(stored, nullptr);
}

bool verifyPassword(const QString& stored, const QString& typed)
{
    HashedForm form;
    if (parseHashed(stored, &form)) {
        // Deriving to the stored hash's own length lets a stored form with another hash length
        // still be checked.
        const QByteArray derived = derive(typed.toUtf8(), form.salt, form.iterations, int(form.hash.size()));
        return !derived.isEmpty() && sameBytes(derived, form.hash);
    }
    // A value not in hashed form is compared byte for byte as UTF-8, so an empty stored value
    // matches only an empty text.
    return sameBytes(stored.toUtf8(), typed.toUtf8());
}

NewPasswordProblem checkNewPassword(const QString& text)
{
    if (text.isEmpty())
        return NewPasswordProblem::None;
    // The checks run in this order, so " a,b" reports Comma rather than OuterBlank.
    if (text == kPasswordCancelMarker || text == kPasswordPromptMarker)
        return NewPasswordProblem::Reserved;
    if (text.contains(QLatin1Char(',')))
        return NewPasswordProblem::Comma;
    if (text.front().isSpace() || text.back().isSpace())
        return NewPasswordProblem::OuterBlank;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return NewPasswordProblem::Control;
    }
    return NewPasswordProblem::None;
}

QString newPasswordRefusalText(NewPasswordProblem problem)
{
    // None falls through to the empty text.
    switch (problem) {
    case NewPasswordProblem::Comma:
        return QStringLiteral("The password may not contain a comma.");
    case NewPasswordProblem::OuterBlank:
        return QStringLiteral("The password may not begin or end with a blank.");
    case NewPasswordProblem::Control:
        return QStringLiteral("The password may not contain control characters.");
    case NewPasswordProblem::Reserved:
        return QStringLiteral("That text cannot be used as a password.");
    case NewPasswordProblem::None:
        break;
    }
    return {};
}
