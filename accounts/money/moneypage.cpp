/*
 * Runs the page for business income and expense other than purchases and sales: an entry panel
 * writes rows through the money functions, a detail list over the shared dataset lists().ADOQ
 * shows them, a floating query panel reloads that list, and a summary grid over ADOQLR shows the
 * profit of a chosen period. Every list load goes through openList, which records whether the list
 * is grouped and then clears the chosen row. A row click fills the panel and sets selid. Modify
 * and delete act only while selid is set and the list is not grouped. spSkinTabSheet8Show resets
 * everything after each add or delete.
 */
#include "accounts/money/moneypage.h"

#include <algorithm>

#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "accounts/money/frmhdlx.h"
#include "accounts/money/frmhdmc.h"
#include "accounts/money/moneystore.h"
#include "query/summarysql.h"
#include "accounts/parties/frmwldw.h"
#include "panels/gridexport.h"
#include "panels/periodselector.h"
#include "platform/excel/oleexcel.h"
#include "panels/confirmdelete.h"
#include "platform/forms/amountfilter.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/enterchain.h"
#include "platform/forms/hotkeys.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "platform/gridprint/gridprint.h"
#include "platform/gridprint/layouts.h"
#include "shop/clock.h"
#include "shop/entryrules.h"
#include "shop/failure.h"
#include "shop/context.h"
#include "shop/navhint.h"
#include "shop/pagehost.h"
#include "shop/settings.h"
#include "db/widths.h"
#include "platform/forms/maxlength.h"

using forms::button;
using forms::combo;
using forms::named;

namespace {

// Caption of every message box this page shows.
const QString kCaption = QStringLiteral("提示");
const QString kActivityHint = QStringLiteral("新增或选择活动名点右边放大镜");
const QString kListTitle = QStringLiteral("经营收支清单");

// Widths of the detail list's columns 1 to 6; column 0 (ID) is hidden.
const int kDetailWidths[] = {150, 200, 200, 120, 120, 150};

// Builds a named date editor that starts at shop::today(), shows dates as year-month-day and opens
// a calendar. SZDate uses it.
QDateEdit* dateBox(const char* name)
{
    auto* box = named(new QDateEdit(shop::today()), name);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    return box;
}

// Replaces the whole item list rather than appending to it, so calling prepare or a reload again
// does not duplicate names.
void refill(forms::SkinComboBox* c, const QStringList& items)
{
    c->items().clear();
    c->items().add(items);
}

}  // namespace

// The order matters. The page layout uses DBGridEh6->parentWidget(), which exists only after
// buildEntryPanel. bindKeys needs the entry group box, the grid and Panelsz, so it runs last. Both
// datasets start on the host's connection, and prepare binds ADOQLR to it again each time the tab
// shows.
MoneyPage::MoneyPage(PageHost& host, QWidget* sheet)
    : ShopPage(host, sheet), ADOQLR(&host.context().conn), ADOQRK(&host.context().conn)
{
    setObjectName(QStringLiteral("MoneyPage"));
    // The host runs SBSZClick when the command for this page is issued.
    host.addHandler(Cmd::SBSZClick, [this] { SBSZClick(); });

    buildEntryPanel();
    buildQueryPanel();
    buildSummary();

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(spSkinGroupBox16);
    // The list's area takes stretch 3, so it gets most of the height. Panelsz is not in this
    // layout; placeQueryPanel positions it by hand.
    page->addWidget(DBGridEh6->parentWidget(), 3);
    page->addWidget(spSkinGroupBox17);
    bindKeys();
}

MoneyPage::~MoneyPage() = default;

// ------------------------------------------------------------------ building

