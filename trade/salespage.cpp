/*
 * Builds the sales tab on top of the shared TradePage. kSalesSide gives the shared code the sales
 * settings, while the constructor adds the sales-only product widgets and the customer debt label.
 * It then binds the page's own member names to the controls the base created. It also registers
 * the sales commands with the host. The wiring calls come last, because the handlers use those
 * bound pointers. The range items and both find-all buttons load ranges 0 to 5 through loadRange,
 * and xssheetinit resets the tab and reloads its default range.
 */
#include "trade/salespage.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "platform/forms/labelarea.h"
#include "platform/forms/skincontrols.h"
#include "shop/navhint.h"
#include "shop/pagehost.h"
#include "trade/querypanel.h"
#include "shop/clock.h"

namespace {

// Pointers to members pick the sales fields of SharedLists (sheet type, list SQL, list title) and
// ckright of UserRights. This lets the shared page read and write the sales values without naming
// them.
const TradeSide kSalesSide = {
    &SharedLists::xssheettype,
    &SharedLists::cgsheettype,
    &SharedLists::xslistsql,
    &SharedLists::xslisttitle,
    &UserRights::ckright,
    query::TradeKind::Sales,
    QStringLiteral("销售出货记录"),
    QStringLiteral("销售出货和退货记录"),
    QStringLiteral("销售退货记录"),
    false,
    false,
    QStringLiteral("xschcolumn.ini"),
    QStringLiteral("xsthcolumn.ini"),
    &sys::XSCHJL,
    {QStringLiteral("销售出货"), QStringLiteral("销售单价"), QStringLiteral("出货数量"), QStringLiteral("出货日期"),
     QStringLiteral("出货人")},
    {QStringLiteral("客户退货"), QStringLiteral("退货单价"), QStringLiteral("退货数量"), QStringLiteral("退货日期"),
     QStringLiteral("退货人")},
    &NavHint::SBXsch,
    &NavHint::MenuItem4,
    QStringLiteral("客户"),
    QStringLiteral("客户"),
    {"spSkinGroupBox13", "spSkinLabel11", "spSkinLabel12", "spSkinLabel10", "spSkinLabel49", "spSkinLabel52",
     "panqk", "CEdit_sum", "edqkje", "lxsyf", "lxsqk", "CEdit_productmoney", "CEdit_productcount", "CEdit_sumHJ",
     "cEdit_Date", "Com_Kh", "Com_chr", "memo_ck", "Labkc", "cButton_in", "BtnEditCK", "cButton_del",
     "cButton_find", "But_findall", "POPXSJL", "GPXS", "DBGridEh2", "Panel_find", "Com_productClass2",
     "Com_product2", "Com_model2", "Com_number2", "Com_chr1", "RBQK", "PLCHandTH", "RGJCH", "RGCHandTH",
     "spSkinButton5"},
    {"qbxsjl", "jrxsjl", "byxsjl", "bnxsjl", "syxsjl", "qnxsjl", "xsmrfw"},
    QStringLiteral("设置销售界面默认显示记录范围"),
    QStringLiteral("仅显示销售出货记录"),
    QStringLiteral("将销售出货记录和销售退货记录一起显示"),
};

}  // namespace

