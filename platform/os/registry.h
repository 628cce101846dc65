// Values the Windows program kept in the registry, kept in the user's
// configuration (QSettings, organisation and application "Brimvale").
// key is a registry-style path ("Software\\...\\Run" or with '/'), name the value.
#pragma once

#include <QString>

namespace os {

QString readRegistryString(const QString& key, const QString& name, const QString& def = {});
// False when the store cannot be written.
bool writeRegistryString(const QString& key, const QString& name, const QString& value);
// Removing a value that is not there is no error.
bool removeRegistryValue(const QString& key, const QString& name);
bool registryValueExists(const QString& key, const QString& name);

// Points the store at an INI file of our own (tests); empty goes back to the
// user's configuration.
void setRegistryFile(const QString& path);

}  // namespace os
