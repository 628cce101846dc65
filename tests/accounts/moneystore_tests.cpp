// Income and expenses, activity names and the profit summary without any window.
#include <gtest/gtest.h>

#include <cmath>

#include "accounts/money/activitystore.h"
#include "accounts/money/moneystore.h"
#include "query/summarysql.h"
#include "tests/common/shopdb_fixture.h"

namespace {

using money::MoneyKind;
using query::PeriodControls;
using query::PeriodFilterSet;

// Fixture over ShopDbTest whose helpers write through the money stores but read back with plain
// SQL on zjsz, KhGHS and the stock tables, so each test checks what was really stored rather than
// what a store reports.
class MoneyStore : public ShopDbTest {
protected:
    // Saves one entry through money::addEntry and returns the id it hands back. A refused save
    // fails the test without stopping it, names the activity in the failure, and returns whatever
    // the id holds. The date is ISO text, so "2014-06-03" becomes 3 June 2014.
    qint64 entry(const QString& activity, const QString& date, const QString& amount, const QString& partner = {},
                 const QString& handler = QStringLiteral("张三"))
    {
        money::MoneyEntry e;
        e.activity = activity;
        e.date = QDate::fromString(date, Qt::ISODate);
        e.amount = amount;
        e.partner = partner;
        e.handler = handler;
        // Starts at 0 so that a save that leaves the out parameter alone returns 0 rather than an
        // unset value.
        qint64 id = 0;
        // A non-fatal check, so a loop over cases goes on to the next case after a refusal.
        EXPECT_EQ(money::addEntry(db(), e, &id), money::Saved::Done) << activity.toStdString();
        return id;
    }

    // Counts the rows any SQL returns, with optional bound parameters; the tests use it on zjsz
    // and KhGHS alike.
    int count(const QString& sql, const QVariantList& params = {})
    {
        jet::Dataset q(&db());
        q.setSql(sql, params);
        q.open();
        return q.recordCount();
    }

    // Reads 金额 straight from zjsz, so the sign is the stored one: an expense typed as 500 reads
    // back as -500.
    double amountOf(qint64 id)
    {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select 金额 from zjsz where ID=?"), {id});
        q.open();
        return q.fieldByName(QStringLiteral("金额")).asFloat();
    }

    // The activity texts a query lists, in its order.
    QStringList listed(const query::SqlPart& sql, const QString& field = QStringLiteral("活动名称"))
    {
        // Opens the query with its bound parameters and walks it from the first record to eof,
        // collecting the named field as text in the query's own order.
        jet::Dataset q(&db());
        q.setSql(sql.sql, sql.params);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(field).asString();
        return out;
    }

    // Inserts a stock-in row straight into ypRk with a fixed category and spec, using the product
    // name as its code too; a negative quantity and total stand for a return.
    void purchase(const QString& product, const QString& date, double qty, double total, double paid)
    {
        db().execute(QStringLiteral("insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库数量,合计,已付金额,入库日期) "
                                    "values ('类',?,'规',?,?,?,?,?)"),
                     {product, product, qty, total, paid, date});
    }

    // Same as purchase, but into ypck, the stock-out table whose rows the summary tests treat as
    // sales.
    void sale(const QString& product, const QString& date, double qty, double total, double paid)
    {
        db().execute(QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库数量,合计,已付金额,出库日期) "
                                    "values ('类',?,'规',?,?,?,?,?)"),
                     {product, product, qty, total, paid, date});
    }

    // The summary's one row, by column name.
    QMap<QString, double> summary(const PeriodFilterSet& period)
    {
        // Expects the summary query to give exactly one row whose columns match
        // profitSummaryColumns in order, then copies each column's value into a map keyed by its
        // name.
        const query::SqlPart sql = query::profitSummarySql(period);
        jet::Dataset q(&db());
        q.setSql(sql.sql, sql.params);
        q.open();
        EXPECT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.fieldNames(), query::profitSummaryColumns());
        QMap<QString, double> row;
        for (const QString& c : query::profitSummaryColumns())
            row[c] = q.fieldByName(c).asFloat();
        return row;
    }

    // Period kind 1 takes the month number as its period text and the year in its own box; kind 2
    // puts the year in the period text alone. Below, kind 3 carries a from/to range, and a
    // default-built set applies no period.
    static PeriodFilterSet month(int m, int y)
    {
        PeriodControls c;
        c.periodText = QString::number(m);
        c.yearText = QString::number(y);
        return PeriodFilterSet(1, c);
    }
    static PeriodFilterSet year(int y)
    {
        PeriodControls c;
        c.periodText = QString::number(y);
        return PeriodFilterSet(2, c);
    }
};

