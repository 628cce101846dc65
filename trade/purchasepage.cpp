/*
 * Builds the purchase page on the shared trade page. kPurchaseSide gives the purchase lists,
 * rights, titles, column files and control names; the constructor adds the four product boxes,
 * binds the shared widgets to their purchase names and wires entry, hints and keys. Host commands
 * reach the page through handlers it registers on the host. The range items map to loadRange
 * indexes 0 to 5, and the seventh runs a host command. cgsheetinit resets the entry panel and
 * loads the default range.
 */
#include "trade/purchasepage.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "platform/forms/dialogs.h"
#include "platform/forms/skincontrols.h"
#include "query/productlistsql.h"
#include "shop/navhint.h"
#include "shop/pagehost.h"
#include "trade/querypanel.h"
#include "shop/clock.h"

namespace {

// Positional settings in the order TradeSide declares them; the two word groups give the purchase
// and return modes their titles and price, quantity, date and handler captions.
const TradeSide kPurchaseSide = {
    &SharedLists::cgsheettype,
    &SharedLists::xssheettype,
    &SharedLists::cglistsql,
    &SharedLists::cglisttitle,
    &UserRights::rkright,
    query::TradeKind::Purchases,
    QStringLiteral("采购进货记录"),
    QStringLiteral("采购进货和退货记录"),
    QStringLiteral("采购退货记录"),
    true,
    true,
    QStringLiteral("cgjhcolumn.ini"),
    QStringLiteral("cgthcolumn.ini"),
    &sys::CGJHJL,
    {QStringLiteral("采购进货"), QStringLiteral("进货单价"), QStringLiteral("进货数量"), QStringLiteral("进货日期"),
     QStringLiteral("进货人")},
    {QStringLiteral("采购退货"), QStringLiteral("退货单价"), QStringLiteral("退货数量"), QStringLiteral("退货日期"),
     QStringLiteral("退货人")},
    &NavHint::SBCgjh,
    &NavHint::MenuItem2,
    QStringLiteral("供货商"),
    QStringLiteral("供货商"),
    {"spSkinGroupBox12", "spSkinLabel4", "spSkinLabel5", "spSkinLabel3", "spSkinLabel50", "spSkinLabel51",
     "pancgqk", "Edit_sumYF", "cgqkje", "lcgyf", "lcgqk", "Edit_productmoney", "Edit_productcount", "Edit_sum",
     "Edit_Date", "Com_Ghs", "Com_jhr", "memo_rk", "labkccg", "Button_in", "BtnEditRK", "Button_del",
     "Button_find", "But_findall1", "POPCGJL", "GPCG", "DBGridEh1", "Panel_find1", "Com_productClass1",
     "Com_product1", "Com_model1", "Com_number1", "Com_jhr1", "RBCGQK", "PLJHandTH", "RGJJH", "RGJHandTH",
     "sbcgall"},
    {"qbcgjl", "jrcgjl", "bycgjl", "bncgjk", "sycgjl", "qncgjl", "cgmrfw"},
    QStringLiteral("设置采购界面默认显示记录范围"),
    QStringLiteral("仅显示采购进货记录"),
    QStringLiteral("将采购进货记录和采购退货记录一起显示"),
};

}  // namespace

