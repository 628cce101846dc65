// The income and expenses tab, the activity windows and the profit summary in
// the signed-in main window.
#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <string>

#include "accounts/money/activitystore.h"
#include "accounts/money/frmhdlx.h"
#include "accounts/money/frmhdmc.h"
#include "accounts/money/moneypage.h"
#include "accounts/parties/frmwldw.h"
#include "platform/excel/sheetreader.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/skincontrols.h"
#include "platform/gridprint/gridprint.h"
#include "platform/jet/jet.h"
#include "platform/os/inifile.h"
#include "shop/clock.h"
#include "tests/common/controls.h"
#include "tests/common/keyoutcome.h"
#include "tests/common/gridclicks.h"
#include "tests/common/pdftext.h"
#include "tests/common/urlcatcher.h"
#include "tests/shell/nav_fixture.h"

namespace {

// A window a button should have closed: closed here, so the test goes on to fail.
void closeIfOpen(QDialog* d)
{
    // ADD_FAILURE records the failure without stopping. reject() then closes the window, so the
    // modal loop returns and the rest of the test still runs.
    if (d && d->isVisible()) {
        ADD_FAILURE() << d->objectName().toStdString() << " stayed open";
        d->reject();
    }
}

// The fixture for the income and expenses tab. Rows go straight into zjsz through db(), and the
// tab's list, page and stored values are read back to check each action.
class MoneyTab : public NavTest {
protected:
    void SetUp() override
    {
        NavTest::SetUp();
        ASSERT_TRUE(login()->databaseReady());
    }

    // The page, its list dataset and the connection are looked up afresh on each call, because
    // signing in or reopening the tab can replace them.
    MoneyPage* page() const { return Frm_shopmanage->page<MoneyPage>(); }
    jet::Dataset& list() const { return Frm_shopmanage->lists().ADOQ; }
    static jet::Connection& db() { return Frmdataconn->adoConn; }

    // The tab in the main window on a 1366x768 screen, active.
    void open(const QStringList& rights = {})
    {
        // With no rights given the user is 超级用户. Otherwise the user holds only the listed rights,
        // which is how the right checks below are reached.
        if (rights.isEmpty())
            signIn(QStringLiteral("超级用户"));
        else
            signInWith(rights);
        Frm_shopmanage->resize(1366, 740);
        Frm_shopmanage->show();
        QApplication::setActiveWindow(Frm_shopmanage);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frm_shopmanage));
        // The tab is opened by its command. ASSERT_EQ stops the test when another page is current,
        // so later steps never act on the wrong tab.
        Frm_shopmanage->run(Cmd::SBSZClick);
        ASSERT_EQ(currentPage(), QStringLiteral("spSkinTabSheet8"));
        // Pending show and layout events run first. The script is then cleared, so any message
        // raised while opening does not count against the test.
        QApplication::processEvents();
        script->clear();
    }

    // The three entry fields are set directly, not typed. An omitted partner clears the partner
    // box, so an earlier value never carries over.
    void fill(const QString& activity, const QString& amount, const QString& partner = {})
    {
        page()->ComHdmc->setText(activity);
        page()->SZje->setText(amount);
        page()->comwldw->setText(partner);
    }

    // The row is inserted into zjsz without the tab, with the amount already signed (-800 for a
    // rent expense). The new ID comes back from lastInsertId so later lookups can find exactly
    // this row.
    static qint64 row(const QString& activity, double amount, const QString& date = QStringLiteral("2014-06-01"),
                      const QString& handler = QStringLiteral("超级用户"))
    {
        db().execute(QStringLiteral("insert into zjsz (日期,活动名称,金额,经手人) values (?,?,?,?)"),
                     {date, activity, amount, handler});
        return db().lastInsertId();
    }

    // The stored value is read fresh from zjsz by ID, so it reflects the database and not the
    // list. A missing row gives "<gone>", which lets a check tell a deleted row from an empty
    // field.
    static QString stored(qint64 id, const QString& column)
    {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select * from zjsz where ID=?"), {id});
        q.open();
        return q.isEmpty() ? QStringLiteral("<gone>") : q.fieldByName(column).asString();
    }

    // Column 0 of the list holds the ID (it is the hidden first grid column). The scan returns the
    // current row of the ID, or -1 when the row is not listed, and callers assert that it was
    // found.
    int rowOf(qint64 id) const
    {
        for (int r = 0; r < list().recordCount(); ++r)
            if (list().text(r, 0).toLongLong() == id)
                return r;
        return -1;
    }

    // A click on the row's activity.
    void click(int r, Qt::KeyboardModifiers mods = {}) { clickCell(page()->DBGridEh6, r, 1, mods); }

    // The text of the PDF the shared printer writes of its last print.
    QString printedText(const QString& name) const
    {
        // The PDF goes into the test directory. On a write failure, or when no text can be pulled
        // out, a marker or the extraction error is returned, so a contains() check fails and
        // prints why.
        const QString pdf = dir.filePath(name);
        if (!Frm_shopmanage->gridPrinter().writePdf(pdf))
            return QStringLiteral("<not written>");
        QString error;
        const QString text = testpdf::pdfText(pdf, false, &error);
        return text.isEmpty() ? error : text;
    }
};

