#include "query/stocksql.h"

namespace query {

QString ProductSetSql()
{
    return QStringLiteral(
        "(Select YPrK.商品大类, YPrK.商品名称,YPrK.商品规格,YPrK.商品编码 from yprk group by   "
        "商品大类,商品名称,商品规格,商品编码  union  Select YPCK.商品大类, YPCK.商品名称,"
        "YPCK.商品规格,YPCK.商品编码 from ypck group by   商品大类,商品名称,商品规格,商品编码) "
        "as spxx");
}

namespace {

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

}  // namespace

SqlPart SumSubquery(StockSum sum, const SqlPart& filter)
{
    const SumShape& s = shape(sum);
    SqlPart out(QStringLiteral(" (select * from(select 商品大类, 商品名称, 商品规格, 商品编码, sum(%1) as %2,"
                               " sum(合计) as %3 from %4")
                    .arg(u(s.quantity), u(s.quantityAs), u(s.amountAs), u(s.table)));
    if (s.filtered) {
        out += QStringLiteral(" where (1=1)   ");
        out += filter;
    } else if (sum == StockSum::Yprk3) {
        out += QStringLiteral(" where (1=1) and  入库数量>0  ");
    }
    out += QStringLiteral(" group by 商品大类, 商品名称, 商品规格, 商品编码)as %1").arg(u(s.inner));
    if (sum == StockSum::Yprk3)
        out += QStringLiteral(" where 入库数量3 >0   ");
    out += QStringLiteral(" )as %1").arg(u(s.alias));
    return out;
}

SqlPart SumJoin(StockSum sum, const SqlPart& filter)
{
    const QString a = u(shape(sum).alias);
    return SqlPart(QStringLiteral(" left join")) + SumSubquery(sum, filter)
         + SqlPart(QStringLiteral(" on spxx.商品大类 = %1.商品大类 and spxx.商品名称 = %1.商品名称 and "
                                  "spxx.商品规格 = %1.商品规格 and spxx.商品编码 = %1.商品编码)")
                       .arg(a));
}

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

SqlPart StockFrom(const std::vector<StockSum>& sums, const PeriodFilterSet& period,
                  const SqlPart& person)
{
    SqlPart out(QStringLiteral(" from") + QString(int(sums.size()), QLatin1Char('('))
                + QLatin1Char(' ') + ProductSetSql());
    for (StockSum s : sums)
        out += SumJoin(s, SumFilter(s, period, person));
    return out;
}

SqlPart StockHintSql(const QString& code, const std::optional<QString>& spec)
{
    SqlPart out(QStringLiteral("select") + StockOnHand() + QStringLiteral(" as 库存数"));
    out += StockFrom({StockSum::Yprk, StockSum::Ypck});
    out += SqlPart(QStringLiteral(" where spxx.商品编码 = ?"), {code});
    if (spec)
        out += SqlPart(QStringLiteral(" and spxx.商品规格 = ?"), {*spec});
    return out;
}

}  // namespace query
