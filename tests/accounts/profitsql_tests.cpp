// The customer profit and employee performance statements on a real shop
// database: the master sums against their detail rows, returns, products
// without a cost, the person filter inside the unit cost, the seller's name,
// and texts that must not change the statements.
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "accounts/profit/profitlists.h"
#include "query/profitsql.h"
#include "tests/common/shopdb_fixture.h"

using query::PeriodControls;
using query::PeriodFilterSet;
using query::ProfitBy;
using query::ProfitFilters;

namespace {

struct Sale {
    const char* spec;  // nullptr: NULL
    const char* code;
    double qty;
    double total;
    const char* customer;  // nullptr: NULL
    const char* seller;
    const char* date;
};

// sum() as SQLite 3.43 and later add: an integer while every value is one, else
// the values as reals with Kahan-Babuska-Neumaier compensation.
struct CompensatedSum {
    double sum, comp;
    qint64 integer;
    qint64 count;
    bool real, overflow;
};

void compensatedStep(sqlite3_context* ctx, int, sqlite3_value** v)
{
    auto* a = static_cast<CompensatedSum*>(sqlite3_aggregate_context(ctx, sizeof(CompensatedSum)));
    const int type = sqlite3_value_numeric_type(v[0]);
    if (!a || type == SQLITE_NULL)
        return;
    ++a->count;
    if (type == SQLITE_INTEGER && __builtin_add_overflow(a->integer, sqlite3_value_int64(v[0]), &a->integer))
        a->overflow = true;
    if (type != SQLITE_INTEGER)
        a->real = true;
    const double x = sqlite3_value_double(v[0]);
    const double t = a->sum + x;
    a->comp += std::fabs(a->sum) >= std::fabs(x) ? (a->sum - t) + x : (x - t) + a->sum;
    a->sum = t;
}

void compensatedFinal(sqlite3_context* ctx)
{
    auto* a = static_cast<CompensatedSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!a || a->count == 0)
        sqlite3_result_null(ctx);
    else if (a->real)
        sqlite3_result_double(ctx, a->sum + a->comp);
    else if (a->overflow)
        sqlite3_result_error(ctx, "integer overflow", -1);
    else
        sqlite3_result_int64(ctx, a->integer);
}

// sum() over the rows in the other order (as another plan reads them), added
// one after the other.
struct ReversedSum {
    std::vector<sqlite3_value*>* values;
};

void reversedStep(sqlite3_context* ctx, int, sqlite3_value** v)
{
    auto* a = static_cast<ReversedSum*>(sqlite3_aggregate_context(ctx, sizeof(ReversedSum)));
    if (!a)
        return;
    if (!a->values)
        a->values = new std::vector<sqlite3_value*>;
    a->values->push_back(sqlite3_value_dup(v[0]));
}

void reversedFinal(sqlite3_context* ctx)
{
    auto* a = static_cast<ReversedSum*>(sqlite3_aggregate_context(ctx, 0));
    qint64 count = 0, integer = 0;
    double real = 0;
    bool approx = false, overflow = false;
    if (a && a->values) {
        for (auto it = a->values->rbegin(); it != a->values->rend(); ++it) {
            const int type = sqlite3_value_numeric_type(*it);
            if (type == SQLITE_NULL)
                continue;
            ++count;
            real += sqlite3_value_double(*it);
            if (type != SQLITE_INTEGER)
                approx = true;
            else if (__builtin_add_overflow(integer, sqlite3_value_int64(*it), &integer))
                overflow = true;
        }
        for (sqlite3_value* x : *a->values)
            sqlite3_value_free(x);
        delete a->values;
    }
    if (count == 0)
        sqlite3_result_null(ctx);
    else if (approx)
        sqlite3_result_double(ctx, real);
    else if (overflow)
        sqlite3_result_error(ctx, "integer overflow", -1);
    else
        sqlite3_result_int64(ctx, integer);
}