TEST_F(MoneyTab, OpensWithTheListTheSummaryAndAnEmptyActivity)
{
    row(QStringLiteral("房租(经营支出)"), -800);
    open();
    EXPECT_EQ(Frm_shopmanage->navigationHint(),
              QStringLiteral("界面导航--可在此界面登记一些您的其他收入或者支出，如房租，水电，员工工资等"));
    EXPECT_TRUE(page()->ComHdmc->text().isEmpty());
    EXPECT_EQ(page()->ComHdmc->lineEdit()->placeholderText(), QStringLiteral("新增或选择活动名点右边放大镜"));
    EXPECT_EQ(page()->SZje->text(), QStringLiteral("0"));
    EXPECT_EQ(page()->szjsr->text(), QStringLiteral("超级用户"));
    // The activity box lists 13 names, the same 13 that the activity window shows under 全部类别.
    EXPECT_EQ(page()->ComHdmc->count(), 13);
    EXPECT_EQ(list().recordCount(), 1);
    const auto cols = page()->DBGridEh6->columns();
    ASSERT_EQ(cols.size(), 7u);
    // The first column is the ID column. It stays hidden, yet rowOf() reads it.
    EXPECT_FALSE(cols[0].visible);
    EXPECT_EQ(cols[2].width, 200);
    EXPECT_EQ(page()->DBGridEh6->footerText(1), QStringLiteral("合计"));
    // The footer sums the amount column: the single rent row gives -800.
    EXPECT_EQ(page()->DBGridEh6->footerText(4), QStringLiteral("-800"));
    // The summary opens on this month.
    EXPECT_EQ(page()->RB_SeltimeTypeLR->itemIndex(), 1);
    // The month comes from shop::today(), so the expected summary period follows the shop clock,
    // not a fixed date.
    EXPECT_EQ(page()->com_seltimeLR->text(), QString::number(shop::today().month()));
    ASSERT_TRUE(page()->ADOQLR.active());
    // The summary query opens right away with its 11 fields, before any summary button is pressed.
    EXPECT_EQ(page()->ADOQLR.fieldCount(), 11);
    // Opening the tab must raise no message, not even an informational one.
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(MoneyTab, WithoutTheRightNothingOpens)
{
    // rkright is a right other than the tab's. The tab command must refuse with the single right
    // message and leave the current page unchanged.
    signInWith({QStringLiteral("rkright")});
    Frm_shopmanage->run(Cmd::SBSZClick);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("对不起，您无此权限")});
    EXPECT_NE(currentPage(), QStringLiteral("spSkinTabSheet8"));
}

TEST_F(MoneyTab, AddStoresTheSignedAmountAndTheNewPartner)
{
    open();
    // The hint is no activity.
    clickButton(page()->szADDbtn);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("活动名称不能为空！")});
    // The amount "abc" is refused with the number message, and the list stays empty.
    fill(QStringLiteral("员工工资(经营支出)"), QStringLiteral("abc"));
    clickButton(page()->szADDbtn);
    EXPECT_EQ(messages().last(), QStringLiteral("金额有误,应为数字！"));
    EXPECT_EQ(list().recordCount(), 0);

    script->clear();
    fill(QStringLiteral("员工工资(经营支出)"), QStringLiteral("500"), QStringLiteral("人力公司"));
    clickButton(page()->szADDbtn);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("登记成功！")});
    ASSERT_EQ(list().recordCount(), 1);
    // The typed 500 for an expense is stored signed, so the footer shows -500.
    EXPECT_EQ(page()->DBGridEh6->footerText(4), QStringLiteral("-500"));
    // The new partner becomes the only item of the partner box, and the activity box is emptied
    // after a successful add.
    EXPECT_EQ(page()->comwldw->items().toList(), QStringList{QStringLiteral("人力公司")});
    EXPECT_TRUE(page()->ComHdmc->text().isEmpty());

    // The click fills the entry fields from the row and enables modify. A second add with the same
    // partner still leaves one type-3 row in KhGHS, so a partner is never stored twice.
    click(0);
    EXPECT_EQ(page()->SZje->text(), QStringLiteral("500"));
    EXPECT_EQ(page()->ComHdmc->text(), QStringLiteral("员工工资(经营支出)"));
    EXPECT_TRUE(page()->szeditbtn->isEnabled());
    clickButton(page()->szADDbtn);
    jet::Dataset q(&db());
    q.setSql(QStringLiteral("select * from KhGHS where Peotype='3'"));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
}

// The amount box takes digits and points only (letters are dropped as they
// come, also from a paste or an input method); what gets in and is still no
// number is refused by add and modify alike with the box's message, and
// nothing is stored.
TEST_F(MoneyTab, AmountThatIsNoNumberIsRefusedByAddAndModify)
{
    const qint64 id = row(QStringLiteral("房租(经营支出)"), -800);
    // A digit string for 1e400 overflows a double even though it holds only digits.
    const QString huge = digitsOf1e400();
    // Each case gives how the text arrives, the text itself, and what the box is expected to hold
    // afterwards. For example, pasted "1e400.5." keeps "1400.5." once the letter is dropped.
    const Entered cases[] = {
        {TextInput::Typed, QStringLiteral("1.2.3"), "1.2.3"},
        {TextInput::Typed, QStringLiteral(".."), ".."},
        {TextInput::Typed, huge, nullptr},
        {TextInput::Pasted, QStringLiteral("inf."), "."},
        {TextInput::Pasted, QStringLiteral("-nan.5."), ".5."},
        {TextInput::Pasted, QStringLiteral("1e400.5."), "1400.5."},
        {TextInput::InputMethod, QStringLiteral("1。2。"), "1.2."},
    };
    open();
    // The window is resized to the full 768 height and shown again. That show switches to the
    // first tab, hence the command that follows.
    Frm_shopmanage->resize(1366, 768);
    Frm_shopmanage->show();
    QApplication::setActiveWindow(Frm_shopmanage);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frm_shopmanage));
    Frm_shopmanage->run(Cmd::SBSZClick);  // the show opened the first tab
    // Every case is tried on both add and modify, with the same row clicked first so that modify
    // has a target.
    for (QPushButton* button : {page()->szADDbtn, page()->szeditbtn}) {
        for (const Entered& c : cases) {
            SCOPED_TRACE(button->objectName().toStdString() + " " + c.text.left(12).toStdString());
            // The row is located again on each round, because a refused action may still have
            // reloaded or re-sorted the list.
            const int r = rowOf(id);
            ASSERT_GE(r, 0);
            // Clicking the amount column chooses the row. The selid check proves modify would
            // write this row if the amount passed.
            clickCell(page()->DBGridEh6, r, 2);
            ASSERT_EQ(page()->selid, QString::number(id));
            enterChecked(page()->SZje, c);
            script->clear();
            clickButton(button);
            EXPECT_EQ(messages(), QStringList{QStringLiteral("金额有误,应为数字！")});
            // One row in zjsz shows add inserted nothing, and -800 shows modify changed nothing.
            jet::Dataset all(&db());
            all.setSql(QStringLiteral("select ID from zjsz"));
            all.open();
            EXPECT_EQ(all.recordCount(), 1);
            EXPECT_EQ(stored(id, QStringLiteral("金额")), QStringLiteral("-800"));
        }
    }
}

