/*
 * Year and month combos sit in the control row, and changing either one calls statistic().
 * fillPeriod loads the combos with the period choices and today's date. runShares checks the
 * chosen period and opens the staff or customer share query. It then loads every row into every
 * chart series. The staff page draws one pie series, while the customer page has a pie series and
 * a bar series and its radio keeps only one of them active. Each page's show handler fills the
 * period with running_ set, so the combos' change handlers do nothing, and then runs the statistic
 * once.
 */
#include "accounts/stats/sharepages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "panels/periodselector.h"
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

// These extra combo entries stand for the whole range. runShares compares the trimmed combo text
// with them, so the text here decides which choices mean "no limit".
const QString kAllYears = QStringLiteral("所有年");
const QString kAllMonths = QStringLiteral("所有月份");

}  // namespace

// ------------------------------------------------------------------ shared

SharePage::SharePage(PageHost& host, QWidget* sheet, const Names& names, const char* year, const char* month,
                     std::vector<SaleChart::SeriesStyle> series)
    : StatPage(host, sheet, names, std::move(series))
{
    yearCombo = statCombo(year, 6);
    monthCombo = statCombo(month, 6);
    controlRow()->addWidget(new QLabel(QStringLiteral("选择年度")));
    controlRow()->addWidget(yearCombo);
    controlRow()->addWidget(new QLabel(QStringLiteral("选择月份")));
    controlRow()->addWidget(monthCombo);
    controlRow()->addStretch(1);
    // Filling the combos or setting their text fires these handlers too. While running_ is set,
    // runShares returns at once and the handlers have no effect.
    yearCombo->OnChange = [this] { statistic(); };
    monthCombo->OnChange = [this] { statistic(); };
}

// fillYears supplies the years and kAllYears is added after them; the months are 1..12 followed by
// kAllMonths. The defaults are today's year and month as plain numbers, so month 3 sets the text
// "3".
void SharePage::fillPeriod()
{
    fillYears(yearCombo);
    yearCombo->items().add(kAllYears);
    monthCombo->items().clear();
    for (int m = 1; m <= 12; ++m)
        monthCombo->items().add(QString::number(m));
    monthCombo->items().add(kAllMonths);
    const QDate today = shop::today();
    yearCombo->setText(QString::number(today.year()));
    monthCombo->setText(QString::number(today.month()));
}

// Returns true only when the query opened and the chart was refilled. It returns false on
// re-entry, on empty combo text, on a refused year or month, or when the query fails to open.
// `customers` chooses CustomerSales over StaffSales and names customers that have no name.
bool SharePage::runShares(bool customers, const QString& tail)
{
    // Setting the month below, and the fill, run the change handlers again.
    if (running_)
        return false;
    running_ = true;
    // Done clears running_ on every return path below.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{running_};

    const QString y = yearCombo->text().trimmed();
    // With all years chosen, the month is forced to all months and disabled, because a month
    // without a year is never put into the period.
    if (y == kAllYears) {
        monthCombo->setText(kAllMonths);
        monthCombo->setEnabled(false);
    } else {
        monthCombo->setEnabled(true);
    }
    const QString m = monthCombo->text().trimmed();
    if (y.isEmpty() || m.isEmpty())
        return false;

    // Year and month stay unset unless parsed, so an unset field covers the whole range. A year
    // outside kFirstYear..kLastYear, or a month outside 1..12, makes the page refuse the period
    // and draw nothing.
    query::stats::SharePeriod period;
    if (y != kAllYears) {
        period.year = query::stats::parseNumber(y, query::stats::kFirstYear, query::stats::kLastYear);
        if (!period.year) {
            refuse(PeriodSelector::BadYear);
            return false;
        }
        if (m != kAllMonths) {
            period.month = query::stats::parseNumber(m, 1, 12);
            if (!period.month) {
                refuse(PeriodSelector::BadMonth);
                return false;
            }
        }
    }
    // For year Y and month 5 the title is "Y年5月" followed by the tail. With all months it becomes
    // "Y年所有月份" followed by the tail, with no "月".
    const QString title = m == kAllMonths ? y + QStringLiteral("年") + m + tail
                                          : y + QStringLiteral("年") + m + QStringLiteral("月") + tail;
    if (!openStatistic(customers ? query::stats::CustomerSales(period) : query::stats::StaffSales(period)))
        return false;
    decorate({{80, "", false}, {80, "", true}, {100, "", false}});

    chart->setTitle(title);
    chart->clearAll();
    const jet::Dataset& q = lists().ADOQ;
    // In each row, column 0 holds the label, column 1 the amount and column 2 the share text.
    // Every series gets the same point, so the pie and the bars show identical data. chart->add
    // only queues one redraw for the whole loop.
    for (int r = 0; hasRows() && r < q.recordCount(); ++r) {
        const double amount = q.number(r, 1);
        QString label = q.text(r, 0);
        if (customers && label.isEmpty())
            label = QStringLiteral("未知客户");
        // A slice gives the share the list gives, so the two never disagree.
        const QString share = q.text(r, 2);
        for (int s = 0; s < chart->seriesCount(); ++s)
            chart->add(s, amount, label, share);
    }
    return true;
}

