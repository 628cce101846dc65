// The profit summary as the program writes it (grouped passes, a month as a
// range of dates) against the summary written clause by clause, seven one-row
// tables over one sub-query per sum: the same row for every period kind, on a
// shop with returns, NULL key columns in both tables, rows on both sides of year
// ends and empty tables. And its goods' profit against the customer profit tab's.
#include <gtest/gtest.h>

#include "query/summarysql.h"
#include "query/profitsql.h"
#include "tests/common/shopdb_fixture.h"
#include "tests/query/stockreference.h"

using query::PeriodControls;
using query::PeriodFilterSet;
using query::SqlPart;
using query::StockSum;

namespace {

// The summary with one derived table per figure and the product set joined to
// one sub-query per sum.
SqlPart referenceSummary(const PeriodFilterSet& p)
{
    const SqlPart money = p.column(QStringLiteral("日期")).inPeriod;
    SqlPart q(
        "select  round(a.经营收入,4)as 经营收入,round(b.经营支出,4)as 经营支出 ,round(c.采购进货,4)as 采购进货,"
        "round(d.采购退货,4)as 采购退货,round(e.销售出货,4)as 销售出货 ,round(f.销售退货,4)as 销售退货,"
        " round(g.累计利润,4) as 商品利润, round((g.累计利润+a.经营收入-b.经营支出),4)  as 经营利润,"
        "round((a.经营收入+e.销售出货+d.采购退货),4) as 累计收入,round((b.经营支出+c.采购进货+f.销售退货),4)as 累计支出,"
        "round((a.经营收入+ e.销售出货+d.采购退货-b.经营支出-c.采购进货-f.销售退货),4) as 最终收益 from  "
        " ( select iif(sum(金额) is null , 0 ,sum(金额)) as 经营收入 from zjsz where 活动名称  like '%经营收入%'");
    q += money;
    q += SqlPart(") as a ,( select iif(abs(sum(金额)) is null , 0 ,abs(sum(金额))) as 经营支出 from zjsz where "
                 "活动名称  like '%经营支出%' ");
    q += money;
    q += SqlPart(") as b ,( select iif(sum(已付金额)  is null , 0 ,sum(已付金额))as 采购进货 from ypRk where 合计>=0 ");
    q += p.purchasesInPeriod();
    q += SqlPart(") as c , (select iif(abs(sum(合计)) is null , 0 ,abs(sum(合计))) as 采购退货 from ypRk where 合计<0 ");
    q += p.purchasesInPeriod();
    q += SqlPart(" )  as d , (select iif(sum(已付金额)  is null , 0 ,sum(已付金额)) as 销售出货 from ypck where 合计>=0 ");
    q += p.salesInPeriod();
    q += SqlPart(")  as e , (select iif(abs(sum(合计)) is null , 0 ,abs(sum(合计))) as 销售退货 from ypck where 合计<0 ");
    q += p.salesInPeriod();
    q += SqlPart(")  as f , (select iif(sum(ff.利润)is null , 0 ,sum(ff.利润))as 累计利润 from( select ");
    q += SqlPart(QStringLiteral("ROUND( ypck1.出库金额1-") + query::UnitCostCascade()
                 + QStringLiteral("* ypck1.出库数量1,2)as 利润 "));
    q += reference::StockSums({StockSum::Yprk, StockSum::Yprk1, StockSum::Yprk2, StockSum::Yprk3, StockSum::Ypck1}, p)
             .from;
    q += SqlPart(" )as ff)as g");
    return q;
}

PeriodFilterSet period(int kind, const char* periodText = "", const char* yearText = "")
{
    PeriodControls c;
    c.day = QDate(2014, 12, 31);
    c.periodText = QString::fromLatin1(periodText);
    c.yearText = QString::fromLatin1(yearText);
    c.from = QDate(2014, 12, 15);
    c.to = QDate(2015, 1, 15);
    return PeriodFilterSet(kind, c);
}

class ProfitForms : public ShopDbTest {
protected:
    // One ypRk or ypck row; a NULL QVariant stands for NULL.
    static void row(const char* table, const QVariant& cls, const QVariant& spec, const QVariant& code, double qty,
                    double total, double paid, const char* date, const char* customer = "甲")
    {
        const bool in = QByteArray(table) == "ypRk";
        db().execute(QStringLiteral("insert into %1 (商品大类,商品名称,商品规格,商品编码,%2,合计,已付金额,%3,%4) "
                                    "values (?,'品',?,?,?,?,?,?,?)")
                         .arg(QString::fromLatin1(table), in ? QStringLiteral("入库数量") : QStringLiteral("出库数量"),
                              in ? QStringLiteral("入库日期") : QStringLiteral("出库日期"),
                              in ? QStringLiteral("供货商") : QStringLiteral("客户")),
                     {cls, spec, code, qty, total, paid, QString::fromLatin1(date), QString::fromUtf8(customer)});
    }
    static void money(const char* activity, double amount, const char* date)
    {
        db().execute(QStringLiteral("insert into zjsz (日期,活动名称,金额) values (?,?,?)"),
                     {QString::fromLatin1(date), QString::fromUtf8(activity), amount});
    }
    // The one row's cells, each number in its shortest exact form.
    static QStringList firstRow(const SqlPart& q)
    {
        jet::Dataset ds(&db());
        ds.setSql(q.sql, q.params);
        ds.open();
        EXPECT_EQ(ds.recordCount(), 1);
        QStringList out;
        for (int c = 0; c < ds.fieldCount(); ++c)
            out << (ds.isNull(0, c) ? QStringLiteral("NULL") : ds.value(0, c).toString());
        return out;
    }
    static std::vector<std::pair<const char*, PeriodFilterSet>> periods()
    {
        return {{"day 2014-12-31", period(0)},         {"December 2014", period(1, "12", "2014")},
                {"January 2015", period(1, "1", "2015")}, {"January 2014", period(1, "1", "2014")},
                {"year 2014", period(2, "2014")},        {"year 2015", period(2, "2015")},
                {"range over the new year", period(3)},  {"all time", PeriodFilterSet()}};
    }
    // Every period's summary against the reference; the number of periods
    // whose 商品利润 is not 0, so a fixture that reaches nothing shows.
    static int compareAll(const char* stage)
    {
        int withProfit = 0;
        for (const auto& [name, p] : periods()) {
            const QStringList got = firstRow(query::profitSummarySql(p));
            EXPECT_EQ(got, firstRow(referenceSummary(p))) << stage << ", " << name;
            withProfit += got.value(6).toDouble() != 0 ? 1 : 0;
        }
        return withProfit;
    }
};

TEST_F(ProfitForms, TheSummaryIsTheRowOfTheClauseByClauseForm)
{
    // Every table empty.
    EXPECT_EQ(compareAll("empty shop"), 0);

    const QVariant cls = QStringLiteral("类"), spec = QStringLiteral("规"), none;
    // Purchases, paid in part, and a return, on both sides of two new years.
    row("ypRk", cls, spec, QStringLiteral("A"), 10, 50, 20, "2013-12-31");
    row("ypRk", cls, spec, QStringLiteral("A"), 10, 70, 70, "2014-01-01");
    row("ypRk", cls, spec, QStringLiteral("A"), -2, -12, -12, "2014-12-31 18:00:00");
    row("ypRk", cls, spec, QStringLiteral("B"), 4, 9.9, 0, "2015-01-01");
    // NULL key columns in the purchases: a spec, a class.
    row("ypRk", cls, none, QStringLiteral("A"), 6, 60, 60, "2014-12-31");
    row("ypRk", none, spec, QStringLiteral("C"), 3, 3.3, 3.3, "2014-06-01");
    // Only purchases so far: no profit anywhere, paid and returned sums in some periods.
    EXPECT_EQ(compareAll("purchases only"), 0);

    // Sales, returns, a product never bought, and NULL key columns on the sales
    // side: the same product with its spec NULL, a NULL code, a NULL class.
    row("ypck", cls, spec, QStringLiteral("A"), 3, 45, 40, "2013-12-31 23:59:59");
    row("ypck", cls, spec, QStringLiteral("A"), 5, 60.5, 60.5, "2014-01-01");
    row("ypck", cls, spec, QStringLiteral("A"), -1, -14, 0, "2014-12-31");
    row("ypck", cls, spec, QStringLiteral("A"), 2, 33, 10, "2015-01-01 08:00:00", "乙");
    row("ypck", cls, spec, QStringLiteral("B"), 1, 5, 5, "2015-01-02");
    row("ypck", cls, spec, QStringLiteral("D"), 2, 17, 17, "2014-12-31");
    row("ypck", cls, none, QStringLiteral("A"), 1, 8, 8, "2014-12-31");
    row("ypck", cls, spec, none, 2, 9, 9, "2015-01-01");
    row("ypck", none, spec, QStringLiteral("C"), 1, 4.4, 4.4, "2014-12-31");
    // Income and expenses of every category around the year end.
    money("经营鼓励资金(经营收入)", 80, "2014-12-31");
    money("员工工资(经营支出)", -20, "2015-01-01");
    money("日常用品(日常支出)", -10, "2014-12-31");
    money("房租(经营支出)", -5.5, "2014-01-01");
    EXPECT_GE(compareAll("whole shop"), 6);
}

TEST_F(ProfitForms, ASaleWithANullKeyColumnAddsToTheGoodsProfitWhatTheCustomerProfitTabGivesIt)
{
    const QVariant cls = QStringLiteral("类"), spec = QStringLiteral("规"), none;
    row("ypRk", cls, spec, QStringLiteral("A"), 10, 50, 50, "2014-06-01");
    row("ypck", cls, spec, QStringLiteral("A"), 2, 16, 16, "2014-06-02");
    row("ypck", cls, none, QStringLiteral("A"), 1, 8, 8, "2014-06-03");

    const QStringList summary = firstRow(query::profitSummarySql({}));
    EXPECT_DOUBLE_EQ(summary.value(6).toDouble(), 16 - 2 * 5);
    query::ProfitFilters all;
    all.allPeople = true;
    jet::Dataset master(&db());
    const SqlPart m = query::ProfitMasterSql(query::ProfitBy::Customer, {}, all);
    master.setSql(m.sql, m.params);
    master.open();
    ASSERT_EQ(master.recordCount(), 1);
    EXPECT_DOUBLE_EQ(master.number(0, master.fieldIndex(QStringLiteral("客户利润"))), summary.value(6).toDouble());
    // The sale still counts in the money taken.
    EXPECT_DOUBLE_EQ(summary.value(4).toDouble(), 24);
}

}  // namespace
