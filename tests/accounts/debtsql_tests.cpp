// The debt and repayment statistics without any window: the sums against the
// rows behind them, the period filters, typed text, and the history delete.
#include <gtest/gtest.h>

#include "accounts/debts/historystore.h"
#include "query/debtsql.h"
#include "tests/common/shopdb_fixture.h"

namespace debts = query::debts;
using query::PeriodControls;
using query::PeriodFilterSet;

namespace {

// Inserts raw rows straight into the tables a DebtKind names, then reads them back through the
// statements under test.
class DebtSql : public ShopDbTest {
protected:
    // The table, party column and date column come from the kind, so one helper fills either the
    // customer table or the supplier table. The party is a QVariant so that a NULL party can be
    // stored.
    static void row(const debts::DebtKind& k, const QVariant& party, const QString& date, double total, double paid,
                    double debt)
    {
        db().execute(QStringLiteral("insert into %1 (%2,%3,商品名称,合计,已付金额,欠款金额) values (?,?,'笔',?,?,?)")
                         .arg(k.table, k.party, k.date),
                     {party, date, total, paid, debt});
    }
    // Every repayment goes into the one hkjl table. Only the type text says which kind it belongs
    // to, so the statements must filter on it.
    static void repayment(const QString& type, const QString& party, const QString& date, double amount,
                          const QString& note = {})
    {
        db().execute(QStringLiteral("insert into hkjl (PeoHYcode,HKRQ,HKJE,HDLX,JSR,bz) values (?,?,?,?,'小张',?)"),
                     {party, date, amount, type, note});
    }
    // party -> (合计, 已付金额, 欠款金额) of the master rows.
    static std::map<QString, std::array<double, 3>> masters(const debts::DebtKind& k, const query::SqlPart& f = {})
    {
        // A std::map keyed by the party text, so iterating it yields the parties in QString order.
        // The period test relies on that order.
        std::map<QString, std::array<double, 3>> out;
        auto ds = open(debts::masterSql(k, f));
        for (int r = 0; r < ds->recordCount(); ++r)
            out[ds->text(r, 0)] = {ds->number(r, 1), ds->number(r, 2), ds->number(r, 3)};
        return out;
    }
    // The same sums added up from the detail rows.
    static std::map<QString, std::array<double, 3>> detailSums(const debts::DebtKind& k, const query::SqlPart& f = {})
    {
        // The detail columns are found by name because the detail statement has many more columns
        // than the master. Column 0 is the party.
        std::map<QString, std::array<double, 3>> out;
        auto ds = open(debts::detailSql(k, f));
        const int t = ds->fieldIndex(QStringLiteral("合计"));
        const int p = ds->fieldIndex(QStringLiteral("已付金额"));
        const int d = ds->fieldIndex(QStringLiteral("欠款金额"));
        for (int r = 0; r < ds->recordCount(); ++r) {
            // operator[] starts each new party at zero before its rows are added.
            auto& s = out[ds->text(r, 0)];
            s[0] += ds->number(r, t);
            s[1] += ds->number(r, p);
            s[2] += ds->number(r, d);
        }
        return out;
    }
};

// Both kinds run through the same assertions. Their rows go to different tables, but their
// repayments share hkjl.
const debts::DebtKind* const kKinds[] = {&debts::customers(), &debts::suppliers()};

// ------------------------------------------------------------------ sums

TEST_F(DebtSql, MasterSumsAreTheSumsOfTheirDetailRowsForEachKind)
{
    for (const debts::DebtKind* k : kKinds) {
        SCOPED_TRACE(k->table.toStdString());
        // For 王: 100 - 30 = 70 owed, and the fully paid 500 row adds nothing.
        row(*k, QStringLiteral("王"), QStringLiteral("2024-01-02"), 100, 0, 100);
        row(*k, QStringLiteral("王"), QStringLiteral("2024-01-03"), -30, 0, -30);    // return offset
        row(*k, QStringLiteral("王"), QStringLiteral("2024-01-04"), 500, 500, 0);    // paid: not in the sums
        row(*k, QStringLiteral("李"), QStringLiteral("2024-02-01"), 100, 0, 100);
        row(*k, QStringLiteral("李"), QStringLiteral("2024-02-02"), -100, 0, -100);  // nets to nothing
        row(*k, QStringLiteral("赵"), QStringLiteral("2024-03-01"), 0.1, 0, 0.1);
        row(*k, QStringLiteral("赵"), QStringLiteral("2024-03-02"), 0.2, 0, 0.2);
        row(*k, QStringLiteral("赵"), QStringLiteral("2024-03-03"), -0.3, 0, -0.3);  // float residue only
        row(*k, QVariant(), QStringLiteral("2024-04-01"), 60, 20, 40);              // no party
        row(*k, QStringLiteral("周"), QStringLiteral("2024-05-01"), 80, 30, 50);

        // Three master rows remain: 王, 周 and the row without a party. 李's debts net to zero and
        // 赵's to a floating residue, and neither appears.
        const auto m = masters(*k);
        EXPECT_EQ(m.size(), 3u);
        ASSERT_TRUE(m.count(QStringLiteral("王")));
        // 合计 is also 70 rather than 570, so the paid row is left out of every sum, not just the
        // debt.
        EXPECT_DOUBLE_EQ(m.at(QStringLiteral("王"))[0], 70);
        EXPECT_DOUBLE_EQ(m.at(QStringLiteral("王"))[2], 70);
        EXPECT_FALSE(m.count(QStringLiteral("李")));
        EXPECT_FALSE(m.count(QStringLiteral("赵")));
        ASSERT_TRUE(m.count(QString()));  // the rows without a party have a master row
        // The four rows without a party owe 60 - 20 = 40.
        EXPECT_DOUBLE_EQ(m.at(QString())[2], 40);

        const auto d = detailSums(*k);
        for (const auto& [party, sums] : m) {
            SCOPED_TRACE(party.toStdString());
            // Every master party must have detail rows whose three sums match within 1e-9.
            ASSERT_TRUE(d.count(party));
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(sums[size_t(i)], d.at(party)[size_t(i)], 1e-9);
        }

        // The filter's party list: the same parties that owe.
        jet::Dataset list(&db());
        list.setSql(debts::partyListSql(*k));
        list.open();
        QStringList parties;
        for (int r = 0; r < list.recordCount(); ++r)
            parties << list.text(r, 0);
        // The list is sorted before comparing, so this checks its members, not its order. The
        // party-less rows show as an empty name.
        parties.sort();
        EXPECT_EQ(parties, (QStringList{QString(), QStringLiteral("周"), QStringLiteral("王")}));
    }
}

// The same detail statement takes its column titles from the kind.
TEST_F(DebtSql, DetailRowsCarryTheKindsAliases)
{
    auto c = open(debts::detailSql(debts::customers()));
    EXPECT_EQ(c->fieldNames(),
              (QStringList{"客户", "出货日期", "商品大类", "商品名称", "商品规格", "商品编码", "出货数量", "出货单价", "合计",
                           "已付金额", "欠款金额", "出货人", "备注"}));
    auto s = open(debts::detailSql(debts::suppliers()));
    EXPECT_EQ(s->fieldNames(),
              (QStringList{"供货商", "进货日期", "商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价",
                           "合计", "已付金额", "欠款金额", "进货人", "备注"}));
}

// ------------------------------------------------------------------ periods

struct PeriodCase {
    const char* what;
    int kind;
    PeriodControls controls;
    QStringList parties;  // the master rows, in name order
};

// Row b carries a time of day, so the day and month filters must match a date that has a time
// part. Each party gets one row and one repayment on its date.
TEST_F(DebtSql, PeriodFiltersKeepTheRowsOfThePeriodOnly)
{
    // One party per day, so the master rows name the rows that passed.
    const std::pair<const char*, const char*> days[] = {
        {"a", "2023-12-31"}, {"b", "2024-01-01 10:30:00"}, {"c", "2024-01-31"}, {"d", "2024-02-01"},
        {"e", "2024-12-31"}, {"f", "2025-01-01"},
    };
    // PeriodControls is filled positionally as day, periodText, yearText, from, to. The range
    // cases show that both ends are included: 31 Dec to 1 Jan keeps a and b.
    const PeriodCase cases[] = {
        {"day", 0, {QDate(2024, 1, 1), {}, {}, {}, {}}, {"b"}},
        {"day at a year's end", 0, {QDate(2023, 12, 31), {}, {}, {}, {}}, {"a"}},
        {"month December", 1, {{}, "12", "2023", {}, {}}, {"a"}},
        {"month January", 1, {{}, "1", "2024", {}, {}}, {"b", "c"}},
        {"month with a leading zero", 1, {{}, "01", "2024", {}, {}}, {"b", "c"}},
        {"month December of the next year", 1, {{}, "12", "2024", {}, {}}, {"e"}},
        {"year", 2, {{}, "2024", {}, {}, {}}, {"b", "c", "d", "e"}},
        {"year before", 2, {{}, "2023", {}, {}, {}}, {"a"}},
        {"range over New Year, both ends in", 3, {{}, {}, {}, QDate(2023, 12, 31), QDate(2024, 1, 1)}, {"a", "b"}},
        {"range over the next New Year", 3, {{}, {}, {}, QDate(2024, 12, 31), QDate(2025, 1, 1)}, {"e", "f"}},
        {"all time", 4, {}, {"a", "b", "c", "d", "e", "f"}},
    };
    // Repayments of both kinds pile up in hkjl across the two loop turns. The history statement
    // must still return only the current kind's parties.
    for (const debts::DebtKind* k : kKinds) {
        for (const auto& [party, date] : days) {
            row(*k, QString::fromUtf8(party), QString::fromUtf8(date), 10, 0, 10);
            // The repayment date is cut to its first 10 characters, so b's repayment has no time
            // part.
            repayment(k->repaymentType, QString::fromUtf8(party), QString::fromUtf8(date).left(10), 5);
        }
        for (const PeriodCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + k->table.toStdString());
            const PeriodFilterSet period(c.kind, c.controls);
            QStringList got;
            for (const auto& [party, sums] : masters(*k, debts::debtFilter(*k, period, {})))
                got << party;
            EXPECT_EQ(got, c.parties);
            EXPECT_EQ(detailSums(*k, debts::debtFilter(*k, period, {})).size(), size_t(c.parties.size()));

            // Column 1 of the history rows is the party. The names are sorted because the
            // history's own order is not the point here.
            auto h = open(debts::historySql(*k, debts::historyFilter(period, {}, {})));
            QStringList hist;
            for (int r = 0; r < h->recordCount(); ++r)
                hist << h->text(r, 1);
            hist.sort();
            EXPECT_EQ(hist, c.parties);
        }
    }
}

