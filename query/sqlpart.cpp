/*
 * Concatenates statement pieces so the text and the values of its `?` grow in step, and builds the
 * like pattern and condition for a "contains" search.
 */
#include "query/sqlpart.h"

namespace query {

SqlPart& SqlPart::operator+=(const SqlPart& other)
{
    sql += other.sql;
    params += other.params;
    return *this;
}

SqlPart operator+(SqlPart a, const SqlPart& b)
{
    a += b;
    return a;
}

QString containsPattern(const QString& text, Wildcards wildcards)
{
    // Example with Literal: "5%_a" becomes "%5\%\_a%"; with Kept the text is only wrapped in %.
    if (wildcards == Wildcards::Kept)
        return QLatin1Char('%') + text + QLatin1Char('%');
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

SqlPart contains(const QString& column, const QString& text, Wildcards wildcards)
{
    // Only the Literal pattern carries backslash escapes, so only it needs the escape clause.
    const QString like = wildcards == Wildcards::Kept ? QStringLiteral(" and %1 like ? ")
                                                      : QStringLiteral(" and %1 like ? escape '\\' ");
    return SqlPart(like.arg(column), {containsPattern(text, wildcards)});
}

}  // namespace query
