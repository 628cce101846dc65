// The keyboard of the purchase and sales pages: the function keys of the entry
// panels and of the query panels, the Enter steps along the entry fields, the
// amount fields' key filter and the product lookup buttons.
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <vector>

#include "platform/forms/amountfilter.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/enterchain.h"
#include "platform/forms/hotkeys.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "shop/pagehost.h"
#include "trade/purchasepage.h"
#include "trade/querypanel.h"
#include "trade/salespage.h"

namespace {

// The eleven function keys F2 to F12 that each page's entry dispatcher handles; PurchaseHotKeys
// and SalesHotKeys switch over this same set, so a key left out here never reaches them.
const std::vector<int> kPageKeys = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4,  Qt::Key_F5,  Qt::Key_F6, Qt::Key_F7,
                                    Qt::Key_F8, Qt::Key_F9, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12};
// The query panel's keys: F5 searches, F6 loads all records and Escape runs the panel's closing
// handler.
const std::vector<int> kFindKeys = {Qt::Key_F5, Qt::Key_F6, Qt::Key_Escape};

// A dispatcher bound to the controls that feed it, and to those of `later`
// (buttons other parts of the page add by name) that exist by now.
forms::HotKeys* bindKeys(const char* name, const std::vector<int>& keys, const std::function<void(int)>& dispatch,
                         const std::vector<QWidget*>& controls, QWidget* page = nullptr,
                         std::initializer_list<const char*> later = {})
{
    // Each key gets its own closure that hands the key back to the single dispatch function, so a
    // page handles all its keys in one switch.
    forms::HotKeys::Table table;
    for (int key : keys)
        table[key] = [dispatch, key] { dispatch(key); };
    // The first control hosts the dispatcher, so `controls` must not be empty.
    forms::HotKeys* hk = forms::installHotKeys(controls.front(), std::move(table));
    hk->setObjectName(QString::fromLatin1(name));
    // Every listed control, the host included, feeds its keys to the same dispatcher.
    for (QWidget* w : controls)
        hk->watch(w);
    // Each name in `later` is looked up under `page` at this moment, and a name not created yet is
    // skipped without notice. `page` must be non-null whenever `later` is non-empty.
    for (const char* n : later)
        if (auto* w = page->findChild<QWidget*>(QString::fromLatin1(n)))
            hk->watch(w);
    return hk;
}

// Enter in `field` moves the focus to next(). A typing combo gets the step on
// its edit too, where a key may arrive first.
void enterNext(QWidget* field, std::function<QWidget*()> next)
{
    // The same next() serves the combo and its edit. lineEdit() is null for a combo that cannot be
    // typed into, so only typing combos get the second hook.
    forms::setEnterNext(field, next);
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        forms::setEnterNext(combo->lineEdit(), std::move(next));
}

// A fixed target, wrapped in the function form above.
void enterNext(QWidget* field, QWidget* next)
{
    enterNext(field, [next]() -> QWidget* { return next; });
}

// The next field, or the one after it while the first is disabled (a handler
// combo held to the user's own name).
std::function<QWidget*()> enabledOr(QWidget* first, QWidget* second)
{
    // This is decided when Enter is pressed, not at wiring. A handler combo whose enabled state
    // changes later (fillHandlerCombo sets it from the user's rights) is therefore followed.
    return [first, second]() -> QWidget* { return first->isEnabled() ? first : second; };
}

// The lookup button of an entry panel: a speed button without focus in the
// panel's button row.
QToolButton* lookupButton(QGridLayout* entryGrid, const char* name)
{
    // NoFocus keeps the button out of the focus order, so Tab and the Enter chain never stop on
    // it.
    auto* b = forms::named(new QToolButton, name);
    b->setText(QStringLiteral("查找商品(F11)"));
    b->setFocusPolicy(Qt::NoFocus);
    // The entry grid's cell (4, 0) holds the button row that TradePage::buildCommon places there.
    // If that cell holds no box layout, the button gets its own cell at row 5, column 0.
    QLayoutItem* cell = entryGrid->itemAtPosition(4, 0);
    auto* row = cell ? qobject_cast<QBoxLayout*>(cell->layout()) : nullptr;
    if (!row) {
        entryGrid->addWidget(b, 5, 0);
        return b;
    }
    // This steps back over trailing spacers so the button lands before the stretch. For example,
    // with [增加, 修改, 删除, 查询, 全部记录, stretch] the count is 6, `at` becomes 5, and the button follows
    // 全部记录.
    int at = row->count();
    while (at > 0 && row->itemAt(at - 1)->spacerItem())
        --at;
    row->insertWidget(at, b);
    return b;
}

