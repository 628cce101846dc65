// The per-serial keys this machine registered with the gateway, kept in a file
// only the owner may read or write. The keys are secrets: never logged.
#pragma once

#include <QString>

namespace sms {

class SmsKeyStore {
public:
    explicit SmsKeyStore(QString path);

    // Empty when the serial has no key (or the file cannot be read).
    QString key(const QString& serial) const;
    // false when the file cannot be written; the old file then stays as it was.
    bool setKey(const QString& serial, const QString& key);
    bool removeKey(const QString& serial);

    // A fresh random key.
    static QString newKey();

private:
    QString path_;
};

}  // namespace sms
