// The income and expenses tab, the activity windows and the profit summary in
// the signed-in main window.
#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <string>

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
#include "tests/common/typing.h"
#include "tests/common/urlcatcher.h"
#include "tests/shell/nav_fixture.h"

namespace {

class MoneyTab : public NavTest {
protected:
    void SetUp() override
    {
        NavTest::SetUp();
        ASSERT_TRUE(login()->databaseReady());
    }

    MoneyPage* page() const { return Frm_shopmanage->page<MoneyPage>(); }
    jet::Dataset& list() const { return Frm_shopmanage->lists().ADOQ; }
    static jet::Connection& db() { return Frmdataconn->adoConn; }

    void open(const QStringList& rights = {})
    {
        if (rights.isEmpty())
            signIn(QStringLiteral("超级用户"));
        else
            signInWith(rights);
        Frm_shopmanage->run(Cmd::SBSZClick);
        ASSERT_EQ(currentPage(), QStringLiteral("spSkinTabSheet8"));
        script->clear();
    }

    void fill(const QString& activity, const QString& amount, const QString& partner = {})
    {
        page()->ComHdmc->setText(activity);
        page()->SZje->setText(amount);
        page()->comwldw->setText(partner);
    }

    static qint64 row(const QString& activity, double amount, const QString& date = QStringLiteral("2014-06-01"),
                      const QString& handler = QStringLiteral("超级用户"))
    {
        db().execute(QStringLiteral("insert into zjsz (日期,活动名称,金额,经手人) values (?,?,?,?)"),
                     {date, activity, amount, handler});
        return db().lastInsertId();
    }

    static QString stored(qint64 id, const QString& column)
    {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select * from zjsz where ID=?"), {id});
        q.open();
        return q.isEmpty() ? QStringLiteral("<gone>") : q.fieldByName(column).asString();
    }

    int rowOf(qint64 id) const
    {
        for (int r = 0; r < list().recordCount(); ++r)
            if (list().text(r, 0).toLongLong() == id)
                return r;
        return -1;
    }

