/*
 * Checks the password store: hashPassword, verifyPassword, isHashedPassword and checkNewPassword.
 * A hashed value has the form "$pbkdf2-sha256$iterations$salt$hash" with base64 salt and hash, and
 * verifyPassword recomputes it with the stored iteration count, salt and length. Any stored value
 * not in that exact form is taken as a plain older password and compared as exact text, and an
 * empty password is stored as an empty string. checkNewPassword reports why a proposed password
 * cannot be stored.
 */
#include "records/Passwords.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRegularExpression>

namespace {

TEST(PasswordsTest, HashRoundTripsAndRefusesOtherTexts)
{
    // value() throws if hashPassword returns nothing, which fails the test.
    const QString stored = hashPassword("Secret 1").value();
    EXPECT_TRUE(isHashedPassword(stored));
    EXPECT_TRUE(verifyPassword(stored, "Secret 1"));
    EXPECT_FALSE(verifyPassword(stored, "secret 1"));
    EXPECT_FALSE(verifyPassword(stored, "Secret 1 "));
    EXPECT_FALSE(verifyPassword(stored, ""));
    // Typing the stored hash itself must not be accepted as the password.
    EXPECT_FALSE(verifyPassword(stored, stored));
}

TEST(PasswordsTest, HashedFormFitsTheFilesAndIsSaltedEachTime)
{
    const std::optional<QString> hashed = hashPassword("a,b");
    ASSERT_TRUE(hashed);
    const QString a = *hashed;
    // Example: 100000 iterations; a 16-byte salt gives 22 base64 characters plus "==", and a
    // 32-byte hash gives 43 characters plus "=".
    static const QRegularExpression form(R"(^\$pbkdf2-sha256\$100000\$[A-Za-z0-9+/]{22}==\$[A-Za-z0-9+/]{43}=$)");
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    // The hashed value holds no comma or blank, so it fits a comma-separated file field without
    // being split or trimmed.
    EXPECT_FALSE(a.contains(',') || a.contains(' '));
    const QString b = hashPassword("a,b").value();
    // Each call draws a new salt, so hashing the same text twice gives different values that both
    // verify.
    EXPECT_NE(a, b);
    EXPECT_TRUE(verifyPassword(b, "a,b"));
}

TEST(PasswordsTest, EmptyPasswordStaysEmptyAndMatchesOnlyEmpty)
{
    // An empty password yields a held empty string, not nullopt, and only empty text matches it.
    EXPECT_EQ(hashPassword(""), QString());
    EXPECT_TRUE(verifyPassword("", ""));
    EXPECT_FALSE(verifyPassword("", "anything"));
}

TEST(PasswordsTest, OlderPlainValueIsComparedAsText)
{
    // "boss" has no hashed form, so it is compared as exact, case-sensitive text.
    EXPECT_FALSE(isHashedPassword("boss"));
    EXPECT_TRUE(verifyPassword("boss", "boss"));
    EXPECT_FALSE(verifyPassword("boss", "Boss"));
    EXPECT_FALSE(verifyPassword("boss", "bos"));
    EXPECT_FALSE(verifyPassword("boss", ""));
}

// A stored value made elsewhere with the same scheme verifies: the published PBKDF2-HMAC-SHA256 vector
// (password "passwd", salt "salt", 1 iteration, 64 bytes).
TEST(PasswordsTest, StoredIterationsAndLengthAreHonoured)
{
    // The 64-byte result checks that the hash length is taken from the stored value and not fixed
    // at 32 bytes.
    const QByteArray expected = QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                                    "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    const QString stored = "$pbkdf2-sha256$1$" + QString::fromLatin1(QByteArray("salt").toBase64()) + "$" +
                           QString::fromLatin1(expected.toBase64());
    EXPECT_TRUE(isHashedPassword(stored));
    EXPECT_TRUE(verifyPassword(stored, "passwd"));
    EXPECT_FALSE(verifyPassword(stored, "passwD"));

    QByteArray tampered = expected;
    // Flipping one bit of the last byte must make the same password fail.
    tampered[63] = char(tampered[63] ^ 1);
    EXPECT_FALSE(verifyPassword("$pbkdf2-sha256$1$c2FsdA==$" + QString::fromLatin1(tampered.toBase64()), "passwd"));
}

// Values that only look hashed are an older password text; none of them may match a different typed text.
TEST(PasswordsTest, MalformedHashedValuesAreOnlyTheirOwnText)
{
    // None of these values has a valid hashed form, so each falls back to text comparison: it
    // matches only itself and never an empty password.
    const QString salt = "c2FsdA==", hash = QString::fromLatin1(QByteArray(32, 'x').toBase64());
    const QString cases[] = {
        "$pbkdf2-sha256$abc$" + salt + "$" + hash,          // iterations not a number
        "$pbkdf2-sha256$0$" + salt + "$" + hash,            // no iterations
        "$pbkdf2-sha256$99999999999$" + salt + "$" + hash,  // unbounded work
        "$pbkdf2-sha256$100000$" + salt + "$",              // no hash
        "$pbkdf2-sha256$100000$" + salt + "$" + hash + "$", // a part too many
        "$pbkdf2-sha256$100000$" + salt + "$not*base64",
        "$pbkdf2-sha1$100000$" + salt + "$" + hash, // another scheme
    };
    for (const QString& stored : cases) {
        SCOPED_TRACE(stored.toStdString());
        EXPECT_FALSE(isHashedPassword(stored));
        EXPECT_TRUE(verifyPassword(stored, stored));
        EXPECT_FALSE(verifyPassword(stored, ""));
    }
}

// Each entry pairs a proposed password with the problem checkNewPassword must report; empty text
// and an inner blank are allowed.
TEST(PasswordsTest, NewPasswordTexts)
{
    const struct {
        const char* text;
        NewPasswordProblem problem;
    } cases[] = {
        {"", NewPasswordProblem::None},
        {"abc", NewPasswordProblem::None},
        {"a b", NewPasswordProblem::None},
        {"a,b", NewPasswordProblem::Comma},
        {",", NewPasswordProblem::Comma},
        {" abc", NewPasswordProblem::OuterBlank},
        {"abc ", NewPasswordProblem::OuterBlank},
        {" ", NewPasswordProblem::OuterBlank},
        {"a\tb", NewPasswordProblem::Control},
        {"a\nb", NewPasswordProblem::Control},
        {"!QgAqQt!", NewPasswordProblem::Reserved},
        {"WlCpcrfiiGSecwuay", NewPasswordProblem::Reserved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(checkNewPassword(QString::fromLatin1(c.text)), c.problem);
    }
    // The reserved check is case-sensitive: the lower-cased form of a reserved text is accepted.
    EXPECT_EQ(checkNewPassword("!qgaqqt!"), NewPasswordProblem::None);
}

} // namespace
