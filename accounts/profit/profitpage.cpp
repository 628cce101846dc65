/*
 * One page class serves both the customer-profit tab and the employee-performance tab, each driven
 * by a Twin table of object names, captions and the key its lists group by. A hidden find panel
 * gathers a period, a product cascade and a customer or seller. runQuery checks the period and
 * opens master and detail through OpenProfitLists. It then stores the period text in the shared
 * lists, retitles the caption and restyles both grids through decorate. Expanding a master row
 * filters the detail to that row's key. The F6 and F7 shortcuts raise allMode, set the period kind
 * and run the same query.
 */
#include "accounts/profit/profitpage.h"

#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>
#include <optional>

#include "accounts/profit/frmkcdd.h"
#include "accounts/profit/profitlists.h"
#include "accounts/profit/rowdetail.h"
#include "panels/gridexport.h"
#include "panels/printheader.h"
#include "panels/productcascade.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/hotkeys.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "platform/os/paths.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "query/productlistsql.h"
#include "query/tradelistsql.h"
#include "shop/context.h"
#include "shop/navhint.h"
#include "shop/pagehost.h"
#include "shop/rights.h"

using forms::FooterKind;
using forms::guarded;
using forms::named;
using forms::SortMarker;
using query::ProfitBy;

using forms::button;
using forms::combo;

namespace {

// A column's look, chosen by its position in the field list: lookColumns reads look[pos] for every
// field, so each table below needs at least as many entries as the column list it is paired with
// in decorate.
struct ColumnLook {
    int width;          // 0: wide enough for its title
    FooterKind footer;  // while the list has rows
    bool twoDecimals;   // "#0.##"
    bool marker;        // the descending sort marker
    bool periodTitle;   // title = period text + field name
};

// Short names for the footer kinds in the tables below; a Text footer gets the caption 合计 in
// lookColumns.
constexpr FooterKind T = FooterKind::Text;
constexpr FooterKind S = FooterKind::Sum;
constexpr FooterKind N = FooterKind::None;

// The contact columns are wide enough for a telephone number, a company name
// and an address; the employee profit title takes three words.
const ColumnLook kCustomerMaster[] = {
    {90, T, false, false, false}, {50, S, false, false, true}, {50, S, false, false, true},
    {50, S, true, false, true},   {50, S, true, true, true},   {92, N, false, false, false},
    {80, N, false, false, false}, {120, N, false, false, false}, {170, N, false, false, false},
};
// Positions 1 to 4 are the summed figures, each titled with the period. Position 4 is the profit:
// it keeps two decimals, carries the down marker and, in lookColumns, takes the twin's profit
// title.
const ColumnLook kEmployeeMaster[] = {
    {70, T, false, false, false}, {50, S, false, false, true}, {50, S, false, false, true},
    {50, S, true, false, true},   {70, S, true, true, true},   {50, N, false, false, false},
};
// Fifteen columns. Width 0 at positions 2 and 14 lets them fit their titles, position 5 carries
// the down marker, and positions 6 and 8 to 12 are summed, with 9 and 10 shown to two decimals.
const ColumnLook kCustomerDetail[] = {
    {70, T, false, false, false}, {90, N, false, false, false}, {0, N, false, false, false},
    {90, N, false, false, false}, {73, N, false, false, false}, {62, N, false, true, false},
    {50, S, false, false, false}, {50, N, false, false, false}, {50, S, false, false, false},
    {50, S, true, false, false},  {50, S, true, false, false},  {50, S, false, false, false},
    {50, S, false, false, false}, {50, N, false, false, false}, {0, N, false, false, false},
};
// Same as the customer detail except for position 2, at 120 rather than fitting its title, and
// position 13, at 100 rather than 50.
const ColumnLook kEmployeeDetail[] = {
    {70, T, false, false, false}, {90, N, false, false, false}, {120, N, false, false, false},
    {90, N, false, false, false}, {73, N, false, false, false}, {62, N, false, true, false},
    {50, S, false, false, false}, {50, N, false, false, false}, {50, S, false, false, false},
    {50, S, true, false, false},  {50, S, true, false, false},  {50, S, false, false, false},
    {50, S, false, false, false}, {100, N, false, false, false}, {0, N, false, false, false},
};

// The Twin strings are plain char pointers; this reads them as UTF-8, so their Chinese captions
// arrive intact.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// The columns of a grid over a dataset's fields, with the twin's look.
void lookColumns(forms::DataGrid* grid, const QStringList& fields, const ColumnLook* look, bool rows,
                 const QString& periodText, const QString& profitTitle)
{
    std::vector<forms::GridColumn> cols;
    for (int pos = 0; pos < fields.size(); ++pos) {
        // The caller pairs each field list with its own look table, position by position.
        const ColumnLook& l = look[pos];
        forms::GridColumn g;
        g.field = fields[pos];
        // Each title starts as the field name; only the period columns change it below.
        g.title = g.field;
        g.width = l.width;
        // The period titles also over an empty list: they say what was asked.
        if (l.periodTitle)
            g.title = periodText + (pos == 4 && !profitTitle.isEmpty() ? profitTitle : g.field);
        // Footer, number format and sort marker are set only while the master has rows, so an
        // empty or unopened list shows bare columns with their titles.
        if (rows) {
            g.footer = l.footer;
            if (l.footer == FooterKind::Text)
                g.footerText = QStringLiteral("合计");
            if (l.twoDecimals)
                g.format = QStringLiteral("#0.##");
            if (l.marker)
                g.marker = SortMarker::Down;
        }
        cols.push_back(g);
    }
    // The full column list replaces the grid's columns; refresh then redraws with them.
    grid->setColumns(cols);
    grid->refresh();
}

}  // namespace

