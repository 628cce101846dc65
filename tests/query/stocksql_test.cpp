/*
 * Checks the stock SQL builders against rows written into a test database. It covers the unit-cost
 * cascade and the stock figures per product, the stock hint for one code, filter values travelling
 * only as parameters, the filters PeriodFilterSet gives for each period kind, and SqlPart
 * appending. The fixture's buy and sell each insert one row, into ypRk or ypck. figures() builds
 * StockSums for all seven sums, selects the four cost and stock expressions over its from part,
 * and maps each spxx product code to them. Most cases use the June 2014 month period from
 * june2014().
 */
#include "query/stocksql.h"

#include "tests/common/shopdb_fixture.h"

#include <map>
#include <set>

using namespace query;

namespace {

class StockSqlTest : public ShopDbTest {
protected:
    // One purchase (negative: a return) of product c / code / spec / code.
    static void buy(const QVariant& code, double qty, double total, const QVariant& date,
                    const QVariant& spec = QStringLiteral("s"))
    {
        // The code fills both 商品名称 and 商品编码, so a product is told apart by code and spec alone.
        // The values follow the order of the ? marks.
        db().execute(QStringLiteral("insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库数量,合计,"
                                    "入库日期) values ('c',?,?,?,?,?,?)"),
                     {code, spec, code, qty, total, date});
    }
    static void sell(const QVariant& code, double qty, double total, const QVariant& date,
                     const QString& customer = QStringLiteral("乙"),
                     const QVariant& spec = QStringLiteral("s"))
    {
        // Same shape as buy but for ypck, with the 客户 column that the person filter matches on.
        db().execute(QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库数量,合计,"
                                    "出库日期,客户) values ('c',?,?,?,?,?,?,?)"),
                     {code, spec, code, qty, total, date, customer});
    }

    // Kept as QVariant so a test can tell a NULL result from a zero.
    struct Figures {
        QVariant cost, fallback, onHand, periodEnd;
    };
    // Every product of spxx with its figures, by code ("NULL" for a NULL code).
    static std::map<QString, Figures> figures(const PeriodFilterSet& period,
                                              const SqlPart& person = {})
    {
        // All seven sums, so every alias the four expressions read is present in the from part.
        const StockSource sums = StockSums({StockSum::Yprk, StockSum::Yprk1, StockSum::Yprk2, StockSum::Yprk3,
                                            StockSum::Ypck, StockSum::Ypck1, StockSum::Ypck2},
                                           period, person);
        // The with part goes first, ahead of the select, so any prefix the builder returns is kept
        // in place.
        SqlPart q = sums.with;
        q += SqlPart(QStringLiteral("select spxx.商品编码, ") + UnitCostCascade(sums.aliases) + QStringLiteral(" as 单件成本, ")
                     + UnitCostFallback(sums.aliases) + QStringLiteral(" as fb, ") + StockOnHand(sums.aliases)
                     + QStringLiteral(" as 当前库存数, ") + PeriodEndStock(sums.aliases) + QStringLiteral(" as 库存数"));
        q += sums.from;
        q += QStringLiteral(" where (1=1)");
        jet::Dataset ds(&db());
        ds.setSql(q.sql, q.params);
        ds.open();
        std::map<QString, Figures> out;
        for (int r = 0; r < ds.recordCount(); ++r) {
            // A NULL code is keyed as "NULL" so that it still lands in the map.
            const QString code = ds.isNull(r, 0) ? QStringLiteral("NULL") : ds.text(r, 0);
            // spxx has one row per key tuple. A second row for the same code would mean the union
            // or one of the joins multiplied rows.
            EXPECT_EQ(out.count(code), 0u) << "product listed twice: " << code.toStdString();
            out[code] = {ds.value(r, 1), ds.value(r, 2), ds.value(r, 3), ds.value(r, 4)};
        }
        return out;
    }

    static PeriodFilterSet june2014()
    {
        PeriodControls c;
        c.periodText = QStringLiteral("6");
        c.yearText = QStringLiteral("2014");
        // Kind 1 is the month period: the month is read from periodText and the year from
        // yearText.
        return PeriodFilterSet(1, c);
    }
};

