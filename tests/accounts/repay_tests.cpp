// The repayment window: opened from the purchase and sales tabs of the
// signed-in main window, and worked on its own.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <string>

#include "accounts/debts/frmhk.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/skincontrols.h"
#include "platform/jet/jet.h"
#include "tests/accounts/debt_fixture.h"
#include "tests/common/controls.h"
#include "tests/common/gridclicks.h"
#include "trade/purchasepage.h"
#include "trade/salespage.h"

namespace {

// Fixture that seeds debt rows straight into the sales (ypck) and purchase (yprk) tables and reads
// them back, so each test can drive the repayment window, from a tab or on its own, and then check
// the stored rows and the hkjl repayment records.
class RepayWindow : public DebtTest {
protected:
    // Inserts one owing row and returns its ID. yprk rows fill the supplier and stock-in date
    // columns; any other table fills the customer and stock-out date columns. 合计 and 欠款金额 both
    // take the debt and 已付金额 is 0, so a debt of -30 makes a return row that offsets debt.
    static qint64 row(const QString& table, const QString& party, double debt, const QString& code)
    {
        const bool supplier = table == QLatin1String("yprk");
        db().execute(QStringLiteral("insert into %1 (商品名称,商品编码,合计,已付金额,欠款金额,%2,%3) "
                                    "values ('笔',?,?,0,?,?,'2024-06-01')")
                         .arg(table, supplier ? QStringLiteral("供货商") : QStringLiteral("客户"),
                              supplier ? QStringLiteral("入库日期") : QStringLiteral("出库日期")),
                     {code, debt, debt, party});
        return db().lastInsertId();
    }
    // A sale owing the given debt; tests pass distinct codes when two rows of one party must be
    // told apart.
    static qint64 sale(const QString& party, double debt, const QString& code = QStringLiteral("A"))
    {
        return row(QStringLiteral("ypck"), party, debt, code);
    }
    // A purchase owing the given debt, stored with the supplier columns.
    static qint64 purchase(const QString& party, double debt, const QString& code = QStringLiteral("A"))
    {
        return row(QStringLiteral("yprk"), party, debt, code);
    }
    // Reads one column of one row as a float. The table and column are spliced into the SQL text,
    // so only fixed names from the tests go in; the ID is bound.
    static double value(const QString& table, qint64 id, const QString& column)
    {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select %1 from %2 where ID=?").arg(column, table), {id});
        q.open();
        return q.field(0).asFloat();
    }
    // Every hkjl record in ID order, each as party|date|amount|kind|handler|note, so a test
    // compares all written records in one list.
    static QStringList records()
    {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select PeoHYcode,HKRQ,HKJE,HDLX,JSR,bz from hkjl order by ID"));
        q.open();
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q.fieldCount(); ++c)
                cells << q.text(r, c);
            out << cells.join(u'|');
        }
        return out;
    }

    // The window on its own, shown and active as the opener shows it.
    static std::unique_ptr<TFrmHK> window(bool supplier)
    {
        auto w = std::make_unique<TFrmHK>(db());
        w->IsSupplierMode = supplier;
        w->curusername = QStringLiteral("小张");
        w->show();
        QApplication::setActiveWindow(w.get());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void and this one returns the window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    // Rows in the grid's model, which stays 0 until a party is chosen.
    static int shownRows(TFrmHK& w) { return w.DBqkhk->model()->rowCount(); }
};

// ------------------------------------------------------------------ openers

TEST_F(RepayWindow, OpenersRefuseWithoutTheRightOrWithoutAnyDebt)
{
    // The NoHKright entry makes the purchase tab's repay button refuse with a message and leave
    // the global FrmHK null. The shop window is deleted so the second half signs in afresh.
    signInWith({QStringLiteral("rkright"), QStringLiteral("ckright"), QStringLiteral("NoHKright")});
    purchase(QStringLiteral("纸厂"), 10);
    Frm_shopmanage->run(Cmd::SBCgjhClick);
    Frm_shopmanage->page<PurchasePage>()->btncghk->click();
    EXPECT_EQ(messages().last(), QStringLiteral("您无此权限。"));
    EXPECT_EQ(FrmHK, nullptr);
    delete Frm_shopmanage;

    // Clears the recorded messages so the list checked at the end holds only the sales-tab
    // refusals.
    script->clear();
    signIn(QStringLiteral("超级用户"));
    Frm_shopmanage->run(Cmd::SBXschClick);
    SalesPage* sales = Frm_shopmanage->page<SalesPage>();
    // With no sale owing anything, the F7 key on the grid and the menu's first action each refuse
    // with the same message, giving two identical entries.
    QTest::keyClick(sales->DBGridEh2, Qt::Key_F7);
    sales->POPKHHK->actions().at(0)->trigger();
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("没有需要还款的客户"), QStringLiteral("没有需要还款的客户")}));
}