// Runs a handler on a left double-click. It is parented to the widget, so the filter goes away
// together with the widget.
class DoubleClick : public QObject {
public:
    DoubleClick(QWidget* w, std::function<void()> handler) : QObject(w), handler_(std::move(handler))
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            handler_();
        // Returning false lets the widget still receive the double-click itself.
        return false;
    }

private:
    std::function<void()> handler_;
};

}  // namespace

// ---------------------------------------------------------------- purchase

void PurchasePage::wireKeys()
{
    // F11 reaches the same handler through PurchaseHotKeys.
    spSkinSpeedButton1 = lookupButton(entryGrid_, "spSkinSpeedButton1");
    connect(spSkinSpeedButton1, &QToolButton::clicked, this, &PurchasePage::spSkinSpeedButton1Click);

    // The entry fields, the grid, the entry buttons and the query panel's BZCG all send F2 to F12
    // to PurchaseHotKeys. The report, print and Excel buttons are watched only if they already
    // exist under this page by name at this point.
    purchaseHotKeys = bindKeys("PurchaseHotKeys", kPageKeys, [this](int key) { PurchaseHotKeys(key); },
                               {Com_productClass, Com_product, Com_model, Com_number, Edit_productcount,
                                Edit_productmoney, Edit_sum, Edit_sumYF, Edit_Date, Com_Ghs, Com_jhr, memo_rk,
                                DBGridEh1, Button_in, Button_del, BtnEditRK, Button_find, queryPanel->BZCG},
                               this, {"sbcgsjbb", "sbcgdy", "Btn_ExcelRK"});
    PurchaseQueryPanel* q = queryPanel;
    // The query panel's controls get only F5, F6 and Escape. They are a separate set from the
    // entry dispatcher's controls, so the same key does different work in the two panels.
    purchaseFindHotKeys = bindKeys("PurchaseFindHotKeys", kFindKeys, [this](int key) { PurchaseFindHotKeys(key); },
                                   {Com_productClass1, Com_product1, Com_model1, Com_number1, q->Com_Ghs1, Com_jhr1,
                                    q->com_selday1, q->com_seltime1, q->cgcbbcomyear, q->DateEditFromJH,
                                    q->DateEditToJH, q->But_find1});

    // Enter walks the entry panel in order: product class, name, spec, code, then quantity, price
    // and total.
    enterNext(Com_productClass, Com_product);
    enterNext(Com_product, Com_model);
    enterNext(Com_model, Com_number);
    enterNext(Com_number, Edit_productcount);
    enterNext(Edit_productcount, Edit_productmoney);
    enterNext(Edit_productmoney, Edit_sum);
    // The paid amount is shown in purchase mode only.
    enterNext(Edit_sum, [this]() -> QWidget* { return pancgqk->isHidden() ? static_cast<QWidget*>(Com_Ghs) : Edit_sumYF; });
    // The paid field continues to the party, the same target the total jumps to when the paid
    // panel is hidden.
    enterNext(Edit_sumYF, Com_Ghs);
    enterNext(Com_Ghs, Edit_Date);
    // When the handler combo is disabled (held to the user's own name), this skips it and goes
    // straight to the memo.
    enterNext(Edit_Date, enabledOr(Com_jhr, memo_rk));
    enterNext(Com_jhr, memo_rk);
    // The four amount fields share one numeric key filter.
    for (QLineEdit* amount : {Edit_productcount, Edit_productmoney, Edit_sum, Edit_sumYF})
        forms::installAmountKeyFilter(amount);
}

// F2 to F4 run the entry operations, F5 and F6 the list loads, and F7 to F10 commands that the
// frame runs. F11 runs the product lookup and F12 spSkinButton15Click.
void PurchasePage::PurchaseHotKeys(int key)
{
    switch (key) {
    case Qt::Key_F2: Button_inClick(); break;
    case Qt::Key_F3: Button_delClick(); break;
    case Qt::Key_F4: BtnEditRKClick(); break;
    case Qt::Key_F5: queryPanel->Button_findClick(); break;
    case Qt::Key_F6: But_findall1Click(); break;
    case Qt::Key_F7: host().run(Cmd::btncghkClick); break;
    case Qt::Key_F8: host().run(Cmd::MenuDREXECELClick); break;
    case Qt::Key_F9: host().run(Cmd::cButton_spintClick); break;
    case Qt::Key_F10: host().run(Cmd::N27Click); break;
    case Qt::Key_F11: spSkinSpeedButton1Click(); break;
    case Qt::Key_F12: spSkinButton15Click(); break;
    default: break;
    }
}

