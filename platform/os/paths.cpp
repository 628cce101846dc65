/*
 * Keeps the program folder in one function-local static. It is filled lazily from the application
 * path, or set from the command line, an environment variable or argv[0].
 */
#include "platform/os/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace os {

namespace {
QString& folderRef()
{
    static QString folder;
    return folder;
}
}  // namespace

QString programFolder()
{
    QString& f = folderRef();
    if (f.isEmpty())
        f = QCoreApplication::applicationDirPath();
    return f;
}

void setProgramFolder(const QString& folder)
{
    // Stored absolute, so later changes of the working directory do not move it.
    folderRef() = QDir(folder).absolutePath();
}

QString inProgramFolder(const QString& name)
{
    return QDir(programFolder()).filePath(name);
}

void initProgramFolder(int argc, char** argv)
{
    // Because the loop needs i + 1 < argc, a trailing --folder with no value is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--folder")) {
            setProgramFolder(QString::fromLocal8Bit(argv[i + 1]));
            return;
        }
    }
    const QByteArray env = qgetenv("BRIMVALE_FOLDER");
    if (!env.isEmpty()) {
        setProgramFolder(QString::fromLocal8Bit(env));
        return;
    }
    if (argc > 0)
        setProgramFolder(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath());
}

}  // namespace os