void MoneyPage::buildEntryPanel()
{
    spSkinGroupBox16 = named(new QGroupBox(QStringLiteral(
                                 "其他经营收支管理（此管理为除去商品“采购进货”和”销售出货“之外的其他经营收入和支出的管理，"
                                 "如员工工资，房租，税费等的管理）")),
                             "spSkinGroupBox16");
    ComHdmc = combo("ComHdmc");
    ComHdmc->setMinimumContentsLength(16);
    // The hint is shown, never taken as the activity.
    ComHdmc->lineEdit()->setPlaceholderText(kActivityHint);
    // eventFilter opens the drop-down when a printable key is typed here and the box already has
    // items.
    ComHdmc->lineEdit()->installEventFilter(this);  // the list drops down while typing
    spSkinSpeedButton3 = button("spSkinSpeedButton3", QStringLiteral("新增活动名称"));
    comwldw = combo("comwldw");
    comwldw->setSorted(true);
    BTADDWLDW = button("BTADDWLDW", QStringLiteral("新添往来单位"));
    WLDWGL = button("WLDWGL", QStringLiteral("往来单位管理"));
    SZje = named(new QLineEdit, "SZje");
    forms::installAmountKeyFilter(SZje);
    SZDate = dateBox("SZDate");
    szjsr = combo("szjsr");
    szmm = named(new QLineEdit, "szmm");
    // Limits the activity and handler boxes to the text width of their columns in table zjsz, so
    // typed text fits the stored field.
    for (auto [box, column] : {std::pair{ComHdmc, "活动名称"}, std::pair{szjsr, "经手人"}})
        forms::limitLength(box, db::TextWidth(QStringLiteral("zjsz"), QString::fromUtf8(column)));
    forms::limitLength(szmm, db::TextWidth(QStringLiteral("zjsz"), QStringLiteral("备注")));
    // A partner new to the book is saved there too, whose short name is narrower.
    forms::limitLength(comwldw, std::min(db::Width("zjsz", "往来单位"), db::Width("KhGHS", "Peocode")));

    auto* fields = new QGridLayout;
    auto label = [](const QString& t) { return new QLabel(t); };
    fields->addWidget(label(QStringLiteral("活动名称")), 0, 0, Qt::AlignRight);
    fields->addWidget(ComHdmc, 0, 1);
    fields->addWidget(spSkinSpeedButton3, 0, 2);
    fields->addWidget(label(QStringLiteral("往来单位")), 0, 3, Qt::AlignRight);
    fields->addWidget(comwldw, 0, 4);
    fields->addWidget(BTADDWLDW, 0, 5);
    fields->addWidget(WLDWGL, 0, 6);
    fields->addWidget(label(QStringLiteral("金额")), 1, 0, Qt::AlignRight);
    fields->addWidget(SZje, 1, 1);
    fields->addWidget(label(QStringLiteral("日期（必填）")), 1, 3, Qt::AlignRight);
    fields->addWidget(SZDate, 1, 4);
    fields->addWidget(label(QStringLiteral("经手人员")), 1, 5, Qt::AlignRight);
    fields->addWidget(szjsr, 1, 6);
    fields->addWidget(label(QStringLiteral("备注")), 2, 0, Qt::AlignRight);
    // The memo spans columns 1 to 6, across the whole entry panel.
    fields->addWidget(szmm, 2, 1, 1, 6);
    fields->setColumnStretch(1, 2);
    fields->setColumnStretch(4, 1);

    szADDbtn = button("szADDbtn", QStringLiteral("增加(F2)"));
    szdelbtn = button("szdelbtn", QStringLiteral("删除(F3)"));
    szeditbtn = button("szeditbtn", QStringLiteral("修改(F4)"));
    szallbtn = button("szallbtn", QStringLiteral("全部记录(F5)"));
    szfindbtn = button("szfindbtn", QStringLiteral("查询(F6)"));
    szexcelbtn = button("szexcelbtn", QStringLiteral("导出EXCEL(F7)"));
    szprintbtn = button("szprintbtn", QStringLiteral("打印(F8)"));
    // Both buttons stay off until a row click in DBGridEh6CellClick turns them on. afterLoad turns
    // them off again after every load.
    szdelbtn->setEnabled(false);
    szeditbtn->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {szADDbtn, szdelbtn, szeditbtn, szallbtn, szfindbtn, szexcelbtn, szprintbtn})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* panel = new QVBoxLayout(spSkinGroupBox16);
    panel->addLayout(fields);
    panel->addLayout(buttons);

    auto* area = new QWidget;
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    DBGridEh6 = named(new forms::DataGrid, "DBGridEh6");
    DBGridEh6->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    // The grid shows lists().ADOQ, whose statement openList replaces on every load.
    DBGridEh6->setDataset(&lists().ADOQ);
    DBGridEh6->setShareWidth(true);  // no figure cut while the list has room
    areaLayout->addWidget(DBGridEh6);
    // Resize and Move events of the area make eventFilter reposition the query panel, which is not
    // in any layout.
    area->installEventFilter(this);  // keeps the query panel in place

    connect(szADDbtn, &QPushButton::clicked, this, &MoneyPage::szADDbtnClick);
    connect(szdelbtn, &QPushButton::clicked, this, &MoneyPage::szdelbtnClick);
    connect(szeditbtn, &QPushButton::clicked, this, &MoneyPage::szeditbtnClick);
    connect(szallbtn, &QPushButton::clicked, this, &MoneyPage::szallbtnClick);
    connect(szfindbtn, &QPushButton::clicked, this, &MoneyPage::szfindbtnClick);
    connect(szexcelbtn, &QPushButton::clicked, this, &MoneyPage::szexcelbtnClick);
    connect(szprintbtn, &QPushButton::clicked, this, &MoneyPage::szprintbtnClick);
    connect(spSkinSpeedButton3, &QPushButton::clicked, this, &MoneyPage::spSkinSpeedButton3Click);
    connect(BTADDWLDW, &QPushButton::clicked, this, &MoneyPage::BTADDWLDWClick);
    connect(WLDWGL, &QPushButton::clicked, this, &MoneyPage::WLDWGLClick);
    // Only the row reaches the handler; the column clicked does not matter.
    connect(DBGridEh6, &forms::DataGrid::cellClicked, this, [this](int row, int) { DBGridEh6CellClick(row); });
    // These callbacks maintain wldwfocused and wldwclicked, which decide whether typing searches
    // and whether a drop-down reloads the full partner list.
    comwldw->OnEnter = [this] { comwldwEnter(); };
    comwldw->OnExit = [this] { comwldwExit(); };
    comwldw->OnChange = [this] { comwldwChange(); };
    comwldw->OnDropDown = [this] { comwldwDropDown(); };
    comwldw->OnClick = [this] { comwldwClick(); };
}

