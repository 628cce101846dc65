// The purchase page's entry panel: add, edit, delete and the row click of
// purchases and purchase returns, with their checks, amounts and parties.
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

#include "entry_fixture.h"
#include "tests/common/controls.h"
#include "platform/forms/skincontrols.h"

namespace {

// Fixture for the purchase page's entry panel. It reads every control through purchase(), and it
// adds two snapshots so that a whole panel can be compared in one assertion.
class PurchaseEntry : public EntryTest {
protected:
    // Calls purchase() each time instead of caching the page, so it still returns the live page
    // after open() or after a user switch has replaced it.
    PurchasePage* p() const { return purchase(); }
    // Returns thirteen values in a fixed order: class, product, model, code, price, quantity,
    // total, paid, debt, party, handler, the date as ISO text and the memo. The literal lists in
    // the tests follow this order, so reordering this list breaks every panel comparison.
    QStringList panel() const
    {
        return {p()->Com_productClass->text(), p()->Com_product->text(), p()->Com_model->text(),
                p()->Com_number->text(),       p()->Edit_productmoney->text(), p()->Edit_productcount->text(),
                p()->Edit_sum->text(),         p()->Edit_sumYF->text(),   p()->cgqkje->text(),
                p()->Com_Ghs->text(),          p()->Com_jhr->text(),      p()->Edit_Date->date().toString(Qt::ISODate),
                p()->memo_rk->toPlainText()};
    }
    // Returns the six captions that differ between purchase and return mode: price, quantity, date
    // and handler, then the paid and debt labels. The tests compare them to tell which mode's
    // words the panel shows.
    QStringList words() const
    {
        return {p()->spSkinLabel4->text(), p()->spSkinLabel5->text(), p()->spSkinLabel3->text(),
                p()->spSkinLabel50->text(), p()->lcgyf->text(), p()->lcgqk->text()};
    }
};

// Each case must stop at its own check. It must show its message last, show no write failure,
// leave the code box as the case says, and add no row and no party.
TEST_F(PurchaseEntry, AddChecksStopWithTheirMessageAndWriteNothing)
{
    // X1 belongs to one stored product, X2 to another on two rows.
    insertRow(true, QStringLiteral("供"), 1, 10, 10, 0, QStringLiteral("2014-06-01"), {}, QStringLiteral("超级用户"),
              QStringLiteral("X1"), QStringLiteral("电器"), QStringLiteral("电视"));
    // X2 is stored on two rows, so its code belongs to more than one row. That case gets a message
    // without the trailing 即可 and keeps the code. With X1, held by a single row, the code box is
    // emptied instead.
    for (int i = 0; i < 2; ++i)
        insertRow(true, QStringLiteral("供"), 1, 10, 10, 0, QStringLiteral("2014-06-01"), {},
                  QStringLiteral("超级用户"), QStringLiteral("X2"), QStringLiteral("电器"), QStringLiteral("电视"));
    // Mode 1 enters a purchase and mode 2 a purchase return. The input function changes the
    // default entry before it is typed. The message is the one expected last, and codeLeft is the
    // code box text expected after the refusal.
    struct Case {
        int mode;
        std::function<void(EntryInput&)> input;
        std::function<void(PurchasePage*)> after;  // typed after the input
        const char* message;
        const char* codeLeft;
    };
    // Typing price and quantity refills total and paid, so the paid cases need an after step. One
    // clears paid while a debt remains; the other lowers the total to 50 below the paid 60. The x1
    // case shows that the code check ignores case.
    const Case cases[] = {
        {1, [](EntryInput& in) { in.productClass = "  "; }, nullptr, "商品大类不能为空！", "C1"},
        {1, [](EntryInput& in) { in.product.clear(); }, nullptr, "商品名称不能为空！", "C1"},
        {1, [](EntryInput& in) { in.code = " "; }, nullptr, "商品编码不能为空！", " "},
        {1, [](EntryInput& in) { in.quantity.clear(); }, nullptr, "进货数量不能为空！", "C1"},
        {1, [](EntryInput& in) { in.price.clear(); }, nullptr, "进货单价不能为空！", "C1"},
        {1, [](EntryInput& in) { in.price = "."; }, nullptr, "进货单价输入有误,应为数字！", "C1"},
        {1, [](EntryInput& in) { in.quantity = "1.2.3"; }, nullptr, "进货数量输入有误,应为数字！", "C1"},
        {1, [](EntryInput& in) { in.total = "1.2.3"; }, nullptr, "合计输入有误,应为数字！", "C1"},
        {1, [](EntryInput& in) { in.paid = "5"; }, [](PurchasePage* p) { p->Edit_sumYF->clear(); },
         "已付金额不能为空！", "C1"},
        {1, [](EntryInput& in) { in.paid = "."; }, nullptr, "已付金额输入有误,应为数字！", "C1"},
        {1, [](EntryInput& in) { in.paid = "60"; }, [](PurchasePage* p) { p->Edit_sum->setText("50"); },
         "已付金额大于合计，请重新输入", "C1"},
        {1, [](EntryInput& in) { in.code = "X1"; }, nullptr,
         "检测到该商品编码已被其他商品使用,请重新输入新的商品编码即可", ""},
        {1, [](EntryInput& in) { in.code = "x1"; }, nullptr,
         "检测到该商品编码已被其他商品使用,请重新输入新的商品编码即可", ""},
        {1, [](EntryInput& in) { in.code = "X2"; }, nullptr, "检测到该商品编码已被其他商品使用,请重新输入新的商品编码",
         "X2"},
        {2, [](EntryInput& in) { in.quantity.clear(); }, nullptr, "退货数量不能为空！", "C1"},
        {2, [](EntryInput& in) { in.price.clear(); }, nullptr, "退货单价不能为空！", "C1"},
        {2, [](EntryInput& in) { in.price = "."; }, nullptr, "退货单价输入有误,应为数字！", "C1"},
        {2, [](EntryInput& in) { in.code = "X1"; }, nullptr,
         "检测到该商品编码已被其他商品使用,请重新输入新的商品编码即可", ""},
    };
    // These counts are taken once, before the loop. Every case must leave them unchanged, so a
    // single case that writes also makes every later case fail on rows or parties.
    open();
    const int rows = rowCount(true);
    const int parties = partyCount();
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        // The mode is reopened for every case so that no case inherits the mode of the one before.
        // openMode(true, true) selects the return screen.
        c.mode == 2 ? openMode(true, true) : openMode(true);
        p()->cgsheetinit();
        // Clearing the script makes lastShown and shownTexts see only this case's messages.
        script->clear();
        EntryInput in;
        // 新供 is not yet stored as a party. An unchanged partyCount therefore proves that the
        // refusal also skipped adding the supplier.
        in.party = QStringLiteral("新供");
        c.input(in);
        fillPurchase(in);
        if (c.after)
            c.after(p());
        add(true);
        EXPECT_EQ(lastShown(), QString::fromUtf8(c.message)) << n;
        // This check proves the stop came from the validation itself and not from a failed write
        // reported afterwards.
        EXPECT_FALSE(shownTexts().contains(QStringLiteral("数据处理失败！"))) << n;
        // Most checks leave the default code C1 in place. The blank-code case keeps its single
        // space, showing that the box is not trimmed. A code held by one other row empties the
        // box.
        EXPECT_EQ(p()->Com_number->text(), QString::fromUtf8(c.codeLeft)) << n;
        EXPECT_EQ(rowCount(true), rows) << n;
        EXPECT_EQ(partyCount(), parties) << n;
    }
    EXPECT_FALSE(errorShown());
}

