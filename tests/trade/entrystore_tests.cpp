// The entry save without any window: the row, the party it adds, returns
// settled against the party's debt, the handler rule, and all or nothing.
#include "platform/jet/jet.h"
#include "tests/common/shopdb_fixture.h"
#include "trade/entrystore.h"

namespace {

class EntryStore : public ShopDbTest {
protected:
    // Builds a complete row whose total is price times quantity and whose debt is total minus
    // paid, e.g. quantity 2, price 10.5, paid 15 gives total 21 and debt 6. The item, date,
    // handler and memo are the same for every row.
    static trade::EntryRow row(const QString& party, double quantity, double price, double paid)
    {
        trade::EntryRow r;
        r.item = {QStringLiteral("电器"), QStringLiteral("电视"), QStringLiteral("32寸"), QStringLiteral("TV32")};
        r.price = price;
        r.quantity = quantity;
        r.total = price * quantity;
        r.paid = paid;
        r.debt = r.total - paid;
        r.date = QDate(2014, 6, 12);
        r.party = party;
        r.handler = QStringLiteral("张三");
        // The memo holds a quote and a percent sign, and the first test expects them back
        // unchanged as plain characters.
        r.memo = QStringLiteral("O'Neil 100%");
        return r;
    }
    // Reads the table's newest row, the one with the highest ID, as the values of the given
    // columns in order. An empty table gives an empty list, because the loop checks isEmpty before
    // reading any field. Table and column names are pasted into the SQL, so they must be real
    // names.
    static QVariantList lastRow(const QString& table, const QString& columns)
    {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select %1 from %2 order by ID desc limit 1").arg(columns, table));
        q.open();
        QVariantList out;
        for (int i = 0; !q.isEmpty() && i < q.fieldCount(); ++i)
            out << q.field(i).value();
        return out;
    }
    // Returns the first field of a one-value query as an integer. It also serves for min(ID) and
    // max(ID); params bind in order to the ? marks.
    static int count(const QString& sql, const QVariantList& params = {})
    {
        jet::Dataset q(&db());
        q.setSql(sql, params);
        q.open();
        return q.field(0).asInteger();
    }
};

// One side of the trade, checked by the same tests: its store, its table, its columns in the order
// the tests compare them (quantity, price, total, paid, debt, party, handler, date, memo), and the
// Peotype number its parties get in KhGHS.
struct SideCase {
    const char* name;
    const EntrySide& (*side)();
    const char* table;
    const char* columns;
    int partyType;
};
// Every test loops over both sides in one database and tags each failure with the side's name; the
// tables are separate, so the row counts do not mix.
const SideCase kSides[] = {
    {"purchase", trade::PurchaseEntrySide, "ypRk", "入库数量,入库单价,合计,已付金额,欠款金额,供货商,入库人,入库日期,备注", 2},
    {"sales", trade::SalesEntrySide, "ypck", "出库数量,出库单价,合计,已付金额,欠款金额,客户,出库人,出库日期,备注", 1},
};

TEST_F(EntryStore, AddWritesTheRowAndTheNewPartyOnce)
{
    for (const SideCase& s : kSides) {
        const trade::EntryUser user;
        // An empty ID makes the save an add; an edit passes the stored row's ID.
        trade::saveEntry(db(), s.side(), row(QStringLiteral("华强"), 2, 10.5, 15), QString(), user);
        EXPECT_EQ(lastRow(s.table, s.columns),
                  (QVariantList{2.0, 10.5, 21.0, 15.0, 6.0, QStringLiteral("华强"), QStringLiteral("张三"),
                                QStringLiteral("2014-06-12"), QStringLiteral("O'Neil 100%")}))
            << s.name;
        // A second save under the same party must not add the party again. The count is filtered
        // by Peotype, so the same name saved on both sides counts once per side.
        trade::saveEntry(db(), s.side(), row(QStringLiteral("华强"), 1, 1, 1), QString(), user);
        EXPECT_EQ(count(QStringLiteral("select count(*) from KhGHS where Peocode=? and Peotype=?"),
                        {QStringLiteral("华强"), QString::number(s.partyType)}),
                  1)
            << s.name;
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(s.table)), 2) << s.name;
    }
}

TEST_F(EntryStore, AFailingWriteLeavesNeitherRowNorParty)
{
    for (const SideCase& s : kSides) {
        for (const QString& failing : {QStringLiteral("KhGHS"), QString::fromLatin1(s.table)}) {
            // raise(abort) makes every insert into the chosen table fail. The trigger is dropped
            // at the end of each pass, so the next pass can create it on the other table under the
            // same name.
            db().execute(QStringLiteral("create trigger fail before insert on %1 begin select raise(abort, 'no'); end")
                             .arg(failing));
            EXPECT_ANY_THROW(trade::saveEntry(db(), s.side(), row(QStringLiteral("新客"), 1, 5, 5), QString(), {}))
                << s.name << failing.toStdString();
            // Whether the party insert or the row insert fails, neither is left behind, so both
            // are written together or not at all.
            EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(s.table)), 0) << s.name;
            EXPECT_EQ(count(QStringLiteral("select count(*) from KhGHS where Peocode='新客'")), 0) << s.name;
            db().execute(QStringLiteral("drop trigger fail"));
        }
    }
}