// All three datasets use the context's one connection. lookups feeds the combos, the period
// selector and the product cascade; master and detail feed the two grids.
ProfitPage::ProfitPage(PageHost& host, QWidget* sheet, const Twin& twin)
    : ShopPage(host, sheet),
      master(&host.context().conn),
      detail(&host.context().conn),
      lookups(&host.context().conn),
      twin_(twin)
{
    // The twin's entry command, the customer or employee profit menu command, lands in enter().
    host.addHandler(twin.entry, [this] { enter(); });
    buildBars();
    buildPanel();
    buildGrids();

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(leftBar);
    auto* right = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(findButton);
    top->addWidget(allButton);
    top->addWidget(monthButton);
    top->addWidget(printButton);
    top->addWidget(excelButton);
    // Only the employee twin names a commission button; for the customer twin the pointer stays
    // null and the top row has five buttons.
    if (commissionButton)
        top->addWidget(commissionButton);
    top->addStretch(1);
    right->addWidget(caption);
    right->addLayout(top);
    right->addWidget(hintLabel);
    right->addWidget(findPanel);
    right->addWidget(masterGrid, 1);
    page->addLayout(right, 1);
    // Key binding comes last because it hangs keys on the grid and panel and watches the buttons
    // made above.
    bindKeys();
}

ProfitPage::~ProfitPage() = default;

// ------------------------------------------------------------------ building

void ProfitPage::buildBars()
{
    const bool customer = twin_.by == ProfitBy::Customer;
    caption = named(new QLabel(customer ? QStringLiteral("客户利润") : QStringLiteral("员工销售业绩(利润)")),
                    twin_.caption);
    QFont big = caption->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    caption->setFont(big);

    // The five tab buttons take their object names from the twin in this order: find, all, month,
    // print, Excel.
    findButton = button(twin_.tabButtons[0], QStringLiteral("查询(F5)"));
    allButton = button(twin_.tabButtons[1], u(twin_.allCaption));
    monthButton = button(twin_.tabButtons[2], u(twin_.monthCaption));
    printButton = button(twin_.tabButtons[3], QStringLiteral("打印(F9)"));
    excelButton = button(twin_.tabButtons[4], QStringLiteral("导出EXCEL(F8)"));
    if (twin_.commission)
        commissionButton = button(twin_.commission, QStringLiteral("员工提成(F10)"));
    hintLabel = new QLabel(u(twin_.hint));
    hintLabel->setStyleSheet(QStringLiteral("color: #1f4e9a;"));

    leftBar = new QWidget;
    auto* bar = new QVBoxLayout(leftBar);
    bar->setContentsMargins(0, 0, 0, 0);
    // The four left buttons switch to product profit, customer profit, employee performance and
    // commission through host commands. Each is made twice its natural height.
    const QString captions[] = {QStringLiteral("商品利润"), QStringLiteral("客户利润"), QStringLiteral("员工销售业绩"),
                                QStringLiteral("员工提成")};
    const QString hints[] = {QStringLiteral("按商品统计利润"), QStringLiteral("按客户统计利润"),
                             QStringLiteral("按员工统计利润"), QStringLiteral("按员工销售提成")};
    for (int i = 0; i < 4; ++i) {
        leftButtons[i] = button(twin_.leftButtons[i], captions[i], hints[i]);
        leftButtons[i]->setMinimumHeight(leftButtons[i]->sizeHint().height() * 2);
        bar->addWidget(leftButtons[i]);
    }
    bar->addStretch(1);

    connect(findButton, &QPushButton::clicked, this, &ProfitPage::openPanel);
    connect(allButton, &QPushButton::clicked, this, &ProfitPage::allTime);
    connect(monthButton, &QPushButton::clicked, this, &ProfitPage::thisMonth);
    connect(printButton, &QPushButton::clicked, this, &ProfitPage::printReport);
    connect(excelButton, &QPushButton::clicked, this, &ProfitPage::exportList);
    // The commission button and the fourth left button both run the same host command,
    // BTYGTCClick.
    auto runs = [this](QPushButton* b, Cmd cmd) {
        connect(b, &QPushButton::clicked, this, [this, cmd] { host().run(cmd); });
    };
    if (commissionButton)
        runs(commissionButton, Cmd::BTYGTCClick);
    runs(leftButtons[0], Cmd::SBKCLRClick);
    runs(leftButtons[1], Cmd::MenuKHLRClick);
    runs(leftButtons[2], Cmd::MenuYGLRClick);
    runs(leftButtons[3], Cmd::BTYGTCClick);
}