// How the statements add their sums while it lives: SQLite's own sum() here,
// or a test sum in its place on the shop's connection.
class Summing {
public:
    enum Kind { BuiltIn, Compensated, Reversed };
    Summing(Kind k, jet::Connection& conn) : kind_(k), conn_(conn), db_(conn.handle())
    {
        if (k == Compensated)
            set(compensatedStep, compensatedFinal);
        else if (k == Reversed)
            set(reversedStep, reversedFinal);
    }
    // A removed function would hide the built-in one: a new connection has it back.
    ~Summing()
    {
        if (kind_ != BuiltIn) {
            conn_.close();
            conn_.open();
        }
    }
    Summing(const Summing&) = delete;
    Summing& operator=(const Summing&) = delete;

private:
    void set(void (*step)(sqlite3_context*, int, sqlite3_value**), void (*final)(sqlite3_context*))
    {
        const int rc = sqlite3_create_function_v2(db_, "sum", 1, SQLITE_UTF8, nullptr, nullptr,
                                                  step, final, nullptr);
        ASSERT_EQ(rc, SQLITE_OK);
    }
    Kind kind_;
    jet::Connection& conn_;
    sqlite3* db_;
};

// The decimals the master grid shows of each summed column: the two rounded
// sums to 3, cost and profit to 2.
const std::map<int, int> kMasterDecimals = {{1, 3}, {2, 3}, {3, 2}, {4, 2}};

// Lists against statements: the same rows in the same order, every key and
// type the same; a real in a column of `decimals` equal at those decimals and
// within 1e-9 of its size (of 1 below 1), every other value exactly.
void expectSameRows(const jet::Dataset& got, const jet::Dataset& want, const std::map<int, int>& decimals = {})
{
    ASSERT_EQ(got.fieldNames(), want.fieldNames());
    ASSERT_EQ(got.recordCount(), want.recordCount());
    for (int r = 0; r < want.recordCount(); ++r)
        for (int c = 0; c < want.fieldCount(); ++c) {
            const QVariant a = got.value(r, c), b = want.value(r, c);
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c << ": " << a.toString().toStdString()
                                            << " against " << b.toString().toStdString());
            ASSERT_EQ(a.typeId(), b.typeId());
            const auto d = decimals.find(c);
            if (d == decimals.end() || b.typeId() != QMetaType::Double) {
                if (b.typeId() == QMetaType::Double)  // to the last bit
                    EXPECT_EQ(QString::number(a.toDouble(), 'g', 17), QString::number(b.toDouble(), 'g', 17));
                else
                    EXPECT_EQ(a, b);
                continue;
            }
            const double x = a.toDouble(), y = b.toDouble();
            EXPECT_LE(std::fabs(x - y), 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)}));
            const QString format = QStringLiteral("#0.") + QString(d->second, QLatin1Char('#'));
            EXPECT_EQ(jet::jetFormat(x, format), jet::jetFormat(y, format));
        }
}

// Each master row against the detail rows of its key: its sums are the
// detail's footers (added as the footers add, ROUND(…, 3) for the first two).
void expectMasterIsItsDetail(const jet::Dataset& m, const jet::Dataset& d)
{
    const char* const fields[] = {"出货数量", "出货合计", "销售成本", "利润"};
    for (int r = 0; r < m.recordCount(); ++r) {
        const QVariant key = m.value(r, 0);
        SCOPED_TRACE(key.toString().toStdString());
        jet::FloatSum sums[4];
        int rows = 0;
        for (int k = 0; k < d.recordCount(); ++k) {
            const QVariant dk = d.value(k, 0);
            const bool same = key.typeId() == QMetaType::QString && dk.typeId() == QMetaType::QString
                                ? jet::sameKey(key.toString(), dk.toString())
                                : key.typeId() == dk.typeId() && key == dk;
            if (!same)
                continue;
            ++rows;
            for (int f = 0; f < 4; ++f)
                sums[f].add(d.number(k, d.fieldIndex(QString::fromUtf8(fields[f]))));
        }
        EXPECT_GT(rows, 0);
        EXPECT_EQ(m.number(r, 1), jet::jetRound(sums[0].value(), 3));
        EXPECT_EQ(m.number(r, 2), jet::jetRound(sums[1].value(), 3));
        EXPECT_EQ(m.number(r, 3), sums[2].value());
        EXPECT_EQ(m.number(r, 4), sums[3].value());
    }
}

