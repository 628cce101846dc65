/*
 * Builds the frame shared by the sales statistics tabs and runs their queries into the shared list
 * ADOQ. The constructor lays out a left column of six buttons that pass their command to the host,
 * a row that subclasses fill with period controls, and a splitter holding the grid with its export
 * and print buttons on one side and the chart on the other. A tab calls enter to check the
 * statistics right and activate its sheet, fills its year combo, then calls openStatistic and
 * decorate. Print and export both use the chart's title as their heading, so that title must be
 * set first.
 */
#include "accounts/stats/statpage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include "panels/gridexport.h"
#include "platform/forms/datagrid.h"
#include "platform/gridprint/layouts.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "query/period.h"
#include "shop/context.h"
#include "shop/pagehost.h"
#include "shop/rights.h"

using forms::named;

namespace {

// One button of the left bar: the host command it runs and its caption.
struct LeftEntry {
    Cmd command;
    const char* caption;
};
// The constructor reads exactly six entries, one for each slot of leftButtons[6]. The first four
// are the statistics and the last two are the debt windows.
const LeftEntry kLeftEntries[] = {
    {Cmd::N1Click, "月销售统计"},      {Cmd::NRXSTJClick, "日销售统计"},  {Cmd::N2Click, "员工销售统计"},
    {Cmd::NKHXSTJClick, "客户销售统计"}, {Cmd::KHQKTJClick, "客户欠款统计"}, {Cmd::GHSQKTJClick, "供货商欠款统计"},
};

// autoDefault is off, so a focused button does not become a dialog's default button.
QPushButton* plainButton(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The combo keeps room for `chars` characters and shows at most 14 items before it scrolls.
forms::SkinComboBox* statCombo(const char* name, int chars)
{
    auto* c = named(new forms::SkinComboBox, name);
    c->setMinimumContentsLength(chars);
    c->setMaxVisibleItems(14);
    return c;
}

StatPage::StatPage(PageHost& host, QWidget* sheet, const Names& names, std::vector<SaleChart::SeriesStyle> series)
    : ShopPage(host, sheet)
{
    const QString sheetName = sheet->objectName();

    leftBar = new QWidget;
    leftBar->setObjectName(sheetName + QStringLiteral("Bar"));
    auto* bar = new QVBoxLayout(leftBar);
    bar->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 6; ++i) {
        const LeftEntry& e = kLeftEntries[i];
        // The object name is the sheet's name plus the command's name with its last five
        // characters dropped, so each tab's bar gets names of its own.
        leftButtons[i] = plainButton(sheetName + commandName(e.command).chopped(5), QString::fromUtf8(e.caption));
        leftButtons[i]->setMinimumHeight(34);
        bar->addWidget(leftButtons[i]);
        // The debt windows belong to the frame; the statistics to their tabs.
        connect(leftButtons[i], &QPushButton::clicked, this, [this, cmd = e.command] { this->host().run(cmd); });
        // After index 3, the fourth statistic, a 16-pixel gap divides the statistics from the two
        // debt windows.
        if (i == 3)
            bar->addSpacing(16);
    }
    bar->addStretch(1);

    grid = named(new forms::DataGrid, names.grid);
    grid->setDataset(&lists().ADOQ);
    grid->setShareWidth(true);  // no figure cut while the list has room
    // The grid's own sort on header click is disconnected and routed through DBGridEh2TitleClick,
    // which calls the same titleClick.
    disconnect(grid->horizontalHeader(), &QHeaderView::sectionClicked, grid, &forms::DataGrid::titleClick);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &StatPage::DBGridEh2TitleClick);

