#include "query/summarysql.h"

#include "query/stocksql.h"

namespace query {

QStringList profitSummaryColumns()
{
    return {QStringLiteral("经营收入"), QStringLiteral("经营支出"), QStringLiteral("采购进货"), QStringLiteral("采购退货"),
            QStringLiteral("销售出货"), QStringLiteral("销售退货"), QStringLiteral("商品利润"), QStringLiteral("经营利润"),
            QStringLiteral("累计收入"), QStringLiteral("累计支出"), QStringLiteral("最终收益")};
}

SqlPart profitSummarySql(const PeriodFilterSet& period)
{
    const SqlPart money = period.column(QStringLiteral("日期")).inPeriod;
    const SqlPart bought = period.columnAsRange(QStringLiteral("入库日期")).inPeriod;
    const SqlPart sold = period.columnAsRange(QStringLiteral("出库日期")).inPeriod;
    // The purchase sums in one grouped pass (rk), the period's sales of all
    // customers and sellers in another (ck): no person filter.
    const StockSource sums =
        StockSums({StockSum::Yprk, StockSum::Yprk1, StockSum::Yprk2, StockSum::Yprk3, StockSum::Ypck1}, period);

    SqlPart q = sums.with;
    q += SqlPart(
        "select  round(a.经营收入,4)as 经营收入,round(a.经营支出,4)as 经营支出 ,round(c.采购进货,4)as 采购进货,"
        "round(c.采购退货,4)as 采购退货,round(e.销售出货,4)as 销售出货 ,round(e.销售退货,4)as 销售退货,"
        " round(g.累计利润,4) as 商品利润, round((g.累计利润+a.经营收入-a.经营支出),4)  as 经营利润,"
        "round((a.经营收入+e.销售出货+c.采购退货),4) as 累计收入,round((a.经营支出+c.采购进货+e.销售退货),4)as 累计支出,"
        "round((a.经营收入+ e.销售出货+c.采购退货-a.经营支出-c.采购进货-e.销售退货),4) as 最终收益 from  ");
    // Income and expense of the two operating categories, one pass over zjsz.
    q += SqlPart(
        " ( select iif(sum(iif(活动名称  like '%经营收入%',金额,null)) is null , 0 ,"
        "sum(iif(活动名称  like '%经营收入%',金额,null))) as 经营收入,"
        " iif(abs(sum(iif(活动名称  like '%经营支出%',金额,null))) is null , 0 ,"
        "abs(sum(iif(活动名称  like '%经营支出%',金额,null)))) as 经营支出 from zjsz where (1=1)");
    q += money;
    q += SqlPart(") as a");
    // Paid amounts of purchases and whole totals of their returns, one pass over
    // ypRk: the paid amount is not in the product index the grouped pass reads.
    q += SqlPart(
        " ,( select iif(sum(iif(合计>=0,已付金额,null))  is null , 0 ,sum(iif(合计>=0,已付金额,null)))as 采购进货,"
        " iif(abs(sum(iif(合计<0,合计,null))) is null , 0 ,abs(sum(iif(合计<0,合计,null)))) as 采购退货"
        " from ypRk where (1=1)");
    q += bought;
    q += SqlPart(") as c");
    // The same of sales and customer returns over ypck.
    q += SqlPart(
        " ,( select iif(sum(iif(合计>=0,已付金额,null))  is null , 0 ,sum(iif(合计>=0,已付金额,null)))as 销售出货,"
        " iif(abs(sum(iif(合计<0,合计,null))) is null , 0 ,abs(sum(iif(合计<0,合计,null)))) as 销售退货"
        " from ypck where (1=1)");
    q += sold;
    q += SqlPart(") as e");
    // The goods' profit: a product sold in the period, its amount less the unit
    // cost times its quantity; a product without sales in the period adds
    // nothing, so the products are those of the sales sums. A key with a NULL
    // column matches no product of the product set, so it adds nothing either
    // (as on the customer profit tab, where such a sale finds no cost).
    q += SqlPart(" , (select iif(sum(ff.利润)is null , 0 ,sum(ff.利润))as 累计利润 from( select ");
    q += SqlPart(QStringLiteral("ROUND( ck.出库金额1-") + UnitCostCascade(sums.aliases)
                 + QStringLiteral("* ck.出库数量1,2)as 利润 "));
    q += SqlPart(QStringLiteral(
        " from ck left join rk on ck.商品大类 = rk.商品大类 and ck.商品名称 = rk.商品名称 and "
        "ck.商品规格 = rk.商品规格 and ck.商品编码 = rk.商品编码"
        " where ck.商品大类 is not null and ck.商品名称 is not null and ck.商品规格 is not null and ck.商品编码 is not null"));
    q += SqlPart(" )as ff)as g");
    return q;
}

}  // namespace query