class ProfitSql : public ShopDbTest {
protected:
    static void buy(const char* code, double qty, double total, const char* date, const char* spec = "规")
    {
        db().execute(QStringLiteral("insert into yprk (商品大类,商品名称,商品规格,商品编码,入库单价,入库数量,合计,已付金额,"
                                    "欠款金额,供货商,入库人,入库日期) values ('类','品',?,?,?,?,?,?,0,'供','张三',?)"),
                     {spec ? QVariant(QString::fromUtf8(spec)) : QVariant(), QString::fromUtf8(code),
                      qty == 0 ? 0 : total / qty, qty, total, total, QString::fromUtf8(date)});
    }
    static void sell(const Sale& s)
    {
        db().execute(QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,已付金额,"
                                    "欠款金额,客户,出库人,出库日期) values ('类','品',?,?,?,?,?,?,0,?,?,?)"),
                     {s.spec ? QVariant(QString::fromUtf8(s.spec)) : QVariant(), QString::fromUtf8(s.code),
                      s.qty == 0 ? 0 : s.total / s.qty, s.qty, s.total, s.total,
                      s.customer ? QVariant(QString::fromUtf8(s.customer)) : QVariant(),
                      QString::fromUtf8(s.seller), QString::fromUtf8(s.date)});
    }
    static std::unique_ptr<jet::Dataset> master(ProfitBy by, const ProfitFilters& f = {},
                                                const PeriodFilterSet& p = {})
    {
        return open(query::ProfitMasterSql(by, p, f));
    }
    static std::unique_ptr<jet::Dataset> detail(ProfitBy by, const ProfitFilters& f = {},
                                                const PeriodFilterSet& p = {})
    {
        return open(query::ProfitDetailSql(by, p, f));
    }
    // The master row of a key ("" for NULL); -1 when absent.
    static int rowOf(const jet::Dataset& ds, const char* key)
    {
        for (int r = 0; r < ds.recordCount(); ++r)
            if (key ? !ds.isNull(r, 0) && ds.text(r, 0) == QString::fromUtf8(key) : ds.isNull(r, 0))
                return r;
        return -1;
    }
    static double cell(const jet::Dataset& ds, int row, const char* field)
    {
        return ds.number(row, ds.fieldIndex(QString::fromUtf8(field)));
    }
    static bool cellNull(const jet::Dataset& ds, int row, const char* field)
    {
        return ds.isNull(row, ds.fieldIndex(QString::fromUtf8(field)));
    }

    // Purchases of two products at 5 and 3 a unit; sales, a return, a sale
    // without a customer and one by the super user.
    static void smallShop()
    {
        buy("A", 10, 50, "2014-05-01");
        buy("B", 4, 12, "2014-05-01");
        sell({"规", "A", 2, 16, "甲", "张三", "2014-06-02"});
        sell({"规", "B", 1, 6, "甲", "李四", "2014-06-03"});
        sell({"规", "A", -1, -8, "甲", "张三", "2014-06-04"});
        sell({"规", "A", 3, 24, "乙", "李四", "2014-06-04"});
        sell({"规", "A", 1, 9, nullptr, "超级用户", "2014-06-05"});
    }
};

