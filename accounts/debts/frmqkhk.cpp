/*
 * Shows debt statistics in two kinds, customer and supplier, each with its own instance pointer
 * and a DebtWindowKind of texts and query rules. The first tab lists totals per party (ADOQMS). A
 * "+" in a custom vertical header opens a detail grid of that party's rows (adoqMX), which is
 * loaded in full with the master and narrowed by a filter on the party. The second tab lists the
 * repayment history (adoqhkjl), can be filtered by period, party and note, and can delete selected
 * repayments. Each tab has a hidden filter panel built around a PeriodSelector; its query button
 * shows the panel and refills the party combo through ADOQRK.
 */
#include "accounts/debts/frmqkhk.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "accounts/debts/historystore.h"
#include "panels/gridexport.h"
#include "panels/printheader.h"
#include "panels/periodselector.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "platform/gridprint/gridprint.h"
#include "platform/gridprint/layouts.h"
#include "platform/os/paths.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "query/debtsql.h"
#include "shop/clock.h"
#include "shop/context.h"
#include "shop/rights.h"

using forms::named;
namespace debts = query::debts;

// One instance for each kind. The constructor registers into the pointer that matches
// kind.rows.supplier, and the destructor clears whichever pointer holds it.
TFrmKHqkhk* FrmKHqkhk = nullptr;
TFrmKHqkhk* FrmGHSqkhk = nullptr;

namespace {

const QString kCaption = QStringLiteral("提示");

// The initialisation is positional, so the strings must follow DebtWindowKind's member order. Both
// branches fill the same members, with the supplier or the customer texts and query rules.
DebtWindowKind makeKind(bool supplier)
{
    if (supplier)
        return {debts::suppliers(),
                QStringLiteral("FrmGHSqkhk"),
                QStringLiteral("供货商欠款还款统计"),
                QStringLiteral("供货商"),
                QStringLiteral("    供货商"),
                QStringLiteral("GHSQK.chm"),
                QStringLiteral("采购进货应付（欠款）报表"),
                QStringLiteral("还供货商款记录")};
    return {debts::customers(),
            QStringLiteral("FrmKHqkhk"),
            QStringLiteral("客户欠款还款统计"),
            QStringLiteral("客户"),
            QStringLiteral("    客户"),
            QStringLiteral("KHQK.chm"),
            QStringLiteral("销售出货应收（欠款）报表"),
            QStringLiteral("客户还款记录")};
}

// The buttons are laid out from the left, with a stretch taking the space on the right.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addStretch(1);
    return row;
}

// The title equals the field name, and no footer or mark is set.
forms::GridColumn column(const QString& field, int width)
{
    forms::GridColumn c;
    c.field = c.title = field;
    c.width = width;
    return c;
}

// Empties the combo, reruns lists with q, and adds the first field of every row. ADOQRK, which is
// passed here, is also handed to both period selectors.
void refill(forms::SkinComboBox* combo, jet::Dataset& lists, const query::SqlPart& q)
{
    combo->items().clear();
    lists.close();
    lists.setSql(q.sql, q.params);
    lists.open();
    for (lists.first(); !lists.eof(); lists.next())
        combo->items().add(lists.field(0).asString());
}

}  // namespace

const DebtWindowKind& CustomerDebtWindow()
{
    // Built on the first call and then shared by every window of that kind.
    static const DebtWindowKind k = makeKind(false);
    return k;
}

const DebtWindowKind& SupplierDebtWindow()
{
    static const DebtWindowKind k = makeKind(true);
    return k;
}

// ---------------------------------------------------------------- "+" header

DetailMarkHeader::DetailMarkHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    // Sections are clickable so that sectionClicked reaches the window, which opens or closes a
    // detail. Rows keep a fixed height.
    setSectionsClickable(true);
    setSectionResizeMode(QHeaderView::Fixed);
}

void DetailMarkHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, palette().button());
    // Beside the grid's footer row there is no row to open.
    const int footer = footerHeight ? footerHeight() : 0;
    // For example, with a 300 px viewport and a 24 px footer, a section whose bottom reaches 276
    // or lower down gets only its background.
    if (footer > 0 && rect.bottom() >= viewport()->height() - footer) {
        painter->restore();
        return;
    }
    painter->setPen(palette().mid().color());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    // A small box with + or −, as the tree views draw it.
    const int side = std::min(rect.height() - 6, 11);
    const QRect box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter->setPen(palette().text().color());
    painter->drawRect(box);
    const int m = box.center().y();
    const int c = box.center().x();
    painter->drawLine(box.left() + 2, m, box.right() - 2, m);
    // The vertical stroke turns "−" into "+", and it is left out only for the open party's row.
    if (!(isOpen && isOpen(logicalIndex)))
        painter->drawLine(c, box.top() + 2, c, box.bottom() - 2);
    painter->restore();
}

QSize DetailMarkHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // The width is a font height plus 8, the same figure the detail panel uses as its left margin.
    s.setWidth(fontMetrics().height() + 8);
    return s;
}

// ---------------------------------------------------------------- window

TFrmKHqkhk::TFrmKHqkhk(const DebtWindowKind& kind, jet::Connection& conn, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      ADOQMS(&conn),
      adoqMX(&conn),
      adoqhkjl(&conn),
      ADOQRK(&conn),
      kind_(kind),
      conn_(conn)
{
    setObjectName(kind.objectName);
    setWindowTitle(kind.caption);
    setModal(true);
    (kind.rows.supplier ? FrmGHSqkhk : FrmKHqkhk) = this;

    // The printer is used only for the history list.
    PrintDBGridEh1 = new gridprint::GridPrinter(gridprint::windowPrinterDesign(), this);
    PrintDBGridEh1->setObjectName(QStringLiteral("PrintDBGridEh1"));
    PrintDBGridEh1->setDateSource([] { return shop::today(); });

    pgqkhk = named(new QTabWidget, "pgqkhk");
    spSkinTabSheet1 = named(new QWidget, "spSkinTabSheet1");
    spSkinTabSheet2 = named(new QWidget, "spSkinTabSheet2");
    pgqkhk->addTab(spSkinTabSheet1, QStringLiteral("欠款统计"));
    pgqkhk->addTab(spSkinTabSheet2, QStringLiteral("还款统计"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pgqkhk);

    // ------------------------------------------------ debt tab
    btqbhyqk = forms::button("btqbhyqk", QStringLiteral("全部欠款记录"));
    spSkinButton10 = forms::button("spSkinButton10", QStringLiteral("查询"));
    spSkinButton8 = forms::button("spSkinButton8", QStringLiteral("打印"));
    spSkinButton6 = forms::button("spSkinButton6", QStringLiteral("导出EXCEL"));
    spSkinButton7 = forms::button("spSkinButton7", QStringLiteral("关闭(ESC)"));

    // The filter panel starts hidden; its query button shows it.
    plqkcx = named(new QGroupBox, "plqkcx");
    period1 = new PeriodSelector({"RB_SeltimeType1", "spSkinLabel29", "com_selday1", "com_seltime1", "cgpansely",
                                  "cgcbbcomyear", "PnlAsjdCxJH", "DateEditFromJH", "DateEditToJH"},
                                 {query::years::PurchasesAndSales(), query::years::Purchases()}, ADOQRK);
    RB_SeltimeType1 = period1->group;
    partyBox1 = named(new QGroupBox(QStringLiteral("按客户查询")), "partyBox1");
    labqkdx = named(new QLabel(kind.partyLabel), "labqkdx");
    Com_Kh1 = named(new forms::SkinComboBox, "Com_Kh1");
    Com_Kh1->setMinimumContentsLength(14);
    auto* partyRow1 = new QHBoxLayout(partyBox1);
    partyRow1->addWidget(labqkdx);
    partyRow1->addWidget(Com_Kh1, 1);
    But_find1 = forms::button("But_find1", QStringLiteral("查询"));
    spSkinButton4 = forms::button("spSkinButton4", QStringLiteral("全部欠款记录"));
    spSkinButton1 = forms::button("spSkinButton1", QStringLiteral("取消"));
    auto* filter1 = new QVBoxLayout(plqkcx);
    filter1->addWidget(period1);
    auto* filter1Row = new QHBoxLayout;
    filter1Row->addWidget(partyBox1);
    filter1Row->addSpacing(12);
    filter1Row->addWidget(But_find1);
    filter1Row->addWidget(spSkinButton4);
    filter1Row->addWidget(spSkinButton1);
    filter1Row->addStretch(1);
    filter1->addLayout(filter1Row);
    plqkcx->hide();

    hintLabel = named(new QLabel(QStringLiteral("操作提示：点以下行开头的加号“+”可看到欠款明细记录")), "hintLabel");
    hintLabel->setStyleSheet(QStringLiteral("color: blue;"));

    DBGridEh1 = named(new forms::DataGrid, "DBGridEh1");
    auto* marks = new DetailMarkHeader(DBGridEh1);
    // Null means no party is open. An empty string is a real value that matches rows without a
    // party.
    marks->isOpen = [this](int row) {
        return !openParty_.isNull() && ADOQMS.active() && row < ADOQMS.recordCount() &&
               ADOQMS.text(row, 0) == openParty_;
    };
    // The footer takes one default row height while it is shown.
    marks->footerHeight = [this] {
        return DBGridEh1->footerShown() ? DBGridEh1->verticalHeader()->defaultSectionSize() : 0;
    };
    DBGridEh1->setVerticalHeader(marks);
    // A scroll moves what the header drew; the rows beside the footer were
    // drawn without their "+" and must be drawn anew once they come out.
    connect(DBGridEh1->verticalScrollBar(), &QScrollBar::valueChanged, marks->viewport(),
            qOverload<>(&QWidget::update));
    // Each row is a font height plus 6 px high.
    marks->setDefaultSectionSize(DBGridEh1->fontMetrics().height() + 6);
    marks->show();
    DBGridEh1->setDataset(&ADOQMS);

    DBGridEh2 = named(new forms::DataGrid, "DBGridEh2");
    DBGridEh2->setDataset(&adoqMX);
    detailPanel = named(new QWidget, "detailPanel");
    auto* detailLayout = new QVBoxLayout(detailPanel);
    // Indents the detail grid by the header's width, so it starts under the master grid's columns.
    detailLayout->setContentsMargins(DBGridEh1->fontMetrics().height() + 8, 0, 0, 0);
    detailLayout->addWidget(DBGridEh2);
    // Room for the titles, a few rows and the footer.
    detailPanel->setFixedHeight(std::max(128, (DBGridEh2->fontMetrics().height() + 6) * 7));
    detailPanel->hide();

    auto* page1 = new QVBoxLayout(spSkinTabSheet1);
    page1->addLayout(buttonRow({btqbhyqk, spSkinButton10, spSkinButton8, spSkinButton6, spSkinButton7}));
    page1->addWidget(plqkcx);
    page1->addWidget(hintLabel);
    page1->addWidget(DBGridEh1, 1);
    page1->addWidget(detailPanel);

    // ------------------------------------------------ history tab
    BTNXFALL = forms::button("BTNXFALL", QStringLiteral("全部还款记录"));
    spSkinButton3 = forms::button("spSkinButton3", QStringLiteral("查询"));
    BTNSCHKJL = forms::button("BTNSCHKJL", QStringLiteral("删除历史还款记录"));
    btxfprint = forms::button("btxfprint", QStringLiteral("打印"));
    btxfexcel = forms::button("btxfexcel", QStringLiteral("导出EXCEL"));
    spSkinButton2 = forms::button("spSkinButton2", QStringLiteral("关闭(ESC)"));

    plhkjl = named(new QGroupBox, "plhkjl");
    period2 = new PeriodSelector({"RB_SeltimeType", "spSkinLabel24", "com_selday", "com_seltime", "xspansely",
                                  "xscbbcomyear", "PnlAsjdCxCH", "DateEditFromCH", "DateEditToCH"},
                                 {query::years::Repayments(), query::years::Repayments()}, ADOQRK);
    RB_SeltimeType = period2->group;
    lhkdx = named(new QLabel(kind.historyLabel), "lhkdx");
    Com_Kh = named(new forms::SkinComboBox, "Com_Kh");
    Com_Kh->setMinimumContentsLength(14);
    edbz = named(new QLineEdit, "edbz");
    edbz->setMinimumWidth(edbz->fontMetrics().horizontalAdvance(QStringLiteral("备注备注备注备注备注备注")));
    btnczcx = forms::button("btnczcx", QStringLiteral("查询"));
    BtnCZALLCX = forms::button("BtnCZALLCX", QStringLiteral("全部还款记录"));
    blhkcxqx = forms::button("blhkcxqx", QStringLiteral("取消"));
    auto* filter2 = new QVBoxLayout(plhkjl);
    filter2->addWidget(period2);
    auto* filter2Row = new QHBoxLayout;
    filter2Row->addWidget(lhkdx);
    filter2Row->addWidget(Com_Kh);
    filter2Row->addSpacing(12);
    filter2Row->addWidget(new QLabel(QStringLiteral("备注")));
    filter2Row->addWidget(edbz);
    filter2Row->addSpacing(12);
    filter2Row->addWidget(btnczcx);
    filter2Row->addWidget(BtnCZALLCX);
    filter2Row->addWidget(blhkcxqx);
    filter2Row->addStretch(1);
    filter2->addLayout(filter2Row);
    plhkjl->hide();

    DBhkjl = named(new forms::DataGrid, "DBhkjl");
    DBhkjl->setDataset(&adoqhkjl);

    auto* page2 = new QVBoxLayout(spSkinTabSheet2);
    page2->addLayout(buttonRow({BTNXFALL, spSkinButton3, BTNSCHKJL, btxfprint, btxfexcel, spSkinButton2}));
    page2->addWidget(plhkjl);
    page2->addWidget(DBhkjl, 1);

    resize(1000, 620);

    // ------------------------------------------------ events
    auto on = [this](QPushButton* b, void (TFrmKHqkhk::*h)()) {
        // Each button handler runs inside forms::guarded.
        connect(b, &QPushButton::clicked, this, [this, h] { forms::guarded([this, h] { (this->*h)(); }); });
    };
    on(btqbhyqk, &TFrmKHqkhk::btqbhyqkClick);
    on(spSkinButton4, &TFrmKHqkhk::btqbhyqkClick);
    on(spSkinButton10, &TFrmKHqkhk::btnqkcxClick);
    on(But_find1, &TFrmKHqkhk::But_find1Click);
    on(spSkinButton1, &TFrmKHqkhk::spSkinButton1Click);
    on(spSkinButton6, &TFrmKHqkhk::bthkexcelClick);
    on(spSkinButton8, &TFrmKHqkhk::btqkprintClick);
    on(BTNXFALL, &TFrmKHqkhk::BTNXFALLClick);
    on(BtnCZALLCX, &TFrmKHqkhk::BTNXFALLClick);
    on(spSkinButton3, &TFrmKHqkhk::spSkinButton3Click);
    on(btnczcx, &TFrmKHqkhk::btnczcxClick);
    on(blhkcxqx, &TFrmKHqkhk::blhkcxqxClick);
    on(BTNSCHKJL, &TFrmKHqkhk::BTNSCHKJLClick);
    on(btxfprint, &TFrmKHqkhk::btxfprintClick);
    on(btxfexcel, &TFrmKHqkhk::btxfexcelClick);
    // Both close buttons go through reject.
    connect(spSkinButton7, &QPushButton::clicked, this, &QDialog::reject);
    connect(spSkinButton2, &QPushButton::clicked, this, &QDialog::reject);
    RB_SeltimeType1->OnClick = [this] { forms::guarded([this] { RB_SeltimeType1Click(); }); };
    RB_SeltimeType->OnClick = [this] { forms::guarded([this] { RB_SeltimeTypeClick(); }); };
    connect(marks, &QHeaderView::sectionClicked, this,
            [this](int row) { forms::guarded([this, row] { DBGridEh1RowDetailPanelShow(row); }); });
    auto onTitle = [this](forms::DataGrid* g, void (TFrmKHqkhk::*h)(int)) {
        // The grid's own title-click handler is replaced by the window's handler, which calls
        // titleClickOneMark.
        disconnect(g->horizontalHeader(), &QHeaderView::sectionClicked, g, &forms::DataGrid::titleClick);
        connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, h](int column) { forms::guarded([this, h, column] { (this->*h)(column); }); });
    };
    onTitle(DBGridEh1, &TFrmKHqkhk::DBGridEh1TitleClick);
    onTitle(DBGridEh2, &TFrmKHqkhk::DBGridEh2TitleClick);
    onTitle(DBhkjl, &TFrmKHqkhk::dbhkjlTitleClick);
    connect(DBhkjl, &forms::DataGrid::cellClicked, this,
            [this](int row, int column) { DBhkjlCellClick(row, column); });
    connect(pgqkhk, &QTabWidget::currentChanged, this, [this](int index) {
        // The history is reloaded in full every time its tab becomes current.
        if (index == 1)
            forms::guarded([this] { spSkinTabSheet2Show(); });
    });
    for (forms::DataGrid* g : {DBGridEh1, DBGridEh2, DBhkjl})
        g->setShareWidth(true);
}

