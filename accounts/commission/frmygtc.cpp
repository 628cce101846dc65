/*
 * Builds an employee commission table from a chosen commission base, a rate and a period, and
 * shows it in a grid that can be printed or exported under the grid's title. The constructor
 * builds the choice widgets first, then the table with its buttons, then the hot keys. The period
 * widgets belong to a PeriodSelector and are copied into this form's public fields. On each show
 * that the program requests, FormShow restores the stored base, rate and period kind and computes
 * at once. BtsureClick checks the rate, stores the three settings, runs the query into ADOQ, sets
 * PeriodLabel, and lets decorateGrid rebuild the columns whose titles use it. fitWidths refits the
 * columns on every viewport resize.
 */
#include "accounts/commission/frmygtc.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <optional>

#include "db/widths.h"
#include "panels/gridexport.h"
#include "panels/periodselector.h"
#include "panels/unsavednotice.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/hotkeys.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "platform/gridprint/gridprint.h"
#include "platform/gridprint/layouts.h"
#include "platform/jet/jet.h"
#include "platform/report/modal.h"
#include "query/commissionsql.h"
#include "shop/clock.h"
#include "shop/settings.h"

using forms::named;
using query::commission::Base;

// Holds the single instance. The constructor sets it, and the destructor clears it only while it
// still points at that object.
TFrmYGTC* FrmYGTC = nullptr;

using forms::button;

namespace {

// Tells decorateGrid how to build each column's title. Own uses the field name as it stands.
// Period puts PeriodLabel in front of the field name. Profit and Commission have titles of their
// own, with PeriodLabel in front.
enum class Title { Own, Period, Profit, Commission };

// Describes one result column: the field it shows, its title rule, and its width share. It also
// marks whether the column gets a sum footer and a two-decimal format, both applied only when the
// result has rows.
struct Column {
    const char* field;
    Title title;
    int width;  // share of the grid's width, in design units
    bool sum;
    bool twoDecimals;
};

// The order here is the grid's column order. fitWidths and kPaidColumn index the grid by position
// in this table, so reordering it moves both. The widths total 880 design units.
const Column kColumns[] = {
    {"员工", Title::Own, 70, false, false},
    {"员工名", Title::Own, 70, false, false},
    {"销售数量合计", Title::Period, 120, true, true},
    {"销售金额合计", Title::Period, 120, true, true},
    {"已付金额合计", Title::Period, 120, true, true},
    {"员工利润", Title::Profit, 120, true, true},
    {"还款金额", Title::Period, 130, true, false},
    {"提成金额", Title::Commission, 130, false, false},
};
// Position in kColumns of the paid total column. It gets the down sort mark when the result has
// rows.
constexpr int kPaidColumn = 4;

// An item's position is the base index that is stored in the settings and passed as Base(base) to
// the query, so reordering the list changes what a stored index means.
const QStringList kBases = {QStringLiteral("按销售金额提成"), QStringLiteral("按已付金额提成"),
                            QStringLiteral("按销售利润提成"), QStringLiteral("按销售数量提成"),
                            QStringLiteral("按还款金额提成")};
// An item's position is the period index that is stored in the settings. The five entries match
// the 0 to 4 range that storedIndex accepts.
const QStringList kPeriods = {QStringLiteral("按日提成"), QStringLiteral("按月提成"), QStringLiteral("按年提成"),
                              QStringLiteral("按时间段提成"), QStringLiteral("所有时间提成")};

// A hand-edited index outside the group's five items means the default.
int storedIndex(const SysKey<int>& key)
{
    const int i = ReadSys(key);
    // The range is hard-coded for the five items that both groups have. For example, a stored 3 is
    // kept, while a stored 7 or -1 gives key.def.
    return i >= 0 && i < 5 ? i : key.def;
}

}  // namespace

// Quotes the rate as typed, untrimmed, inside the error text.
QString TFrmYGTC::badRate(const QString& text)
{
    return QStringLiteral("提成比例“%1”不是有效的数字！").arg(text);
}