// Price 12.5 times quantity 4 gives the total of 50. Paid starts equal to the total, so the debt
// starts at 0.
TEST_F(PurchaseEntry, AddStoresThePanelAndResetsIt)
{
    open();
    EntryInput in;
    in.price = QStringLiteral("12.5");
    in.quantity = QStringLiteral("4");
    in.party = QStringLiteral("甲供");
    in.memo = QStringLiteral(" 备注 ");
    fillPurchase(in);
    // Price and quantity fill total and paid: fully paid until told otherwise.
    EXPECT_EQ(p()->Edit_sum->text(), QStringLiteral("50"));
    EXPECT_EQ(p()->Edit_sumYF->text(), QStringLiteral("50"));
    EXPECT_EQ(p()->cgqkje->text(), QStringLiteral("0"));
    // Changing paid alone recomputes the debt as total minus paid: 50 − 20 = 30.
    p()->Edit_sumYF->setText(QStringLiteral("20"));
    EXPECT_EQ(p()->cgqkje->text(), QStringLiteral("30"));
    add(true);
    EXPECT_EQ(shownTexts(), QStringList{"进货登记成功！"});
    EXPECT_EQ(script->shown().value(0).caption, QStringLiteral("提示"));

    // The stored row keeps the default entry's class, product, model and code. Its handler is the
    // logged-in user and its date is the panel's date. The memo keeps its surrounding spaces.
    const StoredRow r = lastRow(true);
    EXPECT_EQ(QStringList({r.productClass, r.product, r.model, r.code, r.party, r.handler, r.date, r.memo}),
              QStringList({"类", "品", "规", "C1", "甲供", "超级用户", "2014-06-12", " 备注 "}));
    EXPECT_DOUBLE_EQ(r.price, 12.5);
    EXPECT_DOUBLE_EQ(r.quantity, 4);
    EXPECT_DOUBLE_EQ(r.total, 50);
    EXPECT_DOUBLE_EQ(r.paid, 20);
    EXPECT_DOUBLE_EQ(r.debt, 30);
    // The new party 甲供 is stored exactly once as type 2, the type the supplier test counts as
    // supplier.
    EXPECT_EQ(partyRows(QStringLiteral("甲供"), 2), 1);

    // The list shows the new row; the panel waits for the next product.
    EXPECT_GE(listRowOf(r.id), 0);
    // After an add, the panel is emptied except for quantity 1, the handler and the date. Edit and
    // delete stay disabled because no row is selected.
    EXPECT_EQ(panel(), (QStringList{"", "", "", "", "", "1", "", "", "", "", "超级用户", "2014-06-12", ""}));
    EXPECT_FALSE(p()->BtnEditRK->isEnabled());
    EXPECT_FALSE(p()->Button_del->isEnabled());
    // The page state flags are checked as they stand after an add: classentered and ghsfocused are
    // set, and curpeotype is 2.
    EXPECT_TRUE(state(true).classentered);
    EXPECT_TRUE(state(true).ghsfocused);
    EXPECT_EQ(state(true).curpeotype, 2);
}

