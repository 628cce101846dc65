// The modes of the two pages, the switches into them and the rights they test,
// the kinds of rows each mode lists, the user's own rows, and the reset.
#include <QAbstractButton>
#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

#include "platform/forms/skincontrols.h"
#include "shell/navigation.h"
#include "shop/navhint.h"
#include "tests/common/controls.h"
#include "trade_fixture.h"

namespace {

// Fixture for the page tests: reads which tab the frame shows, the captions each page rewrites per
// mode, and how many refusal messages the script has recorded.
class Pages : public TradeTest {
protected:
    // Object name of the tab the frame's page control shows; the tests expect spSkinTabSheet1 for
    // the purchase page and spSkinTabSheet2 for the sales page.
    QString currentPage() const { return Frm_shopmanage->pagecontrol_xz->currentWidget()->objectName(); }
    // Group box title and five labels of the purchase page, in a fixed order; the mode tests
    // compare the whole list, so the order must match their expected lists.
    QStringList purchaseWords() const
    {
        PurchasePage* p = purchase();
        return {p->spSkinGroupBox12->title(), p->spSkinLabel4->text(), p->spSkinLabel5->text(),
                p->spSkinLabel3->text(), p->spSkinLabel50->text(), p->spSkinLabel51->text()};
    }
    // The same six captions on the sales page, in the same order as the purchase list.
    QStringList salesWords() const
    {
        SalesPage* p = sales();
        return {p->spSkinGroupBox13->title(), p->spSkinLabel11->text(), p->spSkinLabel12->text(),
                p->spSkinLabel10->text(), p->spSkinLabel49->text(), p->spSkinLabel52->text()};
    }
    // Counts every shown text equal to the refusal message rather than testing presence, so a
    // duplicated refusal would also fail a check for zero.
    int refusals() const { return int(shownTexts().count(QStringLiteral("对不起，您无此权限"))); }
};

// The default user holds both rights, so every switch must succeed. The memo of each row tells
// which kind a mode lists: positive quantities are entries, negative ones returns.
TEST_F(Pages, UserWithBothRightsGoesThroughAllFourModes)
{
    addPurchase({QStringLiteral("2014-06-01"), 5, 10, QStringLiteral("超级用户"), QStringLiteral("in")});
    addPurchase({QStringLiteral("2014-06-02"), -2, 10, QStringLiteral("超级用户"), QStringLiteral("back")});
    addSale({QStringLiteral("2014-06-03"), 3, 20, QStringLiteral("超级用户"), QStringLiteral("sold")});
    addSale({QStringLiteral("2014-06-04"), -1, 20, QStringLiteral("超级用户"), QStringLiteral("returned")});
    showFrame();
    SharedLists& s = lists();
    // Showing the frame lands on the purchase page in mode 1, which lists only the
    // positive-quantity row.
    EXPECT_EQ(currentPage(), QStringLiteral("spSkinTabSheet1"));
    EXPECT_EQ(s.cgsheettype, 1);
    EXPECT_EQ(listedMemos(), QStringList{"in"});

    // Purchase return mode sets type 2, relabels the captions, hides three panels and leaves its
    // own navigation hint.
    openMode(true, true);
    EXPECT_EQ(s.cgsheettype, 2);
    EXPECT_EQ(purchaseWords(), (QStringList{"采购退货", "退货单价", "退货数量", "退货日期", "退货人", "退货人"}));
    EXPECT_EQ(listedMemos(), QStringList{"back"});
    EXPECT_EQ(purchase()->GPCG->title(), QStringLiteral("全部采购退货记录合计"));
    EXPECT_TRUE(purchase()->pancgqk->isHidden());
    EXPECT_TRUE(purchase()->PLJHandTH->isHidden());
    EXPECT_TRUE(purchase()->RBCGQK->isHidden());
    EXPECT_EQ(Frm_shopmanage->NavigationHint(), NavHint::MenuItem2);

    openMode(true);  // back from return mode on the same page: reset
    EXPECT_EQ(s.cgsheettype, 1);
    // Mode 1 restores the entry captions, lists the entry row again and shows the three panels
    // that return mode hid.
    EXPECT_EQ(purchaseWords(), (QStringList{"采购进货", "进货单价", "进货数量", "进货日期", "进货人", "进货人"}));
    EXPECT_EQ(listedMemos(), QStringList{"in"});
    EXPECT_FALSE(purchase()->pancgqk->isHidden());
    EXPECT_FALSE(purchase()->PLJHandTH->isHidden());
    EXPECT_FALSE(purchase()->RBCGQK->isHidden());

    // Moving to the sales page zeroes the purchase type, so at most one of the two types is
    // non-zero after each switch here.
    openMode(false);
    EXPECT_EQ(currentPage(), QStringLiteral("spSkinTabSheet2"));
    EXPECT_EQ(s.cgsheettype, 0);
    EXPECT_EQ(s.xssheettype, 1);
    EXPECT_EQ(listedMemos(), QStringList{"sold"});
    EXPECT_EQ(Frm_shopmanage->NavigationHint(), NavHint::SBXsch);

    // Sales return mode relabels the sales captions the same way and hides the sales debt panel.
    openMode(false, true);
    EXPECT_EQ(s.xssheettype, 2);
    EXPECT_EQ(salesWords(), (QStringList{"客户退货", "退货单价", "退货数量", "退货日期", "退货人", "退货人"}));
    EXPECT_EQ(listedMemos(), QStringList{"returned"});
    EXPECT_TRUE(sales()->panqk->isHidden());

    // The popup menu item brings the sales page back to mode 1 and shows its panel again.
    chooseMenuItem(Frm_shopmanage->spSkinPopupMenu3, QStringLiteral("销售出货"));
    EXPECT_EQ(s.xssheettype, 1);
    EXPECT_EQ(salesWords(), (QStringList{"销售出货", "销售单价", "出货数量", "出货日期", "出货人", "出货人"}));
    EXPECT_EQ(listedMemos(), QStringList{"sold"});
    EXPECT_FALSE(sales()->panqk->isHidden());

    // Return mode from the other page: the purchase page shows first, then lists returns.
    openMode(true, true);
    // Return mode asked for from the sales page moves to the purchase tab, sets the purchase type
    // to 2 and zeroes the sales type.
    EXPECT_EQ(currentPage(), QStringLiteral("spSkinTabSheet1"));
    EXPECT_EQ(s.cgsheettype, 2);
    EXPECT_EQ(s.xssheettype, 0);
    EXPECT_EQ(listedMemos(), QStringList{"back"});
    // Across the whole walk no refusal and no error may appear.
    EXPECT_EQ(refusals(), 0);
    EXPECT_FALSE(errorShown());
}

// Each switch is run once as a frame command handler and once through the action or button of the
// same object name; both ways must set the same types and group box title.
TEST_F(Pages, FrameSwitchesAndTheirMenuEntriesReachThePages)
{
    // entry is an object name, handler the command it should match, cg and xs the expected
    // purchase and sales types, box the expected group box title.
    struct Case {
        const char* entry;  // a menu action of the frame
        Cmd handler;
        int cg;
        int xs;
        const char* box;
    };
    // Two entries share each of MenuItem2Click and MenuItem4Click, so both object names of those
    // switches are checked against one handler. Neighbouring cases differ in page or mode, so each
    // step has to change something.
    const Case cases[] = {
        {"N12", Cmd::MenuItem2Click, 2, 0, "采购退货"},
        {"MenuItem1", Cmd::MenuItem1Click, 1, 0, "采购进货"},
        {"N15", Cmd::MenuItem4Click, 0, 2, "客户退货"},
        {"MenuItem3", Cmd::MenuItem3Click, 0, 1, "销售出货"},
        {"MenuItem2", Cmd::MenuItem2Click, 2, 0, "采购退货"},
        {"SBCgjh", Cmd::SBCgjhClick, 1, 0, "采购进货"},
        {"MenuItem4", Cmd::MenuItem4Click, 0, 2, "客户退货"},
        {"SBXsch", Cmd::SBXschClick, 0, 1, "销售出货"},
    };
    // One purchase row exists so entering purchase mode shows no first-product hint; the final
    // check demands that nothing at all was shown.
    addPurchase({QStringLiteral("2014-06-01"), 1, 1, QStringLiteral("超级用户"), QStringLiteral("a")});
    showFrame();
    for (bool byMenu : {false, true}) {
        for (const Case& c : cases) {
            if (byMenu) {
                // The entry is looked up first as an action and then as a button; the case runs
                // whichever was found.
                auto* a = Frm_shopmanage->findChild<QAction*>(QLatin1String(c.entry));
                auto* b = Frm_shopmanage->findChild<QAbstractButton*>(QLatin1String(c.entry));
                ASSERT_TRUE(a || b) << c.entry;
                a ? chooseMenuItem(a) : clickButton(b);
            } else {
                Frm_shopmanage->run(c.handler);
            }
            EXPECT_EQ(lists().cgsheettype, c.cg) << c.entry << byMenu;
            EXPECT_EQ(lists().xssheettype, c.xs) << c.entry << byMenu;
            // A non-zero purchase type means the purchase page is the one in use, so its title is
            // read; otherwise the sales title is read.
            const QString box = c.cg ? purchase()->spSkinGroupBox12->title() : sales()->spSkinGroupBox13->title();
            EXPECT_EQ(box, QString::fromUtf8(c.box)) << c.entry << byMenu;
        }
    }
    // Sixteen switches must show no message; on failure the texts are joined with '|' to show what
    // appeared.
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
}

// A user holding only one of the two page rights starts on the page that right allows and presses
// a switch of the other page. The switch must show only the refusal, set its navigation hint and
// leave both pages untouched.
TEST_F(Pages, RefusedSwitchLeavesBothPagesAsTheyWere)
{
    struct Case {
        QStringList rights;
        bool purchaseSide;  // the page the user stands on
        std::function<void(TradeTest*)> press;
        // Pointer to the expected hint; MenuItem1Click is expected to leave the same hint as
        // SBCgjhClick, and MenuItem3Click the same as SBXschClick.
        const QString* hint;
    };
    const Case cases[] = {
        {{"ckright"}, false, [](TradeTest*) { Frm_shopmanage->page<PurchasePage>()->SBCgjhClick(); }, &NavHint::SBCgjh},
        {{"ckright"}, false, [](TradeTest*) { Frm_shopmanage->page<PurchasePage>()->MenuItem1Click(); }, &NavHint::SBCgjh},
        {{"ckright"}, false, [](TradeTest*) { Frm_shopmanage->page<PurchasePage>()->MenuItem2Click(); }, &NavHint::MenuItem2},
        {{"rkright"}, true, [](TradeTest*) { Frm_shopmanage->page<SalesPage>()->SBXschClick(); }, &NavHint::SBXsch},
        {{"rkright"}, true, [](TradeTest*) { Frm_shopmanage->page<SalesPage>()->MenuItem3Click(); }, &NavHint::SBXsch},
        {{"rkright"}, true, [](TradeTest*) { Frm_shopmanage->page<SalesPage>()->MenuItem4Click(); }, &NavHint::MenuItem4},
    };
    // n numbers the users u1 to u6 and their names, so each case logs in as a fresh user.
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("u%1").arg(++n);
        addUser(id, QStringLiteral("p"), QStringLiteral("员工%1").arg(n), c.rights);
        openFrame(id)->FormShow();
        // With only ckright the user starts on the sales tab, with only rkright on the purchase
        // tab; the test stops here otherwise.
        ASSERT_EQ(currentPage(), c.purchaseSide ? QStringLiteral("spSkinTabSheet1") : QStringLiteral("spSkinTabSheet2"));
        // Snapshot of everything a refused switch must leave alone: both types, both caption
        // lists, four panel states and the text of both list statements.
        const int cg = lists().cgsheettype, xs = lists().xssheettype;
        const QStringList pw = purchaseWords(), sw = salesWords();
        const bool debtPanels[] = {purchase()->pancgqk->isHidden(), sales()->panqk->isHidden(),
                                   purchase()->PLJHandTH->isHidden(), sales()->PLCHandTH->isHidden()};
        const query::SqlPart cgsql = lists().cglistsql, xssql = lists().xslistsql;
        // Messages from opening the frame are dropped so only those caused by the press are
        // checked.
        script->clear();

        // Calls the page's handler directly rather than going through the frame's commands.
        c.press(this);
        EXPECT_EQ(shownTexts(), QStringList{"对不起，您无此权限"}) << n;
        EXPECT_EQ(script->shown().value(0).caption, QStringLiteral("提示")) << n;
        // The hint is expected to change even though the switch is refused.
        EXPECT_EQ(Frm_shopmanage->NavigationHint(), *c.hint) << n;
        EXPECT_EQ(currentPage(), c.purchaseSide ? QStringLiteral("spSkinTabSheet1") : QStringLiteral("spSkinTabSheet2"))
            << n;
        EXPECT_EQ(lists().cgsheettype, cg) << n;
        EXPECT_EQ(lists().xssheettype, xs) << n;
        EXPECT_EQ(purchaseWords(), pw) << n;
        EXPECT_EQ(salesWords(), sw) << n;
        EXPECT_EQ(purchase()->pancgqk->isHidden(), debtPanels[0]) << n;
        EXPECT_EQ(sales()->panqk->isHidden(), debtPanels[1]) << n;
        EXPECT_EQ(purchase()->PLJHandTH->isHidden(), debtPanels[2]) << n;
        EXPECT_EQ(sales()->PLCHandTH->isHidden(), debtPanels[3]) << n;
        EXPECT_EQ(lists().cglistsql.sql, cgsql.sql) << n;
        EXPECT_EQ(lists().xslistsql.sql, xssql.sql) << n;
        // Each case deletes its frame so the next case builds a new one for its own user.
        delete Frm_shopmanage;
    }
}