// Escape runs the query panel's spSkinButton1Click.
void PurchasePage::PurchaseFindHotKeys(int key)
{
    switch (key) {
    case Qt::Key_F5: queryPanel->But_find1Click(); break;
    case Qt::Key_F6: But_findall1Click(); break;
    case Qt::Key_Escape: queryPanel->spSkinButton1Click(); break;
    default: break;
    }
}

// ---------------------------------------------------------------- sales

void SalesPage::wireKeys()
{
    But_FCode = lookupButton(entryGrid_, "But_FCode");
    connect(But_FCode, &QToolButton::clicked, this, &SalesPage::But_FCodeClick);
    // A double-click on the code field opens the same lookup that the button and F11 open.
    new DoubleClick(Edit_productNumber, [this] { But_FCodeClick(); });

    // This is the same scheme as the purchase page, with the sales page's own five late-bound
    // buttons.
    salesHotKeys = bindKeys("SalesHotKeys", kPageKeys, [this](int key) { SalesHotKeys(key); },
                            {Edit_productNumber, Edit_productmodul, CEdit_productcount, CEdit_productmoney,
                             CEdit_sumHJ, CEdit_sum, cEdit_Date, Com_Kh, Com_chr, memo_ck, DBGridEh2, cButton_in,
                             cButton_del, BtnEditCK, cButton_find, queryPanel->BZXS},
                            this, {"btkhgl", "btnhyhk", "cButton_spint", "sbxschsjbb", "Btn_ExcelcK"});
    SalesQueryPanel* q = queryPanel;
    // The query panel's controls, RBQK among them, get only F5, F6 and Escape.
    salesFindHotKeys = bindKeys("SalesFindHotKeys", kFindKeys, [this](int key) { SalesFindHotKeys(key); },
                                {Com_productClass2, Com_product2, Com_model2, Com_number2, q->Com_Kh1, Com_chr1, RBQK,
                                 q->com_selday, q->com_seltime, q->xscbbcomyear, q->DateEditFromCH,
                                 q->DateEditToCH, q->But_find});

    // From the code straight to the price: the spec and quantity mostly stay.
    enterNext(Edit_productNumber, CEdit_productmoney);
    // Spec leads to quantity, while the code field jumps past both, straight to the price.
    enterNext(Edit_productmodul, CEdit_productcount);
    enterNext(CEdit_productcount, CEdit_productmoney);
    enterNext(CEdit_productmoney, CEdit_sumHJ);
    // The paid amount is shown in sales mode only.
    enterNext(CEdit_sumHJ, [this]() -> QWidget* { return panqk->isHidden() ? static_cast<QWidget*>(Com_Kh) : CEdit_sum; });
    enterNext(CEdit_sum, Com_Kh);
    enterNext(Com_Kh, cEdit_Date);
    // The handler combo is skipped when disabled, as on the purchase page.
    enterNext(cEdit_Date, enabledOr(Com_chr, memo_ck));
    enterNext(Com_chr, memo_ck);
    for (QLineEdit* amount : {CEdit_productcount, CEdit_productmoney, CEdit_sumHJ, CEdit_sum})
        forms::installAmountKeyFilter(amount);
}

// This mirrors PurchaseHotKeys with the sales handlers. F7 runs the sales repayment command and
// F12 runs spSkinButton13Click.
void SalesPage::SalesHotKeys(int key)
{
    switch (key) {
    case Qt::Key_F2: cButton_inClick(); break;
    case Qt::Key_F3: cButton_delClick(); break;
    case Qt::Key_F4: BtnEditCKClick(); break;
    case Qt::Key_F5: queryPanel->cButton_findClick(); break;
    case Qt::Key_F6: But_findallClick(); break;
    case Qt::Key_F7: host().run(Cmd::btnhyhkClick); break;
    case Qt::Key_F8: host().run(Cmd::MenuDREXECELClick); break;
    case Qt::Key_F9: host().run(Cmd::cButton_spintClick); break;
    case Qt::Key_F10: host().run(Cmd::N27Click); break;
    case Qt::Key_F11: But_FCodeClick(); break;
    case Qt::Key_F12: spSkinButton13Click(); break;
    default: break;
    }
}

// Escape runs the query panel's But_findcancelClick.
void SalesPage::SalesFindHotKeys(int key)
{
    switch (key) {
    case Qt::Key_F5: queryPanel->But_findClick(); break;
    case Qt::Key_F6: But_findallClick(); break;
    case Qt::Key_Escape: queryPanel->But_findcancelClick(); break;
    default: break;
    }
}