    printButton = plainButton(QString::fromLatin1(names.print), QStringLiteral("打印"));
    excelButton = plainButton(QString::fromLatin1(names.excel), QStringLiteral("导出EXCEL"));
    auto* gridPanel = new QWidget;
    auto* gridLayout = new QVBoxLayout(gridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(grid, 1);
    auto* gridButtons = new QHBoxLayout;
    gridButtons->addStretch(1);
    gridButtons->addWidget(excelButton);
    gridButtons->addWidget(printButton);
    gridLayout->addLayout(gridButtons);

    chart = named(new SaleChart(std::move(series)), names.chart);
    chart->setMinimumWidth(360);

    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(gridPanel);
    split->addWidget(chart);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // The list starts at 330 pixels and the chart at 930. A stretch factor of 0 on the list sends
    // any width gained on resize to the chart.
    split->setSizes({330, 930});
    split_ = split;

    controls_ = new QHBoxLayout;
    auto* right = new QVBoxLayout;
    right->addLayout(controls_);
    right->addWidget(split, 1);

    auto* page = new QHBoxLayout(this);
    page->addWidget(leftBar);
    page->addLayout(right, 1);
}

void StatPage::enter(const QString& hint)
{
    // The hint is set before the right check, so a refused entry still leaves the hint in place.
    host().setNavigationHint(hint);
    if (!CheckRight(context().rights.statright))
        return;
    host().activate(sheet());
}

void StatPage::fillYears(forms::SkinComboBox* combo)
{
    // A dataset of its own on the connection, so an open statistic in ADOQ is not closed by
    // filling the years.
    jet::Dataset years(&context().conn);
    years.setSql(query::years::Sales());
    years.open();
    combo->items().clear();
    for (years.first(); !years.eof(); years.next())
        combo->items().add(years.fieldByName(QStringLiteral("syear")).asString());
}

// Closes the list before setting the new statement, so the previous result is gone even if opening
// fails.
bool StatPage::openStatistic(const query::SqlPart& statement)
{
    jet::Dataset& q = lists().ADOQ;
    try {
        q.close();
        q.setSql(statement.sql, statement.params);
        q.open();
    } catch (const std::exception& e) {
        q.close();
        grid->refresh();
        // No points of another period beside an empty list.
        chart->clearAll();
        chart->setTitle(QString());
        forms::showException(e);
        return false;
    }
    grid->refresh();
    return true;
}

bool StatPage::hasRows() const
{
    // False both when the list is closed and when it has zero rows.
    return lists().ADOQ.active() && lists().ADOQ.recordCount() > 0;
}

// Columns pair with the list's fields by position; extra Column entries beyond the field count get
// an empty field and title. Example: fields 员工, 金额, 占比 with sum flags false, true, false give 合计
// under the first, a sum under the second and no footer under the third. With no rows, none of
// them has a footer.
void StatPage::decorate(std::initializer_list<Column> columns)
{
    const jet::Dataset& q = lists().ADOQ;
    const QStringList fields = q.fieldNames();
    const bool rows = hasRows();
    std::vector<forms::GridColumn> cols;
    int pos = 0;
    for (const Column& c : columns) {
        forms::GridColumn g;
        g.field = g.title = pos < fields.size() ? fields[pos] : QString();
        g.width = c.width;
        g.format = QString::fromLatin1(c.format);
        // The first column always gets the 合计 text, whatever its sum flag says.
        if (rows && pos == 0) {
            g.footer = forms::FooterKind::Text;
            g.footerText = QStringLiteral("合计");
        } else if (rows && c.sum) {
            g.footer = forms::FooterKind::Sum;
        }
        cols.push_back(g);
        ++pos;
    }
    grid->setColumns(cols);
    grid->refresh();
    showWholeColumns();
}

void StatPage::showWholeColumns()
{
    // The grid's columns and footers show whole: the chart gives up the width.
    const QHeaderView* h = grid->horizontalHeader();
    // The width needed is the frame on both sides, the vertical scroll bar, the row header when it
    // shows, and every visible section.
    int need = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    if (grid->verticalHeader()->isVisible())
        need += grid->verticalHeader()->width();
    for (int i = 0; i < h->count(); ++i)
        if (!h->isSectionHidden(i))
            need += h->sectionSize(i);
    QList<int> sizes = split_->sizes();
    // The list side only grows, never shrinks. Example: sizes {330, 930} and need 400 give {400,
    // 860}. A need of 1100 gives {1100, 360}, because the chart keeps its 360-pixel minimum even
    // when the total passes 1260.
    if (sizes.size() != 2 || sizes[0] >= need)
        return;
    const int total = sizes[0] + sizes[1];
    sizes[0] = need;
    sizes[1] = std::max(total - need, chart->minimumWidth());
    split_->setSizes(sizes);
}

void StatPage::DBGridEh2TitleClick(int column)
{
    grid->titleClick(column);
}

void StatPage::refuse(const QString& why)
{
    forms::showMessage(why, QStringLiteral("提示"));
}

void StatPage::printUnderChart()
{
    gridprint::printChartGrid(host().gridPrinter(), *grid, chart->title(), this);
}

void StatPage::exportList()
{
    ExportGridToExcel(*grid, chart->title(), this);
}
