// The keyboard of the purchase and sales pages: which key in which control
// runs what, the Enter steps along the entry fields and the amount filters.
#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "entry_fixture.h"
#include "tests/common/controls.h"
#include "platform/forms/skincontrols.h"
#include "trade/findcode.h"
#include "trade/querypanel.h"

namespace {

// Commands other parts of the program handle; the test watches them run.
const Cmd kByName[] = {Cmd::btncghkClick, Cmd::btnhyhkClick, Cmd::MenuDREXECELClick, Cmd::cButton_spintClick,
                       Cmd::N27Click};

// One row of the key table: the page, whether the query panel is opened first, the control's
// object name, the key with its modifiers, and the expected outcome() string; parts in that string
// are joined by '|'.
struct KeyCase {
    const char* name;
    bool purchasePage;
    bool panelOpen;   // the query panel is open before the key
    const char* control;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* outcome;  // what the key did, as outcome() writes it; empty: nothing
};

// GoogleTest calls this to name a parameter in failure output; printing only the case name keeps
// that output to one readable word.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

// Fixture shared by the key and Enter tests: ran and modals collect what happened while a key was
// pressed, and outcome() folds them and the page state into one string to compare.
class PageKeys : public EntryTest {
protected:
    PurchasePage* p() const { return purchase(); }
    SalesPage* s() const { return sales(); }
    // Both pages are searched through their common TradePage base, so control() can look up a name
    // on either side.
    TradePage* page(bool purchaseSide) const
    {
        return purchaseSide ? static_cast<TradePage*>(p()) : static_cast<TradePage*>(s());
    }

    // The window must be active, or key clicks may not reach the widget that has focus.
    void openActive()
    {
        open();
        Frm_shopmanage->resize(1200, 800);
        Frm_shopmanage->show();
        Frm_shopmanage->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frm_shopmanage));
        // Each command in kByName is replaced by a lambda that appends commandName(cmd) to ran, so
        // a key bound to it shows up as "run:<name>" in outcome().
        for (const Cmd cmd : kByName)
            Frm_shopmanage->commands().replace(cmd, [this, cmd] { ran << commandName(cmd); });
    }

    // findChild searches all descendants by object name; a missing name records a failure naming
    // it but still returns null, so the caller decides whether to stop.
    QWidget* control(bool purchaseSide, const char* name) const
    {
        QWidget* w = page(purchaseSide)->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Presses the key in the control; a modal window it opens is noted and closed.
    void press(QWidget* w, int key, Qt::KeyboardModifiers modifiers)
    {
        // A zero-interval single-shot timer fires only once an event loop runs; a modal window
        // opened by the key runs one, so the timer closes that window and keyClick can return. If
        // no event loop runs during the key, stop() cancels the timer before it can fire later.
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            // Only the current modal widget is taken; its title goes into modals and close() ends
            // its loop.
            if (QWidget* m = QApplication::activeModalWidget()) {
                modals << m->windowTitle();
                m->close();
            }
        });
        closer.start(0);
        QTest::keyClick(w, Qt::Key(key), modifiers);
        closer.stop();
    }

    // What happened, in a fixed order: commands run, messages and
    // questions, modal windows, the query panel, the purchase lookup window,
    // and a list that was loaded.
    QString outcome(bool purchaseSide, const QString& titleBefore) const
    {
        // The order is fixed because expected strings are compared exactly; for example
        // PurchaseMemoF7 expects "run:btncghkClick|panel", the command before the still-open
        // panel.
        QStringList parts;
        for (const QString& r : ran)
            parts << "run:" + r;
        for (const QString& t : shownTexts())
            parts << "msg:" + t;
        for (const QString& m : modals)
            parts << "modal:" + m;
        const TradeView v = view(purchaseSide);
        if (!v.panel->isHidden())
            parts << "panel";
        // The lookup window belongs to the purchase page and is checked on either side; the null
        // test covers the case where it has not been made.
        if (p()->JH_findcode && p()->JH_findcode->isVisible())
            parts << "lookup";
        // The list only counts when its title differs from the one taken before the key, so a key
        // that loads the same list adds nothing.
        if (v.list->title() != titleBefore)
            parts << "list:" + v.list->title();
        return parts.join(QLatin1Char('|'));
    }

    // The two widgets whose state outcome() reads: the query panel and the group box whose title
    // names the loaded list.
    struct TradeView {
        QWidget* panel;
        QGroupBox* list;
    };
    TradeView view(bool purchaseSide) const
    {
        return purchaseSide ? TradeView{p()->Panel_find1, p()->GPCG} : TradeView{s()->Panel_find, s()->GPXS};
    }

    // GoogleTest builds a new fixture for each test, so both lists start empty in every case.
    QStringList ran;
    QStringList modals;
};