TEST_F(ProfitSql, EveryMasterRowIsTheSumOfItsDetailRows)
{
    smallShop();
    for (ProfitBy by : {ProfitBy::Customer, ProfitBy::Seller}) {
        const auto m = master(by);
        const auto d = detail(by);
        EXPECT_EQ(m->fieldNames(), query::ProfitMasterColumns(by));
        EXPECT_EQ(d->fieldNames(), query::ProfitDetailColumns(by));
        struct Sums {
            double qty = 0, amount = 0, cost = 0, profit = 0;
        };
        std::map<QString, Sums> sums;  // "\x01" stands for NULL
        for (int r = 0; r < d->recordCount(); ++r) {
            Sums& s = sums[d->isNull(r, 0) ? QStringLiteral("\x01") : d->text(r, 0)];
            s.qty += cell(*d, r, "出货数量");
            s.amount += cell(*d, r, "出货合计");
            s.cost += cell(*d, r, "销售成本");
            s.profit += cell(*d, r, "利润");
        }
        ASSERT_EQ(size_t(m->recordCount()), sums.size());
        for (int r = 0; r < m->recordCount(); ++r) {
            const Sums& s = sums[m->isNull(r, 0) ? QStringLiteral("\x01") : m->text(r, 0)];
            SCOPED_TRACE(m->text(r, 0).toStdString());
            EXPECT_NEAR(cell(*m, r, "销售数量合计"), s.qty, 1e-9);
            EXPECT_NEAR(cell(*m, r, "销售金额合计"), s.amount, 1e-9);
            EXPECT_NEAR(cell(*m, r, "销售成本"), s.cost, 1e-9);
            EXPECT_NEAR(m->number(r, 4), s.profit, 1e-9);
        }
    }
    // The return takes its unit and its cost off the customer's sums.
    const auto m = master(ProfitBy::Customer);
    const int jia = rowOf(*m, "甲");
    ASSERT_GE(jia, 0);
    EXPECT_DOUBLE_EQ(cell(*m, jia, "销售数量合计"), 2);
    EXPECT_DOUBLE_EQ(cell(*m, jia, "销售金额合计"), 14);
    EXPECT_DOUBLE_EQ(cell(*m, jia, "销售成本"), 2 * 5 + 3 - 5);
    EXPECT_DOUBLE_EQ(cell(*m, jia, "客户利润"), 14 - 8);
    // Highest profit first: 乙 24-15, 甲 6, the sale without a customer 9-5.
    EXPECT_EQ(rowOf(*m, "乙"), 0);
    EXPECT_EQ(rowOf(*m, nullptr), 2);
}

TEST_F(ProfitSql, ASaleWithANullKeyColumnCountsInQuantityAndAmountButNotInCost)
{
    buy("A", 10, 50, "2014-05-01");
    buy("C", 5, 20, "2014-05-01", nullptr);
    sell({"规", "A", 1, 8, "丙", "张三", "2014-06-02"});
    sell({nullptr, "C", 2, 20, "丙", "张三", "2014-06-02"});
    const auto m = master(ProfitBy::Customer);
    ASSERT_EQ(m->recordCount(), 1);
    EXPECT_DOUBLE_EQ(cell(*m, 0, "销售数量合计"), 3);
    EXPECT_DOUBLE_EQ(cell(*m, 0, "销售金额合计"), 28);
    EXPECT_DOUBLE_EQ(cell(*m, 0, "销售成本"), 5);
    EXPECT_DOUBLE_EQ(cell(*m, 0, "客户利润"), 3);
    const auto d = detail(ProfitBy::Customer);
    ASSERT_EQ(d->recordCount(), 2);
    int nullRow = cellNull(*d, 0, "商品规格") ? 0 : 1;
    EXPECT_TRUE(cellNull(*d, nullRow, "销售成本"));
    EXPECT_TRUE(cellNull(*d, nullRow, "利润"));
}

TEST_F(ProfitSql, TheCustomerFilterDecidesWhichPurchasesGiveTheUnitCost)
{
    // June: 5 units bought at 5; up to June's end 20 units for 80 (4 a unit).
    // All June sales are 8 units, the customer's own 4.
    buy("A", 15, 55, "2014-05-10");
    buy("A", 5, 25, "2014-06-01");
    sell({"规", "A", 4, 40, "甲", "张三", "2014-06-10"});
    sell({"规", "A", 4, 40, "乙", "张三", "2014-06-11"});
    const PeriodFilterSet june(1, PeriodControls{{}, QStringLiteral("6"), QStringLiteral("2014"), {}, {}});

    ProfitFilters jia;
    jia.customer = QStringLiteral(" 甲 ");
    auto m = master(ProfitBy::Customer, jia, june);
    ASSERT_EQ(m->recordCount(), 1);
    EXPECT_EQ(m->text(0, 0), QStringLiteral("甲"));
    EXPECT_DOUBLE_EQ(cell(*m, 0, "销售成本"), 4 * 5);  // 4 sold <= 5 bought in the period

    m = master(ProfitBy::Customer, {}, june);
    ASSERT_EQ(m->recordCount(), 2);
    EXPECT_DOUBLE_EQ(cell(*m, rowOf(*m, "甲"), "销售成本"), 4 * 4);  // 8 sold > 5: cost up to the period end
    auto d = detail(ProfitBy::Customer, jia, june);
    ASSERT_EQ(d->recordCount(), 1);
    EXPECT_DOUBLE_EQ(cell(*d, 0, "销售成本"), 20);

    // A shortcut drops the customer: the same figures as without it.
    jia.allPeople = true;
    m = master(ProfitBy::Customer, jia, june);
    EXPECT_EQ(m->recordCount(), 2);
}