void ProfitPage::buildPanel()
{
    findPanel = named(new QWidget, twin_.findPanel);
    auto* panel = new QGridLayout(findPanel);
    panel->setContentsMargins(0, 0, 0, 0);

    auto* time = new QGroupBox(QStringLiteral("按时间查询"));
    auto* timeLayout = new QHBoxLayout(time);
    // The selector is handed two year sources and reads them through the lookups dataset.
    period = new PeriodSelector(twin_.period, {query::years::PurchasesAndSales(), query::years::Sales()}, lookups);
    timeLayout->addWidget(period);
    // The selector's clicks go through selectorClick so that they run under guarded.
    period->group->OnClick = [this] { selectorClick(); };
    panel->addWidget(time, 0, 0, 1, 2);

    auto* product = new QGroupBox(QStringLiteral("按商品查询"));
    auto* productLayout = new QHBoxLayout(product);
    const QString labels[] = {QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("规格(型号颜色)"),
                              QStringLiteral("商品编码")};
    for (int i = 0; i < 4; ++i) {
        productCombos[i] = combo(twin_.productCombos[i]);
        productLayout->addWidget(new QLabel(labels[i]));
        productLayout->addWidget(productCombos[i], 1);
    }
    panel->addWidget(product, 1, 0);
    // The cascade ties the four product combos together and must be made after them. Only class,
    // name and spec react to a pick below; the code combo ends the chain.
    cascade_ = std::make_unique<ProductCascade>(productCombos[0], productCombos[1], productCombos[2],
                                                productCombos[3], lookups);
    productCombos[0]->OnClick = [this] { classClick(); };
    productCombos[1]->OnClick = [this] { productClick(); };
    productCombos[2]->OnClick = [this] { modelClick(); };

    auto* people = new QGroupBox(QStringLiteral("按人员查询"));
    auto* peopleLayout = new QHBoxLayout(people);
    customerCombo = combo(twin_.customerCombo);
    sellerCombo = combo(twin_.sellerCombo);
    peopleLayout->addWidget(new QLabel(QStringLiteral("客户")));
    peopleLayout->addWidget(customerCombo, 1);
    peopleLayout->addWidget(new QLabel(QStringLiteral("出货人")));
    peopleLayout->addWidget(sellerCombo, 1);
    panel->addWidget(people, 1, 1);

    auto* buttons = new QHBoxLayout;
    panelFind = button(twin_.panelButtons[0], QStringLiteral("查询(F5)"), QStringLiteral("按以上输入的内容进行组合查询"));
    panelCancel = button(twin_.panelButtons[1], QStringLiteral("取消(ESC)"));
    panelAll = button(twin_.panelButtons[2], u(twin_.allCaption));
    panelMonth = button(twin_.panelButtons[3], u(twin_.monthCaption));
    buttons->addStretch(1);
    // The buttons sit at the right, after the stretch, in the order find, all, month, cancel.
    for (QPushButton* b : {panelFind, panelAll, panelMonth, panelCancel})
        buttons->addWidget(b);
    panel->addLayout(buttons, 2, 0, 1, 2);
    panel->setColumnStretch(0, 3);
    panel->setColumnStretch(1, 2);
    connect(panelFind, &QPushButton::clicked, this, &ProfitPage::runQuery);
    connect(panelCancel, &QPushButton::clicked, this, &ProfitPage::cancelPanel);
    connect(panelAll, &QPushButton::clicked, this, &ProfitPage::allTime);
    connect(panelMonth, &QPushButton::clicked, this, &ProfitPage::thisMonth);
    // The panel starts hidden; openPanel fills its combos and shows it.
    findPanel->hide();
}

