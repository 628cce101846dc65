// The sales page's entry panel: sales and customer returns of ypck.
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "db/widths.h"
#include "platform/forms/maxlength.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/skincontrols.h"
#include "shop/entryrules.h"
#include "trade/entrystore.h"
#include "trade/salespage.h"
#include "shop/clock.h"

namespace {

// The sales settings of the entry panel. SalesEntrySide and entrySide both return this one object,
// so code outside the page and the page itself read the same values. Its table name ypck also sets
// the code field's length limit in wireEntry.
const EntrySide kSalesEntry = {
    &trade::ReturnSettlement::sales,
    QStringLiteral("ypck"),
    QStringLiteral("出库单价"),
    QStringLiteral("出库数量"),
    QStringLiteral("出库人"),
    QStringLiteral("出库日期"),
    QStringLiteral("客户"),
    1,
    QStringLiteral("出货"),
    QStringLiteral("销售"),
    QStringLiteral("增加销售退货记录需在\"销售退货\"界面操作,是否进入\"销售退货\"界面？！"),
    QStringLiteral("修改销售退货记录需在\"销售退货\"界面操作,是否进入\"销售退货\"界面？！"),
    QStringLiteral("出货登记成功！"),
    QStringLiteral("删除出库记录成功！"),
    true,
    QStringLiteral("输入商品编码自动显示库存数"),
};

}  // namespace

const EntrySide& trade::SalesEntrySide()
{
    return kSalesEntry;
}

// Runs from the constructor, after the aliases such as CEdit_productmoney and BtnEditCK have been
// bound, because every connection below goes through those pointers.
void SalesPage::wireEntry()
{
    // Specifications are picked from the code's list, never typed.
    Edit_productmodul->setEditable(false);
    limitEntryLengths();
    // The code field's maximum length comes from the width of ypck's 商品编码 column, so a typed code
    // cannot be longer than the column can store.
    forms::limitLength(Edit_productNumber, db::TextWidth(kSalesEntry.table, QStringLiteral("商品编码")));
    connect(cButton_in, &QPushButton::clicked, this, &SalesPage::cButton_inClick);
    connect(BtnEditCK, &QPushButton::clicked, this, &SalesPage::BtnEditCKClick);
    connect(cButton_del, &QPushButton::clicked, this, &SalesPage::cButton_delClick);
    connect(DBGridEh2, &forms::DataGrid::cellClicked, this, &SalesPage::DBGridEh2CellClick);
    connect(Edit_productNumber, &QLineEdit::textChanged, this, &SalesPage::Edit_productNumberChange);
    // Price and quantity edits go to amountChanged, while the total and paid edits go to
    // debtChanged. Each changed text recomputes only the figures that depend on it.
    connect(CEdit_productmoney, &QLineEdit::textChanged, this, &SalesPage::CEdit_productmoneyChange);
    connect(CEdit_productcount, &QLineEdit::textChanged, this, &SalesPage::CEdit_productcountChange);
    connect(CEdit_sumHJ, &QLineEdit::textChanged, this, &SalesPage::CEdit_sumHJChange);
    connect(CEdit_sum, &QLineEdit::textChanged, this, &SalesPage::CEdit_sumChange);
    // The price field also has an exit handler, separate from its textChanged one. Typing
    // recomputes the amounts as you go, and leaving the field then sets the paid amount.
    trade::onExit(CEdit_productmoney, [this] { CEdit_productmoneyExit(); });
    trade::onClick(edqkje, [this] { edqkjeClick(); });
    trade::onClick(lxsqk, [this] { lxsqkClick(); });
    trade::onClick(lxsyf, [this] { lxsyfClick(); });
}

const EntrySide& SalesPage::entrySide() const
{
    return kSalesEntry;
}

// Each button and grid handler runs its step inside guarded, as the hints do.
void SalesPage::cButton_inClick()
{
    guarded([this] { addEntry(); });
}

void SalesPage::BtnEditCKClick()
{
    guarded([this] { editEntry(); });
}

void SalesPage::cButton_delClick()
{
    guarded([this] { deleteEntries(); });
}

