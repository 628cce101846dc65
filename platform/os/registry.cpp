/*
 * Offers two stores of named values, each addressed by a backslash registry path. The per-user
 * store goes through QSettings: the native store, or an INI file once setRegistryFile has named
 * one. The machine store is machine.ini in the program folder, read and written through IniFile
 * with the path as the section name. Every call opens its store afresh. Each machine write first
 * makes sure the file exists owner-only, then tightens its permissions again after writing.
 */
#include "platform/os/registry.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include "platform/os/inifile.h"
#include "platform/os/paths.h"
#include "platform/os/syserror.h"

#include <memory>

namespace os {

namespace {

QString& overrideFile()
{
    static QString path;
    return path;
}

std::unique_ptr<QSettings> open()
{
    if (!overrideFile().isEmpty())
        return std::make_unique<QSettings>(overrideFile(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brimvale"),
                                       QStringLiteral("Brimvale"));
}

// "\Software\X\Run" + "startsell" -> "Software/X/Run/startsell"
QString settingsKey(const QString& key, const QString& name)
{
    QString k = key;
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = k.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.append(name);
    return parts.join(QLatin1Char('/'));
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The registry path as the section name: "Software\\X\\Y", whatever separators came in.
QString machineSection(const QString& key)
{
    // For example, "/Software//X/Y" becomes "Software\X\Y": doubled and leading separators drop
    // out, so both spellings reach one section.
    QString k = key;
    k.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return k.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

bool keptPrivate(QString* why)
{
    if (keepMachineValuesPrivate())
        return true;
    *why = QStringLiteral("无法把文件设为只有本账户可读写");
    return false;
}

// The file exists owner-only before anything is written into it, so the value
// is never readable to others, not even for a moment. The INI writer's scratch
// file takes the permissions of the file it replaces.
bool createPrivateFile(const QString& path, QString* why)
{
    // An existing file is not recreated; its group and other permission bits are cleared instead.
    if (QFileInfo::exists(path))
        return keptPrivate(why);
    QFile f(path);
    // NewOnly fails if another process created the file since the check, instead of opening that
    // file.
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        return true;
    *why = systemErrorText(f.errorString());
    return false;
}

}  // namespace

QString readRegistryString(const QString& key, const QString& name, const QString& def)
{
    const auto s = open();
    // A name never stored gives an invalid QVariant, and so the default.
    const QVariant v = s->value(settingsKey(key, name));
    return v.isValid() ? v.toString() : def;
}

bool writeRegistryString(const QString& key, const QString& name, const QString& value)
{
    const auto s = open();
    s->setValue(settingsKey(key, name), value);
    s->sync();
    // The status after sync tells whether the change reached the store.
    return s->status() == QSettings::NoError;
}

bool removeRegistryValue(const QString& key, const QString& name)
{
    const auto s = open();
    const QString k = settingsKey(key, name);
    // A value already absent counts as removed, and nothing is written.
    if (!s->contains(k))
        return true;
    s->remove(k);
    s->sync();
    return s->status() == QSettings::NoError;
}

bool registryValueExists(const QString& key, const QString& name)
{
    return open()->contains(settingsKey(key, name));
}

void setRegistryFile(const QString& path)
{
    overrideFile() = path;
}

QString machineValuesPath()
{
    return inProgramFolder(QStringLiteral("machine.ini"));
}

MachineValue readMachineString(const QString& key, const QString& name)
{
    const QString path = machineValuesPath();
    if (!QFileInfo::exists(path))
        return {};
    // Opening the file once tells an unreadable file apart from a missing value; IniFile alone
    // would report the default for both.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return {MachineValue::Unreadable, {}};
    probe.close();
    const IniFile ini(path);
    const QString section = machineSection(key);
    if (!ini.valueExists(section, name))
        return {};
    return {MachineValue::Present, ini.readString(section, name)};
}

bool writeMachineString(const QString& key, const QString& name, const QString& value, QString* why)
{
    QString dummy;
    // reason binds to dummy when the caller passes no why, so the steps below can always write to
    // it.
    QString& reason = why ? *why : dummy;
    const QString path = machineValuesPath();
    if (!createPrivateFile(path, &reason))
        return false;
    IniFile ini(path);
    if (!ini.writeString(machineSection(key), name, value)) {
        reason = ini.errorReason();
        return false;
    }
    // Once the write has succeeded, the result depends on the file still being owner-only.
    return keptPrivate(&reason);
}

bool removeMachineValue(const QString& key, const QString& name, QString* why)
{
    QString dummy;
    QString& reason = why ? *why : dummy;
    const QString path = machineValuesPath();
    if (!QFileInfo::exists(path))
        return true;
    IniFile ini(path);
    const QString section = machineSection(key);
    if (!ini.valueExists(section, name))
        return true;
    if (!ini.deleteKey(section, name)) {
        reason = ini.errorReason();
        return false;
    }
    return keptPrivate(&reason);
}

bool keepMachineValuesPrivate()
{
    const QString path = machineValuesPath();
    if (!QFileInfo::exists(path))
        return true;
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Permissions change only when some group or other bit is set; a file that is already
    // owner-only is left alone.
    if (!(QFile::permissions(path) & others))
        return true;
    return QFile::setPermissions(path, kOwnerOnly);
}

}  // namespace os