// Adds the KeyCase parameter to the fixture for the table-driven test below.
class Keys : public PageKeys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, KeyRunsItsHandler)
{
    const KeyCase c = GetParam();
    openActive();
    if (c.purchasePage) {
        openMode(true);
        // Without this, the list title could already equal the full-list title and an F6 load
        // would leave no "list:" part.
        chooseMenuItem(p()->POPCGJL, p()->jrcgjl);  // today's rows: a load of all of them shows
        // Panel cases open the panel through its button first; a "panel" part in the outcome then
        // means the panel is still shown after the key.
        if (c.panelOpen)
            clickButton(p()->Button_find);
        // Nothing clicked yet: edit and delete are disabled, the keys still reach them.
        EXPECT_FALSE(p()->Button_del->isEnabled());
        EXPECT_FALSE(p()->BtnEditRK->isEnabled());
    } else {
        openMode(false);
        chooseMenuItem(s()->POPXSJL, s()->jrxsjl);
        if (c.panelOpen)
            clickButton(s()->cButton_find);
        EXPECT_FALSE(s()->cButton_del->isEnabled());
        EXPECT_FALSE(s()->BtnEditCK->isEnabled());
    }
    // Cleared after setup, so the outcome is compared against what the key press itself produced.
    script->clear();
    // Taken after setup, so only a change made by the key shows up as "list:".
    const QString titleBefore = view(c.purchasePage).list->title();
    QWidget* w = control(c.purchasePage, c.control);
    // Stops this case when the control name is not found, rather than pressing a key into null.
    ASSERT_NE(w, nullptr);
    press(w, c.key, c.modifiers);
    // An empty expected string means no command, message, modal window, panel, lookup or list
    // change was seen.
    EXPECT_EQ(outcome(c.purchasePage, titleBefore), QString::fromUtf8(c.outcome));
}

