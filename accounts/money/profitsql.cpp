/*
 * Builds the period's profit summary as one select over seven derived tables, a to g. These sum
 * zjsz operating income and expense, ypRk purchases and returns, ypck sales and returns, and the
 * goods' profit from the StockSums source. profitColumns gives the output names in the select's
 * order, for reading the one row by name.
 */
#include "accounts/money/profitsql.h"

#include "query/stocksql.h"

namespace money {

QStringList profitColumns()
{
    return {QStringLiteral("经营收入"), QStringLiteral("经营支出"), QStringLiteral("采购进货"), QStringLiteral("采购退货"),
            QStringLiteral("销售出货"), QStringLiteral("销售退货"), QStringLiteral("商品利润"), QStringLiteral("经营利润"),
            QStringLiteral("累计收入"), QStringLiteral("累计支出"), QStringLiteral("最终收益")};
}

query::SqlPart profitSummarySql(const query::PeriodFilterSet& period)
{
    using query::SqlPart;
    using query::StockSum;
    // Operating rows are filtered on zjsz's 日期, while purchases and sales use the period's own
    // conditions for their tables.
    const SqlPart money = period.column(QStringLiteral("日期")).inPeriod;
    const SqlPart bought = period.purchasesInPeriod();
    const SqlPart sold = period.salesInPeriod();
    // Sales of all customers and sellers: no person filter.
    const query::StockSource sums =
        query::StockSums({StockSum::Yprk, StockSum::Yprk1, StockSum::Yprk2, StockSum::Yprk3, StockSum::Ypck1}, period);

    // The StockSums with clause has to lead the statement, since the from part appended for g
    // refers to it.
    SqlPart q = sums.with;
    // Each sub-sum falls back to 0 when empty, so the combined figures never turn null; expenses
    // and returns are stored negative, hence abs. Example: income 500, expense stored -200, goods
    // profit 300 give 经营利润 300+500-200=600.
    q += SqlPart(
        "select  round(a.经营收入,4)as 经营收入,round(b.经营支出,4)as 经营支出 ,round(c.采购进货,4)as 采购进货,"
        "round(d.采购退货,4)as 采购退货,round(e.销售出货,4)as 销售出货 ,round(f.销售退货,4)as 销售退货,"
        " round(g.累计利润,4) as 商品利润, round((g.累计利润+a.经营收入-b.经营支出),4)  as 经营利润,"
        "round((a.经营收入+e.销售出货+d.采购退货),4) as 累计收入,round((b.经营支出+c.采购进货+f.销售退货),4)as 累计支出,"
        "round((a.经营收入+ e.销售出货+d.采购退货-b.经营支出-c.采购进货-f.销售退货),4) as 最终收益 from  "
        " ( select iif(sum(金额) is null , 0 ,sum(金额)) as 经营收入 from zjsz where 活动名称  like '%经营收入%'");
    q += money;
    q += SqlPart(") as a");
    q += SqlPart(" ,( select iif(abs(sum(金额)) is null , 0 ,abs(sum(金额))) as 经营支出 from zjsz where 活动名称  like '%经营支出%' ");
    q += money;
    q += SqlPart(") as b");
    // Purchases and sales count what was actually paid (已付金额), while returns count the full 合计;
    // the sign of 合计 separates the two.
    q += SqlPart(" ,( select iif(sum(已付金额)  is null , 0 ,sum(已付金额))as 采购进货 from ypRk where 合计>=0 ");
    q += bought;
    q += SqlPart(") as c");
    q += SqlPart(" , (select iif(abs(sum(合计)) is null , 0 ,abs(sum(合计))) as 采购退货 from ypRk where 合计<0 ");
    q += bought;
    q += SqlPart(" )  as d");
    q += SqlPart(" , (select iif(sum(已付金额)  is null , 0 ,sum(已付金额)) as 销售出货 from ypck where 合计>=0 ");
    q += sold;
    q += SqlPart(")  as e");
    q += SqlPart(" , (select iif(abs(sum(合计)) is null , 0 ,abs(sum(合计))) as 销售退货 from ypck where 合计<0 ");
    q += sold;
    q += SqlPart(")  as f");
    q += SqlPart(" , (select iif(sum(ff.利润)is null , 0 ,sum(ff.利润))as 累计利润 from( select ");
    // A line's profit is its amount minus the unit-cost cascade times its quantity, rounded to two
    // places before summing.
    q += SqlPart(QStringLiteral("ROUND( ypck1.出库金额1-") + query::UnitCostCascade()
                 + QStringLiteral("* ypck1.出库数量1,2)as 利润 "));
    q += sums.from;
    q += SqlPart(" )as ff)as g");
    return q;
}

}  // namespace money