TFrmKHqkhk::~TFrmKHqkhk()
{
    if (FrmKHqkhk == this)
        FrmKHqkhk = nullptr;
    if (FrmGHSqkhk == this)
        FrmGHSqkhk = nullptr;
}

// ------------------------------------------------ debt tab

void TFrmKHqkhk::FormShow()
{
    // No input-method names to clear here: that belonged to the old platform.
    pgqkhk->setCurrentIndex(0);
    // Shows the first tab and loads every debt row, with no filter.
    btqbhyqkClick();
}

void TFrmKHqkhk::closeDetail()
{
    // A null string marks that no party is open. Removing the filter lets the detail dataset show
    // every row again.
    openParty_ = QString();
    adoqMX.setFilter(nullptr);
    detailPanel->hide();
    // Repaints the header so the "−" goes back to "+".
    DBGridEh1->verticalHeader()->viewport()->update();
}

void TFrmKHqkhk::loadDebts(const query::SqlPart& filter)
{
    // Any open detail is closed first, so no old party filter applies to the new rows.
    closeDetail();
    const query::SqlPart master = debts::masterSql(kind_.rows, filter);
    // The master and the detail are built from the same filter.
    const query::SqlPart detail = debts::detailSql(kind_.rows, filter);
    ADOQMS.close();
    adoqMX.close();
    ADOQMS.setSql(master.sql, master.params);
    adoqMX.setSql(detail.sql, detail.params);
    // If either open fails, both datasets are closed, the master grid is cleared, and the
    // exception goes on to the caller's guard.
    try {
        ADOQMS.open();
        adoqMX.open();
    } catch (...) {
        ADOQMS.close();
        adoqMX.close();
        layoutMaster();
        throw;
    }
    DBGridEh1->clearSelection();
    layoutMaster();
}

