// The purchase panel's hints: the supplier's type-ahead list, the product
// cascade class -> name -> spec -> code with its type-ahead lists, the last
// price paid and the stock count. Each hint reports its own failure, so the
// handler still runs the ones after it.
#include <QLabel>
#include <QLineEdit>

#include "platform/forms/dialogs.h"
#include "platform/forms/skincontrols.h"
#include "query/productlistsql.h"
#include "trade/entryhints.h"
#include "trade/purchasepage.h"

namespace {

// Every hint queries the page's own connection.
jet::Connection* db(const PurchasePage& page)
{
    return &page.context().conn;
}

}  // namespace

void PurchasePage::wireHints()
{
    // The supplier list is kept sorted; class and name lists show 20 rows at once, spec and code
    // 8.
    Com_Ghs->setSorted(true);
    Com_productClass->setMaxVisibleItems(20);
    Com_product->setMaxVisibleItems(20);
    Com_model->setMaxVisibleItems(8);
    Com_number->setMaxVisibleItems(8);

    Com_Ghs->OnChange = [this] { Com_GhsChange(); };
    Com_Ghs->OnClick = [this] { Com_GhsClick(); };
    Com_Ghs->OnDropDown = [this] { Com_GhsDropDown(); };
    Com_Ghs->OnEnter = [this] { Com_GhsEnter(); };
    Com_Ghs->OnExit = [this] { Com_GhsExit(); };
    Com_productClass->OnChange = [this] { Com_productClassChange(); };
    Com_productClass->OnClick = [this] { Com_productClassClick(); };
    Com_productClass->OnDropDown = [this] { Com_productClassDropDown(); };
    Com_productClass->OnEnter = [this] { Com_productClassEnter(); };
    Com_productClass->OnExit = [this] { Com_productClassExit(); };
    Com_product->OnChange = [this] { Com_productChange(); };
    Com_product->OnClick = [this] { Com_productClick(); };
    Com_product->OnDropDown = [this] { Com_productDropDown(); };
    Com_product->OnEnter = [this] { Com_productEnter(); };
    Com_product->OnExit = [this] { Com_productExit(); };
    Com_model->OnChange = [this] { Com_modelChange(); };
    Com_model->OnClick = [this] { Com_modelClick(); };
    Com_model->OnDropDown = [this] { Com_modelDropDown(); };
    Com_model->OnEnter = [this] { Com_modelEnter(); };
    Com_model->OnExit = [this] { Com_modelExit(); };
    // The code box gets only change and exit handlers: nothing lists below it, so it keeps no
    // click or drop-down flag.
    Com_number->OnChange = [this] { Com_numberChange(); };
    Com_number->OnExit = [this] { Com_numberExit(); };
}

// ---------------------------------------------------------------- supplier

void PurchasePage::Com_GhsChange()
{
    TradeState& s = state();
    guarded([&] {
        // The type-ahead narrows the supplier list by the trimmed text and reads the focus and
        // click flags the handlers below keep.
        trade::typeAhead(Com_Ghs, s.ghsfocused, s.ghsclicked, db(*this),
                         trade::partyList(entrySide(), Com_Ghs->text().trimmed()));
    });
    // Whatever has the focus: a supplier set by the program prices the product too.
    guarded([this] {
        trade::partyPriceHint(db(*this), entrySide(), Edit_productmoney,
                              {Com_number->text(), Com_model->text(), Com_Ghs->text().trimmed()});
    });
}

void PurchasePage::Com_GhsClick()
{
    // Marks the supplier box as clicked for the type-ahead and drop-down.
    state().ghsclicked = true;
}

void PurchasePage::Com_GhsDropDown()
{
    guarded([this] {
        // The drop-down gets the unfiltered supplier list along with the click flag.
        trade::fullListOnDropDown(Com_Ghs, state().ghsclicked, db(*this), trade::partyList(entrySide()));
    });
}

void PurchasePage::Com_GhsEnter()
{
    // The supplier box's focus flag is set on enter and cleared on exit.
    state().ghsfocused = true;
}

void PurchasePage::Com_GhsExit()
{
    state().ghsfocused = false;
}

// ---------------------------------------------------------------- class

void PurchasePage::Com_productClassChange()
{
    TradeState& s = state();
    // A new class leaves nothing of the product below it.
    for (forms::SkinComboBox* c : {Com_product, Com_model, Com_number})
        c->items().clear();
    for (forms::SkinComboBox* c : {Com_product, Com_model, Com_number})
        c->setText(QString());
    bool exact = false;
    guarded([&] {
        exact = trade::typeAhead(Com_productClass, s.classentered, s.classdropok, db(*this),
                                 trade::classList(Com_productClass->text().trimmed()));
    });
    // Only when the type-ahead returns true is the name list refilled, as a click would do.
    if (exact)
        guarded([this] { listNames(); });
}

void PurchasePage::Com_productClassClick()
{
    // A click allows the drop-down and lists the names under the class now shown.
    state().classdropok = true;
    guarded([this] { listNames(); });
}