// Dates around the month period June 2014.
const char* const kBefore = "2014-05-10";
// A time of day inside the month. kBefore falls before 2014-06-01 and kAfter after 2014-06-30.
const char* const kIn = "2014-06-15 09:30:00";
const char* const kAfter = "2014-07-10";

// ------------------------------------------------------------- unit-cost rule

struct CostCase {
    const char* code;
    double cost;       // cascade for June 2014
    double fallback;   // all-time part alone
    double onHand;     // all purchases - all sales
    double periodEnd;  // purchases - sales up to 2014-06-30
};

TEST_F(StockSqlTest, UnitCostCascadeTakesTheFirstStepThatHolds)
{
    // Sold, never bought: cost 0 everywhere, stock negative.
    sell("soldonly", 3, 30, kIn);
    // Step 1: period purchases 10 for 50 cover the period sales 8.
    buy("p1", 10, 50, kIn);
    // Outside the period, this row counts only for the fallback: 20 for 350 gives 17.5. Stock on
    // hand is 20 - 8 = 12.
    buy("p1", 10, 300, kBefore);
    sell("p1", 8, 120, kIn);
    // Step 1 on the boundary: P1 equal to S1 is not less.
    buy("p1eq", 8, 40, kIn);
    // Outside the period, it moves only the fallback, to 10 for 140, while step 1 keeps 40 / 8 =
    // 5.
    buy("p1eq", 2, 100, kBefore);
    sell("p1eq", 8, 99, kIn);
    // Step 2: P1 5 < S1 8, purchases to the period end 20 for 80.
    buy("p2", 15, 55, kBefore);
    buy("p2", 5, 25, kIn);
    // After the period end, so it is outside step 2's 15 + 5 = 20 for 80. It is inside the
    // fallback's 120 for 1080 and in stock on hand, 120 - 9 = 111.
    buy("p2", 100, 1000, kAfter);
    sell("p2", 8, 100, kIn);
    sell("p2", 1, 10, kAfter);
    // Step 2 when the period's purchases net to 0 (bought and returned).
    buy("p1zero", 5, 25, kIn);
    // The return nets P1 to 0 for -5, so step 2 takes the purchases up to the period end: 10 for
    // 25.
    buy("p1zero", -5, -30, kIn);
    buy("p1zero", 10, 30, kBefore);
    sell("p1zero", 1, 9, kIn);
    // Step 3: P1 5 and P2 6 both below S1 8; all-time 30 for 90.
    buy("all", 1, 5, kBefore);
    buy("all", 5, 25, kIn);
    // Bought after the period, so only the all-time step sees it: 1 + 5 + 24 = 30 for 90.
    // Period-end stock is 6 - 8 = -2.
    buy("all", 24, 60, kAfter);
    sell("all", 8, 80, kIn);
    // Step 1 with a customer return only in the period (S1 = -3 < P1).
    buy("ret", 2, 10, kIn);
    buy("ret", 8, 16, kBefore);
    // A negative sale is a customer return. S1 = -3 is below P1 = 2, so step 1 gives 10 / 2.
    sell("ret", -3, -36, kIn);
    // Step 4: every purchase returned (A = 0): average of the positive rows 90/15.
    buy("zeroA", 10, 70, kAfter);
    buy("zeroA", 5, 20, kAfter);
    // The quantities net to 0, so the cost comes from the positive rows alone, the Yprk3 sum: 15
    // for 90.
    buy("zeroA", -15, -100, kAfter);
    // No sales and no purchases in the period: step 2 ...
    buy("quiet2", 4, 8, kBefore);
    // This row is outside step 2 but counts on hand: 4 + 6 = 10 for 38. For quiet3, nothing is
    // bought up to the period end, so step 3 takes all purchases, 3 for 12, and period-end stock
    // is 0.
    buy("quiet2", 6, 30, kAfter);
    // ... and step 3 when nothing was bought up to the period end.
    buy("quiet3", 3, 12, kAfter);
    // S1 NULL: step 1 on P1 alone.
    buy("nosale", 4, 8, kIn);
    // With no sales S1 is NULL and step 1 takes P1, 4 for 8. The older row only moves the
    // fallback, to 108 / 5.
    buy("nosale", 1, 100, kBefore);

    // Expected values are written as quotients so each traces back to the rows above. soldonly has
    // no purchases, so every cost is 0 and both stock figures are -3.
    const CostCase cases[] = {
        {"soldonly", 0, 0, -3, -3},
        {"p1", 50.0 / 10, 350.0 / 20, 12, 12},
        {"p1eq", 40.0 / 8, 140.0 / 10, 2, 2},
        {"p2", 80.0 / 20, 1080.0 / 120, 111, 12},
        {"p1zero", 25.0 / 10, 25.0 / 10, 9, 9},
        {"all", 90.0 / 30, 90.0 / 30, 22, -2},
        {"ret", 10.0 / 2, 26.0 / 10, 13, 13},
        {"zeroA", 90.0 / 15, 90.0 / 15, 0, 0},
        {"quiet2", 8.0 / 4, 38.0 / 10, 10, 4},
        {"quiet3", 12.0 / 3, 12.0 / 3, 3, 0},
        {"nosale", 8.0 / 4, 108.0 / 5, 5, 5},
    };
    const auto got = figures(june2014());
    // Eleven products were written, and each must come back once with nothing extra.
    EXPECT_EQ(got.size(), std::size(cases));
    for (const CostCase& c : cases) {
        SCOPED_TRACE(c.code);
        const auto it = got.find(QString::fromUtf8(c.code));
        ASSERT_NE(it, got.end());
        EXPECT_DOUBLE_EQ(it->second.cost.toDouble(), c.cost);
        EXPECT_DOUBLE_EQ(it->second.fallback.toDouble(), c.fallback);
        EXPECT_DOUBLE_EQ(it->second.onHand.toDouble(), c.onHand);
        EXPECT_DOUBLE_EQ(it->second.periodEnd.toDouble(), c.periodEnd);
    }
}