// An empty paid is refused only while a debt remains, as the refusal case with paid 5 shows. With
// a debt of 0, the add stores paid as the total: 18, with debt 0.
TEST_F(PurchaseEntry, PaidLeftEmptyWhileNothingIsOwedIsTheTotal)
{
    open();
    EntryInput in;
    in.total = QStringLiteral("18");
    fillPurchase(in);
    p()->Edit_sumYF->clear();
    // If clearing paid had changed the debt, this path would not be reached, so the test stops
    // here rather than check the wrong path.
    ASSERT_EQ(p()->cgqkje->text(), QStringLiteral("0"));
    add(true);
    const StoredRow r = lastRow(true);
    EXPECT_DOUBLE_EQ(r.total, 18);
    EXPECT_DOUBLE_EQ(r.paid, 18);
    EXPECT_DOUBLE_EQ(r.debt, 0);
}

// The return 15 × 2 is stored with quantity −2 and total −30, while the price stays positive. The
// list shows 2 and 30 under the return column names.
TEST_F(PurchaseEntry, PurchaseReturnIsStoredNegativeAndListedPositive)
{
    open();
    openMode(true, true);
    EntryInput in;
    in.price = QStringLiteral("15");
    in.quantity = QStringLiteral("2");
    in.paid = QStringLiteral("999");  // the paid test does not apply to returns
    fillPurchase(in);
    add(true);
    EXPECT_EQ(lastShown(), QStringLiteral("退货登记成功！"));
    const StoredRow r = lastRow(true);
    EXPECT_DOUBLE_EQ(r.price, 15);
    EXPECT_DOUBLE_EQ(r.quantity, -2);
    EXPECT_DOUBLE_EQ(r.total, -30);
    const jet::Dataset& list = lists().ADOQ;
    const int row = listRowOf(r.id);
    ASSERT_GE(row, 0);
    EXPECT_EQ(list.text(row, list.fieldIndex(QStringLiteral("退货数量"))), QStringLiteral("2"));
    EXPECT_EQ(list.text(row, list.fieldIndex(QStringLiteral("退货合计"))), QStringLiteral("30"));
}