// With no purchase row, entering purchase mode shows exactly one hint; once a row exists the same
// switch shows nothing.
TEST_F(Pages, FirstProductHintWhileNoPurchaseExists)
{
    showFrame();
    script->clear();
    openMode(true);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts().first().startsWith(QStringLiteral("操作提示:请依次录入“商品大类”")));
    addPurchase({QStringLiteral("2014-06-01"), 1, 1, QStringLiteral("超级用户"), QStringLiteral("a")});
    script->clear();
    openMode(true);
    EXPECT_TRUE(shownTexts().isEmpty());
}

// On each page the kind radios only affect mode 1; return mode lists the negative row whatever the
// radios say. Returning to the page afterwards goes back to mode 1 and then honours the checked
// radio.
TEST_F(Pages, KindRadiosDecideWhetherReturnsAreListed)
{
    // quantity 5 and -2 at price 10 on both sides
    for (bool p : {true, false}) {
        // addRow adds to the purchase table when p is true, else to the sales table.
        addRow(p, {QStringLiteral("2014-06-01"), 5, 10, QStringLiteral("超级用户"), QStringLiteral("in")});
        addRow(p, {QStringLiteral("2014-06-02"), -2, 10, QStringLiteral("超级用户"), QStringLiteral("back")});
    }
    openFrame();
    // One page per entry: its tab, the radio for entries only, the radio for entries and returns,
    // its switch into return mode, its grid and the footer caption expected when both kinds are
    // listed.
    struct Side {
        QWidget* sheet;
        QRadioButton* only;
        QRadioButton* both;
        std::function<void()> toReturns;
        forms::DataGrid* grid;
        QString bothWord;
    };
    const Side sides[] = {
        {Frm_shopmanage->spSkinTabSheet1, purchase()->RGJJH, purchase()->RGJHandTH,
         [this] { openMode(true, true); }, purchase()->DBGridEh1, QStringLiteral("全部采购进货和退货记录合计")},
        {Frm_shopmanage->spSkinTabSheet2, sales()->RGJCH, sales()->RGCHandTH, [this] { openMode(false, true); },
         sales()->DBGridEh2, QStringLiteral("全部销售出货和退货记录合计")},
    };
    for (const Side& s : sides) {
        Frm_shopmanage->ActivatePage(s.sheet);
        ASSERT_TRUE(s.only->isChecked());
        EXPECT_EQ(listedMemos(), QStringList{"in"});
        // Mode 1 checks 14 columns, of which only the first is hidden.
        for (int pos = 0; pos < 14; ++pos)
            EXPECT_EQ(s.grid->isColumnHidden(pos), pos == 0) << pos;
        // The single listed row is 5 at price 10, so the paid footer reads 5 × 10 = 50.
        EXPECT_EQ(s.grid->footerText(9), QStringLiteral("50"));  // paid
        EXPECT_EQ(s.grid->footerText(10), QStringLiteral("0"));   // debt

        s.both->setChecked(true);
        s.toReturns();  // return mode ignores the radios
        EXPECT_EQ(listedMemos(), QStringList{"back"});
        EXPECT_EQ(s.grid->footerText(6), QStringLiteral("2"));   // abs(quantity)
        EXPECT_EQ(s.grid->footerText(8), QStringLiteral("20"));  // abs(total)
        // Return mode checks 16 columns and hides columns 0, 11, 12, 14 and 15.
        for (int pos = 0; pos < 16; ++pos)
            EXPECT_EQ(s.grid->isColumnHidden(pos), pos == 0 || pos == 11 || pos == 12 || pos == 14 || pos == 15)
                << pos;
        EXPECT_TRUE(s.grid->footerText(9).isEmpty());  // no sums of the raw amounts in return mode

        // Going to another tab and back runs the page's show handler again, which restores mode 1;
        // the radio for both kinds is still checked, so quantity sums to 5 − 2 = 3 and total to 50
        // − 20 = 30.
        Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet4);
        Frm_shopmanage->ActivatePage(s.sheet);  // shown again: mode 1 with both kinds
        EXPECT_EQ(listedMemos(), (QStringList{"back", "in"}));
        EXPECT_EQ(s.grid->footerText(6), QStringLiteral("3"));
        EXPECT_EQ(s.grid->footerText(8), QStringLiteral("30"));
        EXPECT_EQ(s.grid->footerText(1), s.bothWord);
    }
}

