// SQL text with the values of its `?` in text order: the one form every
// statement builder returns and every kept list re-runs, so a re-run is the same
// query with the same values.
#pragma once

#include <QString>
#include <QVariantList>

namespace query {

struct SqlPart {
    QString sql;
    QVariantList params;

    SqlPart() = default;
    SqlPart(const QString& text, const QVariantList& values = {}) : sql(text), params(values) {}
    SqlPart(const char* text) : sql(QString::fromUtf8(text)) {}

    // Appends text and values after this part's, so the order of `?` holds.
    SqlPart& operator+=(const SqlPart& other);
    bool isEmpty() const { return sql.isEmpty(); }
};
SqlPart operator+(SqlPart a, const SqlPart& b);

}  // namespace query
