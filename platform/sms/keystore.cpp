#include "platform/sms/keystore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

namespace sms {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QJsonObject readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

bool writeAll(const QString& path, const QJsonObject& keys)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Narrow the scratch file before any key is in it.
    if (!f.setPermissions(kOwnerOnly))
        return false;
    f.write(QJsonDocument(keys).toJson(QJsonDocument::Compact));
    if (!f.commit())
        return false;
    return QFile::setPermissions(path, kOwnerOnly);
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
    if (!keys.contains(serial))
        return true;
    keys.remove(serial);
    return writeAll(path_, keys);
}

QString SmsKeyStore::newKey()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

}  // namespace sms
