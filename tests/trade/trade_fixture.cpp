/*
 * Test base for the trade pages. SetUp signs in and pins the shop clock to `today`, and TearDown
 * clears it after the shell teardown. openFrame and showFrame build the main window, which is then
 * reached through the global Frm_shopmanage. openMode drives the toolbar or a menu the way a user
 * would. purchaseView and salesView gather each page's parts for shared tests. addPurchase and
 * addSale write rows straight into ypRk and ypck, and listedMemos and errorShown read back the
 * list and the dialog script.
 */
#include "trade_fixture.h"

#include <QTest>
#include <QToolButton>

#include "shop/clock.h"
#include "tests/common/controls.h"

void TradeTest::SetUp()
{
    ShellTest::SetUp();
    login();
    // The clock reads the `today` member at each call, so a test can change the day before the
    // page asks for it.
    shop::setClock([this] { return today; });
}

void TradeTest::TearDown()
{
    ShellTest::TearDown();
    // An empty function clears the pinned clock once the shell has torn down.
    shop::setClock({});
}

TFrm_shopmanage* TradeTest::openFrame(const QString& user)
{
    // The new pointer is not kept; the window is reached through the global Frm_shopmanage.
    new TFrm_shopmanage(user);
    return Frm_shopmanage;
}

TFrm_shopmanage* TradeTest::showFrame(const QString& user)
{
    openFrame(user)->FormShow();
    Frm_shopmanage->resize(1366, 768);
    Frm_shopmanage->show();
    Frm_shopmanage->activateWindow();
    // Clicks and keys need an active window, so the test fails here if activation does not come.
    EXPECT_TRUE(QTest::qWaitForWindowActive(Frm_shopmanage));
    return Frm_shopmanage;
}

void TradeTest::openMode(bool purchaseSide, bool returns)
{
    // A return mode has no toolbar button; it is chosen by name from the side's popup menu.
    if (returns)
        chooseMenuItem(purchaseSide ? Frm_shopmanage->spSkinPopupMenu2 : Frm_shopmanage->spSkinPopupMenu3,
                       purchaseSide ? QStringLiteral("采购退货") : QStringLiteral("客户退货"));
    else
        clickButton(purchaseSide ? Frm_shopmanage->SBCgjh : Frm_shopmanage->SBXsch);
}

PageView TradeTest::purchaseView() const
{
    PurchasePage* p = purchase();
    return {"purchase",          p->sheet(),     p->POPCGJL,
            p->GPCG,             p->DBGridEh1,   &lists().cglistsql,
            &lists().cglisttitle, &lists().cgsheettype, QStringLiteral("采购进货记录"),
            true,                QStringLiteral("cgjhcolumn.ini"), QStringLiteral("cgthcolumn.ini")};
}

PageView TradeTest::salesView() const
{
    SalesPage* p = sales();
    return {"sales",             p->sheet(),     p->POPXSJL,
            p->GPXS,             p->DBGridEh2,   &lists().xslistsql,
            &lists().xslisttitle, &lists().xssheettype, QStringLiteral("销售出货记录"),
            false,               QStringLiteral("xschcolumn.ini"), QStringLiteral("xsthcolumn.ini")};
}

void TradeTest::addPurchase(const TradeRow& r)
{
    // The total is always quantity x price. A paid of -1 (the default) stores the whole total, for
    // example 1 x 10 gives a paid of 10.
    const double total = r.quantity * r.price;
    Frmdataconn->adoConn.execute(
        QStringLiteral("insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库单价,入库数量,合计,已付金额,欠款金额,"
                       "供货商,入库人,入库日期,备注) values ('类','品','规','C1',?,?,?,?,?,'供',?,?,?)"),
        {r.price, r.quantity, total, r.paid < 0 ? total : r.paid, r.debt, r.handler, r.date, r.memo});
}

void TradeTest::addSale(const TradeRow& r)
{
    const double total = r.quantity * r.price;
    Frmdataconn->adoConn.execute(
        QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,已付金额,欠款金额,"
                       "客户,出库人,出库日期,备注) values ('类','品','规','C1',?,?,?,?,?,'客',?,?,?)"),
        {r.price, r.quantity, total, r.paid < 0 ? total : r.paid, r.debt, r.handler, r.date, r.memo});
}

QStringList TradeTest::listedMemos() const
{
    jet::Dataset& q = lists().ADOQ;
    QStringList memos;
    // With no list opened yet the result is empty rather than a read of an inactive dataset.
    if (!q.active())
        return memos;
    const int col = q.fieldIndex(QStringLiteral("备注"));
    for (int row = 0; row < q.recordCount(); ++row)
        memos << q.text(row, col);
    return memos;
}

bool TradeTest::errorShown() const
{
    for (const forms::ShownDialog& d : script->shown())
        if (d.kind == forms::DialogKind::ErrorBox)
            return true;
    return false;
}
