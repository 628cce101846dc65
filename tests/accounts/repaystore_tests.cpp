// Repayments without any window: the walk, the checks and the payment.
#include <gtest/gtest.h>

#include <cmath>

#include "accounts/debts/repaystore.h"
#include "tests/common/shopdb_fixture.h"

using repay::Applied;
using repay::DebtRow;

namespace {

// Rounds to four decimals, so float residue from the walk, such as 0.1 + 0.2 giving
// 0.30000000000000004, compares equal to 0.3.
double r4(double x)
{
    return std::round(x * 10000) / 10000;
}

// ------------------------------------------------------------------ the walk

struct WalkCase {
    // Label shown by SCOPED_TRACE when a case fails.
    const char* what;
    std::vector<DebtRow> rows;  // in the order shown
    double amount;
    // One Applied per row paid, as {id, paid after, debt after, amount put on it}; rows left
    // unpaid give none.
    std::vector<Applied> expected;
};

TEST(RepayWalk, SpreadsTheAmountOverTheTickedRowsInTheOrderShown)
{
    // Each DebtRow reads {id, ticked, debt, paid}. In the second case the 50 row takes 50, and the
    // 20 left moves row 2 from 10 paid and 40 owed to 30 paid and 20 owed. A return row is skipped
    // though ticked, and a leftover under a millionth never reaches the next row.
    const WalkCase cases[] = {
        {"smaller than the first row", {{1, true, 50, 0}, {2, true, 40, 10}}, 30, {{1, 30, 20, 30}}},
        {"pays the first off, the rest to the second", {{1, true, 50, 0}, {2, true, 40, 10}}, 70,
         {{1, 50, 0, 50}, {2, 30, 20, 20}}},
        {"equal to the ticked rows", {{1, true, 50, 0}, {2, true, 40, 10}}, 90, {{1, 50, 0, 50}, {2, 50, 0, 40}}},
        {"larger than the ticked rows", {{1, true, 50, 0}, {2, true, 40, 10}}, 120,
         {{1, 50, 0, 50}, {2, 50, 0, 40}}},
        {"the other order pays the other row first", {{2, true, 40, 10}, {1, true, 50, 0}}, 70,
         {{2, 50, 0, 40}, {1, 30, 20, 30}}},
        {"unticked rows are passed over", {{1, false, 50, 0}, {2, true, 40, 0}, {3, false, 9, 0}}, 30,
         {{2, 30, 10, 30}}},
        {"a return row is never paid", {{1, true, -30, -30}, {2, true, 100, 0}}, 70, {{2, 70, 30, 70}}},
        {"within a millionth pays the row off", {{1, true, 50, 0}, {2, true, 40, 0}}, 50.0000005,
         {{1, 50, 0, 50}}},
        {"float residue pays no further row", {{1, true, 0.1, 0}, {2, true, 0.2, 0}, {3, true, 5, 0}}, 0.3,
         {{1, 0.1, 0, 0.1}, {2, 0.2, 0, 0.2}}},
        {"nothing ticked", {{1, false, 50, 0}}, 10, {}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Applied> got = repay::allocate(c.rows, c.amount);
        // The count is asserted first so the loop below never indexes past the expected list.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, c.expected[i].id);
            EXPECT_DOUBLE_EQ(r4(got[i].paid), c.expected[i].paid);
            EXPECT_DOUBLE_EQ(r4(got[i].debt), c.expected[i].debt);
            EXPECT_DOUBLE_EQ(r4(got[i].amount), c.expected[i].amount);
        }
    }
}

// ------------------------------------------------------------------ the checks

struct CheckCase {
    const char* what;
    // Picks the side, which picks the supplier or customer wording of a message.
    bool supplier;
    // Whether the window's party list had any entry.
    bool listed;
    std::vector<DebtRow> rows;
    // The amount as typed, blanks included.
    const char* amount;
    // The party's total debt as the window shows it.
    double total;
    const char* message;  // empty: passes
};

TEST(RepayChecks, RefuseInTheirOrderWithTheirMessages)
{
    // offset nets 100 − 30 = 70 with both rows ticked. onlyReturn ticks just the return, so the
    // ticked sum is -30: it passes the nothing-ticked check and fails the ticked-sum comparison.
    // zero ticks 30 and -30 for a sum of 0.
    const std::vector<DebtRow> offset = {{1, true, 100, 0}, {2, true, -30, -30}};
    const std::vector<DebtRow> onlyReturn = {{1, false, 100, 0}, {2, true, -30, -30}};
    const std::vector<DebtRow> zero = {{1, true, 30, 0}, {2, true, -30, -30}};
    // The cases show the order of checks: party list, empty grid, empty amount, non-number, above
    // zero (under a millionth counts as zero), ticked sum of zero, above the total, above the
    // ticked sum. The "zero before nothing ticked" case proves the above-zero check comes first.
    // An amount of 0.3 passes against 0.7 − 0.4, which is 0.29999999999999993 in doubles.
    const CheckCase cases[] = {
        {"no party listed", true, false, offset, "70", 70, "没有需要还款的供货商"},
        {"no party listed, customer", false, false, offset, "70", 70, "没有需要还款的客户"},
        {"empty grid", true, true, {}, "70", 0, "表格记录为空，不能还款"},
        {"empty amount", true, true, offset, "", 70, "请输入还款金额"},
        {"not a number", true, true, offset, "1.2.3", 70, "还款金额输入有误,应为数字！"},
        {"zero", true, true, offset, "0", 70, "还款金额应大于零，请重新输入还款金额"},
        {"zero written with decimals", true, true, offset, "0.00", 70, "还款金额应大于零，请重新输入还款金额"},
        {"below a millionth: nothing to pay", true, true, offset, "0.0000001", 70,
         "还款金额应大于零，请重新输入还款金额"},
        {"negative", false, true, offset, "-5", 70, "还款金额应大于零，请重新输入还款金额"},
        {"zero before nothing ticked", true, true, {{1, false, 10, 0}}, "0", 10,
         "还款金额应大于零，请重新输入还款金额"},
        {"ticked rows sum to zero", true, true, zero, "10", 0, "请勾取需要还款的记录"},
        {"nothing ticked", true, true, {{1, false, 10, 0}}, "10", 10, "请勾取需要还款的记录"},
        {"more than the total", true, true, offset, "70.5", 70,
         "您输入的还款金额大于该客户的累计欠款金额70,请重新输入还款金额"},
        {"more than the ticked rows", true, true, onlyReturn, "50", 70,
         "您输入的还款金额大于已勾取记录的累计欠款金额-30，请重新输入还款金额"},
        {"equal to the total", true, true, offset, "70", 70, ""},
        {"prints the same as the total", true, true, {{1, true, 0.3, 0}}, "0.3", 0.7 - 0.4, ""},
        {"blanks around the amount", true, true, offset, " 20 ", 70, ""},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        repay::CheckInput in;
        in.partiesListed = c.listed;
        in.rows = c.rows;
        in.amountText = QString::fromUtf8(c.amount);
        in.total = c.total;
        // Starts at -1 so a passing case proves the check wrote the parsed amount.
        double amount = -1;
        EXPECT_EQ(repay::checkPayment(repay::sideOf(c.supplier), in, &amount), QString::fromUtf8(c.message));
        // An empty message means the case passes. The amount must then equal the trimmed text as a
        // double, so " 20 " gives 20.
        if (!*c.message) {
            EXPECT_DOUBLE_EQ(amount, QString::fromUtf8(c.amount).trimmed().toDouble());
        }
    }
}

// ------------------------------------------------------------------ the database

class RepayStore : public ShopDbTest {
protected:
    // Inserts a sale whose 合计 is paid + debt and returns the new ID.
    qint64 sale(const QString& customer, double debt, const QString& code = QStringLiteral("A1"), double paid = 0)
    {
        db().execute(QStringLiteral("insert into ypck (商品名称,商品编码,合计,已付金额,欠款金额,客户,出库日期) "
                                    "values ('笔',?,?,?,?,?,'2024-05-01')"),
                     {code, paid + debt, paid, debt, customer});
        return db().lastInsertId();
    }
    // A purchase with nothing paid, 合计 equal to the debt.
    qint64 purchase(const QString& supplier, double debt, const QString& code = QStringLiteral("A1"))
    {
        db().execute(QStringLiteral("insert into yprk (商品名称,商品编码,合计,已付金额,欠款金额,供货商,入库日期) "
                                    "values ('纸',?,?,0,?,?,'2024-05-01')"),
                     {code, debt, debt, supplier});
        return db().lastInsertId();
    }

