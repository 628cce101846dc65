// The statement of the stock and product-profit list on a real database: which
// products each filter combination lists, the stock-level boxes, the margin
// texts, the columns of each view and bound panel texts.
#include "query/stocklist.h"

#include "tests/common/shopdb_fixture.h"

#include <map>
#include <set>

using namespace query;

namespace {

class StockListTest : public ShopDbTest {
protected:
    // A product is class / name "n" / spec "s" / code; a purchase (negative: a return).
    static void buy(const QVariant& code, double qty, double total, const QString& date,
                    const QVariant& cls = QStringLiteral("c"))
    {
        db().execute(QStringLiteral("insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库数量,合计,入库日期) "
                                    "values (?,'n','s',?,?,?,?)"),
                     {cls, code, qty, total, date});
    }
    static void sell(const QVariant& code, double qty, double total, const QString& date,
                     const QString& customer = QStringLiteral("乙"), const QString& seller = QStringLiteral("李四"),
                     const QVariant& cls = QStringLiteral("c"))
    {
        db().execute(QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库数量,合计,出库日期,客户,"
                                    "出库人) values (?,'n','s',?,?,?,?,?,?)"),
                     {cls, code, qty, total, date, customer, seller});
    }

    static PeriodFilterSet june2014()
    {
        PeriodControls c;
        c.periodText = QStringLiteral("6");
        c.yearText = QStringLiteral("2014");
        return PeriodFilterSet(1, c);
    }

    // Runs the list and returns the dataset (owned by the test).
    std::unique_ptr<jet::Dataset> list(StockListView view, const StockListFilters& f,
                                       const PeriodFilterSet& period = june2014())
    {
        const SqlPart q = StockListSql(view, period, f);
        EXPECT_EQ(q.sql.count(QLatin1Char('?')), q.params.size());
        return open(q);
    }

    // Codes of the listed products ("NULL" for a NULL code), in list order.
    QStringList codes(const StockListFilters& f, StockListView view = StockListView::Profit)
    {
        auto ds = list(view, f);
        QStringList out;
        const int col = ds->fieldIndex(QStringLiteral("商品编码"));
        for (int r = 0; r < ds->recordCount(); ++r)
            out << (ds->isNull(r, col) ? QStringLiteral("NULL") : ds->text(r, col));
        return out;
    }
};

const QString kBefore = QStringLiteral("2014-05-10");
const QString kIn = QStringLiteral("2014-06-15");

// ------------------------------------------------------------- stock-level boxes

