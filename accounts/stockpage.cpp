/*
 * Builds and drives the stock and product-profit page. It has a two-row button bar, a query panel
 * that starts hidden, and a grid over the shared list ADOQkc whose columns follow kColumns by
 * position. SBKCCKClick and SBKCLRClick set lists().kcckmode (true for the stock view, false for
 * the profit view) and then run this month's statistic for all products. Every query goes through
 * ButXstjFindClick: it checks the period, opens StockListSql for the current view, builds the
 * period text, redecorates the columns and reloads the alarm and sales-cost settings. The delegate
 * asks DBGridEh3DrawColumnCell for each cell's text colour.
 */
#include "accounts/stockpage.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <functional>
#include <iterator>
#include <optional>

#include "db/widths.h"
#include "panels/productcascade.h"
#include "panels/unsavednotice.h"
#include "platform/forms/amountfilter.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/hotkeys.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "platform/jet/jet.h"
#include "query/tradelistsql.h"
#include "panels/gridexport.h"
#include "panels/periodselector.h"
#include "shop/context.h"
#include "shop/navhint.h"
#include "shop/pagehost.h"
#include "shop/settings.h"

using query::PeriodFilterSet;
using query::SqlPart;
using query::StockListFilters;
using query::StockListView;

using forms::guarded;
using forms::button;
using forms::combo;
using forms::named;

namespace {

// The grid's fixed columns. Titles that carry the period or the person are
// made per query; the widths are those of the designer and of the two views.
struct StockColumn {
    // Name of the list field this column shows; columnOf matches against it.
    const char* field;
    // Heading band that groups the column with its neighbours in the grid's header.
    const char* band;
    const char* title;      // fixed title, or the tail after the period text
    bool periodTitle;       // title = tjperiodtext + title
    bool personTitle;       // title = tjpersontext + tjperiodtext + title
    int designWidth;        // 0: wide enough for the title
    bool designVisible;
    bool sum;               // footer sum when the list has rows
    bool money;             // hidden in the stock view
    int stockWidth;         // width in the stock view
    int salesCostWidth;     // profit view, 显示销售成本统计 ticked
    int plainWidth;         // profit view, not ticked
};

// The position in this table is the grid's column index, used by setColumnWidth, setColumnHidden
// and the alarm check. It must stay in step with the columns buildGrid creates. Example: 累计销售成本
// has designVisible false, so it stays hidden until RBXSCB is ticked in the profit view.
const StockColumn kColumns[] = {
    {"商品大类", "", "商品大类", false, false, 80, true, false, false, 120, 75, 90},
    {"商品名称", "", "商品名称", false, false, 120, true, false, false, 120, 110, 125},
    {"商品规格", "", "商品规格", false, false, 120, true, false, false, 120, 85, 95},
    {"商品编码", "", "商品编码", false, false, 80, true, false, false, 100, 94, 94},
    {"累计进货数量", "进货统计", "累计进货数", false, false, 50, true, true, false, 80, 50, 50},
    {"进货数量", "进货统计", "进货数", true, false, 50, true, true, false, 80, 35, 36},
    {"累计进货金额", "进货统计", "累计进货金额", false, false, 0, true, true, true, 0, 58, 60},
    {"进货金额", "进货统计", "进货金额", true, false, 0, true, true, true, 0, 45, 45},
    {"累计出货数量", "销售统计", "累计出货数", false, false, 50, true, true, false, 80, 50, 50},
    {"出货数量", "销售统计", "出货数", false, true, 50, true, true, false, 80, 35, 36},
    {"累计出货金额", "销售统计", "累计出货金额", false, false, 0, true, true, true, 0, 58, 60},
    {"出货金额", "销售统计", "出货金额", false, true, 0, true, true, true, 0, 45, 45},
    {"累计销售成本", "销售成本统计", "累计销售成本", false, false, 0, false, true, true, 0, 55, 55},
    {"销售成本", "销售成本统计", "销售成本", false, true, 0, false, true, true, 0, 45, 45},
    {"累计利润", "利润统计", "累计利润", false, false, 0, true, true, true, 0, 52, 55},
    {"利润", "利润统计", "利润", false, true, 60, true, true, true, 0, 43, 45},
    {"利润率", "利润统计", "利润率", false, false, 50, true, false, true, 0, 45, 45},
    {"当前库存数", "库存统计", "当前库存数", false, false, 50, true, true, false, 80, 48, 48},
    {"库存数", "库存统计", "库存数", true, false, 50, true, true, false, 80, 48, 48},
    {"当前库存金额", "库存统计", "当前库存金额", false, false, 0, true, true, true, 0, 58, 60},
    {"库存金额", "库存统计", "库存金额", true, false, 0, true, true, true, 0, 58, 60},
};
constexpr int kColumnCount = int(std::size(kColumns));

// Cells and footers of the cost and profit columns show at most two decimals.
bool twoDecimals(const QString& field)
{
    // Matched by exact field name; decorateGrid gives these fields the "#0.##" format.
    static const QStringList fields = {QStringLiteral("累计销售成本"), QStringLiteral("销售成本"),
                                       QStringLiteral("累计利润"), QStringLiteral("利润")};
    return fields.contains(field);
}

// The columns the stock alarm paints.
bool alarmColumn(const QString& field)
{
    // Only the product columns and the two stock-count columns turn red; money and sales columns
    // keep their colour.
    static const QStringList fields = {QStringLiteral("商品大类"), QStringLiteral("商品名称"),
                                       QStringLiteral("商品规格"), QStringLiteral("商品编码"),
                                       QStringLiteral("当前库存数"), QStringLiteral("库存数")};
    return fields.contains(field);
}

// A linear search by field name that returns -1 when the name is absent. The two names RBXSCBClick
// passes are both in the table.
int columnOf(const char* field)
{
    for (int pos = 0; pos < kColumnCount; ++pos)
        if (qstrcmp(kColumns[pos].field, field) == 0)
            return pos;
    return -1;
}

// The dataset field whose value the alarm threshold is compared against.
const QString kStockOnHand = QStringLiteral("当前库存数");


// The grid's cell drawing with the text colour the page's draw handler gives.
class AlarmDelegate : public QStyledItemDelegate {
public:
    // The page is not owned. The delegate is parented to the grid, which the page holds.
    AlarmDelegate(const StockPage* page, QObject* parent) : QStyledItemDelegate(parent), page_(page) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor c = page_->DBGridEh3DrawColumnCell(index.row(), index.column());
        // An invalid colour leaves the style's default text colour.
        if (c.isValid())
            option->palette.setColor(QPalette::Text, c);
    }

private:
    const StockPage* page_;
};

}  // namespace

