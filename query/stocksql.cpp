#include "query/stocksql.h"

#include <utility>

namespace query {

namespace {

struct SumShape {
    const char* alias;
    const char* table;
    const char* quantity;     // summed quantity column
    const char* quantityAs;   // its alias
    const char* amountAs;     // alias of sum(合计)
    bool filtered;            // summed under the caller's filter
};

const SumShape& shape(StockSum s)
{
    static const SumShape shapes[] = {
        {"yprk", "yprk", "入库数量", "累计入库数量", "累计入库金额", false},
        {"yprk1", "yprk", "入库数量", "入库数量1", "入库金额1", true},
        {"yprk2", "yprk", "入库数量", "入库数量2", "入库金额2", true},
        {"yprk3", "yprk", "入库数量", "入库数量3", "入库金额3", false},
        {"ypck", "ypck", "出库数量", "累计出库数量", "累计出库金额", false},
        {"ypck1", "ypck", "出库数量", "出库数量1", "出库金额1", true},
        {"ypck2", "ypck", "出库数量", "出库数量2", "出库金额2", true},
    };
    return shapes[static_cast<int>(s)];
}

QString u(const char* s) { return QString::fromUtf8(s); }

bool fromPurchases(StockSum s)
{
    return s == StockSum::Yprk || s == StockSum::Yprk1 || s == StockSum::Yprk2 || s == StockSum::Yprk3;
}

}  // namespace

QString SumAliases::operator()(StockSum sum) const
{
    if (!perTable)
        return u(shape(sum).alias);
    return fromPurchases(sum) ? QStringLiteral("rk") : QStringLiteral("ck");
}

namespace {

// The formula with each "{yprk1}"-style name replaced by the alias it is read through.
QString over(QString text, const SumAliases& a)
{
    for (StockSum s : {StockSum::Yprk1, StockSum::Yprk2, StockSum::Yprk3, StockSum::Yprk, StockSum::Ypck1,
                       StockSum::Ypck2, StockSum::Ypck})
        text.replace(QLatin1Char('{') + u(shape(s).alias) + QLatin1Char('}'), a(s));
    return text;
}

const char* const kFallback =
    "iif({yprk}.累计入库数量=0  or  {yprk}.累计入库数量 IS NULL,"
    "iif({yprk3}.入库数量3=0 or  {yprk3}.入库数量3 IS NULL,0,{yprk3}.入库金额3 / {yprk3}.入库数量3),"
    " {yprk}.累计入库金额/{yprk}.累计入库数量)";

}  // namespace

QString UnitCostCascade(const SumAliases& a)
{
    return over(QStringLiteral(
                    "iif(({yprk1}.入库数量1 is null) or({yprk1}.入库数量1=0)  or({yprk1}.入库数量1<{ypck1}.出库数量1) ,"
                    " iif(({yprk2}.入库数量2 IS NULL)or({yprk2}.入库数量2=0)or ({yprk2}.入库数量2<{ypck1}.出库数量1)  ,"
                    " ")
                    + u(kFallback)
                    + QStringLiteral(" ,{yprk2}.入库金额2 / {yprk2}.入库数量2), {yprk1}.入库金额1 / {yprk1}.入库数量1 )"),
                a);
}

QString UnitCostFallback(const SumAliases& a)
{
    return over(u(kFallback), a);
}

QString StockOnHand(const SumAliases& a)
{
    return over(QStringLiteral(" ROUND(iif ({yprk}.累计入库数量 is null ,0,{yprk}.累计入库数量)"
                               "-iif ({ypck}.累计出库数量 is null ,0,{ypck}.累计出库数量), 3)"),
                a);
}

QString PeriodEndStock(const SumAliases& a)
{
    return over(QStringLiteral(" ROUND(iif ({yprk2}.入库数量2 is null ,0,{yprk2}.入库数量2)"
                               "-iif({ypck2}.出库数量2 is null,0,{ypck2}.出库数量2), 4)"),
                a);
}

namespace {

// The filter of each sum, its period pieces from `filters` (one date column in, two filters out).
template <typename Filters>
SqlPart sumFilter(StockSum sum, const Filters& filters, const SqlPart& person)
{
    switch (sum) {
    case StockSum::Yprk1: return filters(QStringLiteral("入库日期")).inPeriod;
    case StockSum::Yprk2: return filters(QStringLiteral("入库日期")).toPeriodEnd;
    case StockSum::Ypck1: return filters(QStringLiteral("出库日期")).inPeriod + person;
    case StockSum::Ypck2: return filters(QStringLiteral("出库日期")).toPeriodEnd;
    case StockSum::Yprk:
    case StockSum::Yprk3:
    case StockSum::Ypck:
        break;
    }
    return {};
}

}  // namespace

SqlPart SumFilter(StockSum sum, const PeriodFilterSet& period, const SqlPart& person)
{
    return sumFilter(sum, [&period](const QString& c) { return period.column(c); }, person);
}

namespace {

const QString kKey = QStringLiteral("商品大类, 商品名称, 商品规格, 商品编码");

// The columns one sum adds to its table's grouped pass. A period sum adds up
// the rows its filter keeps, in the order the one-sum sub-query would, so a
// product without such rows reads NULL as it did when it had no row there. A
// sum without a filter is written as the all-time sum, which SQLite then works
// out once for both.
SqlPart sumColumns(StockSum sum, const SqlPart& filter)
{
    const SumShape& s = shape(sum);
    const QString q = u(s.quantity);
    if (sum == StockSum::Yprk3) {
        // Only the purchases of a positive quantity, and only when they add up above 0.
        const QString positive = QStringLiteral("sum(%1) filter (where %1>0)").arg(q);
        return SqlPart(
            QStringLiteral(", iif(%1>0, %1, null) as %2, iif(%1>0, sum(合计) filter (where %3>0), null) as %4")
                .arg(positive, u(s.quantityAs), q, u(s.amountAs)));
    }
    if (!s.filtered || filter.isEmpty())
        return SqlPart(QStringLiteral(", sum(%1) as %2, sum(合计) as %3").arg(q, u(s.quantityAs), u(s.amountAs)));
    const SqlPart kept = SqlPart(QStringLiteral(" filter (where (1=1 ")) + filter + SqlPart(QStringLiteral("))"));
    return SqlPart(QStringLiteral(", sum(%1)").arg(q)) + kept + SqlPart(QStringLiteral(" as %1").arg(u(s.quantityAs)))
         + SqlPart(QStringLiteral(", sum(合计)")) + kept + SqlPart(QStringLiteral(" as %1").arg(u(s.amountAs)));
}

// A sum up to the period end whose end is a plain bound (day, month, range):
// for a product none of whose rows is dated on or after the end, nor undated,
// it is the all-time sum over the same rows in the same order, which the pass
// works out anyway; only the other products look their rows up in the product
// index (iif evaluates the branch it takes). Spares a compare and a sum per row
// for the common "this month", whose end lies after every row. A key with a
// NULL column finds no row here, but it joins no product either.
SqlPart toEndColumns(StockSum sum, const QString& end)
{
    const SumShape& s = shape(sum);
    const QString date = fromPurchases(sum) ? QStringLiteral("入库日期") : QStringLiteral("出库日期");
    const QString rows = QStringLiteral("from %1 as y where y.商品大类 = t.商品大类 and y.商品名称 = t.商品名称 and "
                                        "y.商品规格 = t.商品规格 and y.商品编码 = t.商品编码 and y.%2")
                             .arg(u(s.table), date);
    const std::pair<QString, QString> columns[] = {{u(s.quantity), u(s.quantityAs)},
                                                   {QStringLiteral("合计"), u(s.amountAs)}};
    SqlPart out;
    for (const auto& [summed, name] : columns)
        out += SqlPart(QStringLiteral(", iif(not exists (select 1 %1>=?) and not exists (select 1 %1 is null), "
                                      "sum(%2), (select sum(y.%2) %1<?)) as %3")
                           .arg(rows, summed, name),
                       {end, end});
    return out;
}

QString keyJoin(const QString& table)
{
    return QStringLiteral(" left join %1 on spxx.商品大类 = %1.商品大类 and spxx.商品名称 = %1.商品名称 and "
                          "spxx.商品规格 = %1.商品规格 and spxx.商品编码 = %1.商品编码)")
        .arg(table);
}

}  // namespace

StockSource StockSums(const std::vector<StockSum>& sums, const PeriodFilterSet& period, const SqlPart& person)
{
    const auto byRange = [&period](const QString& c) { return period.columnAsRange(c); };
    SqlPart rk(QStringLiteral("with rk as (select ") + kKey);
    SqlPart ck(QStringLiteral(", ck as (select ") + kKey);
    bool purchases = false, sales = false;
    for (StockSum s : sums) {
        (fromPurchases(s) ? purchases : sales) = true;
        const bool toEnd = s == StockSum::Yprk2 || s == StockSum::Ypck2;
        (fromPurchases(s) ? rk : ck) += toEnd && !period.periodEnd().isEmpty()
                                            ? toEndColumns(s, period.periodEnd())
                                            : sumColumns(s, sumFilter(s, byRange, person));
    }
    rk += QStringLiteral(" from yprk as t group by ") + kKey + QStringLiteral(")");
    ck += QStringLiteral(" from ypck as t group by ") + kKey + QStringLiteral(") ");

    // The grouping over the union changes no row; without it the planner takes
    // the product set for a few rows and scans the first sums once per product.
    SqlPart from(QStringLiteral(" from") + QString(int(purchases) + int(sales), QLatin1Char('('))
                 + QStringLiteral(" (select %1 from (select %1 from rk union select %1 from ck) group by %1) as spxx")
                       .arg(kKey));
    if (purchases)
        from += keyJoin(QStringLiteral("rk"));
    if (sales)
        from += keyJoin(QStringLiteral("ck"));
    return {rk + ck, from, SumAliases{true}};
}

SqlPart StockHintSql(const QString& code, const std::optional<QString>& spec)
{
    const StockSource sums = StockSums({StockSum::Yprk, StockSum::Ypck});
    SqlPart out = sums.with;
    out += QStringLiteral("select") + StockOnHand(sums.aliases) + QStringLiteral(" as 库存数");
    out += sums.from;
    out += SqlPart(QStringLiteral(" where spxx.商品编码 = ?"), {code});
    if (spec)
        out += SqlPart(QStringLiteral(" and spxx.商品规格 = ?"), {*spec});
    return out;
}

}  // namespace query