    // id -> "paid/debt/tick" of every row of the table, and every hkjl row.
    QStringList snapshot(const QString& table)
    {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select ID,已付金额,欠款金额,是否还款 from %1 order by ID").arg(table));
        q.open();
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << QStringLiteral("%1:%2/%3/%4").arg(q.text(r, 0), q.text(r, 1), q.text(r, 2), q.text(r, 3));
        // Appends the hkjl records, so a snapshot also catches a stray or missing record.
        jet::Dataset h(&db());
        h.setSql(QStringLiteral("select PeoHYcode,HKRQ,HKJE,HDLX,JSR,bz from hkjl order by ID"));
        h.open();
        for (int r = 0; r < h.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < h.fieldCount(); ++c)
                cells << h.text(r, c);
            out << cells.join(u'|');
        }
        return out;
    }

    // The party's owing rows as the window's grid loads them.
    std::vector<DebtRow> rows(const repay::RepaySide& side, const QString& party)
    {
        // The SQL comes with its parameters bound separately, so the party text is never spliced
        // in.
        const query::SqlPart q = repay::debtRowsSql(side, party);
        jet::Dataset ds(&db());
        ds.setSql(q.sql, q.params);
        ds.open();
        std::vector<DebtRow> out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out.push_back({qint64(ds.number(r, 0)), ds.number(r, 1) != 0, ds.number(r, 3), ds.number(r, 4)});
        return out;
    }

