// The four sales statistics tabs on a page host of their own: entries and
// rights, the period lists, the grid's columns and footers, the charts and
// their display modes, the settings, refused periods, failed statistics, the
// left bar and the title sort.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>

#include <memory>

#include "accounts/stats/amountpages.h"
#include "accounts/stats/sharepages.h"
#include "panels/periodselector.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/skincontrols.h"
#include "platform/os/inifile.h"
#include "shop/clock.h"
#include "shop/navhint.h"
#include "platform/excel/sheetreader.h"
#include "tests/common/controls.h"
#include "tests/common/gridclicks.h"
#include "tests/common/shopdb_fixture.h"
#include "platform/gridprint/gridprint.h"
#include "tests/common/testhost.h"
#include "tests/common/urlcatcher.h"
#include "tests/excel/workbookfiles.h"
#include "tests/os/waituntil.h"

namespace {

// A host whose activate brings the sheet up, as the frame's page control does.
class StackHost : public TestHost {
public:
    using TestHost::TestHost;
    // The base class's activate runs first and only then does the stack switch, so the page behind
    // `sheet` is in front when control returns; the tests compare `stack->currentWidget()` with
    // `sheet(...)` after `host->run`, and that check relies on this switch.
    void activate(QWidget* sheet) override
    {
        TestHost::activate(sheet);
        // `stack` is null until SetUp assigns it, so this line can be reached only after SetUp has
        // connected the host to the stack.
        stack->setCurrentWidget(sheet);
    }
    // Not owned: the fixture's unique_ptr owns the stacked widget and TearDown drops it before the
    // host.
    QStackedWidget* stack = nullptr;
};

// Builds a stacked widget holding a plain `other` page and four named sheets, one statistics page
// object on each sheet, and a StackHost over the test database with the statistics right granted.
// Each test then drives the tabs through `host->run` and reads the shared list, the grids and the
// charts.
class StatsPages : public ShopDbTest {
protected:
    void SetUp() override
    {
        ShopDbTest::SetUp();
        // Records the messages and dialogs the pages raise; tests read them through `texts()` and
        // `shown()` and clear them between cases.
        script = std::make_unique<forms::DialogScript>();
        // With the date fixed at 12 June 2014, every tab defaults to year 2014 and month 6, which
        // is why the June figures of shopFixture are the ones shown first.
        shop::setClock([] { return QDate(2014, 6, 12); });
        host = std::make_unique<StackHost>(db());
        // Granted by default so entries open their tab; the entries test turns it off to see the
        // refusal.
        host->shop.rights.statright = true;
        stack = std::make_unique<QStackedWidget>();
        stack->resize(1200, 700);
        host->stack = stack.get();
        // A page that is no statistics tab: switching the stack to it is how a test leaves a tab,
        // which is when a tab writes its display settings. `addWidget` makes the stack its owner.
        other = new QWidget;
        stack->addWidget(other);
        // The order is monthly, daily, employee, customer; `sheet()` finds each one again by these
        // object names.
        for (const char* name : {"spSkinTabSheet6", "spSkinTabSheet10", "spSkinTabSheet5", "spSkinTabSheet9"}) {
            auto* s = new QWidget;
            s->setObjectName(QString::fromLatin1(name));
            stack->addWidget(s);
        }
        // The pages are built only after their sheets are inside the stack, because `sheet()`
        // looks them up through the stack and would return null before that.
        month = new MonthSalesPage(*host, sheet("spSkinTabSheet6"));
        day = new DaySalesPage(*host, sheet("spSkinTabSheet10"));
        staff = new StaffSalesPage(*host, sheet("spSkinTabSheet5"));
        customer = new CustomerSalesPage(*host, sheet("spSkinTabSheet9"));
    }
    // Runs in the reverse of SetUp's order: the stack and its sheets go first while the host the
    // pages were built with still exists, then the host, the dialog script and the fixed clock,
    // which an empty function resets, and the database last.
    void TearDown() override
    {
        stack.reset();
        host.reset();
        script.reset();
        shop::setClock({});
        ShopDbTest::TearDown();
    }

    // `findChild` searches all descendants and returns null for a name that is not there.
    QWidget* sheet(const char* name) const { return stack->findChild<QWidget*>(QString::fromLatin1(name)); }
    // The page control shown at 1366x768 and active, so the tabs' controls take clicks and keys.
    void showStack()
    {
        // At 1366x768 and active, so the clicks, picks and key presses of the helpers reach the
        // tabs' controls.
        stack->resize(1366, 768);
        stack->show();
        stack->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    }

    // Writes a sale straight into ypck under a single product. The unit price is total / qty, set
    // to 0 when qty is 0 so nothing divides by zero; the row counts as fully paid with no debt. A
    // negative quantity and total make a return: sell(-3, -15) stores a unit price of 5.
    static void sell(double qty, double total, const QString& date, const QString& customer = QStringLiteral("甲"),
                     const QString& seller = QStringLiteral("张三"))
    {
        db().execute(QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,已付金额,"
                                    "欠款金额,客户,出库人,出库日期) values ('类','品','规','A1',?,?,?,?,0,?,?,?)"),
                     {qty == 0 ? 0 : total / qty, qty, total, total, customer, seller, date});
    }
    // June 2014 and one sale in 2013.
    void shopFixture()
    {
        // The year 2014 sums to sales 75 (10 + 25 + 40), returns -15 and actual 60, and June alone
        // to sales 35 and actual 20; the 2013 sale gives a second year and a third seller and
        // customer.
        sell(2, 10, "2014-06-03", "甲", "张三");
        sell(-3, -15, "2014-06-03", "乙", "李四");
        // A null customer and seller: the employee list shows them as an empty first row, the
        // customer chart as 未知客户.
        sell(1, 25, "2014-06-20", QString(), QString());
        sell(1, 40, "2014-07-01", "甲", "张三");
        sell(1, 100, "2013-02-01", "丙", "王五");
    }