// A user holding Nockqtyhright besides both page rights must see only rows entered under his own
// name in each of the six range items of both views.
TEST_F(Pages, RestrictedUserSeesOnlyHisOwnRowsInEveryRange)
{
    // A name with a quote must neither break the list nor widen it.
    const QString name = QStringLiteral("x' or '1'='1");
    addUser(QStringLiteral("own"), QStringLiteral("p"), name, {"rkright", "ckright", "Nockqtyhright"});
    for (bool p : {true, false})
        for (const char* d : {"2014-06-12", "2014-06-03", "2014-05-20", "2014-01-02", "2013-03-04"}) {
            addRow(p, {QString::fromLatin1(d), 1, 10, name, QStringLiteral("mine ") + QLatin1String(d)});
            // Each own row has a twin under another name, so a filter that ignored the user would
            // double every count and break the memo check.
            addRow(p, {QString::fromLatin1(d), 1, 10, QStringLiteral("别人"), QStringLiteral("other")});
        }
    openFrame(QStringLiteral("own"));
    // The expected counts follow the order of the first six actions of each view's range menu.
    const int expected[] = {5, 1, 2, 4, 1, 1};  // all, today, month, year, last month, last year
    for (const PageView& v : views()) {
        Frm_shopmanage->ActivatePage(v.sheet);
        for (int item = 0; item < 6; ++item) {
            chooseMenuItem(v.menu, v.menu->actions().at(item));
            const QStringList memos = listedMemos();
            EXPECT_EQ(memos.size(), expected[item]) << v.name << " item " << item;
            for (const QString& m : memos)
                EXPECT_TRUE(m.startsWith(QStringLiteral("mine"))) << v.name << " item " << item;
            // The user name must be among the list statement's parameters, so the quote inside it
            // never reaches the statement text.
            EXPECT_TRUE(v.listsql->params.contains(name)) << v.name;
        }
    }
    EXPECT_FALSE(errorShown());
}