// ADOQRK is the page's own dataset on the connection. It serves the panel's lists, the product
// cascade and the period selector, so the result in ADOQkc stays open while they load.
StockPage::StockPage(PageHost& host, QWidget* sheet)
    : ShopPage(host, sheet), ADOQRK(&host.context().conn)
{
    setObjectName(QStringLiteral("StockPage"));
    host.addHandler(Cmd::SBKCCKClick, [this] { SBKCCKClick(); });
    host.addHandler(Cmd::SBKCLRClick, [this] { SBKCLRClick(); });

    // bindHotKeys comes last because it watches widgets made by the three builders.
    buildButtonBar();
    buildQueryPanel();
    buildGrid();
    auto* page = new QVBoxLayout(this);
    page->addWidget(spSkinGroupBox19);
    page->addWidget(PanelFind);
    page->addWidget(DBGridEh3, 1);
    bindHotKeys();
}

StockPage::~StockPage() = default;

// ------------------------------------------------------------------ building

void StockPage::buildButtonBar()
{
    spSkinGroupBox19 = named(new QGroupBox(QStringLiteral("库存查看")), "spSkinGroupBox19");
    auto* bar = new QHBoxLayout(spSkinGroupBox19);
    BtnFindXSTJ = button("BtnFindXSTJ", QStringLiteral("查询(F5)"));
    spSkinButton10 = button("spSkinButton10", QStringLiteral("导出EXCEL(F8)"));
    SBKCALL = button("SBKCALL", QStringLiteral("全部商品本年统计(F6)"));
    sbqbspbytj = button("sbqbspbytj", QStringLiteral("全部商品本月统计(F7)"));
    spSkinButton9 = button("spSkinButton9", QStringLiteral("打印(F9)"));
    Rbkcbj = named(new forms::SkinCheckBox(QStringLiteral("是否设置库存报警数量")), "Rbkcbj");
    plkcbj = named(new QWidget, "plkcbj");
    auto* alarm = new QHBoxLayout(plkcbj);
    alarm->setContentsMargins(0, 0, 0, 0);
    // Starts at "1". The length limit comes from the database width of Sys.kcsl, and the box is as
    // wide as seven zeros.
    EDKCSL = named(new QLineEdit(QStringLiteral("1")), "EDKCSL");
    EDKCSL->setMaxLength(db::Width("Sys", "kcsl"));
    EDKCSL->setFixedWidth(EDKCSL->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    alarm->addWidget(new QLabel(QStringLiteral("当库存数量小于")));
    alarm->addWidget(EDKCSL);
    alarm->addWidget(new QLabel(QStringLiteral("时，商品记录将显示红色报警")));
    BTKCSPLR = button("BTKCSPLR", QStringLiteral("商品利润"), QStringLiteral("按商品统计利润"));
    btKHLR = button("btKHLR", QStringLiteral("客户利润"), QStringLiteral("按客户统计利润"));
    btspyglr = button("btspyglr", QStringLiteral("员工销售业绩"), QStringLiteral("按员工统计利润"));
    btspygTC = button("btspygTC", QStringLiteral("员工提成"), QStringLiteral("按员工销售提成"));
    RBXSCB = named(new forms::SkinCheckBox(QStringLiteral("显示销售成本统计")), "RBXSCB");

    // Two rows, so the page fits a 1280-pixel screen: the actions, then the
    // alarm setting and the other profit views.
    auto* rows = new QVBoxLayout;
    auto* actions = new QHBoxLayout;
    auto* views = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{BtnFindXSTJ, spSkinButton10, SBKCALL, sbqbspbytj, spSkinButton9})
        actions->addWidget(w);
    actions->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{Rbkcbj, plkcbj, BTKCSPLR, btKHLR, btspyglr, btspygTC, RBXSCB})
        views->addWidget(w);
    views->addStretch(1);
    rows->addLayout(actions);
    rows->addLayout(views);
    bar->addLayout(rows);

    connect(BtnFindXSTJ, &QPushButton::clicked, this, &StockPage::BtnFindXSTJClick);
    connect(spSkinButton10, &QPushButton::clicked, this, &StockPage::spSkinButton10Click);
    connect(SBKCALL, &QPushButton::clicked, this, &StockPage::SBKCALLClick);
    connect(sbqbspbytj, &QPushButton::clicked, this, &StockPage::sbqbspbytjClick);
    connect(spSkinButton9, &QPushButton::clicked, this, &StockPage::spSkinButton9Click);
    // The product-profit button re-enters the profit view through SBKCLRClick, with its right
    // check.
    connect(BTKCSPLR, &QPushButton::clicked, this, &StockPage::SBKCLRClick);
    connect(btKHLR, &QPushButton::clicked, this, [this] { host().run(Cmd::MenuKHLRClick); });
    connect(btspyglr, &QPushButton::clicked, this, [this] { host().run(Cmd::MenuYGLRClick); });
    connect(btspygTC, &QPushButton::clicked, this, [this] { host().run(Cmd::BTYGTCClick); });
    Rbkcbj->OnClick = [this] { RbkcbjClick(); };
    RBXSCB->OnClick = [this] { RBXSCBClick(); };
    connect(EDKCSL, &QLineEdit::textChanged, this, &StockPage::EDKCSLChange);
    // EDKCSLKeyPress: digits and points only, as every amount field.
    forms::installAmountKeyFilter(EDKCSL);
    // Focus-out on EDKCSL is caught in eventFilter to run EDKCSLExit.
    EDKCSL->installEventFilter(this);  // EDKCSLExit
}

