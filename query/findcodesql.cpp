/*
 * Builds the product lookup statements over the purchase table yprk. Each statement groups by the
 * columns it selects, so a product bought many times shows once, and sorts column by column with
 * the zh collation. The searches bind one pattern per compared column, while the cascading lists
 * bind the exact values chosen above them.
 */
#include "query/findcodesql.h"

namespace query::findcode {

namespace {

const QString kSelect = QStringLiteral("select 商品大类,商品名称,商品规格,商品编码 from yprk ");
const QString kGroup = QStringLiteral(
    " group by 商品大类,商品名称,商品规格,商品编码"
    " order by 商品大类 collate zh,商品名称 collate zh,商品规格 collate zh,商品编码 collate zh");

// Does no trimming of its own, so leading or trailing spaces in a box must match as typed.
QString like(const QString& text)
{
    return containsPattern(text, Wildcards::Kept);
}

}  // namespace

SqlPart allProducts()
{
    return SqlPart(kSelect + kGroup);
}

SqlPart anyColumn(const QString& text)
{
    // One pattern is bound four times, once per OR'd column, so a product matches when any one of
    // its columns contains the text.
    const QString t = like(text);
    return SqlPart(kSelect +
                       QStringLiteral("where 商品大类 like ? or 商品名称 like ? or 商品规格 like ? or 商品编码 like ?") +
                       kGroup,
                   {t, t, t, t});
}

SqlPart eachColumn(const QString& productClass, const QString& product, const QString& spec, const QString& code)
{
    // The boxes are joined with AND, and each binds its own pattern in the order class, name,
    // spec, code.
    return SqlPart(kSelect +
                       QStringLiteral("where 商品大类 like ? and 商品名称 like ? and 商品规格 like ? and 商品编码 like ?") +
                       kGroup,
                   {like(productClass), like(product), like(spec), like(code)});
}

SqlPart productsOfCode(const QString& code)
{
    // The code is compared for equality, not as a pattern.
    return SqlPart(QStringLiteral("select 商品大类,商品名称,商品规格 from yprk where 商品编码=? "
                                  "group by 商品大类,商品名称,商品规格 "
                                  "order by 商品大类 collate zh,商品名称 collate zh,商品规格 collate zh"),
                   {code});
}

SqlPart classes()
{
    return SqlPart(QStringLiteral("select 商品大类 from yprk group by 商品大类 order by 商品大类 collate zh"));
}

SqlPart namesOf(const QString& productClass)
{
    return SqlPart(QStringLiteral("select 商品名称 from yprk where 商品大类=? group by 商品名称 "
                                  "order by 商品名称 collate zh"),
                   {productClass});
}

SqlPart specsOf(const QString& productClass, const QString& product)
{
    return SqlPart(QStringLiteral("select 商品规格 from yprk where 商品大类=? and 商品名称=? group by 商品规格 "
                                  "order by 商品规格 collate zh"),
                   {productClass, product});
}

SqlPart codesOf(const QString& productClass, const QString& product, const QString& spec)
{
    return SqlPart(QStringLiteral("select 商品编码 from yprk where 商品大类=? and 商品名称=? and 商品规格=? "
                                  "group by 商品编码 order by 商品编码 collate zh"),
                   {productClass, product, spec});
}

}  // namespace query::findcode
