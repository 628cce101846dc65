// The sales page's entry panel: sales and customer returns of products known
// from the purchases, the customer kept across items and its debt lines.
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

#include "entry_fixture.h"
#include "tests/common/controls.h"
#include "platform/forms/skincontrols.h"

namespace {

// Fixture for the sales page's entry panel. stock() seeds purchase rows so that product codes are
// known. openSales() opens the sales mode. words(), specs() and customerRed() read back what the
// panel shows.
class SalesEntry : public EntryTest {
protected:
    SalesPage* s() const { return sales(); }
    // Bought products: C1 of one spec, C2 of two.
    void stock()
    {
        // One purchase row of 100 units at 5, paid 500 with no debt, dated before the fixed day so
        // it can be sold.
        insertRow(true, QStringLiteral("源"), 100, 5, 500, 0, QStringLiteral("2014-05-01"));
        for (const char* spec : {"大", "小"}) {
            // Each C2 row is 10 at 5, paid 50, with handler, code, class and product name given.
            // Its spec is set just below.
            const qint64 id = insertRow(true, QStringLiteral("源"), 10, 5, 50, 0, QStringLiteral("2014-05-01"), {},
                                        QStringLiteral("超级用户"), QStringLiteral("C2"), QStringLiteral("电器"),
                                        QStringLiteral("电视"));
            // The spec is set by a parameterised update after the insert. This gives C2 the two
            // specs that the code lookup must list.
            Frmdataconn->adoConn.execute(QStringLiteral("update ypRk set 商品规格=? where ID=?"),
                                         {QString::fromUtf8(spec), id});
        }
    }
    // Signs in as `user` and clicks the sales toolbar button. It then clears the dialog script so
    // that later checks see only the dialogs the test causes.
    void openSales(const QString& user = QStringLiteral("超级用户"))
    {
        open(user);
        openMode(false);
        script->clear();
    }
    // The six captions that switch between sale and return wording, in this order: price,
    // quantity, date, handler, amount paid, debt.
    QStringList words() const
    {
        return {s()->spSkinLabel11->text(), s()->spSkinLabel12->text(), s()->spSkinLabel10->text(),
                s()->spSkinLabel49->text(), s()->lxsyf->text(), s()->lxsqk->text()};
    }
    QStringList specs() const { return s()->Edit_productmodul->items().toList(); }
    // True only when the customer box's text colour is exactly Qt::red.
    bool customerRed() const { return s()->Com_Kh->palette().color(QPalette::Text) == QColor(Qt::red); }
};

// Each case fills a valid item for the new customer 新客 and spoils one field. It then checks that
// adding stops at that case's message, writes no row and adds no party.
TEST_F(SalesEntry, AddChecksStopWithTheirMessageAndWriteNothing)
{
    stock();
    struct Case {
        int mode;
        std::function<void(EntryInput&)> input;
        std::function<void(SalesPage*)> after;
        const char* message;
    };
    // Mode 1 is a sale and mode 2 a return. `after` runs once fillSales is done, so it can undo
    // what the panel computed. For example, the received amount is cleared, or the total is
    // lowered to 50 under a paid 60.
    const Case cases[] = {
        {1, [](EntryInput& in) { in.code = " "; }, nullptr, "商品编码不能为空！"},
        {1, [](EntryInput& in) { in.code = "NONE"; }, nullptr, "您输入的商品编码不存在，请重新输入"},
        {1, [](EntryInput& in) { in.quantity.clear(); }, nullptr, "出货数量不能为空！"},
        {1, [](EntryInput& in) { in.price.clear(); }, nullptr, "销售单价不能为空！"},
        {1, [](EntryInput& in) { in.price = "."; }, nullptr, "出货单价输入有误,应为数字！"},
        {1, [](EntryInput& in) { in.quantity = "1.2.3"; }, nullptr, "出货数量输入有误,应为数字！"},
        {1, [](EntryInput& in) { in.total = "1.2.3"; }, nullptr, "合计输入有误,应为数字！"},
        {1, [](EntryInput& in) { in.paid = "5"; }, [](SalesPage* p) { p->CEdit_sum->clear(); },
         "已付金额不能为空！"},
        {1, [](EntryInput& in) { in.paid = "."; }, nullptr, "已付金额输入有误,应为数字！"},
        {1, [](EntryInput& in) { in.paid = "60"; }, [](SalesPage* p) { p->CEdit_sumHJ->setText("50"); },
         "已付金额大于合计，请重新输入"},
        {2, [](EntryInput& in) { in.code = "NONE"; }, nullptr, "您输入的商品编码不存在，请重新输入"},
        {2, [](EntryInput& in) { in.quantity.clear(); }, nullptr, "退货数量不能为空！"},
        {2, [](EntryInput& in) { in.price.clear(); }, nullptr, "退货单价不能为空！"},
        {2, [](EntryInput& in) { in.price = "."; }, nullptr, "退货单价输入有误,应为数字！"},
    };
    openSales();
    // Counted once before the loop. A stopped add must leave the party table as it was, so 新客 must
    // never be added.
    const int parties = partyCount();
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        // Return cases open the return mode through the menu. The others click the sales button
        // again.
        c.mode == 2 ? openMode(false, true) : openMode(false);
        s()->xssheetinit();
        script->clear();
        EntryInput in;
        in.party = QStringLiteral("新客");
        c.input(in);
        fillSales(in);
        if (c.after)
            c.after(s());
        add(false);
        // The streamed n numbers the failing case, counting from 1.
        EXPECT_EQ(lastShown(), QString::fromUtf8(c.message)) << n;
        // The check must stop before any write is tried, so the general failure message must not
        // appear alongside it.
        EXPECT_FALSE(shownTexts().contains(QStringLiteral("数据处理失败！"))) << n;
        EXPECT_EQ(rowCount(false), 0) << n;
        EXPECT_EQ(partyCount(), parties) << n;
    }
    // No error box at any point in the whole run.
    EXPECT_FALSE(errorShown());
}