// PeriodError is thrown while the filter set is built, so a non-numeric month or year never
// reaches a statement.
TEST_F(DebtSql, MonthAndYearThatAreNotNumbersAreRefusedBeforeAnyQuery)
{
    EXPECT_THROW(PeriodFilterSet(1, {{}, "六", "2024", {}, {}}), query::PeriodError);
    EXPECT_THROW(PeriodFilterSet(1, {{}, "6", "2024' or '1'='1", {}, {}}), query::PeriodError);
    EXPECT_THROW(PeriodFilterSet(2, {{}, "20x4", {}, {}, {}}), query::PeriodError);
}

// ------------------------------------------------------------------ typed text

TEST_F(DebtSql, TypedTextIsMatchedAsPartOfANameAndNeverChangesTheStatement)
{
    // The apostrophe in the name checks that typed text is matched as a literal.
    const debts::DebtKind& k = debts::customers();
    row(k, QStringLiteral("O'Neil 商行"), QStringLiteral("2024-01-01"), 10, 0, 10);
    row(k, QStringLiteral("王五"), QStringLiteral("2024-01-01"), 20, 0, 20);
    repayment(QStringLiteral("客户还款"), QStringLiteral("O'Neil 商行"), QStringLiteral("2024-01-02"), 3, QStringLiteral("月结"));
    repayment(QStringLiteral("客户还款"), QStringLiteral("王五"), QStringLiteral("2024-01-02"), 4, QStringLiteral("现金"));
    repayment(QStringLiteral("还供货商款"), QStringLiteral("O'Neil 商行"), QStringLiteral("2024-01-02"), 5);

    const PeriodFilterSet all;
    // The typed text is trimmed and matched as part of a name: " 'Neil " finds only O'Neil 商行.
    auto m = masters(k, debts::debtFilter(k, all, QStringLiteral(" 'Neil ")));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m.count(QStringLiteral("O'Neil 商行")));
    // The quote-laden text matches no name literally, so no master row comes back.
    EXPECT_TRUE(masters(k, debts::debtFilter(k, all, QStringLiteral("x' or '1'='1"))).empty());

    // An injected condition cannot bring in the other kind's repayments.
    auto h = open(debts::historySql(k, debts::historyFilter(all, QStringLiteral("O' or HDLX like '%"), {})));
    EXPECT_EQ(h->recordCount(), 0);
    h = open(debts::historySql(k, debts::historyFilter(all, QStringLiteral("O'N"), {})));
    ASSERT_EQ(h->recordCount(), 1);
    // Only the customer-kind repayment of 3 matches; the supplier-kind 5 does not. Column 3 is the
    // amount.
    EXPECT_DOUBLE_EQ(h->number(0, 3), 3);
    // The third argument matches the note: 现 is part of 现金, so only 王五's repayment is found.
    h = open(debts::historySql(k, debts::historyFilter(all, {}, QStringLiteral("现"))));
    ASSERT_EQ(h->recordCount(), 1);
    EXPECT_EQ(h->text(0, 1), QStringLiteral("王五"));
}

