/*
 * Helpers for documents the program writes: a proposed file name built from a cleaned title and a
 * day, a folder to propose, and opening an existing file with the desktop's associated program.
 */
#include "platform/forms/desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace forms {

bool openDocument(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

QString documentName(const QString& title, const QDate& day, const QString& fallback)
{
    QString base = title.trimmed();
    for (QChar& c : base)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    if (base.isEmpty())
        base = fallback;
    // The day follows the title directly, with no separator between them and no suffix.
    return base + day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString documentsFolder()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return dir.isEmpty() || !QFileInfo(dir).isDir() ? QDir::homePath() : dir;
}

}  // namespace forms