TEST_F(StockSqlTest, ANullKeyColumnMatchesNoSum)
{
    // A NULL spec: the union still lists the tuple, but no sum's join equality holds on it, so
    // every sum column is NULL.
    buy("nk", 5, 50, kIn, QVariant());
    buy("nk", 7, 70, kBefore, QVariant());
    sell("nk", 2, 40, kIn, QStringLiteral("乙"), QVariant());
    const auto got = figures(june2014());
    // One product (the two NULL specs are one tuple of the union), every sum NULL.
    ASSERT_EQ(got.size(), 1u);
    const Figures& f = got.at(QStringLiteral("nk"));
    // The cost comes back as 0 rather than NULL for such a product.
    EXPECT_EQ(f.cost.toDouble(), 0.0);
    EXPECT_FALSE(f.cost.isNull());
    EXPECT_EQ(f.fallback.toDouble(), 0.0);
    EXPECT_EQ(f.onHand.toDouble(), 0.0);
    EXPECT_EQ(f.periodEnd.toDouble(), 0.0);
}

TEST_F(StockSqlTest, PersonFilterNarrowsThePeriodSalesTheRuleComparesWith)
{
    // P1 5 for 25; all sales 8, the customer 甲's 4; before the period 15 for 15.
    buy("x", 5, 25, kIn);
    // P1 is 5 for 25. This earlier row brings purchases up to the period end to 20 for 40.
    buy("x", 15, 15, kBefore);
    sell("x", 4, 40, kIn, QStringLiteral("甲"));
    sell("x", 4, 40, kIn, QStringLiteral("乙"));
    // The customer name goes as a parameter, and the like pattern '%'||?||'%' is built around it
    // in SQL.
    const SqlPart person(QStringLiteral(" and 客户 like '%'||?||'%'"), {QStringLiteral("甲")});
    // With the filter, S1 = 4 is within P1 = 5, so step 1 gives 25 / 5.
    EXPECT_DOUBLE_EQ(figures(june2014(), person).at("x").cost.toDouble(), 25.0 / 5);
    // Without it, S1 = 8 exceeds P1, and step 2 gives 40 / 20. The purchases are never narrowed by
    // person.
    EXPECT_DOUBLE_EQ(figures(june2014()).at("x").cost.toDouble(), 40.0 / 20);
}

// ------------------------------------------------------------- stock figures