TEST_F(RepayWindow, PayingASupplierFromThePurchaseTabReloadsTheTab)
{
    // A 100 debt and a -30 return for one supplier, plus a second supplier, so both parties are
    // listed and the chosen one nets 100 − 30 = 70.
    const qint64 owing = purchase(QStringLiteral("纸厂"), 100, QStringLiteral("A"));
    const qint64 ret = purchase(QStringLiteral("纸厂"), -30, QStringLiteral("B"));
    purchase(QStringLiteral("木厂"), 10);
    signIn(QStringLiteral("超级用户"));
    Frm_shopmanage->run(Cmd::SBCgjhClick);
    PurchasePage* page = Frm_shopmanage->page<PurchasePage>();
    // Text typed into the supplier box beforehand; finding it empty at the end shows the tab was
    // reset after the window closed.
    page->Com_Ghs->setText(QStringLiteral("typed before"));
    QString caption, total, hint, amount, handler;
    QStringList parties;
    int rows = 0;
    // Runs while the window is modal: picks the party, reads what the window shows, ticks every
    // row with 全部还清, reads the amount that fills in, adds a note and pays.
    WhenModal pay([&](QWidget* w) {
        caption = w->windowTitle();
        parties = FrmHK->hykh->items().toList();
        pickComboItem(FrmHK->hykh, QStringLiteral("纸厂"));
        rows = FrmHK->ADOQqkhk.recordCount();
        total = FrmHK->LKHHJQK->text();
        hint = FrmHK->LABTHDXQK->text();
        handler = FrmHK->SZJSR->text();
        clickButton(FrmHK->btnqbhq);
        amount = FrmHK->hkje->text();
        FrmHK->BZ->setText(QStringLiteral("月结"));
        clickButton(FrmHK->btnbc);
        if (FrmHK->isVisible())
            FrmHK->reject();  // a refused payment must not leave the test waiting
    });
    page->btncghk->click();
    // ASSERT so the checks below never read values the lambda did not set.
    ASSERT_TRUE(pay.ran());
    EXPECT_EQ(caption, QStringLiteral("还供货商款"));
    EXPECT_EQ(parties, (QStringList{QStringLiteral("木厂"), QStringLiteral("纸厂")}));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(total, QStringLiteral("累计欠该供货商金额：70"));
    EXPECT_EQ(hint, QStringLiteral("提示：下表中的负数代表退货抵消欠款"));
    EXPECT_EQ(handler, QStringLiteral("超级用户"));
    // Ticking all sets the amount to the net 70. The walk puts it all on the 100 row, leaving 30
    // owed and 70 paid, while the return row keeps -30.
    EXPECT_EQ(amount, QStringLiteral("70"));
    EXPECT_EQ(messages().last(), QStringLiteral("还款成功"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("yprk"), owing, QStringLiteral("欠款金额")), 30);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("yprk"), owing, QStringLiteral("已付金额")), 70);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("yprk"), ret, QStringLiteral("欠款金额")), -30);
    // Closing unticked the return row that 全部还清 ticked.
    EXPECT_EQ(value(QStringLiteral("yprk"), ret, QStringLiteral("是否还款")), 0);
    // One record for the one row paid, carrying the signed-in user as handler and the typed note.
    EXPECT_EQ(records(), QStringList{QStringLiteral("纸厂|2024-06-03|70|还供货商款|超级用户|月结")});
    // The tab was reset: the entry panel starts over.
    EXPECT_EQ(page->Com_Ghs->text(), QString());
}

