/*
 * Refuses, with a jet::Error, a text longer than its listed column width; an unlisted column,
 * width 0, takes any length.
 */
#include "db/widths.h"

#include "platform/jet/jet.h"

namespace db {

void CheckWidth(const QString& table, const QString& column, const QString& text)
{
    const int width = TextWidth(table, column);
    if (width > 0 && text.size() > width)
        throw jet::Error(column + OverWidthText(width));
}

QString OverWidthText(int width)
{
    return QStringLiteral("超过了最大长度%1个字符").arg(width);
}

}  // namespace db