TEST_F(ProfitSql, ProductAndPersonTextsAreContainmentMatchesThatQuotesCannotBreak)
{
    buy("A", 10, 50, "2014-05-01");
    sell({"规", "A", 1, 8, "五金店", "张三", "2014-06-02"});
    sell({"规", "A", 2, 16, "大五金", "张三", "2014-06-02"});
    sell({"规", "A", 4, 32, "O'Brien", "李四", "2014-06-02"});
    auto with = [](QString ProfitFilters::*field, const char* text, QString ProfitFilters::*field2 = nullptr,
                   const char* text2 = nullptr) {
        ProfitFilters f;
        f.*field = QString::fromUtf8(text);
        if (field2)
            f.*field2 = QString::fromUtf8(text2);
        return f;
    };
    struct Case {
        ProfitFilters f;
        QStringList customers;
    } cases[] = {
        {with(&ProfitFilters::customer, "五金"), {"大五金", "五金店"}},
        {with(&ProfitFilters::customer, "O'B"), {"O'Brien"}},
        {with(&ProfitFilters::seller, "张"), {"大五金", "五金店"}},
        {with(&ProfitFilters::productCode, "A' or '1'='1"), {}},
        {with(&ProfitFilters::productSpec, "x"), {}},
        {with(&ProfitFilters::productClass, "类", &ProfitFilters::productCode, "a"), {"O'Brien", "大五金", "五金店"}},
    };
    for (const Case& c : cases) {
        const auto m = master(ProfitBy::Customer, c.f);
        QStringList got;
        for (int r = 0; r < m->recordCount(); ++r)
            got << m->text(r, 0);
        EXPECT_EQ(got, c.customers);
        EXPECT_EQ(detail(ProfitBy::Customer, c.f)->recordCount(), c.customers.size());
    }
}

TEST_F(ProfitSql, TheSellerIsNamedOnlyWhenItIsAUserIdAndNoPasswordIsRead)
{
    db().execute(QStringLiteral("insert into userinfo (userId, userPass, userName) values ('zs', 'secret', '张三')"));
    buy("A", 10, 50, "2014-05-01");
    sell({"规", "A", 1, 8, "甲", "zs", "2014-06-02"});
    sell({"规", "A", 1, 8, "甲", "张三", "2014-06-02"});
    sell({"规", "A", 1, 8, "甲", "超级用户", "2014-06-02"});
    const auto m = master(ProfitBy::Seller);
    ASSERT_EQ(m->recordCount(), 3);
    EXPECT_EQ(m->text(rowOf(*m, "zs"), 5), QStringLiteral("张三"));
    EXPECT_TRUE(m->isNull(rowOf(*m, "张三"), 5));
    EXPECT_TRUE(m->isNull(rowOf(*m, "超级用户"), 5));
    for (ProfitBy by : {ProfitBy::Customer, ProfitBy::Seller}) {
        EXPECT_FALSE(query::ProfitMasterSql(by, {}, {}).sql.contains(QStringLiteral("userPass"), Qt::CaseInsensitive));
        EXPECT_FALSE(query::ProfitMasterSql(by, {}, {}).sql.contains(QStringLiteral("* from userinfo"), Qt::CaseInsensitive));
    }
}

TEST_F(ProfitSql, DetailRowsComeNewestDateFirstAndThenNewestEntryFirst)
{
    buy("A", 10, 50, "2014-05-01");
    sell({"规", "A", 1, 1, "甲", "张三", "2014-06-02"});
    sell({"规", "A", 1, 2, "甲", "张三", "2014-06-03"});
    sell({"规", "A", 1, 3, "甲", "张三", "2014-06-02"});
    sell({"规", "A", 1, 4, "甲", "张三", "2014-06-02"});
    const auto d = detail(ProfitBy::Seller);
    QStringList totals;
    for (int r = 0; r < d->recordCount(); ++r)
        totals << d->text(r, d->fieldIndex(QStringLiteral("出货合计")));
    EXPECT_EQ(totals, (QStringList{"2", "4", "3", "1"}));
}

