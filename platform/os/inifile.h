// Settings file in the Windows profile-file format, read and written the way the
// profile functions do it: every call goes to the file, so several IniFile objects
// on one path always agree. Sections and keys compare without case; lines the
// call does not touch (other keys, comments, blank lines) stay as they were.
#pragma once

#include <QString>
#include <QStringList>

namespace os {

class IniFile {
public:
    explicit IniFile(const QString& path);

    const QString& fileName() const { return path_; }

    // A missing file, section or key gives the default; a key present with an
    // empty value gives the empty text.
    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    // Decimal (or $/0x hex) integer; anything else gives the default.
    int readInteger(const QString& section, const QString& key, int def = 0) const;
    // Stored as an integer: non-zero is true.
    bool readBool(const QString& section, const QString& key, bool def = false) const;

    // Writes return false when the file cannot be written: the file then
    // stays as it was, and errorReason() says why. Each write replaces the
    // whole file (its mode, owner and group kept; a link followed).
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    // Keys of the section in file order.
    QStringList readSection(const QString& section) const;

    bool eraseSection(const QString& section);
    bool deleteKey(const QString& section, const QString& key);

    // Why the last write failed, in the user's words; empty after one that
    // succeeded.
    const QString& errorReason() const { return errorReason_; }

private:
    bool saved(const QString& why);

    QString path_;
    QString errorReason_;
};

}  // namespace os