// The name generator uses KeyCase::name, so each name must be unique and made only of letters,
// digits and underscores, as GoogleTest requires of test names.
INSTANTIATE_TEST_SUITE_P(
    Pages, Keys,
    ::testing::Values(
        // Purchase entry panel, list and buttons.
        KeyCase{"PurchaseF2", true, false, "Com_productClass", Qt::Key_F2, Qt::NoModifier, "msg:商品大类不能为空！"},
        KeyCase{"PurchaseShiftF2", true, false, "Edit_productcount", Qt::Key_F2, Qt::ShiftModifier,
                "msg:商品大类不能为空！"},
        KeyCase{"PurchaseF3DisabledDelete", true, false, "DBGridEh1", Qt::Key_F3, Qt::NoModifier,
                "msg:当前表记录为空。"},
        KeyCase{"PurchaseF4DisabledEdit", true, false, "memo_rk", Qt::Key_F4, Qt::NoModifier,
                "msg:请选择您要修改的记录。"},
        KeyCase{"PurchaseF5", true, false, "Com_Ghs", Qt::Key_F5, Qt::NoModifier, "panel"},
        KeyCase{"PurchaseF6", true, false, "Edit_Date", Qt::Key_F6, Qt::NoModifier, "list:全部采购进货记录合计"},
        KeyCase{"PurchaseF7", true, false, "Button_in", Qt::Key_F7, Qt::NoModifier, "run:btncghkClick"},
        KeyCase{"PurchaseF8", true, false, "Edit_sum", Qt::Key_F8, Qt::NoModifier, "run:MenuDREXECELClick"},
        KeyCase{"PurchaseF9", true, false, "Com_number", Qt::Key_F9, Qt::NoModifier, "run:cButton_spintClick"},
        KeyCase{"PurchaseF10", true, false, "Button_find", Qt::Key_F10, Qt::NoModifier, "run:N27Click"},
        KeyCase{"PurchaseF11", true, false, "Com_model", Qt::Key_F11, Qt::NoModifier, "lookup"},
        KeyCase{"PurchaseF12", true, false, "Com_jhr", Qt::Key_F12, Qt::NoModifier, "modal:新添供货商"},
        KeyCase{"PurchaseUnlistedKey", true, false, "Edit_productmoney", Qt::Key_F1, Qt::NoModifier, ""},
        KeyCase{"PurchaseEscInEntry", true, false, "Edit_sumYF", Qt::Key_Escape, Qt::NoModifier, ""},
        // Purchase query panel; its remark memo feeds the entry keys.
        KeyCase{"PurchasePanelF5", true, true, "But_find1", Qt::Key_F5, Qt::NoModifier, "list:查询结果合计"},
        KeyCase{"PurchasePanelF6", true, true, "Com_productClass1", Qt::Key_F6, Qt::NoModifier,
                "list:全部采购进货记录合计"},
        KeyCase{"PurchasePanelEsc", true, true, "DateEditFromJH", Qt::Key_Escape, Qt::NoModifier, ""},
        KeyCase{"PurchaseMemoF5", true, true, "BZCG", Qt::Key_F5, Qt::NoModifier, "panel"},
        KeyCase{"PurchaseMemoEsc", true, true, "BZCG", Qt::Key_Escape, Qt::NoModifier, "panel"},
        KeyCase{"PurchaseMemoF7", true, true, "BZCG", Qt::Key_F7, Qt::NoModifier, "run:btncghkClick|panel"},
        KeyCase{"PurchaseUnroutedDebtBox", true, true, "RBCGQK", Qt::Key_F5, Qt::NoModifier, "panel"},
        // Sales entry panel, list and buttons.
        KeyCase{"SalesF2", false, false, "Edit_productNumber", Qt::Key_F2, Qt::NoModifier, "msg:商品编码不能为空！"},
        KeyCase{"SalesF3DisabledDelete", false, false, "DBGridEh2", Qt::Key_F3, Qt::NoModifier,
                "msg:当前表记录为空。"},
        KeyCase{"SalesF4DisabledEdit", false, false, "CEdit_sumHJ", Qt::Key_F4, Qt::NoModifier,
                "msg:请选择您要修改的记录。"},
        KeyCase{"SalesF5", false, false, "Com_Kh", Qt::Key_F5, Qt::NoModifier, "panel"},
        KeyCase{"SalesF6", false, false, "memo_ck", Qt::Key_F6, Qt::NoModifier, "list:全部销售出货记录合计"},
        KeyCase{"SalesF7", false, false, "cButton_in", Qt::Key_F7, Qt::NoModifier, "run:btnhyhkClick"},
        KeyCase{"SalesF8", false, false, "Edit_productmodul", Qt::Key_F8, Qt::NoModifier, "run:MenuDREXECELClick"},
        KeyCase{"SalesF9", false, false, "cEdit_Date", Qt::Key_F9, Qt::NoModifier, "run:cButton_spintClick"},
        KeyCase{"SalesF10", false, false, "cButton_find", Qt::Key_F10, Qt::NoModifier, "run:N27Click"},
        KeyCase{"SalesF11", false, false, "CEdit_productcount", Qt::Key_F11, Qt::NoModifier,
                "msg:您尚未登记商品，是否先打开“采购进货”界面增加商品信息！"},
        KeyCase{"SalesF12", false, false, "Com_chr", Qt::Key_F12, Qt::NoModifier, "modal:新添客户"},
        KeyCase{"SalesAltF7", false, false, "CEdit_sum", Qt::Key_F7, Qt::AltModifier, "run:btnhyhkClick"},
        // Sales query panel.
        KeyCase{"SalesPanelF5", false, true, "But_find", Qt::Key_F5, Qt::NoModifier, "list:查询结果合计"},
        KeyCase{"SalesPanelF6", false, true, "Com_Kh1", Qt::Key_F6, Qt::NoModifier, "list:全部销售出货记录合计"},
        KeyCase{"SalesPanelEsc", false, true, "RBQK", Qt::Key_Escape, Qt::NoModifier, ""},
        KeyCase{"SalesMemoEsc", false, true, "BZXS", Qt::Key_Escape, Qt::NoModifier, "panel"},
        KeyCase{"SalesUnroutedKindRadio", false, true, "RGJCH", Qt::Key_F6, Qt::NoModifier, "panel"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// F5 in an entry field opens the panel with focus on its find button; F5 there queries, hides the
// panel and retitles the list; then the panel is reopened and Escape in one of its fields hides it
// and moves focus to the grid.
TEST_F(PageKeys, F5OpensTheSalesPanelThenQueriesAndEscClosesItOntoTheList)
{
    openActive();
    openMode(false);
    // keyClick sends the key straight to the field, whether or not it has focus.
    QTest::keyClick(s()->Edit_productNumber, Qt::Key_F5);
    EXPECT_FALSE(s()->Panel_find->isHidden());
    EXPECT_TRUE(s()->queryPanel->But_find->hasFocus());
    QTest::keyClick(s()->queryPanel->But_find, Qt::Key_F5);
    EXPECT_TRUE(s()->Panel_find->isHidden());
    EXPECT_EQ(s()->GPXS->title(), QStringLiteral("查询结果合计"));

    // The panel is opened again before Escape, because the query above hid it.
    QTest::keyClick(s()->Edit_productNumber, Qt::Key_F5);
    QTest::keyClick(s()->Com_product2, Qt::Key_Escape);
    EXPECT_TRUE(s()->Panel_find->isHidden());
    EXPECT_TRUE(s()->DBGridEh2->hasFocus());
}

// ---- Enter steps ----

struct EnterCase {
    const char* name;
    bool purchasePage;
    // Mode 2 opens the page in return mode, where the paid-amount field is hidden; the table's
    // cases for it expect Enter on the total to skip to the supplier or customer.
    int mode;  // 1 purchase or sale, 2 return
    const char* from;
    const char* to;  // nullptr: the focus stays
};

// Reuses the PageKeys helpers; ran and modals stay unused here.
class EnterSteps : public PageKeys {};

TEST_F(EnterSteps, EnterMovesAlongTheEntryFields)
{
    const EnterCase cases[] = {
        {"class to name", true, 1, "Com_productClass", "Com_product"},
        {"name to spec", true, 1, "Com_product", "Com_model"},
        {"spec to code", true, 1, "Com_model", "Com_number"},
        {"code to quantity", true, 1, "Com_number", "Edit_productcount"},
        {"quantity to price", true, 1, "Edit_productcount", "Edit_productmoney"},
        {"price to total", true, 1, "Edit_productmoney", "Edit_sum"},
        {"total to paid while it shows", true, 1, "Edit_sum", "Edit_sumYF"},
        {"total past the hidden paid amount", true, 2, "Edit_sum", "Com_Ghs"},
        {"paid to supplier", true, 1, "Edit_sumYF", "Com_Ghs"},
        {"supplier to date", true, 1, "Com_Ghs", "Edit_Date"},
        {"date to handler", true, 1, "Edit_Date", "Com_jhr"},
        {"handler to remark", true, 1, "Com_jhr", "memo_rk"},
        {"remark keeps Enter", true, 1, "memo_rk", nullptr},
        {"code straight to price", false, 1, "Edit_productNumber", "CEdit_productmoney"},
        {"spec to quantity", false, 1, "Edit_productmodul", "CEdit_productcount"},
        {"sales quantity to price", false, 1, "CEdit_productcount", "CEdit_productmoney"},
        {"sales price to total", false, 1, "CEdit_productmoney", "CEdit_sumHJ"},
        {"sales total to paid while it shows", false, 1, "CEdit_sumHJ", "CEdit_sum"},
        {"sales total past the hidden paid amount", false, 2, "CEdit_sumHJ", "Com_Kh"},
        {"sales paid to customer", false, 1, "CEdit_sum", "Com_Kh"},
        {"customer to date", false, 1, "Com_Kh", "cEdit_Date"},
        {"sales date to handler", false, 1, "cEdit_Date", "Com_chr"},
        {"sales handler to remark", false, 1, "Com_chr", "memo_ck"},
        {"sales remark keeps Enter", false, 1, "memo_ck", nullptr},
    };
    openActive();
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reopens its page in its own mode, so the focus and visibility left by the case
        // before do not carry over.
        if (c.purchasePage)
            c.mode == 1 ? openMode(true) : openMode(true, true);
        else
            c.mode == 1 ? openMode(false) : openMode(false, true);
        QWidget* from = control(c.purchasePage, c.from);
        from->setFocus();
        // If the field cannot take focus, the Return key would go elsewhere and the step would
        // prove nothing.
        ASSERT_TRUE(from->hasFocus());
        QTest::keyClick(from, Qt::Key_Return);
        // A null target means Enter must leave focus on the starting field, as in the two remark
        // memos.
        QWidget* expected = c.to ? control(c.purchasePage, c.to) : from;
        // On failure, names the widget that holds focus, or "nothing".
        EXPECT_TRUE(expected->hasFocus()) << "focus on "
                                          << (QApplication::focusWidget()
                                                  ? QApplication::focusWidget()->objectName().toStdString()
                                                  : std::string("nothing"));
    }
}

TEST_F(EnterSteps, AmountFieldsTakeDigitsAndPointsOnly)
{
    openActive();
    // Both sides are opened before the loop, which types into fields from both pages.
    openMode(false);
    openMode(true);
    script->clear();
    for (QLineEdit* e : {p()->Edit_productcount, p()->Edit_productmoney, p()->Edit_sum, p()->Edit_sumYF,
                         s()->CEdit_productcount, s()->CEdit_productmoney, s()->CEdit_sumHJ, s()->CEdit_sum}) {
        SCOPED_TRACE(e->objectName().toStdString());
        e->clear();
        // Each character is typed in turn: '1' and '2' stay, 'a' is refused, '.' and '5' stay, '-'
        // is refused, leaving "12.5".
        QTest::keyClicks(e, QStringLiteral("12a.5-"));
        EXPECT_EQ(e->text(), QStringLiteral("12.5"));
    }
    // A letter never reaches the amount check, so no message comes up.
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QLatin1Char('|')).toStdString();
}

}  // namespace