void StockPage::buildQueryPanel()
{
    PanelFind = named(new QWidget, "PanelFind");
    auto* panel = new QGridLayout(PanelFind);

    auto* time = new QGroupBox(QStringLiteral("按时间查询"));
    auto* timeLayout = new QHBoxLayout(time);
    // Both year lists of the selector come from years that have purchases or sales; its queries
    // run on ADOQRK.
    period = new PeriodSelector({"RB_SeltimeTypeXstj", "spSkinLabel15", "com_seldayXSTJ", "com_seltimeXSTJ",
                                 "pansely", "cbbcomyear", "PnlAsjdCx", "DateEditFrom", "DateEditTo"},
                                {query::years::PurchasesAndSales(), query::years::PurchasesAndSales()}, ADOQRK);
    timeLayout->addWidget(period);
    RB_SeltimeTypeXstj = period->group;
    spSkinLabel15 = period->label;
    spSkinLabel15->setText(QStringLiteral("请选择(必填)"));
    com_seldayXSTJ = period->dayBox;
    com_seltimeXSTJ = period->periodList;
    pansely = period->yearPanel;
    cbbcomyear = period->yearBox;
    PnlAsjdCx = period->rangePanel;
    DateEditFrom = period->fromBox;
    DateEditTo = period->toBox;
    RB_SeltimeTypeXstj->OnClick = [this] { RB_SeltimeTypeXstjClick(); };
    panel->addWidget(time, 0, 0, 1, 2);

    auto* product = new QGroupBox(QStringLiteral("按商品内容查询"));
    auto* productLayout = new QGridLayout(product);
    Com_productClassXSTJ = combo("Com_productClassXSTJ");
    Com_productXSTJ = combo("Com_productXSTJ");
    Com_modelXSTJ = combo("Com_modelXSTJ");
    Com_numberXSTJ = combo("Com_numberXSTJ");
    const std::pair<QString, forms::SkinComboBox*> productBoxes[] = {
        {QStringLiteral("商品大类"), Com_productClassXSTJ},
        {QStringLiteral("商品名称"), Com_productXSTJ},
        {QStringLiteral("规格(型号颜色)"), Com_modelXSTJ},
        {QStringLiteral("商品编码"), Com_numberXSTJ},
    };
    int col = 0;
    for (const auto& [caption, box] : productBoxes) {
        productLayout->addWidget(new QLabel(caption), 0, col++);
        productLayout->addWidget(box, 0, col++);
    }
    panel->addWidget(product, 1, 0);
    // The cascade fills the four product boxes in turn; each box's handler below forwards to it
    // inside guarded.
    cascade_ = std::make_unique<ProductCascade>(Com_productClassXSTJ, Com_productXSTJ, Com_modelXSTJ,
                                                Com_numberXSTJ, ADOQRK);
    Com_productClassXSTJ->OnClick = [this] { Com_productClassXSTJClick(); };
    Com_productXSTJ->OnClick = [this] { Com_productXSTJClick(); };
    Com_modelXSTJ->OnClick = [this] { Com_modelXSTJClick(); };
    Com_numberXSTJ->OnChange = [this] { Com_numberXSTJChange(); };

    auto* people = new QGroupBox(QStringLiteral("按人员查询"));
    auto* peopleLayout = new QHBoxLayout(people);
    Com_kh2 = combo("Com_kh2");
    Com_chr2 = combo("Com_chr2");
    peopleLayout->addWidget(new QLabel(QStringLiteral("客户")));
    peopleLayout->addWidget(Com_kh2);
    peopleLayout->addWidget(new QLabel(QStringLiteral("出货人")));
    peopleLayout->addWidget(Com_chr2);
    panel->addWidget(people, 1, 1);

    AKCCX = named(new QGroupBox(QStringLiteral("按库存数量查询(以下3个全勾上将显示所有商品)")), "AKCCX");
    auto* levels = new QHBoxLayout(AKCCX);
    const QString levelCaptions[] = {QStringLiteral("查询库存数量大于零的商品"), QStringLiteral("查询库存数量为零的商品"),
                                     QStringLiteral("查询库存数量小于零的商品")};
    for (int i = 0; i < 3; ++i) {
        AKCCXItems[i] = new QCheckBox(levelCaptions[i]);
        AKCCXItems[i]->setObjectName(QStringLiteral("AKCCX%1").arg(i));
        levels->addWidget(AKCCXItems[i]);
    }
    panel->addWidget(AKCCX, 2, 0);

    auto* buttons = new QHBoxLayout;
    ButXstjFind = button("ButXstjFind", QStringLiteral("查询(F5)"), QStringLiteral("按以上输入的内容进行组合查询"));
    SBKCLRALL = button("SBKCLRALL", QStringLiteral("全部商品本年统计(F6)"));
    SBbykc = button("SBbykc", QStringLiteral("全部商品本月统计(F7)"));
    spSkinButton11 = button("spSkinButton11", QStringLiteral("取消(ESC)"));
    for (QPushButton* b : {ButXstjFind, SBKCLRALL, SBbykc, spSkinButton11})
        buttons->addWidget(b);
    panel->addLayout(buttons, 2, 1);
    connect(ButXstjFind, &QPushButton::clicked, this, &StockPage::ButXstjFindClick);
    connect(SBKCLRALL, &QPushButton::clicked, this, &StockPage::SBKCALLClick);
    connect(SBbykc, &QPushButton::clicked, this, &StockPage::sbqbspbytjClick);
    connect(spSkinButton11, &QPushButton::clicked, this, &StockPage::spSkinButton11Click);
    // BtnFindXSTJClick shows the panel; a query or Escape hides it again.
    PanelFind->hide();
}