// In these cases each activity whose text holds 支出 is stored negated and every other one as typed,
// even with spaces around the text, and zero stays zero. shownAmount turns the stored value back
// into the typed one, so the stored -45.5 for 杂项支出 shows as 45.5.
TEST_F(MoneyStore, AmountSignFollowsTheWordForExpense)
{
    struct Case {
        const char* activity;
        double typed;
        double stored;
    } cases[] = {
        {"员工工资(经营支出)", 500, -500},
        {"银行存款(银行存入)", 300, 300},
        {"杂项支出", 45.5, -45.5},
        {"abc", 12, 12},
        {"  房租(经营支出)  ", 800, -800},
        {"奖金分红收入(日常收入)", 0, 0},
    };
    for (const Case& c : cases) {
        const QString activity = QString::fromUtf8(c.activity);
        const qint64 id = entry(activity, QStringLiteral("2014-06-03"), QString::number(c.typed));
        EXPECT_DOUBLE_EQ(amountOf(id), c.stored) << c.activity;
        // A click shows what was typed.
        EXPECT_DOUBLE_EQ(money::shownAmount(activity, amountOf(id)), c.typed) << c.activity;
    }
}

// Each case trips only the first check it fails. The blank activity case also lacks a date and has
// a bad amount, yet reports EmptyActivity; the missing-date case also has "x" as its amount, yet
// reports NoDate. Both "12a" and an empty amount count as bad.
TEST_F(MoneyStore, EntryChecksInOrderAndWritesNothingWhenRefused)
{
    struct Case {
        const char* activity;
        QDate date;
        const char* amount;
        money::Saved expected;
    } cases[] = {
        {"  ", QDate(), "x", money::Saved::EmptyActivity},
        {"房租(经营支出)", QDate(), "x", money::Saved::NoDate},
        {"房租(经营支出)", QDate(2014, 6, 1), "12a", money::Saved::BadAmount},
        {"房租(经营支出)", QDate(2014, 6, 1), "", money::Saved::BadAmount},
    };
    for (const Case& c : cases) {
        money::MoneyEntry e;
        e.activity = QString::fromUtf8(c.activity);
        e.date = c.date;
        e.amount = QString::fromUtf8(c.amount);
        // Each refused entry names a partner new to the book, so the KhGHS count below shows that
        // a refusal adds no partner either.
        e.partner = QStringLiteral("新单位");
        EXPECT_EQ(money::addEntry(db(), e), c.expected) << c.amount;
    }
    EXPECT_EQ(count(QStringLiteral("select * from zjsz")), 0);
    EXPECT_EQ(count(QStringLiteral("select * from KhGHS")), 0);
}

// The second partner differs only by a trailing space and adds no second row. The customer 老王
// (Peotype '1') does not stop a kind-3 row of the same name from being added.
TEST_F(MoneyStore, NewPartnerJoinsTheBookOnceAsKindThree)
{
    entry(QStringLiteral("房租(经营支出)"), QStringLiteral("2014-06-01"), QStringLiteral("10"), QStringLiteral("物业公司"));
    entry(QStringLiteral("房租(经营支出)"), QStringLiteral("2014-07-01"), QStringLiteral("10"), QStringLiteral("物业公司 "));
    // A customer of the same name is another party.
    db().execute(QStringLiteral("insert into KhGHS (Peocode,Peotype) values ('老王','1')"));
    entry(QStringLiteral("房租(经营支出)"), QStringLiteral("2014-07-01"), QStringLiteral("10"), QStringLiteral("老王"));
    EXPECT_EQ(count(QStringLiteral("select * from KhGHS where Peocode='物业公司' and Peotype='3'")), 1);
    EXPECT_EQ(count(QStringLiteral("select * from KhGHS where Peocode='老王' and Peotype='3'")), 1);
    // The expected list holds each name once, though 老王 is now in the book under two kinds.
    EXPECT_EQ(money::partnerNames(db()), (QStringList{QStringLiteral("老王"), QStringLiteral("物业公司")}));
}

