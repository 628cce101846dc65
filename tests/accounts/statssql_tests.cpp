// The sales statistics' statements on a real shop database: the month and day
// rows, sales against returns, Jet's rounding, the shares and their order, the
// periods, and the year and month texts they accept.
#include <QStringList>

#include <gtest/gtest.h>

#include "query/statssql.h"
#include "tests/common/shopdb_fixture.h"

using namespace query::stats;

namespace {

// The fixture's helpers turn each test into two steps: insert sales rows into ypck, then run a
// statement and compare plain values.
class StatsSql : public ShopDbTest {
protected:
    // A negative qty and total stand for a return. The unit price is total divided by qty, or 0
    // when qty is 0 so the division never runs. The paid amount always equals the total, and the
    // debt is 0.
    static void sell(double qty, double total, const QString& date, const QString& customer = QStringLiteral("甲"),
                     const QString& seller = QStringLiteral("张三"))
    {
        db().execute(QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,已付金额,"
                                    "欠款金额,客户,出库人,出库日期) values ('类','品','规','A1',?,?,?,?,0,?,?,?)"),
                     {qty == 0 ? 0 : total / qty, qty, total, total, customer, seller, date});
    }
    struct Rows {
        QStringList fields;
        std::vector<QVariantList> rows;
    };
    // Opens a dataset on the statement's SQL and bound parameters. It copies each record's values
    // in field order, so tests can compare whole rows as QVariantLists.
    static Rows run(const query::SqlPart& q)
    {
        jet::Dataset ds(&db());
        ds.setSql(q.sql, q.params);
        ds.open();
        Rows out{ds.fieldNames(), {}};
        for (int r = 0; r < ds.recordCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < ds.fieldCount(); ++c)
                row << ds.value(r, c);
            out.rows.push_back(row);
        }
        return out;
    }
    // Column `col` of every row, as text.
    static QStringList column(const Rows& r, int col)
    {
        QStringList out;
        for (const QVariantList& row : r.rows)
            out << row[col].toString();
        return out;
    }
};

TEST_F(StatsSql, AnEmptySalesTableGivesNoRowsAtAll)
{
    // With no sales at all, even the month and day statements return nothing. Compare the next
    // test, where sales only in other years still give twelve month rows.
    EXPECT_TRUE(run(MonthlySales(2014)).rows.empty());
    EXPECT_TRUE(run(DailySales(2014, 2)).rows.empty());
    EXPECT_TRUE(run(StaffSales({2014, 6})).rows.empty());
    EXPECT_TRUE(run(CustomerSales({})).rows.empty());
}

TEST_F(StatsSql, SalesOnlyInOtherYearsGiveTwelveZeroMonths)
{
    sell(1, 30, "2013-05-02");
    sell(1, 40, "2015-01-09");
    const Rows r = run(MonthlySales(2014));
    // The first column is the month number; the other three are the actual, outgoing and returned
    // amounts.
    EXPECT_EQ(r.fields, (QStringList{"月份", "实际销售金额", "销售出货金额", "销售退货金额"}));
    ASSERT_EQ(r.rows.size(), 12u);
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(r.rows[size_t(m)][0].toInt(), m + 1);
        for (int c = 1; c < 4; ++c)
            EXPECT_EQ(r.rows[size_t(m)][c].toDouble(), 0.0) << "month " << m + 1 << " column " << c;
    }
}

TEST_F(StatsSql, ReturnsCountAgainstTheSalesOfTheirMonthAndDay)
{
    sell(2, 10, "2014-03-05");
    // A return on 20 March. March's actual amount is 10 + (-15) = -5, with 10 outgoing and -15
    // returned.
    sell(-3, -15, "2014-03-20");
    sell(1, 7, "2014-04-01");
    const Rows m = run(MonthlySales(2014));
    ASSERT_EQ(m.rows.size(), 12u);
    EXPECT_EQ(m.rows[2], (QVariantList{3, -5.0, 10.0, -15.0}));
    EXPECT_EQ(m.rows[3], (QVariantList{4, 7.0, 7.0, 0.0}));

    const Rows d = run(DailySales(2014, 3));
    // March has 31 day rows. A day without sales, such as the 1st, still gets a row of zeros.
    ASSERT_EQ(d.rows.size(), 31u);
    EXPECT_EQ(d.fields[0], QStringLiteral("日"));
    EXPECT_EQ(d.rows[4], (QVariantList{5, 10.0, 10.0, 0.0}));
    EXPECT_EQ(d.rows[19], (QVariantList{20, -15.0, 0.0, -15.0}));
    EXPECT_EQ(d.rows[0], (QVariantList{1, 0.0, 0.0, 0.0}));
}

