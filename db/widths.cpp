#include "db/widths.h"

#include "platform/jet/jet.h"

namespace db {

void CheckWidth(const QString& table, const QString& column, const QString& text)
{
    const int width = TextWidth(table, column);
    if (width > 0 && text.size() > width)
        throw jet::Error(QStringLiteral("%1超过了最大长度%2个字符").arg(column).arg(width));
}

}  // namespace db