void MoneyPage::buildQueryPanel()
{
    // A child of the page, not of the list's area: when the list is short the
    // panel lies over the summary below rather than squeezing its rows.
    Panelsz = named(new QFrame(this), "Panelsz");
    static_cast<QFrame*>(Panelsz)->setFrameShape(QFrame::StyledPanel);
    Panelsz->setAutoFillBackground(true);

    auto* time = new QGroupBox(QStringLiteral("按时间查询"));
    // The selector gets the widget names it assigns and its two year sources. ADOQRK is the same
    // dataset the summary's selector gets.
    periodsz = new PeriodSelector({"RB_SeltimeTypesz", "spSkinLabel75", "com_Seldaysz", "com_seltimesz", "jypansely",
                                   "jycomyear", "PnlAsjdCxSZ", "DateEditFromsz", "DateEditTosz"},
                                  {query::years::PurchasesAndSales(), query::years::Purchases()}, ADOQRK);
    (new QHBoxLayout(time))->addWidget(periodsz);
    // The selector's parts are kept under these member names so the rest of the page can reach
    // them directly.
    RB_SeltimeTypesz = periodsz->group;
    periodsz->label->setText(QStringLiteral("请选择(必填)"));
    com_Seldaysz = periodsz->dayBox;
    com_seltimesz = periodsz->periodList;
    jycomyear = periodsz->yearBox;
    DateEditFromsz = periodsz->fromBox;
    DateEditTosz = periodsz->toBox;

    auto* kinds = new QGroupBox(QStringLiteral("按收入或支出查询"));
    RBSZZL = named(new forms::SkinRadioGroup, "RBSZZL");
    RBSZZL->setItems({QStringLiteral("查询所有收入"), QStringLiteral("查询所有支出"), QStringLiteral("查询所有收入和支出"),
                      QStringLiteral("查询具体活动名称"), QStringLiteral("查询具体活动类别")});
    RBSZZL->setColumns(5);
    // Starts on both income and expense, the third item.
    RBSZZL->setItemIndex(2);
    RBmx = named(new forms::SkinRadioGroup, "RBmx");
    RBmx->setItems({QStringLiteral("列出明细"), QStringLiteral("归类统计")});
    RBmx->setColumns(2);
    RBmx->setItemIndex(0);
    labHdmc = named(new QLabel(QStringLiteral("活动名称")), "labHdmc");
    Comcxhdmc = combo("Comcxhdmc");
    Comcxhdmc->setMinimumContentsLength(14);
    LABhdlb = named(new QLabel(QStringLiteral("活动类别")), "LABhdlb");
    Comhdlb = combo("Comhdlb");
    // One row: the detail choice or the activity box follows the kinds.
    auto* kindLayout = new QHBoxLayout(kinds);
    // An explicit initializer_list is needed because the radio groups, labels and combos are
    // different types.
    for (QWidget* w : std::initializer_list<QWidget*>{RBSZZL, RBmx, labHdmc, Comcxhdmc, LABhdlb, Comhdlb})
        kindLayout->addWidget(w);
    kindLayout->addStretch(1);

    auto* people = new QGroupBox(QStringLiteral("按往来单位、经手人查询"));
    Comwldw1 = combo("Comwldw1");
    Comjsr1 = combo("Comjsr1");
    auto* peopleLayout = new QHBoxLayout(people);
    peopleLayout->addWidget(new QLabel(QStringLiteral("往来单位")));
    peopleLayout->addWidget(Comwldw1, 1);
    peopleLayout->addWidget(new QLabel(QStringLiteral("经手人员")));
    peopleLayout->addWidget(Comjsr1, 1);

    spSkinButton8 = button("spSkinButton8", QStringLiteral("查询(F6)"));
    spSkinButton4 = button("spSkinButton4", QStringLiteral("取消(ESC)"));
    spSkinButton14 = button("spSkinButton14", QStringLiteral("全部记录(F5)"));
    auto* lastRow = new QHBoxLayout;
    lastRow->addWidget(people, 1);
    for (QPushButton* b : {spSkinButton8, spSkinButton4, spSkinButton14})
        lastRow->addWidget(b, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(Panelsz);
    layout->addWidget(time);
    layout->addWidget(kinds);
    layout->addLayout(lastRow);
    // Hidden until szfindbtnClick shows it.
    Panelsz->hide();
    // While the panel is shown, a LayoutRequest makes eventFilter place it again at its new size.
    Panelsz->installEventFilter(this);  // a row that grows or shrinks resizes the panel

    periodsz->focusAfterClick = spSkinButton8;
    // Selects the first time kind and applies it at once. It is guarded so a failure shows its
    // message and the page is still built.
    RB_SeltimeTypesz->setItemIndex(0);
    forms::guarded([this] { periodsz->selectorClick(); });
    RB_SeltimeTypesz->OnClick = [this] { RB_SeltimeTypeszClick(); };
    RBSZZL->OnClick = [this] { RBSZZLClick(); };
    RBmx->OnClick = [this] { RBmxClick(); };
    connect(spSkinButton8, &QPushButton::clicked, this, &MoneyPage::spSkinButton8Click);
    connect(spSkinButton4, &QPushButton::clicked, this, &MoneyPage::spSkinButton4Click);
    connect(spSkinButton14, &QPushButton::clicked, this, &MoneyPage::spSkinButton14Click);
}

void MoneyPage::buildSummary()
{
    spSkinGroupBox17 = named(new QGroupBox, "spSkinGroupBox17");
    auto* caption = new QLabel(
        QStringLiteral("商品利润是\"商品利润\"界面统计的利润,为毛利润;  经营利润是纯利润,是将商品利润与上方的经营收支类别下的金额"
                       "结合统计后得到的利润(如商品利润减去员工工资，房租等为纯利润)(日常收支和银行收支类别下的金额不参与统计)"));
    caption->setWordWrap(true);
    periodLR = new PeriodSelector({"RB_SeltimeTypeLR", "spSkinLabel76", "com_SeldayLR", "com_seltimeLR", "szpansely",
                                   "lrcomyear", "PnlAsjdLR", "DateEditFromLR", "DateEditToLR"},
                                  {query::years::PurchasesAndSales(), query::years::PurchasesAndSales()}, ADOQRK);
    RB_SeltimeTypeLR = periodLR->group;
    periodLR->label->setText(QStringLiteral("请选择(必填)"));
    com_SeldayLR = periodLR->dayBox;
    com_seltimeLR = periodLR->periodList;
    lrcomyear = periodLR->yearBox;
    DateEditFromLR = periodLR->fromBox;
    DateEditToLR = periodLR->toBox;
    // The summary starts on the second time kind; the query panel's selector starts on the first.
    RB_SeltimeTypeLR->setItemIndex(1);
    RB_SeltimeTypeLR->OnClick = [this] { RB_SeltimeTypeLRClick(); };

    btncxsz = button("btncxsz", QStringLiteral("查询"));
    btncxsz->setToolTip(QStringLiteral("按以上输入的内容进行组合查询"));
    SBPrintZZSY = button("SBPrintZZSY", QStringLiteral("打印"));
    SBZZSYEXC = button("SBZZSYEXC", QStringLiteral("导出EXCEL"));
    DBGridEh7 = named(new forms::DataGrid, "DBGridEh7");
    DBGridEh7->setDataset(&ADOQLR);
    DBGridEh7->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DBGridEh7->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGridEh7->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The title row and the one row of figures, whole.
    const int line = DBGridEh7->fontMetrics().height();
    // Fixes the height to two whole rows, because scroll bars are off. For example, with a row
    // height of 30, a font height of 16 and a frame of 1: max(30, 24) × 2 + 2 + 6 = 68.
    DBGridEh7->setFixedHeight(std::max(DBGridEh7->verticalHeader()->defaultSectionSize(), line + 8) * 2
                              + 2 * DBGridEh7->frameWidth() + 6);
    spSkinLabel77 = named(
        new QLabel(QStringLiteral(".累计收入=经营收入+销售出货+采购退货;累计支出=经营支出+采购进货+销售退货;最终收益=累计收入-累计支出. ")),
        "spSkinLabel77");

    auto* top = new QHBoxLayout;
    top->addWidget(periodLR, 1);
    for (QPushButton* b : {btncxsz, SBPrintZZSY, SBZZSYEXC})
        top->addWidget(b);
    auto* layout = new QVBoxLayout(spSkinGroupBox17);
    layout->setSpacing(3);
    layout->addWidget(caption);
    layout->addLayout(top);
    layout->addWidget(DBGridEh7);
    layout->addWidget(spSkinLabel77);

    connect(btncxsz, &QPushButton::clicked, this, &MoneyPage::btncxszClick);
    connect(SBPrintZZSY, &QPushButton::clicked, this, &MoneyPage::SBPrintZZSYClick);
    connect(SBZZSYEXC, &QPushButton::clicked, this, &MoneyPage::SBZZSYEXCClick);
}

void MoneyPage::bindKeys()
{
    // F2 to F8 act within the entry group box, and watch extends them to the list grid.
    FundsHotKeys = forms::installHotKeys(spSkinGroupBox16, {
                                                               {Qt::Key_F2, [this] { szADDbtnClick(); }},
                                                               {Qt::Key_F3, [this] { szdelbtnClick(); }},
                                                               {Qt::Key_F4, [this] { szeditbtnClick(); }},
                                                               {Qt::Key_F5, [this] { szallbtnClick(); }},
                                                               {Qt::Key_F6, [this] { szfindbtnClick(); }},
                                                               {Qt::Key_F7, [this] { szexcelbtnClick(); }},
                                                               {Qt::Key_F8, [this] { szprintbtnClick(); }},
                                                           });
    FundsHotKeys->setObjectName(QStringLiteral("FundsHotKeys"));
    FundsHotKeys->watch(DBGridEh6);
    // Inside the open query panel, F6, F5 and Esc run the panel's own query, full list and cancel
    // actions.
    FundsFindHotKeys = forms::installHotKeys(Panelsz, {
                                                          {Qt::Key_F6, [this] { spSkinButton8Click(); }},
                                                          {Qt::Key_F5, [this] { spSkinButton14Click(); }},
                                                          {Qt::Key_Escape, [this] { spSkinButton4Click(); }},
                                                      });
    FundsFindHotKeys->setObjectName(QStringLiteral("FundsFindHotKeys"));
    // Enter moves from the activity box to the partner box, and from the handler box to the memo.
    forms::setEnterNext(ComHdmc, comwldw);
    forms::setEnterNext(szjsr, szmm);
}

// Width is at least 760 or the content's width, whichever is larger, and at most the page width
// minus 8. Height is the content's, capped by the space below the list's top. For example, on a
// page 1000 wide with content 700 wide, an area at left 4 and 992 wide gives a width of 760 and x
// = 4 + (992 − 760) / 2 = 120.
void MoneyPage::placeQueryPanel()
{
    // At the top of the list, centred on it, as large as its content asks.
    const QRect area = DBGridEh6->parentWidget()->geometry();
    const QSize content = Panelsz->sizeHint();
    const int width = std::min(this->width() - 8, std::max(760, content.width()));
    const int height = std::min(this->height() - area.top(), content.height());
    Panelsz->setGeometry(area.left() + (area.width() - width) / 2, area.top(), width, height);
}

bool MoneyPage::eventFilter(QObject* watched, QEvent* event)
{
    // Panelsz does not exist yet while buildEntryPanel already filters the area, so each pointer
    // is checked first.
    if (Panelsz && DBGridEh6 && watched == DBGridEh6->parentWidget()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeQueryPanel();
    if (Panelsz && watched == Panelsz && event->type() == QEvent::LayoutRequest && !Panelsz->isHidden())
        placeQueryPanel();
    // Keys such as arrows or Backspace carry no printable text, so they do not open the list.
    if (ComHdmc && watched == ComHdmc->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty() && key->text().at(0).isPrint() && ComHdmc->count() > 0)
            ComHdmc->setDroppedDown(true);
    }
    // Nothing is consumed here; every event goes on to ShopPage.
    return ShopPage::eventFilter(watched, event);
}

// ------------------------------------------------------------------ tab

void MoneyPage::SBSZClick()
{
    // The hint, settings path and caption change before the right is checked, so they are set even
    // when access is refused. The sheet is activated only for a user who holds SZright.
    host().setNavigationHint(NavHint::SBSZ);
    context().sysinipath = SettingsPath();
    WriteCaption(host().caption());
    if (!CheckRight(context().rights.SZright))
        return;
    host().activate(sheet());
}

QString MoneyPage::ownUser() const
{
    // Only when Nockqtyhright is set does this return the current user's name. The list and query
    // builders then get that name as ownUser; otherwise they get an empty string.
    return context().rights.Nockqtyhright ? context().curusername : QString();
}

void MoneyPage::fillActivityCombos(bool grouped)
{
    // Both activity combos get the same texts. prepare asks for the grouped form and the activity
    // editor path for the ungrouped form.
    const QStringList texts = money::activityTexts(context().conn, grouped);
    refill(ComHdmc, texts);
    refill(Comcxhdmc, texts);
}

void MoneyPage::prepare()
{
    // Clears the host's main lists before this page loads its own, then rebinds ADOQLR to the
    // current connection.
    host().clearMainLists();
    ADOQLR.setConnection(&context().conn);
    jet::Connection& conn = context().conn;
    refill(comwldw, money::partnerNames(conn));
    fillActivityCombos(true);
    refill(Comhdlb, money::usedCategories(conn));
    refill(szjsr, money::handlerNames(conn));
    // The handler defaults to the current user, and the box is locked when ggyhright is set.
    szjsr->setText(context().curusername);
    szjsr->setEnabled(!context().rights.ggyhright);
    // The amount resets to "0", the date to today and the memo to empty. Edit is left to
    // afterLoad, which the following list load runs.
    SZje->setText(QStringLiteral("0"));
    SZDate->setDate(shop::today());
    szmm->clear();
    szdelbtn->setEnabled(false);
}

void MoneyPage::spSkinTabSheet8Show()
{
    // A tab that could not be prepared says why.
    forms::guarded([this] { prepare(); });
    szallbtnClick();
    // Applies the summary's time kind first, so btncxszClick reads a current period.
    RB_SeltimeTypeLRClick();
    btncxszClick();
    // Hides the ID column, which row clicks, modify and delete still read.
    DBGridEh6->setColumnHidden(0, true);
    ComHdmc->setText(QString());
    Panelsz->hide();
}

// ------------------------------------------------------------------ list

void MoneyPage::openList(const QString& sql, const QVariantList& params, bool grouped)
{
    // listGrouped is set before open, so even a failed open leaves the flag matching the new
    // statement. On failure, the grid refresh and afterLoad still run before the exception goes on
    // to the caller's guard.
    jet::Dataset& ds = lists().ADOQ;
    ds.close();
    ds.setSql(sql, params);
    listGrouped = grouped;
    try {
        ds.open();
    } catch (...) {
        DBGridEh6->refresh();
        afterLoad();
        throw;
    }
    DBGridEh6->refresh();
    afterLoad();
}

void MoneyPage::afterLoad()
{
    // A reload chooses nothing: modify and delete wait for a row click.
    selid.clear();
    DBGridEh6->clearSelection();
    szeditbtn->setEnabled(false);
    szdelbtn->setEnabled(false);
}

void MoneyPage::detailAppearance()
{
    // Starting from cleared columns keeps the widths, footers and titles set for the grouped
    // layout from carrying over.
    DBGridEh6->clearColumns();
    std::vector<forms::GridColumn> cols = DBGridEh6->columns();
    // Footers are set only when there are rows, so an empty list shows no total line.
    const bool rows = lists().ADOQ.recordCount() > 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        forms::GridColumn& c = cols[i];
        if (i == 0)
            c.visible = false;
        else if (i - 1 < std::size(kDetailWidths))
            c.width = kDetailWidths[i - 1];
        // Column 1 carries the word for total, column 2 a text footer with no text set here, and
        // column 4 the sum of its figures.
        if (rows && i == 1) {
            c.footer = forms::FooterKind::Text;
            c.footerText = QStringLiteral("合计");
        } else if (rows && i == 2) {
            c.footer = forms::FooterKind::Text;
        } else if (rows && i == 4) {
            c.footer = forms::FooterKind::Sum;
        }
        if (i == 6)
            c.marker = forms::SortMarker::Down;
    }
    DBGridEh6->setColumns(cols);
}