// Both datasets share the connection. ADOQ holds the commission result that the grid reads, and
// ADOQrk is handed to the period selector for its year lists.
TFrmYGTC::TFrmYGTC(jet::Connection& conn, QWidget* parent) : QDialog(parent), ADOQ(&conn), ADOQrk(&conn)
{
    FrmYGTC = this;
    setObjectName(QStringLiteral("FrmYGTC"));
    setWindowTitle(QStringLiteral("员工提成"));
    setModal(true);
    // The printer is parented to the dialog and takes its print date from shop::today().
    PrintDBGridEh1 = new gridprint::GridPrinter(gridprint::windowPrinterDesign(), this);
    PrintDBGridEh1->setObjectName(QStringLiteral("PrintDBGridEh1"));
    PrintDBGridEh1->setDateSource([] { return shop::today(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildChoices());
    layout->addWidget(buildTable(), 1);
    // Must follow buildChoices and buildTable, because it watches widgets that those two create.
    bindKeys();
    resize(1000, 640);
}

TFrmYGTC::~TFrmYGTC()
{
    // Keeps a newer instance registered in FrmYGTC from being cleared when an older one is
    // destroyed.
    if (FrmYGTC == this)
        FrmYGTC = nullptr;
}

QWidget* TFrmYGTC::buildChoices()
{
    auto* box = new QWidget;
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);

    // Five items in five columns form a single row. Index 0 holds only until FormShow restores the
    // stored base.
    RBYGTC = named(new forms::SkinRadioGroup(QStringLiteral("选择员工提成方式：")), "RBYGTC");
    RBYGTC->setItems(kBases);
    RBYGTC->setColumns(5);
    RBYGTC->setItemIndex(0);
    rows->addWidget(RBYGTC);

    auto* rate = new QHBoxLayout;
    // "0.05" is only the initial text; FormShow replaces it with the stored rate.
    EdYGTCBL = named(new QLineEdit(QStringLiteral("0.05")), "EdYGTCBL");
    EdYGTCBL->setMaxLength(db::Width("Sys", "EdYGTCBL"));
    // The box is wide enough for ten digits plus padding.
    EdYGTCBL->setFixedWidth(EdYGTCBL->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    rate->addWidget(new QLabel(QStringLiteral("提成比例")));
    rate->addWidget(EdYGTCBL);
    rate->addWidget(new QLabel(QStringLiteral("如输入\"0.05\" 则按%5的比例进行提成")));
    rate->addStretch(1);
    rows->addLayout(rate);

    auto* when = new QGroupBox(QStringLiteral("选择要统计提成的时间段："));
    auto* whenLayout = new QHBoxLayout(when);
    // The nine names are given to the selector's widgets, which are then copied into this form's
    // fields. Code that uses the old field names therefore reaches the selector's parts.
    period = new PeriodSelector({"RBYGTCSJD", "LABQXZYGLR", "com_seldayYGLR", "com_seltimeYGLR", "xspanYGlr",
                                 "cbbcomyearYGLR", "PnlAsjdYGlr", "DateEditFromYGLR", "DateEditToYGLR"},
                                {query::years::PurchasesAndSales(), query::years::Sales()}, ADOQrk);
    whenLayout->addWidget(period);
    RBYGTCSJD = period->group;
    RBYGTCSJD->setItems(kPeriods);
    // Month is the starting kind until FormShow restores the stored one.
    RBYGTCSJD->setItemIndex(int(query::PeriodKind::Month));
    LABQXZYGLR = period->label;
    LABQXZYGLR->setText(QStringLiteral("    请选择"));
    com_seldayYGLR = period->dayBox;
    com_seltimeYGLR = period->periodList;
    xspanYGlr = period->yearPanel;
    cbbcomyearYGLR = period->yearBox;
    PnlAsjdYGlr = period->rangePanel;
    DateEditFromYGLR = period->fromBox;
    DateEditToYGLR = period->toBox;
    rows->addWidget(when);

    // Choosing a base moves focus to the rate box. Choosing a period kind is handed to the
    // selector through RBYGTCSJDClick.
    RBYGTC->OnClick = [this] { RBYGTCClick(); };
    RBYGTCSJD->OnClick = [this] { RBYGTCSJDClick(); };
    return box;
}

QWidget* TFrmYGTC::buildTable()
{
    GBTCB = named(new QGroupBox(QStringLiteral("员工销售业绩提成表")), "GBTCB");
    auto* layout = new QVBoxLayout(GBTCB);
    DBYGTC = named(new forms::DataGrid, "DBYGTC");
    DBYGTC->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    // The grid reads ADOQ directly, so reopening ADOQ in BtsureClick changes what the grid shows
    // after its refresh.
    DBYGTC->setDataset(&ADOQ);
    // The columns share out the grid's width; the last takes what rounding leaves.
    DBYGTC->horizontalHeader()->setStretchLastSection(true);
    // Lets eventFilter see viewport resizes, which refit the column widths.
    DBYGTC->viewport()->installEventFilter(this);
    layout->addWidget(DBYGTC, 1);

    auto* buttons = new QHBoxLayout;
    BTCSTC = button("BTCSTC", QStringLiteral("产生提成(Enter)"));
    EXCYGlr = button("EXCYGlr", QStringLiteral("导出EXCEL(F8)"));
    BTPrintYGLR = button("BTPrintYGLR", QStringLiteral("打印(F9)"));
    spSkinButton2 = button("spSkinButton2", QStringLiteral("关闭(ESC)"));
    buttons->addStretch(1);
    for (QPushButton* b : {BTCSTC, EXCYGlr, BTPrintYGLR, spSkinButton2})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(BTCSTC, &QPushButton::clicked, this, &TFrmYGTC::BtsureClick);
    connect(EXCYGlr, &QPushButton::clicked, this, &TFrmYGTC::EXCYGlrClick);
    connect(BTPrintYGLR, &QPushButton::clicked, this, &TFrmYGTC::BTPrintYGLRClick);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFrmYGTC::BtcloseClick);
    period->focusAfterClick = BTCSTC;
    return GBTCB;
}

void TFrmYGTC::bindKeys()
{
    // Both Return and the keypad Enter compute.
    const auto compute = [this] { BtsureClick(); };
    BTCSTCKeyDown = forms::installHotKeys(BTCSTC, {{Qt::Key_Return, compute},
                                                   {Qt::Key_Enter, compute},
                                                   {Qt::Key_F8, [this] { EXCYGlrClick(); }},
                                                   {Qt::Key_F9, [this] { BTPrintYGLRClick(); }},
                                                   {Qt::Key_Escape, [this] { BtcloseClick(); }}});
    BTCSTCKeyDown->setObjectName(QStringLiteral("BTCSTCKeyDown"));
    // Each of these widgets is watched as well, so the same keys act while focus rests in any of
    // them, not only on the compute button.
    for (QWidget* w : std::initializer_list<QWidget*>{com_seldayYGLR, com_seltimeYGLR, cbbcomyearYGLR,
                                                      DateEditFromYGLR, DateEditToYGLR, EdYGTCBL, DBYGTC, EXCYGlr,
                                                      BTPrintYGLR, spSkinButton2})
        BTCSTCKeyDown->watch(w);
}

void TFrmYGTC::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when the window is restored
    // after minimizing. Such a show neither reloads the settings nor reruns the query.
    if (!event->spontaneous())
        FormShow();
}

