/*
 * Makes and checks salted PBKDF2-SHA256 password hashes in a four-part text form. hashPassword
 * clamps the iteration count, draws a random salt and formats the result. verifyPassword and
 * isPasswordHash both go through parse, which rejects a wrong scheme, a count outside
 * 1..kMaxIterations, a salt under 8 bytes or a hash that is not 32 bytes, before any key is
 * derived.
 */
#include "platform/os/password.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace os {

namespace {

const QLatin1String kScheme("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored count above this is refused rather than run: a damaged or crafted
// value must not freeze the sign-in.
constexpr int kMaxIterations = 10000000;

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool decode(const QString& text, QByteArray* out)
{
    // Any byte outside base64 makes the decoding fail rather than being skipped.
    const auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return false;
    *out = *r;
    return true;
}

bool parse(const QString& stored, Parsed* p)
{
    // Base64 never contains '$', so a well-formed value splits into exactly four parts: the
    // scheme, a count such as "100000", the salt and the hash.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    p->iterations = parts[1].toInt(&ok);
    if (!ok || p->iterations < 1 || p->iterations > kMaxIterations)
        return false;
    if (!decode(parts[2], &p->salt) || p->salt.size() < 8)
        return false;
    if (!decode(parts[3], &p->hash) || p->hash.size() != kHashBytes)
        return false;
    return true;
}

QByteArray derive(const QString& plain, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toUtf8(), salt,
                                              iterations, kHashBytes);
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Looks at every byte whatever matches, so timing says nothing about the hash.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

QString hashPassword(const QString& plain, int iterations)
{
    // Out-of-range counts are clamped, not refused: 0 becomes 1 and 20000000 becomes 10000000, so
    // the stored text always passes parse.
    if (iterations < 1)
        iterations = 1;
    if (iterations > kMaxIterations)
        iterations = kMaxIterations;
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // kSaltBytes / 4 = 4 random 32-bit values fill the 16 salt bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = derive(plain, salt, iterations);
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
           + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool verifyPassword(const QString& plain, const QString& stored)
{
    Parsed p;
    if (!parse(stored, &p))
        return false;
    // The stored salt and count are used, so hashes made with other iteration counts still verify.
    return sameBytes(derive(plain, p.salt, p.iterations), p.hash);
}

bool isPasswordHash(const QString& stored)
{
    Parsed p;
    return parse(stored, &p);
}

}  // namespace os