    double value(const QString& table, qint64 id, const QString& column)
    {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select %1 from %2 where ID=?").arg(column, table), {id});
        q.open();
        return q.field(0).asFloat();
    }
};

TEST_F(RepayStore, PayingTheNetTotalLeavesTheReturnAndClearsTheParty)
{
    // 100 and -30 for one customer, 5 for another. owingParties lists both in name order, and only
    // the first has a return to offset.
    const qint64 debt = sale(QStringLiteral("王"), 100);
    const qint64 ret = sale(QStringLiteral("王"), -30);
    sale(QStringLiteral("李"), 5);
    const repay::RepaySide& c = repay::CustomerSide();
    EXPECT_EQ(repay::owingParties(db(), c), (QStringList{QStringLiteral("李"), QStringLiteral("王")}));
    EXPECT_TRUE(repay::hasReturnOffsets(db(), c, QStringLiteral("王")));
    EXPECT_FALSE(repay::hasReturnOffsets(db(), c, QStringLiteral("李")));

    // Ticks every row of the party before paying, as the window's tick-all does.
    repay::tickAll(db(), c, QStringLiteral("王"), true);
    repay::Payment p;
    // Party, handler and note carry blanks; the stored record shows them trimmed.
    p.party = QStringLiteral(" 王 ");
    p.date = QDate(2024, 6, 3);
    p.handler = QStringLiteral(" 小张 ");
    p.note = QStringLiteral(" 现金 ");
    p.amount = 70;
    p.rows = rows(c, QStringLiteral("王"));
    const auto applied = repay::pay(db(), c, p);

    // Only the 100 row takes money: 70 paid, 30 owed, its tick cleared, one record written.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("ypck"), debt, QStringLiteral("已付金额")), 70);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("ypck"), debt, QStringLiteral("欠款金额")), 30);
    EXPECT_EQ(value(QStringLiteral("ypck"), debt, QStringLiteral("是否还款")), 0);
    // The return keeps its amounts and its tick (the window's close unticks it).
    EXPECT_DOUBLE_EQ(value(QStringLiteral("ypck"), ret, QStringLiteral("欠款金额")), -30);
    EXPECT_EQ(value(QStringLiteral("ypck"), ret, QStringLiteral("是否还款")), 1);
    const QStringList all = snapshot(QStringLiteral("ypck"));
    EXPECT_EQ(all.last(), QStringLiteral("王|2024-06-03|70|客户还款|小张|现金"));
    // The first customer now nets 30 − 30 = 0 and drops off the list.
    EXPECT_EQ(repay::owingParties(db(), c), QStringList{QStringLiteral("李")});
}

