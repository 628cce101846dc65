/*
 * Writes the entry panels' rows. saveEntry stores one row of the side's table and, when the party
 * is new, adds it to KhGHS, all inside one jet::Transaction that commits only after every
 * statement ran. deleteEntries removes a set of rows in the same way. The EntrySide supplies the
 * table and column names, and the EntryRow supplies the values. purchaseRowCode reads one product
 * code back from yprk.
 */
#include "trade/entrystore.h"

#include <QStringList>

#include "db/widths.h"
#include "platform/jet/jet.h"

namespace trade {

namespace {

// A stored amount never reads "-0".
double negated(double x)
{
    // Subtracting from +0.0 turns a zero into +0.0, where unary minus would give -0.0; any other
    // value just flips its sign, so 5 becomes -5.
    return 0.0 - x;
}

}  // namespace

void saveEntry(jet::Connection& conn, const EntrySide& e, const EntryRow& row, const QString& id,
               const EntryUser& user)
{
    // The row and a new party are saved together or not at all.
    jet::Transaction t(conn);
    double quantity = row.quantity;
    double total = row.total;
    double paid = row.paid;
    double debt = row.debt;
    // A return is stored with negative quantity and total, so 2 items for 30 become -2 and -30.
    // The settlement is given the positive row.total, and its result replaces paid and debt.
    if (row.isReturn) {
        quantity = negated(row.quantity);
        total = negated(row.total);
        const Settlement settled =
            ReturnSettlement::run(conn, *e.settlement, row.party, row.date, id, row.total);
        paid = settled.paid;
        debt = settled.debt;
    }
    const Product& p = row.item;
    // columns and values are parallel lists. The width check and the insert's question marks both
    // pair them by index, so an added column needs its value at the same position.
    QStringList columns = {QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                           QStringLiteral("商品编码"), e.priceColumn, e.quantityColumn, QStringLiteral("合计"),
                           QStringLiteral("已付金额"), QStringLiteral("欠款金额"), e.dateColumn, e.partyColumn,
                           QStringLiteral("备注")};
    QVariantList values = {p.productClass, p.product, p.model, p.code, row.price, quantity, total, paid, debt,
                           jet::dateText(row.date), row.party, row.memo};
    // A user held to his own name adds rows under it, and an edit keeps the
    // row's handler, whatever the locked box shows.
    if (id.isEmpty()) {
        columns << e.handlerColumn;
        values << entryrules::newRowHandler(user, row.handler);
    } else if (!user.heldToOwnName) {
        columns << e.handlerColumn;
        values << row.handler;
    }
    // What a box let through still has to fit its column.
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (values[i].typeId() == QMetaType::QString)
            db::CheckWidth(e.table, columns[i], values[i].toString());
    if (id.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        conn.execute(QStringLiteral("insert into %1 (%2) values (%3)").arg(e.table, columns.join(','), marks.join(',')),
                     values);
    } else {
        values << id.toLongLong();
        // Joining with "=?," and adding the format's trailing "=?" gives "a=?,b=?,c=?". The ID
        // appended last to values fills the mark of the where clause.
        const int changed = conn.execute(
            QStringLiteral("update %1 set %2=? where ID=?").arg(e.table, columns.join(QStringLiteral("=?,"))), values);
        // Zero changed rows means the ID is gone; throwing here skips the commit.
        if (changed != 1)
            throw jet::Error(QStringLiteral("要修改的记录已不存在"));
    }

    if (!row.party.isEmpty()) {
        jet::Dataset known(&conn);
        known.setSql(QStringLiteral("select PeoId from KhGHS where Peocode=? and Peotype=?"),
                     {row.party, QString::number(e.partyType)});
        known.open();
        // The party is looked up by its name together with the side's party type as text. Only a
        // pair that is not there yet is inserted, after its width check.
        if (known.isEmpty()) {
            db::CheckWidth(QStringLiteral("KhGHS"), QStringLiteral("Peocode"), row.party);
            conn.execute(QStringLiteral("insert into KhGHS (Peocode,Peotype) values (?,?)"),
                         {row.party, QString::number(e.partyType)});
        }
    }
    t.commit();
}

void deleteEntries(jet::Connection& conn, const EntrySide& side, const QStringList& ids)
{
    // Every id is deleted inside one transaction, which is committed only after the last delete.
    jet::Transaction t(conn);
    for (const QString& id : ids)
        conn.execute(QStringLiteral("delete from %1 where ID=?").arg(side.table), {id.toLongLong()});
    t.commit();
}

std::optional<QString> purchaseRowCode(jet::Connection& conn, qlonglong id)
{
    jet::Dataset q(&conn);
    q.setSql(QStringLiteral("select 商品编码 from yprk where ID=?"), {id});
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return q.field(0).asString();
}

}  // namespace trade