void SalesPage::DBGridEh2CellClick()
{
    guarded([this] { rowClick(); });
}

void SalesPage::CEdit_productmoneyExit()
{
    // Leaving the price sets the amount received, even over a typed one.
    paidFromAmounts(CEdit_productmoney);
}

void SalesPage::CEdit_productmoneyChange()
{
    amountChanged(CEdit_productmoney);
}

void SalesPage::CEdit_productcountChange()
{
    amountChanged(CEdit_productcount);
}

void SalesPage::CEdit_sumHJChange()
{
    debtChanged();
}

void SalesPage::CEdit_sumChange()
{
    debtChanged();
}

void SalesPage::edqkjeClick()
{
    showDebtHelp();
}

// All three debt controls (the debt label and the two captions) show the same help.
void SalesPage::lxsqkClick()
{
    showDebtHelp();
}

void SalesPage::lxsyfClick()
{
    showDebtHelp();
}

// Every text is trimmed, so spaces around a typed code or spec never reach the stored product. The
// order is class, name, spec, code.
trade::Product SalesPage::product() const
{
    return {Edit_productClass->text().trimmed(), Edit_product->text().trimmed(),
            Edit_productmodul->text().trimmed(), Edit_productNumber->text().trimmed()};
}

// Checks the code first. If the code is filled in but the class label is still empty, lookUpCode
// found no bought product, because it clears the class and fills it only on a hit. For example, a
// code with no purchase row gives the unknown-code message. An empty result means the product is
// complete.
QString SalesPage::missingProduct() const
{
    if (Edit_productNumber->text().trimmed().isEmpty())
        return QStringLiteral("商品编码不能为空！");
    if (Edit_productClass->text().trimmed().isEmpty())
        return entryrules::unknownCodeMessage();
    return {};
}

// Quantity goes back to 1, the date to today and the debt label to 0, not blank. Com_Kh is left
// alone, so the customer carries over.
void SalesPage::clearItemFields()
{
    Edit_productClass->clear();
    Edit_product->clear();
    Edit_productNumber->clear();
    Edit_productmodul->setText(QString());
    CEdit_productmoney->clear();
    CEdit_productcount->setText(QStringLiteral("1"));
    cEdit_Date->setDate(shop::today());
    memo_ck->clear();
    CEdit_sumHJ->clear();
    CEdit_sum->clear();
    edqkje->setText(QStringLiteral("0"));
}

// Besides the item fields, this zeroes the stock count, clears the customer's debt lines and puts
// back the sales captions.
void SalesPage::clearForRefusedSwitch()
{
    // The customer stays.
    clearItemFields();
    Labkc->setText(QStringLiteral("0"));
    Labkhqkje->clear();
    setEntryWords({QString(), QStringLiteral("销售单价(必填)"), QStringLiteral("出货数量(必填)"),
                   QStringLiteral("出货日期"), QStringLiteral("出货人")},
                  false);
}

// After an edit, the edit and delete buttons and the find panel stay as they were. After an add,
// they are disabled or hidden. Focus moves to the code field only while the sheet is enabled.
void SalesPage::resetForNextItem(bool afterEdit)
{
    // The customer and its debt lines stay for the next item.
    clearItemFields();
    if (!afterEdit) {
        BtnEditCK->setEnabled(false);
        cButton_del->setEnabled(false);
        Panel_find->hide();
    }
    if (sheet()->isEnabled())
        Edit_productNumber->setFocus();
}

// The code is set first because its change handler refills the spec list. The spec is then picked
// from that new list: an empty model picks the first item, and a model that is not in the list
// leaves the lookup's own choice.
void SalesPage::loadRowProduct(const trade::ListedRow& row)
{
    // The code's lookup fills the spec (规格) list first.
    Edit_productNumber->setText(row.item.code);
    Edit_productClass->setText(row.item.productClass);
    Edit_product->setText(row.item.product);
    if (row.item.model.isEmpty()) {
        Edit_productmodul->setItemIndex(0);
    } else {
        const int i = Edit_productmodul->items().indexOf(row.item.model);
        if (i >= 0)
            Edit_productmodul->setItemIndex(i);
    }
    Com_Kh->setText(row.party);
}