    // All four tabs run their statistic into this one dataset, so a check reads whatever tab ran
    // last.
    jet::Dataset& list() const { return host->shared.ADOQ; }
    // Returns an empty list while the dataset is inactive, as after a failed statistic.
    QStringList listColumn(int col) const
    {
        QStringList out;
        for (int r = 0; list().active() && r < list().recordCount(); ++r)
            out << list().text(r, col);
        return out;
    }
    static std::vector<int> active(const SaleChart* c)
    {
        std::vector<int> out;
        for (int s = 0; s < c->seriesCount(); ++s)
            if (c->isActive(s))
                out.push_back(s);
        return out;
    }
    static QStringList labels(const SaleChart* c, int series)
    {
        QStringList out;
        for (int p = 0; p < c->pointCount(series); ++p)
            out << c->label(series, p);
        return out;
    }
    static QString sysValue(const char* key)
    {
        return os::IniFile(SettingsPath()).readString(QStringLiteral("Sys"), QString::fromLatin1(key),
                                                      QStringLiteral("<none>"));
    }
    static void setSys(const char* key, const QString& value)
    {
        os::IniFile(SettingsPath()).writeString(QStringLiteral("Sys"), QString::fromLatin1(key), value);
    }
    int messages(const QString& text) const { return int(script->texts().count(text)); }

    std::unique_ptr<forms::DialogScript> script;
    std::unique_ptr<StackHost> host;
    std::unique_ptr<QStackedWidget> stack;
    QWidget* other = nullptr;
    MonthSalesPage* month = nullptr;
    DaySalesPage* day = nullptr;
    StaffSalesPage* staff = nullptr;
    CustomerSalesPage* customer = nullptr;
};

// ------------------------------------------------------------- entries

TEST_F(StatsPages, EntriesWriteTheirHintThenNeedTheStatisticsRight)
{
    // Each entry runs twice: without the right it writes its hint, shows one refusal and leaves
    // the stack on `other`; with the right it brings its sheet to the front and runs that tab's
    // statistic.
    shopFixture();
    const struct {
        Cmd handler;
        const QString& hint;
        const char* sheet;
        const char* firstField;
    } entries[] = {{Cmd::N1Click, NavHint::N1, "spSkinTabSheet6", "月份"},
                   {Cmd::NRXSTJClick, NavHint::NRXSTJ, "spSkinTabSheet10", "日"},
                   {Cmd::N2Click, NavHint::N2, "spSkinTabSheet5", "员工"},
                   {Cmd::NKHXSTJClick, NavHint::NKHXSTJ, "spSkinTabSheet9", "客户"}};
    for (const auto& e : entries) {
        SCOPED_TRACE(commandName(e.handler).toStdString());
        // Each round starts from the plain page so the stack checks show whether this entry moved
        // it.
        stack->setCurrentWidget(other);
        host->shop.rights.statright = false;
        script->clear();
        // The handler reports true even when it refuses.
        ASSERT_TRUE(host->run(e.handler));
        EXPECT_EQ(host->hint, e.hint);
        EXPECT_EQ(script->texts(), QStringList{QStringLiteral("对不起，您无此权限")});
        EXPECT_EQ(stack->currentWidget(), other);

        host->shop.rights.statright = true;
        // Cleared so the next check proves the second run wrote the hint again.
        host->hint.clear();
        host->run(e.handler);
        EXPECT_EQ(host->hint, e.hint);
        EXPECT_EQ(stack->currentWidget(), sheet(e.sheet));
        // The show ran the tab's statistic into the shared list.
        ASSERT_TRUE(list().active());
        // The first field name tells which statistic filled the shared list: 月份, 日, 员工 or 客户.
        EXPECT_EQ(list().fieldNames().value(0), QString::fromUtf8(e.firstField));
    }
}

// ------------------------------------------------------------- monthly