TEST_F(StatsSql, MonthsRoundToTwoDecimalsAndDaysToThreeHalvesToEven)
{
    sell(1, 0.125, "2014-06-01");
    sell(1, 0.0625, "2014-06-02");
    // 0.1875 in the month: 0.19; the days: 0.125 and 0.062 (halves to even).
    EXPECT_DOUBLE_EQ(run(MonthlySales(2014)).rows[5][2].toDouble(), 0.19);
    const Rows d = run(DailySales(2014, 6));
    EXPECT_DOUBLE_EQ(d.rows[0][2].toDouble(), 0.125);
    EXPECT_DOUBLE_EQ(d.rows[1][2].toDouble(), 0.062);
    // A lone 0.125 in July rounds to 0.12 at two decimals, because halves go to the even digit.
    sell(1, 0.125, "2014-07-01");
    EXPECT_DOUBLE_EQ(run(MonthlySales(2014)).rows[6][2].toDouble(), 0.12);
}

TEST_F(StatsSql, DayRowsFollowTheMonthsLength)
{
    // This 2010 sale keeps the table non-empty. Without it, DailySales would return no rows and
    // the row counts below would all be 0.
    sell(1, 1, "2010-01-01");
    const struct {
        int year, month, days;
    } cases[] = {{2000, 2, 29}, {2024, 2, 29}, {1900, 2, 28}, {2023, 2, 28}, {2023, 4, 30}, {2023, 12, 31}};
    for (const auto& c : cases) {
        EXPECT_EQ(MonthDayCount(c.year, c.month), c.days) << c.year << "-" << c.month;
        EXPECT_EQ(run(DailySales(c.year, c.month)).rows.size(), size_t(c.days)) << c.year << "-" << c.month;
    }
    // A month outside 1..12 has 0 days.
    EXPECT_EQ(MonthDayCount(2023, 13), 0);
    EXPECT_EQ(MonthDayCount(2023, 0), 0);
}

TEST_F(StatsSql, SharesAreTheirPartOfThePeriodsTotalInNameOrder)
{
    sell(1, 25, "2014-06-01", "甲", "张三");
    sell(1, 50, "2014-06-02", "乙", "李四");
    sell(1, 25, "2014-06-03", "甲", "王五");
    // This July sale falls outside the June period, so the June total is 25 + 50 + 25 = 100.
    sell(1, 999, "2014-07-01", "丙", "张三");
    const Rows r = run(StaffSales({2014, 6}));
    EXPECT_EQ(r.fields, (QStringList{"员工", "销售金额", "所占百分比"}));
    // Rows come out in the statement's name order, not in order of amount or of insertion.
    EXPECT_EQ(column(r, 0), (QStringList{"李四", "王五", "张三"}));
    EXPECT_EQ(column(r, 1), (QStringList{"50", "25", "25"}));
    EXPECT_EQ(column(r, 2), (QStringList{"50.00%", "25.00%", "25.00%"}));

    const Rows c = run(CustomerSales({2014, 6}));
    EXPECT_EQ(c.fields, (QStringList{"客户", "销售金额", "所占百分比"}));
    // 甲's two June sales add up to 25 + 25 = 50.
    EXPECT_EQ(column(c, 0), (QStringList{"甲", "乙"}));
    EXPECT_EQ(column(c, 2), (QStringList{"50.00%", "50.00%"}));
}