    void click(int r)
    {
        page()->DBGridEh6->selectRow(r);
        page()->DBGridEh6CellClick(r);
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
    EXPECT_EQ(page()->ComHdmc->count(), 13);
    EXPECT_EQ(list().recordCount(), 1);
    const auto cols = page()->DBGridEh6->columns();
    ASSERT_EQ(cols.size(), 7u);
    EXPECT_FALSE(cols[0].visible);
    EXPECT_EQ(cols[2].width, 200);
    EXPECT_EQ(page()->DBGridEh6->footerText(1), QStringLiteral("合计"));
    EXPECT_EQ(page()->DBGridEh6->footerText(4), QStringLiteral("-800"));
    // The summary opens on this month.
    EXPECT_EQ(page()->RB_SeltimeTypeLR->itemIndex(), 1);
    EXPECT_EQ(page()->com_seltimeLR->text(), QString::number(shop::today().month()));
    ASSERT_TRUE(page()->ADOQLR.active());
    EXPECT_EQ(page()->ADOQLR.fieldCount(), 11);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(MoneyTab, WithoutTheRightNothingOpens)
{
    signInWith({QStringLiteral("rkright")});
    Frm_shopmanage->run(Cmd::SBSZClick);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("对不起，您无此权限")});
    EXPECT_NE(currentPage(), QStringLiteral("spSkinTabSheet8"));
}

TEST_F(MoneyTab, AddStoresTheSignedAmountAndTheNewPartner)
{
    open();
    // The hint is no activity.
    page()->szADDbtnClick();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("活动名称不能为空！")});
    fill(QStringLiteral("员工工资(经营支出)"), QStringLiteral("abc"));
    page()->szADDbtnClick();
    EXPECT_EQ(messages().last(), QStringLiteral("金额有误,应为数字！"));
    EXPECT_EQ(list().recordCount(), 0);

    script->clear();
    fill(QStringLiteral("员工工资(经营支出)"), QStringLiteral("500"), QStringLiteral("人力公司"));
    page()->szADDbtnClick();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("登记成功！")});
    ASSERT_EQ(list().recordCount(), 1);
    EXPECT_EQ(page()->DBGridEh6->footerText(4), QStringLiteral("-500"));
    EXPECT_EQ(page()->comwldw->items().toList(), QStringList{QStringLiteral("人力公司")});
    EXPECT_TRUE(page()->ComHdmc->text().isEmpty());

    click(0);
    EXPECT_EQ(page()->SZje->text(), QStringLiteral("500"));
    EXPECT_EQ(page()->ComHdmc->text(), QStringLiteral("员工工资(经营支出)"));
    EXPECT_TRUE(page()->szeditbtn->isEnabled());
    page()->szADDbtnClick();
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
    struct Case {
        Entered how;
        QString text;
        const char* holds;
    };
    const QString huge = QStringLiteral("1") + QString(400, QLatin1Char('0'));  // 1e400 in digits
    const Case cases[] = {
        {Entered::Typed, QStringLiteral("1.2.3"), "1.2.3"},
        {Entered::Typed, QStringLiteral(".."), ".."},
        {Entered::Typed, huge, nullptr},
        {Entered::Pasted, QStringLiteral("inf."), "."},
        {Entered::Pasted, QStringLiteral("-nan.5."), ".5."},
        {Entered::Pasted, QStringLiteral("1e400.5."), "1400.5."},
        {Entered::InputMethod, QStringLiteral("1。2。"), "1.2."},
    };
    open();
    Frm_shopmanage->resize(1366, 768);
    Frm_shopmanage->show();
    QApplication::setActiveWindow(Frm_shopmanage);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frm_shopmanage));
    Frm_shopmanage->run(Cmd::SBSZClick);  // the show opened the first tab
    for (QPushButton* button : {page()->szADDbtn, page()->szeditbtn}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(button->objectName().toStdString() + " " + c.text.left(12).toStdString());
            const int r = rowOf(id);
            ASSERT_GE(r, 0);
            forms::DataGrid* grid = page()->DBGridEh6;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(r, 2)).center());
            ASSERT_EQ(page()->selid, QString::number(id));
            enterText(page()->SZje, c.how, c.text);
            EXPECT_EQ(page()->SZje->text().toStdString(), c.holds ? std::string(c.holds) : c.text.toStdString());
            script->clear();
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(messages(), QStringList{QStringLiteral("金额有误,应为数字！")});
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
    page()->szeditbtnClick();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("当前表记录为空。")});
    EXPECT_EQ(stored(b, QStringLiteral("金额")), QStringLiteral("-90"));

    click(rowOf(a));
    page()->SZje->setText(QStringLiteral("900"));
    // The cursor moves on; the clicked row is still the one written.
    page()->DBGridEh6->titleClick(2);
    page()->szeditbtnClick();
    EXPECT_EQ(messages().last(), QStringLiteral("修改成功！"));
    EXPECT_EQ(stored(a, QStringLiteral("金额")), QStringLiteral("-900"));
    EXPECT_EQ(stored(b, QStringLiteral("金额")), QStringLiteral("-90"));

    // A reload forgets the row.
    page()->szallbtnClick();
    script->clear();
    page()->szdelbtnClick();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("当前表记录为空。")});
    EXPECT_NE(stored(a, QStringLiteral("金额")), QStringLiteral("<gone>"));
}

TEST_F(MoneyTab, DeleteAsksAndRemovesTheChosenRows)
{
    const qint64 a = row(QStringLiteral("房租(经营支出)"), -800);
    const qint64 b = row(QStringLiteral("税费(经营支出)"), -90);
    open();
    click(rowOf(a));
    page()->DBGridEh6->selectionModel()->select(page()->DBGridEh6->model()->index(rowOf(b), 1),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    script->answer(forms::Reply::Yes);
    page()->szdelbtnClick();
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("您确定要删除选中的这2条记录吗？！"), QStringLiteral("删除记录成功！")}));
    EXPECT_EQ(list().recordCount(), 0);
    EXPECT_TRUE(page()->selid.isEmpty());
}

