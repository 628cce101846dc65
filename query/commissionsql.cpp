/*
 * Builds the parameterised SQL for the employee commission report. CommissionSql lists every
 * seller and repayment handler, then joins each one's period sales totals and profit, their user
 * name and their period repayments, and adds one commission column chosen by commissionColumn,
 * whose ? is bound to rate. Product unit cost comes from the StockSums common parts, and
 * employee() normalises every employee name used for grouping and joining.
 */
#include "query/commissionsql.h"

#include "query/stocksql.h"

namespace query::commission {

// Gives the label for each base; a value outside the enum gives an empty string.
QString KindWord(Base base)
{
    switch (base) {
    case Base::SalesAmount: return QStringLiteral("按销售额");
    case Base::PaidAmount: return QStringLiteral("按已付金额");
    case Base::Profit: return QStringLiteral("按利润");
    case Base::Quantity: return QStringLiteral("按销售数量");
    case Base::Repayments: return QStringLiteral("按还款金额");
    }
    return {};
}

namespace {

QString commissionColumn(Base base)
{
    switch (base) {
    // Each column multiplies one joined total by the rate parameter and rounds to 5 places; an
    // employee without sales or repayments has NULL there, so their commission is NULL too.
    case Base::SalesAmount: return QStringLiteral(" ROUND(ckrzb.销售金额合计*?,5) as 提成金额");
    case Base::PaidAmount: return QStringLiteral(" ROUND((ckrzb.已付金额合计)*?,5) as 提成金额");
    case Base::Profit: return QStringLiteral(" ROUND(ckrzb.员工利润*?,5) as 提成金额");
    case Base::Quantity: return QStringLiteral(" ROUND(ckrzb.销售数量合计*?,5) as 提成金额");
    case Base::Repayments: return QStringLiteral(" ROUND(hkjl.还款金额*?,5) as 提成金额");
    }
    return {};
}

// A NULL name and '' are one employee: grouped and joined on the same
// normalised text, without case as every name column compares.
QString employee(const QString& column)
{
    // NULL and '' both become '' and group together; collate nocase then makes spellings that
    // differ only in case equal.
    return QStringLiteral("iif(%1 is null,'',%1) collate nocase").arg(column);
}

}  // namespace

SqlPart CommissionSql(Base base, double rate, const PeriodFilterSet& period)
{
    // The per-product cost of the period, the same for every employee: S1 is
    // all the period's sales.
    const StockSource sums =
        StockSums({StockSum::Yprk, StockSum::Yprk1, StockSum::Yprk2, StockSum::Yprk3, StockSum::Ypck1}, period);
    const QString seller = employee(QStringLiteral("出库人"));
    const QString ckrlrSeller = employee(QStringLiteral("ckrlr.出库人"));
    const QString handler = employee(QStringLiteral("jsr"));

    // The WITH part of the cost sums comes first, so the aliases used further down are defined.
    SqlPart sql = sums.with;
    sql += QStringLiteral(
        " SELECT ckr.出库人 as 员工,userinfo.userName as 员工名,ckrzb.销售数量合计,ckrzb.销售金额合计,"
        " (ckrzb.已付金额合计)as 已付金额合计,ckrzb.员工利润 ,hkjl.还款金额,");
    // rate is bound to the single ? of the commission column.
    sql += SqlPart(commissionColumn(base), {rate});
    sql += QStringLiteral(" FROM(");
    // Every seller and every repayment handler of all time, whatever the period.
    sql += QStringLiteral(" ((select %1 as  出库人 from  (select 出库人 from ypck  union all select JSR as 出库人  from hkjl"
                          "   )group by %1 )as ckr left join   ")
               .arg(seller);
    sql += QStringLiteral(
               " (select %1 as 出库人, ROUND(sum(ckrlr.出库数量),3)as 销售数量合计,ROUND(sum(ckrlr.合计),3)as 销售金额合计,"
               " ROUND(iif(sum(ckrlr.已付金额)is null,0,sum(ckrlr.已付金额)),3)as 已付金额合计,"
               "decsum(ckrlr.出库数量*spcb.单件成本)as 销售成本,"
               " decsum(ckrlr.合计-ckrlr.出库数量*spcb.单件成本)as 员工利润 "
               " from (select 出库人, 商品大类, 商品名称, 商品规格, 商品编码,  出库数量,合计,已付金额 from ypck where (1=1)")
               .arg(ckrlrSeller);
    // Only this subquery is limited to the period; the seller list above is not, so a seller
    // without sales in the period still appears with NULL totals.
    sql += period.salesInPeriod();
    sql += QStringLiteral(")as  ckrlr   left join");
    sql += QStringLiteral(" (select  spxx.商品大类, spxx.商品名称, spxx.商品规格, spxx.商品编码,")
         + UnitCostCascade(sums.aliases) + QStringLiteral("as 单件成本 ");
    sql += sums.from;
    // Sales rows join their product's unit cost on all four product fields; a row with no matching
    // product gets no cost.
    sql += QStringLiteral(
               " where (1=1))as spcb on ckrlr.商品大类 = spcb.商品大类 and ckrlr.商品名称 = spcb.商品名称 and "
               "ckrlr.商品规格 = spcb.商品规格 and ckrlr.商品编码 = spcb.商品编码 group by %1 ")
               .arg(ckrlrSeller);
    sql += QStringLiteral(" )AS CKRZB   on CKRZB.出库人=CKR.出库人)  ");
    // userinfo is matched on the normalised seller text, so a seller without a user row keeps a
    // NULL name.
    sql += QStringLiteral("left  join (select * from userinfo )as userinfo on ckr.出库人=userinfo.userId ) ");
    // Both kinds of repayment count: from customers and to suppliers.
    sql += QStringLiteral("left   join (select %1 as jsr ,round(iif(sum(hkje)is null ,0,sum(hkje)),3)as 还款金额 "
                          "from hkjl where(1=1)")
               .arg(handler);
    // Repayments are limited to the period by HKRQ, separately from the sales filter on ypck.
    sql += period.column(QStringLiteral("HKRQ")).inPeriod;
    sql += QStringLiteral("  group by %1)as hkjl on ckr.出库人=hkjl.JSR ").arg(handler);
    sql += QStringLiteral("ORDER BY ckr.出库人 collate zh DESC");
    return sql;
}

}  // namespace query::commission
