/*
 * Asks before deleting rows: counts above one get the counted question, and any other count gets
 * the single-row one.
 */
#include "panels/confirmdelete.h"

#include "platform/forms/dialogs.h"

bool ConfirmDelete(qsizetype rows, const QString& caption, QWidget* parent)
{
    const QString question = rows > 1 ? QStringLiteral("您确定要删除选中的这%1条记录吗？！").arg(rows)
                                      : QStringLiteral("您确定要删除这条记录吗？！");
    return forms::askYesNo(question, caption, parent);
}
