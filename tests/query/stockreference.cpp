/*
 * Builds the from part of the stock-sum query the long way, as the form the one-pass builder is
 * checked against. A product set spxx is left-joined to one grouped sub-query per requested sum.
 * ProductSetSql lists the key tuples of yprk and ypck. shape() picks a sum's fixed columns and
 * aliases, SumSubquery writes its grouped select, and SumJoin wraps that in a left join on the
 * four key columns. StockSums opens one parenthesis per sum up front, and each SumJoin closes one
 * with its trailing ")".
 */
#include "stockreference.h"

using namespace query;

namespace reference {

namespace {

// The union drops duplicate key tuples between the two tables, so a product that was both bought
// and sold appears once in spxx.
QString ProductSetSql()
{
    return QStringLiteral(
        "(Select YPrK.商品大类, YPrK.商品名称,YPrK.商品规格,YPrK.商品编码 from yprk group by   "
        "商品大类,商品名称,商品规格,商品编码  union  Select YPCK.商品大类, YPCK.商品名称,"
        "YPCK.商品规格,YPCK.商品编码 from ypck group by   商品大类,商品名称,商品规格,商品编码) "
        "as spxx");
}

struct SumShape {
    const char* alias;
    const char* table;
    const char* quantity;     // summed quantity column
    const char* quantityAs;   // its alias
    const char* amountAs;     // alias of sum(合计)
    const char* inner;        // alias of the grouped table
    bool filtered;            // takes the caller's filter after "where (1=1)"
};

const SumShape& shape(StockSum s)
{
    // The rows are indexed by the enumerator's integer value, so they keep StockSum's order, Yprk
    // through Ypck2. Inner aliases only need to differ within one sub-query, which is why "CC" and
    // "b" repeat.
    static const SumShape shapes[] = {
        {"yprk", "yprk", "入库数量", "累计入库数量", "累计入库金额", "a", false},
        {"yprk1", "yprk", "入库数量", "入库数量1", "入库金额1", "aa", true},
        {"yprk2", "yprk", "入库数量", "入库数量2", "入库金额2", "CC", true},
        {"yprk3", "yprk", "入库数量", "入库数量3", "入库金额3", "CC", false},
        {"ypck", "ypck", "出库数量", "累计出库数量", "累计出库金额", "b", false},
        {"ypck1", "ypck", "出库数量", "出库数量1", "出库金额1", "bb", true},
        {"ypck2", "ypck", "出库数量", "出库数量2", "出库金额2", "b", true},
    };
    return shapes[static_cast<int>(s)];
}

QString u(const char* s) { return QString::fromUtf8(s); }

SqlPart SumSubquery(StockSum sum, const SqlPart& filter)
{
    const SumShape& s = shape(sum);
    // Gives " (select * from(select key, sum(quantity) as quantityAs, sum(合计) as amountAs from
    // table". The optional where, the group by and both aliases are appended below.
    SqlPart out(QStringLiteral(" (select * from(select 商品大类, 商品名称, 商品规格, 商品编码, sum(%1) as %2,"
                               " sum(合计) as %3 from %4")
                    .arg(u(s.quantity), u(s.quantityAs), u(s.amountAs), u(s.table)));
    // The caller's filter follows "where (1=1)", so its text must begin with a conjunction such as
    // " and".
    if (s.filtered) {
        out += QStringLiteral(" where (1=1)   ");
        out += filter;
    } else if (sum == StockSum::Yprk3) {
        out += QStringLiteral(" where (1=1) and  入库数量>0  ");
    }
    out += QStringLiteral(" group by 商品大类, 商品名称, 商品规格, 商品编码)as %1").arg(u(s.inner));
    // Tested on the grouped alias, so it runs after the grouping rather than on single rows.
    if (sum == StockSum::Yprk3)
        out += QStringLiteral(" where 入库数量3 >0   ");
    out += QStringLiteral(" )as %1").arg(u(s.alias));
    return out;
}

SqlPart SumJoin(StockSum sum, const SqlPart& filter)
{
    const QString a = u(shape(sum).alias);
    // The left join keeps every spxx product even when a sum has no rows for it. The equalities
    // never hold on a NULL key, so such a product gets NULL for that sum.
    return SqlPart(QStringLiteral(" left join")) + SumSubquery(sum, filter)
         + SqlPart(QStringLiteral(" on spxx.商品大类 = %1.商品大类 and spxx.商品名称 = %1.商品名称 and "
                                  "spxx.商品规格 = %1.商品规格 and spxx.商品编码 = %1.商品编码)")
                       .arg(a));
}

}  // namespace

StockSource StockSums(const std::vector<StockSum>& sums, const PeriodFilterSet& period, const SqlPart& person)
{
    // One "(" per sum: with three sums the text begins " from((( (Select ...", and each of the
    // three joins ends with ")".
    SqlPart out(QStringLiteral(" from") + QString(int(sums.size()), QLatin1Char('('))
                + QLatin1Char(' ') + ProductSetSql());
    for (StockSum s : sums)
        out += SumJoin(s, SumFilter(s, period, person));
    return {SqlPart(), out, SumAliases{}};
}

}  // namespace reference