// Both handler combos show the logged-in user's name and list all three users in the same order;
// only user a, who holds ggyhright, gets them disabled.
TEST_F(Pages, HandlerComboFollowsTheUser)
{
    addUser(QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("张三"), {"rkright", "ckright", "ggyhright"});
    addUser(QStringLiteral("b"), QStringLiteral("p"), QStringLiteral("李四"), {"rkright", "ckright"});
    struct Case {
        const char* user;
        const char* name;
        bool enabled;
    };
    const Case cases[] = {{"a", "张三", false}, {"b", "李四", true}, {"超级用户", "超级用户", true}};
    for (const Case& c : cases) {
        openFrame(QString::fromUtf8(c.user));
        // Both pages are activated so each page's show handler fills its own combo.
        Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet1);
        Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet2);
        for (forms::SkinComboBox* combo : {purchase()->Com_jhr, sales()->Com_chr}) {
            EXPECT_EQ(combo->text(), QString::fromUtf8(c.name)) << c.user;
            EXPECT_EQ(combo->isEnabled(), c.enabled) << c.user;
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->items().at(i);
            EXPECT_EQ(items, (QStringList{"超级用户", "张三", "李四"})) << c.user;
        }
        delete Frm_shopmanage;
    }
}

TEST_F(Pages, ResetFillsThePartyListsAndEmptiesTheEntry)
{
    // Two parties of Peotype '2' and one of Peotype '1' are inserted out of order, so the combos
    // must both filter and sort them.
    for (const char* sql : {"insert into KhGHS (Peocode, Peotype) values ('乙供', '2')",
                            "insert into KhGHS (Peocode, Peotype) values ('甲客', '1')",
                            "insert into KhGHS (Peocode, Peotype) values ('甲供', '2')"})
        Frmdataconn->adoConn.execute(QString::fromUtf8(sql));
    openFrame();
    Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet1);
    PurchasePage* p = purchase();
    // Only the two Peotype '2' parties reach the supplier combo.
    ASSERT_EQ(p->Com_Ghs->count(), 2);
    // Pinyin order: jia before yi.
    EXPECT_EQ(p->Com_Ghs->items().at(0), QStringLiteral("甲供"));
    EXPECT_EQ(p->Com_Ghs->items().at(1), QStringLiteral("乙供"));
    // Reset leaves the supplier chosen nowhere, the product count at 1 and the entry date at
    // today.
    EXPECT_TRUE(p->Com_Ghs->text().isEmpty());
    EXPECT_EQ(p->Edit_productcount->text(), QStringLiteral("1"));
    EXPECT_EQ(p->Edit_Date->date(), today);
    // The last item of the product code combo is the direct-entry hint, and its text starts empty.
    EXPECT_EQ(p->Com_number->items().at(p->Com_number->count() - 1), QStringLiteral("直接输入已登记的商品编码"));
    EXPECT_TRUE(p->Com_number->text().isEmpty());

    Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet2);
    SalesPage* s = sales();
    // The customer combo holds only the Peotype '1' party.
    ASSERT_EQ(s->Com_Kh->count(), 1);
    EXPECT_EQ(s->Com_Kh->items().at(0), QStringLiteral("甲客"));
    EXPECT_EQ(s->edqkje->text(), QStringLiteral("0"));
    EXPECT_EQ(s->Labkc->text(), QStringLiteral("输入商品编码自动显示库存数"));
    EXPECT_EQ(s->cEdit_Date->date(), today);
    // After reset the sales page's delete and edit buttons are disabled.
    EXPECT_FALSE(s->cButton_del->isEnabled());
    EXPECT_FALSE(s->BtnEditCK->isEnabled());
}

