/*
 * Fixture helpers for the stock page tests. SetUp signs in and pins the shop clock to `today`, and
 * TearDown clears the clock after the shell teardown. buy and sell insert purchase and sale rows
 * straight into the tables, and rowOf and listedCodes read product codes back from the shared
 * ADOQkc list.
 */
#include "stockpage_fixture.h"

#include <QTest>

#include "shop/clock.h"

void StockPageTest::SetUp()
{
    ShellTest::SetUp();
    login();
    // The lambda captures this, so every clock read returns the fixture's current `today`,
    // including changes a test makes.
    shop::setClock([this] { return today; });
}

void StockPageTest::TearDown()
{
    ShellTest::TearDown();
    shop::setClock({});
}

TFrm_shopmanage* StockPageTest::openFrame(const QString& user)
{
    // The new window is not kept here; it is returned through the global Frm_shopmanage.
    new TFrm_shopmanage(user);
    return Frm_shopmanage;
}

TFrm_shopmanage* StockPageTest::showFrame(const QString& user)
{
    openFrame(user)->resize(1366, 768);
    Frm_shopmanage->show();
    Frm_shopmanage->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Frm_shopmanage));
    return Frm_shopmanage;
}

void StockPageTest::buy(const Product& p, double qty, double total, const QString& date)
{
    // The unit price is total/qty, or 0 when qty is 0; for example, 10 for 20 stores 2. The paid
    // amount equals the total and the debt is 0.
    Frmdataconn->adoConn.execute(
        QStringLiteral("insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库单价,入库数量,合计,已付金额,欠款金额,"
                       "供货商,入库人,入库日期) values (?,?,?,?,?,?,?,?,0,'供','超级用户',?)"),
        {p.cls, p.name, p.spec, p.code, qty == 0 ? 0 : total / qty, qty, total, total, date});
}

void StockPageTest::sell(const Product& p, double qty, double total, const QString& date, const QString& customer,
                         const QString& seller)
{
    Frmdataconn->adoConn.execute(
        QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,已付金额,欠款金额,"
                       "客户,出库人,出库日期) values (?,?,?,?,?,?,?,?,0,?,?,?)"),
        {p.cls, p.name, p.spec, p.code, qty == 0 ? 0 : total / qty, qty, total, total, customer, seller, date});
}

int StockPageTest::rowOf(const QString& code) const
{
    const jet::Dataset& ds = lists().ADOQkc;
    const int col = ds.fieldIndex(QStringLiteral("商品编码"));
    // An inactive list gives -1 without reading any rows.
    for (int r = 0; ds.active() && r < ds.recordCount(); ++r)
        if (ds.text(r, col) == code)
            return r;
    return -1;
}

QStringList StockPageTest::listedCodes() const
{
    const jet::Dataset& ds = lists().ADOQkc;
    QStringList out;
    if (!ds.active())
        return out;
    const int col = ds.fieldIndex(QStringLiteral("商品编码"));
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.text(r, col);
    return out;
}