// Typing a code fills class, name and the list of specs, then clears them again for a code that
// was never bought.
TEST_F(SalesEntry, CodeLookupFillsClassNameAndSpecifications)
{
    stock();
    openSales();
    s()->Edit_productNumber->setText(QStringLiteral("C2"));
    EXPECT_EQ(s()->Edit_productClass->text(), QStringLiteral("电器"));
    EXPECT_EQ(s()->Edit_product->text(), QStringLiteral("电视"));
    // The specs come back in the order of the grouped spec query, so 大 is first and is picked at
    // index 0.
    EXPECT_EQ(specs(), (QStringList{"大", "小"}));
    EXPECT_EQ(s()->Edit_productmodul->itemIndex(), 0);
    EXPECT_EQ(s()->Edit_productmodul->text(), QStringLiteral("大"));
    // The spec can only be picked from the list, never typed.
    EXPECT_FALSE(s()->Edit_productmodul->isEditable());

    // A code never bought: the labels and amounts empty, the stock hint back.
    s()->CEdit_productmoney->setText(QStringLiteral("9"));
    s()->Edit_productNumber->setText(QStringLiteral("C3"));
    EXPECT_TRUE(s()->Edit_productClass->text().isEmpty());
    EXPECT_TRUE(s()->Edit_product->text().isEmpty());
    EXPECT_TRUE(s()->CEdit_productmoney->text().isEmpty());
    EXPECT_TRUE(s()->CEdit_sumHJ->text().isEmpty());
    EXPECT_EQ(s()->Labkc->text(), QStringLiteral("输入商品编码自动显示库存数"));
    EXPECT_EQ(s()->Edit_productmodul->itemIndex(), -1);

    // A quote in the code changes no statement.
    s()->Edit_productNumber->setText(QStringLiteral("C2' or '1'='1"));
    EXPECT_TRUE(s()->Edit_productClass->text().isEmpty());
    // The quoted code finds nothing and raises no error box, since the code only ever reaches the
    // query as a parameter.
    EXPECT_FALSE(errorShown());
}