TEST_F(StatsPages, MonthlyTabShowsTheYearsMonthsWithFootersAndChart)
{
    shopFixture();
    host->run(Cmd::N1Click);
    // The years come from the sales, 2013 and 2014; the fixed clock picks 2014.
    EXPECT_EQ(month->Com_year->items().toList(), (QStringList{"2013", "2014"}));
    EXPECT_EQ(month->Com_year->text(), QStringLiteral("2014"));
    EXPECT_EQ(host->cleared, 1);

    forms::DataGrid* g = month->DBGridEh9;
    // Four columns: the month, then actual, sales and returns amounts, one row for each of the 12
    // months.
    ASSERT_EQ(g->datasetModel()->columnCount(), 4);
    EXPECT_EQ(listColumn(0).size(), 12);
    const int widths[] = {40, 80, 80, 80};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(g->columnWidth(c), widths[c]) << c;
    // The footers add the whole year: actual 60, sales 75, returns -15.
    EXPECT_EQ(g->footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(g->footerText(1), QStringLiteral("60"));
    EXPECT_EQ(g->footerText(2), QStringLiteral("75"));
    EXPECT_EQ(g->footerText(3), QStringLiteral("-15"));
    // June: sales 35, returns -15.
    EXPECT_EQ(listColumn(1)[5], QStringLiteral("20"));

    // Six series of 12 points: series item * 3 + amount, where item 0 is bars, item 1 is lines and
    // amount counts 0 actual, 1 sales, 2 returns.
    SaleChart* c = month->Chart1;
    EXPECT_EQ(c->title(), QStringLiteral("2014年各月销售额统计"));
    for (int s = 0; s < 6; ++s)
        ASSERT_EQ(c->pointCount(s), 12) << s;
    EXPECT_EQ(c->label(0, 0), QStringLiteral("1月"));
    EXPECT_EQ(c->label(5, 11), QStringLiteral("12月"));
    // June's actual 20 as a bar, June's sales 35 as a line (series 4), June's returns -15 as a bar
    // (series 2).
    EXPECT_EQ(c->value(0, 5), 20);
    EXPECT_EQ(c->value(4, 5), 35);
    EXPECT_EQ(c->value(2, 5), -15);
    EXPECT_EQ(active(c), std::vector<int>{0});  // the defaults: bars of 实际销售金额

    // Another year from the combo: Jet's empty months, no footers without rows elsewhere.
    showStack();
    // Picking 2013 runs the statistic again; its February sale of 100 is series 1, sales as bars.
    pickComboItem(month->Com_year, QStringLiteral("2013"));
    EXPECT_EQ(c->title(), QStringLiteral("2013年各月销售额统计"));
    EXPECT_EQ(c->value(1, 1), 100);
}

TEST_F(StatsPages, WithoutAnySaleTheMonthlyAndDailyTabsStayEmpty)
{
    // With no sale at all the monthly list has no rows, not twelve empty months, so no footer and
    // no shown series; the year still follows the clock, and no message appears.
    host->run(Cmd::N1Click);
    EXPECT_EQ(list().recordCount(), 0);
    EXPECT_FALSE(month->DBGridEh9->footerShown());
    EXPECT_TRUE(month->Chart1->shownSeries().empty());
    EXPECT_EQ(month->Com_year->text(), QStringLiteral("2014"));
    host->run(Cmd::NRXSTJClick);
    EXPECT_EQ(list().recordCount(), 0);
    EXPECT_EQ(day->Chart4->pointCount(0), 0);
    EXPECT_TRUE(script->texts().isEmpty());
}

TEST_F(StatsPages, DisplayModeShowsTheBarsOrLinesOfTheTickedAmounts)
{
    // Each case: the mode radio item, the three amount boxes, and the series shown, which is item
    // * 3 plus each ticked box's index; {1, {true, false, false}} gives {3}.
    const struct {
        int item;
        std::array<bool, 3> ticks;
        std::vector<int> shown;
    } cases[] = {
        {0, {true, false, false}, {0}},  {1, {true, false, false}, {3}}, {0, {true, true, true}, {0, 1, 2}},
        {1, {false, true, true}, {4, 5}}, {0, {false, false, false}, {}}, {1, {false, false, false}, {}},
        {0, {false, false, true}, {2}},
    };
    shopFixture();
    showStack();
    for (AmountStatPage* page : std::initializer_list<AmountStatPage*>{month, day}) {
        host->run(page == month ? Cmd::N1Click : Cmd::NRXSTJClick);
        for (const auto& c : cases) {
            std::array<bool, 6> want{};
            for (int s : c.shown)
                want[size_t(s)] = true;
            // The pure mapping from mode and ticks to the six series must agree with what the
            // chart shows below.
            EXPECT_EQ(DisplayedSeries(c.item, c.ticks), want);
            // The boxes set quietly, then a click on the mode applies them.
            for (int i = 0; i < 3; ++i)
                page->contentChecks[i]->setChecked(c.ticks[size_t(i)]);
            // Puts the radio on the other item first, so choosing `c.item` is a change that
            // applies the ticks just set.
            page->modeRadio->setItemIndex(1 - c.item);
            chooseRadio(page->modeRadio, c.item);
            EXPECT_EQ(active(page->chart), c.shown) << "item " << c.item;
        }
        // A click on a content box applies the mode at once (the last case ticked the third).
        page->modeRadio->setItemIndex(1);
        tickCheck(page->contentChecks[1]);
        EXPECT_EQ(active(page->chart), (std::vector<int>{4, 5}));
    }
}

// The monthly tab reads XSFS (mode) and XSNR1 to XSNR3 (the amount boxes) when shown and writes
// them only when the stack leaves the page.
TEST_F(StatsPages, DisplaySettingsAreReadAtShowAndWrittenWhenThePageIsLeft)
{
    shopFixture();
    // XSNR2 is never written, and the page treats it as unticked: lines mode with only returns
    // ticked shows series 5.
    setSys("XSFS", QStringLiteral("1"));
    setSys("XSNR1", QStringLiteral("0"));
    setSys("XSNR3", QStringLiteral("1"));
    host->run(Cmd::N1Click);
    EXPECT_EQ(month->RBXSFS->itemIndex(), 1);
    EXPECT_EQ(active(month->Chart1), std::vector<int>{5});

    // Changed on the page, yet the file keeps the old values until the page is left.
    month->RBXSFS->setItemIndex(0);
    month->contentChecks[1]->setChecked(true);
    EXPECT_EQ(sysValue("XSFS"), QStringLiteral("1"));  // nothing written while on the page
    // Leaving writes every key: mode 0 and the second box, now ticked.
    stack->setCurrentWidget(other);
    EXPECT_EQ(sysValue("XSFS"), QStringLiteral("0"));
    EXPECT_EQ(sysValue("XSNR2"), QStringLiteral("1"));
    EXPECT_EQ(sysValue("XSNR3"), QStringLiteral("1"));

    // Nothing ticked is stored as it is; the next show ticks the first amount.
    host->run(Cmd::N1Click);
    // All three boxes unticked are stored as "0" each; on the next show the first amount is
    // ticked, giving bars of the actual amount, series 0.
    for (QCheckBox* b : month->contentChecks)
        b->setChecked(false);
    stack->setCurrentWidget(other);
    EXPECT_EQ(sysValue("XSNR1"), QStringLiteral("0"));
    EXPECT_EQ(sysValue("XSNR2"), QStringLiteral("0"));
    host->run(Cmd::N1Click);
    EXPECT_TRUE(month->contentChecks[0]->isChecked());
    EXPECT_EQ(active(month->Chart1), std::vector<int>{0});

    // Without a settings file every key of the tab is written.
    host->run(Cmd::NRXSTJClick);
    // The daily tab is shown and left once, then the settings file is deleted, so the next leave
    // writes the daily keys, prefixed DAY, into a new file: bars mode and only the first amount.
    // The monthly keys stay absent because only the daily tab was left.
    stack->setCurrentWidget(other);
    QFile::remove(SettingsPath());
    host->run(Cmd::NRXSTJClick);
    stack->setCurrentWidget(other);
    EXPECT_EQ(sysValue("DAYXSFS"), QStringLiteral("0"));
    EXPECT_EQ(sysValue("DAYXSNR1"), QStringLiteral("1"));
    EXPECT_EQ(sysValue("DAYXSNR2"), QStringLiteral("0"));
    EXPECT_EQ(sysValue("DAYXSNR3"), QStringLiteral("0"));
    EXPECT_EQ(sysValue("XSFS"), QStringLiteral("<none>"));
}

// Moving the focus out of the daily page writes its settings while the daily sheet is still the
// one shown, so focus alone triggers the write.
TEST_F(StatsPages, TheFocusLeavingTheDailyPageStoresItsSettings)
{
    shopFixture();
    // A child of the stack but outside the daily page, to take the focus away from it.
    auto* outside = new QLineEdit(stack.get());
    outside->setObjectName(QStringLiteral("outside"));
    stack->show();
    stack->activateWindow();
    ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() == stack.get(); }));
    host->run(Cmd::NRXSTJClick);
    outside->show();
    outside->raise();
    // Lines mode chosen inside the page; with the focus still there, nothing is written yet.
    day->RBDAYXSFS->button(1)->click();
    day->RBDAYXSFS->button(1)->setFocus();
    ASSERT_TRUE(waitUntil([this] { return day->isAncestorOf(QApplication::focusWidget()); }));
    EXPECT_EQ(sysValue("DAYXSFS"), QStringLiteral("<none>"));
    // The focus moves to the line edit, and only then does DAYXSFS become "1".
    outside->setFocus();
    ASSERT_TRUE(waitUntil([outside] { return QApplication::focusWidget() == outside; }));
    EXPECT_EQ(sysValue("DAYXSFS"), QStringLiteral("1"));
    EXPECT_EQ(stack->currentWidget(), sheet("spSkinTabSheet10"));
}