// Activating the tab that is already active must not rerun its show handler, so a changed title
// survives; activating it after another tab reruns it and resets title and both types.
TEST_F(Pages, ShowHandlerRunsOnlyWhenThePageBecomesActive)
{
    openFrame();
    Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet1);
    purchase()->GPCG->setTitle(QStringLiteral("kept"));
    Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet1);
    EXPECT_EQ(purchase()->GPCG->title(), QStringLiteral("kept"));
    Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet2);
    EXPECT_EQ(lists().cgsheettype, 0);
    EXPECT_EQ(lists().xssheettype, 1);
    Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet1);
    EXPECT_EQ(purchase()->GPCG->title(), QStringLiteral("全部采购进货记录合计"));
    EXPECT_EQ(lists().cgsheettype, 1);
    EXPECT_EQ(lists().xssheettype, 0);
}

// When the list query fails, reset must show the error, empty the stored list statement and close
// the query, so nothing stale is run again later.
TEST_F(Pages, AFailingResetIsShownAndLeavesNoStatementToReRun)
{
    openFrame();
    Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet1);
    ASSERT_FALSE(lists().cglistsql.isEmpty());
    // Renaming the purchase table makes the next purchase list query fail.
    Frmdataconn->adoConn.execute(QStringLiteral("alter table ypRk rename to ypRk_gone"));
    // Leaving and re-entering the purchase tab makes its show handler run the reset again.
    Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet2);
    script->clear();
    Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet1);
    EXPECT_TRUE(errorShown());
    EXPECT_TRUE(lists().cglistsql.isEmpty());
    EXPECT_FALSE(lists().ADOQ.active());

    // Through a range item the same failure goes to the error display as well.
    script->clear();
    // The second item of the purchase range menu reruns the list and hits the same failure.
    chooseMenuItem(purchase()->POPCGJL, purchase()->POPCGJL->actions().at(1));
    EXPECT_TRUE(errorShown());
}

