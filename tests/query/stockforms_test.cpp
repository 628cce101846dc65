// The stock and profit list with its sums in one grouped pass per table gives
// the same rows, to the last bit, as the clause-by-clause form with one
// sub-query per sum, on a shop that reaches every step of the unit-cost rule,
// for every period kind and panel filter.
#include "query/stocklist.h"
#include "stockreference.h"
#include "tests/common/shopdb_fixture.h"

#include <string>
#include <vector>

using namespace query;

namespace {

// Builds a shop of purchases in ypRk and sales in ypck, with one product for each step of the
// unit-cost rule and rows with NULL, missing or boundary dates.
class StockForms : public ShopDbTest {
protected:
    void SetUp() override
    {
        ShopDbTest::SetUp();
        // code, quantity, amount, date; negative: a return.
        const struct {
            // spec, qty and amount are QVariant so that a row can store NULL; a null date pointer
            // stores NULL, while "" stores an empty text.
            const char* code;
            QVariant spec;
            QVariant qty;
            QVariant amount;
            const char* date;
        } bought[] = {
            {"A", "s", 10, 100, "2014-06-02"},                                      // step 1: June covers June's sales
            {"B", "s", 10, 50, "2014-05-10"}, {"B", "s", 1, 12, "2014-06-03"},      // step 2: to the month end
            {"C", "s", 10, 90, "2014-07-01"},                                       // step 3: all time
            {"D", "s", 5, 50, "2014-03-01"}, {"D", "s", -5, -50, "2014-04-01"},     // step 4: positive buys only
            {"E", "s", -2, -30, "2014-06-05"},                                      // step 5: only returned
            {"G", "s", 3, 33.3, "2014-06-30 23:59:59"},                             // bought, never sold
            {"H", QVariant(), 4, 41, "2014-06-15"},                                 // no spec
            {"I", "s", QVariant(), 7, "2014-06-15"}, {"I", "s", 2, QVariant(), "2014-06-16"},
            {"A", "s", 0.1, 0.7, "2014-06-15 10:00:00"}, {"A", "s", 0.2, 1.9, "2014-06-20"},
            // Both sides of two new years.
            {"J", "s", 6, 30, "2013-12-31 23:59:59"}, {"J", "s", 2, 14, "2014-01-01"},
            {"J", "s", 5, 45, "2014-12-31"},          {"J", "s", -1, -9, "2015-01-01"},
            // Without a date, and with an empty one.
            {"K", "s", 3, 6, nullptr}, {"K", "s", 2, 8, "2014-06-10"}, {"L", "s", 1, 5, ""}, {"L", "s", 4, 8, "2014-05-01"},
        };
        // Name and code are both the letter, the class is always 类 and the unit price is 1, so
        // only the listed columns vary.
        for (const auto& b : bought)
            db().execute(QStringLiteral("insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库数量,合计,入库日期,"
                                        "入库单价) values ('类',?,?,?,?,?,?,1)"),
                         {QString::fromLatin1(b.code), b.spec, QString::fromLatin1(b.code), b.qty, b.amount,
                          b.date ? QVariant(QString::fromLatin1(b.date)) : QVariant()});
        const struct {
            const char* code;
            QVariant spec;
            // Sales quantities and amounts are never NULL here; only spec can be, for product H. F
            // is sold without ever being bought.
            double qty;
            double amount;
            const char* date;
            const char* customer;
            const char* seller;
        } sold[] = {
            {"A", "s", 4, 80, "2014-06-15 09:30:00", "乙", "李四"}, {"A", "s", -1, -20, "2014-06-16", "乙", "李四"},
            {"B", "s", 5, 90, "2014-06-15", "丙", "王五"},         {"C", "s", 3, 45, "2014-06-01", "乙", "王五"},
            {"D", "s", 1, 20, "2014-06-15", "丙", "李四"},         {"E", "s", 1, 15, "2014-06-15", "乙", "李四"},
            {"F", "s", 2, 50, "2014-06-15", "丁", "李四"},         {"H", QVariant(), 1, 13, "2014-06-15", "乙", "王五"},
            {"A", "s", 1, 21, "2013-12-31 23:00:00", "丙", "王五"}, {"C", "s", 1, 16, "2014-07-02", "乙", "李四"},
            {"J", "s", 3, 33, "2014-01-01 00:00:00", "乙", "李四"}, {"J", "s", 7, 77, "2014-12-31 23:59:59", "丙", "王五"},
            {"J", "s", -2, -22, "2015-01-01", "丙", "王五"},       {"J", "s", 4, 40, "2013-12-31", "乙", "李四"},
            {"K", "s", 1, 9, nullptr, "乙", "李四"},                {"K", "s", 1, 7, "2014-06-11", "乙", "李四"},
            {"L", "s", 2, 9, "", "丙", "王五"},                     {"L", "s", 1, 3, "2014-06-12", "丙", "王五"},
        };
        for (const auto& s : sold)
            db().execute(QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库数量,合计,出库日期,客户,"
                                        "出库人,出库单价) values ('类',?,?,?,?,?,?,?,?,1)"),
                         {QString::fromLatin1(s.code), s.spec, QString::fromLatin1(s.code), s.qty, s.amount,
                          s.date ? QVariant(QString::fromLatin1(s.date)) : QVariant(), QString::fromUtf8(s.customer),
                          QString::fromUtf8(s.seller)});
    }