// ------------------------------------------------------------------ history delete

TEST_F(DebtSql, HistoryDeleteRemovesExactlyTheChosenRowsOfItsKind)
{
    for (int i = 1; i <= 4; ++i)
        repayment(QStringLiteral("客户还款"), QStringLiteral("王"), QStringLiteral("2024-01-0%1").arg(i), i);
    repayment(QStringLiteral("还供货商款"), QStringLiteral("厂"), QStringLiteral("2024-01-05"), 5);
    // A customer debt of 90 shows whether deleting repayments touches the debts.
    row(debts::customers(), QStringLiteral("王"), QStringLiteral("2024-01-01"), 100, 10, 90);

    // ids 2 and 4 are the customer kind's, 5 the supplier's, 99 gone.
    EXPECT_EQ(repay::deleteRepayments(db(), QStringLiteral("客户还款"), {2, 4, 5, 99}), 2);
    auto left = open(query::SqlPart(QStringLiteral("select ID from hkjl order by ID")));
    QList<qint64> ids;
    for (int r = 0; r < left->recordCount(); ++r)
        ids << qint64(left->number(r, 0));
    EXPECT_EQ(ids, (QList<qint64>{1, 3, 5}));
    // The debts the repayments paid stay as they are.
    EXPECT_DOUBLE_EQ(masters(debts::customers()).at(QStringLiteral("王"))[2], 90);
}

TEST_F(DebtSql, HistoryDeleteIsAllOrNothing)
{
    // Only two rows exist, IDs 1 and 2, and the trigger blocks the deletion of the second.
    repayment(QStringLiteral("客户还款"), QStringLiteral("王"), QStringLiteral("2024-01-01"), 1);
    repayment(QStringLiteral("客户还款"), QStringLiteral("王"), QStringLiteral("2024-01-02"), 2);
    // A trigger that fails on the second row stands in for a failing write.
    db().execute(QStringLiteral("create trigger nodel before delete on hkjl when old.ID=2 "
                                "begin select raise(abort, 'locked'); end"));
    EXPECT_THROW(repay::deleteRepayments(db(), QStringLiteral("客户还款"), {1, 2}), jet::Error);
    // Both rows remain, so the deletion of ID 1 is undone when ID 2 fails.
    EXPECT_EQ(open(query::SqlPart(QStringLiteral("select * from hkjl")))->recordCount(), 2);
}

}  // namespace