// Three items are added one after another for the same customer. Only one customer record may
// result.
TEST_F(SalesEntry, ItemsAfterEachOtherForOneCustomer)
{
    stock();
    openSales();
    s()->Com_Kh->setText(QStringLiteral("老王"));
    const char* codes[] = {"C1", "C2", "C1"};
    for (const char* code : codes) {
        EntryInput in;
        in.code = QString::fromLatin1(code);
        // The party is read back from the box, so each add uses what the panel kept from the one
        // before.
        in.party = s()->Com_Kh->text();
        fillSales(in);
        add(false);
        EXPECT_EQ(lastShown(), QStringLiteral("出货登记成功！")) << code;
        // The customer stays for the next item; the product and amounts go.
        EXPECT_EQ(s()->Com_Kh->text(), QStringLiteral("老王"));
        EXPECT_TRUE(s()->Edit_productNumber->text().isEmpty());
        EXPECT_TRUE(s()->Edit_productClass->text().isEmpty());
        EXPECT_TRUE(s()->CEdit_productmoney->text().isEmpty());
        // After each add the quantity goes back to 1 and the debt to 0.
        EXPECT_EQ(s()->CEdit_productcount->text(), QStringLiteral("1"));
        EXPECT_EQ(s()->edqkje->text(), QStringLiteral("0"));
        EXPECT_FALSE(s()->BtnEditCK->isEnabled());
    }
    const std::vector<StoredRow> rows = stored(false);
    ASSERT_EQ(rows.size(), 3u);
    for (const StoredRow& r : rows) {
        EXPECT_EQ(r.party, QStringLiteral("老王"));
        // 2014-06-12 is TradeTest::today, the day the fixture's clock returns.
        EXPECT_EQ(r.date, QStringLiteral("2014-06-12"));
        // From the assertions, the default input is 2 units at 10 each, fully paid, so each row
        // has a total of 20 and no debt.
        EXPECT_DOUBLE_EQ(r.quantity, 2);
        EXPECT_DOUBLE_EQ(r.total, 20);
        EXPECT_DOUBLE_EQ(r.paid, 20);
        EXPECT_DOUBLE_EQ(r.debt, 0);
    }
    EXPECT_EQ(QStringList({rows[1].productClass, rows[1].product, rows[1].model, rows[1].code}),
              QStringList({"电器", "电视", "大", "C2"}));
    // Three adds still leave just one customer row (type 1) for 老王.
    EXPECT_EQ(partyRows(QStringLiteral("老王"), 1), 1);
    EXPECT_EQ(state(false).curpeotype, 1);
}

// A name stored only as a supplier (type 2) gets a customer row of its own when it is first used
// on a sale.
TEST_F(SalesEntry, CustomerKnownAsSupplierIsAddedAsCustomer)
{
    stock();
    Frmdataconn->adoConn.execute(QStringLiteral("insert into KhGHS (Peocode,Peotype) values ('两边','2')"));
    openSales();
    EntryInput in;
    // The spaces around the name are dropped. Both the party rows and the stored sale use 两边.
    in.party = QStringLiteral(" 两边 ");
    fillSales(in);
    add(false);
    EXPECT_EQ(partyRows(QStringLiteral("两边"), 1), 1);
    EXPECT_EQ(partyRows(QStringLiteral("两边"), 2), 1);
    EXPECT_EQ(lastRow(false).party, QStringLiteral("两边"));
}

TEST_F(SalesEntry, RowClickShowsTheCustomersDebt)
{
    stock();
    struct Case {
        const char* customer;
        std::vector<double> debts;  // one sale row each; negative: a return
        const char* lines;
        bool red;
    };
    const Case cases[] = {
        {"欠", {300, 200, -100}, "该客户累计欠款:400\n其中销售出货欠款:500;\n销售退货抵消欠款-100", true},
        {"只欠", {30, 0.5}, "该客户累计欠款:30.5", true},
        {"清", {0, 0}, "", false},
        {"退多", {50, -80}, "", false},
        {"尾数", {0.1, 0.2, -0.3}, "", false},
    };
    std::vector<qint64> clicked;
    for (const Case& c : cases) {
        qint64 last = 0;
        for (double d : c.debts)
            last = insertRow(false, QString::fromUtf8(c.customer), d < 0 ? -1 : 1, 100, 100 - d, d);
        // The last row of each customer is the one clicked for that case.
        clicked.push_back(last);
    }
    openSales();
    // The combined list is chosen before listing all, so return rows such as the -100 are listed
    // and can be clicked.
    s()->RGCHandTH->setChecked(true);
    clickButton(s()->But_findall);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A red name from the case before must not stay.
        clickRow(false, clicked[i]);
        EXPECT_EQ(s()->Com_Kh->text(), QString::fromUtf8(cases[i].customer));
        EXPECT_EQ(s()->Labkhqkje->text(), QString::fromUtf8(cases[i].lines)) << cases[i].customer;
        EXPECT_EQ(customerRed(), cases[i].red) << cases[i].customer;
    }
}

