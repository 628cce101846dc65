/*
 * Builds the sales amount statistics pages on top of StatPage. A shared base adds a bar/line radio
 * group and three amount check boxes, reads them from the system settings when a page is shown and
 * writes them back when it is left. showAmounts fills a six-series chart (three bars, then the
 * same three amounts as lines) from the statistic's rows and ends in displayClick. The monthly and
 * daily pages add their period combos, check the typed year and month, open the statistic query
 * and hand the result to showAmounts with their own title, label unit and number format.
 */
#include "accounts/stats/amountpages.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "panels/periodselector.h"
#include "panels/unsavednotice.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "query/statssql.h"
#include "shop/clock.h"
#include "shop/context.h"
#include "shop/navhint.h"
#include "shop/pagehost.h"

using forms::named;

namespace {

// These names serve as both the check box captions and the series names. Their order matches the
// amount columns 1 to 3 of the statistic's rows.
const QString kAmounts[3] = {QStringLiteral("实际销售金额"), QStringLiteral("销售出货金额"),
                             QStringLiteral("销售退货金额")};

// Series 0-2 are bars and 3-5 are lines, with one colour per amount. DisplayedSeries relies on the
// index item*3+i.
std::vector<SaleChart::SeriesStyle> amountSeries()
{
    const QColor colours[3] = {QColor(0, 0, 255), QColor(255, 255, 0), QColor(255, 0, 0)};
    std::vector<SaleChart::SeriesStyle> s;
    for (int i = 0; i < 3; ++i)
        s.push_back({SaleChart::Kind::Bar, kAmounts[i], colours[i]});
    for (int i = 0; i < 3; ++i)
        s.push_back({SaleChart::Kind::Line, kAmounts[i], colours[i]});
    return s;
}

}  // namespace

// For example, item 1 (lines) with ticks {true, false, true} gives {f,f,f,t,f,t}. Any item other
// than 0 or 1 leaves all six series off.
std::array<bool, 6> DisplayedSeries(int item, const std::array<bool, 3>& ticks)
{
    std::array<bool, 6> on{};
    if (item != 0 && item != 1)
        return on;
    for (int i = 0; i < 3; ++i)
        on[size_t(item * 3 + i)] = ticks[size_t(i)];
    return on;
}

// ------------------------------------------------------------------ shared

AmountStatPage::AmountStatPage(PageHost& host, QWidget* sheet, const Names& names, const char* radio,
                               const char* group, const Keys& keys)
    : StatPage(host, sheet, names, amountSeries()), keys_(keys)
{
    chart->setLegendAtBottom(true);

    modeRadio = named(new forms::SkinRadioGroup(QStringLiteral("显示方式")), radio);
    modeRadio->setItems({QStringLiteral("柱状显示"), QStringLiteral("曲线显示")});
    modeRadio->setColumns(2);
    // This default holds until readDisplay loads the stored value.
    modeRadio->setItemIndex(keys.mode.def);
    modeRadio->OnClick = [this] { displayClick(); };

    contentGroup = named(new QGroupBox(QStringLiteral("显示内容")), group);
    auto* checks = new QHBoxLayout(contentGroup);
    for (int i = 0; i < 3; ++i) {
        contentChecks[i] = new QCheckBox(kAmounts[i]);
        // Object names are the group name plus an index, for example "CGXSNR0".
        contentChecks[i]->setObjectName(QString::fromLatin1(group) + QString::number(i));
        contentChecks[i]->setChecked(keys.content[i].def);
        checks->addWidget(contentChecks[i]);
        connect(contentChecks[i], &QCheckBox::clicked, this, [this] { displayClick(); });
    }
    // The last three items are the stretch, the radio group and the check boxes, which addControl
    // counts on.
    controlRow()->addStretch(1);
    controlRow()->addWidget(modeRadio);
    controlRow()->addWidget(contentGroup);
    watchExit();
}

void AmountStatPage::addControl(const QString& label, QWidget* control)
{
    // With only those three items the count is 3, so at is 0. After a label and a combo are added
    // the count is 5, so at is 2. Controls therefore keep the order they were added in, left of
    // the stretch.
    const int at = controlRow()->count() - 3;  // before the stretch and the display controls
    controlRow()->insertWidget(at, new QLabel(label));
    controlRow()->insertWidget(at + 1, control);
}

void AmountStatPage::watchExit()
{
    // The page is left when the focus goes from one of its controls to a control
    // elsewhere, or when another page of the page control comes up.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        // Both ends must be widgets, so focus moving to or from no widget does not count as
        // leaving.
        if (from && to && sheet()->isAncestorOf(from) && !sheet()->isAncestorOf(to))
            pageExit();
    });
    if (auto* pages = qobject_cast<QStackedWidget*>(sheet()->parentWidget())) {
        connect(pages, &QStackedWidget::currentChanged, this, [this, pages](int index) {
            const bool mine = pages->widget(index) == sheet();
            if (!mine && !left_)
                pageExit();
            // left_ remembers that the page was already left, so further page switches elsewhere
            // do not call pageExit again until this page is current once more.
            left_ = !mine;
        });
    }
}