TEST_F(EntryStore, AReturnIsStoredNegatedAndFirstCancelsTheDebt)
{
    for (const SideCase& s : kSides) {
        // 100 bought on credit, 70 of it owed; a return worth 90 cancels the 70
        // and pays 20 back.
        trade::saveEntry(db(), s.side(), row(QStringLiteral("甲"), 10, 10, 30), QString(), {});
        // row() sets this return's debt to 90 and paid to 0, but the stored debt is -70, so the
        // save works out the split itself and does not copy r.debt.
        trade::EntryRow back = row(QStringLiteral("甲"), 3, 30, 0);
        back.isReturn = true;
        trade::saveEntry(db(), s.side(), back, QString(), {});
        const QVariantList stored = lastRow(s.table, s.columns);
        // Quantity and total are negated while the price stays positive; the stored debt -70 and
        // paid -20 add up to the negated total of -90.
        EXPECT_EQ(stored.mid(0, 5), (QVariantList{-3.0, 30.0, -90.0, -20.0, -70.0})) << s.name;
    }
}

TEST_F(EntryStore, AUserHeldToHisNameAddsUnderItAndAnEditKeepsTheHandler)
{
    for (const SideCase& s : kSides) {
        // The handler column comes from the side, so one test reads the right column in either
        // table.
        const QString handlerColumn = s.side().handlerColumn;
        const trade::EntryUser held{true, QStringLiteral("李四")};
        trade::saveEntry(db(), s.side(), row(QString(), 1, 1, 1), QString(), held);
        EXPECT_EQ(lastRow(s.table, handlerColumn).value(0).toString(), QStringLiteral("李四")) << s.name;
        const QString id = lastRow(s.table, QStringLiteral("ID")).value(0).toString();
        // Writes a different handler straight into the stored row, so the edit below shows whether
        // the save keeps it or overwrites it.
        db().execute(QStringLiteral("update %1 set %2='王五' where ID=?").arg(s.table, handlerColumn), {id});
        trade::saveEntry(db(), s.side(), row(QString(), 2, 1, 2), id, held);
        // The edit rewrote the total to 2 but kept the handler written straight into the table,
        // not the held user's name.
        EXPECT_EQ(lastRow(s.table, handlerColumn + QStringLiteral(",合计")),
                  (QVariantList{QStringLiteral("王五"), 2.0}))
            << s.name;
        // Nobody held: the handler box's name is written.
        trade::saveEntry(db(), s.side(), row(QString(), 2, 1, 2), id, {});
        EXPECT_EQ(lastRow(s.table, handlerColumn).value(0).toString(), QStringLiteral("张三")) << s.name;
    }
}

TEST_F(EntryStore, AnEditOfARowThatIsGoneWritesNothing)
{
    for (const SideCase& s : kSides) {
        // 999 names no stored row, so the edit throws, and the party it names is not added either.
        EXPECT_ANY_THROW(trade::saveEntry(db(), s.side(), row(QStringLiteral("丙"), 1, 1, 1), QStringLiteral("999"), {}))
            << s.name;
        EXPECT_EQ(count(QStringLiteral("select count(*) from KhGHS where Peocode='丙'")), 0) << s.name;
    }
}

TEST_F(EntryStore, MarkedRowsAreDeletedTogetherOrNotAtAll)
{
    for (const SideCase& s : kSides) {
        for (int i = 0; i < 3; ++i)
            trade::saveEntry(db(), s.side(), row(QStringLiteral("甲"), 1, 2, 2), QString(), {});
        // count() reads min(ID) here; the ID is turned into text because deleteEntries takes the
        // IDs as strings.
        const QString first = QString::number(count(QStringLiteral("select min(ID) from %1").arg(s.table)));
        const QString last = QString::number(count(QStringLiteral("select max(ID) from %1").arg(s.table)));

        // The `when old.ID` condition makes only the newest row refuse deletion, so the first
        // row's delete must be undone when the second one fails.
        db().execute(QStringLiteral("create trigger fail before delete on %1 when old.ID=%2 "
                                    "begin select raise(abort, 'no'); end")
                         .arg(s.table, last));
        EXPECT_ANY_THROW(trade::deleteEntries(db(), s.side(), {first, last})) << s.name;
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(s.table)), 3) << s.name;
        db().execute(QStringLiteral("drop trigger fail"));

        trade::deleteEntries(db(), s.side(), {first, last});
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where ID in (?, ?)").arg(s.table),
                        {first.toLongLong(), last.toLongLong()}),
                  0)
            << s.name;
        // Only the middle row of the three is left.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(s.table)), 1) << s.name;
    }
}

TEST_F(EntryStore, APurchaseRowsCodeIsReadByItsId)
{
    trade::saveEntry(db(), trade::PurchaseEntrySide(), row(QStringLiteral("甲"), 1, 2, 2), QString(), {});
    const qlonglong id = count(QStringLiteral("select max(ID) from ypRk"));
    EXPECT_EQ(trade::purchaseRowCode(db(), id), std::optional<QString>(QStringLiteral("TV32")));
    // max ID plus one names no row, so the lookup gives nullopt rather than an empty code.
    EXPECT_EQ(trade::purchaseRowCode(db(), id + 1), std::nullopt);
}

}  // namespace