// Each bad year text (letters, a quoted condition, a minus sign) shows only BadYear and leaves the
// query's parameters and the chart title as they were; an empty text shows nothing and runs
// nothing.
TEST_F(StatsPages, ABadYearIsRefusedBeforeAnyQueryAndAnEmptyOneWaits)
{
    shopFixture();
    host->run(Cmd::N1Click);
    const QVariantList params = list().params();
    for (const char* text : {"20x4", "2014' or '1'='1", "-2014"}) {
        script->clear();
        month->Com_year->setText(QString::fromUtf8(text));
        EXPECT_EQ(script->texts(), QStringList{PeriodSelector::BadYear}) << text;
        EXPECT_EQ(list().params(), params) << text;
        EXPECT_EQ(month->Chart1->title(), QStringLiteral("2014年各月销售额统计"));
    }
    // Empty text means the year is still being typed: no message and no query.
    script->clear();
    month->Com_year->setText(QString());
    EXPECT_TRUE(script->texts().isEmpty());
    EXPECT_EQ(list().params(), params);
}

// Renaming ypck makes the next statistic fail: one error box, the list inactive, no grid rows, no
// points in any of the six series and no title.
TEST_F(StatsPages, AFailedStatisticLeavesNoPointsBesideTheEmptyList)
{
    shopFixture();
    host->run(Cmd::N1Click);
    ASSERT_EQ(month->Chart1->pointCount(0), 12);
    // The monthly statistic reads ypck, so after the rename setting a year fails inside the query.
    db().execute(QStringLiteral("alter table ypck rename to ypck_old"));
    month->Com_year->setText(QStringLiteral("2013"));
    ASSERT_EQ(script->shown().size(), 1);
    EXPECT_EQ(script->shown()[0].kind, forms::DialogKind::ErrorBox);
    EXPECT_FALSE(list().active());
    EXPECT_EQ(month->DBGridEh9->datasetModel()->rowCount(), 0);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(month->Chart1->pointCount(s), 0);
    EXPECT_TRUE(month->Chart1->title().isEmpty());
}

// ------------------------------------------------------------- daily

TEST_F(StatsPages, DailyTabShowsTheMonthsDaysInTheirFormat)
{
    shopFixture();
    // Day 20 now holds 25 + 1.256 = 26.256, a third decimal the grid rounds to two.
    sell(1, 1.256, "2014-06-20");
    host->run(Cmd::NRXSTJClick);
    EXPECT_EQ(day->comdayyear->text(), QStringLiteral("2014"));
    EXPECT_EQ(day->comdaymonth->text(), QStringLiteral("6"));
    // One row for each of June's 30 days; row 19 is the 20th.
    EXPECT_EQ(list().recordCount(), 30);
    EXPECT_EQ(day->Chart4->title(), QStringLiteral("2014年6月各日销售额统计"));
    EXPECT_EQ(day->Chart4->label(0, 19), QStringLiteral("20日"));
    // 26.256 to 3 decimals, shown with at most 2.
    EXPECT_EQ(list().number(19, 1), 26.256);
    EXPECT_EQ(day->DBGridEh11->datasetModel()->cellText(19, 1), QStringLiteral("26.26"));
    // Column 2 adds the sales: 10 + 26.256 = 36.256, shown as 36.26; a day without sales shows 0.
    EXPECT_EQ(day->DBGridEh11->footerText(2), QStringLiteral("36.26"));
    EXPECT_EQ(day->DBGridEh11->datasetModel()->cellText(0, 1), QStringLiteral("0"));
    EXPECT_EQ(day->DBGridEh11->datasetModel()->cellText(19, 0), QStringLiteral("20"));

    // February of a leap year, picked from the list.
    showStack();
    // Typing the year runs nothing; picking the month from the list runs the statistic, and
    // February 2024 has 29 days.
    retypeText(day->comdayyear, QStringLiteral("2024"));
    EXPECT_EQ(list().recordCount(), 30);  // typing alone runs nothing
    pickComboItem(day->comdaymonth, QStringLiteral("2"));
    EXPECT_EQ(list().recordCount(), 29);
    EXPECT_EQ(day->Chart4->title(), QStringLiteral("2024年2月各日销售额统计"));
}