void ProfitPage::buildGrids()
{
    masterGrid = named(new forms::DataGrid, twin_.masterGrid);
    detailGrid = named(new forms::DataGrid, twin_.detailGrid);
    masterGrid->setDataset(&master);
    detailGrid->setDataset(&detail);
    // Columns by their cells, not their footers: a figure is never cut while the grid has room.
    masterGrid->setShareWidth(true);
    detailGrid->setShareWidth(true);
    // Expanding a master row in this panel calls linkDetail with that row, which filters the
    // detail grid to the row's key.
    rowDetail = new RowDetailPanel(masterGrid, detailGrid);
    rowDetail->onExpand = [this](int row) { linkDetail(row); };
    // Gives both grids their columns before any query runs. master is not yet open here, so no
    // footers, formats or markers are set.
    decorate();
}

void ProfitPage::bindKeys()
{
    const bool customer = twin_.by == ProfitBy::Customer;
    // F10 runs the commission command on both tabs, even on the customer tab, which has no
    // commission button.
    hotKeys = forms::installHotKeys(
        masterGrid, {{Qt::Key_F2, [this] { host().run(Cmd::SBKCLRClick); }},
                     {Qt::Key_F3, [this] { host().run(Cmd::MenuKHLRClick); }},
                     {Qt::Key_F4, [this] { host().run(Cmd::MenuYGLRClick); }},
                     {Qt::Key_F5, [this] { openPanel(); }},
                     {Qt::Key_F6, [this] { allTime(); }},
                     {Qt::Key_F7, [this] { thisMonth(); }},
                     {Qt::Key_F8, [this] { exportList(); }},
                     {Qt::Key_F9, [this] { printReport(); }},
                     {Qt::Key_F10, [this] { host().run(Cmd::BTYGTCClick); }}});
    hotKeys->setObjectName(u(twin_.hotKeys));
    hotKeys->watch(findButton);
    for (QPushButton* b : leftButtons)
        hotKeys->watch(b);
    hotKeys->watch(excelButton);
    // The all, month, print and commission buttons are watched only on the employee tab; the loop
    // is skipped for the customer twin, whose commission pointer is null.
    if (!customer)
        for (QPushButton* b : {allButton, monthButton, printButton, commissionButton})
            hotKeys->watch(b);

    // Inside the panel, F5 runs the query rather than opening the panel, and Esc closes it.
    findHotKeys = forms::installHotKeys(findPanel, {{Qt::Key_F5, [this] { runQuery(); }},
                                                    {Qt::Key_F6, [this] { allTime(); }},
                                                    {Qt::Key_F7, [this] { thisMonth(); }},
                                                    {Qt::Key_Escape, [this] { cancelPanel(); }}});
    findHotKeys->setObjectName(u(twin_.findHotKeys));
}

// ------------------------------------------------------------------ handlers

void ProfitPage::enter()
{
    // The navigation hint and the two sheet types are reset before the rights check, so they
    // change even for a user who is refused.
    host().setNavigationHint(*twin_.navHint);
    SharedLists& s = lists();
    s.cgsheettype = 0;
    s.xssheettype = 0;
    if (!CheckRight(context().rights.splrright))
        return;
    // The people combos are cleared before thisMonth, so opening the tab queries the current month
    // with no customer or seller text and with allMode raised.
    host().activate(sheet());
    customerCombo->setText(QString());
    sellerCombo->setText(QString());
    thisMonth();
}

void ProfitPage::tabShow()
{
    host().clearMainLists();
}