TEST_F(ProfitSql, AnEmptySalesTableGivesNoRows)
{
    buy("A", 10, 50, "2014-05-01");
    for (ProfitBy by : {ProfitBy::Customer, ProfitBy::Seller}) {
        EXPECT_EQ(master(by)->recordCount(), 0);
        EXPECT_EQ(detail(by)->recordCount(), 0);
    }
}

TEST_F(ProfitSql, CostsMadeOnceForBothStatementsGiveTheSameRows)
{
    smallShop();
    buy("A", 5, 30, "2014-06-01");
    sell({"规", "A", 4, 40, "O'Brien", "zs", "2014-06-10"});
    sell({nullptr, "C", 2, 20, "丙", "张三", "2014-06-02"});
    const PeriodFilterSet june(1, PeriodControls{{}, QStringLiteral("6"), QStringLiteral("2014"), {}, {}});
    ProfitFilters jia;
    jia.customer = QStringLiteral("甲");
    ProfitFilters code;
    code.productCode = QStringLiteral("a");
    auto rows = [](const jet::Dataset& ds) {
        std::vector<QVariantList> out;
        for (int r = 0; r < ds.recordCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < ds.fieldCount(); ++c)
                row << ds.value(r, c);
            out.push_back(row);
        }
        return out;
    };
    for (ProfitBy by : {ProfitBy::Customer, ProfitBy::Seller})
        for (const PeriodFilterSet& p : {PeriodFilterSet(), june})
            for (const ProfitFilters& f : {ProfitFilters(), jia, code}) {
                const query::ProfitQuery q = query::ProfitQuerySql(by, p, f);
                db().execute(q.create);
                db().execute(q.fill.sql, q.fill.params);
                const auto m = open(q.master);
                const auto d = open(q.detail);
                db().execute(q.drop);
                EXPECT_EQ(rows(*m), rows(*master(by, f, p)));
                EXPECT_EQ(rows(*d), rows(*detail(by, f, p)));
                EXPECT_GT(d->recordCount(), 0);
            }
}