// The trigger aborts every insert into zjsz, so addEntry throws; the empty KhGHS then shows that
// the failed save leaves no row for its new partner.
TEST_F(MoneyStore, AFailedSaveLeavesNoPartnerBehind)
{
    db().execute(QStringLiteral("create trigger refuse before insert on zjsz begin select raise(abort, 'refused'); end"));
    // Positional fields in the order the other aggregate entries in these tests use: activity,
    // partner, a third field left empty here, date, amount, and a last field left empty.
    money::MoneyEntry e{QStringLiteral("房租(经营支出)"), QStringLiteral("新单位"), {}, QDate(2014, 6, 1),
                        QStringLiteral("5"), {}};
    EXPECT_THROW(money::addEntry(db(), e), jet::Error);
    EXPECT_EQ(count(QStringLiteral("select * from KhGHS")), 0);
}

// Modifying row a into an income activity stores 7 as a positive amount, while b keeps its -20. An
// id with no row reports Missing, and deleteEntries returns how many ids matched rows: {a, 999}
// gives 1.
TEST_F(MoneyStore, ModifyWritesItsOwnRowAndDeleteCountsRows)
{
    const qint64 a = entry(QStringLiteral("房租(经营支出)"), QStringLiteral("2014-06-01"), QStringLiteral("10"));
    const qint64 b = entry(QStringLiteral("税费(经营支出)"), QStringLiteral("2014-06-02"), QStringLiteral("20"));
    money::MoneyEntry e{QStringLiteral("经营鼓励资金(经营收入)"), {}, {}, QDate(2014, 6, 5), QStringLiteral("7"), {}};
    EXPECT_EQ(money::modifyEntry(db(), a, e), money::Saved::Done);
    EXPECT_DOUBLE_EQ(amountOf(a), 7);
    EXPECT_DOUBLE_EQ(amountOf(b), -20);
    EXPECT_EQ(money::modifyEntry(db(), 999, e), money::Saved::Missing);
    EXPECT_EQ(money::deleteEntries(db(), {a, 999}), 1);
    EXPECT_EQ(count(QStringLiteral("select * from zjsz")), 1);
}

TEST_F(MoneyStore, QueryPeriodsAndKinds)
{
    // The dates sit on both sides of June's borders, 5-31 and 7-01, so the month filter is checked
    // at each end.
    entry(QStringLiteral("房租(经营支出)"), QStringLiteral("2014-05-31"), QStringLiteral("1"));
    entry(QStringLiteral("员工工资(经营支出)"), QStringLiteral("2014-06-01"), QStringLiteral("2"));
    entry(QStringLiteral("银行存款(银行存入)"), QStringLiteral("2014-06-30"), QStringLiteral("3"));
    entry(QStringLiteral("经营鼓励资金(经营收入)"), QStringLiteral("2014-07-01"), QStringLiteral("4"));

    money::MoneyQuery all;
    // Only the two June rows come back, and the later date (6-30) is listed first.
    EXPECT_EQ(listed(money::querySql(month(6, 2014), all)),
              (QStringList{QStringLiteral("银行存款(银行存入)"), QStringLiteral("员工工资(经营支出)")}));
    PeriodControls range;
    range.from = QDate(2014, 5, 31);
    range.to = QDate(2014, 6, 30);
    // The range includes both of its ends, so 5-31, 6-01 and 6-30 make 3.
    EXPECT_EQ(listed(money::querySql(PeriodFilterSet(3, range), all)).size(), 3);

    money::MoneyQuery income;
    income.kind = MoneyKind::Income;
    // Income takes the positive rows, the bank deposit among them, again newest first. Expense
    // takes the two 支出 rows, and the category filter matches only the activity carrying 银行存入.
    EXPECT_EQ(listed(money::querySql(PeriodFilterSet(), income)),
              (QStringList{QStringLiteral("经营鼓励资金(经营收入)"), QStringLiteral("银行存款(银行存入)")}));
    money::MoneyQuery expense;
    expense.kind = MoneyKind::Expense;
    EXPECT_EQ(listed(money::querySql(PeriodFilterSet(), expense)).size(), 2);
    money::MoneyQuery category;
    category.kind = MoneyKind::Category;
    category.category = QStringLiteral("银行存入");
    EXPECT_EQ(listed(money::querySql(PeriodFilterSet(), category)), QStringList{QStringLiteral("银行存款(银行存入)")});
}