// ------------------------------------------------------------------ employees

StaffSalesPage::StaffSalesPage(PageHost& host, QWidget* sheet)
    : SharePage(host, sheet, {"DBGridEh8", "Chart2", "spSkinButton6", "btygtlexcel"}, "Com_peryear", "Com_permonth",
                {{SaleChart::Kind::Pie, QString(), QColor()}})
{
    setObjectName(QStringLiteral("StaffSalesPage"));
    host.addHandler(Cmd::N2Click, [this] { N2Click(); });
    // These are the names this page uses for the widgets that SharePage built.
    Com_peryear = yearCombo;
    Com_permonth = monthCombo;
    DBGridEh8 = grid;
    Chart2 = chart;
    spSkinButton6 = printButton;
    btygtlexcel = excelButton;
    connect(spSkinButton6, &QPushButton::clicked, this, &StaffSalesPage::spSkinButton6Click);
    connect(btygtlexcel, &QPushButton::clicked, this, &StaffSalesPage::btygtlexcelClick);
}

void StaffSalesPage::N2Click()
{
    enter(NavHint::N2);
}

// running_ is held around the fill so the change handlers it fires return early. Then one explicit
// run draws the chosen period.
void StaffSalesPage::spSkinTabSheet5Show()
{
    host().clearMainLists();
    running_ = true;
    forms::guarded([this] { FillStaffStatPeriod(); });
    running_ = false;
    Com_peryearChange();
}

void StaffSalesPage::FillStaffStatPeriod()
{
    fillPeriod();
}

void StaffSalesPage::Com_peryearChange()
{
    runShares(false, QStringLiteral("各员工销售成绩统计"));
}

void StaffSalesPage::spSkinButton6Click()
{
    printUnderChart();
}

void StaffSalesPage::btygtlexcelClick()
{
    exportList();
}

// ------------------------------------------------------------------ customers

CustomerSalesPage::CustomerSalesPage(PageHost& host, QWidget* sheet)
    : SharePage(host, sheet, {"DBGridEh10", "Chart3", "spSkinButton16", "btkhtjEXcel"}, "comkhtjyear", "comkhtjmonth",
                {{SaleChart::Kind::Pie, QString(), QColor()},
                 {SaleChart::Kind::Bar, QString(), QColor(0, 128, 0)}})
{
    setObjectName(QStringLiteral("CustomerSalesPage"));
    host.addHandler(Cmd::NKHXSTJClick, [this] { NKHXSTJClick(); });
    comkhtjyear = yearCombo;
    comkhtjmonth = monthCombo;
    DBGridEh10 = grid;
    Chart3 = chart;
    spSkinButton16 = printButton;
    btkhtjEXcel = excelButton;
    // A legend of up to 30 customers: Qt's legend does not wrap into rows at
    // the bottom, so it stands in a column at the right.
    Chart3->setLegendRows(30);

    SBKhxstjxsfs = named(new forms::SkinRadioGroup(QStringLiteral("显示方式")), "SBKhxstjxsfs");
    SBKhxstjxsfs->setItems({QStringLiteral("柱状显示"), QStringLiteral("饼状显示")});
    SBKhxstjxsfs->setColumns(2);
    SBKhxstjxsfs->setItemIndex(0);
    SBKhxstjxsfs->OnClick = [this] { SBKhxstjxsfsClick(); };
    controlRow()->addWidget(SBKhxstjxsfs);
    // Makes the chart's active series match the default item 0, which shows the bars.
    SBKhxstjxsfsClick();

    connect(spSkinButton16, &QPushButton::clicked, this, &CustomerSalesPage::spSkinButton16Click);
    connect(btkhtjEXcel, &QPushButton::clicked, this, &CustomerSalesPage::btkhtjEXcelClick);
}

void CustomerSalesPage::NKHXSTJClick()
{
    enter(NavHint::NKHXSTJ);
}

void CustomerSalesPage::spSkinTabSheet9Show()
{
    host().clearMainLists();
    running_ = true;
    forms::guarded([this] { FillCustomerStatPeriod(); });
    running_ = false;
    comkhtjyearChange();
}

void CustomerSalesPage::FillCustomerStatPeriod()
{
    fillPeriod();
}

void CustomerSalesPage::comkhtjyearChange()
{
    // After a successful rerun, the radio's choice is applied to the chart again.
    if (runShares(true, QStringLiteral("客户销售统计")))
        SBKhxstjxsfsClick();
}

void CustomerSalesPage::SBKhxstjxsfsClick()
{
    // Item 0 activates series 1 (bars) and item 1 activates series 0 (pie). Exactly one of them is
    // active, so the chart never draws both.
    const bool bars = SBKhxstjxsfs->itemIndex() == 0;
    Chart3->setActive(1, bars);
    Chart3->setActive(0, !bars);
}

void CustomerSalesPage::spSkinButton16Click()
{
    printUnderChart();
}

void CustomerSalesPage::btkhtjEXcelClick()
{
    exportList();
}