void MoneyPage::szallbtnClick()
{
    // The full list, limited to ownUser's rows when that is not empty.
    const query::SqlPart q = money::listSql(ownUser());
    forms::guarded([&] {
        openList(q.sql, q.params, false);
        detailAppearance();
    });
    // Resetting the detail choice means the next query opens on detail rows. spSkinButton14Click
    // does not reset it.
    RBmx->setItemIndex(0);
    Panelsz->hide();
    // Focus moves only while the sheet is enabled, because a disabled sheet cannot take it.
    if (sheet()->isEnabled())
        ComHdmc->setFocus();
}

void MoneyPage::spSkinButton14Click()
{
    // The same full list as szallbtnClick but built by tableOrderSql, and the RBmx choice is left
    // as it is.
    const query::SqlPart q = money::tableOrderSql(ownUser());
    forms::guarded([&] {
        openList(q.sql, q.params, false);
        detailAppearance();
    });
    Panelsz->hide();
    if (sheet()->isEnabled())
        ComHdmc->setFocus();
}

void MoneyPage::DBGridEh6CellClick(int row)
{
    const jet::Dataset& ds = lists().ADOQ;
    // Grouped rows, an inactive dataset, an out-of-range row or a result without an ID field fill
    // nothing. That keeps selid empty, so edit and delete stay refused.
    if (listGrouped || !ds.active() || row < 0 || row >= ds.recordCount() || ds.fieldIndex(QStringLiteral("ID")) < 0)
        return;
    auto text = [&ds, row](const char* field) { return ds.text(row, ds.fieldIndex(QString::fromUtf8(field))); };
    ComHdmc->setText(text("活动名称"));
    comwldw->setText(text("往来单位"));
    szjsr->setText(text("经手人"));
    SZDate->setDate(jet::parseDate(text("日期")));
    const double stored = ds.number(row, ds.fieldIndex(QStringLiteral("金额")));
    // The shown figure comes from money::shownAmount over the row's activity text and the stored
    // number, not from the stored number alone.
    SZje->setText(jet::floatText(money::shownAmount(ComHdmc->text(), stored)));
    szmm->setText(text("备注"));
    szdelbtn->setEnabled(true);
    szeditbtn->setEnabled(true);
    // selid is what modify and delete act on, until the next load clears it.
    selid = text("ID");
}