void StockPage::buildGrid()
{
    DBGridEh3 = named(new forms::DataGrid, "DBGridEh3");
    DBGridEh3->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    // Only the text colour is customised; the rest of the drawing stays with QStyledItemDelegate.
    DBGridEh3->setItemDelegate(new AlarmDelegate(this, DBGridEh3));
    DBGridEh3->setDataset(&lists().ADOQkc);
    DBGridEh3->setShareWidth(true);  // no figure cut while the list has room
    std::vector<forms::GridColumn> cols;
    // Each field starts as its own title with its design width and visibility. decorateGrid sets
    // the bands and the real titles after each query.
    for (const StockColumn& c : kColumns) {
        forms::GridColumn g;
        g.field = QString::fromUtf8(c.field);
        g.title = g.field;
        g.width = c.designWidth;
        g.visible = c.designVisible;
        cols.push_back(g);
    }
    DBGridEh3->setColumns(cols);
}

void StockPage::bindHotKeys()
{
    // F2 to F4 lead to the profit views, so they work only in the profit view.
    auto profitOnly = [this](std::function<void()> action) {
        return [this, action] {
            if (!lists().kcckmode)
                action();
        };
    };
    // The keys are bound on the button bar's query button and on every widget it watches, so they
    // act wherever focus is in the bar. F10 runs the commission window in both views.
    StockHotKeys = forms::installHotKeys(
        BtnFindXSTJ, {{Qt::Key_F2, profitOnly([this] { SBKCLRClick(); })},
                      {Qt::Key_F3, profitOnly([this] { host().run(Cmd::MenuKHLRClick); })},
                      {Qt::Key_F4, profitOnly([this] { host().run(Cmd::MenuYGLRClick); })},
                      {Qt::Key_F5, [this] { BtnFindXSTJClick(); }},
                      {Qt::Key_F6, [this] { SBKCALLClick(); }},
                      {Qt::Key_F7, [this] { sbqbspbytjClick(); }},
                      {Qt::Key_F8, [this] { spSkinButton10Click(); }},
                      {Qt::Key_F9, [this] { spSkinButton9Click(); }},
                      {Qt::Key_F10, [this] { host().run(Cmd::BTYGTCClick); }}});
    StockHotKeys->setObjectName(QStringLiteral("StockHotKeys"));
    for (QWidget* w : std::initializer_list<QWidget*>{spSkinButton10, SBKCALL, sbqbspbytj, spSkinButton9, Rbkcbj,
                                                      EDKCSL, btKHLR, BTKCSPLR, btspyglr, btspygTC})
        StockHotKeys->watch(w);

    // The panel has its own set: F5 runs the panel query instead of opening the panel, and Escape
    // closes it.
    StockFindHotKeys = forms::installHotKeys(Com_productClassXSTJ, {{Qt::Key_F5, [this] { ButXstjFindClick(); }},
                                                                    {Qt::Key_F6, [this] { SBKCALLClick(); }},
                                                                    {Qt::Key_F7, [this] { sbqbspbytjClick(); }},
                                                                    {Qt::Key_Escape, [this] { spSkinButton11Click(); }}});
    StockFindHotKeys->setObjectName(QStringLiteral("StockFindHotKeys"));
    for (QWidget* w : std::initializer_list<QWidget*>{Com_productXSTJ, Com_modelXSTJ, Com_numberXSTJ, Com_kh2, Com_chr2,
                                                      com_seldayXSTJ, com_seltimeXSTJ, cbbcomyear, DateEditFrom,
                                                      DateEditTo, ButXstjFind, SBbykc, SBKCLRALL})
        StockFindHotKeys->watch(w);
}