TEST_F(RepayWindow, F7AndTheMenuOpenTheCustomerWindowAndCloseReloadsNothing)
{
    sale(QStringLiteral("王"), 20);
    signInWith({QStringLiteral("ckright"), QStringLiteral("ggyhright")});
    Frm_shopmanage->run(Cmd::SBXschClick);
    SalesPage* sales = Frm_shopmanage->page<SalesPage>();
    sales->Com_Kh->setText(QStringLiteral("kept"));
    QStringList captions, carets;
    // Starts true so a window that never opened cannot pass the disabled check by default.
    bool handlerEnabled = true;
    QString handler;
    for (int i = 0; i < 2; ++i) {
        WhenModal close([&](QWidget* w) {
            captions << w->windowTitle();
            carets << (FrmHK->focusWidget() ? FrmHK->focusWidget()->objectName() : QString());
            handlerEnabled = FrmHK->SZJSR->isEnabled();
            handler = FrmHK->SZJSR->text();
            enterEdit(FrmHK->hkje);  // where the caret was left does not carry over
            clickButton(FrmHK->But_findcancel);
            if (FrmHK->isVisible()) {
                ADD_FAILURE() << "关闭 left the window open";
                FrmHK->reject();
            }
        });
        // The first pass opens the window with the key and the second with the MenuItem8 action,
        // so one lambda checks both openers.
        if (i == 0)
            QTest::keyClick(sales->DBGridEh2, Qt::Key_F7);
        else
            sales->POPKHHK->findChild<QAction*>(QStringLiteral("MenuItem8"))->trigger();
        // ASSERT inside the loop stops the test as soon as an opening fails to show the window.
        ASSERT_TRUE(close.ran());
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("客户还款"), QStringLiteral("客户还款")}));
    // Each opening puts the caret in the customer box.
    EXPECT_EQ(carets.join(u' ').toStdString(), "hykh hykh");
    // A user held to his own name cannot credit a repayment to anyone else.
    EXPECT_FALSE(handlerEnabled);
    EXPECT_EQ(handler, QStringLiteral("员工1"));
    // The text typed before opening is still there, so closing without a payment does not reset
    // the tab, unlike the paid purchase case.
    EXPECT_EQ(sales->Com_Kh->text(), QStringLiteral("kept"));
    EXPECT_TRUE(records().isEmpty());
}

// ------------------------------------------------------------------ the window

TEST_F(RepayWindow, ATickAddsOrTakesTheRowsDebtUntilTheAmountIsTyped)
{
    // Rows of 50 and 40 for one customer. The clicks below trace the amount as ticks come and go:
    // tick row 0 gives 50, tick row 1 gives 90, untick row 0 leaves 40.
    const qint64 a = sale(QStringLiteral("王"), 50, QStringLiteral("A"));
    const qint64 b = sale(QStringLiteral("王"), 40, QStringLiteral("B"));
    auto w = window(false);
    EXPECT_EQ(shownRows(*w), 0);
    pickComboItem(w->hykh, QStringLiteral("王"));
    ASSERT_EQ(shownRows(*w), 2);
    // The footer puts 合计 under column 1 and the sum of column 3, 50 + 40 = 90, beside it. Column 2
    // starts with a descending mark, and column 0 is hidden.
    EXPECT_EQ(w->DBqkhk->footerText(1), QStringLiteral("合计"));
    EXPECT_EQ(w->DBqkhk->footerText(3), QStringLiteral("90"));
    EXPECT_EQ(w->DBqkhk->sortMarker(2), forms::SortMarker::Down);
    EXPECT_TRUE(w->DBqkhk->isColumnHidden(0));

    // While the amount follows the ticks, a click on any cell toggles that row's tick, here on
    // column 3 and later on column 5 of row 0.
    clickCell(w->DBqkhk, 0, 3);
    EXPECT_EQ(w->hkje->text(), QStringLiteral("50"));
    clickCell(w->DBqkhk, 1, 1);
    EXPECT_EQ(w->hkje->text(), QStringLiteral("90"));
    clickCell(w->DBqkhk, 0, 5);
    EXPECT_EQ(w->hkje->text(), QStringLiteral("40"));
    // The tick is stored in the row's own 是否还款 column: the first row unticked, the second ticked.
    EXPECT_EQ(value(QStringLiteral("ypck"), a, QStringLiteral("是否还款")), 0);
    EXPECT_EQ(value(QStringLiteral("ypck"), b, QStringLiteral("是否还款")), 1);

    // A key into a box that holds text: ticks stop adding.
    QTest::keyClick(w->hkje, Qt::Key_5);
    EXPECT_EQ(w->hkje->text(), QStringLiteral("405"));
    // Once a key has been typed, the amount no longer follows ticks, and only a click on column 1
    // toggles a row.
    EXPECT_FALSE(w->autoSumOnTick());
    clickCell(w->DBqkhk, 0, 3);  // not on the tick: nothing
    EXPECT_EQ(value(QStringLiteral("ypck"), a, QStringLiteral("是否还款")), 0);
    clickCell(w->DBqkhk, 0, 1);  // on the tick: the box follows, the amount does not
    EXPECT_EQ(value(QStringLiteral("ypck"), a, QStringLiteral("是否还款")), 1);
    EXPECT_EQ(w->hkje->text(), QStringLiteral("405"));
    // Emptied and typed again: the first key into an empty box turns the sum back on.
    w->hkje->clear();
    QTest::keyClick(w->hkje, Qt::Key_7);
    EXPECT_TRUE(w->autoSumOnTick());
    // The note box takes at most 50 characters.
    EXPECT_EQ(w->BZ->maxLength(), 50);
}