void TFrmKHqkhk::btqbhyqkClick()
{
    loadDebts({});
    // Focus is set only while the debt tab shows in a visible window; during FormShow, before
    // show, it is not.
    if (pgqkhk->currentWidget() == spSkinTabSheet1 && isVisible())
        DBGridEh1->setFocus();
}

void TFrmKHqkhk::layoutMaster()
{
    // An empty or closed result gets no columns at all.
    if (!ADOQMS.active() || ADOQMS.isEmpty()) {
        DBGridEh1->clearColumns();
        DBGridEh1->refresh();
        return;
    }
    std::vector<forms::GridColumn> cols{column(kind_.rows.party, 48), column(QStringLiteral("合计"), 48),
                                        column(QStringLiteral("已付金额"), 42), column(QStringLiteral("欠款金额"), 35)};
    cols[0].footer = forms::FooterKind::Text;
    cols[0].footerText = QStringLiteral("合计");
    for (int i = 1; i <= 3; ++i)
        cols[size_t(i)].footer = forms::FooterKind::Sum;
    cols[1].marker = forms::SortMarker::Down;  // the mark only; nothing is sorted
    DBGridEh1->setColumns(cols);
    DBGridEh1->refresh();
}

void TFrmKHqkhk::DBGridEh1RowDetailPanelShow(int row)
{
    // Ignores clicks outside the master rows or while nothing is loaded.
    if (!ADOQMS.active() || row < 0 || row >= ADOQMS.recordCount())
        return;
    const QString party = ADOQMS.text(row, 0);
    // A second click on the open row closes it; a click on another row switches the detail to that
    // row's party.
    if (!openParty_.isNull() && party == openParty_) {
        closeDetail();
        return;
    }
    // A row without a party opens the rows without one: empty matches empty.
    openParty_ = party.isNull() ? QStringLiteral("") : party;
    filterDetail(openParty_);
    layoutDetail();
    detailPanel->show();
    // Repaints the header so the new open row shows "−".
    DBGridEh1->verticalHeader()->viewport()->update();
}