PurchasePage::PurchasePage(PageHost& host, QWidget* sheet) : TradePage(kPurchaseSide, host, sheet)
{
    setObjectName(QStringLiteral("PurchasePage"));
    host.addHandler(Cmd::SBCgjhClick, [this] { SBCgjhClick(); });
    host.addHandler(Cmd::MenuItem1Click, [this] { MenuItem1Click(); });
    host.addHandler(Cmd::MenuItem2Click, [this] { MenuItem2Click(); });
    host.addHandler(Cmd::But_findall1Click, [this] { But_findall1Click(); });
    // The product boxes go on row 0 of the entry grid as label and box pairs in columns 0 to 7.
    Com_productClass = newCombo("Com_productClass");
    Com_product = newCombo("Com_product");
    Com_model = newCombo("Com_model");
    Com_number = newCombo("Com_number");
    addLabel(entryGrid_, QStringLiteral("商品大类"), 0, 0);
    entryGrid_->addWidget(Com_productClass, 0, 1);
    addLabel(entryGrid_, QStringLiteral("商品名称"), 0, 2);
    entryGrid_->addWidget(Com_product, 0, 3);
    addLabel(entryGrid_, QStringLiteral("商品规格"), 0, 4);
    entryGrid_->addWidget(Com_model, 0, 5);
    addLabel(entryGrid_, QStringLiteral("商品编码"), 0, 6);
    entryGrid_->addWidget(Com_number, 0, 7);
    focusAfterLoad_ = Com_productClass;

    // The shared widgets get their purchase names here; wireEntry, wireHints and wireKeys at the
    // end use these names, so these assignments must come first.
    spSkinGroupBox12 = entryBox_;
    spSkinLabel4 = priceLabel_;
    Edit_productmoney = priceEdit_;
    spSkinLabel5 = quantityLabel_;
    Edit_productcount = quantityEdit_;
    Edit_sum = totalEdit_;
    spSkinLabel3 = dateLabel_;
    Edit_Date = dateEdit_;
    Com_Ghs = partyCombo_;
    spSkinButton15 = addQuickAddButton("spSkinButton15", QStringLiteral("新添供货商(F12)"));
    connect(spSkinButton15, &QPushButton::clicked, this, &PurchasePage::spSkinButton15Click);
    spSkinLabel50 = handlerLabel_;
    Com_jhr = handlerCombo_;
    memo_rk = memo_;
    pancgqk = debtPanel_;
    lcgyf = paidCaption_;
    Edit_sumYF = paidEdit_;
    lcgqk = debtCaption_;
    cgqkje = debtLabel_;
    labkccg = stockLabel_;
    Button_in = addButton_;
    BtnEditRK = editButton_;
    Button_del = deleteButton_;
    Button_find = findButton_;
    But_findall1 = allButton_;
    addPrintButtons(sbcgdy, sbcgsjbb, "sbcgdy", "sbcgsjbb");
    POPCGJL = rangeMenu_;
    qbcgjl = rangeItems_[0];
    jrcgjl = rangeItems_[1];
    bycgjl = rangeItems_[2];
    bncgjk = rangeItems_[3];
    sycgjl = rangeItems_[4];
    qncgjl = rangeItems_[5];
    cgmrfw = rangeItems_[6];
    Panel_find1 = findPanel_;
    Com_productClass1 = findClass_;
    Com_product1 = findProduct_;
    Com_model1 = findModel_;
    Com_number1 = findNumber_;
    spSkinLabel51 = findHandlerLabel_;
    Com_jhr1 = findHandler_;
    RBCGQK = debtsOnly_;
    PLJHandTH = kindPanel_;
    RGJJH = onlyRadio_;
    RGJHandTH = bothRadio_;
    sbcgall = findAllButton_;
    GPCG = listBox_;
    DBGridEh1 = grid_;
    queryPanel = new PurchaseQueryPanel(*this);

    // One handler per range item in rangeItems_ order: the first six load ranges 0 to 5 and the
    // last runs the host's cgmrfwClick command.
    rangeHandlers_ = {
        [this] { But_findall1Click(); }, [this] { JRCGJLClick(); }, [this] { bycgjlClick(); },
        [this] { bncgjkClick(); },       [this] { sycgjlClick(); }, [this] { qncgjlClick(); },
        [this] {
            this->host().run(Cmd::cgmrfwClick);
        },
    };
    connect(But_findall1, &QToolButton::clicked, this, &PurchasePage::But_findall1Click);
    connect(sbcgall, &QPushButton::clicked, this, &PurchasePage::But_findall1Click);
    // The repay button's popup is stored into POPGHSHK through the pointer passed last.
    btncghk = addRepayButton({"btncghk", QStringLiteral("还供货商款(F7)"), "POPGHSHK", "MenuItem10",
                             QStringLiteral("还供货商款"), "MGHSQK", QStringLiteral("供货商欠款还款统计"),
                             Cmd::btncghkClick, Cmd::MGHSQKClick},
                            &POPGHSHK);
    Btn_ExcelRK = addExcelButton("Btn_ExcelRK", QStringLiteral("导入/出 EXCEL(F8)"));
    // The repayment window's opener reloads the tab after a payment.
    host.addHandler(Cmd::cgsheetinit, [this] { guarded([this] { cgsheetinit(); }); });
    wireEntry();
    wireHints();
    wireKeys();
}

