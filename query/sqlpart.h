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

// What a % or _ typed into a search box does: stays a wildcard, or matches only
// itself (as does a backslash then).
enum class Wildcards { Kept, Literal };

// The like pattern that finds `text` anywhere in a value. With Literal the
// statement needs "escape '\'" after the like.
QString containsPattern(const QString& text, Wildcards wildcards);
// " and <column> like ?" for a column that must contain `text`, taken as it is
// (the caller trims it and leaves out an empty one).
SqlPart contains(const QString& column, const QString& text, Wildcards wildcards);

}  // namespace query