TEST_F(StockSqlTest, AllTimePeriodEndStockIsStockOnHandRoundedToFourDecimals)
{
    // Stock on hand keeps three decimals, 1.235, while period-end stock keeps four, 1.2346.
    buy("a", 1.23456, 10, kBefore);
    // Jet rounds an exact half to even: 0.0125 gives 0.012 at 3 decimals, not 0.013.
    buy("half", 0.0125, 1, kAfter);
    // Bought in June and sold after it. The default PeriodFilterSet covers all time, so both
    // figures are 2 - 4.5 = -2.5.
    buy("neg", 2, 2, kIn);
    sell("neg", 4.5, 9, kAfter);
    const auto got = figures(PeriodFilterSet());
    EXPECT_DOUBLE_EQ(got.at("a").onHand.toDouble(), 1.235);
    EXPECT_DOUBLE_EQ(got.at("a").periodEnd.toDouble(), 1.2346);
    EXPECT_DOUBLE_EQ(got.at("half").onHand.toDouble(), 0.012);
    EXPECT_DOUBLE_EQ(got.at("half").periodEnd.toDouble(), 0.0125);
    EXPECT_DOUBLE_EQ(got.at("neg").onHand.toDouble(), -2.5);
    EXPECT_DOUBLE_EQ(got.at("neg").periodEnd.toDouble(), -2.5);
}

TEST_F(StockSqlTest, StockHintForOneCodeAndSpec)
{
    buy("k1", 10, 10, kBefore, QStringLiteral("红"));
    buy("k1", 4, 4, kBefore, QStringLiteral("蓝"));
    // For code k1 with spec 红: 10 - 2.5 = 7.5. For 蓝: 4 - 1 = 3, counted through the upper-case
    // sale.
    sell("k1", 2.5, 9, kIn, QStringLiteral("乙"), QStringLiteral("红"));
    sell("K1", 1, 9, kIn, QStringLiteral("乙"), QStringLiteral("蓝"));  // codes compare without case
    buy("k2", 99, 99, kBefore, QStringLiteral("红"));

    // Returns the 库存数 values as a multiset, so rows are compared without regard to their order.
    auto hint = [](const QString& code, const std::optional<QString>& spec) {
        const SqlPart q = StockHintSql(code, spec);
        jet::Dataset ds(&db());
        ds.setSql(q.sql, q.params);
        ds.open();
        EXPECT_EQ(ds.fieldNames(), QStringList{QStringLiteral("库存数")});
        std::multiset<double> out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out.insert(ds.number(r, 0));
        return out;
    };
    EXPECT_EQ(hint("k1", QStringLiteral("红")), (std::multiset<double>{7.5}));
    EXPECT_EQ(hint("k1", QStringLiteral("蓝")), (std::multiset<double>{3}));
    // With no spec, there is one row per spec of the code. k2 is another code and stays out.
    EXPECT_EQ(hint("k1", std::nullopt), (std::multiset<double>{7.5, 3}));
    // An unknown code gives no rows at all, not a row of zero.
    EXPECT_TRUE(hint("k3", std::nullopt).empty());
}

TEST_F(StockSqlTest, AQuoteInAFilterValueIsOnlyAValue)
{
    buy("A'1", 6, 6, kBefore);
    buy("B", 1, 1, kBefore);
    sell("B", 1, 5, kIn, QStringLiteral("o'neil"));
    // The quote is part of the code value and matches the row bought under A'1.
    const SqlPart q1 = StockHintSql(QStringLiteral("A'1"));
    jet::Dataset ds(&db());
    ds.setSql(q1.sql, q1.params);
    ds.open();
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.number(0, 0), 6.0);

    // If spliced into the text, this would match every row. Passed as a value, it matches no code.
    const SqlPart q2 = StockHintSql(QStringLiteral("x' or '1'='1"));
    ds.setSql(q2.sql, q2.params);
    ds.open();
    EXPECT_EQ(ds.recordCount(), 0);

    // A person filter with a quote still narrows S1 to the one customer.
    const SqlPart person(QStringLiteral(" and 客户 like '%'||?||'%'"), {QStringLiteral("o'n")});
    // B now has P1 = 10 for 30 and S1 = 21, of which 1 comes from the customer the filter matches.
    buy("B", 10, 30, kIn);
    sell("B", 20, 5, kIn, QStringLiteral("乙"));
    // With the filter, S1 = 1 is within P1, so step 1 gives 30 / 10.
    EXPECT_DOUBLE_EQ(figures(june2014(), person).at("B").cost.toDouble(), 30.0 / 10);
    // Without it, S1 = 21 exceeds both P1 = 10 and the 11 bought up to the period end. Purchases
    // to the end and all purchases are both 11 for 31.
    EXPECT_DOUBLE_EQ(figures(june2014()).at("B").cost.toDouble(), 31.0 / 11);

    PeriodControls c;
    c.periodText = QStringLiteral("6' or '1'='1");
    c.yearText = QStringLiteral("2014");
    // The month box must hold a plain number, so the constructor refuses this text.
    EXPECT_THROW(PeriodFilterSet(1, c), PeriodError);
}