void TFrmKHqkhk::DBGridEh1TitleClick(int column)
{
    DBGridEh1->titleClickOneMark(column);
    // The rows moved: the open party's "−" follows its row.
    DBGridEh1->verticalHeader()->viewport()->update();
}

void TFrmKHqkhk::DBGridEh2TitleClick(int column)
{
    DBGridEh2->titleClickOneMark(column);
}

void TFrmKHqkhk::dbhkjlTitleClick(int column)
{
    DBhkjl->titleClickOneMark(column);
}

void TFrmKHqkhk::filterDetail(const QString& party)
{
    // The party is captured by value, and each raw detail row is kept when its first field equals
    // it.
    adoqMX.setFilter([party](const jet::Dataset& ds, int raw) { return ds.rawText(raw, 0) == party; });
}

void TFrmKHqkhk::layoutDetail()
{
    if (!adoqMX.active() || adoqMX.isEmpty()) {
        DBGridEh2->clearColumns();
        DBGridEh2->refresh();
        return;
    }
    const debts::DebtKind& k = kind_.rows;
    // Thirteen columns. The quantity, total, paid and debt columns (6, 8, 9, 10) get sum footers,
    // and the date column gets the mark.
    std::vector<forms::GridColumn> cols{
        column(k.party, 90),          column(k.dateAlias, 68),         column(QStringLiteral("商品大类"), 90),
        column(QStringLiteral("商品名称"), 90), column(QStringLiteral("商品规格"), 60), column(QStringLiteral("商品编码"), 60),
        column(k.quantityAlias, 50),  column(k.priceAlias, 50),        column(QStringLiteral("合计"), 50),
        column(QStringLiteral("已付金额"), 50), column(QStringLiteral("欠款金额"), 50), column(k.personAlias, 50),
        column(QStringLiteral("备注"), 100)};
    cols[0].footer = forms::FooterKind::Text;
    cols[0].footerText = QStringLiteral("合计");
    for (int i : {6, 8, 9, 10})
        cols[size_t(i)].footer = forms::FooterKind::Sum;
    cols[1].marker = forms::SortMarker::Down;
    DBGridEh2->setColumns(cols);
    DBGridEh2->refresh();
}

