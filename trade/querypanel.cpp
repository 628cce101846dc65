/*
 * Builds the query panel of the purchase or sales page from a QuerySide table and runs its
 * searches. The constructor makes the period selector, the product cascade, the party combo, the
 * remark box and two buttons, and places them in the page's find panel. The two subclasses expose
 * those parts under the page's component names and wire the page's controls to the shared
 * handlers. Opening fills the lists, and running turns the filters into one list statement. find
 * checks that statement, swaps it into the page's kept list query and reloads, restoring the
 * previous query if the reload fails.
 */
#include "trade/querypanel.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "panels/productcascade.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "platform/jet/jet.h"
#include "shop/context.h"
#include "trade/purchasepage.h"
#include "trade/salespage.h"


// Set as the page's list title each time find shows a found list, replacing the title of the list
// that was shown before.
const QString QueryPanel::Caption = QStringLiteral("查询结果合计");

using forms::named;

namespace {

// Built on first use: the year statements live in another file, and a copy made
// during static initialisation could be taken before they exist.
const QuerySide& purchaseQuery()
{
    // The purchase side: after a click in the period selector the focus goes to its run button,
    // and the party combo is filled from the 供货商 column.
    static const QuerySide side = {
    {"RB_SeltimeType1", "spSkinLabel29", "com_selday1", "com_seltime1", "cgpansely", "cgcbbcomyear", "PnlAsjdCxJH",
     "DateEditFromJH", "DateEditToJH"},
    {query::years::PurchasesAndSales(), query::years::Purchases()},
    true,
    QStringLiteral("供货商"),
    "Com_Ghs1",
    "BZCG",
    "But_find1",
    "spSkinButton1",
    };
    return side;
}

const QuerySide& salesQuery()
{
    // Differs from the purchase side in its component names and its sales years statement, and it
    // sets no focus target for period clicks.
    static const QuerySide side = {
    {"RB_SeltimeType", "spSkinLabel24", "com_selday", "com_seltime", "xspansely", "xscbbcomyear", "PnlAsjdCxCH",
     "DateEditFromCH", "DateEditToCH"},
    {query::years::PurchasesAndSales(), query::years::Sales()},
    false,
    QStringLiteral("客户"),
    "Com_Kh1",
    "BZXS",
    "But_find",
    "But_findcancel",
    };
    return side;
}

// Appends one item per row from the field's text. It does not clear the combo, so callers clear it
// first. The dataset is closed and reopened, so any earlier result in it is dropped.
void fill(jet::Dataset& q, forms::SkinComboBox* combo, const QString& sql, const QVariantList& params,
          const QString& field)
{
    q.close();
    q.setSql(sql, params);
    q.open();
    for (q.first(); !q.eof(); q.next())
        combo->items().add(q.fieldByName(field).asString());
}

// A statement that cannot compile fails here, before the shown list is closed:
// EXPLAIN compiles it without running it.
void checkStatement(jet::Connection* conn, const query::SqlPart& statement)
{
    // A separate dataset on the same connection, so the probe disturbs neither the shown list nor
    // ADOQRK; it is destroyed when the function returns.
    jet::Dataset probe(conn);
    probe.setSql(QStringLiteral("explain ") + statement.sql, statement.params);
    probe.open();
}


}  // namespace

// Parented to the page, so it is deleted with it. period_, cascade_ and fill all query through the
// page's ADOQRK, so each fill replaces the previous result held in that dataset.
QueryPanel::QueryPanel(TradePage& page, const QuerySide& side)
    : QObject(&page), page_(page), side_(side)
{
    period_ = new PeriodSelector(side.periodNames, side.years, page.state().ADOQRK);
    // Both panels list the purchased products, the sales panel too.
    cascade_ = std::make_unique<ProductCascade>(page.findClass_, page.findProduct_, page.findModel_,
                                                page.findNumber_, page.state().ADOQRK);
    party_ = page.newCombo(side.partyCombo);
    remark_ = named(new QPlainTextEdit, side.remark);
    // Two text lines plus 10 pixels: with a 12-pixel font height the box is 34 pixels high.
    remark_->setFixedHeight(remark_->fontMetrics().height() * 2 + 10);
    run_ = named(new QPushButton(QStringLiteral("查询(F5)")), side.runButton);
    cancel_ = named(new QPushButton(QStringLiteral("取消(ESC)")), side.cancelButton);
    // Neither button becomes the default button when it takes the focus.
    run_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    if (side.focusRunAfterPeriodClick)
        period_->focusAfterClick = run_;

    // The static_cast assumes the find panel's layout is a QGridLayout. Row 2 holds the period
    // across eight columns. Row 3 holds the party label and combo, the remark label, the remark
    // across columns 3 to 5, and the run and cancel buttons in columns 6 and 7.
    auto* grid = static_cast<QGridLayout*>(page.findPanel_->layout());
    grid->addWidget(period_, 2, 0, 1, 8);
    grid->addWidget(new QLabel(page.side().partyWord), 3, 0);
    grid->addWidget(party_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("备注")), 3, 2);
    grid->addWidget(remark_, 3, 3, 1, 3);
    grid->addWidget(run_, 3, 6);
    grid->addWidget(cancel_, 3, 7);
}

