/*
 * Helpers for the entry-panel tests. They write purchase (ypRk) and sales (ypck) rows straight
 * into the database, read them back in ID order, and count parties in KhGHS. They also type into
 * the panels' boxes and click their buttons and grid rows. The settlement table gives, for each
 * return, the party's earlier rows and the paid and debt the return must be stored with.
 */
#include "entry_fixture.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/forms/skincontrols.h"
#include "tests/common/controls.h"
#include "tests/common/gridclicks.h"

const std::vector<SettlementCase>& settlementCases()
{
    // Each entry holds a name, the earlier rows, the return total, the expected paid and the
    // expected debt. The earlier debt is cancelled first and the rest is paid back: owing 50 of
    // 200 and returning 80 gives debt -50 and paid -30. Debts of 0.1, 0.2 and -0.3 leave only
    // float residue, so the whole 0.3 is paid back.
    static const std::vector<SettlementCase> cases = {
        {"no earlier rows: all paid back", {}, 30, -30, 0},
        {"paid in full: the return is paid back", {{100, 100, 0}}, 30, -30, 0},
        {"debt larger than the return: it only lowers the debt", {{100, 0, 100}}, 30, 0, -30},
        {"debt equal to the return: cancelled, nothing paid back", {{100, 70, 30}}, 30, 0, -30},
        {"debt smaller: cancelled, the rest paid back", {{100, 80, 20}}, 30, -10, -20},
        {"customer owes 50 of 200, returns 80", {{200, 150, 50}}, 80, -30, -50},
        {"rows of the return's own day count", {{100, 0, 100, "2014-06-12"}}, 30, 0, -30},
        {"an earlier return nets the sums", {{100, 0, 100}, {-30, 0, -30}}, 80, -10, -70},
        {"float residue is no debt", {{0.1, 0, 0.1}, {0.2, 0, 0.2}, {-0.3, 0, -0.3}}, 0.3, -0.3, 0},
    };
    return cases;
}

void EntryTest::open(const QString& user)
{
    showFrame(user);
    // Cleared after the frame is shown, so messages from opening never count in a test's
    // shownTexts().
    script->clear();
}

qint64 EntryTest::insertRow(bool purchase, const QString& party, double quantity, double price, double paid,
                            double debt, const QString& date, const QString& memo, const QString& handler,
                            const QString& code, const QString& productClass, const QString& product)
{
    // The model is always the literal '规'; only the other product fields come from the arguments.
    const QString sql =
        purchase ? QStringLiteral("insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库单价,入库数量,合计,"
                                  "已付金额,欠款金额,供货商,入库人,入库日期,备注) values (?,?,'规',?,?,?,?,?,?,?,?,?,?)")
                 : QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,"
                                  "已付金额,欠款金额,客户,出库人,出库日期,备注) values (?,?,'规',?,?,?,?,?,?,?,?,?,?)");
    // 合计 is bound as price*quantity; a test that needs another total updates the row afterwards.
    Frmdataconn->adoConn.execute(sql, {productClass, product, code, price, quantity, price * quantity, paid, debt,
                                       party, handler, date, memo});
    // Read straight after the insert, so it is this row's ID.
    return Frmdataconn->adoConn.lastInsertId();
}

void EntryTest::insertEarlier(bool purchase, const QString& party, const std::vector<EarlierRow>& rows)
{
    for (const EarlierRow& r : rows)
        insertRow(purchase, party, r.total < 0 ? -1 : 1, std::abs(r.total), r.paid, r.debt,
                  QString::fromLatin1(r.date));
}

std::vector<StoredRow> EntryTest::stored(bool purchase) const
{
    jet::Dataset q(&Frmdataconn->adoConn);
    q.setSql(purchase ? QStringLiteral("select ID,商品大类,商品名称,商品规格,商品编码,入库日期,供货商,入库人,备注,"
                                       "入库单价,入库数量,合计,已付金额,欠款金额 from ypRk order by ID")
                      : QStringLiteral("select ID,商品大类,商品名称,商品规格,商品编码,出库日期,客户,出库人,备注,"
                                       "出库单价,出库数量,合计,已付金额,欠款金额 from ypck order by ID"));
    q.open();
    std::vector<StoredRow> rows;
    // Fields are read by position, so the indices below must follow the select's column order.
    for (q.first(); !q.eof(); q.next()) {
        StoredRow r;
        r.id = q.field(0).asInteger();
        r.productClass = q.field(1).asString();
        r.product = q.field(2).asString();
        r.model = q.field(3).asString();
        r.code = q.field(4).asString();
        r.date = q.field(5).asString();
        r.party = q.field(6).asString();
        r.handler = q.field(7).asString();
        r.memo = q.field(8).asString();
        r.price = q.field(9).asFloat();
        r.quantity = q.field(10).asFloat();
        r.total = q.field(11).asFloat();
        r.paid = q.field(12).asFloat();
        r.debt = q.field(13).asFloat();
        rows.push_back(r);
    }
    return rows;
}