TEST_F(MoneyTab, GroupedListCannotBeEdited)
{
    const qint64 a = row(QStringLiteral("房租(经营支出)"), -800, QStringLiteral("2014-06-01"));
    row(QStringLiteral("房租(经营支出)"), -200, QStringLiteral("2014-06-20"));
    row(QStringLiteral("银行存款(银行存入)"), 300, QStringLiteral("2014-07-01"));
    open();
    click(rowOf(a));
    page()->szfindbtnClick();
    EXPECT_FALSE(page()->Panelsz->isHidden());
    page()->RB_SeltimeTypesz->setItemIndex(1);
    page()->com_seltimesz->setText(QStringLiteral("6"));
    page()->jycomyear->setText(QStringLiteral("2014"));
    page()->RBmx->setItemIndex(1);
    page()->spSkinButton8Click();
    EXPECT_TRUE(page()->Panelsz->isHidden());
    ASSERT_EQ(list().recordCount(), 1);
    EXPECT_EQ(list().fieldNames(), (QStringList{QStringLiteral("活动名称"), QStringLiteral("6月金额")}));
    EXPECT_EQ(page()->DBGridEh6->column(1).title, QStringLiteral("6月金额"));
    EXPECT_EQ(page()->DBGridEh6->footerText(1), QStringLiteral("-1000"));

    // The radios change after the load; the list still holds groups.
    page()->RBSZZL->setItemIndex(3);
    page()->spSkinButton4Click();
    click(0);
    EXPECT_TRUE(page()->selid.isEmpty());
    page()->szeditbtnClick();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("当前表记录为空。")});
    EXPECT_EQ(stored(a, QStringLiteral("活动名称")), QStringLiteral("房租(经营支出)"));
}

TEST_F(MoneyTab, QueryRefusesAMonthOrYearThatMakesNoPeriod)
{
    row(QStringLiteral("房租(经营支出)"), -800);
    open();
    page()->szfindbtnClick();
    page()->RB_SeltimeTypesz->setItemIndex(2);
    page()->com_seltimesz->setText(QStringLiteral("14"));
    page()->spSkinButton8Click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("年份输入有误,应为数字！")});
    EXPECT_EQ(list().recordCount(), 1);  // the list stays as it was

    script->clear();
    page()->RB_SeltimeTypeLR->setItemIndex(1);
    page()->com_seltimeLR->setText(QStringLiteral("13"));
    page()->btncxszClick();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("月份输入有误,应为1至12的数字！")});
    EXPECT_FALSE(page()->ADOQLR.active());  // no zeros in place of figures
}

TEST_F(MoneyTab, OwnRowsOnlyForARestrictedUser)
{
    row(QStringLiteral("房租(经营支出)"), -800, QStringLiteral("2014-06-01"), QStringLiteral("员工1"));
    row(QStringLiteral("税费(经营支出)"), -90, QStringLiteral("2014-06-01"), QStringLiteral("别人"));
    open({QStringLiteral("SZright"), QStringLiteral("Nockqtyhright")});
    ASSERT_EQ(list().recordCount(), 1);
    page()->szfindbtnClick();
    EXPECT_EQ(page()->Comjsr1->text(), QStringLiteral("员工1"));
    EXPECT_FALSE(page()->Comjsr1->isEnabled());
    page()->RB_SeltimeTypesz->setItemIndex(4);
    page()->Comwldw1->setText(QStringLiteral("%' or '1'='1' or 往来单位 like '%"));
    page()->spSkinButton8Click();
    EXPECT_EQ(list().recordCount(), 0);
    page()->szfindbtnClick();
    page()->spSkinButton14Click();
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
    page()->szADDbtn->click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("登记成功！")});
    jet::Dataset q(&db());
    q.setSql(QStringLiteral("select 经手人 from zjsz order by ID"));
    q.open();
    QStringList handlers;
    for (q.first(); !q.eof(); q.next())
        handlers << q.field(0).asString();
    EXPECT_EQ(handlers, (QStringList{QStringLiteral("别人"), Frm_shopmanage->context().curusername}));
}