TEST_F(RepayWindow, ATitleSortDecidesWhichRowsArePaidFirst)
{
    const qint64 small = sale(QStringLiteral("王"), 30, QStringLiteral("A"));
    const qint64 large = sale(QStringLiteral("王"), 50, QStringLiteral("B"));
    auto w = window(false);
    pickComboItem(w->hykh, QStringLiteral("王"));
    // Ticking all gives 30 + 50 = 80, and the button's caption turns to its cancel wording.
    clickButton(w->btnqbhq);
    EXPECT_EQ(w->hkje->text(), QStringLiteral("80"));
    EXPECT_EQ(w->btnqbhq->text(), QStringLiteral("取消全部还清"));
    // The mark moves with each sort made by a click on a title: one column
    // carries it, the preset mark on the party too goes.
    const auto marks = [&] {
        std::vector<forms::SortMarker> m;
        for (int pos = 0; pos < w->DBqkhk->model()->columnCount(); ++pos)
            m.push_back(w->DBqkhk->sortMarker(pos));
        return m;
    };
    // Every mark is expected as None except the ones set below, so the preset mark on column 2
    // must vanish after the first title click.
    std::vector<forms::SortMarker> expected(size_t(w->DBqkhk->model()->columnCount()), forms::SortMarker::None);
    ASSERT_EQ(w->DBqkhk->sortMarker(2), forms::SortMarker::Down);
    clickTitle(w->DBqkhk, 9);
    expected[9] = forms::SortMarker::Up;
    EXPECT_EQ(marks(), expected);
    // A first click on a title sorts that column ascending and a second click descending. The sort
    // spec shows column 3 is 欠款金额.
    clickTitle(w->DBqkhk, 3);
    expected[9] = forms::SortMarker::None;
    expected[3] = forms::SortMarker::Up;
    EXPECT_EQ(marks(), expected);
    clickTitle(w->DBqkhk, 3);
    expected[3] = forms::SortMarker::Down;
    EXPECT_EQ(marks(), expected);
    EXPECT_EQ(w->ADOQqkhk.sortSpec(), QStringLiteral("欠款金额 DESC"));
    // A tick keeps the sorted order.
    clickCell(w->DBqkhk, 0, 1);
    clickCell(w->DBqkhk, 0, 1);
    EXPECT_EQ(w->ADOQqkhk.sortSpec(), QStringLiteral("欠款金额 DESC"));
    // With 欠款金额 descending, the 50 row comes first, so an amount of 50 pays it off and leaves the
    // 30 row untouched. The window then closes accepted.
    w->hkje->setText(QStringLiteral("50"));
    clickButton(w->btnbc);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("还款成功")});
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("ypck"), large, QStringLiteral("欠款金额")), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("ypck"), small, QStringLiteral("欠款金额")), 30);
    // The unpaid row ends unticked as well once the window has closed.
    EXPECT_EQ(value(QStringLiteral("ypck"), small, QStringLiteral("是否还款")), 0);
    EXPECT_EQ(records(), QStringList{QStringLiteral("王|2024-06-03|50|客户还款|小张|")});
}