TEST_F(StockListTest, StockBoxesSelectByStockOnHandRoundedToThreeDecimals)
{
    // Stocks 5, 0, -2 and 0.0004 (which rounds to 0); all bought before June, so
    // no product moved in the period.
    buy("five", 5, 50, kBefore);
    buy("zero", 3, 30, kBefore);
    sell("zero", 3, 60, kBefore);
    sell("minus", 2, 20, kBefore);
    buy("tiny", 1.0004, 10, kBefore);
    sell("tiny", 1, 20, kBefore);

    struct Case {
        const char* name;
        std::array<bool, 3> boxes;
        QStringList listed;  // in key order
    };
    const Case cases[] = {
        {"none ticked: no movement in June, nothing listed", {false, false, false}, {}},
        {"greater than zero", {true, false, false}, {"five"}},
        {"equal to zero", {false, true, false}, {"tiny", "zero"}},
        {"less than zero", {false, false, true}, {"minus"}},
        {"above and below", {true, false, true}, {"five", "minus"}},
        {"all three: every product", {true, true, true}, {"five", "minus", "tiny", "zero"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StockListFilters f;
        f.stockLevels = c.boxes;
        EXPECT_EQ(codes(f), c.listed);
    }
}

// ------------------------------------------------------------- filter composition

TEST_F(StockListTest, FilterCompositionDecidesWhichProductsAreListed)
{
    buy("moved", 4, 40, kIn);                                   // bought in June
    buy("sold", 10, 50, kBefore);
    sell("sold", 2, 30, kIn, QStringLiteral("甲"), QStringLiteral("张三"));  // sold in June to 甲 by 张三
    buy("quiet", 7, 70, kBefore);                               // no movement in June
    buy("other", 1, 1, kBefore, QStringLiteral("z"));            // another class, sold in June by 李四
    sell("other", 1, 9, kIn, QStringLiteral("丙"), QStringLiteral("李四"), QStringLiteral("z"));
    buy("nullclass", 3, 3, kIn, QVariant());                    // a NULL key column

    struct Case {
        const char* name;
        StockListFilters f;
        QStringList listed;  // in key order (class c before z, a NULL class first)
    };
    auto filters = [](auto set) {
        StockListFilters f;
        set(f);
        return f;
    };
    const Case cases[] = {
        {"no filter: products that moved in the period", {}, {"moved", "sold", "other"}},
        {"a product text lists matching products with or without movement",
         filters([](StockListFilters& f) { f.productClass = QStringLiteral("c"); }),
         {"moved", "quiet", "sold"}},
        {"a blank product text is a text: no movement filter, contains blank",
         filters([](StockListFilters& f) { f.productSpec = QStringLiteral(" "); }),
         {"moved", "quiet", "sold", "other"}},
        {"a customer lists products sold to them in the period",
         filters([](StockListFilters& f) { f.customer = QStringLiteral(" 甲 "); }), {"sold"}},
        {"a seller lists products they sold in the period",
         filters([](StockListFilters& f) { f.seller = QStringLiteral("李"); }), {"other"}},
        {"customer and product text together",
         filters([](StockListFilters& f) {
             f.customer = QStringLiteral("甲");
             f.productCode = QStringLiteral("o");
         }),
         {"sold"}},
        {"a ticked stock box drops the movement filter",
         filters([](StockListFilters& f) { f.stockLevels = {true, false, false}; }),
         {"moved", "quiet", "sold"}},
        {"a ticked box keeps the person filter on the period's sales only",
         filters([](StockListFilters& f) {
             f.stockLevels = {true, true, true};
             f.customer = QStringLiteral("甲");
         }),
         {"moved", "quiet", "sold", "other"}},
        {"all-products mode lists every product, NULL keys too",
         filters([](StockListFilters& f) {
             f.allProducts = true;
             f.customer = QStringLiteral("甲");
             f.productClass = QStringLiteral("x");
             f.stockLevels = {false, false, true};
         }),
         {"nullclass", "moved", "quiet", "sold", "other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codes(c.f), c.listed);
    }
}

TEST_F(StockListTest, CustomerFilterNarrowsThePeriodSalesAndTheirCost)
{
    // P1 5 for 25; June sales 8 (甲 4, 乙 4); before June 15 for 15.
    buy("x", 5, 25, kIn);
    buy("x", 15, 15, kBefore);
    sell("x", 4, 40, kIn, QStringLiteral("甲"));
    sell("x", 4, 48, kIn, QStringLiteral("乙"));

    StockListFilters f;
    f.customer = QStringLiteral("甲");
    auto ds = list(StockListView::Profit, f);
    ASSERT_EQ(ds->recordCount(), 1);
    // 甲's 4 do not exceed P1 5: cost 25/5 = 5, cost of sales 20, profit 40 - 20.
    EXPECT_DOUBLE_EQ(ds->fieldByName("出货数量").asFloat(), 4);
    EXPECT_DOUBLE_EQ(ds->fieldByName("单件成本").asFloat(), 5);
    EXPECT_DOUBLE_EQ(ds->fieldByName("销售成本").asFloat(), 20);
    EXPECT_DOUBLE_EQ(ds->fieldByName("利润").asFloat(), 20);
    // Without it all 8 exceed P1: cost 40/20 = 2 up to the period end, profit 88 - 16.
    ds = list(StockListView::Profit, {});
    EXPECT_DOUBLE_EQ(ds->fieldByName("单件成本").asFloat(), 2);
    EXPECT_DOUBLE_EQ(ds->fieldByName("利润").asFloat(), 72);
    EXPECT_EQ(StockPersonText(f), QStringLiteral("甲"));
}

TEST(StockListText, PersonTextIsCustomerThenSellerTrimmedWithoutSeparator)
{
    StockListFilters f;
    f.customer = QStringLiteral(" 甲 ");
    f.seller = QStringLiteral("张三 ");
    EXPECT_EQ(StockPersonText(f), QStringLiteral("甲张三"));
    f.allProducts = true;
    EXPECT_EQ(StockPersonText(f), QString());
}

// ------------------------------------------------------------- margin texts

TEST_F(StockListTest, MarginIsJetStrOfTheAllTimeProfitShareWithAPercentSign)
{
    buy("forty", 10, 60, kBefore);
    sell("forty", 10, 100, kIn);    // cost 60 of sales 100: 40%
    buy("eighth", 8, 70, kBefore);
    sell("eighth", 8, 80, kIn);     // profit 10 of 80: 0.125 -> 12.5%
    buy("loss", 5, 60, kBefore);
    sell("loss", 5, 50, kIn);       // loss 10 of 50: -20%
    buy("never", 5, 60, kBefore);   // never sold: NULL
    buy("free", 5, 60, kBefore);
    sell("free", 1, 0, kIn);        // sales amount 0: 0 with its blank
    buy("back", 4, 40, kBefore);
    sell("back", 2, 30, kBefore);
    sell("back", -2, -30, kIn);     // sold and taken back: quantity 0, amount 0

    StockListFilters all;
    all.allProducts = true;
    auto ds = list(StockListView::Profit, all);
    std::map<QString, QVariant> margin;
    for (int r = 0; r < ds->recordCount(); ++r)
        margin[ds->text(r, ds->fieldIndex("商品编码"))] = ds->value(r, ds->fieldIndex("利润率"));
    EXPECT_EQ(margin.at("forty").toString(), QStringLiteral(" 40%"));
    EXPECT_EQ(margin.at("eighth").toString(), QStringLiteral(" 12.5%"));
    EXPECT_EQ(margin.at("loss").toString(), QStringLiteral("-20%"));
    EXPECT_FALSE(margin.at("never").isValid()) << margin.at("never").toString().toStdString();
    EXPECT_EQ(margin.at("free").toString(), QStringLiteral(" 0%"));
    EXPECT_EQ(margin.at("back").toString(), QStringLiteral(" 0%"));
}

// ------------------------------------------------------------- the two views

TEST_F(StockListTest, StockViewCarriesNoMoneyColumn)
{
    buy("a", 3, 30, kIn);
    sell("a", 1, 50, kIn);
    StockListFilters f;
    const QStringList stock = list(StockListView::Stock, f)->fieldNames();
    EXPECT_EQ(stock, StockListColumns(StockListView::Stock));
    EXPECT_EQ(stock, (QStringList{"商品大类", "商品名称", "商品规格", "商品编码", "累计进货数量", "进货数量", "累计出货数量",
                                  "出货数量", "当前库存数", "库存数"}));
    for (const QString& money : StockListMoneyColumns())
        EXPECT_FALSE(stock.contains(money, Qt::CaseInsensitive)) << money.toStdString();
    // The money columns are in the profit view, in select order.
    const QStringList profit = list(StockListView::Profit, f)->fieldNames();
    EXPECT_EQ(profit, (QStringList{"商品大类", "商品名称", "商品规格", "商品编码", "累计进货数量", "进货数量", "累计进货金额",
                                   "进货金额", "累计出货数量", "出货数量", "累计出货金额", "出货金额", "当前库存数", "库存数",
                                   "当前库存金额", "库存金额", "利润率", "单件成本", "销售成本", "累计销售成本", "累计利润",
                                   "利润"}));
    // The statement of the stock view names no money figure at all.
    const QString sql = StockListSql(StockListView::Stock, june2014(), f).sql;
    for (const char* word : {"利润", "成本", "Str("})
        EXPECT_FALSE(sql.contains(QString::fromUtf8(word))) << word;
    for (const QString& money : StockListMoneyColumns())
        EXPECT_FALSE(sql.contains(QStringLiteral(" as ") + money)) << money.toStdString();
}

// ------------------------------------------------------------- bound texts

TEST_F(StockListTest, PanelTextsAreBoundValues)
{
    buy("q'1", 2, 2, kIn);
    sell("q'1", 1, 5, kIn, QStringLiteral("o'neil"), QStringLiteral("x'y"));
    buy("plain", 2, 2, kIn);

    StockListFilters f;
    f.productCode = QStringLiteral("q'");
    EXPECT_EQ(codes(f), QStringList{"q'1"});
    f.productCode = QStringLiteral("' or '1'='1");
    EXPECT_EQ(codes(f), QStringList{});
    StockListFilters person;
    person.customer = QStringLiteral("o'n");
    person.seller = QStringLiteral("x'");
    EXPECT_EQ(codes(person), QStringList{"q'1"});
    const SqlPart q = StockListSql(StockListView::Profit, june2014(), person);
    EXPECT_FALSE(q.sql.contains(QStringLiteral("o'n")));
    EXPECT_FALSE(q.sql.contains(QStringLiteral("2014")));
}

}  // namespace