// ------------------------------------------------------------------ writes

namespace {

// Copies the panel's raw texts; the amount stays text until money::checkEntry judges it.
money::MoneyEntry panelEntry(const MoneyPage& p)
{
    money::MoneyEntry e;
    e.activity = p.ComHdmc->text();
    e.partner = p.comwldw->text();
    e.handler = p.szjsr->text();
    e.date = p.SZDate->date();
    e.amount = p.SZje->text();
    e.memo = p.szmm->text();
    return e;
}

// The message of a refused entry; empty when it passes.
QString refusal(money::Saved s)
{
    // Maps each outcome to its message. Missing uses the general data-failure text, and Done gives
    // an empty string, which callers read as success.
    switch (s) {
    case money::Saved::EmptyActivity:
        return QStringLiteral("活动名称不能为空！");
    case money::Saved::NoDate:
        return QStringLiteral("日期不能为空！");
    case money::Saved::BadAmount:
        return QStringLiteral("金额有误,应为数字！");
    case money::Saved::Missing:
        return shop::dataFailedText();
    case money::Saved::Done:
        break;
    }
    return {};
}

}  // namespace

void MoneyPage::szADDbtnClick()
{
    money::MoneyEntry e = panelEntry(*this);
    // A row clicked before fills the locked box with its own handler.
    e.handler = entryrules::newRowHandler({context().rights.ggyhright, context().curusername}, e.handler);
    // Checks the entry before anything is written; a refused entry only shows its message.
    const QString why = refusal(money::checkEntry(e));
    if (!why.isEmpty()) {
        forms::showMessage(why, kCaption);
        return;
    }
    try {
        // A failed write shows its message and leaves the list and panel as they were.
        money::addEntry(context().conn, e);
    } catch (const std::exception& failure) {
        forms::showMessage(shop::dataFailedText(failure), kCaption);
        return;
    }
    // After success the detail choice is reset and spSkinTabSheet8Show reloads the full list and
    // resets the panel's fields.
    RBmx->setItemIndex(0);
    forms::showMessage(QStringLiteral("登记成功！"), kCaption);
    spSkinTabSheet8Show();
}

