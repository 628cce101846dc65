/*
 * Reads and writes keys in the [Sys] section of filename.ini in the program folder. Each call
 * opens the file afresh through os::IniFile, so nothing is kept between calls. The two write
 * functions skip the write when the file exists and the stored value, read with the caller's
 * default, already equals the new one.
 */
#include "shell/settings.h"

#include <QFileInfo>

#include "platform/os/inifile.h"
#include "platform/os/paths.h"

namespace {
const QString kSys = QStringLiteral("Sys");
}

QString SettingsPath()
{
    return os::inProgramFolder(QStringLiteral("filename.ini"));
}

void WriteSysString(const QString& key, const QString& value, const QString& readDefault)
{
    const QString path = SettingsPath();
    os::IniFile ini(path);
    // An absent key reads as readDefault, so it counts as unchanged when readDefault equals the
    // new value. With readDefault "" and value "", the key stays absent. Once the file is gone,
    // the read is not attempted and the key is always written.
    if (QFileInfo::exists(path) && ini.readString(kSys, key, readDefault) == value)
        return;
    ini.writeString(kSys, key, value);
}

void WriteSysInteger(const QString& key, int value, int readDefault)
{
    const QString path = SettingsPath();
    os::IniFile ini(path);
    if (QFileInfo::exists(path) && ini.readInteger(kSys, key, readDefault) == value)
        return;
    ini.writeInteger(kSys, key, value);
}

QString ReadSysString(const QString& key, const QString& def)
{
    return os::IniFile(SettingsPath()).readString(kSys, key, def);
}

int ReadSysInteger(const QString& key, int def)
{
    return os::IniFile(SettingsPath()).readInteger(kSys, key, def);
}

QString MasterPassword()
{
    return ReadSysString(QStringLiteral("MasterPassword"), QStringLiteral("2619"));
}

QString NewsPageAddress()
{
    return ReadSysString(QStringLiteral("NewsPage"), QString());
}
