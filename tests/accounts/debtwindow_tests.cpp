// The debt and repayment statistics window: its four entries from the signed-in
// main window, and the window worked on its own.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include "accounts/debts/frmhk.h"
#include "accounts/debts/frmqkhk.h"
#include "panels/periodselector.h"
#include "platform/excel/sheetreader.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/skincontrols.h"
#include "platform/gridprint/gridprint.h"
#include "platform/jet/jet.h"
#include "platform/os/paths.h"
#include "platform/report/modal.h"
#include "platform/report/preview.h"
#include "shop/settings.h"
#include "tests/accounts/debt_fixture.h"
#include "tests/common/controls.h"
#include "tests/common/gridclicks.h"
#include "tests/common/pdftext.h"
#include "tests/common/urlcatcher.h"
#include "tests/report/report_fixture.h"
#include "trade/purchasepage.h"
#include "trade/salespage.h"

namespace {

// Works the statistics window against the DebtTest fixture, which is signed in and has its clock
// on 3 June 2024.
class DebtWindow : public DebtTest {
protected:
    // Writes straight into the customer sales table. The party is a QVariant so that a NULL party
    // can be stored.
    static void sale(const QVariant& party, const QString& date, double total, double paid, double debt)
    {
        db().execute(QStringLiteral("insert into ypck (客户,出库日期,商品名称,合计,已付金额,欠款金额) values (?,?,'笔',?,?,?)"),
                     {party, date, total, paid, debt});
    }
    // Returns the new row's ID, so the delete tests can name exactly which rows remain.
    static qint64 repayment(const QString& type, const QString& party, const QString& date, double amount)
    {
        db().execute(QStringLiteral("insert into hkjl (PeoHYcode,HKRQ,HKJE,HDLX,JSR) values (?,?,?,?,'小张')"),
                     {party, date, amount, type});
        return db().lastInsertId();
    }
    static QList<qint64> repaymentIds()
    {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select ID from hkjl order by ID"));
        q.open();
        QList<qint64> out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << qint64(q.number(r, 0));
        return out;
    }
    // The last dialog text the script recorded, or an empty string when no dialog was shown.
    static QString lastMessage(const forms::DialogScript& s)
    {
        return s.shown().isEmpty() ? QString() : s.shown().last().text;
    }
    // Selects rows of a grid as Ctrl+clicks would.
    static void select(forms::DataGrid* g, std::initializer_list<int> rows)
    {
        g->clearSelection();
        for (int r : rows)
            g->selectionModel()->select(g->model()->index(r, 1),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The window of a kind, filled and shown active as its entries show it.
    static std::unique_ptr<TFrmKHqkhk> shown(const DebtWindowKind& kind)
    {
        auto w = std::make_unique<TFrmKHqkhk>(kind, db());
        w->curusername = QStringLiteral("小张");
        w->FormShow();
        w->resize(1000, 700);
        w->show();
        QApplication::setActiveWindow(w.get());
        // The wait is only an EXPECT, so a window that never becomes active is reported but the
        // test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    // A click on a tab of the window's page control.
    static void clickTab(TFrmKHqkhk& w, int index)
    {
        // Clicks the centre of the tab's rectangle on the tab bar, so the switch goes through the
        // bar as a user's click does rather than through setCurrentIndex.
        QTabBar* bar = w.pgqkhk->tabBar();
        if (controls::inView(bar, "tab bar"))
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    // A click on the "+" at the start of a master row.
    static void clickPlus(TFrmKHqkhk& w, int row) { clickRowHead(w.DBGridEh1, row); }
};

// ------------------------------------------------------------------ entries

TEST_F(DebtWindow, EveryEntryRefusesAUserWithoutTheStatisticsRight)
{
    // The user has the sales and purchase rights but not the statistics right.
    sale(QStringLiteral("王"), QStringLiteral("2024-01-01"), 10, 0, 10);
    // Repayment allowed, statistics not: the drop-downs must not open the figures either.
    signInWith({QStringLiteral("ckright"), QStringLiteral("rkright")});
    // Opening the two pages creates the drop-down menus whose actions are triggered below.
    Frm_shopmanage->run(Cmd::SBXschClick);
    Frm_shopmanage->run(Cmd::SBCgjhClick);
    script->clear();  // the tabs' own hints
    Frm_shopmanage->page<SalesPage>()->POPKHHK->findChild<QAction*>(QStringLiteral("MKHQK"))->trigger();
    Frm_shopmanage->page<PurchasePage>()->POPGHSHK->findChild<QAction*>(QStringLiteral("MGHSQK"))->trigger();
    Frm_shopmanage->findChild<QAction*>(QStringLiteral("N33"))->trigger();
    // The navigation entry still updates its hint even when it refuses to open the window.
    EXPECT_EQ(Frm_shopmanage->navigationHint(), QStringLiteral("界面导航--轻松查看各客户欠款记录"));
    Frm_shopmanage->findChild<QAction*>(QStringLiteral("N34"))->trigger();
    EXPECT_EQ(Frm_shopmanage->navigationHint(), QStringLiteral("界面导航--轻松查看各供货商欠款记录"));
    // Four entries are tried and each shows the refusal. No window is created.
    EXPECT_EQ(messages(), QStringList(4, QStringLiteral("对不起，您无此权限")));
    EXPECT_EQ(FrmKHqkhk, nullptr);
    EXPECT_EQ(FrmGHSqkhk, nullptr);
    // The main window is deleted before signing in again with other rights.
    delete Frm_shopmanage;

    // Without the repayment right the drop-downs refuse first, with their own text.
    script->clear();
    // With the statistics right but without the repayment right, the two drop-down entries refuse
    // with a different text.
    signInWith({QStringLiteral("statright"), QStringLiteral("NoHKright")});
    Frm_shopmanage->run(Cmd::MKHQKClick);
    Frm_shopmanage->run(Cmd::MGHSQKClick);
    EXPECT_EQ(messages(), QStringList(2, QStringLiteral("您无此权限。")));
    EXPECT_EQ(FrmKHqkhk, nullptr);
    EXPECT_EQ(FrmGHSqkhk, nullptr);
}

// The edit right is missing in every step, so NoDeleteRight is expected true each time. Whether
// the delete button shows depends on the entry.
TEST_F(DebtWindow, EachEntryOpensItsKindWithTheDeleteButtonAsTheEntrySays)
{
    sale(QStringLiteral("王"), QStringLiteral("2024-01-01"), 10, 0, 10);
    signInWith({QStringLiteral("statright"), QStringLiteral("Noeditright")});
    struct Step {
        Cmd handler;
        const char* window;
        const char* caption;
        bool deleteShown;
        bool closeFromHistory;  // 关闭 of the history tab, else of the debt tab
    };
    const Step steps[] = {
        {Cmd::KHQKTJClick, "FrmKHqkhk", "客户欠款还款统计", false, true},
        {Cmd::MKHQKClick, "FrmKHqkhk", "客户欠款还款统计", true, false},  // shown again after the statistics entry
        {Cmd::GHSQKTJClick, "FrmGHSqkhk", "供货商欠款还款统计", true, true},
        {Cmd::MGHSQKClick, "FrmGHSqkhk", "供货商欠款还款统计", true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(commandName(s.handler).toStdString());
        // run returns while the window is still shown, which is why it can be inspected and closed
        // below.
        ASSERT_TRUE(Frm_shopmanage->run(s.handler));
        TFrmKHqkhk* f = QString::fromLatin1(s.window) == QLatin1String("FrmKHqkhk") ? FrmKHqkhk : FrmGHSqkhk;
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(f->isModal());
        // Everything is read before closing; the closed window is compared afterwards.
        const QString name = f->objectName();
        const QString caption = f->windowTitle();
        const QString page = f->pgqkhk->currentWidget()->objectName();
        const bool deleteShown = !f->BTNSCHKJL->isHidden();
        const bool noDelete = f->NoDeleteRight;
        const int masterRows = f->DBGridEh1->model()->rowCount();
        // When the previous step left the history tab open, the next opening of the same window
        // must start on the debt page again.
        if (s.closeFromHistory) {
            clickTab(*f, 1);  // the next opening starts on the debt page again
            ASSERT_EQ(f->pgqkhk->currentIndex(), 1);
            clickButton(f->spSkinButton2);
        } else {
            clickButton(f->spSkinButton7);
        }
        EXPECT_FALSE(f->isVisible());
        // Rejecting a window that failed to close keeps it from carrying into the next step.
        if (f->isVisible())
            f->reject();
        EXPECT_EQ(name, QString::fromLatin1(s.window));
        EXPECT_EQ(caption, QString::fromUtf8(s.caption));
        EXPECT_EQ(page, QStringLiteral("spSkinTabSheet1"));
        EXPECT_EQ(deleteShown, s.deleteShown);
        EXPECT_TRUE(noDelete);
        // The customer window has 王's one unpaid sale. No purchase rows exist, so the supplier
        // window lists none.
        EXPECT_EQ(masterRows, QString::fromLatin1(s.window) == QLatin1String("FrmKHqkhk") ? 1 : 0);
    }
    EXPECT_TRUE(messages().isEmpty());
}

// ------------------------------------------------------------------ debt tab

TEST_F(DebtWindow, APlusOpensTheRowsOfItsPartyAlsoForRowsWithoutAParty)
{
    // 王 owes 100 - 30 = 70 and the party-less sale owes 40. 李 has paid in full, so two master rows
    // and a footer of 110.
    sale(QStringLiteral("王"), QStringLiteral("2024-01-01"), 100, 0, 100);
    sale(QStringLiteral("王"), QStringLiteral("2024-01-05"), -30, 0, -30);
    sale(QVariant(), QStringLiteral("2024-02-01"), 60, 20, 40);
    sale(QStringLiteral("李"), QStringLiteral("2024-03-01"), 9, 9, 0);
    TFrmKHqkhk w(CustomerDebtWindow(), db());
    w.FormShow();
    ASSERT_EQ(w.DBGridEh1->model()->rowCount(), 2);
    EXPECT_EQ(w.DBGridEh1->footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(w.DBGridEh1->footerText(3), QStringLiteral("110"));
    EXPECT_EQ(w.DBGridEh1->sortMarker(1), forms::SortMarker::Down);
    EXPECT_FALSE(w.detailPanel->isVisibleTo(&w));

    for (int r = 0; r < 2; ++r) {
        const QString party = w.ADOQMS.text(r, 0);
        SCOPED_TRACE(party.toStdString());
        // Emitting the header's click stands in for a click on the row's "+".
        emit w.DBGridEh1->verticalHeader()->sectionClicked(r);
        EXPECT_TRUE(w.detailPanel->isVisibleTo(&w));
        EXPECT_EQ(w.openParty(), party);
        const int rows = w.DBGridEh2->model()->rowCount();
        // The party-less master row opens its one party-less sale; 王's row opens both of his
        // sales.
        EXPECT_EQ(rows, party.isEmpty() ? 1 : 2);
        for (int d = 0; d < rows; ++d)
            EXPECT_EQ(w.adoqMX.text(d, 0), party);
        // The detail rows add up to the master row.
        EXPECT_EQ(w.DBGridEh2->footerText(10), w.DBGridEh1->datasetModel()->cellText(r, 3));
        EXPECT_EQ(w.DBGridEh2->sortMarker(1), forms::SortMarker::Down);
    }
    // Clicking the open row's "+" again closes the panel and clears the open party.
    emit w.DBGridEh1->verticalHeader()->sectionClicked(1);  // the open one: closes
    EXPECT_FALSE(w.detailPanel->isVisibleTo(&w));
    EXPECT_TRUE(w.openParty().isNull());
}

// Parties differing in ASCII case are one party, as the master groups them;
// differing past ASCII (full-width letters, accents) two: each "+", clicked,
// opens the rows its master row adds up.
TEST_F(DebtWindow, APlusOpensTheRowsItsMasterRowAddsWhateverTheNamesCase)
{
    // abc and ABC group into one master row of 150. The accented and full-width pairs stay apart,
    // which gives five rows.
    const struct {
        const char* party;
        double debt;
    } sales[] = {{"abc", 100}, {"ABC", 50}, {"Émile", 7}, {"émile", 3}, {"Ａ公司", 20}, {"ａ公司", 40}};
    for (const auto& x : sales)
        sale(QString::fromUtf8(x.party), QStringLiteral("2024-01-01"), x.debt, 0, x.debt);
    TFrmKHqkhk w(CustomerDebtWindow(), db());
    w.FormShow();
    w.show();
    ASSERT_EQ(w.DBGridEh1->model()->rowCount(), 5);
    for (int r = 0; r < 5; ++r) {
        const QString party = w.ADOQMS.text(r, 0);
        SCOPED_TRACE(party.toStdString());
        clickPlus(w, r);
        ASSERT_EQ(w.openParty(), party);
        const int rows = w.DBGridEh2->model()->rowCount();
        // Only the abc row opens two sales; each of the others opens one.
        EXPECT_EQ(rows, party.compare(QStringLiteral("abc"), Qt::CaseInsensitive) == 0 ? 2 : 1);
        for (int d = 0; d < rows; ++d)
            EXPECT_TRUE(jet::sameKey(w.adoqMX.text(d, 0), party)) << w.adoqMX.text(d, 0).toStdString();
        EXPECT_EQ(w.DBGridEh2->footerText(10), w.DBGridEh1->datasetModel()->cellText(r, 3));
        clickPlus(w, r);
        ASSERT_TRUE(w.openParty().isNull());
    }
}

// After a wheel scroll every "+" in view is drawn whole: the rows that come
// out from beside the footer are drawn anew, not moved as they were.
TEST_F(DebtWindow, AWheelScrollDrawsEveryPlusInViewAnew)
{
    // Forty parties, named with two-digit numbers, make the master grid scroll.
    for (int i = 0; i < 40; ++i)
        sale(QStringLiteral("客户%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("2024-01-01"), 10 + i, 0, 10 + i);
    TFrmKHqkhk w(CustomerDebtWindow(), db());
    w.FormShow();
    w.resize(900, 600);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    QHeaderView* marks = w.DBGridEh1->verticalHeader();
    ASSERT_GT(w.DBGridEh1->verticalScrollBar()->maximum(), 0);

    // Collects every region painted on the vertical header's viewport, where the "+" marks are
    // drawn. Returning false lets each paint go through.
    struct PaintLog : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } log;
    marks->viewport()->installEventFilter(&log);
    const QPointF at = w.DBGridEh1->viewport()->rect().center();
    // An angle delta of -120 is one wheel notch downward.
    QWheelEvent wheel(at, w.DBGridEh1->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.DBGridEh1->viewport(), &wheel);
    // The wait lets the paints queued by the scroll happen before the filter is removed.
    QTest::qWait(50);
    marks->viewport()->removeEventFilter(&log);
    ASSERT_GT(w.DBGridEh1->verticalScrollBar()->value(), 0);
    // One default row height at the bottom is taken as the footer and left out of the area that
    // must be repainted.
    const int footer = w.DBGridEh1->verticalHeader()->defaultSectionSize();
    const QRect rows(0, 0, marks->viewport()->width(), marks->viewport()->height() - footer);
    // Any part of the row area that was not repainted after the scroll fails the test.
    EXPECT_TRUE((QRegion(rows) - log.painted).isEmpty()) << "drawn: " << log.painted.boundingRect().top() << ".."
                                                         << log.painted.boundingRect().bottom();
}

// A click on a title sorts by it and leaves its mark alone: the preset marks,
// which claim an order nobody asked for, go.
TEST_F(DebtWindow, TitleClicksLeaveOneMarkOnEachGrid)
{
    sale(QStringLiteral("王"), QStringLiteral("2024-01-01"), 100, 0, 100);
    sale(QStringLiteral("王"), QStringLiteral("2024-01-05"), 50, 0, 50);
    sale(QStringLiteral("李"), QStringLiteral("2024-03-01"), 9, 0, 9);
    repayment(QStringLiteral("客户还款"), QStringLiteral("王"), QStringLiteral("2024-01-01"), 1);
    repayment(QStringLiteral("客户还款"), QStringLiteral("李"), QStringLiteral("2024-01-02"), 2);
    auto window = shown(CustomerDebtWindow());
    TFrmKHqkhk& w = *window;
    const auto marked = [](forms::DataGrid* g) {
        std::vector<std::pair<int, forms::SortMarker>> m;
        for (int pos = 0; pos < g->model()->columnCount(); ++pos)
            if (g->sortMarker(pos) != forms::SortMarker::None)
                m.emplace_back(pos, g->sortMarker(pos));
        return m;
    };
    using Marks = std::vector<std::pair<int, forms::SortMarker>>;
    const auto Up = forms::SortMarker::Up;
    const auto Down = forms::SortMarker::Down;

    // 王 owes 100 + 50 = 150 and 李 owes 9.
    ASSERT_EQ(w.DBGridEh1->model()->rowCount(), 2);
    ASSERT_EQ(marked(w.DBGridEh1), (Marks{{1, Down}}));
    clickTitle(w.DBGridEh1, 0);
    // Sorting by column 0 removes the preset mark on column 1 and marks only column 0.
    EXPECT_EQ(marked(w.DBGridEh1), (Marks{{0, Up}}));
    clickTitle(w.DBGridEh1, 3);
    clickTitle(w.DBGridEh1, 3);
    // A second click on the same title turns Up into Down. 王's 150 then sorts first.
    EXPECT_EQ(marked(w.DBGridEh1), (Marks{{3, Down}}));
    EXPECT_EQ(w.DBGridEh1->datasetModel()->cellText(0, 0), QStringLiteral("王"));

    // The detail rows of the first party.
    clickPlus(w, 0);
    ASSERT_EQ(w.DBGridEh2->model()->rowCount(), 2);
    ASSERT_EQ(marked(w.DBGridEh2), (Marks{{1, Down}}));
    clickTitle(w.DBGridEh2, 0);
    EXPECT_EQ(marked(w.DBGridEh2), (Marks{{0, Up}}));

    clickTab(w, 1);
    ASSERT_EQ(w.DBhkjl->model()->rowCount(), 2);
    // The history grid's preset mark is on column 2.
    ASSERT_EQ(marked(w.DBhkjl), (Marks{{2, Down}}));
    clickTitle(w.DBhkjl, 3);
    EXPECT_EQ(marked(w.DBhkjl), (Marks{{3, Up}}));
}

// Parties in pinyin order wherever they are listed for a debt, whatever the
// process locale: the repayment window's party list, the statistics' master
// rows and their two party filters.
TEST_F(DebtWindow, PartiesAreListedInPinyinOrder)
{
    const QStringList entered{"张三超市", "李四小卖部", "王五", "赵六"};
    // The expected order, by the pinyin of each name's first character.
    const QStringList pinyin{"李四小卖部", "王五", "张三超市", "赵六"};
    // A desktop set to another language must not change the order.
    const QLocale before;
    // The default locale is switched to US English, and the restore object puts the previous
    // default back when it goes out of scope, even after a failed ASSERT.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Restore {
        QLocale locale;
        ~Restore() { QLocale::setDefault(locale); }
    } restore{before};
    for (const bool supplier : {false, true}) {
        SCOPED_TRACE(supplier ? "suppliers" : "customers");
        // All three tables are emptied so each kind starts from only the four parties.
        db().execute(QStringLiteral("delete from ypck"));
        db().execute(QStringLiteral("delete from yprk"));
        db().execute(QStringLiteral("delete from hkjl"));
        for (const QString& party : entered) {
            db().execute(supplier ? QStringLiteral("insert into yprk (供货商,入库日期,商品名称,合计,已付金额,欠款金额) "
                                                   "values (?,'2024-01-01','笔',10,0,10)")
                                  : QStringLiteral("insert into ypck (客户,出库日期,商品名称,合计,已付金额,欠款金额) "
                                                   "values (?,'2024-01-01','笔',10,0,10)"),
                         {party});
            repayment(supplier ? QStringLiteral("还供货商款") : QStringLiteral("客户还款"), party,
                      QStringLiteral("2024-02-01"), 1);
        }

        // The repayment window's party list is checked too, in supplier mode for the second pass.
        TFrmHK repay(db());
        repay.IsSupplierMode = supplier;
        repay.FormShow();
        EXPECT_EQ(repay.hykh->items().toList(), pinyin);

        TFrmKHqkhk w(supplier ? SupplierDebtWindow() : CustomerDebtWindow(), db());
        w.FormShow();
        QStringList master;
        for (int r = 0; r < w.ADOQMS.recordCount(); ++r)
            master << w.ADOQMS.text(r, 0);
        EXPECT_EQ(master, pinyin);
        // Opening the debt query panel fills its party filter; the next call fills the history
        // query panel's filter.
        w.btnqkcxClick();
        EXPECT_EQ(w.Com_Kh1->items().toList(), pinyin);
        w.spSkinButton3Click();
        EXPECT_EQ(w.Com_Kh->items().toList(), pinyin);
    }
}

// Shown full width at 1366x768, the detail rows have room: the seller's name
// and the product show whole.
TEST_F(DebtWindow, DetailColumnsShowWholeWhereTheWindowHasRoom)
{
    db().execute(QStringLiteral("insert into ypck (客户,出库日期,商品名称,合计,已付金额,欠款金额,出库人) "
                                "values ('滨江五金店','2024-01-01','德恒奶油夹心饼干家庭装',100,0,100,'超级用户甲乙')"));
    TFrmKHqkhk w(CustomerDebtWindow(), db());
    // Unlike the other tests, this window is shown before FormShow fills it.
    w.resize(1366, 740);
    w.show();
    w.FormShow();
    emit w.DBGridEh1->verticalHeader()->sectionClicked(0);
    QApplication::processEvents();
    forms::DataGrid* g = w.DBGridEh2;
    ASSERT_EQ(g->model()->rowCount(), 1);
    // The margin is the focus frame's horizontal margin plus one on each side, so a section must
    // be at least the text's advance plus twice that.
    const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
    for (const char* field : {"出货人", "商品名称", "客户"}) {
        const int pos = w.adoqMX.fieldIndex(QString::fromUtf8(field));
        ASSERT_GE(pos, 0) << field;
        const QString text = w.adoqMX.text(0, pos);
        EXPECT_GE(g->horizontalHeader()->sectionSize(pos), g->fontMetrics().horizontalAdvance(text) + 2 * margin)
            << field << " " << text.toStdString();
    }
}

TEST_F(DebtWindow, DebtQueryFiltersByPeriodAndPartyAndRefusesABadMonth)
{
    // The purchase row from 2019 only adds a year to the year lists.
    sale(QStringLiteral("王五"), QStringLiteral("2023-12-31"), 10, 0, 10);
    sale(QStringLiteral("王五"), QStringLiteral("2024-01-01"), 20, 0, 20);
    sale(QStringLiteral("李四"), QStringLiteral("2024-01-02"), 40, 0, 40);
    db().execute(QStringLiteral("insert into yprk (供货商,入库日期,欠款金额) values ('厂','2019-05-01',1)"));
    auto window = shown(CustomerDebtWindow());
    TFrmKHqkhk& w = *window;
    clickButton(w.spSkinButton10);
    EXPECT_TRUE(w.plqkcx->isVisible());
    // The query panel's party list holds the two customers.
    EXPECT_EQ(w.Com_Kh1->items().toList().size(), 2);
    chooseRadio(w.RB_SeltimeType1, 1);  // 按月查询
    // The month kind's year box spans the sales and purchase years.
    EXPECT_EQ(w.period1->yearBox->items().toList(),
              (QStringList{QStringLiteral("2019"), QStringLiteral("2023"), QStringLiteral("2024")}));
    w.period1->periodList->setText(QStringLiteral("1"));
    w.period1->yearBox->setText(QStringLiteral("2024"));
    // The surrounding spaces are trimmed and 王 matches 王五 as part of the name.
    w.Com_Kh1->setText(QStringLiteral(" 王 "));
    clickButton(w.But_find1);
    EXPECT_FALSE(w.plqkcx->isVisible());
    ASSERT_EQ(w.ADOQMS.recordCount(), 1);
    // January 2024 leaves only 王五's 20; his 31 December sale stays out.
    EXPECT_DOUBLE_EQ(w.ADOQMS.number(0, 3), 20);
    // The detail dataset also holds only that January row.
    EXPECT_EQ(w.adoqMX.recordCount(), 1);

    // The year kind lists the purchase years, as it always did.
    clickButton(w.spSkinButton10);
    chooseRadio(w.RB_SeltimeType1, 2);
    // The year kind offers only 2019, the purchase year.
    EXPECT_EQ(w.period1->periodList->items().toList(), QStringList{QStringLiteral("2019")});

    chooseRadio(w.RB_SeltimeType1, 1);
    // A month that is not a number is refused with PeriodSelector's message.
    w.period1->periodList->setText(QStringLiteral("一月"));
    clickButton(w.But_find1);
    EXPECT_EQ(lastMessage(*script), PeriodSelector::BadMonth);
    EXPECT_EQ(w.ADOQMS.recordCount(), 1);  // the list shown stays

    // 全部欠款记录, in the panel and above the list, lists every party again; 取消 closes the panel.
    clickButton(w.spSkinButton4);
    EXPECT_EQ(w.ADOQMS.recordCount(), 2);
    clickButton(w.spSkinButton1);
    EXPECT_FALSE(w.plqkcx->isVisible());
    clickButton(w.spSkinButton10);
    w.period1->periodList->setText(QStringLiteral("1"));
    clickButton(w.But_find1);
    ASSERT_EQ(w.ADOQMS.recordCount(), 1);
    clickButton(w.btqbhyqk);
    EXPECT_EQ(w.ADOQMS.recordCount(), 2);
}

TEST_F(DebtWindow, DebtReportPrintsEveryMasterRowWithItsRowsOrNamesTheMissingTemplate)
{
    sale(QStringLiteral("王"), QStringLiteral("2024-01-01"), 100, 0, 100);
    sale(QStringLiteral("王"), QStringLiteral("2024-01-05"), 50, 0, 50);
    sale(QStringLiteral("李"), QStringLiteral("2024-02-01"), 60, 20, 40);
    // Enough rows of a third party for several pages.
    for (int i = 1; i <= 60; ++i)
        sale(QStringLiteral("张"), QStringLiteral("2024-03-01"), 1000 + i, 0, 1000 + i);
    auto window = shown(CustomerDebtWindow());
    TFrmKHqkhk& w = *window;

    report::ModalScript modal;
    // Without the template the button names the missing file, and no preview opens.
    clickButton(w.spSkinButton8);
    EXPECT_TRUE(lastMessage(*script).contains(QStringLiteral("KHQK.chm")));
    EXPECT_TRUE(modal.shown().isEmpty());

    using report::BandType;
    report::Template t;
    t.bands.push_back(rt::band(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 14,
                               {rt::memo(QStringLiteral("mcaption"), QStringLiteral("欠款报表")),
                                rt::memo(QStringLiteral("mcaption1"), QString(), QRectF(0, 6, 100, 6)),
                                rt::memo(QStringLiteral("mkdr"), QString(), QRectF(110, 6, 60, 6))}));
    t.bands.push_back(rt::band(BandType::MasterData, QStringLiteral("MasterData1"), 6,
                               {rt::memo(QStringLiteral("vParty"), QStringLiteral("[RMDBDataSet1.\"客户\"]"))},
                               QStringLiteral("RMDBDataSet1")));
    report::Band detail = rt::band(BandType::DetailData, QStringLiteral("DetailData1"), 6,
                                   {rt::memo(QStringLiteral("vDebt"), QStringLiteral("[RMDBDataSet2.\"欠款金额\"]"))},
                                   QStringLiteral("RMDBDataSet2"));
    // The master link joins the detail rows to the master row by the party column.
    detail.masterLink = QStringLiteral("客户=客户");
    t.bands.push_back(detail);
    ASSERT_TRUE(t.save(os::inProgramFolder(QStringLiteral("KHQK.chm")), nullptr));
    // The shop name and address written here appear in the report's title lines checked below.
    WriteSysString(QString::fromLatin1(sys::top1), QStringLiteral("甲商店"), QString());
    WriteSysString(QString::fromLatin1(sys::top3), QStringLiteral("文三路1号"), QString());

    // Only 王's rows are open in the window; the print has everyone's. It is
    // printed from the preview to a PDF file.
    clickPlus(w, w.ADOQMS.text(0, 0) == QStringLiteral("王") ? 0 : 1);
    ASSERT_EQ(w.DBGridEh2->model()->rowCount(), 2);
    const QString pdf = dir.filePath(QStringLiteral("debts.pdf"));
    QStringList texts;
    int pages = 0;
    // The two handlers answer the modal dialogs in the order they open: first the preview, then
    // the print dialog.
    modal.then([&](QDialog* d) {
        auto* p = qobject_cast<report::ReportPreview*>(d);
        EXPECT_NE(p, nullptr);
        if (!p)
            return int(QDialog::Rejected);
        pages = p->prepared()->pageCount();
        for (int i = 0; i < pages; ++i)
            texts << p->prepared()->page(i).texts();
        // The print button opens the print dialog while this handler still runs, so the second
        // handler answers it.
        clickButton(p->btnPrint);  // the print dialog is the next window
        return int(QDialog::Accepted);
    });
    modal.then([&pdf](QDialog* d) {
        auto* dlg = qobject_cast<QPrintDialog*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        // Printing to a PDF file lets the test read the printed pages back.
        dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
        dlg->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    clickButton(w.spSkinButton8);
    EXPECT_EQ(modal.shown(), (QStringList{QStringLiteral("ReportPreview"), QStringLiteral("PrintDialog")}));
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.mid(0, 3), (QStringList{QStringLiteral("甲商店销售出货应收（欠款）报表"),
                                            QStringLiteral(" 地址：文三路1号"), QStringLiteral("开单人：小张")}));
    EXPECT_GT(pages, 1);

    // The printed file: every page, every party and every row.
    QString error;
    // The PDF must have as many pages as the preview prepared.
    EXPECT_EQ(testpdf::pdfPageCount(pdf, &error), pages) << error.toStdString();
    const QString text = testpdf::pdfText(pdf, false, &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();
    for (const char* shown : {"甲商店销售出货应收（欠款）报表", "地址：文三路1号", "开单人：小张", "王", "李", "张", "100", "50", "40"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
    // Splitting on whitespace checks each figure as a whole word, so 1001 cannot pass as part of
    // 10010.
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (int i = 1; i <= 60; ++i)
        EXPECT_TRUE(words.contains(QString::number(1000 + i))) << 1000 + i;
    // Printing leaves the window's open detail panel as it was.
    EXPECT_EQ(w.DBGridEh2->model()->rowCount(), 2);  // the panel still shows 王's rows
}

// ------------------------------------------------------------------ history tab

TEST_F(DebtWindow, HistoryDeleteRemovesExactlyTheRowsSelectedInTheListShown)
{
    const qint64 a = repayment(QStringLiteral("客户还款"), QStringLiteral("王"), QStringLiteral("2024-01-01"), 1);
    const qint64 b = repayment(QStringLiteral("客户还款"), QStringLiteral("李"), QStringLiteral("2024-01-02"), 2);
    const qint64 c = repayment(QStringLiteral("客户还款"), QStringLiteral("王"), QStringLiteral("2024-01-03"), 3);
    const qint64 s = repayment(QStringLiteral("还供货商款"), QStringLiteral("厂"), QStringLiteral("2024-01-03"), 4);
    sale(QStringLiteral("王"), QStringLiteral("2024-01-01"), 10, 4, 6);
    auto window = shown(CustomerDebtWindow());
    TFrmKHqkhk& w = *window;
    clickTab(w, 1);  // the tab's show lists every repayment of the kind
    // Only the three customer-kind repayments are listed, with a footer of 1 + 2 + 3 = 6.
    ASSERT_EQ(w.DBhkjl->model()->rowCount(), 3);
    EXPECT_EQ(w.DBhkjl->footerText(1), QStringLiteral("合计"));
    EXPECT_EQ(w.DBhkjl->footerText(3), QStringLiteral("6"));
    EXPECT_EQ(w.DBhkjl->sortMarker(2), forms::SortMarker::Down);
    // Column 0 is hidden.
    EXPECT_TRUE(w.DBhkjl->isColumnHidden(0));

    // Nothing clicked yet.
    clickButton(w.BTNSCHKJL);
    EXPECT_EQ(lastMessage(*script), QStringLiteral("请指定要删除的记录。"));

    // A click, then a new query: the old choice is gone with the old list.
    clickCell(w.DBhkjl, 0, 1);
    // spSkinButton3 opens the history query panel.
    clickButton(w.spSkinButton3);
    EXPECT_TRUE(w.plhkjl->isVisible());
    EXPECT_EQ(w.Com_Kh->items().toList().size(), 2);
    // The period's kinds show their boxes; 所有时间 shows none.
    chooseRadio(w.RB_SeltimeType, 1);
    EXPECT_TRUE(w.period2->yearBox->isVisible());
    chooseRadio(w.RB_SeltimeType, 4);
    EXPECT_FALSE(w.period2->yearBox->isVisible());
    w.Com_Kh->setText(QStringLiteral("王"));
    // 王's two repayments remain, and the earlier click is gone together with the old list.
    clickButton(w.btnczcx);
    EXPECT_FALSE(w.plhkjl->isVisible());
    ASSERT_EQ(w.DBhkjl->model()->rowCount(), 2);
    EXPECT_TRUE(w.selectedRepaymentId().isEmpty());
    EXPECT_EQ(w.DBhkjl->selectedRowCount(), 0);
    clickButton(w.BTNSCHKJL);
    EXPECT_EQ(lastMessage(*script), QStringLiteral("请指定要删除的记录。"));
    EXPECT_EQ(repaymentIds(), (QList<qint64>{a, b, c, s}));

    // 全部还款记录, above the list and in the panel, lists all again; 取消 only closes the panel.
    clickButton(w.BTNXFALL);
    ASSERT_EQ(w.DBhkjl->model()->rowCount(), 3);
    clickButton(w.spSkinButton3);
    clickButton(w.btnczcx);
    ASSERT_EQ(w.DBhkjl->model()->rowCount(), 2);
    clickButton(w.spSkinButton3);
    // BtnCZALLCX lists all and closes the panel; blhkcxqx only closes it.
    clickButton(w.BtnCZALLCX);
    EXPECT_FALSE(w.plhkjl->isVisible());
    ASSERT_EQ(w.DBhkjl->model()->rowCount(), 3);
    clickButton(w.spSkinButton3);
    clickButton(w.blhkcxqx);
    EXPECT_FALSE(w.plhkjl->isVisible());
    EXPECT_EQ(w.DBhkjl->model()->rowCount(), 3);

    // Two rows chosen, No keeps them, Yes deletes exactly them.
    clickCell(w.DBhkjl, 0, 1);
    clickCell(w.DBhkjl, 2, 1, Qt::ControlModifier);
    clickButton(w.BTNSCHKJL);
    // The first click only asks the question. Nothing is deleted until the script answers Yes.
    EXPECT_EQ(lastMessage(*script), QStringLiteral("您确定要删除选中的这2条记录吗？！"));
    EXPECT_EQ(repaymentIds(), (QList<qint64>{a, b, c, s}));
    script->answer(forms::Reply::Yes);
    clickButton(w.BTNSCHKJL);
    // c and a are deleted, leaving b and the supplier's s. b's 2 becomes the footer.
    EXPECT_EQ(repaymentIds(), (QList<qint64>{b, s}));
    EXPECT_EQ(w.DBhkjl->model()->rowCount(), 1);
    EXPECT_EQ(w.DBhkjl->footerText(3), QStringLiteral("2"));
    EXPECT_TRUE(w.selectedRepaymentId().isEmpty());
    // The debts those repayments paid stay as they were.
    jet::Dataset q(&db());
    q.setSql(QStringLiteral("select 欠款金额 from ypck"));
    q.open();
    // The sale's debt of 6 is unchanged by deleting its repayments.
    EXPECT_DOUBLE_EQ(q.number(0, 0), 6);

    // One row: the single question.
    clickCell(w.DBhkjl, 0, 1);
    clickButton(w.BTNSCHKJL);
    EXPECT_EQ(lastMessage(*script), QStringLiteral("您确定要删除这条记录吗？！"));
}

TEST_F(DebtWindow, WithoutTheEditRightDeleteIsRefusedAndTheButtonStaysOff)
{
    repayment(QStringLiteral("还供货商款"), QStringLiteral("厂"), QStringLiteral("2024-01-03"), 4);
    TFrmKHqkhk w(SupplierDebtWindow(), db());
    // The right is set before FormShow, as the entries do it.
    w.NoDeleteRight = true;
    w.FormShow();
    w.show();
    clickTab(w, 1);
    clickCell(w.DBhkjl, 0, 1);
    clickButton(w.BTNSCHKJL);
    EXPECT_EQ(lastMessage(*script), QStringLiteral("您无此权限。"));
    // The refusal leaves the button disabled, and the second FormShow does not turn it back on.
    EXPECT_FALSE(w.BTNSCHKJL->isEnabled());
    EXPECT_EQ(repaymentIds().size(), 1);
    w.FormShow();
    EXPECT_FALSE(w.BTNSCHKJL->isEnabled());
}

TEST_F(DebtWindow, HistoryPrintsWithTheKindsTitleAndBothListsExport)
{
    repayment(QStringLiteral("还供货商款"), QStringLiteral("厂"), QStringLiteral("2024-01-03"), 4);
    repayment(QStringLiteral("客户还款"), QStringLiteral("王"), QStringLiteral("2024-01-02"), 7);
    sale(QStringLiteral("王"), QStringLiteral("2024-01-01"), 10, 0, 10);
    struct Kind {
        const DebtWindowKind* kind;
        const char* party;
        const char* other;
    };
    // Each kind prints its own repayments only: 王 for customers, 厂 for suppliers.
    for (const Kind& k : {Kind{&CustomerDebtWindow(), "王", "厂"}, Kind{&SupplierDebtWindow(), "厂", "王"}}) {
        SCOPED_TRACE(k.kind->objectName.toStdString());
        auto window = shown(*k.kind);
        TFrmKHqkhk& w = *window;
        clickTab(w, 1);
        gridprint::PreviewScript prints;
        clickButton(w.btxfprint);
        ASSERT_EQ(prints.shown().size(), 1u);
        // The preview is handed the window's own grid printer, which then writes the PDF directly.
        EXPECT_EQ(prints.last().printer, w.PrintDBGridEh1);
        const QString pdf = dir.filePath(QStringLiteral("history.pdf"));
        ASSERT_TRUE(w.PrintDBGridEh1->writePdf(pdf));
        QString error;
        const QString text = testpdf::pdfText(pdf, false, &error);
        ASSERT_FALSE(text.isEmpty()) << error.toStdString();
        EXPECT_TRUE(text.contains(k.kind->historyTitle)) << text.toStdString();
        // The print date comes from the fixture's clock.
        EXPECT_TRUE(text.contains(QStringLiteral("打印日期:2024-06-03"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(k.party))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(k.other))) << text.toStdString();
    }

    // The catcher records the files the exports open instead of opening them.
    UrlCatcher opened;
    auto window = shown(CustomerDebtWindow());
    TFrmKHqkhk& w = *window;
    const QString debtFile = dir.filePath(QStringLiteral("debts.xlsx"));
    const QString historyFile = dir.filePath(QStringLiteral("history.xlsx"));
    // The file answers are used in order: first the debt export, then the history export.
    script->answerFile(debtFile);
    script->answerFile(historyFile);
    clickButton(w.spSkinButton6);
    clickTab(w, 1);
    clickButton(w.btxfexcel);
    EXPECT_EQ(opened.urls.size(), 2);
    const struct {
        QString file;
        QString title;
        const char* figure;
    } books[] = {{debtFile, CustomerDebtWindow().titleWord, "10"}, {historyFile, QStringLiteral("还款记录"), "7"}};
    for (const auto& b : books) {
        excel::SheetData sheet;
        QString error;
        ASSERT_TRUE(excel::readFirstSheet(b.file, &sheet, &error)) << error.toStdString();
        // Cell (1, 2) holds the sheet's title.
        EXPECT_EQ(sheet.text(1, 2), b.title);
        QStringList cells;
        for (int r = sheet.firstRow(); r <= sheet.lastRow(); ++r)
            for (int c = sheet.firstColumn(); c <= sheet.lastColumn(); ++c)
                cells << sheet.text(r, c);
        EXPECT_TRUE(cells.contains(QStringLiteral("王"))) << cells.join('|').toStdString();
        // The debt book shows 王's 10 owed and the history book his 7 repaid. 厂's repayment, which
        // is of the other kind, appears in neither.
        EXPECT_TRUE(cells.contains(QString::fromUtf8(b.figure))) << cells.join('|').toStdString();
        EXPECT_FALSE(cells.contains(QStringLiteral("厂"))) << cells.join('|').toStdString();
    }
}

}  // namespace
