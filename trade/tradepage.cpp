/*
 * Builds the controls both trade pages share: the entry panel, a button row with the record-range
 * split button, a hidden query panel and the list grid. It also runs the mode switches and the
 * record-range loads. The mode lives in the shared lists behind the member pointer
 * side_.sheettype: 1 for the purchase or sales list, 2 for returns. A range load builds a
 * statement from the side's kind, a date condition and a filter, keeps it in the side's listsql,
 * and opens it on the shared dataset ADOQ. It then applies the column layout, caption and footers;
 * reloadList re-runs the kept statement with the kept caption.
 */
#include "trade/tradepage.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/labelarea.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "shop/navhint.h"
#include "shop/pagehost.h"
#include "panels/columnlayout.h"
#include "query/recordrange.h"
#include "shop/clock.h"
#include "trade/reportprint.h"
#include "trade/tradeentry.h"

using forms::named;

namespace {

// Default widths of the list columns 0 to 13; column 0 (id) is hidden.
const std::vector<int> kDefaultWidths = {0, 120, 120, 110, 94, 75, 50, 50, 68, 65, 50, 60, 80, 120};

// Captions of the range menu's items, indexed by menu position and used only for items below
// query::kRecordRanges; any later item shows side_.defaultRangeCaption.
const QString kRangeCaptions[] = {
    QStringLiteral("全部记录"), QStringLiteral("今日记录"), QStringLiteral("本月记录"),
    QStringLiteral("本年记录"), QStringLiteral("上月记录"), QStringLiteral("去年记录"),
};


}  // namespace

// state_ works on the host context's connection. The shared controls are built in the base
// constructor, so they exist before the subclass constructor adds its product row and buttons.
TradePage::TradePage(const TradeSide& side, PageHost& host, QWidget* sheet)
    : ShopPage(host, sheet), side_(side), state_(&host.context().conn)
{
    buildCommon();
}

TradePage::~TradePage()
{
    // The hooks are dropped here, before the QWidget base deletes the children.
    trade::dropHooks(this);
}

int TradePage::mode() const
{
    // Reads the mode through the side's member pointer, so both pages read and write the same
    // field in the shared lists.
    return lists().*side_.sheettype;
}

QLabel* TradePage::addLabel(QGridLayout* grid, const QString& text, int row, int col, const char* name)
{
    auto* label = named(new QLabel(text), name);
    grid->addWidget(label, row, col);
    return label;
}

forms::SkinComboBox* TradePage::newCombo(const char* name)
{
    auto* combo = named(new forms::SkinComboBox, name);
    // Keeps the combo at least eight characters wide however short its items are.
    combo->setMinimumContentsLength(8);
    return combo;
}