void ProfitPage::openPanel()
{
    // While the panel is open a second press does nothing, so the combos keep their picks rather
    // than being refilled.
    if (!findPanel->isHidden())
        return;
    // Every opening refills the product classes, the customers that have sales rows, and the
    // employee names.
    guarded([this] {
        jet::Dataset& q = lookups;
        cascade_->fillClasses();
        customerCombo->items().clear();
        q.close();
        q.setSql(query::partiesWithRowsSql(query::TradeKind::Sales));
        q.open();
        for (q.first(); !q.eof(); q.next())
            customerCombo->items().add(q.fieldByName(QStringLiteral("客户")).asString());
        sellerCombo->items().clear();
        for (const QString& name : EmployeeNames(context().conn))
            sellerCombo->items().add(name);
    });
    findPanel->show();
    panelFind->setFocus();
}

void ProfitPage::cancelPanel()
{
    findPanel->hide();
    findButton->setFocus();
}

void ProfitPage::selectorClick()
{
    guarded([this] { period->selectorClick(); });
}

void ProfitPage::classClick()
{
    guarded([this] { cascade_->classClick(); });
}

void ProfitPage::productClick()
{
    guarded([this] {
        cascade_->productClick();
        // A product without specs lists all its codes, whatever their spec reads.
        forms::SkinComboBox* spec = productCombos[2];
        // A single empty item is how the spec combo shows a product with no spec. modelClick then
        // lists every code of the class and name, and the code text is cleared so that no earlier
        // code stays as a filter.
        if (spec->items().count() == 1 && spec->items().at(0).isEmpty()) {
            modelClick();
            productCombos[3]->setText(QString());
        }
    });
}

void ProfitPage::modelClick()
{
    guarded([this] {
        // With a spec chosen, the cascade narrows the codes itself.
        if (!productCombos[2]->text().isEmpty()) {
            cascade_->modelClick();
            return;
        }
        // No spec: the codes of the class and name alone.
        forms::SkinComboBox* codes = productCombos[3];
        // The codes are read by class and name only, through the lookups dataset, and the first
        // one is preselected.
        codes->items().clear();
        lookups.close();
        lookups.setSql(query::productCodesOfNameSql(), {productCombos[0]->text(), productCombos[1]->text()});
        lookups.open();
        for (lookups.first(); !lookups.eof(); lookups.next())
            codes->items().add(lookups.fieldByName(QStringLiteral("商品编码")).asString());
        codes->setItemIndex(0);
    });
}

query::ProfitFilters ProfitPage::panelFilters() const
{
    query::ProfitFilters f;
    // allPeople follows allMode, which shortcut raises for the length of its runQuery and lowers
    // again afterwards. The product and people texts are passed in every case.
    f.allPeople = allMode;
    f.productClass = productCombos[0]->text();
    f.productName = productCombos[1]->text();
    f.productSpec = productCombos[2]->text();
    f.productCode = productCombos[3]->text();
    f.customer = customerCombo->text();
    f.seller = sellerCombo->text();
    return f;
}

void ProfitPage::runQuery()
{
    // A month or year that makes no period is refused before anything changes.
    const std::optional<query::PeriodFilterSet> p = period->checkedFilterSet();
    if (!p)
        return;
    const query::ProfitFilters f = panelFilters();
    // The expander stays disabled until both lists are open again. After a failure it stays
    // disabled, with both grids empty.
    rowDetail->setEnabled(false);
    master.close();
    detail.close();
    try {
        profit::OpenProfitLists(context().conn, twin_.by, *p, f, master, detail);
    } catch (const std::exception& e) {
        // On a failure both datasets are closed and both grids redrawn empty. The shared period
        // text, the caption and the column looks keep the previous query's values.
        master.close();
        detail.close();
        masterGrid->refresh();
        detailGrid->refresh();
        forms::showException(e);
        return;
    }
    // linkDetail(-1) hides every detail row until a master row is expanded.
    linkDetail(-1);
    rowDetail->setEnabled(true);

    SharedLists& s = lists();
    s.tjperiodkind = p->periodWord();
    switch (p->kind()) {
    // A day query is written as month and day, for example 3月5日 for the fifth of March.
    case query::PeriodKind::Day: {
        const QDate d = period->dayBox->date();
        s.tjperiodtext = QString::number(d.month()) + QStringLiteral("月") + QString::number(d.day())
                       + QStringLiteral("日");
        break;
    }
    // A range reads its two dates joined by 至.
    case query::PeriodKind::Range:
        s.tjperiodtext = jet::dateText(period->fromBox->date()) + QStringLiteral("至")
                       + jet::dateText(period->toBox->date());
        break;
    // Every other kind shows its period word itself.
    default:
        s.tjperiodtext = s.tjperiodkind;
        break;
    }

    // Both people prefixes are prepended, so the seller's ends up in front. Example: customer A
    // and seller B give 出货人:B客户:A, then the period text and the twin's tail. Emptiness is tested
    // before trimming, so a combo holding only spaces still adds its label.
    QString text = s.tjperiodtext + u(twin_.captionTail);
    if (!customerCombo->text().isEmpty())
        text.prepend(QStringLiteral("客户:") + customerCombo->text().trimmed());
    if (!sellerCombo->text().isEmpty())
        text.prepend(QStringLiteral("出货人:") + sellerCombo->text().trimmed());
    caption->setText(text);

    // decorate must run after tjperiodtext is stored, because it builds the period titles from
    // that text.
    decorate();
    findPanel->hide();
    masterGrid->setFocus();
}

