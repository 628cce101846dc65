/*
 * Builds the stock and product-profit list statement. A single table of result columns, each with
 * a name, a money flag and an expression over the sums read through aliases, drives both the
 * column-name lists and the select list. The stock view leaves out every money column. The period
 * form builds the sums with the person filter and hands them to the overload that takes a ready
 * source. After "where (1=1)" that overload appends the movement, product and stock-level filters
 * in that order, then sorts by the product key.
 */
#include "query/stocklist.h"

#include <utility>
#include <vector>

namespace query {

namespace {

struct ResultColumn {
    const char* name;
    bool money;  // cost, value or amount: only in the profit view
    QString expression;
};

// All-time stock and period-end stock before rounding, NULL sums as 0.
QString stockOnHandUnrounded(const SumAliases& a)
{
    // A NULL sum counts as 0, so a product with purchases but no sales has a stock equal to its
    // purchases. This stays unrounded, so the value column rounds only once, after multiplying by
    // the unit cost.
    return QStringLiteral("(iif (%1.累计入库数量 is null ,0,%1.累计入库数量)"
                          "-iif (%2.累计出库数量 is null ,0,%2.累计出库数量))")
        .arg(a(StockSum::Yprk), a(StockSum::Ypck));
}

QString periodEndStockUnrounded(const SumAliases& a)
{
    return QStringLiteral("(iif (%1.入库数量2 is null ,0,%1.入库数量2)"
                          "-iif(%2.出库数量2 is null,0,%2.出库数量2))")
        .arg(a(StockSum::Yprk2), a(StockSum::Ypck2));
}

// The columns over the sums read through `a`.
std::vector<ResultColumn> resultColumns(const SumAliases& a = {})
{
    const QString yprk = a(StockSum::Yprk), yprk1 = a(StockSum::Yprk1), ypck = a(StockSum::Ypck),
                  ypck1 = a(StockSum::Ypck1);
    const QString cascade = UnitCostCascade(a), fallback = UnitCostFallback(a);
    // This order is the order of both the select list and StockListColumns. 当前库存金额 prices all-time
    // stock at the fallback unit cost, while 库存金额 prices period-end stock at the period cascade.
    return {
        {"累计进货数量", false, QStringLiteral(" ROUND(%1.累计入库数量, 4)").arg(yprk)},
        {"进货数量", false, QStringLiteral(" ROUND(%1.入库数量1, 4)").arg(yprk1)},
        {"累计进货金额", true, QStringLiteral(" ROUND(%1.累计入库金额, 3)").arg(yprk)},
        {"进货金额", true, QStringLiteral(" ROUND(%1.入库金额1, 3)").arg(yprk1)},
        {"累计出货数量", false, QStringLiteral(" ROUND(%1.累计出库数量, 4)").arg(ypck)},
        {"出货数量", false, QStringLiteral(" ROUND(%1.出库数量1, 4)").arg(ypck1)},
        {"累计出货金额", true, QStringLiteral(" ROUND(%1.累计出库金额, 3)").arg(ypck)},
        {"出货金额", true, QStringLiteral(" ROUND(%1.出库金额1, 3)").arg(ypck1)},
        {"当前库存数", false, StockOnHand(a)},
        {"库存数", false, PeriodEndStock(a)},
        {"当前库存金额", true,
         QStringLiteral(" ROUND(") + stockOnHandUnrounded(a) + QStringLiteral("*") + fallback + QStringLiteral(", 2)")},
        {"库存金额", true,
         QStringLiteral(" ROUND(") + periodEndStockUnrounded(a) + QStringLiteral("*") + cascade
             + QStringLiteral(", 2)")},
        // Jet's Str keeps a blank before a number that is not negative; `||` passes
        // the NULL of a never-sold product through, as Jet's `+` did.
        {"利润率", true,
         QStringLiteral(" Str(iif(%1.累计出库金额=0, 0, round(iif(%1.累计出库数量=0 ,%1.累计出库金额,"
                        "%1.累计出库金额 -")
                 .arg(ypck)
             + fallback + QStringLiteral("* %1.累计出库数量 )/abs(%1.累计出库金额),3)*100))||'%'").arg(ypck)},
        {"单件成本", true, QStringLiteral(" ROUND(") + cascade + QStringLiteral(", 2)")},
        {"销售成本", true, QStringLiteral(" ") + cascade + QStringLiteral("*%1.出库数量1").arg(ypck1)},
        {"累计销售成本", true, QStringLiteral(" ") + fallback + QStringLiteral("*%1.累计出库数量").arg(ypck)},
        {"累计利润", true,
         QStringLiteral(" iif(%1.累计出库数量=0, %1.累计出库金额, %1.累计出库金额-").arg(ypck) + fallback
             + QStringLiteral("*%1.累计出库数量)").arg(ypck)},
        {"利润", true, QStringLiteral(" %1.出库金额1-").arg(ypck1) + cascade + QStringLiteral("*%1.出库数量1").arg(ypck1)},
    };
}

bool anyTicked(const StockListFilters& f)
{
    // Index 0 is stock > 0, index 1 is = 0, index 2 is < 0.
    return f.stockLevels[0] || f.stockLevels[1] || f.stockLevels[2];
}

// " and <column> like '%text%'" for the trimmed text, wildcards kept as typed.
SqlPart contains(const QString& column, const QString& text)
{
    // Trims the text before matching, so a text of blanks becomes like '%%', which matches any
    // non-NULL value.
    return query::contains(column, text.trimmed(), Wildcards::Kept);
}

}  // namespace

QStringList StockListColumns(StockListView view)
{
    QStringList out = {QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                       QStringLiteral("商品编码")};
    // Only the names are read here, so the default aliases are enough.
    for (const ResultColumn& c : resultColumns())
        if (view == StockListView::Profit || !c.money)
            out << QString::fromUtf8(c.name);
    return out;
}

QStringList StockListMoneyColumns()
{
    QStringList out;
    for (const ResultColumn& c : resultColumns())
        if (c.money)
            out << QString::fromUtf8(c.name);
    return out;
}

SqlPart StockProductFilter(const StockListFilters& f)
{
    if (f.allProducts)
        return {};
    // Class, name and code are always compared, so a NULL key never matches.
    SqlPart out = contains(QStringLiteral("spxx.商品大类"), f.productClass);
    out += contains(QStringLiteral("spxx.商品名称"), f.productName);
    if (!f.productSpec.isEmpty())
        out += contains(QStringLiteral("spxx.商品规格"), f.productSpec);
    out += contains(QStringLiteral("spxx.商品编码"), f.productCode);
    return out;
}

SqlPart StockMovementFilter(const StockListFilters& f, const SumAliases& a)
{
    // A ticked stock-level box turns this filter off. Otherwise a customer or seller text keeps
    // products sold in the period; with no text at all, products bought or sold in the period are
    // kept; product texts alone add nothing. The texts are tested untrimmed.
    if (f.allProducts || anyTicked(f))
        return {};
    if (!f.customer.isEmpty() || !f.seller.isEmpty())
        return SqlPart(QStringLiteral("and (%1.出库数量1<>0 OR %1.出库金额1<>0 ) ").arg(a(StockSum::Ypck1)));
    if (f.productClass.isEmpty() && f.productName.isEmpty() && f.productSpec.isEmpty()
        && f.productCode.isEmpty())
        return SqlPart(
            QStringLiteral("and (%1.入库数量1<>0 or %1.入库金额1<>0 OR %2.出库数量1<>0 OR %2.出库金额1<>0 ) ")
                .arg(a(StockSum::Yprk1), a(StockSum::Ypck1)));
    return {};
}

SqlPart StockLevelFilter(const StockListFilters& f, const SumAliases& a)
{
    if (f.allProducts || !anyTicked(f))
        return {};
    // kTests follows the order of stockLevels. For example, with the first and third boxes ticked
    // this gives "and( ROUND(…)>0 or  ROUND(…)<0)".
    static const char* const kTests[] = {">0", "=0", "<0"};
    QStringList terms;
    for (int i = 0; i < 3; ++i)
        if (f.stockLevels[size_t(i)])
            terms << StockOnHand(a) + QString::fromLatin1(kTests[i]);
    return SqlPart(QStringLiteral("and(") + terms.join(QStringLiteral(" or  ")) + QStringLiteral(")"));
}

SqlPart StockPersonFilter(const StockListFilters& f)
{
    if (f.allProducts)
        return {};
    SqlPart out;
    // Customer comes before seller, so the bound values follow the text order.
    if (!f.customer.isEmpty())
        out += contains(QStringLiteral("客户"), f.customer);
    if (!f.seller.isEmpty())
        out += contains(QStringLiteral("出库人"), f.seller);
    return out;
}

QString StockPersonText(const StockListFilters& f)
{
    // The two texts are joined with no separator between them.
    return f.allProducts ? QString() : f.customer.trimmed() + f.seller.trimmed();
}

std::vector<StockSum> StockListSums()
{
    // The join order; the purchase sums come first, so rk is joined before ck.
    return {StockSum::Yprk, StockSum::Yprk3, StockSum::Yprk2, StockSum::Ypck, StockSum::Ypck2, StockSum::Yprk1,
            StockSum::Ypck1};
}

SqlPart StockListSql(StockListView view, const PeriodFilterSet& period, const StockListFilters& f)
{
    // The person filter goes into the period sales sum, not into the outer where, so the purchase
    // and all-time columns ignore it.
    return StockListSql(view, f, StockSums(StockListSums(), period, StockPersonFilter(f)));
}

SqlPart StockListSql(StockListView view, const StockListFilters& f, const StockSource& sums)
{
    QStringList select;
    // Expressions are built over the source's own aliases, so they name the tables that the
    // source's from clause joins.
    for (const ResultColumn& c : resultColumns(sums.aliases))
        if (view == StockListView::Profit || !c.money)
            select << c.expression + QStringLiteral(" as ") + QString::fromUtf8(c.name);
    // The with clause comes first because its bound values precede every later `?`; each += keeps
    // the values in text order.
    SqlPart out = sums.with;
    out += QStringLiteral("select * from ( select spxx.商品大类, spxx.商品名称, spxx.商品规格, spxx.商品编码,")
         + select.join(QLatin1Char(','));
    out += sums.from;
    // The always-true (1=1) lets each filter begin with "and", whether or not any filter is
    // present.
    out += QStringLiteral(" where (1=1)");
    out += StockMovementFilter(f, sums.aliases);
    out += StockProductFilter(f);
    out += StockLevelFilter(f, sums.aliases);
    // Jet listed the product set in key order; SQLite promises no order without this.
    out += QStringLiteral(") order by 商品大类 collate zh, 商品名称 collate zh, 商品规格 collate zh, "
                          "商品编码 collate zh");
    return out;
}

}  // namespace query