// Calls the window's slots directly, in an order that meets each refusal once: no amount, nothing
// ticked, more than the net 100 − 30 = 70, and more than the ticked sum when only the -30 return
// is ticked.
TEST_F(RepayWindow, AmountChecksStopThePaymentWithTheirMessages)
{
    sale(QStringLiteral("王"), 100, QStringLiteral("A"));
    sale(QStringLiteral("王"), -30, QStringLiteral("B"));
    auto w = window(false);
    w->hykh->setText(QStringLiteral("王"));
    w->btnbcClick();
    w->hkje->setText(QStringLiteral("20"));
    w->btnbcClick();
    w->btnqbhqClick();  // ticks both: the amount becomes the net 70
    w->hkje->setText(QStringLiteral("71"));
    w->btnbcClick();
    w->btnqbhqClick();  // unticks
    // Unticking all zeroes the amount, since the amount still follows the ticks.
    EXPECT_EQ(w->hkje->text(), QStringLiteral("0"));
    w->DBqkhkCellClick(1, 1);  // only the return row
    w->hkje->setText(QStringLiteral("50"));
    w->btnbcClick();
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("请输入还款金额"), QStringLiteral("请勾取需要还款的记录"),
                                       QStringLiteral("您输入的还款金额大于该客户的累计欠款金额70,请重新输入还款金额"),
                                       QStringLiteral("您输入的还款金额大于已勾取记录的累计欠款金额-30，请重新输入还款金额")}));
    EXPECT_TRUE(records().isEmpty());
    EXPECT_NE(w->result(), QDialog::Accepted);
}

// A minus typed into the amount reaches the check, which refuses it: it never
// turns into a payment of the digits after it.
TEST_F(RepayWindow, ATypedMinusIsRefusedNotPaid)
{
    const qint64 a = sale(QStringLiteral("王"), 100, QStringLiteral("A"));
    auto w = window(false);
    w->hykh->setText(QStringLiteral("王"));
    clickButton(w->btnqbhq);  // the row ticked
    // Each case gives the characters keyed in, the text the box must then show, and the single
    // message 还款 must give.
    const struct {
        const char16_t* keys;
        const char* shown;
        const char* refusal;
    } cases[] = {
        {u"-5", "-5", "还款金额应大于零，请重新输入还款金额"},
        {u"\uFF0D5", "-5", "还款金额应大于零，请重新输入还款金额"},  // full-width, from an input method
        {u"5-", "5-", "还款金额输入有误,应为数字！"},
    };
    for (const auto& c : cases) {
        const QString keys = QString::fromUtf16(c.keys);
        SCOPED_TRACE(keys.toStdString());
        // Messages, box and focus are reset for each case, so every case is judged alone with the
        // row still ticked.
        script->clear();
        w->hkje->clear();
        w->hkje->setFocus();
        for (const QChar k : keys)
            QTest::sendKeyEvent(QTest::Click, w->hkje, k == u'-' ? Qt::Key_Minus : Qt::Key_unknown, QString(k),
                                Qt::NoModifier);
        EXPECT_EQ(w->hkje->text(), QString::fromUtf8(c.shown));
        QTest::mouseClick(w->btnbc, Qt::LeftButton);
        EXPECT_EQ(messages(), QStringList{QString::fromUtf8(c.refusal)});
    }
    EXPECT_TRUE(records().isEmpty());
    // The debt is still 100 after all three refusals.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("ypck"), a, QStringLiteral("欠款金额")), 100);
    EXPECT_NE(w->result(), QDialog::Accepted);
}

