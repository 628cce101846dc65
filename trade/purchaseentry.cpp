// The purchase page's entry panel: purchases and purchase returns of ypRk.
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "db/widths.h"
#include "platform/forms/maxlength.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/skincontrols.h"
#include "shop/entryrules.h"
#include "trade/entrystore.h"
#include "trade/purchasepage.h"
#include "shop/clock.h"

namespace {

// The purchase side of the shared entry code, set out positionally in the order EntrySide declares
// its members. It names the table ypRk with its price, quantity, handler, date and party columns,
// the words for this side, the prompts that send return edits to the 采购退货 screen and the success
// messages.
const EntrySide kPurchaseEntry = {
    &trade::ReturnSettlement::purchases,
    QStringLiteral("ypRk"),
    QStringLiteral("入库单价"),
    QStringLiteral("入库数量"),
    QStringLiteral("入库人"),
    QStringLiteral("入库日期"),
    QStringLiteral("供货商"),
    2,
    QStringLiteral("进货"),
    QStringLiteral("进货"),
    QStringLiteral("增加采购退货记录需在\"采购退货\"界面操作,是否进入\"采购退货\"界面？！"),
    QStringLiteral("修改采购退货记录需到\"采购退货\"界面操作,是否要进入采购退货界面？！"),
    QStringLiteral("进货登记成功！"),
    QStringLiteral("删除入库记录成功！"),
    false,
    QString(),
};

}  // namespace

// Gives code outside the page the same settings the page's own entrySide returns.
const EntrySide& trade::PurchaseEntrySide()
{
    return kPurchaseEntry;
}

void PurchasePage::wireEntry()
{
    limitEntryLengths();
    // Each product box is capped at the text width of its column in ypRk; the column names are
    // narrow literals, hence fromUtf8.
    for (auto [box, column] : {std::pair{Com_productClass, "商品大类"}, std::pair{Com_product, "商品名称"},
                               std::pair{Com_model, "商品规格"}, std::pair{Com_number, "商品编码"}})
        forms::limitLength(box, db::TextWidth(kPurchaseEntry.table, QString::fromUtf8(column)));
    connect(Button_in, &QPushButton::clicked, this, &PurchasePage::Button_inClick);
    connect(BtnEditRK, &QPushButton::clicked, this, &PurchasePage::BtnEditRKClick);
    connect(Button_del, &QPushButton::clicked, this, &PurchasePage::Button_delClick);
    connect(DBGridEh1, &forms::DataGrid::cellClicked, this, &PurchasePage::DBGridEh1CellClick);
    connect(Edit_productmoney, &QLineEdit::textChanged, this, &PurchasePage::Edit_productmoneyChange);
    connect(Edit_productcount, &QLineEdit::textChanged, this, &PurchasePage::Edit_productcountChange);
    // The total and the paid amount both feed the debt, so a change to either recomputes it.
    connect(Edit_sum, &QLineEdit::textChanged, this, &PurchasePage::Edit_sumChange);
    connect(Edit_sumYF, &QLineEdit::textChanged, this, &PurchasePage::Edit_sumChange);
    // Price and quantity recompute the total when left, not on each keystroke; their textChanged
    // slots above go to amountChanged instead.
    trade::onExit(Edit_productmoney, [this] { Edit_productmoneyExit(); });
    trade::onExit(Edit_productcount, [this] { Edit_productcountExit(); });
    trade::onEnter(Edit_sum, [this] { Edit_sumEnter(); });
    trade::onClick(cgqkje, [this] { cgqkjeClick(); });
}

const EntrySide& PurchasePage::entrySide() const
{
    return kPurchaseEntry;
}

void PurchasePage::Button_inClick()
{
    // Each button's work runs inside guarded, which reports a failure instead of letting it leave
    // the slot.
    guarded([this] { addEntry(); });
}

void PurchasePage::BtnEditRKClick()
{
    guarded([this] { editEntry(); });
}

void PurchasePage::Button_delClick()
{
    guarded([this] { deleteEntries(); });
}

void PurchasePage::DBGridEh1CellClick()
{
    guarded([this] { rowClick(); });
}

void PurchasePage::Edit_productmoneyExit()
{
    totalFromAmounts(Edit_productmoney);
}

void PurchasePage::Edit_productcountExit()
{
    totalFromAmounts(Edit_productcount);
}

void PurchasePage::Edit_sumEnter()
{
    // Entering the total replaces a typed one by price x quantity.
    totalFromAmounts(Edit_productmoney);
}

void PurchasePage::Edit_productmoneyChange()
{
    amountChanged(Edit_productmoney);
}

