/*
 * Returns fixed statement texts for the cascading product pickers over yprk. Grouping shows each
 * value once, and the ? values are bound in the order they appear in the where clause.
 */
#include "query/productlistsql.h"

namespace query {

QString productClassesSql(bool sorted)
{
    // Without the order by, the rows come back in the engine's grouping order.
    return sorted ? QStringLiteral("select 商品大类 from yprk group by 商品大类 order by 商品大类 collate zh")
                  : QStringLiteral("select 商品大类 from yprk group by 商品大类");
}

QString productNamesSql()
{
    return QStringLiteral("select 商品名称 from yprk  where 商品大类=? group by 商品名称 order by 商品名称 collate zh");
}

QString productSpecsSql()
{
    return QStringLiteral(
        "select 商品规格 from yprk  where 商品大类=? and 商品名称=? group by 商品规格 order by 商品规格 collate zh");
}

QString productCodesSql()
{
    return QStringLiteral(
        "select 商品编码 from yprk  where 商品大类=? and 商品名称=? and 商品规格=? group by 商品编码 "
        "order by 商品编码 collate zh");
}

// Unlike productCodesSql, the spec is not bound, so the codes of every spec of that class and name
// come back together.
QString productCodesOfNameSql()
{
    return QStringLiteral("select 商品编码 from yprk  where 商品大类=? and 商品名称=? group by 商品编码 "
                          "order by 商品编码 collate zh");
}

QString productOfCodeSql()
{
    return QStringLiteral(
        "select 商品大类,商品名称,商品规格 from yprk where 商品编码=? group by 商品大类,商品名称,商品规格 "
        "order by 商品大类 collate zh,商品名称 collate zh,商品规格 collate zh");
}

QString productRowsOfCodeSql()
{
    // There is no grouping here, so a code stored in several purchase rows comes back once per
    // row.
    return QStringLiteral("select 商品编码,商品大类,商品名称 from yprk where 商品编码=? order by ID");
}

}  // namespace query
