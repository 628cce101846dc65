/*
 * Tests password hashing from outside. os::hashPassword turns a password into one self-describing
 * text of four '$'-separated fields: scheme, round count, salt and hash. os::verifyPassword
 * rebuilds the hash from that text and a candidate password, and os::isPasswordHash judges only
 * whether the text has the right form. The tests expect stored clear text to count neither as a
 * hash nor as a match.
 */
#include "platform/os/password.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Few rounds keep the tests quick; the count travels inside the hash text.
constexpr int kQuick = 1000;

// Expects the scheme name, the round count as a decimal number, a salt that decodes to 16 bytes
// and a hash that decodes to 32 bytes. The password itself must not appear in the text.
TEST(Password, HashHasItsOwnCountSaltAndHash)
{
    const QString h = os::hashPassword(QStringLiteral("secret"), kQuick);
    const QStringList parts = h.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(parts[1], QString::number(kQuick));
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    EXPECT_FALSE(h.contains(QStringLiteral("secret")));
    EXPECT_TRUE(os::isPasswordHash(h));
}

TEST(Password, VerifiesOnlyTheExactPassword)
{
    const QString h = os::hashPassword(QStringLiteral("Kasse 2014"), kQuick);
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("Kasse 2014"), h));
    // Each wrong candidate differs by one thing: letter case, a trailing space, a missing or an
    // extra character, or it is empty. Every one of them must be refused.
    for (const char* wrong : {"kasse 2014", "Kasse 2014 ", "Kasse 201", "", "Kasse 20144"})
        EXPECT_FALSE(os::verifyPassword(QString::fromUtf8(wrong), h)) << wrong;
}

TEST(Password, ChinesePasswordRoundTrips)
{
    const QString h = os::hashPassword(QStringLiteral("密码一二三"), kQuick);
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("密码一二三"), h));
    EXPECT_FALSE(os::verifyPassword(QStringLiteral("密码一二"), h));
}

// The salt differs between calls, so equal passwords give different texts. Each text still
// verifies because it carries its own salt.
TEST(Password, SamePasswordHashesDifferently)
{
    const QString a = os::hashPassword(QStringLiteral("2619"), kQuick);
    const QString b = os::hashPassword(QStringLiteral("2619"), kQuick);
    EXPECT_NE(a, b);
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("2619"), a));
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("2619"), b));
}

TEST(Password, DefaultCountIsStoredAndVerifies)
{
    const QString h = os::hashPassword(QStringLiteral("pw"));
    // value(1) gives an empty string when the split yields fewer fields, so a malformed hash fails
    // the check instead of indexing out of range.
    EXPECT_EQ(h.split(QLatin1Char('$')).value(1), QString::number(os::kDefaultPasswordIterations));
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("pw"), h));
}

TEST(Password, ClearTextIsNeitherAHashNorAccepted)
{
    const QString good = os::hashPassword(QStringLiteral("pw"), kQuick);
    const QStringList parts = good.split(QLatin1Char('$'));
    const QString salt = parts[2];
    const QString hash = parts[3];
    // Each entry breaks one rule: clear text, empty, fields missing, a non-numeric count, a zero
    // count, a count too large, another scheme, a hash cut to 20 base64 characters (15 bytes), a
    // salt that is not base64, or a fifth field.
    const QStringList notHashes = {
        QStringLiteral("pw"),
        QString(),
        QStringLiteral("2619"),
        QStringLiteral("pbkdf2-sha256$") + hash,
        QStringLiteral("pbkdf2-sha256$x$") + salt + QLatin1Char('$') + hash,
        QStringLiteral("pbkdf2-sha256$0$") + salt + QLatin1Char('$') + hash,
        QStringLiteral("pbkdf2-sha256$999999999$") + salt + QLatin1Char('$') + hash,
        QStringLiteral("pbkdf2-sha1$1000$") + salt + QLatin1Char('$') + hash,
        QStringLiteral("pbkdf2-sha256$1000$") + salt + QLatin1Char('$') + hash.left(20),
        QStringLiteral("pbkdf2-sha256$1000$!!$") + hash,
        good + QStringLiteral("$extra"),
    };
    for (const QString& s : notHashes) {
        EXPECT_FALSE(os::isPasswordHash(s)) << s.toStdString();
        EXPECT_FALSE(os::verifyPassword(QStringLiteral("pw"), s)) << s.toStdString();
    }
}

TEST(Password, ChangedCountOrSaltNoLongerVerifies)
{
    const QString good = os::hashPassword(QStringLiteral("pw"), kQuick);
    QStringList parts = good.split(QLatin1Char('$'));
    QStringList otherCount = parts;
    otherCount[1] = QString::number(kQuick + 1);
    // A changed count still has the right form, but the count enters the derivation, so the
    // password no longer matches.
    EXPECT_TRUE(os::isPasswordHash(otherCount.join(QLatin1Char('$'))));
    EXPECT_FALSE(os::verifyPassword(QStringLiteral("pw"), otherCount.join(QLatin1Char('$'))));
    QStringList otherSalt = parts;
    // Sixteen 'x' bytes give a salt of the right length, so only its value differs.
    otherSalt[2] = QString::fromLatin1(QByteArray(16, 'x').toBase64());
    EXPECT_FALSE(os::verifyPassword(QStringLiteral("pw"), otherSalt.join(QLatin1Char('$'))));
}

}  // namespace