void PurchasePage::Edit_productcountChange()
{
    amountChanged(Edit_productcount);
}

void PurchasePage::Edit_sumChange()
{
    debtChanged();
}

void PurchasePage::cgqkjeClick()
{
    showDebtHelp();
}

trade::Product PurchasePage::product() const
{
    // The boxes' trimmed texts in class, name, spec and code order.
    return {Com_productClass->text().trimmed(), Com_product->text().trimmed(), Com_model->text().trimmed(),
            Com_number->text().trimmed()};
}

QString PurchasePage::missingProduct() const
{
    // Reports the first empty one of class, name and code; the spec may stay empty. An empty
    // result means the product is complete.
    const trade::Product p = product();
    if (p.productClass.isEmpty())
        return QStringLiteral("商品大类不能为空！");
    if (p.product.isEmpty())
        return QStringLiteral("商品名称不能为空！");
    if (p.code.isEmpty())
        return QStringLiteral("商品编码不能为空！");
    return {};
}

// Returns false and shows entryrules' message when the code is taken by other product rows; an
// edit's own row is weighed separately.
bool PurchasePage::productCodeFree(bool editing)
{
    const trade::Product p = product();
    jet::Connection& conn = context().conn;
    const entryrules::CodeOwner owner = entryrules::codeOwner(conn, p.code);
    std::optional<QString> editedRowCode;
    // An edit with exactly one owning row passes the edited row's stored code (empty if none is
    // found), so a row keeping its own code is not refused; an edit with any other count passes an
    // empty code; an add passes none.
    if (editing && owner.rows == 1) {
        editedRowCode = trade::purchaseRowCode(conn, state().selid.toLongLong()).value_or(QString());
    } else if (editing) {
        editedRowCode = QString();
    }
    const QString refusal = entryrules::codeTakenMessage(owner, p.productClass, p.product, p.code, editedRowCode);
    if (refusal.isEmpty())
        return true;
    forms::showMessage(refusal);
    // One other row: the code is given up; several: an add keeps it to look at.
    if (editing || owner.rows == 1) {
        if (!editing)
            Com_number->setFocus();
        Com_number->setText(QString());
    }
    return false;
}

void PurchasePage::clearForRefusedSwitch()
{
    // Clears both the entry boxes and the find boxes, sets the quantity to 1 and the stock label
    // to 0, then restores the current side's mode words.
    Edit_Date->setDate(shop::today());
    for (forms::SkinComboBox* c : {Com_productClass, Com_product, Com_model, Com_number, Com_productClass1,
                                   Com_product1, Com_model1, Com_Ghs})
        c->setText(QString());
    Edit_productmoney->clear();
    Edit_sum->clear();
    cgqkje->clear();
    Edit_sumYF->clear();
    memo_rk->clear();
    Edit_productcount->setText(QStringLiteral("1"));
    labkccg->setText(QStringLiteral("0"));
    setEntryWords(side().modeWords, false);
}

void PurchasePage::resetForNextItem(bool afterEdit)
{
    TradeState& s = state();
    Edit_Date->setDate(shop::today());
    // The class and supplier boxes are left out here; they are cleared below only after their
    // flags are set.
    for (forms::SkinComboBox* c : {Com_productClass, Com_product, Com_model, Com_number, Com_product1, Com_model1})
        c->setText(QString());
    // The type-ahead of the class and supplier boxes acts on the clearing below.
    s.classentered = true;
    s.ghsfocused = true;
    Com_productClass->setText(QString());
    Com_Ghs->setText(QString());
    Edit_productmoney->clear();
    Edit_sum->clear();
    Edit_sumYF->clear();
    cgqkje->clear();
    memo_rk->clear();
    Edit_productcount->setText(QStringLiteral("1"));
    // After an edit the row stays selected, so the edit and delete buttons and the find panel are
    // kept.
    if (!afterEdit) {
        Button_del->setEnabled(false);
        BtnEditRK->setEnabled(false);
        Panel_find1->hide();
    }
    // The focus moves only while the sheet is enabled.
    if (sheet()->isEnabled())
        Com_productClass->setFocus();
}

void PurchasePage::loadRowProduct(const trade::ListedRow& row)
{
    // Each level's click fills the next level's list before that level is set.
    auto set = [](forms::SkinComboBox* c, const QString& text) {
        c->setText(text);
        if (c->OnClick)
            c->OnClick();
    };
    set(Com_productClass, row.item.productClass);
    set(Com_product, row.item.product);
    set(Com_model, row.item.model);
    // The code and supplier are plain texts with no list to fill below them.
    Com_number->setText(row.item.code);
    Com_Ghs->setText(row.party);
}