void AmountStatPage::applyDisplay()
{
    std::array<bool, 3> ticks{};
    for (int i = 0; i < 3; ++i)
        ticks[size_t(i)] = contentChecks[i]->isChecked();
    const std::array<bool, 6> on = DisplayedSeries(modeRadio->itemIndex(), ticks);
    for (int s = 0; s < 6; ++s)
        chart->setActive(s, on[size_t(s)]);
}

void AmountStatPage::readDisplay()
{
    modeRadio->setItemIndex(ReadSys(keys_.mode));
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        const bool on = ReadSys(keys_.content[i]);
        contentChecks[i]->setChecked(on);
        any = any || on;
    }
    // At least one amount is always ticked, so the chart never ends up with nothing selected.
    if (!any)
        contentChecks[0]->setChecked(true);
}

void AmountStatPage::storeDisplay()
{
    forms::guarded([this] {
        SysWriter w;
        bool ok = w.writeInteger(keys_.mode.key(), modeRadio->itemIndex(), keys_.mode.def);
        for (int i = 0; i < 3; ++i)
            ok = w.writeBool(keys_.content[i].key(), contentChecks[i]->isChecked(), keys_.content[i].def) && ok;
        noticeUnsaved(ok, SettingsPath(), w.errorReason(), this, UnsavedNotice::OnceUntilSaved);
    });
}

void AmountStatPage::showAmounts(const QString& title, const QString& unit, const char* format)
{
    decorate({{40, "", false}, {80, format, true}, {80, format, true}, {80, format, true}});
    chart->setTitle(title);
    chart->setValueFormat(QString::fromLatin1(format));
    // The chart is cleared before the row check, so an empty result leaves an empty chart.
    chart->clearAll();
    if (!hasRows())
        return;
    const jet::Dataset& q = lists().ADOQ;
    for (int r = 0; r < q.recordCount(); ++r) {
        // For example, row text "3" with unit "月" gives the label "3月".
        const QString label = q.text(r, 0) + unit;
        for (int i = 0; i < 3; ++i) {
            // Each amount goes into its bar series i and its line series i+3, so switching modes
            // needs no reload.
            chart->add(i, q.number(r, i + 1), label);
            chart->add(i + 3, q.number(r, i + 1), label);
        }
    }
    // Once the data is in, the radio and check boxes choose which series show.
    displayClick();
}

// ------------------------------------------------------------------ monthly

MonthSalesPage::MonthSalesPage(PageHost& host, QWidget* sheet)
    : AmountStatPage(host, sheet, {"DBGridEh9", "Chart1", "spSkinButton12", "btxstjexcel"}, "RBXSFS", "CGXSNR",
                     {sys::XSFS, {sys::XSNR1, sys::XSNR2, sys::XSNR3}})
{
    setObjectName(QStringLiteral("MonthSalesPage"));
    host.addHandler(Cmd::N1Click, [this] { N1Click(); });
    RBXSFS = modeRadio;
    CGXSNR = contentGroup;
    DBGridEh9 = grid;
    Chart1 = chart;
    spSkinButton12 = printButton;
    btxstjexcel = excelButton;
    Com_year = statCombo("Com_year", 6);
    addControl(QStringLiteral("选择年度"), Com_year);
    // filling_ keeps OnChange quiet while spSkinTabSheet6Show fills and sets the year, so the
    // statistic runs once at the end instead.
    Com_year->OnChange = [this] {
        if (!filling_)
            Com_yearChange();
    };
    connect(spSkinButton12, &QPushButton::clicked, this, &MonthSalesPage::spSkinButton12Click);
    connect(btxstjexcel, &QPushButton::clicked, this, &MonthSalesPage::btxstjexcelClick);
}

void MonthSalesPage::N1Click()
{
    enter(NavHint::N1);
}

void MonthSalesPage::spSkinTabSheet6Show()
{
    host().clearMainLists();
    filling_ = true;
    // Each step is guarded on its own, so a failure filling the years does not skip reading the
    // display settings.
    forms::guarded([this] { FillSaleYears(); });
    forms::guarded([this] { readDisplay(); });
    filling_ = false;
    Com_yearChange();
}

void MonthSalesPage::FillSaleYears()
{
    fillYears(Com_year);
    Com_year->setText(QString::number(shop::today().year()));
}

