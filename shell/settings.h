// The program's settings file and the rule by which every window writes it.
#pragma once

#include <QString>

// Full path of filename.ini in the program folder.
QString SettingsPath();

// Writes a [Sys] key by the write-when-changed rule: while the settings file
// exists, the key is written only when the value read with `readDefault` differs
// from the new one; while it does not exist, the key is written unconditionally.
void WriteSysString(const QString& key, const QString& value, const QString& readDefault);
void WriteSysInteger(const QString& key, int value, int readDefault);

QString ReadSysString(const QString& key, const QString& def);
int ReadSysInteger(const QString& key, int def);

// The master sign-in password; a setting whose default is the shop's old value.
QString MasterPassword();
// The address of the news page; empty means no request.
QString NewsPageAddress();