TEST_F(RepayStore, SupplierPaymentsGoToPurchasesWithTheirWord)
{
    // Codes B (50) and A (40). The loaded rows come ordered by code, so the 40 row is paid first
    // and the other 30 of 70 goes to the 50 row, leaving 20 owed.
    const qint64 a = purchase(QStringLiteral("纸厂"), 50, QStringLiteral("B"));
    const qint64 b = purchase(QStringLiteral("纸厂"), 40, QStringLiteral("A"));
    const repay::RepaySide& s = repay::SupplierSide();
    repay::tickAll(db(), s, QStringLiteral("纸厂"), true);
    repay::Payment p;
    p.party = QStringLiteral("纸厂");
    p.date = QDate(2024, 6, 3);
    p.amount = 70;
    p.rows = rows(s, QStringLiteral("纸厂"));  // by code: b first
    repay::pay(db(), s, p);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("yprk"), b, QStringLiteral("欠款金额")), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("yprk"), a, QStringLiteral("欠款金额")), 20);
    const QStringList all = snapshot(QStringLiteral("yprk"));
    // One hkjl record per row paid, 40 and 30, with empty handler and note when none are given.
    EXPECT_EQ(all.mid(2), (QStringList{QStringLiteral("纸厂|2024-06-03|40|还供货商款||"),
                                       QStringLiteral("纸厂|2024-06-03|30|还供货商款||")}));
}

TEST_F(RepayStore, AFailureMidPaymentLeavesEveryRowAndRecordAsBefore)
{
    const qint64 first = sale(QStringLiteral("王"), 50, QStringLiteral("A"));
    const qint64 second = sale(QStringLiteral("王"), 40, QStringLiteral("B"));
    const repay::RepaySide& c = repay::CustomerSide();
    repay::tickAll(db(), c, QStringLiteral("王"), true);
    // An older record, so the snapshot also shows that the failed payment leaves earlier records
    // alone.
    db().execute(QStringLiteral("insert into hkjl (PeoHYcode,HKJE) values ('旧',1)"));
    // The second row's write fails after the first row and its record went in.
    db().execute(QStringLiteral("create trigger boom before update on ypck when new.ID=%1 "
                                "begin select raise(abort, 'disk full'); end")
                     .arg(second));
    const QStringList before = snapshot(QStringLiteral("ypck"));
    repay::Payment p;
    p.party = QStringLiteral("王");
    p.date = QDate(2024, 6, 3);
    p.amount = 90;
    p.rows = rows(c, QStringLiteral("王"));
    // The first row is paid first, so the failure strikes after a write has already gone in.
    ASSERT_EQ(p.rows.front().id, first);
    EXPECT_THROW(repay::pay(db(), c, p), jet::Error);
    // Rows, ticks and records all match the earlier snapshot, and no transaction is left open.
    EXPECT_EQ(snapshot(QStringLiteral("ypck")), before);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(RepayStore, ARowGoneSinceTheGridLoadedFailsTheWholePayment)
{
    sale(QStringLiteral("王"), 50, QStringLiteral("A"));
    const qint64 second = sale(QStringLiteral("王"), 40, QStringLiteral("B"));
    const repay::RepaySide& c = repay::CustomerSide();
    repay::tickAll(db(), c, QStringLiteral("王"), true);
    repay::Payment p;
    p.party = QStringLiteral("王");
    p.amount = 90;
    p.date = QDate(2024, 6, 3);
    p.rows = rows(c, QStringLiteral("王"));
    // The row is deleted after the rows were loaded; pay throws, and the first row's payment is
    // not kept either.
    db().execute(QStringLiteral("delete from ypck where ID=?"), {second});
    const QStringList before = snapshot(QStringLiteral("ypck"));
    EXPECT_THROW(repay::pay(db(), c, p), jet::Error);
    EXPECT_EQ(snapshot(QStringLiteral("ypck")), before);
}

TEST_F(RepayStore, ANoteLongerThanTheColumnIsRefusedBeforeAnyWrite)
{
    sale(QStringLiteral("王"), 50);
    const repay::RepaySide& c = repay::CustomerSide();
    repay::tickAll(db(), c, QStringLiteral("王"), true);
    const QStringList before = snapshot(QStringLiteral("ypck"));
    repay::Payment p;
    p.party = QStringLiteral("王");
    p.amount = 50;
    p.date = QDate(2024, 6, 3);
    p.rows = rows(c, QStringLiteral("王"));
    // One character over kNoteLength throws with nothing written, while exactly kNoteLength is
    // accepted.
    p.note = QString(repay::kNoteLength + 1, QChar(u'备'));
    EXPECT_THROW(repay::pay(db(), c, p), jet::Error);
    EXPECT_EQ(snapshot(QStringLiteral("ypck")), before);
    p.note = QString(repay::kNoteLength, QChar(u'备'));
    EXPECT_NO_THROW(repay::pay(db(), c, p));
}

TEST_F(RepayStore, APartyIsMatchedWholeAndAQuoteChangesNoStatement)
{
    const qint64 obrien = sale(QStringLiteral("O'Brien"), 20);
    const qint64 other = sale(QStringLiteral("x"), 30);
    const repay::RepaySide& c = repay::CustomerSide();
    const QString injected = QStringLiteral("x' or '1'='1");

    EXPECT_TRUE(rows(c, injected).empty());
    // partyDebt returns false when no party matches and accepts a null total pointer.
    EXPECT_FALSE(repay::partyDebt(db(), c, injected, nullptr));
    // Ticking by the quoted text touches neither row, because the name is matched as one whole
    // value.
    repay::tickAll(db(), c, injected, true);
    EXPECT_EQ(value(QStringLiteral("ypck"), other, QStringLiteral("是否还款")), 0);
    EXPECT_EQ(value(QStringLiteral("ypck"), obrien, QStringLiteral("是否还款")), 0);

    double total = 0;
    // For the real quoted name, partyDebt returns true and writes its 20 into total.
    ASSERT_TRUE(repay::partyDebt(db(), c, QStringLiteral("O'Brien"), &total));
    EXPECT_DOUBLE_EQ(total, 20);
    repay::tickAll(db(), c, QStringLiteral("O'Brien"), true);
    repay::Payment p;
    p.party = QStringLiteral("O'Brien");
    p.amount = 20;
    p.date = QDate(2024, 6, 3);
    p.rows = rows(c, QStringLiteral("O'Brien"));
    ASSERT_EQ(p.rows.size(), 1u);
    repay::pay(db(), c, p);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("ypck"), obrien, QStringLiteral("欠款金额")), 0);
    // Paying the quoted party leaves the other party's 30 and its tick alone, and that party stays
    // the only one owing.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("ypck"), other, QStringLiteral("欠款金额")), 30);
    EXPECT_EQ(value(QStringLiteral("ypck"), other, QStringLiteral("是否还款")), 0);
    EXPECT_EQ(repay::owingParties(db(), c), QStringList{QStringLiteral("x")});
}