// Both lists from one pass over the sales against the two statements, for both
// tabs, several periods and filters, over sales that reach each rule of the
// grouping and the sums: keys, types, row count and order exactly, the sums at
// the grid's decimals and within 1e-9 (they are added with compensation, the
// statements as the SQLite at hand adds). Checked against SQLite's own sum(),
// a compensated sum() as newer SQLite has, the rows added in the other order,
// and a date index that changes the statements' plan.
TEST_F(ProfitSql, ListsFromOnePassEqualTheStatementsRowForRow)
{
    buy("A", 10, 50, "2014-05-01");
    buy("B", 3, 10, "2014-05-01");  // 3.333... a unit: costs that do not add up exactly
    buy("A", 7, 22.1, "2014-06-01");
    buy("N", 0, 0, "2014-06-01");   // bought for nothing
    db().execute(QStringLiteral("insert into khghs (peocode, PeoTel, peotype) values ('甲','1','1'), ('甲','2','1'), "
                                "('ABC','3','1'), ('乙','4','2'), ('','5','1')"));
    db().execute(QStringLiteral("insert into userinfo (userId, userPass, userName) values ('zs', 'x', '张三')"));
    // Dates out of entry order, so the detail's order is not the order the
    // sums are added in; amounts that binary reals cannot hold.
    const struct {
        QVariant spec, code, qty, total, customer, seller, date;
    } sales[] = {
        {"规", "A", 2, 16.1, "甲", "zs", "2014-06-09"},
        {"规", "B", 1, 6.7, "甲", "李四", "2014-06-03"},
        {"规", "A", -1, -8.05, "甲", "zs", "2014-06-04"},        // a return
        {"规", "A", 3, 24.3, "abc", "李四", "2014-05-30"},
        {"规", "B", 0.1, 0.7, "ABC", "LI", "2014-06-04"},          // the same customer, other case
        {"规", "A", 0.2, 1.3, "Abc", "li", "2014-06-09"},
        {"规", "A", 1, 9.1, QVariant(), "超级用户", "2014-06-05"},  // no customer
        {"规", "A", 1, 9.1, "", "超级用户", "2014-06-05"},         // an empty name
        {QVariant(), "A", 2, 20.2, "丙", "zs", "2014-06-02"},      // no cost: a NULL key column
        {"规", "Z", 2, 5.5, "丙", "zs", "2014-06-02"},             // a product never bought
        {"规", "N", 2, 5.5, "丁", "zs", "2014-06-08"},             // bought for nothing
        {"规", "A", 0.3, 2.9, "戊", "zs", QVariant()},             // no date
        {"规", "B", 1, 1.9, "己", "zs", ""},                       // an empty date
        {"规", "A", 1, 5.1, "庚", "zs", "2014-06-10"},             // 庚 and 辛 tie on profit
        {"规", "A", 1, 5.1, "辛", "zs", "2014-06-10"},
        {"规", "B", 0.7, 1.1, "甲", "zs", "2014-06-09"},
        {"规", "A", 0.1, 0.3, "Ａ公司", "zs", "2014-06-09"},       // full-width: not ａ公司
        {"规", "B", 0.2, 0.7, "ａ公司", "zs", "2014-06-03"},
        {"规", "A", 0.3, 2.2, "Émile", "zs", "2014-06-04"},        // accented: not émile
        {"规", "B", 0.6, 4.4, "émile", "zs", "2014-06-09"},
        {"规", "A", 0.7, 0.1, "émile", "zs", "2014-06-02"},
    };
    for (const auto& x : sales)
        db().execute(QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,已付金额,"
                                    "欠款金额,客户,出库人,出库日期) values ('类','品',?,?,1,?,?,?,0,?,?,?)"),
                     {x.spec, x.code, x.qty, x.total, x.total, x.customer, x.seller, x.date});
    db().execute(QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库数量,合计,客户,出库日期) "
                                "values ('类','品','规','A',1,1,X'E794B2','2014-06-06')"));  // a blob key

    const PeriodFilterSet june(1, PeriodControls{{}, QStringLiteral("6"), QStringLiteral("2014"), {}, {}});
    const PeriodFilterSet day(0, PeriodControls{QDate(2014, 6, 9), {}, {}, {}, {}});
    const PeriodFilterSet range(3, PeriodControls{{}, {}, {}, QDate(2014, 5, 30), QDate(2014, 6, 4)});
    ProfitFilters jia;
    jia.customer = QStringLiteral("甲");
    ProfitFilters shortcut = jia;
    shortcut.allPeople = true;
    ProfitFilters code;
    code.productCode = QStringLiteral("a");
    auto check = [&](const char* what, bool fromDetail = true) {
        for (ProfitBy by : {ProfitBy::Customer, ProfitBy::Seller})
            for (const PeriodFilterSet& p : {PeriodFilterSet(), june, day, range})
                for (const ProfitFilters& f : {ProfitFilters(), jia, shortcut, code}) {
                    SCOPED_TRACE(testing::Message() << what << " by " << int(by) << " period " << int(p.kind())
                                                    << " customer " << f.customer.toStdString() << " code "
                                                    << f.productCode.toStdString());
                    jet::Dataset m(&db()), d(&db());
                    profit::OpenProfitLists(db(), by, p, f, m, d);
                    const auto wantMaster = master(by, f, p);
                    const auto wantDetail = detail(by, f, p);
                    expectSameRows(m, *wantMaster, kMasterDecimals);
                    expectSameRows(d, *wantDetail);
                    if (fromDetail)
                        expectMasterIsItsDetail(m, d);
                    // A title sort keeps rows of one value in the loaded order.
                    d.sort(d.fieldNames()[0]);
                    wantDetail->sort(wantDetail->fieldNames()[0]);
                    expectSameRows(d, *wantDetail);
                    // No temporary table is left behind.
                    jet::Dataset temp(&db());
                    temp.setSql(QStringLiteral("select name from sqlite_temp_master"));
                    temp.open();
                    EXPECT_EQ(temp.recordCount(), 0);
                }
    };
    auto checkEverySumming = [&](const char* what, bool fromDetail = true) {
        for (Summing::Kind k : {Summing::BuiltIn, Summing::Compensated, Summing::Reversed}) {
            SCOPED_TRACE(testing::Message() << "summing " << int(k));
            const Summing summing(k, db());
            check(what, fromDetail);
        }
    };
    checkEverySumming("sums added from the detail");
    {
        // The mixed-case customer is shown as its first entry spells it.
        jet::Dataset m(&db()), d(&db());
        profit::OpenProfitLists(db(), ProfitBy::Customer, {}, {}, m, d);
        EXPECT_GE(rowOf(m, "abc"), 0);
        EXPECT_LT(rowOf(m, "ABC"), 0);
    }
    db().execute(QStringLiteral("create index ypck_date on ypck (出库日期)"));
    checkEverySumming("over a date index");
    // A quantity stored as text is summed by the statement's own rules.
    db().execute(QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库数量,合计,客户,出库人,出库日期) "
                                "values ('类','品','规','A','2x',3,'甲','zs','2014-06-09')"));
    checkEverySumming("a text among the quantities", false);
}

}  // namespace