// A day's amount of three decimals: its bar's mark reads as the list's cell,
// both rounded as a person rounds (134.275 -> 134.28, not the binary 134.27).
TEST_F(StatsPages, DailyChartMarksShowTheAmountsAsTheListDoes)
{
    // The 21st and 22nd are rows 20 and 21; 134.275 + 2.675 = 136.95 is the footer.
    sell(1, 134.275, "2014-06-21");
    sell(1, 2.675, "2014-06-22");
    host->run(Cmd::NRXSTJClick);
    day->Chart4->sync();
    EXPECT_EQ(list().number(20, 1), 134.275);
    EXPECT_EQ(day->DBGridEh11->datasetModel()->cellText(20, 1), QStringLiteral("134.28"));
    EXPECT_EQ(day->DBGridEh11->datasetModel()->cellText(21, 1), QStringLiteral("2.68"));
    // Both grid cells and chart marks show the amount rounded to two decimals, never the stored
    // three.
    EXPECT_EQ(day->DBGridEh11->footerText(1), QStringLiteral("136.95"));
    QStringList marks;
    for (const SaleChart::DrawnText& m : day->Chart4->valueMarks())
        marks << m.text;
    EXPECT_TRUE(marks.contains(QStringLiteral("134.28"))) << marks.join(u' ').toStdString();
    EXPECT_TRUE(marks.contains(QStringLiteral("2.68"))) << marks.join(u' ').toStdString();
    EXPECT_FALSE(marks.contains(QStringLiteral("134.275")));
}

// In each case one box is typed and the other picked; the pick runs the check. A month of 13, 0 or
// "6月" shows BadMonth, a year in Chinese numerals shows BadYear, an empty box shows nothing, and
// the query's parameters never change.
TEST_F(StatsPages, DailyTabRefusesAMonthOutsideTheYearAndWaitsForEmptyTexts)
{
    shopFixture();
    showStack();
    host->run(Cmd::NRXSTJClick);
    const QVariantList params = list().params();
    // One box typed, the other picked from its list: the pick runs the statistic.
    const struct {
        bool yearTyped;
        const char* year;
        const char* month;
        QString message;
    } cases[] = {{false, "2014", "13", PeriodSelector::BadMonth}, {false, "2014", "0", PeriodSelector::BadMonth},
                 {false, "2014", "6月", PeriodSelector::BadMonth}, {true, "二〇一四", "6", PeriodSelector::BadYear},
                 {true, "", "6", QString()},                       {false, "2014", "", QString()}};
    // The typed box goes first so the pick sees both texts.
    for (const auto& c : cases) {
        script->clear();
        if (c.yearTyped) {
            retypeText(day->comdayyear, QString::fromUtf8(c.year));
            pickComboItem(day->comdaymonth, QString::fromUtf8(c.month));
        } else {
            retypeText(day->comdaymonth, QString::fromUtf8(c.month));
            pickComboItem(day->comdayyear, QString::fromUtf8(c.year));
        }
        EXPECT_EQ(script->texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message}) << c.month;
        EXPECT_EQ(list().params(), params) << c.year << "-" << c.month;
    }
}

// ------------------------------------------------------------- employees and customers