// Each case adds one purchase row with its supplier name, then counts that name as type 2.
TEST_F(PurchaseEntry, NewSupplierIsAddedOnceWithTheRow)
{
    Frmdataconn->adoConn.execute(QStringLiteral("insert into KhGHS (Peocode,Peotype) values ('同名','1')"));
    open();
    struct Case {
        const char* supplier;
        int suppliers;  // rows of that name as supplier afterwards
    };
    // Xy adds a supplier. xY finds it regardless of case and adds none. 同名 gets a supplier row
    // beside its type-1 row, and " 同名 " is trimmed and matches that row. The empty name adds no
    // party.
    const Case cases[] = {{"Xy", 1}, {"xY", 1}, {"同名", 1}, {" 同名 ", 1}, {"", 0}};
    for (const Case& c : cases) {
        EntryInput in;
        in.party = QString::fromUtf8(c.supplier);
        fillPurchase(in);
        add(true);
        EXPECT_EQ(lastShown(), QStringLiteral("进货登记成功！")) << c.supplier;
        EXPECT_EQ(partyRows(QString::fromUtf8(c.supplier).trimmed(), 2), c.suppliers) << c.supplier;
        // The row keeps the typed case (xY stays xY) but is trimmed.
        EXPECT_EQ(lastRow(true).party, QString::fromUtf8(c.supplier).trimmed()) << c.supplier;
    }
    EXPECT_EQ(partyRows(QStringLiteral("同名"), 1), 1);
    // Three parties remain: 同名 as type 1, Xy, and 同名 as supplier. This proves that xY and " 同名 "
    // added nothing.
    EXPECT_EQ(partyCount(), 3);
}

// Every text field holds quotes or SQL fragments. The test requires them back unchanged, the ypRk
// table still present, and no error.
TEST_F(PurchaseEntry, QuotesAreStoredAsTyped)
{
    open();
    EntryInput in;
    in.productClass = QStringLiteral("a'b");
    in.product = QStringLiteral("x' or '1'='1");
    in.model = QStringLiteral("'");
    in.code = QStringLiteral("c'--");
    in.party = QStringLiteral("o'neil");
    in.memo = QStringLiteral("'); drop table ypRk; --");
    for (int i = 0; i < 2; ++i) {  // the second add passes the code check on the first row
        fillPurchase(in);
        add(true);
        EXPECT_EQ(lastShown(), QStringLiteral("进货登记成功！")) << i;
    }
    const std::vector<StoredRow> rows = stored(true);
    ASSERT_EQ(rows.size(), 2u);
    for (const StoredRow& r : rows)
        EXPECT_EQ(QStringList({r.productClass, r.product, r.model, r.code, r.party, r.memo}),
                  QStringList({in.productClass, in.product, in.model, in.code, in.party, in.memo}));
    // The quoted supplier is added as a party only once, although it is entered twice.
    EXPECT_EQ(partyRows(QStringLiteral("o'neil"), 2), 1);
    EXPECT_FALSE(errorShown());
}