// The base constructor runs first, so entryGrid_, priceEdit_ and the other inherited controls
// already exist when they are placed or aliased below.
SalesPage::SalesPage(PageHost& host, QWidget* sheet) : TradePage(kSalesSide, host, sheet)
{
    setObjectName(QStringLiteral("SalesPage"));
    host.addHandler(Cmd::SBXschClick, [this] { SBXschClick(); });
    host.addHandler(Cmd::MenuItem3Click, [this] { MenuItem3Click(); });
    host.addHandler(Cmd::MenuItem4Click, [this] { MenuItem4Click(); });
    host.addHandler(Cmd::But_findallClick, [this] { But_findallClick(); });
    // Class and name are labels, not edits, because lookUpCode fills them from the code. The spec
    // is a combo that is picked from the code's list.
    Edit_productNumber = new QLineEdit;
    Edit_productNumber->setObjectName(QStringLiteral("Edit_productNumber"));
    Edit_productClass = new QLabel;
    Edit_productClass->setObjectName(QStringLiteral("Edit_productClass"));
    Edit_product = new QLabel;
    Edit_product->setObjectName(QStringLiteral("Edit_product"));
    Edit_productmodul = newCombo("Edit_productmodul");
    addLabel(entryGrid_, QStringLiteral("商品编码"), 0, 0);
    entryGrid_->addWidget(Edit_productNumber, 0, 1);
    addLabel(entryGrid_, QStringLiteral("商品大类"), 0, 2);
    entryGrid_->addWidget(Edit_productClass, 0, 3);
    addLabel(entryGrid_, QStringLiteral("商品名称"), 0, 4);
    entryGrid_->addWidget(Edit_product, 0, 5);
    addLabel(entryGrid_, QStringLiteral("商品规格"), 0, 6);
    entryGrid_->addWidget(Edit_productmodul, 0, 7);
    // The red palette and the reserved area fit customerDebtLines, which writes at most three
    // lines. The space is measured on a sample of its longest line, so the grid does not resize
    // when the text arrives.
    Labkhqkje = new QLabel;
    Labkhqkje->setObjectName(QStringLiteral("Labkhqkje"));
    QPalette red = Labkhqkje->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Labkhqkje->setPalette(red);
    forms::holdTextArea(Labkhqkje, QStringLiteral("其中销售出货欠款:0000000.0000;"), 3);
    entryGrid_->addWidget(Labkhqkje, 3, 6, 1, 2);
    focusAfterLoad_ = Edit_productNumber;

    // Each of these names and its base counterpart point to the same widget, so a handler that
    // uses either name acts on one control.
    spSkinGroupBox13 = entryBox_;
    spSkinLabel11 = priceLabel_;
    CEdit_productmoney = priceEdit_;
    spSkinLabel12 = quantityLabel_;
    CEdit_productcount = quantityEdit_;
    CEdit_sumHJ = totalEdit_;
    spSkinLabel10 = dateLabel_;
    cEdit_Date = dateEdit_;
    Com_Kh = partyCombo_;
    spSkinButton13 = addQuickAddButton("spSkinButton13", QStringLiteral("新添客户(F12)"));
    connect(spSkinButton13, &QPushButton::clicked, this, &SalesPage::spSkinButton13Click);
    spSkinLabel49 = handlerLabel_;
    Com_chr = handlerCombo_;
    memo_ck = memo_;
    panqk = debtPanel_;
    lxsyf = paidCaption_;
    CEdit_sum = paidEdit_;
    lxsqk = debtCaption_;
    edqkje = debtLabel_;
    Labkc = stockLabel_;
    cButton_in = addButton_;
    BtnEditCK = editButton_;
    cButton_del = deleteButton_;
    cButton_find = findButton_;
    But_findall = allButton_;
    addPrintButtons(cButton_spint, sbxschsjbb, "cButton_spint", "sbxschsjbb");
    POPXSJL = rangeMenu_;
    // Indices 0 to 6 follow the order of rangeHandlers_ below. The seventh item is the
    // default-range setting.
    qbxsjl = rangeItems_[0];
    jrxsjl = rangeItems_[1];
    byxsjl = rangeItems_[2];
    bnxsjl = rangeItems_[3];
    syxsjl = rangeItems_[4];
    qnxsjl = rangeItems_[5];
    xsmrfw = rangeItems_[6];
    Panel_find = findPanel_;
    Com_productClass2 = findClass_;
    Com_product2 = findProduct_;
    Com_model2 = findModel_;
    Com_number2 = findNumber_;
    spSkinLabel52 = findHandlerLabel_;
    Com_chr1 = findHandler_;
    RBQK = debtsOnly_;
    PLCHandTH = kindPanel_;
    RGJCH = onlyRadio_;
    RGCHandTH = bothRadio_;
    spSkinButton5 = findAllButton_;
    GPXS = listBox_;
    DBGridEh2 = grid_;
    queryPanel = new SalesQueryPanel(*this);

    // The order must match rangeItems_. The first six load ranges 0 to 5, and the seventh loads
    // nothing: it runs the xsmrfwClick command through the host.
    rangeHandlers_ = {
        [this] { qbxsjlClick(); }, [this] { jrxsjlClick(); }, [this] { byxsjlClick(); },
        [this] { bnxsjlClick(); }, [this] { syxsjlClick(); }, [this] { qnxsjlClick(); },
        [this] {
            this->host().run(Cmd::xsmrfwClick);
        },
    };
    // Both find-all buttons load range 0, the same range as the qbxsjl item.
    connect(But_findall, &QToolButton::clicked, this, &SalesPage::But_findallClick);
    connect(spSkinButton5, &QPushButton::clicked, this, &SalesPage::But_findallClick);
    btnhyhk = addRepayButton({"btnhyhk", QStringLiteral("客户还款(F7)"), "POPKHHK", "MenuItem8",
                             QStringLiteral("客户还款"), "MKHQK", QStringLiteral("客户欠款还款统计"),
                             Cmd::btnhyhkClick, Cmd::MKHQKClick},
                            &POPKHHK);
    Btn_ExcelcK = addExcelButton("Btn_ExcelcK", QStringLiteral("导入/出EXCEL(F8)"));
    // The repayment window's opener reloads the tab after a payment.
    host.addHandler(Cmd::xssheetinit, [this] { guarded([this] { xssheetinit(); }); });
    wireEntry();
    wireHints();
    wireKeys();
}