// ------------------------------------------------------------------ entries

void StockPage::SBKCCKClick()
{
    // The hint is recorded before the right check, as in SBKCLRClick.
    host().setNavigationHint(NavHint::SBKCCK);
    if (!CheckRight(context().rights.kcright))
        return;
    enterView(true);
}

void StockPage::SBKCLRClick()
{
    host().setNavigationHint(NavHint::SBKCLR);
    if (!CheckRight(context().rights.splrright))
        return;
    enterView(false);
}

// kcckmode is set before sbqbspbytjClick, because ButXstjFindClick picks the stock or profit
// statement from it. Both sheet types are reset to 0, and the profit buttons show only in the
// profit view.
void StockPage::enterView(bool stockView)
{
    SharedLists& s = lists();
    for (QPushButton* b : {btKHLR, BTKCSPLR, btspyglr, btspygTC})
        b->setVisible(!stockView);
    s.kcckmode = stockView;
    s.cgsheettype = 0;
    s.xssheettype = 0;
    if (!stockView) {
        // Only the profit view records the settings path and writes the caption; a failure there
        // is handled inside guarded and the entry carries on.
        guarded([this] {
            context().sysinipath = SettingsPath();
            WriteCaption(host().caption());
        });
    }
    spSkinGroupBox19->setTitle(stockView ? QStringLiteral("库存查看") : QStringLiteral("商品利润"));
    RBXSCB->setVisible(!stockView);
    host().activate(sheet());
    // Clears the product and people boxes, so the all-products statistic that follows is not
    // narrowed by an earlier panel query.
    emptyPanelTexts();
    sbqbspbytjClick();
}