// Clicking a sale row picks that row's spec in the list when the spec is still bought. Otherwise
// the first spec of the code's lookup stays.
TEST_F(SalesEntry, RowClickPicksTheRowsSpecification)
{
    stock();
    const qint64 small = insertRow(false, QStringLiteral("客"), 1, 10, 10, 0, QStringLiteral("2014-06-01"), {},
                                   QStringLiteral("超级用户"), QStringLiteral("C2"), QStringLiteral("电器"),
                                   QStringLiteral("电视"));
    const qint64 gone = insertRow(false, QStringLiteral("客"), 1, 10, 10, 0, QStringLiteral("2014-06-02"), {},
                                  QStringLiteral("超级用户"), QStringLiteral("C2"), QStringLiteral("电器"),
                                  QStringLiteral("电视"));
    const qint64 none = insertRow(false, QStringLiteral("客"), 1, 10, 10, 0, QStringLiteral("2014-06-03"), {},
                                  QStringLiteral("超级用户"), QStringLiteral("C2"), QStringLiteral("电器"),
                                  QStringLiteral("电视"));
    Frmdataconn->adoConn.execute(QStringLiteral("update ypck set 商品规格='小' where ID=?"), {small});
    Frmdataconn->adoConn.execute(QStringLiteral("update ypck set 商品规格='旧款' where ID=?"), {gone});
    Frmdataconn->adoConn.execute(QStringLiteral("update ypck set 商品规格='' where ID=?"), {none});
    // A row of another product, used to move away from C2 so that the next C2 click runs the code
    // lookup again.
    const qint64 other = insertRow(false, QStringLiteral("客"), 1, 10, 10, 0, QStringLiteral("2014-06-04"));
    openSales();
    clickRow(false, small);
    // Index 1 is 小 in the list 大, 小.
    EXPECT_EQ(s()->Edit_productmodul->itemIndex(), 1);
    EXPECT_EQ(s()->Edit_productmodul->text(), QStringLiteral("小"));
    // A spec (规格) no longer bought picks nothing: the code's lookup had the first.
    clickRow(false, other);
    clickRow(false, gone);
    EXPECT_EQ(specs(), (QStringList{"大", "小"}));
    EXPECT_EQ(s()->Edit_productmodul->itemIndex(), 0);
    EXPECT_EQ(s()->Edit_productmodul->text(), QStringLiteral("大"));
    // None on the row: the first of the list.
    clickRow(false, none);
    EXPECT_EQ(s()->Edit_productmodul->itemIndex(), 0);
    EXPECT_EQ(s()->Edit_productmodul->text(), QStringLiteral("大"));
}

// Price times quantity fills the total and the amount received. The debt follows the amount
// received.
TEST_F(SalesEntry, AmountHandlers)
{
    stock();
    openSales();
    fillSales({});
    s()->CEdit_productmoney->setText(QStringLiteral("10"));
    s()->CEdit_productcount->setText(QStringLiteral("3"));
    // 10 x 3 = 30, set in both the total and the amount received.
    EXPECT_EQ(s()->CEdit_sumHJ->text(), QStringLiteral("30"));
    EXPECT_EQ(s()->CEdit_sum->text(), QStringLiteral("30"));
    s()->CEdit_sum->setText(QStringLiteral("20"));
    // 30 total less 20 received leaves a debt of 10.
    EXPECT_EQ(s()->edqkje->text(), QStringLiteral("10"));
    // Leaving the price puts the amount received back to price x quantity.
    leaveEdit(s()->CEdit_productmoney, s()->memo_ck);
    EXPECT_EQ(s()->CEdit_sum->text(), QStringLiteral("30"));
    EXPECT_EQ(s()->edqkje->text(), QStringLiteral("0"));
    // A discounted total stays until price or quantity changes.
    s()->CEdit_sumHJ->setText(QStringLiteral("25"));
    s()->CEdit_sum->setText(QStringLiteral("25"));
    leaveEdit(s()->CEdit_productmoney, s()->memo_ck);
    EXPECT_EQ(s()->CEdit_sumHJ->text(), QStringLiteral("25"));
    script->clear();
    // An invalid quantity shows its message at once and leaves the discounted 25 untouched.
    s()->CEdit_productcount->setText(QStringLiteral("."));
    EXPECT_EQ(shownTexts(), QStringList{"出货数量输入有误,应为合法的数字值"});
    EXPECT_EQ(s()->CEdit_sumHJ->text(), QStringLiteral("25"));

    script->clear();
    // A click on the debt or on either caption says how to change it.
    for (QWidget* w : {static_cast<QWidget*>(s()->edqkje), static_cast<QWidget*>(s()->lxsqk),
                       static_cast<QWidget*>(s()->lxsyf)})
        clickWidget(w);
    // Exactly one message per click, three in all.
    ASSERT_EQ(shownTexts().size(), 3);
    for (const QString& t : shownTexts())
        EXPECT_TRUE(t.startsWith(QStringLiteral("直接修改＂已付金额＂"))) << t.toStdString();
}