// ------------------------------------------------------------- period filters

struct PeriodCase {
    const char* name;
    int kind;
    PeriodControls controls;
    QString word;
    std::set<QString> inPeriod;  // dates of kDates the period holds
    std::set<QString> toEnd;     // dates up to the period end
};

// ISO date texts sort as they compare, so upTo can select dates with a plain string comparison.
// The times at the day and month edges test where each bound falls.
const QStringList kDates = {
    "2013-06-15", "2013-12-31", "2014-01-01", "2014-03-04", "2014-03-05",
    "2014-03-05 23:59:59", "2014-03-06", "2014-03-06 00:00:00", "2014-05-31",
    "2014-06-01", "2014-06-30 18:00:00", "2014-07-01", "2014-11-30",
    "2014-12-31 10:00:00", "2015-01-01", "2015-01-01 00:00:01",
};

std::vector<PeriodCase> periodCases()
{
    const std::set<QString> all(kDates.begin(), kDates.end());
    auto upTo = [&](const QString& bound) {  // every date before bound
        std::set<QString> s;
        for (const QString& d : kDates)
            if (d < bound) s.insert(d);
        return s;
    };
    PeriodControls day;
    day.day = QDate(2014, 3, 5);
    PeriodControls june;
    june.periodText = "6";
    june.yearText = "2014";
    PeriodControls juneZero = june;
    // A leading space and zero still parse as month 6, and the period word keeps the text as
    // typed.
    juneZero.periodText = " 06";
    PeriodControls dec;
    dec.periodText = "12";
    dec.yearText = "2014";
    PeriodControls year;
    year.periodText = "2014";
    year.yearText = "1999";  // the year box plays no part in kind 2
    PeriodControls range;
    range.from = QDate(2014, 3, 5);
    // The range takes in its whole last day: 2014-06-30 18:00:00 is inside.
    range.to = QDate(2014, 6, 30);

    // Each end bound is exclusive at the start of the next day: "2014-03-06 00:00:00" is outside
    // the day 2014-03-05, and "2015-01-01" is outside December.
    return {
        {"day", 0, day, "日期", {"2014-03-05", "2014-03-05 23:59:59"}, upTo("2014-03-06")},
        {"june", 1, june, "6月", {"2014-06-01", "2014-06-30 18:00:00"}, upTo("2014-07-01")},
        {"june as 06", 1, juneZero, " 06月", {"2014-06-01", "2014-06-30 18:00:00"},
         upTo("2014-07-01")},
        {"december", 1, dec, "12月", {"2014-12-31 10:00:00"}, upTo("2015-01-01")},
        {"year", 2, year, "2014年",
         {"2014-01-01", "2014-03-04", "2014-03-05", "2014-03-05 23:59:59", "2014-03-06",
          "2014-03-06 00:00:00", "2014-05-31", "2014-06-01", "2014-06-30 18:00:00",
          "2014-07-01", "2014-11-30", "2014-12-31 10:00:00"},
         upTo("2015-01-01")},
        {"range", 3, range, "时间段",
         {"2014-03-05", "2014-03-05 23:59:59", "2014-03-06", "2014-03-06 00:00:00",
          "2014-05-31", "2014-06-01", "2014-06-30 18:00:00"},
         upTo("2014-07-01")},
        {"all", 4, PeriodControls(), "所有时间", all, all},
    };
}

