// Values the Windows program kept in the registry. key is a registry-style path
// ("Software\\...\\Run" or with '/'), name the value.
//
// Per-user values (HKEY_CURRENT_USER) live in the user's configuration
// (QSettings, organisation and application "Brimvale").
//
// Per-machine values (HKEY_LOCAL_MACHINE) belong to the shop, not to the OS
// account that happens to run it: they live in an INI file beside filename.ini
// in the program folder, readable and writable by its owner only. Another
// account's configuration never stands in for them, and a copy of the folder
// takes them along.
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

// ---- per machine

// The file of the per-machine values.
QString machineValuesPath();

struct MachineValue {
    enum State {
        Absent,      // no file, or no such value in it
        Present,     // value holds it (possibly empty)
        Unreadable,  // the file is there but this account cannot read it
    };
    State state = Absent;
    QString value;
};

MachineValue readMachineString(const QString& key, const QString& name);
// Creates the file owner-only; false when it cannot be written (the file then
// stays as it was), with the reason in *why.
bool writeMachineString(const QString& key, const QString& name, const QString& value, QString* why = nullptr);
// Removing a value that is not there is no error.
bool removeMachineValue(const QString& key, const QString& name, QString* why = nullptr);
// Narrows the file to owner-only when a copy made it readable to others;
// false when that fails. No file is no error.
bool keepMachineValuesPrivate();

}  // namespace os