TEST_F(StatsPages, EmployeeTabSharesThePeriodAndAllYearsMeansAllMonths)
{
    // The years add 所有年 and the months 12 entries plus 所有月份; the fixed clock chooses June.
    shopFixture();
    host->run(Cmd::N2Click);
    EXPECT_EQ(staff->Com_peryear->items().toList(), (QStringList{"2013", "2014", "所有年"}));
    EXPECT_EQ(staff->Com_permonth->items().count(), 13);
    EXPECT_EQ(staff->Com_permonth->items().at(12), QStringLiteral("所有月份"));
    EXPECT_EQ(staff->Com_permonth->text(), QStringLiteral("6"));
    // The empty seller first, then 李四 and 张三.
    EXPECT_EQ(listColumn(0), (QStringList{"", "李四", "张三"}));
    // Each seller's share of June's actual 20: 25 is 125.00%, -15 is -75.00%, 10 is 50.00%.
    EXPECT_EQ(listColumn(2), (QStringList{"125.00%", "-75.00%", "50.00%"}));
    EXPECT_EQ(staff->DBGridEh8->footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(staff->DBGridEh8->footerText(1), QStringLiteral("20"));
    EXPECT_EQ(staff->DBGridEh8->columnWidth(2), 100);
    EXPECT_EQ(staff->Chart2->title(), QStringLiteral("2014年6月各员工销售成绩统计"));
    EXPECT_EQ(labels(staff->Chart2, 0), (QStringList{"", "李四", "张三"}));

    showStack();
    // All years forces all months and disables the month box; the list adds 王五 from 2013.
    pickComboItem(staff->Com_peryear, QStringLiteral("所有年"));
    EXPECT_EQ(staff->Com_permonth->text(), QStringLiteral("所有月份"));
    EXPECT_FALSE(staff->Com_permonth->isEnabled());
    EXPECT_EQ(staff->Chart2->title(), QStringLiteral("所有年年所有月份各员工销售成绩统计"));
    EXPECT_EQ(listColumn(0), (QStringList{"", "李四", "王五", "张三"}));

    pickComboItem(staff->Com_peryear, QStringLiteral("2014"));
    EXPECT_TRUE(staff->Com_permonth->isEnabled());
    EXPECT_EQ(staff->Chart2->title(), QStringLiteral("2014年所有月份各员工销售成绩统计"));
    // 2014 over all months: 张三 has 10 + 40 = 50.
    EXPECT_EQ(listColumn(1), (QStringList{"25", "-15", "50"}));
    EXPECT_TRUE(script->texts().isEmpty());

    // With the month box enabled again, a typed 13 is refused.
    retypeText(staff->Com_permonth, QStringLiteral("13"));
    EXPECT_EQ(script->texts(), QStringList{PeriodSelector::BadMonth});
}

// The list keeps the empty customer as "", while the chart labels it 未知客户; both series carry the
// same labels.
TEST_F(StatsPages, CustomerChartNamesTheUnknownCustomerAndSwitchesBarsAndPie)
{
    shopFixture();
    host->run(Cmd::NKHXSTJClick);
    EXPECT_EQ(customer->Chart3->title(), QStringLiteral("2014年6月客户销售统计"));
    EXPECT_EQ(listColumn(0), (QStringList{"", "甲", "乙"}));
    EXPECT_EQ(labels(customer->Chart3, 0), (QStringList{"未知客户", "甲", "乙"}));
    EXPECT_EQ(labels(customer->Chart3, 1), labels(customer->Chart3, 0));
    EXPECT_EQ(customer->SBKhxstjxsfs->itemIndex(), 0);
    // Mode 0 shows series 1 (bars), mode 1 series 0 (the pie).
    EXPECT_EQ(active(customer->Chart3), std::vector<int>{1});
    showStack();
    chooseRadio(customer->SBKhxstjxsfs, 1);
    EXPECT_EQ(active(customer->Chart3), std::vector<int>{0});

    // All years adds 丙, giving four points, and the chart stays in pie mode after the new
    // statistic.
    pickComboItem(customer->comkhtjyear, QStringLiteral("所有年"));
    EXPECT_EQ(customer->Chart3->title(), QStringLiteral("所有年年所有月份客户销售统计"));
    EXPECT_EQ(customer->Chart3->pointCount(0), 4);
    EXPECT_EQ(active(customer->Chart3), std::vector<int>{0});  // the statistic keeps the chosen mode
}

// Bars mode with all three amounts ticked is one bar series with three sets in blue, yellow and
// red; lines mode is three line series in the same colours.
TEST_F(StatsPages, ChartsDrawTheShownSeriesInTheirColours)
{
    shopFixture();
    showStack();
    host->run(Cmd::N1Click);
    // Only unticked boxes are clicked, so no box is ticked off.
    for (QCheckBox* b : month->contentChecks)
        if (!b->isChecked())
            tickCheck(b);
    month->Chart1->sync();
    QChart* c = month->Chart1->chart();
    EXPECT_EQ(c->legend()->alignment(), Qt::AlignBottom);
    ASSERT_EQ(c->series().size(), 1);
    auto* bars = qobject_cast<QBarSeries*>(c->series()[0]);
    ASSERT_TRUE(bars);
    // 36 marks are 3 sets x 12 months.
    EXPECT_EQ(month->Chart1->valueMarks().size(), 36u);  // the chart draws the bars' marks itself
    const QList<QBarSet*> sets = bars->barSets();
    ASSERT_EQ(sets.size(), 3);
    const QColor colours[] = {Qt::blue, Qt::yellow, Qt::red};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sets[i]->label(), month->contentChecks[i]->text());
        EXPECT_EQ(sets[i]->color(), colours[i]);
        EXPECT_EQ(sets[i]->count(), 12);
    }
    // June's returns set holds -15.
    EXPECT_EQ(sets[2]->at(5), -15);

    month->RBXSFS->setItemIndex(1);
    month->Chart1->sync();
    ASSERT_EQ(c->series().size(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* line = qobject_cast<QLineSeries*>(c->series()[i]);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->color(), colours[i]);
        EXPECT_EQ(line->count(), 12);
    }

    // The customer chart draws its bars in RGB (0, 128, 0) and switches to a pie in mode 1.
    host->run(Cmd::NKHXSTJClick);
    customer->Chart3->sync();
    c = customer->Chart3->chart();
    ASSERT_EQ(c->series().size(), 1);
    auto* green = qobject_cast<QBarSeries*>(c->series()[0]);
    ASSERT_TRUE(green);
    EXPECT_EQ(green->barSets().value(0)->color(), QColor(0, 128, 0));
    customer->SBKhxstjxsfs->setItemIndex(1);
    customer->Chart3->sync();
    auto* pie = qobject_cast<QPieSeries*>(c->series().value(0));
    ASSERT_TRUE(pie);
    // 未知客户's 25 of June's actual 20 is 125.00%.
    ASSERT_EQ(pie->count(), 2);  // 乙's returns leave it below zero: no slice
    EXPECT_EQ(pie->slices()[0]->label(), QStringLiteral("未知客户 125.00%"));
    EXPECT_TRUE(pie->slices()[0]->isLabelVisible());
    EXPECT_NE(pie->slices()[0]->color(), pie->slices()[1]->color());
}