void MoneyPage::szeditbtnClick()
{
    // Without the right the button is switched off for the rest of this showing.
    if (context().rights.Noeditright) {
        szeditbtn->setEnabled(false);
        forms::showMessage(QStringLiteral("您无此权限。"), kCaption);
        return;
    }
    // Only a row clicked in the detail list now shown is written.
    if (selid.isEmpty() || listGrouped) {
        forms::showMessage(QStringLiteral("当前表记录为空。"), kCaption);
        return;
    }
    // Validated the same way as an add. The handler, however, is taken from the box as it stands
    // and does not pass through newRowHandler.
    const money::MoneyEntry e = panelEntry(*this);
    QString why = refusal(money::checkEntry(e));
    if (!why.isEmpty()) {
        forms::showMessage(why, kCaption);
        return;
    }
    try {
        // modifyEntry's own outcome goes through the same refusal mapping, and an exception
        // becomes a message in the same variable, so one branch reports both.
        why = refusal(money::modifyEntry(context().conn, selid.toLongLong(), e));
    } catch (const std::exception& failure) {
        why = shop::dataFailedText(failure);
    }
    if (!why.isEmpty()) {
        forms::showMessage(why, kCaption);
        return;
    }
    forms::showMessage(QStringLiteral("修改成功！"), kCaption);
    // The list shows the written row, still chosen; the panel keeps its text.
    jet::Dataset& ds = lists().ADOQ;
    // The sort order and ID are saved before the same statement is reopened, the sort reapplied
    // and the row found again. openList is not used here, so afterLoad does not run: selid stays
    // set and edit and delete stay enabled.
    const QString order = ds.sortSpec();
    const QString id = selid;
    forms::guarded([&] {
        ds.close();
        ds.open();
        if (!order.isEmpty())
            ds.sort(order);
        DBGridEh6->refresh();
        if (ds.locate(QStringLiteral("ID"), id))
            DBGridEh6->selectRow(ds.recNo());
    });
}

void MoneyPage::szdelbtnClick()
{
    if (context().rights.Noeditright) {
        szdelbtn->setEnabled(false);
        forms::showMessage(QStringLiteral("您无此权限。"), kCaption);
        return;
    }
    // Takes every selected row's ID, since Ctrl and Shift select several, but only while a detail
    // row was clicked.
    const QList<qint64> ids =
        selid.isEmpty() || listGrouped ? QList<qint64>() : DBGridEh6->selectedIds(QStringLiteral("ID"));
    if (ids.isEmpty()) {
        forms::showMessage(QStringLiteral("当前表记录为空。"), kCaption);
        return;
    }
    // The confirmation shows how many rows will go.
    if (!ConfirmDelete(ids.size(), kCaption))
        return;
    int deleted = 0;
    try {
        deleted = money::deleteEntries(context().conn, ids);
    } catch (const std::exception& e) {
        forms::showMessage(shop::dataFailedText(e), kCaption);
        return;
    }
    // A delete that raised nothing but removed no row still shows the failure text.
    forms::showMessage(deleted > 0 ? QStringLiteral("删除记录成功！") : shop::dataFailedText(), kCaption);
    spSkinTabSheet8Show();
    selid.clear();
}

// ------------------------------------------------------------------ query panel

