// Start with the session: an XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<appName>.desktop (~/.config when the variable is unset).
#pragma once

#include <QString>

namespace os {

QString autostartFile(const QString& appName);
// on: writes the entry that starts programPath; off: removes it. False on a
// file error.
bool setAutostart(const QString& appName, const QString& programPath, bool on);
bool autostartEnabled(const QString& appName);

}  // namespace os
