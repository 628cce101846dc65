#include "platform/forms/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace forms {

bool openDocument(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

}  // namespace forms
