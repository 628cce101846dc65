// The rows a statement gives, for comparing what an import stored.
#pragma once

#include "platform/jet/jet.h"

#include <QStringList>

namespace testxl {

// Each row as its fields joined by '|', a null field as NULL.
inline QStringList tableRows(jet::Connection& db, const QString& sql)
{
    jet::Dataset q(&db);
    q.setSql(sql);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList f;
        for (int c = 0; c < q.fieldCount(); ++c)
            f << (q.field(c).isNull() ? QStringLiteral("NULL") : q.field(c).asString());
        out << f.join(QLatin1Char('|'));
    }
    return out;
}

}  // namespace testxl