TEST_F(MoneyTab, PickerSetsTheActivityOnlyWhenAPickIsMade)
{
    open();
    page()->ComHdmc->setText(QStringLiteral("手写的活动"));
    {
        WhenModal cancel([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        page()->spSkinSpeedButton3Click();
        ASSERT_TRUE(cancel.ran());
    }
    EXPECT_EQ(page()->ComHdmc->text(), QStringLiteral("手写的活动"));
    ASSERT_TRUE(FrmHdlx);
    EXPECT_TRUE(FrmHdlx->pickmode);
    {
        WhenModal pick([](QWidget*) {
            // 全部类别 lists the thirteen names in table order; the second is 员工工资.
            FrmHdlx->DBGridEh7CellClick(1);
            FrmHdlx->BtnSelSPClick();
        });
        page()->spSkinSpeedButton3Click();
        ASSERT_TRUE(pick.ran());
    }
    EXPECT_EQ(page()->ComHdmc->text(), QStringLiteral("员工工资(经营支出)"));
    {
        WhenModal cancel([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        page()->ComHdmc->setText(QStringLiteral("又一个"));
        page()->spSkinSpeedButton3Click();
    }
    EXPECT_EQ(page()->ComHdmc->text(), QStringLiteral("又一个"));
    EXPECT_EQ(FrmHdlx->pickedname, QStringLiteral("员工工资"));
}

TEST_F(MoneyTab, PrintsAndExportsThroughTheSharedComponents)
{
    row(QStringLiteral("房租(经营支出)"), -800);
    os::IniFile ini(settingsFile());
    ini.writeString(QStringLiteral("Sys"), QStringLiteral("top1"), QStringLiteral("绿苑商行"));
    ini.writeString(QStringLiteral("Sys"), QStringLiteral("top3"), QStringLiteral("河边路1号"));
    open();
    gridprint::PreviewScript prints;
    page()->szprintbtnClick();
    page()->SBPrintZZSYClick();
    ASSERT_EQ(prints.shown().size(), 2u);
    const gridprint::PrintSettings& list = prints.shown()[0].settings;
    EXPECT_EQ(list.title, QStringList{QStringLiteral("经营收支清单")});
    EXPECT_EQ(list.pageHeader.center, (QStringList{QStringLiteral("绿苑商行"), QString()}));
    EXPECT_EQ(list.pageHeader.font.pointSize, 12);
    ASSERT_EQ(list.afterGrid.size(), 2);
    EXPECT_EQ(list.afterGrid[0], QStringLiteral("河边路1号"));
    const gridprint::PrintSettings& sum = prints.last().settings;
    EXPECT_EQ(sum.title, QStringList{QStringLiteral("最终收益清单")});
    EXPECT_EQ(sum.pageHeader.font.pointSize, 20);
    EXPECT_TRUE(sum.pageHeader.center.isEmpty());
    EXPECT_EQ(sum.afterGrid.size(), 1);

    const QString file = dir.filePath(QStringLiteral("sum.xlsx"));
    script->answerFile(file);
    UrlCatcher opened;
    page()->SBZZSYEXCClick();
    excel::SheetData sheet;
    QString error;
    ASSERT_TRUE(excel::readFirstSheet(file, &sheet, &error)) << error.toStdString();
    EXPECT_EQ(sheet.text(1, 2), QStringLiteral("最终收益"));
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
    QTest::keyClick(page()->ComHdmc, Qt::Key_F7);
    ASSERT_TRUE(excel::readFirstSheet(listFile, &sheet, &error)) << error.toStdString();
    EXPECT_EQ(sheet.text(1, 2), QStringLiteral("经营收支清单"));
}

TEST_F(MoneyTab, PartnerTypeAheadQuickAddAndTheBook)
{
    for (const char* name : {"物业公司", "物流中心", "银行"})
        db().execute(QStringLiteral("insert into KhGHS (Peocode,Peotype) values (?,'3')"), {QString::fromUtf8(name)});
    db().execute(QStringLiteral("insert into KhGHS (Peocode,Peotype) values ('物品客户','1')"));
    open();
    EXPECT_EQ(page()->comwldw->count(), 3);
    // A text set by the program does not search.
    page()->comwldw->setText(QStringLiteral("物"));
    EXPECT_EQ(page()->comwldw->count(), 3);
    page()->comwldwEnter();
    page()->comwldw->setText(QStringLiteral("物业"));
    EXPECT_EQ(page()->comwldw->items().toList(), QStringList{QStringLiteral("物业公司")});
    EXPECT_TRUE(page()->wldwclicked);
    page()->comwldwDropDown();
    EXPECT_EQ(page()->comwldw->count(), 3);
    page()->comwldwExit();

    ASSERT_TRUE(FrmWLDW);
    WhenModal add([](QWidget*) {
        FrmWLDW->EdPeoName->setText(QStringLiteral("新单位"));
        FrmWLDW->spSkinButton7Click();
    });
    page()->BTADDWLDWClick();
    ASSERT_TRUE(add.ran());
    EXPECT_EQ(FrmWLDW->windowTitle(), QStringLiteral("新添往来单位"));
    EXPECT_EQ(page()->comwldw->text(), QStringLiteral("新单位"));
    EXPECT_EQ(page()->comwldw->count(), 4);

    page()->WLDWGLClick();
    EXPECT_EQ(currentPage(), QStringLiteral("spSkinTabSheet7"));
}

// Whatever the choices show, the query panel is as large as its content: no
// radio or caption of it is cut, on a large screen or a small one.
TEST_F(MoneyTab, QueryPanelShowsEveryChoiceWhole)
{
    struct Case {
        int period;  // 3: a range of days, with its two date boxes
        int kind;    // 3 and 4 show an activity box instead of 列出明细/归类统计
    };
    const Case cases[] = {{3, 2}, {3, 3}, {0, 4}, {1, 0}, {4, 1}};
    const QSize screens[] = {{1366, 740}, {1024, 560}};
    open();
    for (const QSize& screen : screens) {
        Frm_shopmanage->resize(screen);
        Frm_shopmanage->show();
        Frm_shopmanage->run(Cmd::SBSZClick);
        ASSERT_TRUE(page()->isVisible());
        page()->szfindbtnClick();
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1x%2 period %3 kind %4")
                             .arg(screen.width())
                             .arg(screen.height())
                             .arg(c.period)
                             .arg(c.kind)
                             .toStdString());
            page()->RB_SeltimeTypesz->setItemIndex(c.period);
            page()->RB_SeltimeTypeszClick();
            page()->RBSZZL->setItemIndex(c.kind);
            page()->RBSZZLClick();
            QApplication::processEvents();
            QWidget* panel = page()->Panelsz;
            ASSERT_TRUE(panel->isVisible());
            EXPECT_TRUE(page()->rect().contains(panel->geometry())) << panel->geometry().width();
            EXPECT_EQ(page()->RBmx->isVisible(), c.kind < 3);
            int checked = 0;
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
        page()->spSkinButton4Click();
    }
}

TEST_F(MoneyTab, EnterMovesAlongTheTwoSteps)
{
    open();
    Frm_shopmanage->show();
    QApplication::setActiveWindow(Frm_shopmanage);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frm_shopmanage));
    page()->ComHdmc->setFocus();
    QTest::keyClick(page()->ComHdmc->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(page()->comwldw->hasFocus());
    page()->szjsr->setFocus();
    QTest::keyClick(page()->szjsr->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(page()->szmm->hasFocus());
}

// ------------------------------------------------------------------ activity windows

class ActivityWindows : public MoneyTab {
protected:
    void make()
    {
        open();
        new TFrmHdmc(db(), Frm_shopmanage);
        new TFrmHdlx(db(), Frm_shopmanage);
        FrmHdlx->FormShow();
    }
    jet::Dataset& names() const { return FrmHdmc->adoq; }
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
};

TEST_F(ActivityWindows, CategoriesSearchAndAnEmptyPick)
{
    make();
    EXPECT_EQ(names().recordCount(), 13);
    QTreeWidgetItem* root = FrmHdlx->TreeView1->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 6);
    FrmHdlx->TreeView1->setCurrentItem(root->child(2));  // 日常支出
    EXPECT_EQ(names().recordCount(), 4);
    FrmHdlx->Edbh->setText(QStringLiteral("工资"));
    EXPECT_EQ(column(1), QStringList{QStringLiteral("员工工资")});
    FrmHdlx->TreeView1->setCurrentItem(root->child(4));  // 银行支出
    EXPECT_EQ(column(1), QStringList{QStringLiteral("银行取款")});

    FrmHdlx->Edbh->setText(QStringLiteral("没有这个"));
    FrmHdlx->DBGridEh7DblClick();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("你尚未在下表中选择某一活动。")});
    EXPECT_EQ(FrmHdlx->result(), 0);
}