TEST_F(StatsSql, AZeroTotalMakesEveryShareAHundredPercentAndReturnsGoNegative)
{
    sell(1, 10, "2014-06-01", "甲");
    sell(-1, -10, "2014-06-02", "乙");
    // June's total is 10 - 10 = 0. When the total is zero, each share is shown as 100.00% instead
    // of dividing by zero.
    EXPECT_EQ(column(run(CustomerSales({2014, 6})), 2), (QStringList{"100.00%", "100.00%"}));
    sell(1, 20, "2014-06-03", "丙");
    // 甲 10, 乙 -10, 丙 20 of 20 (丙 bing, 甲 jia, 乙 yi).
    EXPECT_EQ(column(run(CustomerSales({2014, 6})), 2), (QStringList{"100.00%", "50.00%", "-50.00%"}));
}

TEST_F(StatsSql, ShareTextsRoundAsTheShopsFormatDid)
{
    // Halves of the last shown digit go away from zero, as Format did.
    const struct {
        double ratio;
        const char* text;
    } cases[] = {{0.25, "25.00%"},  {1, "100.00%"},    {1.0 / 3, "33.33%"}, {2.0 / 3, "66.67%"},
                 {0.00125, "0.13%"}, {-0.00125, "-0.13%"}, {0, "0.00%"},     {12.5, "1250.00%"}};
    for (const auto& c : cases)
        EXPECT_EQ(shareText(c.ratio), QString::fromUtf8(c.text)) << c.ratio;
    // The statement formats the same way: 1 of 800.
    sell(1, 1, "2014-06-01", "甲");
    sell(1, 799, "2014-06-01", "乙");
    // 1/800 = 0.00125 becomes 0.13%, and 799/800 = 0.99875 becomes 99.88%, both rounded away from
    // zero.
    EXPECT_EQ(column(run(CustomerSales({2014, 6})), 2), (QStringList{"0.13%", "99.88%"}));
}

TEST_F(StatsSql, ThePeriodIsAMonthAYearOrAllTime)
{
    sell(1, 10, "2014-06-01", "甲");
    sell(1, 20, "2014-07-01", "甲");
    sell(1, 40, "2015-06-01", "乙");
    // The customer here is an empty QString.
    sell(1, 80, "2015-06-01", QString());
    auto amounts = [&](const SharePeriod& p) { return column(run(CustomerSales(p)), 1); };
    EXPECT_EQ(amounts({2014, 6}), QStringList{"10"});
    // A period with a year and no month covers all of 2014: 10 + 20 = 30.
    EXPECT_EQ(amounts({2014, std::nullopt}), QStringList{"30"});
    // A sale without a customer is a row of its own, with an empty name first.
    const Rows all = run(CustomerSales({}));
    EXPECT_EQ(column(all, 0), (QStringList{"", "甲", "乙"}));
    EXPECT_EQ(column(all, 1), (QStringList{"80", "30", "40"}));
    // The all-time total is 150, so 80/150 gives 53.33%, 30/150 gives 20.00% and 40/150 gives
    // 26.67%.
    EXPECT_EQ(column(all, 2), (QStringList{"53.33%", "20.00%", "26.67%"}));
    // A period with no sales gives no rows, even though the table holds other sales.
    EXPECT_EQ(column(run(StaffSales({2016, 1})), 0), QStringList{});
}

TEST_F(StatsSql, OnlyPlainNumbersInRangeAreYearsOrMonths)
{
    const struct {
        const char* text;
        int lo, hi;
        std::optional<int> want;
    } cases[] = {
        {"2014", 1, 9999, 2014}, {" 6 ", 1, 12, 6},  {"06", 1, 12, 6},         {"12", 1, 12, 12},
        {"13", 1, 12, {}},       {"0", 1, 12, {}},   {"-1", 1, 12, {}},        {"", 1, 9999, {}},
        {"6a", 1, 12, {}},       {"+6", 1, 12, {}},  {"1e3", 1, 9999, {}},     {"10000", 1, 9999, {}},
        {"2014' or '1'='1", 1, 9999, {}},            {"所有年", 1, 9999, {}},  {"２０１４", 1, 9999, {}},
    };
    // parseNumber accepts surrounding spaces and leading zeros. It returns an empty optional for a
    // sign, an exponent, trailing text, full-width digits, empty text or a value outside lo..hi.
    for (const auto& c : cases)
        EXPECT_EQ(parseNumber(QString::fromUtf8(c.text), c.lo, c.hi), c.want) << c.text;
}

}  // namespace