void TradePage::buildCommon()
{
    const TradeSide::Names& n = side_.names;
    auto* page = new QVBoxLayout(this);

    // Entry panel; the subclass puts its product fields into row 0.
    entryBox_ = named(new QGroupBox(side_.modeWords.box), n.entryBox);
    entryGrid_ = new QGridLayout(entryBox_);
    page->addWidget(entryBox_);

    // Row 1 holds quantity (starting at "1"), price and total, then the paid/debt pair in one
    // panel that return mode hides as a whole.
    quantityLabel_ = addLabel(entryGrid_, side_.modeWords.quantity + QStringLiteral("（必填）"), 1, 0, n.quantityLabel);
    quantityEdit_ = named(new QLineEdit(QStringLiteral("1")), n.quantityEdit);
    entryGrid_->addWidget(quantityEdit_, 1, 1);
    priceLabel_ = addLabel(entryGrid_, side_.modeWords.price + QStringLiteral("（必填）"), 1, 2, n.priceLabel);
    priceEdit_ = named(new QLineEdit, n.priceEdit);
    entryGrid_->addWidget(priceEdit_, 1, 3);
    addLabel(entryGrid_, QStringLiteral("合计"), 1, 4);
    totalEdit_ = named(new QLineEdit, n.totalEdit);
    totalEdit_->setToolTip(QStringLiteral("提示：如“合计”输入10，“已付金额”输入2，欠款金额将自动生成8（10-2=8）"));
    entryGrid_->addWidget(totalEdit_, 1, 5);

    debtPanel_ = named(new QWidget, n.debtPanel);
    auto* debt = new QHBoxLayout(debtPanel_);
    debt->setContentsMargins(0, 0, 0, 0);
    paidCaption_ = named(new QLabel(QStringLiteral("已付金额")), n.paidCaption);
    paidEdit_ = named(new QLineEdit, n.paidEdit);
    // The paid field and the debt label reuse the total's hint, which explains how the debt
    // follows from total minus paid.
    paidEdit_->setToolTip(totalEdit_->toolTip());
    debtCaption_ = named(new QLabel(QStringLiteral("欠款金额")), n.debtCaption);
    debtLabel_ = named(new QLabel, n.debtLabel);
    debtLabel_->setToolTip(totalEdit_->toolTip());
    forms::holdTextArea(debtLabel_, QStringLiteral("00000000.0000"));
    debt->addWidget(paidCaption_);
    debt->addWidget(paidEdit_);
    debt->addWidget(debtCaption_);
    debt->addWidget(debtLabel_);
    entryGrid_->addWidget(debtPanel_, 1, 6, 1, 2);

    // Row 2 holds party, handler, date and the stock label; row 3 holds the memo.
    addLabel(entryGrid_, side_.partyWord, 2, 0);
    partyCombo_ = newCombo(n.partyCombo);
    entryGrid_->addWidget(partyCombo_, 2, 1);
    handlerLabel_ = addLabel(entryGrid_, side_.modeWords.handler, 2, 2, n.handlerLabel);
    handlerCombo_ = newCombo(n.handlerCombo);
    entryGrid_->addWidget(handlerCombo_, 2, 3);
    dateLabel_ = addLabel(entryGrid_, side_.modeWords.date, 2, 4, n.dateLabel);
    dateEdit_ = named(new QDateEdit(shop::today()), n.dateEdit);
    dateEdit_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dateEdit_->setCalendarPopup(true);
    entryGrid_->addWidget(dateEdit_, 2, 5);
    stockLabel_ = named(new QLabel, n.stockLabel);
    entryGrid_->addWidget(stockLabel_, 2, 6, 1, 2);

    addLabel(entryGrid_, QStringLiteral("备注"), 3, 0);
    memo_ = named(new QPlainTextEdit, n.memo);
    // The memo is fixed at three text lines high.
    memo_->setFixedHeight(memo_->fontMetrics().height() * 3);
    entryGrid_->addWidget(memo_, 3, 1, 1, 5);

    auto* buttons = buttonRow_ = new QHBoxLayout;
    addButton_ = named(new QPushButton(QStringLiteral("增加(F2)")), n.addButton);
    editButton_ = named(new QPushButton(QStringLiteral("修改(F4)")), n.editButton);
    deleteButton_ = named(new QPushButton(QStringLiteral("删除(F3)")), n.deleteButton);
    findButton_ = named(new QPushButton(QStringLiteral("查询(F5)")), n.findButton);
    // Edit and delete start disabled; rangeLoad disables them again after every load.
    editButton_->setEnabled(false);
    deleteButton_->setEnabled(false);
    for (QPushButton* b : {addButton_, editButton_, deleteButton_, findButton_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    // The split button: its main part loads all records, its arrow opens the range menu.
    allButton_ = named(new QToolButton, n.allButton);
    allButton_->setText(QStringLiteral("全部记录(F6)"));
    allButton_->setPopupMode(QToolButton::MenuButtonPopup);
    rangeMenu_ = named(new QMenu(allButton_), n.rangeMenu);
    // Seven items are created. Items below query::kRecordRanges get the range captions and check
    // marks; the rest get the side's default-range caption. Each item's object name comes from
    // side_.rangeItems.
    for (int i = 0; i < kRangeMenuItems; ++i) {
        QAction* a = rangeMenu_->addAction(i < query::kRecordRanges ? kRangeCaptions[i] : side_.defaultRangeCaption);
        a->setObjectName(QString::fromLatin1(side_.rangeItems[size_t(i)]));
        // Check marks are set by program only; they add up (no exclusive group).
        a->setCheckable(i < query::kRecordRanges);
        // The index is captured so one slot serves every item; the actual work is in
        // rangeHandlers_, which the subclass sets.
        connect(a, &QAction::triggered, this, [this, i](bool checked) { rangeItemTriggered(i, checked); });
        rangeItems_[size_t(i)] = a;
    }
    allButton_->setMenu(rangeMenu_);
    buttons->addWidget(allButton_);
    buttons->addStretch(1);
    // The button row spans all eight columns of grid row 4; lookupButton looks for it in that
    // cell.
    entryGrid_->addLayout(buttons, 4, 0, 1, 8);

    // Query panel: only what the modes and the list loads use; the rest comes with its search.
    findPanel_ = named(new QGroupBox, n.findPanel);
    auto* find = new QGridLayout(findPanel_);
    addLabel(find, QStringLiteral("商品大类"), 0, 0);
    find->addWidget(findClass_ = newCombo(n.findClass), 0, 1);
    addLabel(find, QStringLiteral("商品名称"), 0, 2);
    find->addWidget(findProduct_ = newCombo(n.findProduct), 0, 3);
    addLabel(find, QStringLiteral("商品规格"), 0, 4);
    find->addWidget(findModel_ = newCombo(n.findModel), 0, 5);
    addLabel(find, QStringLiteral("商品编码"), 0, 6);
    find->addWidget(findNumber_ = newCombo(n.findNumber), 0, 7);
    findHandlerLabel_ = addLabel(find, side_.modeWords.handler, 1, 0, n.findHandlerLabel);
    find->addWidget(findHandler_ = newCombo(n.findHandler), 1, 1);
    debtsOnly_ = named(new forms::SkinCheckBox(QStringLiteral("查询尚未付清货款的欠款记录")), n.debtsOnly);
    find->addWidget(debtsOnly_, 1, 2, 1, 2);
    kindPanel_ = named(new QWidget, n.kindPanel);
    auto* kinds = new QHBoxLayout(kindPanel_);
    kinds->setContentsMargins(0, 0, 0, 0);
    onlyRadio_ = named(new QRadioButton(side_.onlyRadioCaption), n.onlyRadio);
    bothRadio_ = named(new QRadioButton(side_.bothRadioCaption), n.bothRadio);
    // "Only this kind" is the default. rangeLoad reads these radios to choose filter.kindOnly and
    // the caption word.
    onlyRadio_->setChecked(true);
    kinds->addWidget(onlyRadio_);
    kinds->addWidget(bothRadio_);
    find->addWidget(kindPanel_, 1, 4, 1, 3);
    findAllButton_ = named(new QPushButton(QStringLiteral("全部记录(F6)")), n.findAllButton);
    findAllButton_->setAutoDefault(false);
    find->addWidget(findAllButton_, 1, 7);
    // The query panel stays hidden until a search opens it; rangeLoad hides it again after each
    // load.
    findPanel_->hide();
    page->addWidget(findPanel_);

    listBox_ = named(new QGroupBox, n.listBox);
    auto* list = new QVBoxLayout(listBox_);
    grid_ = named(new forms::DataGrid, n.grid);
    grid_->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    // The grid shows the shared lists' dataset ADOQ, which openList closes and reopens.
    grid_->setDataset(&lists().ADOQ);
    list->addWidget(grid_);
    // Stretch factor 1 gives the list all height the panels above do not take.
    page->addWidget(listBox_, 1);
}

void TradePage::rangeItemTriggered(int item, bool checked)
{
    // A click runs the item's load without touching its check mark.
    QAction* a = rangeItems_[size_t(item)];
    // Qt toggles a checkable action before triggered fires; setting it to !checked puts the old
    // mark back. For example, an unchecked item that is clicked arrives with checked = true and is
    // set back to false.
    if (a->isCheckable())
        a->setChecked(!checked);
    // An item without a handler does nothing.
    if (rangeHandlers_[size_t(item)])
        rangeHandlers_[size_t(item)]();
}

void TradePage::setModeWords(const ModeWords& w)
{
    entryBox_->setTitle(w.box);
    priceLabel_->setText(w.price);
    quantityLabel_->setText(w.quantity);
    dateLabel_->setText(w.date);
    handlerLabel_->setText(w.handler);
    // The handler caption is shared by the entry label and the query panel's label.
    findHandlerLabel_->setText(w.handler);
}

void TradePage::enterListMode(const std::function<void()>& afterActivate)
{
    SharedLists& s = lists();
    // The hint is set even when the right check below refuses the switch.
    host().setNavigationHint(*side_.modeHint);
    // The right comes first: a refused switch leaves both pages as they were.
    if (!CheckRight(context().rights.*side_.right))
        return;
    debtPanel_->show();
    kindPanel_->show();
    debtsOnly_->show();
    context().sysinipath = SettingsPath();
    WriteCaption(host().caption());
    s.*side_.sheettype = 1;
    // Whether this page was already the active sheet is read before activate(). An entry title
    // that still holds the return words marks a return from return mode.
    const bool active = host().isActive(sheet());
    if (active && entryBox_->title() == side_.returnWords.box)
        sheetInit();  // back from return mode on the same page
    setModeWords(side_.modeWords);
    host().activate(sheet());
    // The caller's follow-up runs only after the page is active.
    if (afterActivate)
        afterActivate();
}

void TradePage::enterReturnMode()
{
    SharedLists& s = lists();
    host().setNavigationHint(*side_.returnHint);
    if (!CheckRight(context().rights.*side_.right))
        return;
    // Return mode hides the debt panel, the debts-only box and the kind radios; rangeLoad ignores
    // the radios in mode 2.
    debtPanel_->hide();
    debtsOnly_->hide();
    kindPanel_->hide();
    host().activate(sheet());
    // The mode is set to 2 before sheetInit, so the init already sees return mode.
    s.*side_.sheettype = 2;
    sheetInit();
    setModeWords(side_.returnWords);
}

void TradePage::pageShow()
{
    SharedLists& s = lists();
    // Showing the page resets the other page's mode to 0 and this page's to 1.
    s.*side_.othersheettype = 0;
    s.*side_.sheettype = 1;
    try {
        sheetInit();
    } catch (const std::exception& e) {
        // Adds re-run the kept statement: it must not be the previous list's.
        emptyList();
        forms::showException(e);
    }
}

void TradePage::fillPartyCombo()
{
    jet::Dataset& q = state().ADOQRK;
    // The combo is cleared before the query, so a failed query leaves it empty.
    partyCombo_->items().clear();
    q.close();
    // Lists the parties of the side's kind; each row adds its side_.partyField column.
    q.setSql(query::bookPartiesSql(side_.kind));
    q.open();
    for (q.first(); !q.eof(); q.next())
        partyCombo_->items().add(q.fieldByName(side_.partyField).asString());
}

void TradePage::addPrintButtons(QToolButton*& print, QPushButton*& design, const char* printName,
                                const char* designName)
{
    print = named(new QToolButton, printName);
    print->setText(QStringLiteral("打印(F9)"));
    print->setPopupMode(QToolButton::MenuButtonPopup);
    print->setMenu(Tfpreview::makePrintMenu(host(), print));
    connect(print, &QToolButton::clicked, this, [this] { host().run(Cmd::cButton_spintClick); });
    design = named(new QPushButton(QStringLiteral("设计报表(F10)")), designName);
    design->setAutoDefault(false);
    connect(design, &QPushButton::clicked, this, [this] { host().run(Cmd::N27Click); });
    // After the range button, before the stretch.
    buttonRow_->insertWidget(buttonRow_->count() - 1, print);
    buttonRow_->insertWidget(buttonRow_->count() - 1, design);
}

QPushButton* TradePage::addQuickAddButton(const char* name, const QString& caption)
{
    auto* b = named(new QPushButton(caption), name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    // The party combo moves out of its grid cell into a row with the button, and that row takes
    // cell (2, 1), the combo's old place.
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    entryGrid_->removeWidget(partyCombo_);
    row->addWidget(partyCombo_, 1);
    row->addWidget(b);
    entryGrid_->addWidget(cell, 2, 1);
    return b;
}

QToolButton* TradePage::addRepayButton(const RepayButton& r, QMenu** menu)
{
    auto* button = named(new QToolButton, r.name);
    button->setText(r.caption);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    auto* popup = named(new QMenu(button), r.menu);
    QAction* pay = popup->addAction(r.payCaption);
    pay->setObjectName(QString::fromLatin1(r.payItem));
    QAction* stats = popup->addAction(r.statsCaption);
    stats->setObjectName(QString::fromLatin1(r.statsItem));
    button->setMenu(popup);
    // The window lives in the accounts; the frame opens it as a command.
    const auto open = [this, cmd = r.openHandler] { host().run(cmd); };
    connect(button, &QToolButton::clicked, this, open);
    connect(pay, &QAction::triggered, this, open);
    connect(stats, &QAction::triggered, this,
            [this, cmd = r.statsHandler] { host().run(cmd); });
    buttonRow_->insertWidget(buttonRow_->count() - 1, button);
    // `menu` may be null when the caller needs no handle on the popup.
    if (menu)
        *menu = popup;
    return button;
}

QToolButton* TradePage::addExcelButton(const char* name, const QString& caption)
{
    auto* b = named(new QToolButton, name);
    b->setText(caption);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* menu = named(new QMenu(b), "PopEXCEL");
    QAction* item = menu->addAction(QStringLiteral("导入EXCEL"));
    item->setObjectName(QStringLiteral("MenuDREXECEL"));
    b->setMenu(menu);
    buttonRow_->insertWidget(buttonRow_->count() - 1, b);  // before the stretch
    // The import window belongs to the Excel exchange; the frame opens it as a command.
    const auto import = [this] { host().run(Cmd::MenuDREXECELClick); };
    connect(b, &QToolButton::clicked, this, import);
    connect(item, &QAction::triggered, this, import);
    return b;
}

void TradePage::quickAddParty(const QString& caption)
{
    // The window belongs to the parties book; it is found by its name and its
    // public fields are set by name.
    QDialog* window = nullptr;
    // If more than one top-level widget has this name, the last one found wins. With none, nothing
    // happens.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FrmWLDW"))
            window = qobject_cast<QDialog*>(w);
    if (!window)
        return;
    window->setWindowTitle(caption);
    // The party type, party word and current user are passed as dynamic properties on the window.
    window->setProperty("PartyKind", entrySide().partyType);
    window->setProperty("PartyWord", side_.partyWord);
    window->setProperty("curusername", context().curusername);
    if (window->exec() != QDialog::Accepted)
        return;
    const auto* name = window->findChild<QLineEdit*>(QStringLiteral("EdPeoName"));
    // After Accepted, the new name is read back from the window's EdPeoName field. If that field
    // is missing, the combo is left as it was.
    if (!name)
        return;
    partyCombo_->setText(name->text().trimmed());
    // The reload runs guarded, so a database failure shows the standard error display instead of
    // propagating out of the handler.
    guarded([this] { fillPartyCombo(); });
}

void TradePage::fillHandlerCombo()
{
    handlerCombo_->items().clear();
    for (const QString& name : EmployeeNames(context().conn))
        handlerCombo_->items().add(name);
    // The current user is preselected; the combo is then disabled when rights.ggyhright is set.
    handlerCombo_->setText(context().curusername);
    // A user whose rows carry his own name cannot pick another handler.
    handlerCombo_->setEnabled(!context().rights.ggyhright);
}

void TradePage::loadDefaultRange()
{
    // Stored values outside 0..3 fall back to item 0, which loads all records.
    int item = ReadSys(*side_.rangeKey);
    if (item < 0 || item > 3)  // the key holds 全部, 今日, 本月 or 本年
        item = 0;
    // The mark is set here, because the menu's own clicks leave check marks unchanged.
    rangeItems_[size_t(item)]->setChecked(true);
    loadRange(item);
}

void TradePage::loadRange(int item)
{
    // Turns the menu index into the year and month strings of that range, counted from today's
    // date.
    const query::RangeArgs a = query::rangeArgs(query::RecordRange(item), shop::today());
    rangeLoad(a.Y, a.M);
}

void TradePage::hideColumn(int pos)
{
    forms::GridColumn c = grid_->column(pos);
    // Columns with no field, or already hidden, are left alone, so repeated calls change nothing.
    if (c.field.isEmpty() || !c.visible)
        return;
    c.visible = false;
    grid_->setColumn(pos, c);
}

void TradePage::openList(const query::SqlPart& statement)
{
    jet::Dataset& q = lists().ADOQ;
    q.close();
    q.setSql(statement.sql, statement.params);
    q.open();
    grid_->refresh();
}

void TradePage::emptyList()
{
    // Clears the kept statement as well as the dataset, so a later re-run of listsql cannot run
    // the previous list.
    lists().*side_.listsql = query::SqlPart();
    lists().ADOQ.close();
    grid_->refresh();
}

void TradePage::rangeLoad(const QString& Y, const QString& M)
{
    // The selected ids are cleared because the rows are about to change.
    state().selid.clear();
    const query::RangeCondition range = query::rangeCondition(query::tradeDateColumn(side_.kind), Y, M);
    query::TradeListFilter filter;
    // With rights.Nockqtyhright set, the list is limited to rows whose handler is the current
    // user.
    if (context().rights.Nockqtyhright)
        filter.ownHandler = context().curusername;
    // Mode 2 lists returns with the return word. Otherwise the checked radio chooses: "only" sets
    // kindOnly, "both" leaves it off. If neither radio is checked, the word stays empty.
    filter.returns = mode() == 2;
    QString word;
    if (filter.returns) {
        word = side_.wordReturn;
    } else if (onlyRadio_->isChecked()) {
        filter.kindOnly = true;
        word = side_.wordOnly;
    } else if (bothRadio_->isChecked()) {
        word = side_.wordBoth;
    }

    host().clearMainLists();
    const query::SqlPart statement = query::tradeRangeSql(side_.kind, filter, range.condition);
    // The statement is kept before it is opened; reloadList and the adds re-run this kept copy.
    lists().*side_.listsql = statement;
    openList(statement);
    applyLayout();

    // The title is period + word + 合计. For a whole year on a side with shortYearFooter, the
    // column-1 footer drops the word and reads period + 合计 alone.
    const QString title = range.period + word + QStringLiteral("合计");
    const QString firstFooter =
        range.wholeYear && side_.shortYearFooter ? range.period + QStringLiteral("合计") : title;
    decorateList(title, firstFooter);

    editButton_->setEnabled(false);
    deleteButton_->setEnabled(false);
    findPanel_->hide();
    // Focus goes to the first entry field only when the sheet is enabled and the subclass has set
    // focusAfterLoad_.
    if (sheet()->isEnabled() && focusAfterLoad_)
        focusAfterLoad_->setFocus();
}

void TradePage::applyLayout()
{
    const bool returns = mode() == 2;
    if (returns) {
        // Columns 14 and 15 are hidden in mode 2, and column 0 (the id) on every call, all before
        // the layout file is applied.
        hideColumn(14);
        hideColumn(15);
    }
    hideColumn(0);
    // Returns use their own layout file; the default widths cover columns 0 to 13.
    applyColumnLayout(grid_, returns ? side_.returnLayoutFile : side_.layoutFile, kDefaultWidths);
}

void TradePage::reloadList()
{
    SharedLists& s = lists();
    openList(s.*side_.listsql);
    applyLayout();
    // The kept caption serves as both title and first footer, so a whole-year short footer from
    // rangeLoad becomes the full title on a reload.
    const QString title = s.*side_.listtitle;
    decorateList(title, title);
}

void TradePage::decorateList(const QString& title, const QString& firstFooter)
{
    SharedLists& s = lists();
    const bool returns = mode() == 2;
    listBox_->setTitle(title);
    forms::GridColumn first = grid_->column(1);
    first.footerText = firstFooter;
    grid_->setColumn(1, first);
    // The caption is stored in the side's listtitle for reloadList.
    s.*side_.listtitle = listBox_->title();

    // An empty list keeps the footers its layout has.
    if (lists().ADOQ.recordCount() > 0) {
        // Columns 1 to 3 show their text footers and columns 6 and 8 show sums; columns 9 and 10
        // are summed only outside mode 2.
        for (int pos : {1, 2, 3})
            grid_->setFooter(pos, forms::FooterKind::Text, grid_->column(pos).footerText);
        grid_->setFooter(6, forms::FooterKind::Sum);
        grid_->setFooter(8, forms::FooterKind::Sum);
        // Column 11 is held at 60 pixels on sides that set fixColumn11Width.
        if (side_.fixColumn11Width)
            grid_->setColumnWidth(11, 60);
        if (!returns) {
            grid_->setFooter(9, forms::FooterKind::Sum);
            grid_->setFooter(10, forms::FooterKind::Sum);
        }
        // Column 5 carries a descending sort marker.
        grid_->setSortMarker(5, forms::SortMarker::Down);
    }
    // Mode 2 hides columns 11 and 12 whether or not any rows came back.
    if (returns) {
        hideColumn(11);
        hideColumn(12);
    }
}
