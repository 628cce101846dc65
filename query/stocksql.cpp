#include "query/stocksql.h"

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

}  // namespace

QString UnitCostCascade()
{
    return QStringLiteral(
        "iif((yprk1.入库数量1 is null) or(yprk1.入库数量1=0)  or(yprk1.入库数量1<ypck1.出库数量1) ,"
        " iif((yprk2.入库数量2 IS NULL)or(yprk2.入库数量2=0)or (yprk2.入库数量2<ypck1.出库数量1)  ,"
        " iif(yprk.累计入库数量=0  or  yprk.累计入库数量 IS NULL,"
        "iif(yprk3.入库数量3=0 or  yprk3.入库数量3 IS NULL,0,yprk3.入库金额3 / yprk3.入库数量3),"
        " yprk.累计入库金额/yprk.累计入库数量) ,"
        "yprk2.入库金额2 / yprk2.入库数量2), yprk1.入库金额1 / yprk1.入库数量1 )");
}

QString UnitCostFallback()
{
    return QStringLiteral(
        "iif(yprk.累计入库数量=0  or  yprk.累计入库数量 IS NULL,"
        "iif(yprk3.入库数量3=0 or  yprk3.入库数量3 IS NULL,0,yprk3.入库金额3 / yprk3.入库数量3),"
        " yprk.累计入库金额/yprk.累计入库数量)");
}

QString StockOnHand()
{
    return QStringLiteral(
        " ROUND(iif (yprk.累计入库数量 is null ,0,yprk.累计入库数量)"
        "-iif (ypck.累计出库数量 is null ,0,ypck.累计出库数量), 3)");
}

QString PeriodEndStock()
{
    return QStringLiteral(
        " ROUND(iif (yprk2.入库数量2 is null ,0,yprk2.入库数量2)"
        "-iif(ypck2.出库数量2 is null,0,ypck2.出库数量2), 4)");
}

SqlPart SumFilter(StockSum sum, const PeriodFilterSet& period, const SqlPart& person)
{
    switch (sum) {
    case StockSum::Yprk1: return period.purchasesInPeriod();
    case StockSum::Yprk2: return period.purchasesToPeriodEnd();
    case StockSum::Ypck1: return period.salesInPeriod() + person;
    case StockSum::Ypck2: return period.salesToPeriodEnd();
    case StockSum::Yprk:
    case StockSum::Yprk3:
    case StockSum::Ypck:
        break;
    }
    return {};
}

namespace {

const QString kKey = QStringLiteral("商品大类, 商品名称, 商品规格, 商品编码");

bool fromPurchases(StockSum s)
{
    return s == StockSum::Yprk || s == StockSum::Yprk1 || s == StockSum::Yprk2 || s == StockSum::Yprk3;
}

// The columns one sum adds to its table's grouped pass. A period sum counts the
// rows its filter keeps, so a product without such rows reads NULL as it did
// when it had no row in a sub-query of its own.
SqlPart sumColumns(StockSum sum, const SqlPart& filter)
{
    const SumShape& s = shape(sum);
    const QString q = u(s.quantity);
    if (sum == StockSum::Yprk3) {
        // Only the purchases of a positive quantity, and only when they add up above 0.
        const QString positive = QStringLiteral("sum(iif(%1>0,%1,null))").arg(q);
        return SqlPart(QStringLiteral(", iif(%1>0, %1, null) as %2, iif(%1>0, sum(iif(%3>0,合计,null)), null) as %4")
                           .arg(positive, u(s.quantityAs), q, u(s.amountAs)));
    }
    if (!s.filtered)
        return SqlPart(QStringLiteral(", sum(%1) as %2, sum(合计) as %3").arg(q, u(s.quantityAs), u(s.amountAs)));
    const SqlPart kept = SqlPart(QStringLiteral("(1=1 ")) + filter + SqlPart(QStringLiteral(")"));
    return SqlPart(QStringLiteral(", sum(iif(")) + kept + SqlPart(QStringLiteral(", %1, null)) as %2").arg(q, u(s.quantityAs)))
         + SqlPart(QStringLiteral(", sum(iif(")) + kept + SqlPart(QStringLiteral(", 合计, null)) as %1").arg(u(s.amountAs)));
}

}  // namespace

StockSource StockSums(const std::vector<StockSum>& sums, const PeriodFilterSet& period, const SqlPart& person)
{
    SqlPart rk(QStringLiteral("with rk as (select ") + kKey);
    SqlPart ck(QStringLiteral(", ck as (select ") + kKey);
    for (StockSum s : sums)
        (fromPurchases(s) ? rk : ck) += sumColumns(s, SumFilter(s, period, person));
    rk += QStringLiteral(" from yprk group by ") + kKey + QStringLiteral(")");
    ck += QStringLiteral(" from ypck group by ") + kKey + QStringLiteral(") ");

    // The grouping over the union changes no row; without it the planner takes
    // the product set for a few rows and scans the first sums once per product.
    SqlPart from(QStringLiteral(" from") + QString(int(sums.size()), QLatin1Char('('))
                 + QStringLiteral(" (select %1 from (select %1 from rk union select %1 from ck) group by %1) as spxx")
                       .arg(kKey));
    for (StockSum s : sums) {
        const QString a = u(shape(s).alias);
        from += QStringLiteral(" left join %1 as %2 on spxx.商品大类 = %2.商品大类 and spxx.商品名称 = %2.商品名称 and "
                               "spxx.商品规格 = %2.商品规格 and spxx.商品编码 = %2.商品编码)")
                    .arg(fromPurchases(s) ? QStringLiteral("rk") : QStringLiteral("ck"), a);
    }
    return {rk + ck, from};
}

SqlPart StockHintSql(const QString& code, const std::optional<QString>& spec)
{
    const StockSource sums = StockSums({StockSum::Yprk, StockSum::Ypck});
    SqlPart out = sums.with;
    out += QStringLiteral("select") + StockOnHand() + QStringLiteral(" as 库存数");
    out += sums.from;
    out += SqlPart(QStringLiteral(" where spxx.商品编码 = ?"), {code});
    if (spec)
        out += SqlPart(QStringLiteral(" and spxx.商品规格 = ?"), {*spec});
    return out;
}

}  // namespace query