void StockPage::emptyPanelTexts()
{
    guarded([this] {
        for (forms::SkinComboBox* c :
             {Com_kh2, Com_chr2, Com_numberXSTJ, Com_productClassXSTJ, Com_productXSTJ, Com_modelXSTJ})
            c->setText(QString());
    });
}

void StockPage::spSkinTabSheet3Show()
{
    host().clearMainLists();
}

// ------------------------------------------------------------------ button bar

void StockPage::BtnFindXSTJClick()
{
    // While the panel is already open, its lists are not refilled, so a choice in progress is
    // kept.
    if (!PanelFind->isHidden())
        return;
    guarded([this] {
        jet::Dataset& q = ADOQRK;
        cascade_->fillClasses();
        Com_kh2->items().clear();
        q.close();
        // Only customers that have sales rows are offered.
        q.setSql(query::partiesWithRowsSql(query::TradeKind::Sales));
        q.open();
        for (q.first(); !q.eof(); q.next())
            Com_kh2->items().add(q.fieldByName(QStringLiteral("客户")).asString());
        Com_chr2->items().clear();
        for (const QString& name : EmployeeNames(context().conn))
            Com_chr2->items().add(name);
    });
    PanelFind->show();
    ButXstjFind->setFocus();
}

void StockPage::spSkinButton10Click()
{
    // The title joins the period text and the group title, for example the month text followed by
    // 商品利润.
    ExportGridToExcel(*DBGridEh3, lists().tjperiodtext + spSkinGroupBox19->title(), this);
}

void StockPage::spSkinButton9Click()
{
    host().run(Cmd::cButton_spintClick);
}

void StockPage::SBKCALLClick()
{
    allProducts(int(query::PeriodKind::Year));
}

void StockPage::sbqbspbytjClick()
{
    allProducts(int(query::PeriodKind::Month));
}

void StockPage::allProducts(int periodKind)
{
    // panelFilters passes kcallmode as allProducts. The Reset guard clears it when the call ends,
    // including when an exception leaves it.
    kcallmode = true;
    // Cleared on every path: a later panel query must keep its filters.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{kcallmode};
    // The selector sets this month or year only when the kind changes.
    RB_SeltimeTypeXstj->setItemIndex(periodKind);
    ButXstjFindClick();
}

void StockPage::RbkcbjClick()
{
    // The threshold row is enabled only while the alarm is on. The grid repaints at the end so
    // cells change colour without a new query.
    const bool on = Rbkcbj->isChecked();
    plkcbj->setEnabled(on);
    guarded([this, on] {
        SysWriter w;
        // The click's value is written only when the settings file already existed; otherwise the
        // default is written.
        const bool ok = w.writeBool(sys::kcbj.key(), w.fileExisted() ? on : sys::kcbj.def, sys::kcbj.def);
        noticeUnsaved(ok, SettingsPath(), w.errorReason(), this, UnsavedNotice::OnceUntilSaved);
    });
    DBGridEh3->viewport()->update();
}

void StockPage::EDKCSLChange()
{
    const QString text = EDKCSL->text();
    // An empty box stores nothing; leaving it puts "1" back.
    if (text.isEmpty())
        return;
    // Text that is not a number is rejected with a message and nothing is stored. An empty box was
    // handled above.
    if (!jet::readAmount(text)) {
        forms::showMessage(QStringLiteral("库存报警数量输入有误,应为数字！"), QStringLiteral("提示"));
        return;
    }
    guarded([this, &text] {
        SysWriter w;
        const QString def = QString::fromLatin1(sys::kcsl.def);
        // The trimmed text is stored when the settings file already existed, otherwise the
        // default. The threshold is then read back from the settings, so the repaint uses the
        // stored value.
        const bool ok = w.writeString(sys::kcsl.key(), w.fileExisted() ? text.trimmed() : def, def);
        noticeUnsaved(ok, SettingsPath(), w.errorReason(), this, UnsavedNotice::OnceUntilSaved);
    });
    loadAlarmThreshold();
    if (Rbkcbj->isChecked())
        DBGridEh3->viewport()->update();
}