TEST_F(MoneyTab, ModifyWritesTheClickedRowOnly)
{
    const qint64 a = row(QStringLiteral("房租(经营支出)"), -800);
    const qint64 b = row(QStringLiteral("税费(经营支出)"), -90);
    open();
    // Right after the show nothing is chosen: F4 writes nothing.
    EXPECT_FALSE(page()->szeditbtn->isEnabled());
    // F4 is the modify key. With no row chosen it answers 当前表记录为空。 and writes nothing.
    pressKey(page()->DBGridEh6, Qt::Key_F4);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("当前表记录为空。")});
    EXPECT_EQ(stored(b, QStringLiteral("金额")), QStringLiteral("-90"));

    // 900 typed for a rent expense is stored as -900.
    click(rowOf(a));
    page()->SZje->setText(QStringLiteral("900"));
    // A sort moves the rows; the clicked row is still the one written.
    clickTitle(page()->DBGridEh6, 2);
    clickButton(page()->szeditbtn);
    EXPECT_EQ(messages().last(), QStringLiteral("修改成功！"));
    EXPECT_EQ(stored(a, QStringLiteral("金额")), QStringLiteral("-900"));
    EXPECT_EQ(stored(b, QStringLiteral("金额")), QStringLiteral("-90"));

    // A reload forgets the row.
    clickButton(page()->szallbtn);
    EXPECT_FALSE(page()->szdelbtn->isEnabled());
    script->clear();
    pressKey(page()->DBGridEh6, Qt::Key_F3);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("当前表记录为空。")});
    EXPECT_NE(stored(a, QStringLiteral("金额")), QStringLiteral("<gone>"));
}

TEST_F(MoneyTab, DeleteAsksAndRemovesTheChosenRows)
{
    const qint64 a = row(QStringLiteral("房租(经营支出)"), -800);
    const qint64 b = row(QStringLiteral("税费(经营支出)"), -90);
    row(QStringLiteral("杂费(经营支出)"), -5);
    open();
    click(rowOf(a));
    // The Ctrl-click adds b to the selection, so the question counts 2 records.
    click(rowOf(b), Qt::ControlModifier);
    // The Yes answer is queued before the click, because the question is asked while the button's
    // handler runs.
    script->answer(forms::Reply::Yes);
    clickButton(page()->szdelbtn);
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("您确定要删除选中的这2条记录吗？！"), QStringLiteral("删除记录成功！")}));
    ASSERT_EQ(list().recordCount(), 1);
    // Only the untouched 杂费 row is left. selid is emptied so a later modify cannot target a
    // deleted ID.
    EXPECT_EQ(list().text(0, list().fieldIndex(QStringLiteral("活动名称"))), QStringLiteral("杂费(经营支出)"));
    EXPECT_TRUE(page()->selid.isEmpty());
}

TEST_F(MoneyTab, GroupedListCannotBeEdited)
{
    // Two June rent rows and one July deposit. A June 2014 grouped query should keep only the
    // rent, summed.
    const qint64 a = row(QStringLiteral("房租(经营支出)"), -800, QStringLiteral("2014-06-01"));
    row(QStringLiteral("房租(经营支出)"), -200, QStringLiteral("2014-06-20"));
    row(QStringLiteral("银行存款(银行存入)"), 300, QStringLiteral("2014-07-01"));
    open();
    click(rowOf(a));
    clickButton(page()->szfindbtn);
    EXPECT_TRUE(page()->Panelsz->isVisible());
    chooseRadio(page()->RB_SeltimeTypesz, 1);
    EXPECT_TRUE(page()->jycomyear->isVisible());
    page()->com_seltimesz->setText(QStringLiteral("6"));
    page()->jycomyear->setText(QStringLiteral("2014"));
    // Choice 1 of RBmx gives one row per activity, with a column named after the month.
    chooseRadio(page()->RBmx, 1);
    EXPECT_TRUE(page()->spSkinButton8->hasFocus());  // the choice hands on to 查询
    clickButton(page()->spSkinButton8);
    EXPECT_TRUE(page()->Panelsz->isHidden());
    ASSERT_EQ(list().recordCount(), 1);
    EXPECT_EQ(list().fieldNames(), (QStringList{QStringLiteral("活动名称"), QStringLiteral("6月金额")}));
    EXPECT_EQ(page()->DBGridEh6->column(1).title, QStringLiteral("6月金额"));
    // The footer shows -800 plus -200, which is -1000. The July deposit falls outside the month.
    EXPECT_EQ(page()->DBGridEh6->footerText(1), QStringLiteral("-1000"));

    // The radios change after the load; the list still holds groups.
    clickButton(page()->szfindbtn);
    // The kind radio changes and the panel is closed by spSkinButton4 without a new query. The
    // grouped rows stay and still carry no ID.
    chooseRadio(page()->RBSZZL, 3);
    clickButton(page()->spSkinButton4);
    EXPECT_TRUE(page()->Panelsz->isHidden());
    // Clicking a grouped row chooses nothing. Modify stays off, F4 reports an empty record, and
    // the rent row keeps its name.
    click(0);
    EXPECT_TRUE(page()->selid.isEmpty());
    EXPECT_FALSE(page()->szeditbtn->isEnabled());
    pressKey(page()->DBGridEh6, Qt::Key_F4);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("当前表记录为空。")});
    EXPECT_EQ(stored(a, QStringLiteral("活动名称")), QStringLiteral("房租(经营支出)"));
}

TEST_F(MoneyTab, QueryRefusesAMonthOrYearThatMakesNoPeriod)
{
    row(QStringLiteral("房租(经营支出)"), -800);
    open();
    clickButton(page()->szfindbtn);
    // Period kind 2 reads the box as a year. "14" is refused, and the list keeps its one row.
    chooseRadio(page()->RB_SeltimeTypesz, 2);
    page()->com_seltimesz->setText(QStringLiteral("14"));
    clickButton(page()->spSkinButton8);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("年份输入有误,应为数字！")});
    EXPECT_EQ(list().recordCount(), 1);  // the list stays as it was

    // The summary's period: the year kind hides the month's year box.
    script->clear();
    // Year kind 2 hides lrcomyear and month kind 1 shows it again, so the box appears only when a
    // month needs a year.
    chooseRadio(page()->RB_SeltimeTypeLR, 2);
    EXPECT_FALSE(page()->lrcomyear->isVisible());
    chooseRadio(page()->RB_SeltimeTypeLR, 1);
    EXPECT_TRUE(page()->lrcomyear->isVisible());
    page()->com_seltimeLR->setText(QStringLiteral("13"));
    clickButton(page()->btncxsz);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("月份输入有误,应为1至12的数字！")});
    // After the month check fails, the summary dataset stays closed instead of showing zero
    // figures.
    EXPECT_FALSE(page()->ADOQLR.active());  // no zeros in place of figures
    page()->com_seltimeLR->setText(QStringLiteral("6"));
    clickButton(page()->btncxsz);
    EXPECT_TRUE(page()->ADOQLR.active());
}

