// The settlement of returns against the party's debt: the rule on the stored
// sums, and the same table of cases through the return screens.
#include <QDateEdit>
#include <QLineEdit>

#include "entry_fixture.h"
#include "platform/forms/skincontrols.h"
#include "trade/settlement.h"

namespace {

using trade::ReturnSettlement;

// Adds, for each case, rows that the settlement must ignore.
class Settlement : public EntryTest {
protected:
    // Rows that must not count: another party's, and the party's own after the return's day.
    void insertNoise(bool purchase, const QString& party)
    {
        // Another party's row of 1 at 500, unpaid, so its debt is 500.
        insertRow(purchase, QStringLiteral("别家"), 1, 500, 0, 500);
        // The same party, 1000 unpaid, dated 2014-06-13. That is one day after the return day used
        // below.
        insertRow(purchase, party, 1, 1000, 0, 1000, QStringLiteral("2014-06-13"));
    }
};

// The shared case table is run straight against the stored sums, once for purchases and once for
// sales.
TEST_F(Settlement, RuleOnTheStoredSums)
{
    const QDate returnDay(2014, 6, 12);
    for (bool purchase : {true, false}) {
        const ReturnSettlement::Table& table = purchase ? ReturnSettlement::purchases : ReturnSettlement::sales;
        int n = 0;
        for (const SettlementCase& c : settlementCases()) {
            // A fresh party per case (甲1, 甲2, ...), so no case sees another's rows.
            const QString party = QStringLiteral("甲%1").arg(++n);
            insertEarlier(purchase, party, c.earlier);
            insertNoise(purchase, party);
            const trade::Settlement s =
                ReturnSettlement::run(Frmdataconn->adoConn, table, party, returnDay, QString(), c.returnTotal);
            EXPECT_DOUBLE_EQ(s.paid, c.paid) << c.name << (purchase ? " purchase" : " sales");
            EXPECT_DOUBLE_EQ(s.debt, c.debt) << c.name << (purchase ? " purchase" : " sales");
        }
    }
}

TEST_F(Settlement, PartyMatchesWithoutCaseAndAnEmptyPartyTakesRowsWithoutOne)
{
    insertRow(true, QStringLiteral("Abc"), 1, 100, 0, 100);
    insertRow(true, QString(), 1, 100, 60, 40);
    // The empty supplier is stored as NULL, so the empty-party match must also take NULL.
    Frmdataconn->adoConn.execute(QStringLiteral("update ypRk set 供货商=NULL where 供货商=''"));
    const QDate day(2014, 6, 12);
    const trade::Settlement named =
        ReturnSettlement::run(Frmdataconn->adoConn, ReturnSettlement::purchases, QStringLiteral("aBC"), day, {}, 30);
    EXPECT_DOUBLE_EQ(named.paid, 0);
    EXPECT_DOUBLE_EQ(named.debt, -30);
    const trade::Settlement none =
        ReturnSettlement::run(Frmdataconn->adoConn, ReturnSettlement::purchases, QString(), day, {}, 30);
    // 100 bought, 60 paid: the return of 30 only lowers the debt of 40.
    EXPECT_DOUBLE_EQ(none.paid, 0);
    EXPECT_DOUBLE_EQ(none.debt, -30);
}

TEST_F(Settlement, ReturnsSettleThroughTheEntryPanels)
{
    // Stock for code C1, without which the sales entry would not know the product.
    insertRow(true, QStringLiteral("源"), 100, 5, 500, 0, QStringLiteral("2014-05-01"));  // bought, so it can be sold
    open();
    for (bool purchase : {true, false}) {
        int n = 0;
        for (const SettlementCase& c : settlementCases()) {
            const QString party = QStringLiteral("甲%1").arg(++n);
            insertEarlier(purchase, party, c.earlier);
            insertNoise(purchase, party);
            // Each case opens its return mode through the menu: purchase return or customer
            // return.
            purchase ? openMode(true, true) : openMode(false, true);
            script->clear();
            EntryInput in;
            // Quantity 1 at the case's return total as price, so the entered total equals
            // returnTotal.
            in.price = jet::floatText(c.returnTotal);
            in.quantity = QStringLiteral("1");
            in.party = party;
            fill(purchase, in);
            add(purchase);
            EXPECT_EQ(shownTexts(), QStringList{"退货登记成功！"}) << c.name << (purchase ? " purchase" : " sales");
            const StoredRow r = lastRow(purchase);
            EXPECT_EQ(r.party, party) << c.name;
            // Returns are stored negative: quantity -1 and the total with its sign turned.
            EXPECT_DOUBLE_EQ(r.quantity, -1) << c.name;
            EXPECT_DOUBLE_EQ(r.total, -c.returnTotal) << c.name;
            EXPECT_DOUBLE_EQ(r.paid, c.paid) << c.name;
            EXPECT_DOUBLE_EQ(r.debt, c.debt) << c.name;
        }
    }
}

// Saving an edited return settles it against the earlier rows only, not against its own stored
// paid and debt.
TEST_F(Settlement, EditingAReturnLeavesItsOwnAmountsOut)
{
    insertRow(true, QStringLiteral("源"), 100, 5, 500, 0, QStringLiteral("2014-05-01"));
    open();
    for (bool purchase : {true, false}) {
        const QString party = purchase ? QStringLiteral("供") : QStringLiteral("客");
        // Earlier rows: 100 total, 80 paid, 20 debt.
        insertEarlier(purchase, party, {{100, 80, 20}});
        purchase ? openMode(true, true) : openMode(false, true);
        EntryInput in;
        in.price = QStringLiteral("30");
        in.quantity = QStringLiteral("1");
        in.party = party;
        fill(purchase, in);
        add(purchase);
        const StoredRow added = lastRow(purchase);
        // Return of 30: 20 clears the debt and 10 is paid back, giving paid -10 and debt -20.
        ASSERT_DOUBLE_EQ(added.paid, -10);
        ASSERT_DOUBLE_EQ(added.debt, -20);

        // Saved again unchanged: the same pair, not one settled against itself.
        clickRow(purchase, added.id);
        script->clear();
        edit(purchase);
        EXPECT_EQ(shownTexts(), QStringList{"修改成功！"});
        StoredRow again = storedRow(purchase, added.id);
        EXPECT_DOUBLE_EQ(again.paid, -10);
        EXPECT_DOUBLE_EQ(again.debt, -20);
        // The purchase table also holds the stock row, so it has one row more than the sales
        // table.
        EXPECT_EQ(rowCount(purchase), purchase ? 3 : 2);

        // A smaller return now only lowers the debt of 20.
        clickRow(purchase, added.id);
        (purchase ? this->purchase()->Edit_productmoney : sales()->CEdit_productmoney)->setText(QStringLiteral("15"));
        edit(purchase);
        again = storedRow(purchase, added.id);
        EXPECT_DOUBLE_EQ(again.total, -15);
        EXPECT_DOUBLE_EQ(again.paid, 0);
        EXPECT_DOUBLE_EQ(again.debt, -15);
        // The edited return is current in the reloaded return list.
        EXPECT_EQ(lists().ADOQ.recNo(), listRowOf(added.id));
    }
}

}  // namespace