void MoneyPage::szfindbtnClick()
{
    // A second F6 while the panel is open does nothing.
    if (!Panelsz->isHidden())
        return;
    // Handler names are reloaded on each opening. With Nockqtyhright the box is fixed to the
    // current user and disabled, and nothing here enables it again.
    forms::guarded([this] {
        refill(Comjsr1, money::handlerNames(context().conn));
        if (context().rights.Nockqtyhright) {
            Comjsr1->setText(context().curusername);
            Comjsr1->setEnabled(false);
        }
    });
    // Matches the visible boxes to the kind still chosen from the last opening.
    RBSZZLClick();
    forms::guarded([this] { refill(Comwldw1, money::queryPartnerNames(context().conn)); });
    Panelsz->show();
    placeQueryPanel();  // shown first: the hidden boxes of the kind row then count as hidden
    Panelsz->raise();
    spSkinButton8->setFocus();
}

void MoneyPage::RBSZZLClick()
{
    // Item 3 shows the activity box, item 4 the category box, and items 0 to 2 the detail or
    // grouped choice. For example, item 3 shows Comcxhdmc and hides RBmx.
    const int item = RBSZZL->itemIndex();
    labHdmc->setVisible(item == 3);
    Comcxhdmc->setVisible(item == 3);
    LABhdlb->setVisible(item == 4);
    Comhdlb->setVisible(item == 4);
    RBmx->setVisible(item < 3);
}

void MoneyPage::RBmxClick()
{
    // Harmless while the panel is hidden.
    if (spSkinButton8->isVisible())
        spSkinButton8->setFocus();
}

void MoneyPage::RB_SeltimeTypeszClick()
{
    // Guarded so a failure in applying the time kind shows its message instead of leaving the
    // handler.
    forms::guarded([this] { periodsz->selectorClick(); });
}

void MoneyPage::RB_SeltimeTypeLRClick()
{
    forms::guarded([this] { periodLR->selectorClick(); });
}

std::optional<query::PeriodFilterSet> MoneyPage::checkedPeriod(const PeriodSelector& s) const
{
    // Only the month and year kinds carry a year: the month kind keeps it in yearBox, the year
    // kind in periodList.
    const query::PeriodKind kind = query::PeriodKind(s.kind());
    // A year is four digits: the month's year box, or the year kind's list.
    const QString year = kind == query::PeriodKind::Month ? s.yearBox->text()
                       : kind == query::PeriodKind::Year  ? s.periodList->text()
                                                          : QString();
    // Spaces around the four digits are allowed; three digits or any letter fail.
    static const QRegularExpression fourDigits(QStringLiteral("^\\s*[0-9]{4}\\s*$"));
    if (kind == query::PeriodKind::Month && !s.refusal().isEmpty())
        return s.checkedFilterSet();  // the month's own message first
    if ((kind == query::PeriodKind::Month || kind == query::PeriodKind::Year) && !fourDigits.match(year).hasMatch()) {
        forms::showMessage(PeriodSelector::BadYear, kCaption);
        return std::nullopt;
    }
    return s.checkedFilterSet();
}

void MoneyPage::spSkinButton8Click()
{
    // An invalid period leaves the panel open and the list as it was.
    const std::optional<query::PeriodFilterSet> period = checkedPeriod(*periodsz);
    if (!period)
        return;
    money::MoneyQuery q;
    // Clamping keeps the index within the five kinds; for example, −1 with nothing chosen becomes
    // 0, all income.
    q.kind = money::MoneyKind(std::clamp(RBSZZL->itemIndex(), 0, 4));
    q.grouped = RBmx->itemIndex() == 1;
    q.activity = Comcxhdmc->text();
    q.category = Comhdlb->text();
    q.partner = Comwldw1->text();
    q.handler = Comjsr1->text();
    q.ownUser = ownUser();
    // The grouped state comes from money::isGrouped over the whole query, not from RBmx alone.
    // openList records it, and row clicks, modify and delete follow it.
    const bool grouped = money::isGrouped(q);
    const query::SqlPart sql = money::querySql(*period, q);
    forms::guarded([&] {
        openList(sql.sql, sql.params, grouped);
        if (!grouped) {
            detailAppearance();
            return;
        }
        // The grouped layout names two columns, 350 and 200 wide, with the total word and the sum
        // in their footers when rows exist.
        DBGridEh6->clearColumns();
        std::vector<forms::GridColumn> cols = DBGridEh6->columns();
        const bool rows = lists().ADOQ.recordCount() > 0;
        if (cols.size() >= 2) {
            cols[0].width = 350;
            cols[1].width = 200;
            if (rows) {
                cols[0].footer = forms::FooterKind::Text;
                cols[0].footerText = QStringLiteral("合计");
                cols[1].footer = forms::FooterKind::Sum;
            }
            cols[1].marker = forms::SortMarker::Down;
            // A day or a range titles the amount column with its dates. Every other kind takes its
            // title from money::groupedAmountField.
            switch (period->kind()) {
            case query::PeriodKind::Day:
                cols[1].title = jet::dateText(com_Seldaysz->date()) + QStringLiteral("金额");
                break;
            case query::PeriodKind::Range:
                cols[1].title = jet::dateText(DateEditFromsz->date()) + QStringLiteral("至")
                              + jet::dateText(DateEditTosz->date()) + QStringLiteral("金额");
                break;
            default:
                cols[1].title = money::groupedAmountField(*period);
                break;
            }
        }
        DBGridEh6->setColumns(cols);
    });
    // The panel closes even when the guarded load failed and showed its message.
    Panelsz->hide();
    if (sheet()->isEnabled())
        ComHdmc->setFocus();
}

void MoneyPage::spSkinButton4Click()
{
    // Closes the panel without touching the list.
    Panelsz->hide();
    if (sheet()->isEnabled())
        ComHdmc->setFocus();
}

// ------------------------------------------------------------------ activity and partner