TEST_F(MoneyTab, OwnRowsOnlyForARestrictedUser)
{
    row(QStringLiteral("房租(经营支出)"), -800, QStringLiteral("2014-06-01"), QStringLiteral("员工1"));
    row(QStringLiteral("税费(经营支出)"), -90, QStringLiteral("2014-06-01"), QStringLiteral("别人"));
    // With these two rights the list holds only the signed-in user's row, out of the two inserted.
    open({QStringLiteral("SZright"), QStringLiteral("Nockqtyhright")});
    ASSERT_EQ(list().recordCount(), 1);
    // The slots are called directly here, not through clicks. The handler box is filled with the
    // user's name and locked.
    page()->szfindbtnClick();
    EXPECT_EQ(page()->Comjsr1->text(), QStringLiteral("员工1"));
    EXPECT_FALSE(page()->Comjsr1->isEnabled());
    page()->RB_SeltimeTypesz->setItemIndex(4);
    // The partner filter holds quotes and an always-true clause. The expected count of zero shows
    // the text is matched as a value and does not widen the query.
    page()->Comwldw1->setText(QStringLiteral("%' or '1'='1' or 往来单位 like '%"));
    page()->spSkinButton8Click();
    EXPECT_EQ(list().recordCount(), 0);
    // 全部记录 in the query panel: the user's own rows again.
    clickButton(page()->szfindbtn);
    // spSkinButton14, 全部记录 in the panel, closes the panel and lists the user's own rows again,
    // still filtered by handler.
    clickButton(page()->spSkinButton14);
    EXPECT_TRUE(page()->Panelsz->isHidden());
    EXPECT_EQ(list().recordCount(), 1);
}

TEST_F(MoneyTab, AUserHeldToHisNameAddsUnderItAfterClickingAnothersRow)
{
    row(QStringLiteral("房租(经营支出)"), -800, QStringLiteral("2014-06-01"), QStringLiteral("别人"));
    open({QStringLiteral("SZright"), QStringLiteral("ggyhright")});
    ASSERT_EQ(list().recordCount(), 1);
    click(0);
    EXPECT_EQ(page()->szjsr->text(), QStringLiteral("别人"));  // the row's own handler, shown locked
    EXPECT_FALSE(page()->szjsr->isEnabled());
    // The add follows a click on another handler's row. The new row must still be stored under the
    // signed-in user's name.
    clickButton(page()->szADDbtn);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("登记成功！")});
    jet::Dataset q(&db());
    q.setSql(QStringLiteral("select 经手人 from zjsz order by ID"));
    q.open();
    QStringList handlers;
    for (q.first(); !q.eof(); q.next())
        handlers << q.field(0).asString();
    // Rows are read in ID order: the inserted row first, then the one just added.
    EXPECT_EQ(handlers, (QStringList{QStringLiteral("别人"), Frm_shopmanage->context().curusername}));
}