void ProfitPage::decorate()
{
    const bool customer = twin_.by == ProfitBy::Customer;
    // Footers and formats appear only when master is open and has at least one row.
    const bool rows = master.active() && master.recordCount() > 0;
    const QString periodText = lists().tjperiodtext;
    lookColumns(masterGrid, query::ProfitMasterColumns(twin_.by), customer ? kCustomerMaster : kEmployeeMaster, rows,
                periodText, u(twin_.profitTitle));
    lookColumns(detailGrid, query::ProfitDetailColumns(twin_.by), customer ? kCustomerDetail : kEmployeeDetail, rows,
                periodText, {});
}

void ProfitPage::linkDetail(int masterRow)
{
    // Before any successful query the detail dataset is closed and there is nothing to filter.
    if (!detail.active())
        return;
    // A row of -1, or any row outside master's range, gives a filter that hides every detail row.
    if (masterRow < 0 || masterRow >= master.recordCount()) {
        detail.setFilter([](const jet::Dataset&, int) { return false; });
    } else {
        master.setRecNo(masterRow);
        // A NULL master key matches only NULL detail keys. A master key of an empty text matches
        // empty texts but not NULLs, and abc matches ABC.
        const bool empty = master.isNull(masterRow, 0);
        const QString key = master.text(masterRow, 0);
        // The grouping compares without case, as the key columns do.
        detail.setFilter([empty, key](const jet::Dataset& ds, int raw) {
            if (ds.rawIsNull(raw, 0))
                return empty;
            return !empty && ds.rawText(raw, 0).compare(key, Qt::CaseInsensitive) == 0;
        });
    }
    detailGrid->refresh();
}

// ------------------------------------------------------------------ shortcuts

void ProfitPage::allTime()
{
    shortcut(int(query::PeriodKind::All), true);
}

void ProfitPage::thisMonth()
{
    shortcut(int(query::PeriodKind::Month), false);
}

void ProfitPage::shortcut(int periodKind, bool wait)
{
    // The flag and the please-wait window end with the query, also when it fails.
    std::optional<PleaseWait> waiting;
    // Only the all-time shortcut shows the please-wait window; the month shortcut runs without it.
    if (wait)
        waiting.emplace(this);
    // The period kind's enum value serves as the selector's item index.
    allMode = true;
    // Reset is declared after waiting, so it is destroyed first: allMode drops before the window
    // hides, and it drops even when runQuery returns early on a refused period.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{allMode};
    // The selector sets this month only when the kind changes.
    period->group->setItemIndex(periodKind);
    runQuery();
}

// ------------------------------------------------------------------ print and export

void ProfitPage::printReport()
{
    const QString path = os::inProgramFolder(u(twin_.templateFile));
    // The template is looked up in the program folder. If it is missing or fails to load, a
    // message is shown and nothing changes.
    if (!QFile::exists(path)) {
        forms::showMessage(QStringLiteral("找不到打印模板文件：") + path, QStringLiteral("提示"));
        return;
    }
    report::Report r;
    if (!r.load(path)) {
        forms::showMessage(r.errorString(), QStringLiteral("提示"));
        return;
    }
    // The report prints every master row with its own rows: the detail table
    // is unlinked meanwhile, and linked again to the open row afterwards.
    detail.setFilter(nullptr);
    // The template reaches master and detail under these two dataset names.
    r.bind(QStringLiteral("RMDBDataSet1"), &master);
    r.bind(QStringLiteral("RMDBDataSet2"), &detail);
    printheader::fillHeader(r, caption->text(), context().curusername);
    report::PreviewOptions options;
    options.protectedNames = {QStringLiteral("mcaption"), QStringLiteral("mcaption1"), QStringLiteral("mkdr")};
    guarded([&] { report::showPreview(r, this, options); });
    linkDetail(rowDetail->expandedRow());
}