void StockPage::EDKCSLExit()
{
    // Restores "1" on leaving the box. Through textChanged this stores "1" as well.
    if (EDKCSL->text().isEmpty())
        EDKCSL->setText(QStringLiteral("1"));
}

bool StockPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EDKCSL && event->type() == QEvent::FocusOut)
        EDKCSLExit();
    // The base class's result is returned, so the focus-out still reaches EDKCSL.
    return QWidget::eventFilter(watched, event);
}

void StockPage::RBXSCBClick()
{
    const bool on = RBXSCB->isChecked();
    guarded([this, on] {
        SysWriter w;
        const bool ok = w.writeBool(sys::XSCB.key(), w.fileExisted() ? on : sys::XSCB.def, sys::XSCB.def);
        noticeUnsaved(ok, SettingsPath(), w.errorReason(), this, UnsavedNotice::OnceUntilSaved);
    });
    // In the stock view the box only stores the setting; the cost columns stay hidden there
    // because they are money columns.
    if (lists().kcckmode)
        return;
    // In the profit view both width sets are applied, and the two cost columns show only while the
    // box is ticked.
    setProfitWidths(on);
    for (const char* field : {"累计销售成本", "销售成本"})
        DBGridEh3->setColumnHidden(columnOf(field), !on);
}

void StockPage::setProfitWidths(bool salesCost)
{
    // Every column gets a width, including the hidden ones, so showing a column later needs no
    // extra step.
    for (int pos = 0; pos < kColumnCount; ++pos)
        DBGridEh3->setColumnWidth(pos, salesCost ? kColumns[pos].salesCostWidth : kColumns[pos].plainWidth);
}

void StockPage::loadAlarmThreshold()
{
    // A hand-edited value that is not a number falls back to the default.
    const std::optional<double> t = jet::readAmount(ReadSys(sys::kcsl));
    // An empty or unreadable stored value falls back to the default's number.
    alarmThreshold_ = t ? *t : QString::fromLatin1(sys::kcsl.def).toDouble();
}

QColor StockPage::DBGridEh3DrawColumnCell(int row, int column) const
{
    const jet::Dataset& ds = lists().ADOQkc;
    // With no open list or with the alarm off, no cell is coloured.
    if (!ds.active() || !Rbkcbj->isChecked())
        return {};
    const int stock = ds.fieldIndex(kStockOnHand);
    // Cells outside the rows or the table, lists without the 当前库存数 field, and non-alarm columns
    // keep the default colour.
    if (stock < 0 || row < 0 || row >= ds.recordCount() || column < 0 || column >= kColumnCount
        || !alarmColumn(QString::fromUtf8(kColumns[column].field)))
        return {};
    // The comparison is strict. Example: with a threshold of 1, a row holding 0 turns red, and a
    // row holding 1 does not.
    return alarmThreshold_ > ds.number(row, stock) ? QColor(Qt::red) : palette().color(QPalette::ButtonText);
}

// ------------------------------------------------------------------ query panel

void StockPage::RB_SeltimeTypeXstjClick()
{
    guarded([this] { period->selectorClick(); });
}

void StockPage::Com_productClassXSTJClick()
{
    guarded([this] { cascade_->classClick(); });
}

void StockPage::Com_productXSTJClick()
{
    guarded([this] { cascade_->productClick(); });
}

void StockPage::Com_modelXSTJClick()
{
    guarded([this] { cascade_->modelClick(); });
}

void StockPage::Com_numberXSTJChange()
{
    guarded([this] { cascade_->numberChange(); });
}

void StockPage::spSkinButton11Click()
{
    PanelFind->hide();
    DBGridEh3->setFocus();
}

StockListFilters StockPage::panelFilters() const
{
    StockListFilters f;
    // True only during allProducts; a query started from the panel itself sends false and keeps
    // the text filters.
    f.allProducts = kcallmode;
    f.productClass = Com_productClassXSTJ->text();
    f.productName = Com_productXSTJ->text();
    f.productSpec = Com_modelXSTJ->text();
    f.productCode = Com_numberXSTJ->text();
    f.customer = Com_kh2->text();
    f.seller = Com_chr2->text();
    for (int i = 0; i < 3; ++i)
        f.stockLevels[size_t(i)] = AKCCXItems[i]->isChecked();
    return f;
}