TEST_F(MoneyTab, PickerSetsTheActivityOnlyWhenAPickIsMade)
{
    open();
    page()->ComHdmc->setText(QStringLiteral("手写的活动"));
    {
        // Rejecting the picker keeps the hand-typed activity.
        WhenModal cancel([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        clickButton(page()->spSkinSpeedButton3);
        ASSERT_TRUE(cancel.ran());
    }
    EXPECT_EQ(page()->ComHdmc->text(), QStringLiteral("手写的活动"));
    ASSERT_TRUE(FrmHdlx);
    // Opening from the magnifier puts the list window into pick mode.
    EXPECT_TRUE(FrmHdlx->pickmode);
    {
        // BtnSelSP is expected to close the window on a pick. closeIfOpen fails the test if the
        // window stays open.
        WhenModal pick([](QWidget*) {
            // 全部类别 lists the thirteen names in table order; the second is 员工工资.
            clickCell(FrmHdlx->DBGridEh7, 1, 1);
            clickButton(FrmHdlx->BtnSelSP);
            closeIfOpen(FrmHdlx);
        });
        clickButton(page()->spSkinSpeedButton3);
        ASSERT_TRUE(pick.ran());
    }
    // The activity box gets the picked name followed by its category in parentheses.
    EXPECT_EQ(page()->ComHdmc->text(), QStringLiteral("员工工资(经营支出)"));
    {
        // A cancel after an earlier pick leaves the new text alone, though pickedname still holds
        // the previous pick.
        WhenModal cancel([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        page()->ComHdmc->setText(QStringLiteral("又一个"));
        clickButton(page()->spSkinSpeedButton3);
    }
    EXPECT_EQ(page()->ComHdmc->text(), QStringLiteral("又一个"));
    EXPECT_EQ(FrmHdlx->pickedname, QStringLiteral("员工工资"));
}

TEST_F(MoneyTab, PrintsAndExportsThroughTheSharedComponents)
{
    row(QStringLiteral("房租(经营支出)"), -800);
    // top1 and top3 under Sys are written before the tab opens. They must appear in the list print
    // and not in the summary print.
    os::IniFile ini(settingsFile());
    ini.writeString(QStringLiteral("Sys"), QStringLiteral("top1"), QStringLiteral("绿苑商行"));
    ini.writeString(QStringLiteral("Sys"), QStringLiteral("top3"), QStringLiteral("河边路1号"));
    open();
    // prints collects each preview requested while it lives, with the settings used. shown() grows
    // by one per print.
    gridprint::PreviewScript prints;
    clickButton(page()->szprintbtn);
    ASSERT_EQ(prints.shown().size(), 1u);
    // The list print uses a 12-point page header and the summary print a 20-point one.
    EXPECT_EQ(prints.last().settings.pageHeader.font.pointSize, 12);
    const QString listText = printedText(QStringLiteral("list.pdf"));
    for (const char* shown : {"经营收支清单", "绿苑商行", "河边路1号", "房租(经营支出)", "-800", "打印日期:"})
        EXPECT_TRUE(listText.contains(QString::fromUtf8(shown))) << shown << "\n" << listText.toStdString();

    clickButton(page()->SBPrintZZSY);
    ASSERT_EQ(prints.shown().size(), 2u);
    EXPECT_EQ(prints.last().settings.pageHeader.font.pointSize, 20);
    const QString sumText = printedText(QStringLiteral("sum.pdf"));
    for (const char* shown : {"最终收益清单", "经营收入", "最终收益", "打印日期:"})
        EXPECT_TRUE(sumText.contains(QString::fromUtf8(shown))) << shown << "\n" << sumText.toStdString();
    for (const char* gone : {"绿苑商行", "河边路1号", "经营收支清单"})
        EXPECT_FALSE(sumText.contains(QString::fromUtf8(gone))) << gone;

    const QString file = dir.filePath(QStringLiteral("sum.xlsx"));
    // The save dialog is answered with this path. UrlCatcher collects the request to open the
    // file, and one URL means the workbook was opened once after writing.
    script->answerFile(file);
    UrlCatcher opened;
    clickButton(page()->SBZZSYEXC);
    excel::SheetData sheet;
    QString error;
    ASSERT_TRUE(excel::readFirstSheet(file, &sheet, &error)) << error.toStdString();
    EXPECT_EQ(sheet.text(1, 2), QStringLiteral("最终收益"));
    // The header row is found by 经营收入 in column 1. It has to lie below row 1, which holds the
    // title.
    int header = -1;
    for (int r = sheet.firstRow(); r <= sheet.lastRow() && header < 0; ++r)
        if (sheet.text(r, 1) == QStringLiteral("经营收入"))
            header = r;
    ASSERT_GT(header, 1);
    EXPECT_EQ(sheet.text(header, 11), QStringLiteral("最终收益"));
    EXPECT_EQ(sheet.text(header + 1, 11), QStringLiteral("0"));  // this month has no rows
    EXPECT_EQ(opened.urls.size(), 1);

    const QString listFile = dir.filePath(QStringLiteral("list.xlsx"));
    script->answerFile(listFile);
    clickButton(page()->szexcelbtn);
    ASSERT_TRUE(excel::readFirstSheet(listFile, &sheet, &error)) << error.toStdString();
    EXPECT_EQ(sheet.text(1, 2), QStringLiteral("经营收支清单"));
    bool rent = false;
    // Any row with the rent activity in column 2 counts, so the check does not depend on header
    // rows.
    for (int r = sheet.firstRow(); r <= sheet.lastRow(); ++r)
        rent = rent || sheet.text(r, 2) == QStringLiteral("房租(经营支出)");
    EXPECT_TRUE(rent);
}

// Every key of the entry panel's map (it also watches the list) and of the
// query panel's, each pressed in a control its map watches, and what it did.
// Before the key a row of this month is not yet listed, so a reload shows;
// the query panel asks for July.
struct MoneyKey {
    const char* name;
    bool panelOpen;
    bool chosen;  // the June rent clicked in the list first
    const char* control;
    int key;
    const char* outcome;  // as MoneyKeys::outcome writes it; empty: nothing
};

// gtest prints only the case name, not the raw field bytes.
void PrintTo(const MoneyKey& k, std::ostream* os)
{
    *os << k.name;
}

class MoneyKeys : public MoneyTab, public ::testing::WithParamInterface<MoneyKey> {
protected:
    // Messages (not the file dialog), the workbook written, the print's
    // title, the panel left open, a reloaded list (how many rows).
    QString outcome(int rowsBefore, const QString& file, const gridprint::PreviewScript& prints) const
    {
        // Parts are joined with '|' in a fixed order, for example "msg:修改成功！|list:3". An empty
        // string means the key did nothing visible.
        QStringList parts;
        for (const QString& m : messages())
            parts << "msg:" + m;
        addExported(parts, file);
        addPrinted(parts, prints);
        if (page()->Panelsz->isVisible())
            parts << "panel";
        // The row count is reported only when it differs from the count before the key.
        if (list().recordCount() != rowsBefore)
            parts << QStringLiteral("list:%1").arg(list().recordCount());
        return parts.join(QLatin1Char('|'));
    }
};

TEST_P(MoneyKeys, KeyRunsItsAction)
{
    const MoneyKey& c = GetParam();
    // The June rent and July tax rows are inserted before the tab opens, so the list shows them.
    const qint64 rent = row(QStringLiteral("房租(经营支出)"), -800, QStringLiteral("2014-06-01"));
    row(QStringLiteral("税费(经营支出)"), -90, QStringLiteral("2014-07-01"));
    open();
    MoneyPage* p = page();
    if (c.chosen)
        click(rowOf(rent));
    if (c.panelOpen) {
        clickButton(p->szfindbtn);
        chooseRadio(p->RB_SeltimeTypesz, 1);
        p->com_seltimesz->setText(QStringLiteral("7"));
        p->jycomyear->setText(QStringLiteral("2014"));
    }
    // This row is added after the tab has loaded, so "list:3" can only come from a reload.
    row(QStringLiteral("杂费(经营支出)"), -5, QStringLiteral("2014-06-05"));
    const int before = list().recordCount();
    const QString file = dir.filePath(QStringLiteral("keys.xlsx"));
    script->clear();
    script->answerFile(file);
    UrlCatcher opened;
    gridprint::PreviewScript prints;
    // The receiving widget is looked up by its object name on the page, so one case can press a
    // key in a field, a button or the list.
    pressKey(control<QWidget>(p, QString::fromLatin1(c.control)), c.key);
    EXPECT_EQ(outcome(before, file, prints).toStdString(), c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MoneyKeys,
    ::testing::Values(
        // The entry panel's map, from its fields, its buttons and the list.
        MoneyKey{"F2", false, false, "SZje", Qt::Key_F2, "msg:活动名称不能为空！"},
        MoneyKey{"F3", false, true, "DBGridEh6", Qt::Key_F3, "msg:您确定要删除这条记录吗？！"},
        MoneyKey{"F4", false, true, "szmm", Qt::Key_F4, "msg:修改成功！|list:3"},
        MoneyKey{"F5", false, false, "szjsr", Qt::Key_F5, "list:3"},
        MoneyKey{"F6", false, false, "DBGridEh6", Qt::Key_F6, "panel"},
        MoneyKey{"F7", false, false, "ComHdmc", Qt::Key_F7, "export:经营收支清单"},
        MoneyKey{"F8", false, false, "DBGridEh6", Qt::Key_F8, "print:经营收支清单"},
        // The query panel's map.
        MoneyKey{"PanelF6", true, false, "com_seltimesz", Qt::Key_F6, "list:1"},
        MoneyKey{"PanelF5", true, false, "spSkinButton8", Qt::Key_F5, "list:3"},
        MoneyKey{"PanelEsc", true, false, "jycomyear", Qt::Key_Escape, ""}),
    [](const ::testing::TestParamInfo<MoneyKey>& info) { return std::string(info.param.name); });

TEST_F(MoneyTab, PartnerTypeAheadQuickAddAndTheBook)
{
    // Three type-3 partners are listed. The type-1 row is left out, so the box holds 3.
    for (const char* name : {"物业公司", "物流中心", "银行"})
        db().execute(QStringLiteral("insert into KhGHS (Peocode,Peotype) values (?,'3')"), {QString::fromUtf8(name)});
    db().execute(QStringLiteral("insert into KhGHS (Peocode,Peotype) values ('物品客户','1')"));
    open();
    MoneyPage* p = page();
    EXPECT_EQ(p->comwldw->count(), 3);
    // A text set by the program does not search.
    p->comwldw->setText(QStringLiteral("物"));
    EXPECT_EQ(p->comwldw->count(), 3);
    // Typed, it does: the list keeps the matches.
    retypeText(p->comwldw, QStringLiteral("物业"));
    EXPECT_EQ(p->comwldw->items().toList(), QStringList{QStringLiteral("物业公司")});
    EXPECT_TRUE(p->wldwclicked);
    p->comwldw->hidePopup();
    // Left for the amount: a text set by the program does not search again,
    // and the list opened over it keeps what it had.
    leaveEdit(p->comwldw, p->SZje);
    p->comwldw->setText(QStringLiteral("物业公司"));
    pickComboItem(p->comwldw, QStringLiteral("物业公司"));
    EXPECT_EQ(p->comwldw->count(), 1);
    // After a pick from it, the list opens with every partner again.
    pressKey(p->comwldw, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(p->comwldw->droppedDown());
    EXPECT_EQ(p->comwldw->count(), 3);
    p->comwldw->hidePopup();
    leaveEdit(p->comwldw, p->SZje);
    p->comwldw->setText(QStringLiteral("物流"));
    EXPECT_EQ(p->comwldw->count(), 3);
    // The activity's list drops down as soon as a key is typed.
    typeText(p->ComHdmc, QStringLiteral("房"));
    EXPECT_TRUE(p->ComHdmc->droppedDown());
    p->ComHdmc->hidePopup();

    ASSERT_TRUE(FrmWLDW);
    p->comwldw->setText(QStringLiteral("物流"));
    {
        WhenModal leave([](QWidget*) {
            FrmWLDW->EdPeoName->setText(QStringLiteral("不存的"));
            clickButton(FrmWLDW->spSkinButton1);
            closeIfOpen(FrmWLDW);
        });
        clickButton(p->BTADDWLDW);
        ASSERT_TRUE(leave.ran());
    }
    EXPECT_EQ(p->comwldw->text(), QStringLiteral("物流"));
    EXPECT_EQ(p->comwldw->count(), 3);
    // Saving a new partner puts its name in the box and adds it as the fourth item.
    WhenModal add([](QWidget*) {
        FrmWLDW->EdPeoName->setText(QStringLiteral("新单位"));
        clickButton(FrmWLDW->spSkinButton7);
        closeIfOpen(FrmWLDW);
    });
    clickButton(p->BTADDWLDW);
    ASSERT_TRUE(add.ran());
    EXPECT_EQ(FrmWLDW->windowTitle(), QStringLiteral("新添往来单位"));
    EXPECT_EQ(p->comwldw->text(), QStringLiteral("新单位"));
    EXPECT_EQ(p->comwldw->count(), 4);

    // WLDWGL switches to the partners tab, spSkinTabSheet7.
    clickButton(p->WLDWGL);
    EXPECT_EQ(currentPage(), QStringLiteral("spSkinTabSheet7"));
    EXPECT_EQ(Frm_shopmanage->spSkinTabSheet7->windowTitle(), QStringLiteral("往来单位清单"));
}

// Whatever the choices show, the query panel is as large as its content: no
// radio or caption of it is cut, on a large screen or a small one.
TEST_F(MoneyTab, QueryPanelShowsEveryChoiceWhole)
{
    struct Case {
        int period;  // 3: a range of days, with its two date boxes
        int kind;    // 3 and 4 show an activity box instead of 列出明细/归类统计
    };
    // The cases mix the day-range period, which adds two date boxes, with kinds that show or hide
    // RBmx. Each is tried on both screen sizes.
    const Case cases[] = {{3, 2}, {3, 3}, {0, 4}, {1, 0}, {4, 1}};
    const QSize screens[] = {{1366, 740}, {1024, 560}};
    open();
    for (const QSize& screen : screens) {
        Frm_shopmanage->resize(screen);
        Frm_shopmanage->show();
        Frm_shopmanage->run(Cmd::SBSZClick);
        ASSERT_TRUE(page()->isVisible());
        QApplication::processEvents();
        clickButton(page()->szfindbtn);
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1x%2 period %3 kind %4")
                             .arg(screen.width())
                             .arg(screen.height())
                             .arg(c.period)
                             .arg(c.kind)
                             .toStdString());
            chooseRadio(page()->RB_SeltimeTypesz, c.period);
            chooseRadio(page()->RBSZZL, c.kind);
            QApplication::processEvents();
            QWidget* panel = page()->Panelsz;
            ASSERT_TRUE(panel->isVisible());
            // The panel must fit inside the page, and RBmx shows only for kinds below 3.
            EXPECT_TRUE(page()->rect().contains(panel->geometry())) << panel->geometry().width();
            EXPECT_EQ(page()->RBmx->isVisible(), c.kind < 3);
            int checked = 0;
            // Every visible button or label in the panel must be at least as large as its size
            // hint, in both width and height.
            for (QWidget* w : panel->findChildren<QWidget*>()) {
                if (!w->isVisible() || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)))
                    continue;
                ++checked;
                const QSize need = w->sizeHint();
                EXPECT_GE(w->width(), need.width()) << w->objectName().toStdString() << " "
                                                    << w->property("text").toString().toStdString();
                EXPECT_GE(w->height(), need.height()) << w->property("text").toString().toStdString();
            }
            EXPECT_GT(checked, 15);  // the radios, captions and buttons were looked at
        }
        // The panel is closed before the next screen size, so each size opens it fresh with
        // szfindbtn.
        clickButton(page()->spSkinButton4);
        EXPECT_TRUE(page()->Panelsz->isHidden());
    }
}

TEST_F(MoneyTab, EnterMovesAlongTheTwoSteps)
{
    open();
    page()->ComHdmc->setFocus();
    // Return moves focus along two fixed steps: from the activity to the partner, and from the
    // handler to szmm.
    QTest::keyClick(page()->ComHdmc->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(page()->comwldw->hasFocus());
    page()->szjsr->setFocus();
    QTest::keyClick(page()->szjsr->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(page()->szmm->hasFocus());
}

// ------------------------------------------------------------------ activity windows

class ActivityWindows : public MoneyTab {
protected:
    // The tab opens first. Then both activity windows are made, and the list window is shown and
    // exposed so that mouse clicks reach it.
    void make()
    {
        open();
        new TFrmHdmc(db(), Frm_shopmanage);
        new TFrmHdlx(db(), Frm_shopmanage);
        FrmHdlx->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FrmHdlx));
        QApplication::processEvents();
    }
    // names() is FrmHdmc's dataset. Its row indexes are used to click FrmHdlx->DBGridEh7, so the
    // two are taken to list rows in the same order.
    jet::Dataset& names() const { return FrmHdmc->adoq; }
    // Returns the row whose name, in column 1, matches, or -1 when the name is not listed.
    int rowOfName(const QString& name) const
    {
        for (int r = 0; r < names().recordCount(); ++r)
            if (names().text(r, 1) == name)
                return r;
        return -1;
    }
    static QStringList column(int col)
    {
        QStringList out;
        for (int r = 0; r < FrmHdmc->adoq.recordCount(); ++r)
            out << FrmHdmc->adoq.text(r, col);
        return out;
    }
    // A click, or a double click, on an item of a tree, as the mouse makes it.
    static void clickItem(QTreeWidget* tree, QTreeWidgetItem* item, bool twice = false)
    {
        // No click is made when controls::inView says the tree is not in view.
        if (!controls::inView(tree, "tree"))
            return;
        // The item is scrolled into view first, so that its rectangle centre is on the viewport.
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        // A double click is sent after the single click, as a real mouse delivers it.
        if (twice)
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
    // Categories are the children of the single root item, with index 0 being 经营支出.
    static QTreeWidgetItem* category(int i) { return FrmHdlx->TreeView1->topLevelItem(0)->child(i); }
};

TEST_F(ActivityWindows, CategoriesSearchAndAnEmptyPick)
{
    make();
    EXPECT_EQ(names().recordCount(), 13);
    QTreeWidgetItem* root = FrmHdlx->TreeView1->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 6);
    clickItem(FrmHdlx->TreeView1, category(2));  // 日常支出
    // 日常支出 narrows the 13 names to 4, and typing 工资 narrows them to 员工工资 alone.
    EXPECT_EQ(names().recordCount(), 4);
    typeText(FrmHdlx->Edbh, QStringLiteral("工资"));
    EXPECT_EQ(column(1), QStringList{QStringLiteral("员工工资")});
    clickItem(FrmHdlx->TreeView1, category(4));  // 银行支出
    EXPECT_EQ(column(1), QStringList{QStringLiteral("银行取款")});

    retypeText(FrmHdlx->Edbh, QStringLiteral("没有这个"));
    EXPECT_EQ(names().recordCount(), 0);
    // A double click on the empty grid picks nothing. It gives the no-choice message, and the
    // window's result stays 0.
    QTest::mouseDClick(FrmHdlx->DBGridEh7->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("你尚未在下表中选择某一活动。")});
    EXPECT_EQ(FrmHdlx->result(), 0);
}

TEST_F(ActivityWindows, AddUnderAllCategoriesUsesOperatingExpense)
{
    make();
    // With no category given, the new name is filed under 经营支出.
    FrmHdmc->Com_productClass->clear();
    WhenModal save([](QWidget*) {
        FrmHdmc->Com_product->setText(QStringLiteral("广告费"));
        clickButton(FrmHdmc->spSkinButton7);
        closeIfOpen(FrmHdmc);
    });
    clickButton(FrmHdlx->btnadd);
    ASSERT_TRUE(save.ran());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("活动登记成功！")});
    const int r = rowOfName(QStringLiteral("广告费"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(names().text(r, 2), QStringLiteral("经营支出"));
}

// The "..." button lists the categories: a click takes one, a double click
// takes one and closes the list.
TEST_F(ActivityWindows, TheCategoryListOfTheEditorTakesAClickedCategory)
{
    make();
    QString afterClick;
    bool listShown = false, listStayed = false, listClosed = false;
    WhenModal save([&](QWidget*) {
        // spSkinButton2 shows the category tree. A single click fills the category and keeps the
        // tree open, and a double click takes its item and closes the tree.
        clickButton(FrmHdmc->spSkinButton2);
        listShown = FrmHdmc->TreeView1->isVisible();
        clickItem(FrmHdmc->TreeView1, FrmHdmc->TreeView1->topLevelItem(3));
        afterClick = FrmHdmc->Com_productClass->text();
        listStayed = FrmHdmc->TreeView1->isVisible();
        clickItem(FrmHdmc->TreeView1, FrmHdmc->TreeView1->topLevelItem(5), true);
        listClosed = !FrmHdmc->TreeView1->isVisible();
        FrmHdmc->Com_product->setText(QStringLiteral("利息"));
        clickButton(FrmHdmc->spSkinButton7);
        closeIfOpen(FrmHdmc);
    });
    clickButton(FrmHdlx->btnadd);
    ASSERT_TRUE(save.ran());
    EXPECT_TRUE(listShown);
    // The categories are compared by index with activities::categories(), so the tree lists them
    // in that order.
    EXPECT_EQ(afterClick, activities::categories().at(3));
    EXPECT_TRUE(listStayed);
    EXPECT_TRUE(listClosed);
    const int r = rowOfName(QStringLiteral("利息"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(names().text(r, 2), activities::categories().at(5));
}

// Each showing of the editor puts the caret in the name and forgets the last
// save: 退出 after an earlier save leaves the list and the clicked name alone.
TEST_F(ActivityWindows, EachShowOfTheEditorStartsInTheNameWithNothingSaved)
{
    make();
    const auto caret = [] { return FrmHdmc->focusWidget() ? FrmHdmc->focusWidget()->objectName() : QString(); };
    QString caretOnAdd;
    {
        WhenModal save([&](QWidget*) {
            caretOnAdd = caret();
            FrmHdmc->Com_product->setText(QStringLiteral("广告费"));
            clickButton(FrmHdmc->spSkinButton7);
            closeIfOpen(FrmHdmc);
        });
        clickButton(FrmHdlx->btnadd);
        ASSERT_TRUE(save.ran());
    }
    EXPECT_EQ(caretOnAdd.toStdString(), "Com_product");
    ASSERT_GE(rowOfName(QStringLiteral("广告费")), 0);

    const int fee = rowOfName(QStringLiteral("杂费"));
    clickCell(FrmHdlx->DBGridEh7, fee, 1);
    const QString chosen = FrmHdlx->pickid;
    ASSERT_FALSE(chosen.isEmpty());
    QString caretOnModify;
    {
        WhenModal leave([&](QWidget*) {
            caretOnModify = caret();
            clickButton(FrmHdmc->spSkinButton1);
            closeIfOpen(FrmHdmc);
        });
        clickButton(FrmHdlx->btnedit);
        ASSERT_TRUE(leave.ran());
    }
    EXPECT_EQ(caretOnModify.toStdString(), "Com_product");
    // 退出 after an earlier save leaves saved false, and the chosen ID with modify and delete
    // enabled.
    EXPECT_FALSE(FrmHdmc->saved);
    EXPECT_EQ(FrmHdlx->pickid, chosen);
    EXPECT_TRUE(FrmHdlx->btnedit->isEnabled());
    EXPECT_TRUE(FrmHdlx->BtnDel->isEnabled());
}

TEST_F(ActivityWindows, DuplicateKeepsTheEditorOpenWithAnEmptyName)
{
    make();
    // 经营支出 already holds 房租, so saving it again must be refused as a duplicate.
    clickItem(FrmHdlx->TreeView1, category(0));  // 经营支出
    bool stillOpen = false;
    WhenModal save([&stillOpen](QWidget*) {
        FrmHdmc->Com_product->setText(QStringLiteral("房租"));
        clickButton(FrmHdmc->spSkinButton7);
        // The editor must stay open with the name box emptied, and only spSkinButton1 closes it.
        stillOpen = FrmHdmc->isVisible() && FrmHdmc->Com_product->text().isEmpty();
        clickButton(FrmHdmc->spSkinButton1);
        closeIfOpen(FrmHdmc);
    });
    clickButton(FrmHdlx->btnadd);
    ASSERT_TRUE(save.ran());
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("该活动名称已存在！")});
}

TEST_F(ActivityWindows, ModifyWritesTheClickedNameAndForgetsItOnRequery)
{
    make();
    const int wages = rowOfName(QStringLiteral("员工工资"));
    // The ID is taken before the sort, so the database check below reads the exact name that was
    // clicked.
    const qint64 id = names().text(wages, 0).toLongLong();
    clickCell(FrmHdlx->DBGridEh7, wages, 1);
    // A sort moves the rows; the clicked name is still the one written.
    clickTitle(FrmHdlx->DBGridEh7, 1);
    // A click on the title sorts the name column ascending.
    EXPECT_EQ(FrmHdlx->DBGridEh7->sortMarker(1), forms::SortMarker::Up);
    WhenModal save([](QWidget*) {
        FrmHdmc->Com_product->setText(QStringLiteral("员工薪酬"));
        clickButton(FrmHdmc->spSkinButton7);
        closeIfOpen(FrmHdmc);
    });
    clickButton(FrmHdlx->btnedit);
    ASSERT_TRUE(save.ran());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("活动修改成功！")});
    jet::Dataset q(&db());
    q.setSql(QStringLiteral("select 活动名称 from hdmc where id=?"), {id});
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("员工薪酬"));
    EXPECT_EQ(rowOfName(QStringLiteral("员工工资")), -1);
    // The modify renames in place, so the count stays 13.
    EXPECT_EQ(names().recordCount(), 13);

    // After the re-query nothing is chosen: modify and delete are off, a pick is refused.
    script->clear();
    EXPECT_FALSE(FrmHdlx->btnedit->isEnabled());
    EXPECT_FALSE(FrmHdlx->BtnDel->isEnabled());
    // The slots are called directly even though their buttons are off. Each must still refuse with
    // its own message.
    FrmHdlx->btneditClick();
    FrmHdlx->BtnDelClick();
    clickButton(FrmHdlx->BtnSelSP);
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("当前表记录为空。"), QStringLiteral("当前表记录为空。"),
                                       QStringLiteral("你尚未在下表中选择某一活动。")}));
}

TEST_F(ActivityWindows, DeleteRemovesTheClickedNameOnly)
{
    make();
    clickCell(FrmHdlx->DBGridEh7, rowOfName(QStringLiteral("杂费")), 1);
    script->answer(forms::Reply::Yes);
    clickButton(FrmHdlx->BtnDel);
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("您确定要删除这条记录吗？！"), QStringLiteral("删除记录成功！")}));
    // 12 names remain, and pickid is emptied, so no later action targets the deleted name.
    EXPECT_EQ(names().recordCount(), 12);
    EXPECT_EQ(rowOfName(QStringLiteral("杂费")), -1);
    EXPECT_TRUE(FrmHdlx->pickid.isEmpty());
}

}  // namespace
