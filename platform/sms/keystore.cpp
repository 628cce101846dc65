/*
 * Keeps one key per serial in a JSON object on disk. Each lookup and each change rereads the whole
 * file, so nothing is cached between calls. Changes go through a save file that replaces the old
 * one only on commit.
 */
#include "platform/sms/keystore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include "platform/os/savefile.h"

namespace sms {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A missing or unreadable file, or one that is not a JSON object, reads as an empty object; setKey
// on such a file keeps only the new key.
QJsonObject readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

bool writeAll(const QString& path, const QJsonObject& keys)
{
    os::SaveFile f(path);
    // Narrow the scratch file before any key is in it.
    if (!f.open() || !f.setPermissions(kOwnerOnly))
        return false;
    const QByteArray json = QJsonDocument(keys).toJson(QJsonDocument::Compact);
    return f.write(json) == json.size() && f.commit();
}

}  // namespace

SmsKeyStore::SmsKeyStore(QString path) : path_(std::move(path)) {}

QString SmsKeyStore::key(const QString& serial) const
{
    return readAll(path_).value(serial).toString();
}

bool SmsKeyStore::setKey(const QString& serial, const QString& key)
{
    QJsonObject keys = readAll(path_);
    keys.insert(serial, key);
    return writeAll(path_, keys);
}

bool SmsKeyStore::removeKey(const QString& serial)
{
    QJsonObject keys = readAll(path_);
    // Removing a serial that is not there succeeds without writing.
    if (!keys.contains(serial))
        return true;
    keys.remove(serial);
    return writeAll(path_, keys);
}

// Sixteen bytes from the system random source, hex-encoded into 32 lower-case characters.
QString SmsKeyStore::newKey()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

}  // namespace sms