void TFrmKHqkhk::btnqkcxClick()
{
    plqkcx->show();
    labqkdx->setText(kind_.partyLabel);
    // The party list is refilled every time the panel opens.
    refill(Com_Kh1, ADOQRK, debts::partyListSql(kind_.rows));
}

void TFrmKHqkhk::RB_SeltimeType1Click()
{
    period1->selectorClick();
}

void TFrmKHqkhk::But_find1Click()
{
    const std::optional<query::PeriodFilterSet> period = period1->checkedFilterSet();
    // When the period is refused, the panel stays open and nothing is reloaded.
    if (!period)
        return;
    const query::SqlPart f = debts::debtFilter(kind_.rows, *period, Com_Kh1->text());
    // The panel is hidden before loading, so it closes even if the load throws.
    plqkcx->hide();
    loadDebts(f);
}

void TFrmKHqkhk::spSkinButton1Click()
{
    plqkcx->hide();
}

void TFrmKHqkhk::bthkexcelClick()
{
    // Exports the master grid only, not the detail rows.
    ExportGridToExcel(*DBGridEh1, kind_.titleWord, this);
}

void TFrmKHqkhk::btqkprintClick()
{
    report::Report r;
    // The template is loaded from the program folder; if loading fails, its error is shown and
    // nothing is printed.
    if (!r.load(os::inProgramFolder(kind_.templateFile))) {
        forms::showMessage(r.errorString(), kCaption, this);
        return;
    }
    // Every master row with all its rows: the panel's party filter is off while printing.
    struct PanelFilterBack {
        TFrmKHqkhk* w;
        QString open;
        ~PanelFilterBack()
        {
            if (!open.isNull())
                w->filterDetail(open);
            w->DBGridEh2->refresh();
        }
    } back{this, openParty_};
    adoqMX.setFilter(nullptr);
    r.bind(QStringLiteral("RMDBDataSet1"), &ADOQMS);
    r.bind(QStringLiteral("RMDBDataSet2"), &adoqMX);
    // The header is filled with the kind's title and the signed-in user.
    printheader::fillHeader(r, kind_.titleWord, curusername);
    report::showPreview(r, this);
}