// Grouping sums each activity: 房租 gives -10 - 5 = -15 and the deposit +3, so each period gives two
// rows that add up to -12.
TEST_F(MoneyStore, GroupedQueryNamesItsAmountAfterThePeriod)
{
    entry(QStringLiteral("房租(经营支出)"), QStringLiteral("2014-06-01"), QStringLiteral("10"));
    entry(QStringLiteral("房租(经营支出)"), QStringLiteral("2014-06-20"), QStringLiteral("5"));
    entry(QStringLiteral("银行存款(银行存入)"), QStringLiteral("2014-06-30"), QStringLiteral("3"));
    money::MoneyQuery q;
    q.grouped = true;
    struct Case {
        PeriodFilterSet period;
        const char* field;
    } cases[] = {{month(6, 2014), "6月金额"}, {year(2014), "2014年金额"}, {PeriodFilterSet(), "金额"}};
    for (const Case& c : cases) {
        const query::SqlPart sql = money::querySql(c.period, q);
        jet::Dataset ds(&db());
        ds.setSql(sql.sql, sql.params);
        // Stops at the first period whose grouped SQL fails to open, naming its column.
        ASSERT_NO_THROW(ds.open()) << c.field;
        EXPECT_EQ(ds.fieldNames(), (QStringList{QStringLiteral("活动名称"), QString::fromUtf8(c.field)}));
        EXPECT_EQ(ds.recordCount(), 2);
        EXPECT_DOUBLE_EQ(ds.sum(QString::fromUtf8(c.field)), -12);
    }
    // Naming one activity lists rows, never groups.
    q.kind = MoneyKind::Activity;
    // "房租" alone still matches both 房租(经营支出) rows, which come back one by one although grouped is
    // still set.
    q.activity = QStringLiteral("房租");
    EXPECT_FALSE(money::isGrouped(q));
    EXPECT_EQ(listed(money::querySql(PeriodFilterSet(), q)).size(), 2);
}

// With ownUser set to bob, amy's row must stay hidden whatever the partner box holds: empty, a
// text with quotes and an or clause, or the SQL wildcards % and _.
TEST_F(MoneyStore, OwnRowsHoldWhateverIsTyped)
{
    entry(QStringLiteral("房租(经营支出)"), QStringLiteral("2014-06-01"), QStringLiteral("1"), QStringLiteral("甲"),
          QStringLiteral("bob"));
    entry(QStringLiteral("税费(经营支出)"), QStringLiteral("2014-06-01"), QStringLiteral("1"), QStringLiteral("乙"),
          QStringLiteral("amy"));
    money::MoneyQuery q;
    q.ownUser = QStringLiteral("bob");
    for (const char* typed : {"", "%' or '1'='1' or 往来单位 like '%", "%", "_"}) {
        q.partner = QString::fromUtf8(typed);
        const QStringList rows = listed(money::querySql(PeriodFilterSet(), q));
        EXPECT_FALSE(rows.contains(QStringLiteral("税费(经营支出)"))) << typed;
    }
    q.partner = QStringLiteral("甲");
    EXPECT_EQ(listed(money::querySql(PeriodFilterSet(), q)).size(), 1);
    // listSql and tableOrderSql each take a user name and list only that user's rows.
    EXPECT_EQ(listed(money::listSql(QStringLiteral("bob"))).size(), 1);
    EXPECT_EQ(listed(money::tableOrderSql(QStringLiteral("amy"))), QStringList{QStringLiteral("税费(经营支出)")});
}