StoredRow EntryTest::storedRow(bool purchase, qint64 id) const
{
    for (const StoredRow& r : stored(purchase))
        if (r.id == id)
            return r;
    // An ID not found gives a default row with id 0; each call reads the whole table.
    return {};
}

StoredRow EntryTest::lastRow(bool purchase) const
{
    const std::vector<StoredRow> rows = stored(purchase);
    // An empty table gives a default row rather than failing.
    return rows.empty() ? StoredRow{} : rows.back();
}

int EntryTest::partyRows(const QString& name, int type) const
{
    jet::Dataset q(&Frmdataconn->adoConn);
    q.setSql(QStringLiteral("select count(*) from KhGHS where Peocode=? and Peotype=?"), {name, QString::number(type)});
    q.open();
    return int(q.field(0).asInteger());
}

int EntryTest::partyCount() const
{
    jet::Dataset q(&Frmdataconn->adoConn);
    q.setSql(QStringLiteral("select count(*) from KhGHS"));
    q.open();
    return int(q.field(0).asInteger());
}

void EntryTest::fillPurchase(const EntryInput& in)
{
    PurchasePage* p = purchase();
    p->Com_productClass->setText(in.productClass);
    p->Com_product->setText(in.product);
    p->Com_model->setText(in.model);
    p->Com_number->setText(in.code);
    p->Com_Ghs->setText(in.party);
    p->Edit_productmoney->setText(in.price);
    p->Edit_productcount->setText(in.quantity);
    // Total and paid are only written when set, so otherwise the box keeps what the panel put
    // there.
    if (in.total)
        p->Edit_sum->setText(*in.total);
    if (in.paid)
        p->Edit_sumYF->setText(*in.paid);
    p->memo_rk->setPlainText(in.memo);
}

void EntryTest::fillSales(const EntryInput& in)
{
    SalesPage* s = sales();
    s->Edit_productNumber->setText(in.code);
    s->Com_Kh->setText(in.party);
    s->CEdit_productmoney->setText(in.price);
    s->CEdit_productcount->setText(in.quantity);
    if (in.total)
        s->CEdit_sumHJ->setText(*in.total);
    if (in.paid)
        s->CEdit_sum->setText(*in.paid);
    s->memo_ck->setPlainText(in.memo);
}

void EntryTest::add(bool purchase)
{
    // The cast gives both branches of the conditional one pointer type, since the two buttons'
    // types differ.
    clickButton(purchase ? static_cast<QAbstractButton*>(this->purchase()->Button_in) : sales()->cButton_in);
}

void EntryTest::edit(bool purchase)
{
    clickButton(purchase ? static_cast<QAbstractButton*>(this->purchase()->BtnEditRK) : sales()->BtnEditCK);
}

void EntryTest::remove(bool purchase)
{
    clickButton(purchase ? static_cast<QAbstractButton*>(this->purchase()->Button_del) : sales()->cButton_del);
}

int EntryTest::listRowOf(qint64 id) const
{
    // Searches the listed dataset, not the grid, by the text of its id column; an unlisted ID
    // gives -1.
    const jet::Dataset& q = lists().ADOQ;
    const int col = q.fieldIndex(QStringLiteral("id"));
    for (int row = 0; row < q.recordCount(); ++row)
        if (q.text(row, col) == QString::number(id))
            return row;
    return -1;
}

void EntryTest::clickRow(bool purchase, qint64 id)
{
    forms::DataGrid* grid = purchase ? this->purchase()->DBGridEh1 : sales()->DBGridEh2;
    const int row = listRowOf(id);
    // A failed ASSERT here only returns from clickRow, and the calling test goes on.
    ASSERT_GE(row, 0) << "row " << id << " is not listed";
    // Column 1 of the found row is clicked.
    clickCell(grid, row, 1);
}