namespace {

// The product filter against its clause-by-clause form (every column compared
// by LIKE around the trimmed text): the same sales rows for every text, with
// NULL and empty key columns in the table.
TEST_F(ProfitSql, TheProductFilterKeepsTheRowsOfItsLikeForm)
{
    const QVariant none;
    const struct {
        QVariant cls, name, spec, code;
    } keys[] = {
        {"类", "品", "规", "A"}, {none, "品", "规", "A"}, {"类", none, "规", "A"}, {"类", "品", none, "A"},
        {"类", "品", "规", none}, {"", "品", "规", "a"}, {"类", "", "", ""},     {"五金", "扳手", "大", "B7"},
    };
    for (const auto& k : keys)
        db().execute(QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库数量,合计,出库日期) "
                                    "values (?,?,?,?,1,1,'2014-06-02')"),
                     {k.cls, k.name, k.spec, k.code});
    auto ids = [](const query::SqlPart& filter) {
        jet::Dataset ds(&db());
        ds.setSql(QStringLiteral("select ID from ypck where (1=1)") + filter.sql, filter.params);
        ds.open();
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.text(r, 0);
        return out;
    };
    auto likeForm = [](const ProfitFilters& f) {
        query::SqlPart out(QStringLiteral(" and 商品大类 like '%'||?||'%'  and 商品名称 like '%'||?||'%'"),
                           {f.productClass.trimmed(), f.productName.trimmed()});
        if (!f.productSpec.isEmpty())
            out += query::SqlPart(QStringLiteral(" and 商品规格 like '%'||?||'%'"), {f.productSpec.trimmed()});
        out += query::SqlPart(QStringLiteral(" and 商品编码 like '%'||?||'%'"), {f.productCode.trimmed()});
        return out;
    };
    struct Case {
        const char *cls, *name, *spec, *code;
        int rows;  // how many of the rows above it keeps
    } cases[] = {
        {"", "", "", "", 5},   {" ", "  ", "", " ", 5}, {"", "", " ", "", 4}, {"类", "", "", "", 3},
        {"", "", "", "a", 3},  {"", "品", "规", "", 2}, {"金", "", "", "7", 1}, {"x", "", "", "", 0},
    };
    for (const Case& c : cases) {
        ProfitFilters f;
        f.productClass = QString::fromUtf8(c.cls);
        f.productName = QString::fromUtf8(c.name);
        f.productSpec = QString::fromUtf8(c.spec);
        f.productCode = QString::fromUtf8(c.code);
        const QStringList got = ids(query::ProfitProductFilter(f));
        EXPECT_EQ(got, ids(likeForm(f))) << c.cls << "|" << c.name << "|" << c.spec << "|" << c.code;
        EXPECT_EQ(got.size(), c.rows) << c.cls << "|" << c.name << "|" << c.spec << "|" << c.code;
    }
}

}  // namespace
