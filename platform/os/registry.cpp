#include "platform/os/registry.h"

#include <QSettings>
#include <QStringList>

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

}  // namespace

QString readRegistryString(const QString& key, const QString& name, const QString& def)
{
    const auto s = open();
    const QVariant v = s->value(settingsKey(key, name));
    return v.isValid() ? v.toString() : def;
}

bool writeRegistryString(const QString& key, const QString& name, const QString& value)
{
    const auto s = open();
    s->setValue(settingsKey(key, name), value);
    s->sync();
    return s->status() == QSettings::NoError;
}

bool removeRegistryValue(const QString& key, const QString& name)
{
    const auto s = open();
    const QString k = settingsKey(key, name);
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

}  // namespace os