void TFrmYGTC::FormShow()
{
    forms::guarded([this] {
        // The settings are restored before the period click, so the selector has switched to the
        // stored period kind before BtsureClick reads it.
        RBYGTC->setItemIndex(storedIndex(sys::RBYGTC));
        EdYGTCBL->setText(ReadSys(sys::EdYGTCBL));
        RBYGTCSJD->setItemIndex(storedIndex(sys::RBYGTCSJD));
    });
    RBYGTCSJDClick();
    // Computes at once so the dialog opens with results. A stored rate that is not a number shows
    // the error instead.
    BtsureClick();
}

void TFrmYGTC::RBYGTCClick()
{
    EdYGTCBL->setFocus();
}

void TFrmYGTC::RBYGTCSJDClick()
{
    forms::guarded([this] { period->selectorClick(); });
}

void TFrmYGTC::storeSettings(int base, const QString& rate, int periodKind)
{
    forms::guarded([&] {
        SysWriter w;
        // Each write is attempted even after an earlier one fails, because the call sits left of
        // "&& ok". ok ends false if any write failed, and noticeUnsaved then reports it under the
        // OnceUntilSaved rule.
        bool ok = w.writeInteger(sys::RBYGTC.key(), base, sys::RBYGTC.def);
        ok = w.writeString(sys::EdYGTCBL.key(), rate, QString::fromLatin1(sys::EdYGTCBL.def)) && ok;
        ok = w.writeInteger(sys::RBYGTCSJD.key(), periodKind, sys::RBYGTCSJD.def) && ok;
        noticeUnsaved(ok, SettingsPath(), w.errorReason(), this, UnsavedNotice::OnceUntilSaved);
    });
}