void StockPage::ButXstjFindClick()
{
    SharedLists& s = lists();
    // A month or year that makes no period is refused before any query.
    const std::optional<PeriodFilterSet> p = period->checkedFilterSet();
    // checkedFilterSet returns nothing when the month or year makes no period; the list and
    // columns are then left as they were.
    if (!p)
        return;
    const StockListFilters f = panelFilters();
    // The period word and person text are set before the query runs, so a failed open still leaves
    // the new values.
    s.tjperiodkind = p->periodWord();
    s.tjpersontext = query::StockPersonText(f);
    const SqlPart q = query::StockListSql(s.kcckmode ? StockListView::Stock : StockListView::Profit, *p, f);
    jet::Dataset& ds = s.ADOQkc;
    try {
        ds.close();
        ds.setSql(q.sql, q.params);
        ds.open();
    } catch (const std::exception& e) {
        // A failed open leaves the grid empty and returns before the period text, columns and
        // settings change.
        ds.close();
        DBGridEh3->refresh();
        forms::showException(e);
        return;
    }
    loadAlarmThreshold();

    // Day periods show the month and day numbers followed by 月 and 日. Ranges show both dates
    // joined by 至. Every other kind uses the period word.
    switch (p->kind()) {
    case query::PeriodKind::Day: {
        const QDate d = com_seldayXSTJ->date();
        s.tjperiodtext = QString::number(d.month()) + QStringLiteral("月") + QString::number(d.day())
                       + QStringLiteral("日");
        break;
    }
    case query::PeriodKind::Range:
        s.tjperiodtext = jet::dateText(DateEditFrom->date()) + QStringLiteral("至") + jet::dateText(DateEditTo->date());
        break;
    default:
        s.tjperiodtext = s.tjperiodkind;
        break;
    }
    // Column titles prepend tjperiodtext and tjpersontext, so this call must come after both are
    // set.
    decorateGrid();

    PanelFind->hide();
    BtnFindXSTJ->setFocus();

    // Each assignment runs the control's handler (the check boxes always, the
    // threshold box when its text changes): the view's layout follows them.
    guarded([this] {
        // Setting RBXSCB last runs RBXSCBClick after decorateGrid has set every column visible. In
        // the profit view that applies the widths and hides the cost columns when the box is
        // unticked.
        Rbkcbj->setChecked(ReadSys(sys::kcbj));
        EDKCSL->setText(ReadSys(sys::kcsl));
        RBXSCB->setChecked(ReadSys(sys::XSCB));
    });
}

void StockPage::decorateGrid()
{
    const SharedLists& s = lists();
    // Uses recordCount alone; this runs only after a successful open.
    const bool rows = s.ADOQkc.recordCount() > 0;
    std::vector<forms::GridColumn> cols;
    for (int pos = 0; pos < kColumnCount; ++pos) {
        const StockColumn& c = kColumns[pos];
        // Starts from the current column, so fields and any width not reset below carry over from
        // the last query.
        forms::GridColumn g = DBGridEh3->column(pos);
        g.band = QString::fromUtf8(c.band);
        g.title = QString::fromUtf8(c.title);
        if (c.periodTitle)
            g.title.prepend(s.tjperiodtext);
        else if (c.personTitle)
            g.title.prepend(s.tjpersontext + s.tjperiodtext);
        // Clears the sort arrows left from the previous list.
        g.marker = forms::SortMarker::None;
        g.format = twoDecimals(g.field) ? QStringLiteral("#0.##") : QString();
        g.footer = forms::FooterKind::None;
        g.footerText.clear();
        if (rows && pos == 0) {
            g.footer = forms::FooterKind::Text;
            g.footerText = QStringLiteral("合计");
        } else if (rows && c.sum) {
            g.footer = forms::FooterKind::Sum;
        }
        if (s.kcckmode) {
            // In the stock view money columns are hidden, and only the shown columns take their
            // stock width. The profit view shows every column, and its widths come from
            // RBXSCBClick.
            g.visible = !c.money;
            if (g.visible)
                g.width = c.stockWidth;
        } else {
            g.visible = true;
        }
        cols.push_back(g);
    }
    DBGridEh3->setColumns(cols);
    DBGridEh3->refresh();
}
