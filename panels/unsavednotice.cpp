/*
 * Shows a failed settings write over its window. In OnceUntilSaved mode it stays silent for a
 * writer that has already reported, until one of that writer's writes succeeds.
 */
#include "panels/unsavednotice.h"

#include <QDir>
#include <QSet>
#include <QWidget>

#include "platform/forms/dialogs.h"

bool noticeUnsaved(bool ok, const QString& file, const QString& reason, QWidget* parent, UnsavedNotice when)
{
    // The writers (file and window) that have already said so.
    static QSet<QString> said;
    // A writer is its file plus the parent's object name, so unnamed windows share one writer per
    // file.
    const QString writer = file + QLatin1Char('|') + (parent ? parent->objectName() : QString());
    if (ok) {
        said.remove(writer);
        return true;
    }
    if (when == UnsavedNotice::OnceUntilSaved) {
        if (said.contains(writer))
            return false;
        said.insert(writer);
    }
    QString text = QStringLiteral("设置没有保存：无法写入设置文件 ") + QDir::toNativeSeparators(file);
    if (!reason.isEmpty())
        text += QStringLiteral("（") + reason + QStringLiteral("）");
    forms::showMessage(text, QStringLiteral("提示"), parent);
    return false;
}