// Editing with an empty price refuses with the sale wording 出货单价, not the add's 销售单价, and writes
// nothing.
TEST_F(SalesEntry, EditAsksForAPriceInItsOwnWords)
{
    stock();
    const qint64 id = insertRow(false, QStringLiteral("客"), 1, 10, 10, 0);
    openSales();
    clickRow(false, id);
    s()->CEdit_productmoney->clear();
    script->clear();
    edit(false);
    EXPECT_EQ(shownTexts(), QStringList{"出货单价不能为空！"});
    // The stored price keeps the 10 it was inserted with.
    EXPECT_DOUBLE_EQ(storedRow(false, id).price, 10);
}

TEST_F(SalesEntry, ReturnRowInTheCombinedListAsksForTheReturnScreen)
{
    stock();
    // A sales return of -2 at 15, so its stored total is -30 with no debt.
    const qint64 back = insertRow(false, QStringLiteral("客"), -2, 15, -30, 0, QStringLiteral("2014-06-03"));
    openSales();
    s()->RGCHandTH->setChecked(true);
    clickButton(s()->But_findall);
    clickRow(false, back);
    // Clicking a return row switches the captions to return wording. It shows the quantity and
    // total without their sign: -2 as 2 and -30 as 30.
    EXPECT_EQ(words(), (QStringList{"退货单价", "退货数量", "退货日期", "退货人", "实际退还金额", "退货抵消欠款"}));
    EXPECT_EQ(s()->CEdit_productcount->text(), QStringLiteral("2"));
    EXPECT_EQ(s()->CEdit_sumHJ->text(), QStringLiteral("30"));

    script->clear();
    edit(false);  // No: unchanged
    EXPECT_EQ(shownTexts(),
              QStringList{"修改销售退货记录需在\"销售退货\"界面操作,是否进入\"销售退货\"界面？！"});
    EXPECT_EQ(s()->CEdit_sumHJ->text(), QStringLiteral("30"));

    script->clear();
    add(false);  // No: emptied, the customer kept
    EXPECT_EQ(shownTexts(),
              QStringList{"增加销售退货记录需在\"销售退货\"界面操作,是否进入\"销售退货\"界面？！"});
    // After the refused add the captions are back to sale wording.
    EXPECT_EQ(words(), (QStringList{"销售单价(必填)", "出货数量(必填)", "出货日期", "出货人", "已付金额", "欠款金额"}));
    EXPECT_EQ(s()->Com_Kh->text(), QStringLiteral("客"));
    EXPECT_TRUE(s()->Edit_productNumber->text().isEmpty());
    EXPECT_TRUE(s()->CEdit_sumHJ->text().isEmpty());
    EXPECT_EQ(s()->edqkje->text(), QStringLiteral("0"));
    EXPECT_EQ(s()->Labkc->text(), QStringLiteral("0"));

    clickRow(false, back);
    script->clear();
    // With Yes scripted, the add switches the page to the return screen instead of writing.
    script->answer(forms::Reply::Yes);
    add(false);
    EXPECT_EQ(lists().xssheettype, 2);
    EXPECT_EQ(s()->spSkinGroupBox13->title(), QStringLiteral("客户退货"));
    // Switching screens adds no row, so the one return is still the only sale-table row.
    EXPECT_EQ(rowCount(false), 1);
}

// A user with only the rights "ckright" and "Noeditright" is refused both edit and delete. The
// buttons end up disabled and the row stays.
TEST_F(SalesEntry, RefusalsOfEditAndDelete)
{
    stock();
    addUser(QStringLiteral("ro"), QStringLiteral("p"), QStringLiteral("只读"), {"ckright", "Noeditright"});
    const qint64 id = insertRow(false, QStringLiteral("客"), 1, 10, 10, 0);
    openSales(QStringLiteral("ro"));
    clickRow(false, id);
    edit(false);
    remove(false);
    EXPECT_EQ(shownTexts(), (QStringList{"您无此权限。", "您无此权限。"}));
    EXPECT_FALSE(s()->BtnEditCK->isEnabled());
    EXPECT_FALSE(s()->cButton_del->isEnabled());
    EXPECT_EQ(rowCount(false), 1);
}

}  // namespace
