/*
 * Writes or removes an XDG autostart desktop entry for an app and reports whether one exists. The
 * entry's path joins the config home, an autostart folder and the app name. setAutostart builds
 * the entry text, putting the program's absolute path through execArgument and the name through
 * oneLine, then saves it through SaveFile, which is committed only after every byte is written.
 */
#include "platform/os/autostart.h"

#include "platform/os/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace os {

namespace {

QString configHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, so the entry falls back to ~/.config.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

// One Exec argument: always in double quotes, with ", `, $ and \ escaped inside
// them; then the string-value escaping of the entry file (backslash, line
// breaks, tabs), and % doubled so it is not read as a field code.
QString execArgument(const QString& arg)
{
    // The quoting layer runs first so that its added backslashes get doubled by the value layer:
    // a"b becomes a\"b, then a\\"b, and finally "a\\"b".
    QString quoted;
    for (QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    QString value;
    for (QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QLatin1String("\\\\");
        else if (c == QLatin1Char('%'))
            value += QLatin1String("%%");
        else if (c == QLatin1Char('\n'))
            value += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            value += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            value += QLatin1String("\\t");
        else
            value += c;
    }
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QString oneLine(const QString& s)
{
    QString r = s;
    // A line break in Name would start a new key line in the entry.
    r.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return r;
}

}  // namespace

QString autostartFile(const QString& appName)
{
    return configHome() + QStringLiteral("/autostart/") + appName + QStringLiteral(".desktop");
}

bool setAutostart(const QString& appName, const QString& programPath, bool on)
{
    const QString path = autostartFile(appName);
    // Turning off succeeds when no entry exists.
    if (!on)
        return !QFileInfo::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + oneLine(appName)
                         + QStringLiteral("\nExec=") + execArgument(QFileInfo(programPath).absoluteFilePath())
                         + QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    SaveFile f(path);
    const QByteArray bytes = text.toUtf8();
    // A short write counts as failure, so commit is never reached.
    return f.open() && f.write(bytes) == bytes.size() && f.commit();
}

bool autostartEnabled(const QString& appName)
{
    // Only the file's existence is checked, not its contents.
    return QFileInfo::exists(autostartFile(appName));
}

}  // namespace os