// Whatever gets into the amount box that is no number (the key filter lets
// digits, points and the minus through, from keys, a paste or an input method)
// is refused by 还款 with the box's message, and nothing is paid.
TEST_F(RepayWindow, AnAmountThatIsNoNumberIsRefusedNotPaid)
{
    const qint64 a = sale(QStringLiteral("王"), 100, QStringLiteral("A"));
    auto w = window(false);
    // Shown and activated again so key, paste and input-method entries all reach the box.
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->hykh->setText(QStringLiteral("王"));
    clickButton(w->btnqbhq);  // the row ticked
    const QString huge = digitsOf1e400();
    // Each case gives how the text enters, the text, and what the box then shows. Letters are
    // dropped from a paste, leaving "-" and "1400.5.", and the full-width stops from an input
    // method become points.
    const Entered cases[] = {
        {TextInput::Typed, QStringLiteral("1.2.3"), "1.2.3"},
        {TextInput::Typed, QStringLiteral("."), "."},
        {TextInput::Typed, QStringLiteral("-"), "-"},
        {TextInput::Typed, QStringLiteral("--5"), "--5"},
        {TextInput::Typed, QStringLiteral("5-"), "5-"},
        {TextInput::Typed, huge, nullptr},
        {TextInput::Pasted, QStringLiteral("-inf"), "-"},
        {TextInput::Pasted, QStringLiteral("1e400.5."), "1400.5."},
        {TextInput::InputMethod, QStringLiteral("5。5。"), "5.5."},
    };
    for (const Entered& c : cases) {
        SCOPED_TRACE(c.text.left(12).toStdString());
        // Puts the text in by its route first and clears messages after, so only 还款's message is
        // counted.
        enterChecked(w->hkje, c);
        script->clear();
        clickButton(w->btnbc);
        EXPECT_EQ(messages(), QStringList{QStringLiteral("还款金额输入有误,应为数字！")});
    }
    EXPECT_TRUE(records().isEmpty());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("ypck"), a, QStringLiteral("欠款金额")), 100);
    EXPECT_NE(w->result(), QDialog::Accepted);
}

TEST_F(RepayWindow, APartyThatOwesNothingLeavesNothingToTickOrPay)
{
    // This customer's 30 and -30 net to zero, so the party list offers only the other customer.
    const qint64 a = sale(QStringLiteral("零"), 30, QStringLiteral("A"));
    sale(QStringLiteral("零"), -30, QStringLiteral("B"));
    sale(QStringLiteral("王"), 5);
    auto w = window(false);
    EXPECT_EQ(w->hykh->items().toList(), QStringList{QStringLiteral("王")});
    // Setting the name by hand still loads the grid. It gives the no-debt message and leaves the
    // grid and the total label empty.
    w->hykh->setText(QStringLiteral("零"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("此客户无欠款，不需要进行还款操作")});
    EXPECT_EQ(shownRows(*w), 0);
    EXPECT_EQ(w->LKHHJQK->text(), QString());
    // Tick, tick-all and pay on the empty grid change nothing. The pay refusal is the empty-grid
    // message.
    w->DBqkhkCellClick(0, 1);
    w->btnqbhqClick();
    w->hkje->setText(QStringLiteral("10"));
    w->btnbcClick();
    EXPECT_EQ(messages().mid(1), (QStringList{QStringLiteral("表格记录为空，选中的客户没有欠款"),
                                              QStringLiteral("表格记录为空，不能还款")}));
    EXPECT_EQ(value(QStringLiteral("ypck"), a, QStringLiteral("是否还款")), 0);
    EXPECT_TRUE(records().isEmpty());
}

TEST_F(RepayWindow, AQuotedPartyTicksOnlyItsOwnRowsAndClosingUnticksTheShownParty)
{
    const qint64 obrien = sale(QStringLiteral("O'Brien"), 20);
    const qint64 other = sale(QStringLiteral("x"), 30);
    auto w = window(false);
    // A name carrying quotes and an or-clause matches no party as a whole value, so the grid stays
    // empty instead of listing every row.
    w->hykh->setText(QStringLiteral("x' or '1'='1"));
    EXPECT_EQ(shownRows(*w), 0);
    // The second customer is fully ticked and then left for the quoted name, which still finds its
    // one row.
    w->hykh->setText(QStringLiteral("x"));
    w->btnqbhqClick();
    w->hykh->setText(QStringLiteral("O'Brien"));
    ASSERT_EQ(shownRows(*w), 1);
    w->DBqkhkCellClick(0, 1);
    EXPECT_EQ(value(QStringLiteral("ypck"), obrien, QStringLiteral("是否还款")), 1);
    // Rejecting unticks only the rows of the party shown last; the party left earlier keeps its
    // ticks.
    w->reject();
    EXPECT_EQ(value(QStringLiteral("ypck"), obrien, QStringLiteral("是否还款")), 0);
    // Left ticked when the user moved on: it shows ticked next time.
    EXPECT_EQ(value(QStringLiteral("ypck"), other, QStringLiteral("是否还款")), 1);
}

}  // namespace