// The inserted row has price 12.5, quantity 4, paid 20 and debt 30. The panel shows the total of
// 50 beside them and the purchase captions.
TEST_F(PurchaseEntry, RowClickLoadsTheStoredRow)
{
    const qint64 id = insertRow(true, QStringLiteral("甲供"), 4, 12.5, 20, 30, QStringLiteral("2014-06-03"),
                                QStringLiteral("旧"), QStringLiteral("张三"));
    open();
    clickRow(true, id);
    EXPECT_EQ(panel(), (QStringList{"类", "品", "规", "C1", "12.5", "4", "50", "20", "30", "甲供", "张三",
                                    "2014-06-03", "旧"}));
    EXPECT_EQ(words(), (QStringList{"进货单价", "进货数量", "进货日期", "进货人", "已付金额", "欠款金额"}));
    EXPECT_TRUE(p()->BtnEditRK->isEnabled());
    EXPECT_TRUE(p()->Button_del->isEnabled());
    // selid holds the clicked row's id as text.
    EXPECT_EQ(state(true).selid, QString::number(id));
    EXPECT_TRUE(shownTexts().isEmpty());
}

// This test clicks the grid's viewport, in column 2 of the row's line, instead of calling
// clickRow. The second row is chosen, so a click landing on the first row would show 甲供 and a
// total of 10.
TEST_F(PurchaseEntry, MouseClickOnAListedRowLoadsIt)
{
    insertRow(true, QStringLiteral("甲供"), 1, 10, 10, 0, QStringLiteral("2014-06-03"), QStringLiteral("一"));
    const qint64 id = insertRow(true, QStringLiteral("乙供"), 3, 7, 21, 0, QStringLiteral("2014-06-04"),
                                QStringLiteral("二"));
    open();
    forms::DataGrid* grid = p()->DBGridEh1;
    // listRowOf gives the row's position in the list model, which can differ from the order of
    // insertion.
    const QModelIndex cell = grid->model()->index(listRowOf(id), 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    EXPECT_EQ(state(true).selid, QString::number(id));
    EXPECT_EQ(p()->Com_Ghs->text(), QStringLiteral("乙供"));
    EXPECT_EQ(p()->Edit_sum->text(), QStringLiteral("21"));
}

TEST_F(PurchaseEntry, ReturnRowInTheCombinedListAsksForTheReturnScreen)
{
    const qint64 back = insertRow(true, QStringLiteral("甲供"), -2, 15, -30, 0, QStringLiteral("2014-06-03"));
    open();
    // Checking RGJHandTH lists purchases and returns together. Find-all then reloads the list, so
    // the return row becomes clickable from the purchase screen.
    p()->RGJHandTH->setChecked(true);
    clickButton(p()->But_findall1);
    clickRow(true, back);
    // The return row loads with the return captions, and its negative amounts are shown as
    // positive.
    EXPECT_EQ(words(), (QStringList{"退货单价", "退货数量", "退货日期", "退货人", "实际退还金额", "退货抵消欠款"}));
    EXPECT_EQ(p()->Edit_productmoney->text(), QStringLiteral("15"));
    EXPECT_EQ(p()->Edit_productcount->text(), QStringLiteral("2"));
    EXPECT_EQ(p()->Edit_sum->text(), QStringLiteral("30"));
    EXPECT_EQ(p()->Edit_sumYF->text(), QStringLiteral("30"));

    const QString addQuestion = QStringLiteral("增加采购退货记录需在\"采购退货\"界面操作,是否进入\"采购退货\"界面？！");
    const QString editQuestion = QStringLiteral("修改采购退货记录需到\"采购退货\"界面操作,是否要进入采购退货界面？！");
    // Edit, No: the panel stays as it is.
    const QStringList before = panel();
    script->clear();
    // With no scripted answer, the question is answered No. Edit then asks and changes nothing.
    edit(true);
    EXPECT_EQ(shownTexts(), QStringList{editQuestion});
    EXPECT_EQ(panel(), before);
    // Add, No: the panel is emptied and gets the purchase words back.
    script->clear();
    // Add answered No still resets the panel to the purchase entry state, and the label labkccg is
    // reset to 0.
    add(true);
    EXPECT_EQ(shownTexts(), QStringList{addQuestion});
    EXPECT_EQ(words(), (QStringList{"进货单价", "进货数量", "进货日期", "进货人", "已付金额", "欠款金额"}));
    EXPECT_EQ(panel(), (QStringList{"", "", "", "", "", "1", "", "", "", "", "超级用户", "2014-06-12", ""}));
    EXPECT_EQ(p()->labkccg->text(), QStringLiteral("0"));
    // Add, Yes: the return screen, nothing written.
    clickRow(true, back);
    script->clear();
    // Answered Yes, the page switches to sheet type 2 under the return group title and writes no
    // row.
    script->answer(forms::Reply::Yes);
    add(true);
    EXPECT_EQ(lists().cgsheettype, 2);
    EXPECT_EQ(p()->spSkinGroupBox12->title(), QStringLiteral("采购退货"));
    EXPECT_EQ(rowCount(true), 1);
}

// Code X1 is held only by the tv row, so editing that row may keep it while the product is
// renamed. The pc row may not take X1: its box is emptied and its stored code stays Y1.
TEST_F(PurchaseEntry, EditMayRenameTheOnlyRowOfItsCodeButNotTakeAnothersCode)
{
    const qint64 tv = insertRow(true, QStringLiteral("供"), 1, 10, 10, 0, QStringLiteral("2014-06-01"), {},
                                QStringLiteral("超级用户"), QStringLiteral("X1"), QStringLiteral("电器"),
                                QStringLiteral("电视"));
    const qint64 pc = insertRow(true, QStringLiteral("供"), 1, 10, 10, 0, QStringLiteral("2014-06-01"), {},
                                QStringLiteral("超级用户"), QStringLiteral("Y1"), QStringLiteral("电脑"),
                                QStringLiteral("主机"));
    open();
    clickRow(true, tv);
    p()->Com_product->setText(QStringLiteral("彩电"));
    edit(true);
    EXPECT_EQ(lastShown(), QStringLiteral("修改成功！"));
    EXPECT_EQ(storedRow(true, tv).product, QStringLiteral("彩电"));

    clickRow(true, pc);
    p()->Com_number->setText(QStringLiteral("X1"));
    script->clear();
    edit(true);
    EXPECT_EQ(shownTexts(), QStringList{"检测到该商品编码已被其他商品使用,请重新输入新的商品编码即可"});
    EXPECT_TRUE(p()->Com_number->text().isEmpty());
    EXPECT_EQ(storedRow(true, pc).code, QStringLiteral("Y1"));
}

TEST_F(PurchaseEntry, EditAndDeleteRefusals)
{
    // ro holds rkright with Noeditright, and ck holds only ckright. Each user is a separate login
    // for the cases below.
    addUser(QStringLiteral("ro"), QStringLiteral("p"), QStringLiteral("只读"), {"rkright", "Noeditright"});
    addUser(QStringLiteral("ck"), QStringLiteral("p"), QStringLiteral("销售员"), {"ckright"});
    const qint64 id = insertRow(true, QStringLiteral("甲供"), 1, 10, 10, 0);
    struct Case {
        const char* user;
        bool click;
        bool editing;
        const char* message;
        bool buttonLeftEnabled;
    };
    // Edit checks for a selected row before the right, but delete checks the right first, so ro
    // without a click gets different messages. The button stays disabled in every case.
    const Case cases[] = {
        {"超级用户", false, true, "请选择您要修改的记录。", false},
        {"超级用户", false, false, "当前表记录为空。", false},
        {"ro", false, true, "请选择您要修改的记录。", false},  // the choice comes first on edit
        {"ro", false, false, "您无此权限。", false},           // the right comes first on delete
        {"ro", true, true, "您无此权限。", false},
        {"ro", true, false, "您无此权限。", false},
    };
    for (const Case& c : cases) {
        open(QString::fromUtf8(c.user));
        if (c.click)
            clickRow(true, id);
        script->clear();
        // The keys: they work while the buttons are disabled.
        pressKey(p()->DBGridEh1, c.editing ? Qt::Key_F4 : Qt::Key_F3);
        EXPECT_EQ(shownTexts(), QStringList{QString::fromUtf8(c.message)}) << c.user << c.editing;
        QPushButton* button = c.editing ? p()->BtnEditRK : p()->Button_del;
        EXPECT_EQ(button->isEnabled(), c.buttonLeftEnabled) << c.user << c.editing;
        EXPECT_EQ(rowCount(true), 1);
        // Deleting the main frame lets the next open() build a fresh one for the next user.
        delete Frm_shopmanage;
    }
    // Without the purchase right nothing is recorded, whatever reaches the add
    // (the page is not shown to this user).
    open(QStringLiteral("ck"));
    script->clear();
    fillPurchase({});
    // The handler is called directly because this user never sees the page. The check must
    // therefore sit inside the add itself.
    p()->Button_inClick();
    EXPECT_EQ(shownTexts(), QStringList{"对不起，您无此权限"});
    EXPECT_EQ(rowCount(true), 1);
}

TEST_F(PurchaseEntry, AmountHandlersKeepTotalPaidAndDebtInStep)
{
    open();
    fillPurchase({});
    // The default entry's price and quantity give 20. Later steps expect this value to come back.
    ASSERT_EQ(p()->Edit_sum->text(), QStringLiteral("20"));
    enterEdit(p()->memo_rk);  // the focus away from the amounts
    // Entering the total puts price x quantity back over a typed one.
    p()->Edit_sum->setText(QStringLiteral("99"));
    enterEdit(p()->Edit_sum);
    // Entering the total box discards the typed 99 and restores 20.
    EXPECT_EQ(p()->Edit_sum->text(), QStringLiteral("20"));
    // Leaving price or quantity does the same; paid stays.
    for (QLineEdit* amount : {p()->Edit_productmoney, p()->Edit_productcount}) {
        const std::string name = amount->objectName().toStdString();
        enterEdit(amount);
        p()->Edit_sumYF->setText(QStringLiteral("5"));
        p()->Edit_sum->setText(QStringLiteral("99"));
        leaveEdit(amount, p()->memo_rk);
        EXPECT_EQ(p()->Edit_sum->text(), QStringLiteral("20")) << name;
        EXPECT_EQ(p()->Edit_sumYF->text(), QStringLiteral("5")) << name;
        // With total 20 and paid 5, the debt is 15.
        EXPECT_EQ(p()->cgqkje->text(), QStringLiteral("15")) << name;
    }
    // A click on the debt says how to change it.
    script->clear();
    clickWidget(p()->cgqkje);
    ASSERT_EQ(script->shown().size(), 1);
    // The hint uses the application title as its caption, unlike the success message, which is
    // captioned 提示.
    EXPECT_EQ(script->shown().at(0).caption, forms::applicationTitle());
    EXPECT_TRUE(script->shown().at(0).text.startsWith(QStringLiteral("直接修改＂已付金额＂")));

    // A bad price is reported at once, in the words of the mode.
    script->clear();
    p()->Edit_productmoney->setText(QStringLiteral("."));
    EXPECT_EQ(shownTexts(), QStringList{"进货单价输入有误,应为合法的数字值"});
    // A refused price leaves the total as it was.
    EXPECT_EQ(p()->Edit_sum->text(), QStringLiteral("20"));
    openMode(true, true);
    script->clear();
    p()->Edit_productcount->setText(QStringLiteral("2.."));
    // After switching to return mode, the same check names the return quantity.
    EXPECT_EQ(shownTexts(), QStringList{"退货数量输入有误,应为合法的数字值"});
}

}  // namespace