// Partner lists are read from zjsz itself: 手写单位 was written straight into zjsz without a KhGHS row
// and is still offered.
TEST_F(MoneyStore, ComboListsReadTheBooks)
{
    entry(QStringLiteral("房租(经营支出)"), QStringLiteral("2014-06-01"), QStringLiteral("1"), QStringLiteral("物业"));
    db().execute(QStringLiteral("insert into zjsz (日期,活动名称,往来单位,金额) values ('2014-06-02','x','手写单位',1)"));
    EXPECT_EQ(money::queryPartnerNames(db()), (QStringList{QStringLiteral("手写单位"), QStringLiteral("物业")}));
    // The match finds 物业 from its first character; "%" matches nothing, so the typed text is not
    // treated as a wildcard.
    EXPECT_EQ(money::partnerMatches(db(), QStringLiteral("物")), QStringList{QStringLiteral("物业")});
    EXPECT_TRUE(money::partnerMatches(db(), QStringLiteral("%")).isEmpty());
    // The 13 activity texts are the defaults the test database starts with, the operating-income
    // one first; passing true gives the same count here.
    const QStringList texts = money::activityTexts(db(), false);
    EXPECT_EQ(texts.size(), 13);
    EXPECT_EQ(texts.first(), QStringLiteral("经营鼓励资金(经营收入)"));
    EXPECT_EQ(money::activityTexts(db(), true).size(), 13);
    EXPECT_EQ(money::usedCategories(db()).size(), 6);
}

// ------------------------------------------------------------------ activities

class ActivityStore : public MoneyStore {};

