#include "platform/os/programs.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

namespace os {

namespace {

struct Started {
    qint64 pid = 0;
    QByteArray startTime;  // from /proc/<pid>/stat: tells a reused pid apart
};

QHash<QString, Started>& started()
{
    static QHash<QString, Started> map;
    return map;
}

// Fields of /proc/<pid>/stat after the command name: state is the first, the
// start time the 20th. Empty when the process is gone or a zombie.
QByteArray liveStartTime(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = f.readAll();
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return {};
    return fields[19];
}

}  // namespace

bool startProgram(const QString& path, const QStringList& args, qint64* pid)
{
    qint64 id = 0;
    if (path.isEmpty() || !QProcess::startDetached(path, args, QString(), &id))
        return false;
    started().insert(path, Started{id, liveStartTime(id)});
    if (pid)
        *pid = id;
    return true;
}

bool isStartedAndRunning(const QString& path)
{
    const auto it = started().constFind(path);
    if (it == started().constEnd() || it->startTime.isEmpty())
        return false;
    return liveStartTime(it->pid) == it->startTime;
}

QString findCalculator()
{
    static const char* const names[] = {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk",
                                        "xcalc"};
    for (const char* name : names) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

}  // namespace os
