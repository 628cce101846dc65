/*
 * Reads and writes the [Sys] section of filename.ini in the program folder. Each read opens the
 * file afresh. Writes go through SysWriter, which skips a key whose stored value, read with the
 * caller's default, already equals the new one, and which keeps the first failure's reason. The
 * SysKey overloads supply each key's default to both sides, and HashMasterPassword rewrites a
 * clear master password in place.
 */
#include "shop/settings.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/os/autostart.h"
#include "platform/os/password.h"
#include "platform/os/paths.h"

namespace {
const QString kSys = QStringLiteral("Sys");
const QString kAutostartName = QStringLiteral("brimvale");
}  // namespace

QString SettingsPath()
{
    return os::inProgramFolder(QStringLiteral("filename.ini"));
}

// existed_ is taken once here, so a writer made before the file exists writes every key, even
// after its first write has created the file.
SysWriter::SysWriter() : ini_(SettingsPath()), existed_(QFileInfo::exists(SettingsPath())) {}

bool SysWriter::written(bool ok)
{
    // Only the first failure's reason is kept; later failures leave it as it is.
    if (!ok && reason_.isEmpty())
        reason_ = ini_.errorReason();
    return ok;
}

bool SysWriter::writeString(const QString& key, const QString& value, const QString& readDefault)
{
    // Example: with readDefault "x", an absent key reads as "x", so writing "x" is skipped and the
    // key stays absent.
    if (existed_ && ini_.readString(kSys, key, readDefault) == value)
        return true;
    return written(ini_.writeString(kSys, key, value));
}

bool SysWriter::writeInteger(const QString& key, int value, int readDefault)
{
    if (existed_ && ini_.readInteger(kSys, key, readDefault) == value)
        return true;
    return written(ini_.writeInteger(kSys, key, value));
}

bool SysWriter::writeBool(const QString& key, bool value, bool readDefault)
{
    if (existed_ && ini_.readBool(kSys, key, readDefault) == value)
        return true;
    return written(ini_.writeBool(kSys, key, value));
}

bool WriteSysString(const QString& key, const QString& value, const QString& readDefault)
{
    return SysWriter().writeString(key, value, readDefault);
}

bool WriteSysInteger(const QString& key, int value, int readDefault)
{
    return SysWriter().writeInteger(key, value, readDefault);
}

bool WriteSysBool(const QString& key, bool value, bool readDefault)
{
    return SysWriter().writeBool(key, value, readDefault);
}

QString ReadSysString(const QString& key, const QString& def)
{
    return os::IniFile(SettingsPath()).readString(kSys, key, def);
}

int ReadSysInteger(const QString& key, int def)
{
    return os::IniFile(SettingsPath()).readInteger(kSys, key, def);
}

bool ReadSysBool(const QString& key, bool def)
{
    return os::IniFile(SettingsPath()).readBool(kSys, key, def);
}

int ReadSys(const SysKey<int>& k)
{
    return ReadSysInteger(k.key(), k.def);
}

bool ReadSys(const SysKey<bool>& k)
{
    return ReadSysBool(k.key(), k.def);
}

QString ReadSys(const SysKey<const char*>& k)
{
    return ReadSysString(k.key(), QString::fromUtf8(k.def));
}

bool WriteSys(const SysKey<int>& k, int value)
{
    return WriteSysInteger(k.key(), value, k.def);
}

bool WriteSys(const SysKey<bool>& k, bool value)
{
    return WriteSysBool(k.key(), value, k.def);
}

bool WriteSys(const SysKey<const char*>& k, const QString& value)
{
    return WriteSysString(k.key(), value, QString::fromUtf8(k.def));
}

bool SetStartWithSession(bool on)
{
    return os::setAutostart(kAutostartName, QCoreApplication::applicationFilePath(), on);
}

namespace {
const QString kMasterPassword = QStringLiteral("MasterPassword");
}  // namespace

QString MasterPassword()
{
    return ReadSysString(kMasterPassword, QStringLiteral("2619"));
}

bool HashMasterPassword()
{
    os::IniFile ini(SettingsPath());
    // An absent key is left absent, so MasterPassword keeps returning its default.
    if (!ini.valueExists(kSys, kMasterPassword))
        return true;
    const QString stored = ini.readString(kSys, kMasterPassword);
    // An empty value, or one that is already a hash, is left as it is, so calling this at every
    // start hashes a clear text only once.
    if (stored.isEmpty() || os::isPasswordHash(stored))
        return true;
    return ini.writeString(kSys, kMasterPassword, os::hashPassword(stored));
}

QString NewsPageAddress()
{
    return ReadSysString(QStringLiteral("NewsPage"), QString());
}

bool WriteCaption(const QString& caption)
{
    // With the caption as read default, an absent key reads as equal and is not written, while a
    // different stored caption is overwritten.
    return WriteSysString(QString::fromLatin1(sys::filename), caption, caption);
}