void ProfitPage::exportList()
{
    // Only the master grid is exported, titled with the current caption.
    ExportGridToExcel(*masterGrid, caption->text(), this);
}

// ------------------------------------------------------------------ the twins

namespace {

// The values are positional, so their order must follow the declaration of Twin. The two twins
// differ in the key the lists group by, the widget object names, the captions and hints, and the
// optional entries.
const ProfitPage::Twin kCustomer = {
    ProfitBy::Customer,
    Cmd::MenuKHLRClick,
    "LabKHLR",
    "DGkhlr",
    "DGkhlrmx",
    "PaneLfindKHLR",
    {"RB_SeltimeTypeKHLR", "LabSelKHLR", "com_SeldayKHLR", "com_seltimeKHLR", "PanSelyKHLR", "cbbcomyearKHLR",
     "PnlSjdKHLR", "DateEditFromKHLR", "DateEditToKHLR"},
    "Com_KhKHLR",
    "Com_CHRKHLR",
    {"Com_productClassKHLR", "Com_productKHLR", "Com_modelKHLR", "Com_numberKHLR"},
    {"btnCXKHLR", "Btnkhlrcancel", "btnallkhlr", "btnbykhlr"},
    {"BTFindKHLR", "BTQBKHLR", "BTBykhlr", "BTPrintKHLR", "EXCkhlr"},
    nullptr,
    {"btSPLR", "BTKHKHLR", "spSkinButton36", "btKHygTC"},
    "CustomerProfitHotKeys",
    "CustomerProfitFindHotKeys",
    "全部客户利润(F6)",
    "本月客户利润统计(F7)",
    "客户利润",
    nullptr,
    "操作提示：点以下行开头的加号“+”可看到该客户的详细销售记录",
    &NavHint::MenuKHLR,
    "KHLR.chm",
};

// Groups by seller and, unlike the customer twin, names a commission button, which adds the F10
// button to the top row.
const ProfitPage::Twin kEmployee = {
    ProfitBy::Seller,
    Cmd::MenuYGLRClick,
    "LabYGLR",
    "DGYGLR",
    "DGYGlrmx",
    "PaneLfindYGLR",
    {"RB_SeltimeTypeYGLR", "LabSelYGLR", "com_seldayYGLR", "com_seltimeYGLR", "PanSelyYGLR", "cbbcomyearYGLR",
     "PnlSjdYGLR", "DateEditFromYGLR", "DateEditToYGLR"},
    "Com_KhYGLR",
    "Com_chrYGLR",
    {"Com_productClassYGLR", "Com_productYGLR", "Com_modelYGLR", "Com_numberYGLR"},
    {"btnCXYGLR", "BtnYGlrcancel", "BTCXQBYGLR", "BTCXByYGlr"},
    {"BTFindYGLR", "BTQBYGLR", "BTByYGlr", "BTPrintYGLR", "EXCYGlr"},
    "BTYGTC",
    {"btygsplr", "btygkhlr", "BTYGLR", "BTYGYGTC"},
    "EmployeePerformanceHotKeys",
    "EmployeePerformanceFindHotKeys",
    "全部员工销售业绩(F6)",
    "本月员工销售业绩(F7)",
    "员工销售业绩(利润)",
    "员工业绩(利润)",
    "操作提示：点以下行开头的加号“+”可看到该员工的详细销售记录",
    &NavHint::MenuYGLR,
    "YGLR.chm",
};

}  // namespace

// Each tab is the shared page built over its twin; the constructor only adds an object name, once
// the base has built every widget.
CustomerProfitPage::CustomerProfitPage(PageHost& host, QWidget* sheet)
    : ProfitPage(host, sheet, kCustomer)
{
    setObjectName(QStringLiteral("CustomerProfitPage"));
}

EmployeePerformancePage::EmployeePerformancePage(PageHost& host, QWidget* sheet)
    : ProfitPage(host, sheet, kEmployee)
{
    setObjectName(QStringLiteral("EmployeePerformancePage"));
}