void SalesPage::spSkinTabSheet2Show()
{
    pageShow();
}

void SalesPage::SBXschClick()
{
    guarded([this] { enterListMode(nullptr); });
}

void SalesPage::MenuItem3Click()
{
    // The mode switch shows the debt panel, the debts box and the kind radios
    // once the right is granted.
    SBXschClick();
}

void SalesPage::MenuItem4Click()
{
    guarded([this] { enterReturnMode(); });
}

// A full reset that, unlike clearItemFields, also empties the customer and its debt lines. The
// party and handler lists are refilled first. The captions go back to the sales wording, and the
// default range is loaded again. Delete stays off until a row is chosen.
void SalesPage::xssheetinit()
{
    Labkhqkje->clear();
    setCustomerColour(Qt::black);
    fillPartyCombo();
    fillHandlerCombo();

    Edit_productClass->clear();
    Edit_product->clear();
    Edit_productNumber->clear();
    Edit_productmodul->setText(QString());
    CEdit_productmoney->clear();
    Com_Kh->setText(QString());
    memo_ck->clear();
    CEdit_sum->clear();
    CEdit_sumHJ->clear();
    CEdit_productcount->setText(QStringLiteral("1"));
    cEdit_Date->setDate(shop::today());
    edqkje->setText(QStringLiteral("0"));
    lxsyf->setText(QStringLiteral("已付金额"));
    lxsqk->setText(QStringLiteral("欠款金额"));

    loadDefaultRange();
    cButton_del->setEnabled(false);
    Labkc->setText(QStringLiteral("输入商品编码自动显示库存数"));
}

// Year and month are passed on unchanged to the shared rangeLoad.
void SalesPage::xsrangeload(const QString& Y, const QString& M)
{
    rangeLoad(Y, M);
}

void SalesPage::But_findallClick()
{
    guarded([this] { loadRange(0); });
}

void SalesPage::qbxsjlClick()
{
    guarded([this] { loadRange(0); });
}

void SalesPage::jrxsjlClick()
{
    guarded([this] { loadRange(1); });
}

void SalesPage::byxsjlClick()
{
    guarded([this] { loadRange(2); });
}

void SalesPage::bnxsjlClick()
{
    guarded([this] { loadRange(3); });
}

void SalesPage::syxsjlClick()
{
    guarded([this] { loadRange(4); });
}

void SalesPage::qnxsjlClick()
{
    guarded([this] { loadRange(5); });
}

// Opens the shared quick-add with the 新添客户 title. It is reached from the button that was created
// with the F12 caption.
void SalesPage::spSkinButton13Click()
{
    quickAddParty(QStringLiteral("新添客户"));
}