TEST_F(RepayStore, FloatResidueAndRowsWithoutAPartyListNoOne)
{
    sale(QStringLiteral("王"), 0.1);
    sale(QStringLiteral("王"), 0.2);
    sale(QStringLiteral("王"), -0.3);
    // A row with no party at all, which must not appear under any name.
    db().execute(QStringLiteral("insert into ypck (欠款金额) values (12)"));
    const repay::RepaySide& c = repay::CustomerSide();
    // 0.1 + 0.2 − 0.3 leaves float residue yet counts as no debt, so nobody is listed.
    EXPECT_TRUE(repay::owingParties(db(), c).isEmpty());
    double total = -1;
    ASSERT_TRUE(repay::partyDebt(db(), c, QStringLiteral("王"), &total));
    // partyDebt still returns true for a party with rows, with a total of exactly 0.
    EXPECT_EQ(total, 0);
}

TEST_F(RepayStore, TickingOneRowAndTheHandlerList)
{
    const qint64 a = purchase(QStringLiteral("纸厂"), 5);
    const qint64 b = purchase(QStringLiteral("纸厂"), 6);
    const repay::RepaySide& s = repay::SupplierSide();
    // Ticks one row by ID; tickAll with false then clears the whole party.
    repay::tickRow(db(), s, b, true);
    EXPECT_EQ(value(QStringLiteral("yprk"), a, QStringLiteral("是否还款")), 0);
    EXPECT_EQ(value(QStringLiteral("yprk"), b, QStringLiteral("是否还款")), 1);
    repay::tickAll(db(), s, QStringLiteral("纸厂"), false);
    EXPECT_EQ(value(QStringLiteral("yprk"), b, QStringLiteral("是否还款")), 0);

    db().execute(QStringLiteral("insert into userinfo (userId,userName) values ('b','乙')"));
    db().execute(QStringLiteral("insert into userinfo (userId,userName) values ('a','甲')"));
    // 超级用户 comes first, then the userinfo names. They are not in userId order, which would put 甲
    // first.
    EXPECT_EQ(repay::handlerNames(db()),
              (QStringList{QStringLiteral("超级用户"), QStringLiteral("乙"), QStringLiteral("甲")}));
}

}  // namespace
