// Outside programs: started straight (never through a shell), and remembered so
// "already running" can be answered for the ones this program started.
#pragma once

#include <QString>
#include <QStringList>

namespace os {

// False when the program cannot be started. pid, when given, gets its id.
bool startProgram(const QString& path, const QStringList& args = {}, qint64* pid = nullptr);
// True while the last copy of path that startProgram started is still running.
bool isStartedAndRunning(const QString& path);
// Full path of the first of the desktop's usual calculators found on PATH;
// empty when there is none.
QString findCalculator();

}  // namespace os