TEST_F(StockSqlTest, PeriodFilterSetSelectsTheRowsOfEachKind)
{
    for (const QString& d : kDates) {
        // Every date gets one purchase and one sale, so each filter can be read back as a set of
        // dates.
        buy("p", 1, 1, d);
        sell("p", 1, 1, d);
    }
    buy("p", 1, 1, QVariant());  // a row without a date is only in "all"
    sell("p", 1, 1, QVariant());

    auto dates = [](const QString& table, const QString& col, const SqlPart& filter) {
        jet::Dataset ds(&db());
        // Filters are appended after "where (1=1)", so each begins with a conjunction and carries
        // its own parameters.
        ds.setSql(QStringLiteral("select %1 from %2 where (1=1)").arg(col, table) + filter.sql,
                  filter.params);
        ds.open();
        std::set<QString> out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out.insert(ds.isNull(r, 0) ? QStringLiteral("NULL") : ds.text(r, 0));
        return out;
    };
    for (PeriodCase c : periodCases()) {
        SCOPED_TRACE(c.name);
        const PeriodFilterSet p(c.kind, c.controls);
        EXPECT_EQ(static_cast<int>(p.kind()), c.kind);
        EXPECT_EQ(p.periodWord(), c.word);
        // Only kind 4 has no date condition, so only it takes in the rows without a date.
        if (c.kind == 4) {
            c.inPeriod.insert("NULL");
            c.toEnd.insert("NULL");
        }
        EXPECT_EQ(dates("yprk", "入库日期", p.purchasesInPeriod()), c.inPeriod);
        EXPECT_EQ(dates("yprk", "入库日期", p.purchasesToPeriodEnd()), c.toEnd);
        EXPECT_EQ(dates("ypck", "出库日期", p.salesInPeriod()), c.inPeriod);
        EXPECT_EQ(dates("ypck", "出库日期", p.salesToPeriodEnd()), c.toEnd);
        // No value of the period is ever part of the text.
        for (const SqlPart& f : {p.purchasesInPeriod(), p.purchasesToPeriodEnd(),
                                 p.salesInPeriod(), p.salesToPeriodEnd()}) {
            EXPECT_FALSE(f.sql.contains("2014")) << f.sql.toStdString();
            // Each ? must have exactly one value.
            EXPECT_EQ(f.sql.count('?'), f.params.size());
        }
    }
}

TEST(PeriodFilterSetRefuses, ValuesThatMakeNoPeriod)
{
    struct Bad {
        const char* name;
        int kind;
        PeriodControls c;
    };
    auto month = [](const char* m, const char* y) {
        PeriodControls c;
        c.periodText = QString::fromUtf8(m);
        c.yearText = QString::fromUtf8(y);
        return c;
    };
    // Each case must throw PeriodError from the constructor: a bad month or year text, no day, a
    // range with no end, or a kind outside 0 to 4.
    const Bad bad[] = {
        {"month not a number", 1, month("六", "2014")},
        {"month empty", 1, month("", "2014")},
        {"month 13", 1, month("13", "2014")},
        {"month 0", 1, month("0", "2014")},
        {"month with a fraction", 1, month("6.5", "2014")},
        {"year not a number", 1, month("6", "20x4")},
        {"year of kind 2 empty", 2, month("", "2014")},
        {"year of kind 2 not a number", 2, month("2014年", "2014")},
        {"no day", 0, PeriodControls()},
        {"no range end", 3, [] { PeriodControls c; c.from = QDate(2014, 1, 1); return c; }()},
        {"kind 5", 5, PeriodControls()},
        {"kind -1", -1, PeriodControls()},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_THROW(PeriodFilterSet(b.kind, b.c), PeriodError);
    }
}

TEST(SqlPartTest, AppendingKeepsTextAndValuesInOrder)
{
    SqlPart a(QStringLiteral("a=?"), {1});
    a += SqlPart(QStringLiteral(" and b=?"), {2});
    const SqlPart c = a + SqlPart(QStringLiteral(" and c=? and d=?"), {3, 4});
    EXPECT_EQ(c.sql, QStringLiteral("a=? and b=? and c=? and d=?"));
    EXPECT_EQ(c.params, (QVariantList{1, 2, 3, 4}));
    // + leaves its left operand unchanged, unlike +=.
    EXPECT_EQ(a.params, (QVariantList{1, 2}));
}

}  // namespace