void TFrmYGTC::BtsureClick()
{
    // A rate that is not a number is refused before anything is stored, so a
    // slip never comes back at the next opening.
    const QString rateText = EdYGTCBL->text().trimmed();
    // The rate is read from the trimmed text, so " 0.05 " gives 0.05. The trimmed text is also
    // what gets stored.
    const std::optional<double> rate = jet::readAmount(rateText);
    if (!rate) {
        forms::showErrorText(badRate(EdYGTCBL->text()));
        return;
    }
    // A radio group with nothing selected reports a negative index, and the stored default base is
    // used then.
    const int base = RBYGTC->itemIndex() >= 0 ? RBYGTC->itemIndex() : sys::RBYGTC.def;
    // The settings are stored before the period check, so the base and rate are kept even when the
    // selector refuses the period.
    storeSettings(base, rateText, RBYGTCSJD->itemIndex());
    // Returns nothing when the period inputs are not acceptable. No query runs then, and the grid
    // keeps its previous result and titles.
    const std::optional<query::PeriodFilterSet> p = period->checkedFilterSet();
    if (!p)
        return;

    const query::SqlPart q = query::commission::CommissionSql(Base(base), *rate, *p);
    try {
        // ADOQ is closed first so that the new SQL and parameters take effect on the next open.
        ADOQ.close();
        ADOQ.setSql(q.sql, q.params);
        ADOQ.open();
    } catch (const std::exception& e) {
        // On failure the dataset is left closed and the grid refreshed, so no old rows stay on
        // view. Titles and columns keep their previous state.
        ADOQ.close();
        DBYGTC->refresh();
        forms::showException(e);
        return;
    }

    // A day gives month and day without the year, so 2014-06-12 gives "6月12日". A range joins both
    // dates with "至". Every other kind uses the filter's own period word.
    switch (p->kind()) {
    case query::PeriodKind::Day: {
        const QDate d = com_seldayYGLR->date();
        PeriodLabel = QString::number(d.month()) + QStringLiteral("月") + QString::number(d.day()) + QStringLiteral("日");
        break;
    }
    case query::PeriodKind::Range:
        PeriodLabel = jet::dateText(DateEditFromYGLR->date()) + QStringLiteral("至")
                    + jet::dateText(DateEditToYGLR->date());
        break;
    default:
        PeriodLabel = p->periodWord();
        break;
    }
    GBTCB->setTitle(PeriodLabel + QStringLiteral("员工销售业绩提成表"));
    // decorateGrid runs after PeriodLabel is set, because the column titles are built from it.
    decorateGrid(base);
}

void TFrmYGTC::decorateGrid(int base)
{
    // Formats, footers and the sort mark are added only when the result has rows. An empty result
    // gets plain columns.
    const bool rows = ADOQ.recordCount() > 0;
    std::vector<forms::GridColumn> cols;
    for (const Column& c : kColumns) {
        forms::GridColumn g;
        g.field = QString::fromUtf8(c.field);
        switch (c.title) {
        case Title::Own: g.title = g.field; break;
        case Title::Period: g.title = PeriodLabel + g.field; break;
        case Title::Profit: g.title = PeriodLabel + QStringLiteral("员工业绩(利润)"); break;
        case Title::Commission:
            g.title = PeriodLabel + query::commission::KindWord(Base(base)) + QStringLiteral("提成金额");
            break;
        }
        g.width = c.width;
        if (rows) {
            if (c.twoDecimals)
                g.format = QStringLiteral("#0.##");
            if (c.sum)
                g.footer = forms::FooterKind::Sum;
        }
        cols.push_back(g);
    }
    if (rows) {
        // The first column's footer carries the total caption instead of a sum.
        cols[0].footer = forms::FooterKind::Text;
        cols[0].footerText = QStringLiteral("合计");
        cols[kPaidColumn].marker = forms::SortMarker::Down;
    }
    DBYGTC->setColumns(cols);
    DBYGTC->refresh();
    // Runs after setColumns, because the number of grid columns may have changed.
    fitWidths();
}

void TFrmYGTC::fitWidths()
{
    // Takes the smaller of the table's count and the grid's column count, so neither is indexed
    // past its end.
    const int n = std::min<int>(int(std::size(kColumns)), int(DBYGTC->columns().size()));
    const int avail = DBYGTC->viewport()->width();
    // Nothing is done before the columns exist or while the viewport has no width yet.
    if (n == 0 || avail <= 0)
        return;
    double total = 0;
    for (int pos = 0; pos < n; ++pos)
        total += kColumns[pos].width;
    // Turns pixels into design units. For example, a 1760 px viewport at scale 2 gives 880 units,
    // which equals the 880-unit total, so a 70-unit column gets 70.
    const double unitsAvailable = avail / DBYGTC->widthScale();
    for (int pos = 0; pos < n; ++pos)
        DBYGTC->setColumnWidth(pos, std::max(1, int(kColumns[pos].width * unitsAvailable / total)));
}

bool TFrmYGTC::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the grid's viewport refit the columns; every event still goes on to QDialog.
    if (watched == DBYGTC->viewport() && event->type() == QEvent::Resize)
        fitWidths();
    return QDialog::eventFilter(watched, event);
}

void TFrmYGTC::EXCYGlrClick()
{
    // The workbook is named after the group box title, which carries PeriodLabel.
    ExportGridToExcel(*DBYGTC, GBTCB->title(), this);
}

void TFrmYGTC::BTPrintYGLRClick()
{
    // Prints with the group box title as its heading.
    gridprint::printListWithDate(*PrintDBGridEh1, *DBYGTC, GBTCB->title(), 12, this);
}

void TFrmYGTC::BtcloseClick()
{
    close();
}

void ShowEmployeeCommission(jet::Connection& conn, QWidget* owner)
{
    // Created on the first call; the constructor registers itself in FrmYGTC, so the pointer is
    // set before runModal. Later calls reuse that instance with its first connection and owner.
    if (!FrmYGTC)
        new TFrmYGTC(conn, owner);
    report::runModal(FrmYGTC);
}