TEST_F(ActivityWindows, AddUnderAllCategoriesUsesOperatingExpense)
{
    make();
    FrmHdmc->Com_productClass->clear();
    WhenModal save([](QWidget*) {
        FrmHdmc->Com_product->setText(QStringLiteral("广告费"));
        FrmHdmc->spSkinButton7Click();
    });
    FrmHdlx->btnaddClick();
    ASSERT_TRUE(save.ran());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("活动登记成功！")});
    const int r = rowOfName(QStringLiteral("广告费"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(names().text(r, 2), QStringLiteral("经营支出"));
}

TEST_F(ActivityWindows, DuplicateKeepsTheEditorOpenWithAnEmptyName)
{
    make();
    FrmHdlx->TreeView1->setCurrentItem(FrmHdlx->TreeView1->topLevelItem(0)->child(0));  // 经营支出
    bool stillOpen = false;
    WhenModal save([&stillOpen](QWidget*) {
        FrmHdmc->Com_product->setText(QStringLiteral("房租"));
        FrmHdmc->spSkinButton7Click();
        stillOpen = FrmHdmc->isVisible() && FrmHdmc->Com_product->text().isEmpty();
        FrmHdmc->spSkinButton1Click();
    });
    FrmHdlx->btnaddClick();
    ASSERT_TRUE(save.ran());
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("该活动名称已存在！")});
}