// The six categories hold 5, 1, 4, 1, 1 and 1 default activities, 13 in all, which is also what
// AllCategories lists.
TEST_F(ActivityStore, TheThirteenDefaultsStandInTheirCategories)
{
    const int perCategory[] = {5, 1, 4, 1, 1, 1};
    const QStringList cats = activities::categories();
    ASSERT_EQ(cats.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(listed(activities::listSql(cats[i])).size(), perCategory[i]) << cats[i].toStdString();
    EXPECT_EQ(listed(activities::listSql(activities::AllCategories)).size(), 13);
    EXPECT_EQ(listed(activities::searchSql(QStringLiteral("工资"))), QStringList{QStringLiteral("员工工资")});
    // A "%" search finds nothing, so the search text is matched literally.
    EXPECT_EQ(listed(activities::searchSql(QStringLiteral("%"))).size(), 0);
}

// The duplicate check trims the name and ignores ASCII case, so " 房租 " and "CLEANING" clash within
// 经营支出. The same name under 日常支出 is a new pair, and a blank name reports EmptyName.
TEST_F(ActivityStore, AddRefusesAPairThatIsThere)
{
    // Its result goes unchecked; it only gives "CLEANING" below a mixed-case name to clash with.
    activities::addActivity(db(), {QStringLiteral("经营支出"), QStringLiteral("Cleaning"), {}});
    struct Case {
        const char* category;
        const char* name;
        activities::Saved expected;
    } cases[] = {
        {"经营支出", "房租", activities::Saved::Duplicate},
        {"日常支出", "房租", activities::Saved::Done},
        {"经营支出", " 房租 ", activities::Saved::Duplicate},
        {"经营支出", "CLEANING", activities::Saved::Duplicate},
        {"经营支出", "  ", activities::Saved::EmptyName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(activities::addActivity(db(), {QString::fromUtf8(c.category), QString::fromUtf8(c.name), {}}),
                  c.expected)
            << c.category << c.name;
    // Two 房租 rows: the default one under 经营支出 and the one just added under 日常支出.
    EXPECT_EQ(count(QStringLiteral("select * from hdmc where 活动名称='房租'")), 2);
}

// The row can keep its own pair and change its memo without clashing with itself. Moving it onto a
// pair another row holds (员工工资 or 税费 under 经营支出) is refused.
TEST_F(ActivityStore, ModifyChecksThePairWheneverItChanges)
{
    qint64 wages = 0;
    ASSERT_EQ(activities::addActivity(db(), {QStringLiteral("日常支出"), QStringLiteral("员工工资"), {}}, &wages),
              activities::Saved::Done);
    struct Case {
        const char* category;
        const char* name;
        const char* memo;
        activities::Saved expected;
    } cases[] = {
        {"经营支出", "员工工资", "", activities::Saved::Duplicate},  // same name, moved onto a pair that exists
        {"日常支出", "员工工资", "每月", activities::Saved::Done},   // the row's own pair
        {"日常支出", "房租", "", activities::Saved::Done},
        {"经营支出", "税费", "", activities::Saved::Duplicate},
    };
    for (const Case& c : cases)
        EXPECT_EQ(activities::modifyActivity(db(), wages,
                                             {QString::fromUtf8(c.category), QString::fromUtf8(c.name),
                                              QString::fromUtf8(c.memo)}),
                  c.expected)
            << c.category << c.name;
    EXPECT_EQ(activities::modifyActivity(db(), 9999, {QStringLiteral("日常支出"), QStringLiteral("x"), {}}),
              activities::Saved::Missing);
    // Only one 员工工资 row is left, because the third case renamed wages to 房租.
    EXPECT_EQ(count(QStringLiteral("select * from hdmc where 活动名称='员工工资'")), 1);
    // Of the two ids only wages has a row, so one row is deleted.
    EXPECT_EQ(activities::deleteActivities(db(), {wages, 9999}), 1);
}

TEST_F(ActivityStore, ModifyTakesTheRowsOwnPairAsTheTableComparesIt)
{
    // Full-width letters differ in case for the table, so these are two pairs.
    qint64 upper = 0;
    qint64 plain = 0;
    ASSERT_EQ(activities::addActivity(db(), {QStringLiteral("日常支出"), QStringLiteral("Ａ活动"), {}}, &upper),
              activities::Saved::Done);
    ASSERT_EQ(activities::addActivity(db(), {QStringLiteral("日常支出"), QStringLiteral("ａ活动"), {}}),
              activities::Saved::Done);
    ASSERT_EQ(activities::addActivity(db(), {QStringLiteral("日常支出"), QStringLiteral("abc"), {}}, &plain),
              activities::Saved::Done);
    // Renaming the full-width upper-case row to the lower-case name clashes with the row that
    // already holds that name.
    EXPECT_EQ(activities::modifyActivity(db(), upper, {QStringLiteral("日常支出"), QStringLiteral("ａ活动"), {}}),
              activities::Saved::Duplicate);
    // ABC differs from abc only in ASCII case, which the table treats as equal, so the row is
    // taken as its own pair and the rename succeeds.
    EXPECT_EQ(activities::modifyActivity(db(), plain, {QStringLiteral("日常支出"), QStringLiteral("ABC"), {}}),
              activities::Saved::Done);
    // The refused rename left a single ａ活动 row.
    EXPECT_EQ(count(QStringLiteral("select * from hdmc where 活动名称='ａ活动'")), 1);
}

// ------------------------------------------------------------------ profit summary

TEST_F(MoneyStore, EmptyShopSummarisesToZeros)
{
    // An empty shop still gives one row, and every column reads as 0.
    for (const double v : summary(PeriodFilterSet()))
        EXPECT_EQ(v, 0);
}

TEST_F(MoneyStore, SummaryOfAMonthByHand)
{
    purchase(QStringLiteral("P"), QStringLiteral("2014-06-02"), 10, 100, 40);
    purchase(QStringLiteral("P"), QStringLiteral("2014-06-05"), -3, -30, -30);
    sale(QStringLiteral("P"), QStringLiteral("2014-06-10"), 4, 200, 150);
    sale(QStringLiteral("P"), QStringLiteral("2014-06-12"), -1, -50, 0);
    entry(QStringLiteral("经营鼓励资金(经营收入)"), QStringLiteral("2014-06-03"), QStringLiteral("80"));
    entry(QStringLiteral("员工工资(经营支出)"), QStringLiteral("2014-06-30"), QStringLiteral("20"));
    entry(QStringLiteral("日常用品(日常支出)"), QStringLiteral("2014-06-04"), QStringLiteral("10"));
    entry(QStringLiteral("银行存款(银行存入)"), QStringLiteral("2014-06-04"), QStringLiteral("1000"));
    // Outside the month.
    entry(QStringLiteral("房租(经营支出)"), QStringLiteral("2014-07-01"), QStringLiteral("500"));
    sale(QStringLiteral("P"), QStringLiteral("2014-07-01"), 1, 70, 70);

    // The expected values add up as follows. 采购进货 40 is what was paid on the purchase, 销售出货 150
    // what was paid on the sale, and 销售退货 50 the returned sale's total. 商品利润 120 = 150 - 3 × 10,
    // 经营利润 180 = 120 + 80 - 20, 累计收入 260 = 150 + 80 + 30, 累计支出 110 = 40 + 20 + 50, and 最终收益 150 =
    // 260 - 110. The 日常支出 10 and the 1000 deposit appear in none of them.
    const QMap<QString, double> s = summary(month(6, 2014));
    // Cost 70/7 = 10 a unit over the month's net purchases; 3 net sold for 150.
    const std::pair<const char*, double> expected[] = {
        {"经营收入", 80},  {"经营支出", 20},  {"采购进货", 40},  {"采购退货", 30},
        {"销售出货", 150}, {"销售退货", 50},  {"商品利润", 120}, {"经营利润", 180},
        {"累计收入", 260}, {"累计支出", 110}, {"最终收益", 150},
    };
    for (const auto& [column, value] : expected)
        EXPECT_DOUBLE_EQ(s.value(QString::fromUtf8(column)), value) << column;
}

// Only the 2013 purchase comes before the year's end, so the unit cost is 50 / 10 = 5 and the
// profit 60 - 2 × 5 = 50. Counting the 2015 purchase too would give 250 / 20 = 12.5. No purchase
// falls in 2014, so 采购进货 is 0.
TEST_F(MoneyStore, YearCostComesFromPurchasesUpToItsEnd)
{
    purchase(QStringLiteral("Q"), QStringLiteral("2013-11-01"), 10, 50, 50);
    purchase(QStringLiteral("Q"), QStringLiteral("2015-02-01"), 10, 200, 200);
    sale(QStringLiteral("Q"), QStringLiteral("2014-03-01"), 2, 60, 60);
    const QMap<QString, double> s = summary(year(2014));
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("商品利润")), 50);  // cost 5, not 12.5
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("采购进货")), 0);
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("销售出货")), 60);
}

// The 2015-01-01 purchase stays out of December's cost: 40 / 10 = 4 gives 20 - 2 × 4 = 12, while
// counting it would give 140 / 20 = 7 and a profit of 6.
TEST_F(MoneyStore, DecemberEndsOnTheFirstOfJanuary)
{
    purchase(QStringLiteral("R"), QStringLiteral("2014-11-20"), 10, 40, 40);
    purchase(QStringLiteral("R"), QStringLiteral("2015-01-01"), 10, 100, 100);
    sale(QStringLiteral("R"), QStringLiteral("2014-12-31"), 2, 20, 20);
    const QMap<QString, double> s = summary(month(12, 2014));
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("商品利润")), 12);  // cost 4 from November alone
    // Goods bought but not sold in a period make no profit.
    EXPECT_DOUBLE_EQ(summary(month(11, 2014)).value(QStringLiteral("商品利润")), 0);
}

}  // namespace