    // Every cell of the statement's rows, NULL apart from any value.
    static std::vector<QVariantList> rows(const SqlPart& q)
    {
        jet::Dataset ds(&db());
        ds.setSql(q.sql, q.params);
        ds.open();
        std::vector<QVariantList> out;
        // Walks rows and columns by index. A NULL cell becomes an invalid QVariant, so NULL and 0
        // compare unequal between the two forms.
        for (int r = 0; r < ds.recordCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < ds.fieldCount(); ++c)
                row << (ds.isNull(r, c) ? QVariant() : ds.value(r, c));
            out.push_back(row);
        }
        return out;
    }
};

// Builds a period of the given kind on 2014-06-15 with a span from June 1 to June 20. Kind 2 takes
// the year text as its period text, and every other kind takes the month.
PeriodFilterSet period(int kind, const char* month = "6", const char* year = "2014")
{
    PeriodControls c;
    c.day = QDate(2014, 6, 15);
    c.periodText = QString::fromLatin1(kind == 2 ? year : month);
    c.yearText = QString::fromLatin1(year);
    c.from = QDate(2014, 6, 1);
    c.to = QDate(2014, 6, 20);
    return PeriodFilterSet(kind, c);
}

// Every kind, and the months on both sides of the new years.
std::vector<std::pair<std::string, PeriodFilterSet>> periods()
{
    // Five kinds for June 2014, plus four month periods on both sides of the two new years: nine
    // in all.
    std::vector<std::pair<std::string, PeriodFilterSet>> out;
    for (int kind : {0, 1, 2, 3, 4})
        out.push_back({"kind " + std::to_string(kind), period(kind)});
    out.push_back({"December 2014", period(1, "12", "2014")});
    out.push_back({"January 2014", period(1, "1", "2014")});
    out.push_back({"January 2015", period(1, "1", "2015")});
    out.push_back({"December 2013", period(1, "12", "2013")});
    return out;
}

TEST_F(StockForms, OnePassGivesTheRowsOfOneSubqueryPerSum)
{
    // Six panel states, from the empty panel to ticked stock boxes, each compared under every
    // period.
    std::vector<std::pair<const char*, StockListFilters>> filters;
    filters.push_back({"empty panel", {}});
    StockListFilters all;
    all.allProducts = true;
    filters.push_back({"all products", all});
    StockListFilters customer;
    customer.customer = QStringLiteral("乙");
    filters.push_back({"customer", customer});
    StockListFilters seller;
    seller.seller = QStringLiteral("李四");
    seller.customer = QStringLiteral("丙");
    filters.push_back({"customer and seller", seller});
    StockListFilters product;
    product.productCode = QStringLiteral("A");
    filters.push_back({"product code", product});
    StockListFilters levels;
    levels.stockLevels = {true, false, true};
    filters.push_back({"stock above and below zero", levels});

    // Rows of the shop as set up, then with no sales, then with no rows at all.
    const char* const stages[] = {"whole shop", "no sales", "empty tables"};
    // Stages run in order and the deletions stay. "no sales" empties ypck, then "empty tables"
    // empties ypRk too, so that stage runs with both tables empty.
    for (const char* stage : stages) {
        if (std::string(stage) == "no sales")
            db().execute(QStringLiteral("delete from ypck"));
        if (std::string(stage) == "empty tables")
            db().execute(QStringLiteral("delete from ypRk"));
        int compared = 0;
        for (const auto& [periodName, p] : periods()) {
            for (const auto& [name, f] : filters) {
                for (StockListView view : {StockListView::Stock, StockListView::Profit}) {
                    // Compares the one-pass statement with the reference built from
                    // reference::StockSums, using the list's sums, the same period and the person
                    // filter of the same panel.
                    const auto onePass = rows(StockListSql(view, p, f));
                    const auto reference =
                        rows(StockListSql(view, f, reference::StockSums(StockListSums(), p, StockPersonFilter(f))));
                    EXPECT_EQ(onePass, reference)
                        << stage << ", " << periodName << ", " << name << ", view " << int(view);
                    // Each stage makes 9 periods × 6 filters × 2 views = 108 comparisons; only
                    // those that return rows count toward the check below.
                    compared += onePass.empty() ? 0 : 1;
                }
            }
        }
        // The fixture lists products under most combinations; equal empty lists prove little.
        if (std::string(stage) == "empty tables")
            EXPECT_EQ(compared, 0);
        else
            EXPECT_GT(compared, 50) << stage;
    }
}

TEST_F(StockForms, StockHintMatchesTheAllTimeStockOfTheList)
{
    // The codes include F, which is sold but never bought, and "none", which has no rows at all,
    // so the hint must also match on an empty result.
    for (const char* code : {"A", "B", "D", "E", "F", "H", "I", "none"}) {
        const auto hint = rows(StockHintSql(QString::fromLatin1(code)));
        // Uses only purchase and sale sums with no period, so the reference stock is the all-time
        // one.
        const SqlPart ref = reference::StockSums({StockSum::Yprk, StockSum::Ypck}).from;
        // Selects the stock on hand as 库存数 from the reference's tables, with the code bound as a
        // parameter rather than written into the text.
        const auto expected = rows(SqlPart(QStringLiteral("select") + StockOnHand() + QStringLiteral(" as 库存数"))
                                   + ref + SqlPart(QStringLiteral(" where spxx.商品编码 = ?"), {QString::fromLatin1(code)}));
        EXPECT_EQ(hint, expected) << code;
    }
}

}  // namespace