// Each button of the entry panel's row, and each item of their menus, runs
// its command of the frame: print, design, print settings, repayment, debt
// statistics and the Excel import.
TEST_F(Pages, ButtonRowAndItsMenusRunTheirCommands)
{
    // button is the object name of a button on the page; command is the frame command its click or
    // menu item must run.
    struct Control {
        const char* button;
        const char* item;  // an item of the button's menu; nullptr: the button itself
        Cmd command;
    };
    // The purchase row: the print button and four of its items, a report button, the repayment
    // button with two items, and the Excel button with its item.
    const std::vector<Control> purchaseRow = {
        {"sbcgdy", nullptr, Cmd::cButton_spintClick},   {"sbcgdy", "N5", Cmd::cButton_spintClick},
        {"sbcgdy", "MenuItem7", Cmd::MenuItem7Click},   {"sbcgdy", "N3", Cmd::N3Click},
        {"sbcgdy", "N27", Cmd::N27Click},               {"sbcgsjbb", nullptr, Cmd::N27Click},
        {"btncghk", nullptr, Cmd::btncghkClick},        {"btncghk", "MenuItem10", Cmd::btncghkClick},
        {"btncghk", "MGHSQK", Cmd::MGHSQKClick},        {"Btn_ExcelRK", nullptr, Cmd::MenuDREXECELClick},
        {"Btn_ExcelRK", "MenuDREXECEL", Cmd::MenuDREXECELClick},
    };
    // The sales row mirrors the purchase row with the sales page's own button and item names.
    const std::vector<Control> salesRow = {
        {"cButton_spint", nullptr, Cmd::cButton_spintClick}, {"cButton_spint", "N5", Cmd::cButton_spintClick},
        {"cButton_spint", "MenuItem7", Cmd::MenuItem7Click}, {"cButton_spint", "N3", Cmd::N3Click},
        {"cButton_spint", "N27", Cmd::N27Click},             {"sbxschsjbb", nullptr, Cmd::N27Click},
        {"btnhyhk", nullptr, Cmd::btnhyhkClick},             {"btnhyhk", "MenuItem8", Cmd::btnhyhkClick},
        {"btnhyhk", "MKHQK", Cmd::MKHQKClick},               {"Btn_ExcelcK", nullptr, Cmd::MenuDREXECELClick},
        {"Btn_ExcelcK", "MenuDREXECEL", Cmd::MenuDREXECELClick},
    };
    showFrame();
    QStringList ran;
    // Each of the nine commands is replaced by one that only records its name, so the test sees
    // which command a control reached without running its real effect.
    for (Cmd c : {Cmd::cButton_spintClick, Cmd::MenuItem7Click, Cmd::N3Click, Cmd::N27Click, Cmd::btncghkClick,
                  Cmd::MGHSQKClick, Cmd::btnhyhkClick, Cmd::MKHQKClick, Cmd::MenuDREXECELClick})
        Frm_shopmanage->commands().replace(c, [&ran, c] { ran << commandName(c); });
    for (bool purchaseSide : {true, false}) {
        openMode(purchaseSide);
        // The cast gives both branches of the conditional one type, since the two pages are
        // different classes.
        QWidget* page = purchaseSide ? static_cast<QWidget*>(purchase()) : sales();
        for (const Control& c : purchaseSide ? purchaseRow : salesRow) {
            const std::string what = std::string(c.button) + " " + (c.item ? c.item : "");
            auto* button = control<QAbstractButton>(page, QString::fromLatin1(c.button));
            ASSERT_NE(button, nullptr) << what;
            // Cleared before each control so the check sees exactly the commands that control ran.
            ran.clear();
            if (c.item) {
                // An item can only be reached through a tool button that carries a menu; the test
                // stops if the button has none.
                auto* tool = qobject_cast<QToolButton*>(button);
                ASSERT_TRUE(tool && tool->menu()) << what;
                chooseMenuItem(tool->menu(), tool->menu()->findChild<QAction*>(QString::fromLatin1(c.item)));
            } else {
                clickButton(button);
            }
            // Exactly one command, the expected one, must have run.
            EXPECT_EQ(ran, QStringList{commandName(c.command)}) << what;
        }
    }
}

}  // namespace