QueryPanel::~QueryPanel() = default;

void QueryPanel::openPanel()
{
    // An open panel is left as it is, so reopening it does not refill the lists and wipe filters
    // already chosen.
    if (!page_.findPanel_->isHidden())
        return;
    TradePage::guarded([this] {
        // The lists are filled before the panel is shown, so if a fill throws the panel stays
        // hidden and guarded reports the error.
        fillLists();
        page_.findPanel_->show();
        run_->setFocus();
    });
}

void QueryPanel::fillLists()
{
    TradeState& s = page_.state();
    jet::Dataset& q = s.ADOQRK;
    cascade_->fillClasses();
    // Cleared here because fill only appends; the items come from the side's party column.
    party_->items().clear();
    fill(q, party_, query::partiesWithRowsSql(page_.side().kind), {}, side_.partyColumn);
    // The handler list is rebuilt from EmployeeNames on each opening.
    forms::SkinComboBox* handler = page_.findHandler_;
    handler->items().clear();
    for (const QString& name : EmployeeNames(page_.context().conn))
        handler->items().add(name);
    // The lock only shows it: the own-rows condition of every query is the guard.
    if (page_.context().rights.Nockqtyhright) {
        handler->setText(page_.context().curusername);
        handler->setEnabled(false);
    }
}

query::SqlPart QueryPanel::listQuery(const query::PeriodFilterSet& period) const
{
    query::TradeListFilter f;
    // Only mode 2 sets the returns filter.
    f.returns = page_.mode() == 2;
    f.kindOnly = page_.onlyRadio_->isChecked();
    f.debtsOnly = page_.debtsOnly_->isChecked();
    // With this right, the user's own name goes in as a separate condition, beside whatever the
    // handler combo holds.
    if (page_.context().rights.Nockqtyhright)
        f.ownHandler = page_.context().curusername;
    f.productClass = page_.findClass_->text();
    f.product = page_.findProduct_->text();
    f.model = page_.findModel_->text();
    f.number = page_.findNumber_->text();
    f.party = party_->text();
    f.handler = page_.findHandler_->text();
    f.remark = remark_->toPlainText();
    return query::tradeListSql(page_.side().kind, f, period);
}

void QueryPanel::runQuery()
{
    // A month or year that cannot make a period is refused before any query.
    const std::optional<query::PeriodFilterSet> period = period_->checkedFilterSet();
    if (!period)
        return;
    // Captured by reference: period lives until guarded returns, and a failure in listQuery or
    // find is reported there.
    TradePage::guarded([&] { find(listQuery(*period)); });
}

void QueryPanel::find(const query::SqlPart& statement)
{
    SharedLists& s = page_.lists();
    const TradeSide& t = page_.side();
    // Pointers to members of SharedLists chosen by the page's side, so the same code updates
    // either the purchase or the sales list query and title.
    query::SqlPart& kept = s.*t.listsql;
    QString& title = s.*t.listtitle;
    // Runs before anything changes, so a statement that cannot compile throws here and leaves the
    // kept query, the title and the shown list untouched.
    checkStatement(&page_.context().conn, statement);
    const query::SqlPart before = kept;
    const QString beforeTitle = title;
    kept = statement;
    title = Caption;
    try {
        // The reload reads the kept statement, so the new one has to be assigned first.
        page_.reloadList();
    } catch (...) {
        // A query that fails is not kept: the previous list comes back.
        kept = before;
        title = beforeTitle;
        // With no earlier query the list is emptied. Otherwise the old list is reloaded inside its
        // own guarded, so a second failure is reported there and does not hide the original error
        // rethrown below.
        if (before.isEmpty())
            page_.emptyList();
        else
            TradePage::guarded([this] { page_.reloadList(); });
        throw;
    }
    // Only a successful reload closes the panel; after a failure it stays open with its filters
    // for another try. Edit and delete are disabled after every new list.
    page_.findPanel_->hide();
    page_.editButton_->setEnabled(false);
    page_.deleteButton_->setEnabled(false);
    if (page_.sheet()->isEnabled() && page_.focusAfterLoad_)
        page_.focusAfterLoad_->setFocus();
}

// Leaves the kept list query and its title as they were.
void QueryPanel::cancelPanel()
{
    page_.findPanel_->hide();
    page_.grid_->setFocus();
}

void QueryPanel::periodClick()
{
    // Each period and cascade step runs inside guarded, which reports a database failure instead
    // of letting it leave the handler.
    TradePage::guarded([this] { period_->selectorClick(); });
}

void QueryPanel::classClick()
{
    TradePage::guarded([this] { cascade_->classClick(); });
}