// The pies of the employee and customer tabs: each slice gives the share the
// list gives, and a row at or below zero has no slice, which the title says.
TEST_F(StatsPages, PieSlicesGiveTheListsShareAndLeaveOutRowsAtOrBelowZero)
{
    for (const char* who : {"刘洋", "陈静", "王芳", "张伟"}) {
        const QString name = QString::fromUtf8(who);
        // June's actual is 80 + 10 + 10 + 24 - 13 - 10 = 101, so 刘洋 is 80 / 101 = 79.21%, 张伟 24 /
        // 101 = 23.76%, 陈静 -3 / 101 = -2.97% and 王芳 0.00%.
        const double sold = name == QStringLiteral("刘洋") ? 80 : name == QStringLiteral("张伟") ? 24 : 10;
        sell(1, sold, "2014-06-03", name, name);
    }
    sell(-1, -13, "2014-06-04", QStringLiteral("陈静"), QStringLiteral("陈静"));  // returns above sales: -3
    sell(-1, -10, "2014-06-04", QStringLiteral("王芳"), QStringLiteral("王芳"));  // returns equal to sales: 0
    sell(1, 100, "2013-02-01", QStringLiteral("王五"), QStringLiteral("王五"));

    // The list keeps every row; the pie drops 陈静 and 王芳, and the chart's displayed title gains a
    // note with that count of 2, while `title()` stays without it.
    const struct {
        const char* what;
        const char* year;
        const char* month;
        QStringList list;    // the list's shares
        QStringList slices;  // the pie's labels
        const char* note;
    } cases[] = {
        {"returns above and equal to sales", "2014", "6",
         {"-2.97%", "79.21%", "0.00%", "23.76%"}, {"刘洋 79.21%", "张伟 23.76%"}, "（饼图不含金额为零或负数的2项）"},
        {"sales only", "2013", "2", {"100.00%"}, {"王五 100.00%"}, ""},
    };
    // The employee tab first, then the customer tab switched to its pie mode; both answer the same
    // cases through their shared page type.
    for (const bool customers : {false, true}) {
        host->run(customers ? Cmd::NKHXSTJClick : Cmd::N2Click);
        SharePage* page = customers ? static_cast<SharePage*>(customer) : staff;
        if (customers)
            customer->SBKhxstjxsfs->setItemIndex(1);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(customers ? "customers, " : "employees, ") + c.what);
            page->yearCombo->setText(QString::fromLatin1(c.year));
            page->monthCombo->setText(QString::fromLatin1(c.month));
            EXPECT_EQ(listColumn(2), c.list);
            page->chart->sync();
            auto* pie = qobject_cast<QPieSeries*>(page->chart->chart()->series().value(0));
            ASSERT_TRUE(pie);
            QStringList slices;
            for (const QPieSlice* slice : pie->slices())
                slices << slice->label();
            EXPECT_EQ(slices, c.slices);
            // The note goes only on the drawn title, so `title()` stays free of it for prints and
            // exports.
            EXPECT_EQ(page->chart->chart()->title(), page->chart->title() + QString::fromUtf8(c.note));
            EXPECT_FALSE(page->chart->title().contains(QStringLiteral("饼图")));  // prints and exports keep the title
        }
    }
}

// The first title click sorts column 1 up (-15, 10, 25) and marks it Up; the second sorts it down.
TEST_F(StatsPages, TitleClicksSortTheListUpThenDown)
{
    shopFixture();
    showStack();
    host->run(Cmd::NKHXSTJClick);
    forms::DataGrid* g = customer->DBGridEh10;
    clickTitle(g, 1);
    EXPECT_EQ(listColumn(1), (QStringList{"-15", "10", "25"}));
    EXPECT_EQ(g->sortMarker(1), forms::SortMarker::Up);
    clickTitle(g, 1);
    EXPECT_EQ(listColumn(1), (QStringList{"25", "10", "-15"}));
}

// Six left buttons on every tab run the four statistics and the two debt windows; `host->ran`
// records the handler each button ran.
TEST_F(StatsPages, LeftBarsOpenTheOtherStatisticsAndTheDebtWindows)
{
    shopFixture();
    showStack();
    const Cmd entries[] = {Cmd::N1Click, Cmd::NRXSTJClick, Cmd::N2Click, Cmd::NKHXSTJClick};
    const StatPage* pages[] = {month, day, staff, customer};
    for (int p = 0; p < 4; ++p) {
        const QStringList names = {"N1Click", "NRXSTJClick", "N2Click", "NKHXSTJClick", "KHQKTJClick", "GHSQKTJClick"};
        for (int i = 0; i < 6; ++i) {
            // A click may bring another tab to the front, so each button's tab is run again before
            // its click.
            host->run(entries[p]);  // the tab in front, so its bar takes the click
            host->ran.clear();
            clickButton(pages[p]->leftButtons[i]);
            EXPECT_EQ(host->ran, QStringList{names[i]}) << pages[p]->objectName().toStdString();
        }
    }
    // The monthly tab's second button leads to the daily sheet and the daily statistic.
    host->run(Cmd::N1Click);
    clickButton(month->leftButtons[1]);
    EXPECT_EQ(stack->currentWidget(), sheet("spSkinTabSheet10"));
    EXPECT_EQ(list().fieldNames().value(0), QStringLiteral("日"));
}

}  // namespace