void PurchasePage::Com_productClassDropDown()
{
    guarded([this] {
        trade::fullListOnDropDown(Com_productClass, state().classdropok, db(*this), trade::classList());
    });
}

void PurchasePage::Com_productClassEnter()
{
    state().classentered = true;
}

void PurchasePage::Com_productClassExit()
{
    state().classentered = false;
}

void PurchasePage::listNames()
{
    // The names under the current class fill the list, and its first item is selected.
    trade::fillList(Com_product, db(*this), trade::nameList(Com_productClass->text()));
    Com_product->setItemIndex(0);
}

// ---------------------------------------------------------------- name

void PurchasePage::Com_productChange()
{
    TradeState& s = state();
    // The spec and code texts stay; their lists belonged to the old name.
    Com_model->items().clear();
    Com_number->items().clear();
    bool exact = false;
    guarded([&] {
        exact = trade::typeAhead(Com_product, s.productentered, s.productdropok, db(*this),
                                 trade::nameList(Com_productClass->text(), Com_product->text().trimmed()));
    });
    if (exact)
        guarded([this] { listSpecs(); });
}

void PurchasePage::Com_productClick()
{
    state().productdropok = true;
    guarded([this] { listSpecs(); });
}

void PurchasePage::Com_productDropDown()
{
    guarded([this] {
        trade::fullListOnDropDown(Com_product, state().productdropok, db(*this),
                                  trade::nameList(Com_productClass->text()));
    });
}

void PurchasePage::Com_productEnter()
{
    state().productentered = true;
}

void PurchasePage::Com_productExit()
{
    state().productentered = false;
}

void PurchasePage::listSpecs()
{
    trade::fillList(Com_model, db(*this), trade::specList(Com_productClass->text(), Com_product->text()));
    Com_model->setItemIndex(0);
}

// ---------------------------------------------------------------- spec

void PurchasePage::Com_modelChange()
{
    TradeState& s = state();
    // The price hint runs before the type-ahead and the stock hint after it; each is guarded on
    // its own, so one failing does not stop the others.
    lastPriceHint();
    bool exact = false;
    guarded([&] {
        exact = trade::typeAhead(
            Com_model, s.modelentered, s.modeldropok, db(*this),
            trade::specList(Com_productClass->text(), Com_product->text(), Com_model->text().trimmed()));
    });
    if (exact)
        guarded([this] { listCodes(); });
    stockCountHint();
}

void PurchasePage::Com_modelClick()
{
    state().modeldropok = true;
    // A click on the spec lists the codes under class, name and spec.
    guarded([this] { listCodes(); });
}

void PurchasePage::Com_modelDropDown()
{
    guarded([this] {
        trade::fullListOnDropDown(Com_model, state().modeldropok, db(*this),
                                  trade::specList(Com_productClass->text(), Com_product->text()));
    });
}

void PurchasePage::Com_modelEnter()
{
    state().modelentered = true;
}

void PurchasePage::Com_modelExit()
{
    state().modelentered = false;
}

void PurchasePage::listCodes()
{
    trade::fillList(Com_number, db(*this),
                    trade::codeList(Com_productClass->text(), Com_product->text(), Com_model->text()));
    Com_number->setItemIndex(0);
}

// ---------------------------------------------------------------- code

void PurchasePage::Com_numberChange()
{
    // An empty code skips the price hint but the stock hint still refreshes.
    if (!Com_number->text().isEmpty())
        lastPriceHint();
    stockCountHint();
}

void PurchasePage::Com_numberExit()
{
    // Two or more rows of the code: it must stay with their product. A code
    // of one row is the add's to judge.
    guarded([this] {
        // Looks up the product rows holding the trimmed code.
        jet::Dataset q(db(*this));
        q.setSql(query::productRowsOfCodeSql(), {Com_number->text().trimmed()});
        q.open();
        // Fewer than two rows: nothing to check here; a single owning row is weighed by
        // productCodeFree when the entry is added.
        if (q.recordCount() < 2)
            return;
        // Only the first returned row's class and name are compared with the boxes.
        if (q.field(1).asString() == Com_productClass->text().trimmed() &&
            q.field(2).asString() == Com_product->text().trimmed())
            return;
        forms::showMessage(QStringLiteral("该商品编码已被其他商品使用,请重新输入新的商品编码"));
        Com_number->setText(QString());
        Com_number->setFocus();
    });
}

// ---------------------------------------------------------------- price and stock

void PurchasePage::lastPriceHint()
{
    guarded([this] {
        trade::productPriceHint(db(*this), entrySide(), Edit_productmoney,
                                {Com_number->text(), Com_model->text(), Com_Ghs->text().trimmed()});
    });
}

void PurchasePage::stockCountHint()
{
    // Without a product name the stock hint is skipped and labkccg keeps its last text.
    if (Com_product->text().isEmpty())
        return;
    guarded([this] { trade::stockHint(db(*this), entrySide(), labkccg, Com_number->text(), Com_model->text()); });
}