void MonthSalesPage::Com_yearChange()
{
    const QString text = Com_year->text().trimmed();
    // An empty year does nothing and refuses nothing.
    if (text.isEmpty())
        return;
    // A year that is not a number or lies outside kFirstYear..kLastYear is refused as BadYear.
    const std::optional<int> year = query::stats::parseNumber(text, query::stats::kFirstYear, query::stats::kLastYear);
    if (!year) {
        refuse(PeriodSelector::BadYear);
        return;
    }
    // If the statistic cannot be opened, the chart and grid are left as they were.
    if (!openStatistic(query::stats::MonthlySales(*year)))
        return;
    // The monthly page passes an empty format, and the daily page passes "#0.##".
    showAmounts(text + QStringLiteral("年各月销售额统计"), QStringLiteral("月"), "");
}

void MonthSalesPage::RBXSFSClick()
{
    applyDisplay();
}

void MonthSalesPage::spSkinTabSheet6Exit()
{
    storeDisplay();
}

void MonthSalesPage::spSkinButton12Click()
{
    printUnderChart();
}

void MonthSalesPage::btxstjexcelClick()
{
    exportList();
}

// ------------------------------------------------------------------ daily

DaySalesPage::DaySalesPage(PageHost& host, QWidget* sheet)
    : AmountStatPage(host, sheet, {"DBGridEh11", "Chart4", "BTDAYTJPRINT", "btRTJExcel"}, "RBDAYXSFS", "CGDAYXSNR",
                     {sys::DAYXSFS, {sys::DAYXSNR1, sys::DAYXSNR2, sys::DAYXSNR3}})
{
    setObjectName(QStringLiteral("DaySalesPage"));
    host.addHandler(Cmd::NRXSTJClick, [this] { NRXSTJClick(); });
    RBDAYXSFS = modeRadio;
    CGDAYXSNR = contentGroup;
    DBGridEh11 = grid;
    Chart4 = chart;
    BTDAYTJPRINT = printButton;
    btRTJExcel = excelButton;
    comdayyear = statCombo("comdayyear", 6);
    comdaymonth = statCombo("comdaymonth", 3);
    for (int m = 1; m <= 12; ++m)
        comdaymonth->items().add(QString::number(m));
    addControl(QStringLiteral("选择年度"), comdayyear);
    addControl(QStringLiteral("选择月"), comdaymonth);
    // A pick runs the statistic, typing does not.
    comdayyear->OnClick = [this] { comdayyearClick(); };
    comdaymonth->OnClick = [this] { comdayyearClick(); };
    connect(BTDAYTJPRINT, &QPushButton::clicked, this, &DaySalesPage::BTDAYTJPRINTClick);
    connect(btRTJExcel, &QPushButton::clicked, this, &DaySalesPage::btRTJExcelClick);
}

void DaySalesPage::NRXSTJClick()
{
    enter(NavHint::NRXSTJ);
}

void DaySalesPage::spSkinTabSheet10Show()
{
    host().clearMainLists();
    // This sets the combos to today's year and month. Setting the text does not trigger a run,
    // because only OnClick runs the statistic.
    forms::guarded([this] {
        fillYears(comdayyear);
        const QDate today = shop::today();
        comdayyear->setText(QString::number(today.year()));
        comdaymonth->setText(QString::number(today.month()));
    });
    forms::guarded([this] { readDisplay(); });
    // The statistic runs once for the period just set.
    comdayyearClick();
}

void DaySalesPage::comdayyearClick()
{
    const QString y = comdayyear->text().trimmed();
    const QString m = comdaymonth->text().trimmed();
    // If either combo is empty, nothing runs.
    if (y.isEmpty() || m.isEmpty())
        return;
    const std::optional<int> year = query::stats::parseNumber(y, query::stats::kFirstYear, query::stats::kLastYear);
    if (!year) {
        refuse(PeriodSelector::BadYear);
        return;
    }
    // The month must be a number from 1 to 12, otherwise it is refused as BadMonth.
    const std::optional<int> month = query::stats::parseNumber(m, 1, 12);
    if (!month) {
        refuse(PeriodSelector::BadMonth);
        return;
    }
    if (!openStatistic(query::stats::DailySales(*year, *month)))
        return;
    // The title uses the text as typed, so month "7" gives "…7月各日销售额统计", and each row is labelled
    // with "日".
    showAmounts(y + QStringLiteral("年") + m + QStringLiteral("月各日销售额统计"), QStringLiteral("日"), "#0.##");
}

void DaySalesPage::RBDAYXSFSClick()
{
    applyDisplay();
}

void DaySalesPage::spSkinTabSheet10Exit()
{
    storeDisplay();
}

void DaySalesPage::BTDAYTJPRINTClick()
{
    printUnderChart();
}

void DaySalesPage::btRTJExcelClick()
{
    exportList();
}