// ------------------------------------------------ history tab

void TFrmKHqkhk::spSkinTabSheet2Show()
{
    BTNXFALLClick();
}

void TFrmKHqkhk::loadHistory(const QString& sql, const QVariantList& params)
{
    // A new list: nothing chosen in the old one may be deleted from it.
    SelectedRepaymentId.clear();
    DBhkjl->clearSelection();
    adoqhkjl.close();
    adoqhkjl.setSql(sql, params);
    try {
        // If the open fails, the grid is laid out from the closed dataset and the exception is
        // passed on.
        adoqhkjl.open();
    } catch (...) {
        layoutHistory();
        throw;
    }
    layoutHistory();
    DBhkjl->clearSelection();
}

void TFrmKHqkhk::BTNXFALLClick()
{
    plhkjl->hide();
    // The history query with no filter.
    const query::SqlPart q = debts::historySql(kind_.rows);
    loadHistory(q.sql, q.params);
    if (pgqkhk->currentWidget() == spSkinTabSheet2 && isVisible())
        DBhkjl->setFocus();
}

void TFrmKHqkhk::layoutHistory()
{
    if (!adoqhkjl.active() || adoqhkjl.isEmpty()) {
        DBhkjl->clearColumns();
        // For an open but empty result, column 0, the id, is hidden.
        if (adoqhkjl.active())
            DBhkjl->setColumnHidden(0, true);
        DBhkjl->refresh();
        return;
    }
    std::vector<forms::GridColumn> cols;
    for (int i = 0; i < adoqhkjl.fieldCount(); ++i)
        cols.push_back(column(adoqhkjl.fieldNames().at(i), 60));
    cols[0].visible = false;
    cols[1].footer = forms::FooterKind::Text;
    cols[1].footerText = QStringLiteral("合计");
    cols[3].footer = forms::FooterKind::Sum;
    cols[2].marker = forms::SortMarker::Down;  // also on the unsorted list: the mark only
    DBhkjl->setColumns(cols);
    DBhkjl->refresh();
}

void TFrmKHqkhk::spSkinButton3Click()
{
    plhkjl->show();
    lhkdx->setText(kind_.historyLabel);
    // The party list is refilled every time the panel opens.
    refill(Com_Kh, ADOQRK, debts::historyPartyListSql(kind_.rows));
}

void TFrmKHqkhk::RB_SeltimeTypeClick()
{
    period2->selectorClick();
}

void TFrmKHqkhk::btnczcxClick()
{
    const std::optional<query::PeriodFilterSet> period = period2->checkedFilterSet();
    if (!period)
        return;
    // Filters by period, by the combo's party and by the note text.
    const query::SqlPart q =
        debts::historySql(kind_.rows, debts::historyFilter(*period, Com_Kh->text(), edbz->text()));
    loadHistory(q.sql, q.params);
    // The panel is hidden after loading, so a load that throws leaves it open.
    plhkjl->hide();
}

void TFrmKHqkhk::blhkcxqxClick()
{
    plhkjl->hide();
}