void QueryPanel::productClick()
{
    TradePage::guarded([this] { cascade_->productClick(); });
}

void QueryPanel::modelClick()
{
    TradePage::guarded([this] { cascade_->modelClick(); });
}

void QueryPanel::numberChange()
{
    TradePage::guarded([this] { cascade_->numberChange(); });
}

// ---------------------------------------------------------------- purchase

PurchaseQueryPanel::PurchaseQueryPanel(PurchasePage& page) : QueryPanel(page, purchaseQuery())
{
    // The object name and the fields below make the panel's parts reachable under the purchase
    // page's component names.
    setObjectName(QStringLiteral("PurchaseQueryPanel"));
    period = period_;
    RB_SeltimeType1 = period_->group;
    spSkinLabel29 = period_->label;
    com_selday1 = period_->dayBox;
    com_seltime1 = period_->periodList;
    cgpansely = period_->yearPanel;
    cgcbbcomyear = period_->yearBox;
    PnlAsjdCxJH = period_->rangePanel;
    DateEditFromJH = period_->fromBox;
    DateEditToJH = period_->toBox;
    Com_Ghs1 = party_;
    BZCG = remark_;
    But_find1 = run_;
    spSkinButton1 = cancel_;

    // Button_find sits on the page, outside the panel, and opens it.
    connect(page.Button_find, &QPushButton::clicked, this, &PurchaseQueryPanel::Button_findClick);
    connect(But_find1, &QPushButton::clicked, this, &PurchaseQueryPanel::But_find1Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &PurchaseQueryPanel::spSkinButton1Click);
    // The period group and the query cascade combos are wired through their OnClick and OnChange
    // members rather than Qt signals.
    RB_SeltimeType1->OnClick = [this] { RB_SeltimeType1Click(); };
    page.Com_productClass1->OnClick = [this] { Com_productClass1Click(); };
    page.Com_product1->OnClick = [this] { Com_product1Click(); };
    page.Com_model1->OnClick = [this] { Com_model1Click(); };
    page.Com_number1->OnChange = [this] { Com_number1Change(); };
}

void PurchaseQueryPanel::Button_findClick() { openPanel(); }
void PurchaseQueryPanel::But_find1Click() { runQuery(); }
void PurchaseQueryPanel::spSkinButton1Click() { cancelPanel(); }
void PurchaseQueryPanel::RB_SeltimeType1Click() { periodClick(); }
void PurchaseQueryPanel::Com_productClass1Click() { classClick(); }
void PurchaseQueryPanel::Com_product1Click() { productClick(); }
void PurchaseQueryPanel::Com_model1Click() { modelClick(); }
void PurchaseQueryPanel::Com_number1Change() { numberChange(); }

// ---------------------------------------------------------------- sales

SalesQueryPanel::SalesQueryPanel(SalesPage& page) : QueryPanel(page, salesQuery())
{
    // Mirrors the purchase panel with the sales page's component names; cButton_find on the page
    // opens the panel.
    setObjectName(QStringLiteral("SalesQueryPanel"));
    period = period_;
    RB_SeltimeType = period_->group;
    spSkinLabel24 = period_->label;
    com_selday = period_->dayBox;
    com_seltime = period_->periodList;
    xspansely = period_->yearPanel;
    xscbbcomyear = period_->yearBox;
    PnlAsjdCxCH = period_->rangePanel;
    DateEditFromCH = period_->fromBox;
    DateEditToCH = period_->toBox;
    Com_Kh1 = party_;
    BZXS = remark_;
    But_find = run_;
    But_findcancel = cancel_;

    connect(page.cButton_find, &QPushButton::clicked, this, &SalesQueryPanel::cButton_findClick);
    connect(But_find, &QPushButton::clicked, this, &SalesQueryPanel::But_findClick);
    connect(But_findcancel, &QPushButton::clicked, this, &SalesQueryPanel::But_findcancelClick);
    RB_SeltimeType->OnClick = [this] { RB_SeltimeTypeClick(); };
    page.Com_productClass2->OnClick = [this] { Com_productClass2Click(); };
    page.Com_product2->OnClick = [this] { Com_product2Click(); };
    page.Com_model2->OnClick = [this] { Com_model2Click(); };
    page.Com_number2->OnChange = [this] { Com_number2Change(); };
}

void SalesQueryPanel::cButton_findClick() { openPanel(); }
void SalesQueryPanel::But_findClick() { runQuery(); }
void SalesQueryPanel::But_findcancelClick() { cancelPanel(); }
void SalesQueryPanel::RB_SeltimeTypeClick() { periodClick(); }
void SalesQueryPanel::Com_productClass2Click() { classClick(); }
void SalesQueryPanel::Com_product2Click() { productClick(); }
void SalesQueryPanel::Com_model2Click() { modelClick(); }
void SalesQueryPanel::Com_number2Change() { numberChange(); }