TEST_F(ActivityWindows, ModifyWritesTheClickedNameAndForgetsItOnRequery)
{
    make();
    const int wages = rowOfName(QStringLiteral("员工工资"));
    const qint64 id = names().text(wages, 0).toLongLong();
    FrmHdlx->DBGridEh7CellClick(wages);
    // A sort moves the rows; the clicked name is still the one written.
    FrmHdlx->DBGridEh7TitleClick(1);
    WhenModal save([](QWidget*) {
        FrmHdmc->Com_product->setText(QStringLiteral("员工薪酬"));
        FrmHdmc->spSkinButton7Click();
    });
    FrmHdlx->btneditClick();
    ASSERT_TRUE(save.ran());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("活动修改成功！")});
    jet::Dataset q(&db());
    q.setSql(QStringLiteral("select 活动名称 from hdmc where id=?"), {id});
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("员工薪酬"));
    EXPECT_EQ(rowOfName(QStringLiteral("员工工资")), -1);
    EXPECT_EQ(names().recordCount(), 13);

    // After the re-query nothing is chosen.
    script->clear();
    FrmHdlx->btneditClick();
    FrmHdlx->BtnDelClick();
    FrmHdlx->BtnSelSPClick();
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("当前表记录为空。"), QStringLiteral("当前表记录为空。"),
                                       QStringLiteral("你尚未在下表中选择某一活动。")}));
}

TEST_F(ActivityWindows, DeleteRemovesTheClickedNameOnly)
{
    make();
    const int r = rowOfName(QStringLiteral("杂费"));
    FrmHdlx->DBGridEh7->selectRow(r);
    FrmHdlx->DBGridEh7CellClick(r);
    script->answer(forms::Reply::Yes);
    FrmHdlx->BtnDelClick();
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("您确定要删除这条记录吗？！"), QStringLiteral("删除记录成功！")}));
    EXPECT_EQ(names().recordCount(), 12);
    EXPECT_EQ(rowOfName(QStringLiteral("杂费")), -1);
    EXPECT_TRUE(FrmHdlx->pickid.isEmpty());
}

}  // namespace