void MoneyPage::spSkinSpeedButton3Click()
{
    // The two dialogs are created on first use, with the sheet's window as parent, and reused
    // after that.
    QWidget* owner = sheet()->window();
    if (!FrmHdmc)
        new TFrmHdmc(context().conn, owner);
    if (!FrmHdlx)
        new TFrmHdlx(context().conn, owner);
    // Pick mode is set before every exec, because the same dialog is also used elsewhere.
    FrmHdlx->pickmode = true;
    // Only a pick made now replaces what the field holds.
    if (FrmHdlx->exec() == QDialog::Accepted && !FrmHdlx->pickedname.isEmpty())
        ComHdmc->setText(money::activityText(FrmHdlx->pickedname, FrmHdlx->pickedtype));
    // Runs whether or not a pick was made. It refills both combos in the ungrouped form, unlike
    // prepare, and puts the first text in the query panel's activity box.
    forms::guarded([this] {
        const QStringList texts = money::activityTexts(context().conn, false);
        refill(ComHdmc, texts);
        refill(Comcxhdmc, texts);
        if (!texts.isEmpty())
            Comcxhdmc->setText(texts.first());
    });
}

void MoneyPage::BTADDWLDWClick()
{
    // Nothing happens until the partner dialog exists; this page never creates it.
    if (!FrmWLDW)
        return;
    FrmWLDW->setWindowTitle(QStringLiteral("新添往来单位"));
    // The shared dialog is set up for a general partner before each exec, since other pages use it
    // with other kinds.
    FrmWLDW->PartyKind = 3;
    FrmWLDW->PartyWord = QStringLiteral("往来单位");
    FrmWLDW->curusername = context().curusername;
    if (FrmWLDW->exec() != QDialog::Accepted)
        return;
    // The accepted name is trimmed into the box, then the partner list is reloaded so it includes
    // that name.
    comwldw->setText(FrmWLDW->EdPeoName->text().trimmed());
    forms::guarded([this] { refill(comwldw, money::partnerNames(context().conn)); });
}

void MoneyPage::WLDWGLClick()
{
    // Opens partner management through the host's command, not directly.
    host().run(Cmd::MenuwldwClick);
}

void MoneyPage::comwldwEnter()
{
    // Only while the box has focus does a change search, so text set by the program is ignored.
    wldwfocused = true;
}

void MoneyPage::comwldwExit()
{
    wldwfocused = false;
}

void MoneyPage::comwldwClick()
{
    // A click marks that the next drop-down should show the full list.
    wldwclicked = true;
}

// Four outcomes follow a search. With no match the list closes. An exact match closes it. Empty
// text closes it and clears the flag. Otherwise the matches open, and the flag is set after
// opening. For example, typing two letters that start two names opens those two; clicking the
// arrow later reloads every name.
void MoneyPage::comwldwChange()
{
    wldwclicked = false;
    // A text set by the program does not search.
    if (!wldwfocused)
        return;
    forms::guarded([this] {
        const QStringList found = money::partnerMatches(context().conn, comwldw->text().trimmed());
        if (found.isEmpty()) {
            comwldw->setDroppedDown(false);
            wldwclicked = true;
            return;
        }
        refill(comwldw, found);
        if (found.contains(comwldw->text())) {
            comwldw->setDroppedDown(false);
            wldwclicked = true;
            return;
        }
        if (comwldw->text().isEmpty()) {
            comwldw->setDroppedDown(false);
            wldwclicked = false;
            return;
        }
        // Still unset while the list opens, so it keeps the matches.
        comwldw->setDroppedDown(true);
        wldwclicked = true;
    });
}

void MoneyPage::comwldwDropDown()
{
    // Reloads the full partner list only when wldwclicked is set, so an opening caused by typing
    // keeps the matches.
    if (wldwclicked)
        forms::guarded([this] { refill(comwldw, money::partnerNames(context().conn)); });
}

// ------------------------------------------------------------------ output

void MoneyPage::szexcelbtnClick()
{
    // Exports the list exactly as the grid now shows it, detail or grouped.
    ExportGridToExcel(*DBGridEh6, kListTitle, this);
}

void MoneyPage::szprintbtnClick()
{
    // The three header lines come from the settings under sys::top1 to top3, empty when unset.
    gridprint::printListWithHeaderLines(host().gridPrinter(), *DBGridEh6, kListTitle,
                                        ReadSysString(QString::fromLatin1(sys::top1), QString()),
                                        ReadSysString(QString::fromLatin1(sys::top2), QString()),
                                        ReadSysString(QString::fromLatin1(sys::top3), QString()), 12, this);
}

void MoneyPage::btncxszClick()
{
    // An invalid period closes ADOQLR and refreshes the grid, so the earlier figures disappear.
    const std::optional<query::PeriodFilterSet> period = checkedPeriod(*periodLR);
    if (!period) {
        // No figures rather than figures of another period.
        ADOQLR.close();
        DBGridEh7->refresh();
        return;
    }
    const query::SqlPart q = query::profitSummarySql(*period);
    // Not guarded, because a failure must also close the dataset and clear the grid before the
    // message is shown.
    try {
        ADOQLR.close();
        ADOQLR.setSql(q.sql, q.params);
        ADOQLR.open();
    } catch (const std::exception& e) {
        ADOQLR.close();
        DBGridEh7->refresh();
        forms::showException(e);
        return;
    }
    DBGridEh7->refresh();
}

void MoneyPage::SBPrintZZSYClick()
{
    // Prints the summary grid with the date, not the detail list.
    gridprint::printListWithDate(host().gridPrinter(), *DBGridEh7, QStringLiteral("最终收益清单"), 20, this);
}

void MoneyPage::SBZZSYEXCClick()
{
    // Exports ADOQLR, the summary's dataset, directly rather than the grid.
    excel::TOLEExcel x(this);
    x.Connect();
    x.SetVisible(true);
    x.Title = {QStringLiteral("最终收益")};
    x.ExportDataSource(ADOQLR);
}