namespace {

// 打印 and 导出EXCEL under each tab's grid: the print shows the grid under the
// chart's title and nothing of the last print; the workbook holds the list as
// shown under the same title.
TEST_F(StatsPages, EachTabPrintsAndExportsItsGridUnderItsChartsTitle)
{
    // For each tab, a print and an export, each checked against the list the tab ran.
    shopFixture();
    showStack();
    const struct {
        Cmd entry;
        StatPage* page;
        const char* title;
    } tabs[] = {{Cmd::N1Click, month, "2014年各月销售额统计"},
                {Cmd::NRXSTJClick, day, "2014年6月各日销售额统计"},
                {Cmd::N2Click, staff, "2014年6月各员工销售成绩统计"},
                {Cmd::NKHXSTJClick, customer, "2014年6月客户销售统计"}};
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.title);
        host->run(t.entry);
        const int rows = list().recordCount(), columns = list().fieldCount();
        ASSERT_GT(rows, 0);
        // A parties print left its title and footers on the shared printer.
        gridprint::PrintSettings& carried = host->printer.settings();
        // Settings another print left on the shared printer; the tab's print must replace them.
        carried.title = {QStringLiteral("客户清单")};
        carried.pageFooter.right = {QStringLiteral("&[Page]/&[Pages]")};
        gridprint::PreviewScript prints;
        clickButton(t.page->printButton);
        ASSERT_EQ(prints.shown().size(), 1u);
        const gridprint::PrintSettings& s = prints.last().settings;
        // The chart title goes above the grid, not into the printer's title or page footer.
        EXPECT_EQ(s.beforeGrid, QStringList{QString::fromUtf8(t.title)});
        EXPECT_TRUE(s.title.isEmpty());
        EXPECT_TRUE(s.pageFooter.right.isEmpty());
        // Every cell of the list appears once over all pages: rows x columns.
        int cells = 0;
        for (int p = 0; p < prints.last().pages.pageCount(); ++p)
            cells += int(prints.last().pages.texts(p, gridprint::ItemKind::Cell).size());
        EXPECT_EQ(cells, rows * columns);

        // The save dialog is answered with this file; the export then opens it once through the
        // URL catcher.
        const QString file = dir.filePath(QString::fromUtf8(t.title) + QStringLiteral(".xlsx"));
        script->answerFile(file);
        UrlCatcher opened;
        clickButton(t.page->excelButton);
        excel::SheetData sheet;
        QString error;
        ASSERT_TRUE(excel::readFirstSheet(file, &sheet, &error)) << error.toStdString();
        // The workbook holds the title in row 1, column 2, the field names in row 3 and the rows
        // from row 4, keyed by the list's first column.
        EXPECT_EQ(sheet.text(1, 2), QString::fromUtf8(t.title));
        QStringList header, keys;
        for (int c = sheet.firstColumn(); c <= sheet.lastColumn(); ++c)
            header << sheet.text(3, c);
        EXPECT_EQ(header, list().fieldNames());
        for (int r = 4; r < 4 + rows; ++r)
            keys << sheet.text(r, sheet.firstColumn());
        EXPECT_EQ(keys, listColumn(0));
        EXPECT_EQ(opened.urls.size(), 1);
    }
}

}  // namespace

namespace {

// A month whose sales and returns add up to 85.71000000000001 in binary: the
// list shows 85.71 (no display format), and the exported cell holds that
// figure as a number, not the binary noise.
TEST_F(StatsPages, MonthlyExportHoldsTheFiguresTheListShows)
{
    // March's actual is 85.73 - 0.02, which in binary is not 85.71.
    sell(1, 85.73, "2014-03-05");
    sell(-1, -0.02, "2014-03-09");
    showStack();
    host->run(Cmd::N1Click);
    ASSERT_EQ(list().recordCount(), 12);
    // Row 2 is March; field 1 is the actual amount.
    const int march = 2, actual = list().fieldIndex(QStringLiteral("实际销售金额"));
    ASSERT_EQ(actual, 1);
    // The dataset keeps the binary sum; only the grid rounds it.
    ASSERT_EQ(list().value(march, actual).toDouble(), 85.73 - 0.02);
    ASSERT_NE(85.73 - 0.02, 85.71);
    EXPECT_EQ(month->DBGridEh9->datasetModel()->cellText(march, actual), QStringLiteral("85.71"));

    const QString file = dir.filePath(QStringLiteral("月销售统计.xlsx"));
    script->answerFile(file);
    UrlCatcher opened;
    clickButton(month->excelButton);
    ASSERT_TRUE(QFile::exists(file));
    // Row 3 is the header and row 6 is March (header plus 3); cells B6 to D6 must hold 85.71,
    // 85.73 and -0.02.
    const auto cells = testxl::rawCells(file);
    const struct {
        const char* ref;
        const char* value;
    } want[] = {{"A3", "月份"}, {"A6", "3"}, {"B6", "85.71"}, {"C6", "85.73"}, {"D6", "-0.02"}};
    for (const auto& w : want) {
        ASSERT_TRUE(cells.count(QLatin1String(w.ref))) << w.ref;
        const testxl::RawCell& c = cells.at(QLatin1String(w.ref));
        EXPECT_EQ(c.value.toStdString(), w.value) << w.ref;
        // Row 3 holds text headers; every other cell must carry no type, meaning a number.
        if (w.ref[1] != '3') {
            EXPECT_EQ(c.type.toStdString(), "") << w.ref;  // a number
        }
    }
}

// At 1366x700 the monthly and customer grids must fit every column in their viewport, so no column
// or footer is cut.
TEST_F(StatsPages, EveryColumnAndTotalOfTheGridShowsWhole)
{
    shopFixture();
    stack->resize(1366, 700);
    stack->show();
    for (auto [entry, g] :
         {std::pair{Cmd::N1Click, month->DBGridEh9}, std::pair{Cmd::NKHXSTJClick, customer->DBGridEh10}}) {
        host->run(entry);
        QApplication::processEvents();
        // The header's length is the sum of the column widths.
        EXPECT_GE(g->viewport()->width(), g->horizontalHeader()->length()) << commandName(entry).toStdString();
    }
}

}  // namespace