void TFrmKHqkhk::DBhkjlCellClick(int row, int)
{
    if (!adoqhkjl.active() || row < 0 || row >= adoqhkjl.recordCount())
        return;
    // A click records the row's id, and the delete needs both this id and a selection.
    SelectedRepaymentId = adoqhkjl.text(row, adoqhkjl.fieldIndex(QStringLiteral("id")));
}

void TFrmKHqkhk::BTNSCHKJLClick()
{
    // Without the right, the button is disabled at the first attempt.
    if (NoDeleteRight) {
        BTNSCHKJL->setEnabled(false);
        forms::showMessage(QStringLiteral("您无此权限。"), kCaption, this);
        return;
    }
    // Rows beyond the record count are skipped when the ids are collected.
    const std::vector<int> rows = adoqhkjl.active() ? DBhkjl->selectedRows() : std::vector<int>{};
    if (SelectedRepaymentId.isEmpty() || rows.empty()) {
        forms::showMessage(QStringLiteral("请指定要删除的记录。"), kCaption, this);
        return;
    }
    const QString question = rows.size() > 1 ? QStringLiteral("您确定要删除选中的这%1条记录吗？！").arg(rows.size())
                                             : QStringLiteral("您确定要删除这条记录吗？！");
    if (!forms::askYesNo(question, kCaption, this))
        return;
    const int idField = adoqhkjl.fieldIndex(QStringLiteral("id"));
    std::vector<qint64> ids;
    for (int r : rows)
        if (r < adoqhkjl.recordCount())
            ids.push_back(qint64(adoqhkjl.number(r, idField)));
    // Deletes repayments of this kind's repayment type by id.
    repay::deleteRepayments(conn_, kind_.rows.repaymentType, ids);
    // The same list again, without the deleted rows, in the order shown.
    const QString sort = adoqhkjl.sortSpec();
    // Reruns the same SQL and parameters, so any active filter stays in force, and the previous
    // sort is applied again.
    loadHistory(adoqhkjl.sql(), adoqhkjl.params());
    if (!sort.isEmpty()) {
        adoqhkjl.sort(sort);
        DBhkjl->refresh();
    }
}

void TFrmKHqkhk::btxfprintClick()
{
    gridprint::printListWithDate(*PrintDBGridEh1, *DBhkjl, kind_.historyTitle, 12, this);
}

void TFrmKHqkhk::btxfexcelClick()
{
    ExportGridToExcel(*DBhkjl, QStringLiteral("还款记录"), this);
}

// ------------------------------------------------ entries

bool OpenDebtStats(ShopContext& context, DebtEntry entry, QWidget* owner)
{
    // The two entries from the repayment side also need the repayment right.
    const bool fromRepayment = entry == DebtEntry::MKHQK || entry == DebtEntry::MGHSQK;
    if (fromRepayment && context.rights.NoHKright) {
        forms::showMessage(QStringLiteral("您无此权限。"), kCaption);
        return false;
    }
    // The figures and the history delete are debt statistics, whichever way in.
    if (!CheckRight(context.rights.statright))
        return false;
    // MGHSQK and GHSQKTJ open the supplier window; every other entry opens the customer window.
    const bool supplier = entry == DebtEntry::MGHSQK || entry == DebtEntry::GHSQKTJ;
    TFrmKHqkhk*& instance = supplier ? FrmGHSqkhk : FrmKHqkhk;
    if (!instance)
        new TFrmKHqkhk(supplier ? SupplierDebtWindow() : CustomerDebtWindow(), context.conn, owner);
    TFrmKHqkhk* w = instance;
    // The delete right and the user are set on each opening. The delete button is hidden only for
    // the KHQKTJ entry.
    w->NoDeleteRight = context.rights.Noeditright;
    w->curusername = context.curusername;
    w->pgqkhk->setCurrentIndex(0);
    w->BTNSCHKJL->setVisible(entry != DebtEntry::KHQKTJ);
    // FormShow runs before show, so the debt rows are loaded when the window appears.
    w->FormShow();
    // Modal for the user, without a nested event loop: nothing waits on its closing.
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}