void PurchasePage::spSkinTabSheet1Show()
{
    pageShow();
}

void PurchasePage::SBCgjhClick()
{
    guarded([this] {
        enterListMode([this] {
            // Until the first product is registered, say how to do it.
            jet::Dataset& q = state().ADOQRK;
            // ADOQRK is shared page state, so it is closed before its statement is replaced.
            q.close();
            q.setSql(query::productClassesSql(false));
            q.open();
            // The how-to message appears only when the class query returns no rows.
            if (q.isEmpty())
                forms::showMessage(QStringLiteral("操作提示:请依次录入“商品大类”，“商品名称”，“规格”，“商品编码”，"
                                                  "“进货数量”等项目后按\"增加\"按钮来增加商品信息！"),
                                   QStringLiteral("提示"));
        });
    });
}

void PurchasePage::MenuItem1Click()
{
    // The mode switch shows the debt panel, the kind radios and the debts box
    // once the right is granted.
    SBCgjhClick();
}

void PurchasePage::MenuItem2Click()
{
    guarded([this] { enterReturnMode(); });
}

void PurchasePage::cgsheetinit()
{
    TradeState& s = state();
    // The code box lists a prompt item ahead of any codes.
    Com_number->items().add(QStringLiteral("直接输入已登记的商品编码"));
    fillPartyCombo();
    fillHandlerCombo();

    Com_productClass->items().clear();
    jet::Dataset& q = s.ADOQRK;
    q.close();
    // The class list here comes from productClassesSql(true); the empty check in SBCgjhClick uses
    // false.
    q.setSql(query::productClassesSql(true));
    q.open();
    for (q.first(); !q.eof(); q.next())
        Com_productClass->items().add(q.fieldByName(QStringLiteral("商品大类")).asString());

    Edit_Date->setDate(shop::today());
    // The entry boxes, the find boxes and the supplier are all emptied, and the quantity starts at
    // 1.
    for (forms::SkinComboBox* c : {Com_productClass, Com_product, Com_model, Com_number, Com_productClass1, Com_product1,
                         Com_model1, Com_Ghs})
        c->setText(QString());
    Edit_productmoney->clear();
    Edit_sum->clear();
    Edit_sumYF->clear();
    cgqkje->clear();
    memo_rk->clear();
    Edit_productcount->setText(QStringLiteral("1"));
    // The paid and debt captions get their purchase wording here.
    lcgyf->setText(QStringLiteral("已付金额"));
    lcgqk->setText(QStringLiteral("欠款金额"));

    loadDefaultRange();
    // The stock label is cleared only after the default range has loaded.
    labkccg->clear();
}

void PurchasePage::cgrangeload(const QString& Y, const QString& M)
{
    // Passes the year and month straight on to the shared rangeLoad.
    rangeLoad(Y, M);
}

void PurchasePage::But_findall1Click()
{
    // Range 0 is the first of the range items and also serves both find-all buttons.
    guarded([this] { loadRange(0); });
}

void PurchasePage::JRCGJLClick()
{
    guarded([this] { loadRange(1); });
}

void PurchasePage::bycgjlClick()
{
    guarded([this] { loadRange(2); });
}

void PurchasePage::bncgjkClick()
{
    guarded([this] { loadRange(3); });
}

void PurchasePage::sycgjlClick()
{
    guarded([this] { loadRange(4); });
}

void PurchasePage::qncgjlClick()
{
    guarded([this] { loadRange(5); });
}

void PurchasePage::spSkinButton15Click()
{
    // The quick-add window opens under the title 新添供货商.
    quickAddParty(QStringLiteral("新添供货商"));
}
