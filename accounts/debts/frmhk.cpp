/*
 * Runs the repayment dialog: the user picks a party that owes, ticks debt rows in the grid, enters
 * an amount or lets it build up, and pays. Each tick is written to the database at once through
 * repay::tickRow or tickAll, and the rows are reloaded, so the grid shows the stored tick state.
 * On every close, done runs FormClose, which clears all ticks of the party in the combo.
 * AutoSumOnTick decides whether a tick adds or removes the row's debt in the amount box, and
 * typing in that box can turn it off. The side's queries, labels and texts follow IsSupplierMode,
 * which OpenRepayment sets before each exec.
 */
#include "accounts/debts/frmhk.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/debts/repaystore.h"
#include "platform/forms/amountfilter.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "platform/jet/jet.h"
#include "shop/clock.h"
#include "shop/entryrules.h"
#include "shop/context.h"

using forms::named;

// Holds the single instance. The constructor sets it, and the destructor clears it only while it
// still points at that object.
TFrmHK* FrmHK = nullptr;

namespace {

// Title used for every message box in this file.
const QString kCaption = QStringLiteral("提示");
// Grid position of the tick box, right after the hidden id column.
constexpr int kTickColumn = 1;

}  // namespace

// The flags keep only the title and the close button. conn_ is a reference, so the connection must
// outlive the dialog.
TFrmHK::TFrmHK(jet::Connection& conn, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ADOQqkhk(&conn),
      conn_(conn)
{
    setObjectName(QStringLiteral("FrmHK"));
    setModal(true);
    FrmHK = this;

    Labfb = named(new QLabel(QStringLiteral("请在下表中勾上需要还款的记录")), "Labfb");
    LQKKH = named(new QLabel, "LQKKH");
    hykh = named(new forms::SkinComboBox, "hykh");
    hykh->setSorted(true);
    hykh->setMinimumContentsLength(12);
    LKHHJQK = named(new QLabel, "LKHHJQK");
    auto* partyRow = new QHBoxLayout;
    partyRow->addWidget(LQKKH);
    partyRow->addWidget(hykh);
    partyRow->addSpacing(16);
    partyRow->addWidget(LKHHJQK, 1);

    hkje = named(new QLineEdit, "hkje");
    // The box is wide enough for eight digits, a point and four decimals.
    hkje->setMinimumWidth(hkje->fontMetrics().horizontalAdvance(QStringLiteral("00000000.0000")) + 12);
    // The minus gets in, so the check refuses a negative instead of paying its digits.
    forms::installAmountKeyFilter(hkje, true);
    // Installed after the key filter, so it sees each key before the box changes.
    hkje->installEventFilter(this);
    btnqbhq = named(new QPushButton(QStringLiteral("全部还清")), "btnqbhq");
    HKRQ = named(new QDateEdit(shop::today()), "HKRQ");
    HKRQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    HKRQ->setCalendarPopup(true);
    SZJSR = named(new forms::SkinComboBox, "SZJSR");
    SZJSR->setMinimumContentsLength(8);
    BZ = named(new QLineEdit, "BZ");
    BZ->setMaxLength(repay::kNoteLength);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("本次还款金额")), 0, 0);
    fields->addWidget(hkje, 0, 1);
    fields->addWidget(btnqbhq, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("还款日期")), 0, 3);
    fields->addWidget(HKRQ, 0, 4);
    fields->addWidget(new QLabel(QStringLiteral("经手人员")), 0, 5);
    fields->addWidget(SZJSR, 0, 6);
    fields->addWidget(new QLabel(QStringLiteral("备注")), 1, 0);
    fields->addWidget(BZ, 1, 1, 1, 6);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(6, 1);

    LABTHDXQK = named(new QLabel, "LABTHDXQK");
    LABTHDXQK->setStyleSheet(QStringLiteral("color: red;"));

    DBqkhk = named(new forms::DataGrid, "DBqkhk");
    DBqkhk->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBqkhk->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBqkhk->setDataset(&ADOQqkhk);
    DBqkhk->setShareWidth(true);  // no figure cut while the grid has room
    // Tall enough for nine rows.
    DBqkhk->setMinimumHeight(DBqkhk->verticalHeader()->defaultSectionSize() * 9);

    btnbc = named(new QPushButton(QStringLiteral("还款")), "btnbc");
    But_findcancel = named(new QPushButton(QStringLiteral("关闭")), "But_findcancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btnqbhq, btnbc, But_findcancel}) {
        // Enter in the amount box must not pay.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    buttons->addWidget(btnbc);
    buttons->addWidget(But_findcancel);
    buttons->addStretch(1);

    tipPanel = named(new QGroupBox(QStringLiteral("操作提示")), "tipPanel");
    spSkinMemo1 = named(new QPlainTextEdit, "spSkinMemo1");
    spSkinMemo1->setReadOnly(true);
    spSkinMemo1->setFixedHeight(spSkinMemo1->fontMetrics().lineSpacing() * 6 + 12);
    auto* tip = new QVBoxLayout(tipPanel);
    tip->addWidget(spSkinMemo1);

    auto* page = new QVBoxLayout(this);
    page->addWidget(Labfb);
    page->addLayout(partyRow);
    page->addLayout(fields);
    page->addWidget(LABTHDXQK);
    page->addWidget(DBqkhk, 1);
    page->addLayout(buttons);
    page->addWidget(tipPanel);
    setMinimumWidth(840);  // every column of the grid in view
    resize(880, 640);

    // Each handler runs inside forms::guarded.
    hykh->OnChange = [this] { forms::guarded([this] { hyKHChange(); }); };
    connect(DBqkhk, &forms::DataGrid::cellClicked, this,
            [this](int row, int column) { forms::guarded([=, this] { DBqkhkCellClick(row, column); }); });
    // The grid's own title-click handler is replaced by DBqkhkTitleClick, so a title click passes
    // through that method.
    disconnect(DBqkhk->horizontalHeader(), &QHeaderView::sectionClicked, DBqkhk, &forms::DataGrid::titleClick);
    connect(DBqkhk->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { forms::guarded([=, this] { DBqkhkTitleClick(column); }); });
    connect(btnqbhq, &QPushButton::clicked, this, [this] { forms::guarded([this] { btnqbhqClick(); }); });
    connect(btnbc, &QPushButton::clicked, this, [this] { forms::guarded([this] { btnbcClick(); }); });
    // Closing goes through reject and so through done, which runs FormClose.
    connect(But_findcancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmHK::~TFrmHK()
{
    if (FrmHK == this)
        FrmHK = nullptr;
}

const repay::RepaySide& TFrmHK::side() const
{
    // Looked up anew on every call, so changing IsSupplierMode between openings switches every
    // query and label.
    return repay::sideOf(IsSupplierMode);
}

void TFrmHK::showEvent(QShowEvent* event)
{
    // The contents are filled before the window appears; focus then goes to the party combo.
    forms::guarded([this] { FormShow(); });
    QDialog::showEvent(event);
    hykh->setFocus();
}

void TFrmHK::FormShow()
{
    const repay::RepaySide& s = side();
    // Each opening resets the button caption, the amount, AutoSumOnTick and the date, so nothing
    // carries over from the last use.
    btnqbhq->setText(QStringLiteral("全部还清"));
    hkje->clear();
    AutoSumOnTick = true;
    HKRQ->setDate(shop::today());
    SZJSR->items().clear();
    SZJSR->items().add(repay::handlerNames(conn_));
    // The handler defaults to the signed-in user, and the combo stays locked for a user held to
    // his own name.
    SZJSR->setText(curusername);
    SZJSR->setEnabled(!HandlerLocked);
    hykh->items().clear();
    hykh->setText(QString());
    setWindowTitle(s.caption);
    LQKKH->setText(s.partyLabel);
    spSkinMemo1->setPlainText(repay::tipQuestion() + QLatin1Char('\n') + s.tipAnswer);
    hykh->items().add(repay::owingParties(conn_, s));
    // ShowReturnOffsetHint takes 0 for the supplier side and 1 for the customer side.
    ShowReturnOffsetHint(IsSupplierMode ? 0 : 1);
    // Loads the rows for whatever party the combo shows once it has been refilled.
    loadDebtRows(hykh->text());
    layoutGrid(true);
}

void TFrmHK::hyKHChange()
{
    hkje->clear();
    AutoSumOnTick = true;
    const QString P = hykh->text();
    double total = 0;
    // Stops only when the lookup succeeds and the total is exactly 0. An empty party or a failed
    // lookup goes on to load the rows.
    if (!P.isEmpty() && repay::partyDebt(conn_, side(), P, &total) && total == 0) {
        forms::showMessage(QStringLiteral("此客户无欠款，不需要进行还款操作"), kCaption, this);
        // Nothing to tick or pay: the grid is left empty rather than on the sum.
        ADOQqkhk.close();
        layoutGrid(true);
        return;
    }
    ShowReturnOffsetHint(IsSupplierMode ? 0 : 1);
    loadDebtRows(P);
    layoutGrid(true);
}

void TFrmHK::ShowReturnOffsetHint(int kind)
{
    // A kind of 0 selects the supplier side and any other value the customer side.
    const bool offsets = repay::hasReturnOffsets(conn_, repay::sideOf(kind == 0), hykh->text());
    LABTHDXQK->setText(offsets ? QStringLiteral("提示：下表中的负数代表退货抵消欠款") : QString());
}

void TFrmHK::loadDebtRows(const QString& party)
{
    const query::SqlPart q = repay::debtRowsSql(side(), party);
    ADOQqkhk.close();
    ADOQqkhk.setSql(q.sql, q.params);
    ADOQqkhk.open();
}

// Builds ten columns: a hidden id, the tick box, the party, three amounts with sums, three goods
// fields and the date. When withTotal is false the party total label is left alone; btnqbhqClick
// passes false, since ticking changes no debt.
void TFrmHK::layoutGrid(bool withTotal)
{
    const repay::RepaySide& s = side();
    const QString fields[] = {QStringLiteral("id"),       QStringLiteral("是否还款"), s.partyColumn,
                              QStringLiteral("欠款金额"), QStringLiteral("已付金额"), QStringLiteral("合计"),
                              QStringLiteral("商品名称"), QStringLiteral("商品规格"), QStringLiteral("商品编码"),
                              s.dateColumn};
    // Footers and the mark are added only when the dataset is open and has rows.
    const bool rows = ADOQqkhk.active() && !ADOQqkhk.isEmpty();
    std::vector<forms::GridColumn> cols;
    for (int i = 0; i < 10; ++i) {
        forms::GridColumn c;
        c.field = c.title = fields[i];
        // The date gets room for its ten digits and dashes.
        c.width = (i == 6 || i == 7) ? 90 : i == 9 ? 72 : 60;
        c.visible = i != 0;
        c.checkBox = i == kTickColumn;
        if (rows) {
            if (i == 1) {
                c.footer = forms::FooterKind::Text;
                c.footerText = QStringLiteral("合计");
            } else if (i >= 3 && i <= 5) {
                c.footer = forms::FooterKind::Sum;
            }
            if (i == 2)
                c.marker = forms::SortMarker::Down;  // the mark only; nothing is sorted
        }
        cols.push_back(c);
    }
    DBqkhk->setColumns(cols);
    DBqkhk->refresh();
    if (!withTotal)
        return;
    LKHHJQK->clear();
    if (rows)
        LKHHJQK->setText(s.totalPrefix + jet::floatText(footerTotal()));
}

double TFrmHK::footerTotal() const
{
    // Gives 0 while the dataset is closed, for example after the zero-debt message.
    return ADOQqkhk.active() ? ADOQqkhk.sum(QStringLiteral("欠款金额")) : 0.0;
}

void TFrmHK::reopenKeepingView()
{
    // The rows again from the table, in the order the user sorted them.
    const QString sort = ADOQqkhk.sortSpec();
    // The row is restored only if it is still in range after the reopen.
    const int row = ADOQqkhk.recNo();
    ADOQqkhk.close();
    ADOQqkhk.open();
    if (!sort.isEmpty())
        ADOQqkhk.sort(sort);
    if (row >= 0 && row < ADOQqkhk.recordCount())
        ADOQqkhk.setRecNo(row);
    DBqkhk->refresh();
}

void TFrmHK::DBqkhkCellClick(int row, int column)
{
    // Ignores clicks outside the rows or while nothing is loaded.
    if (!ADOQqkhk.active() || row < 0 || row >= ADOQqkhk.recordCount())
        return;
    // Reads the amount box as a number, or 0 if it is not one.
    const double A0 = jet::readAmount(hkje->text()).value_or(0);
    const int tickField = ADOQqkhk.fieldIndex(QStringLiteral("是否还款"));
    // The tick state, id and debt are read from the dataset before the reload, so they describe
    // the row as it was clicked.
    const bool was = ADOQqkhk.number(row, tickField) != 0;
    const qint64 id = qint64(ADOQqkhk.number(row, ADOQqkhk.fieldIndex(QStringLiteral("id"))));
    const double debt = ADOQqkhk.number(row, ADOQqkhk.fieldIndex(QStringLiteral("欠款金额")));
    // Moves to the clicked row so reopenKeepingView puts the cursor back there.
    ADOQqkhk.setRecNo(row);
    if (!AutoSumOnTick) {
        // The check box still follows a click on it, without touching the amount.
        if (column == kTickColumn) {
            repay::tickRow(conn_, side(), id, !was);
            reopenKeepingView();
        }
        return;
    }
    // In auto-sum mode a click on any column toggles the tick. For example, with 100 in the box
    // and a debt of 30, ticking gives 130 and unticking gives 70.
    const bool now = !was;
    repay::tickRow(conn_, side(), id, now);
    reopenKeepingView();
    hkje->setText(jet::floatText(now ? A0 + debt : A0 - debt));
}

void TFrmHK::DBqkhkTitleClick(int column)
{
    // The party's preset mark would stay beside the new one.
    DBqkhk->titleClickOneMark(column);
}

void TFrmHK::btnqbhqClick()
{
    const repay::RepaySide& s = side();
    AutoSumOnTick = true;
    if (hykh->count() == 0) {
        forms::showMessage(QStringLiteral("没有需要还款的") + s.word, kCaption, this);
        return;
    }
    if (!ADOQqkhk.active() || ADOQqkhk.isEmpty()) {
        forms::showMessage(QStringLiteral("表格记录为空，选中的") + s.word + QStringLiteral("没有欠款"), kCaption, this);
        return;
    }
    const QString P = hykh->text();
    if (btnqbhq->text() == QStringLiteral("全部还清")) {
        hkje->setText(jet::floatText(footerTotal()));
        repay::tickAll(conn_, s, P, true);
        btnqbhq->setText(QStringLiteral("取消全部还清"));
    } else {
        hkje->setText(QStringLiteral("0"));
        repay::tickAll(conn_, s, P, false);
        btnqbhq->setText(QStringLiteral("全部还清"));
    }
    // Reloads to show the new ticks. layoutGrid(false) leaves the total label alone, since the
    // debts did not change.
    loadDebtRows(P);
    layoutGrid(false);
}

void TFrmHK::btnbcClick()
{
    const repay::RepaySide& s = side();
    repay::CheckInput in;
    // Passes every row, ticked or not, in display order, together with the amount text and the
    // debt total.
    in.partiesListed = hykh->count() > 0;
    if (ADOQqkhk.active()) {
        const int id = ADOQqkhk.fieldIndex(QStringLiteral("id"));
        const int tick = ADOQqkhk.fieldIndex(QStringLiteral("是否还款"));
        const int debt = ADOQqkhk.fieldIndex(QStringLiteral("欠款金额"));
        const int paid = ADOQqkhk.fieldIndex(QStringLiteral("已付金额"));
        // In the order shown: a title sort decides which rows are paid first.
        for (int r = 0; r < ADOQqkhk.recordCount(); ++r)
            in.rows.push_back({qint64(ADOQqkhk.number(r, id)), ADOQqkhk.number(r, tick) != 0,
                               ADOQqkhk.number(r, debt), ADOQqkhk.number(r, paid)});
    }
    in.amountText = hkje->text();
    in.total = footerTotal();
    double amount = 0;
    // An empty result means the payment is accepted, and amount is then set. Any other result is
    // the refusal text.
    const QString refused = repay::checkPayment(s, in, &amount);
    if (!refused.isEmpty()) {
        forms::showMessage(refused, kCaption, this);
        return;
    }
    repay::Payment p;
    p.party = hykh->text();
    p.date = HKRQ->date();
    // The handler is worked out by entryrules::newRowHandler from the lock, the signed-in user and
    // the combo text.
    p.handler = entryrules::newRowHandler({HandlerLocked, curusername}, SZJSR->text());
    p.note = BZ->text();
    p.amount = amount;
    // The rows are moved into the payment; in is not used after this.
    p.rows = std::move(in.rows);
    repay::pay(conn_, s, p);
    forms::showMessage(QStringLiteral("还款成功"), kCaption, this);
    // accept runs done, so the ticks of this party are cleared after the payment as well.
    accept();
}

void TFrmHK::FormClose()
{
    // Clears the ticks of the party shown in the combo when the dialog closes.
    repay::tickAll(conn_, side(), hykh->text(), false);
}

void TFrmHK::done(int result)
{
    // FormClose runs before the dialog finishes closing.
    forms::guarded([this] { FormClose(); });
    QDialog::done(result);
}

bool TFrmHK::eventFilter(QObject* watched, QEvent* event)
{
    // Only keys that carry text count, and the box is checked before the key reaches it. Typing
    // "5" into an empty box leaves auto-summing on; the next digit, typed into "5", turns it off
    // until FormShow, hyKHChange or btnqbhqClick sets it again.
    if (watched == hkje && event->type() == QEvent::KeyPress &&
        !static_cast<QKeyEvent*>(event)->text().isEmpty())
        AutoSumOnTick = hkje->text().isEmpty();
    return QDialog::eventFilter(watched, event);
}

bool OpenRepayment(ShopContext& context, bool supplierMode, QWidget* owner)
{
    // The right is checked before any window is made.
    if (context.rights.NoHKright) {
        forms::showMessage(QStringLiteral("您无此权限。"), kCaption);
        return false;
    }
    // Created once; the constructor registers itself in FrmHK.
    if (!FrmHK)
        new TFrmHK(context.conn, owner);
    // These fields are set before exec, so FormShow, run from showEvent, uses them.
    FrmHK->IsSupplierMode = supplierMode;
    FrmHK->curusername = context.curusername;
    FrmHK->HandlerLocked = context.rights.ggyhright;
    const repay::RepaySide& s = repay::sideOf(supplierMode);
    // When no party owes, the message is shown and the window is not opened.
    if (repay::owingParties(context.conn, s).isEmpty()) {
        forms::showMessage(QStringLiteral("没有需要还款的") + s.word, kCaption);
        return false;
    }
    return FrmHK->exec() == QDialog::Accepted;
}
