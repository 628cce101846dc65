// The entry panels' hints: last price, stock count, the customer's debt lines,
// the type-ahead lists with the purchase cascade, and the code check, on a
// real database, through the panels' own handlers.
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>

#include <functional>
#include <optional>

#include "entry_fixture.h"
#include "tests/common/controls.h"
#include "platform/forms/skincontrols.h"

namespace {

// One stored purchase or sale of a product.
struct Movement {
    // nullptr stores SQL NULL, which differs from the empty string; the price cases treat both as
    // "no party".
    const char* party;  // nullptr: NULL
    const char* date;
    std::optional<double> price;  // nullopt: NULL
    // A negative quantity stores a return; the price cases expect returns never to give a price.
    double quantity = 1;
    const char* spec = "规";
};

class Hints : public EntryTest {
protected:
    PurchasePage* p() const { return purchase(); }
    SalesPage* s() const { return sales(); }

    // The movement into ypRk (purchase) or ypck, of class 类, name 品.
    void store(bool purchaseTable, const QString& code, const Movement& m, const QString& productClass = "类",
               const QString& product = "品")
    {
        // Writes only the columns the hints read. Total, paid and debt are 0 and the handler is
        // fixed, so these rows add nothing to any customer's debt.
        const QString sql =
            purchaseTable
                ? QStringLiteral("insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库单价,入库数量,合计,已付金额,"
                                 "欠款金额,供货商,入库人,入库日期) values (?,?,?,?,?,?,0,0,0,?,'超级用户',?)")
                : QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,已付金额,"
                                 "欠款金额,客户,出库人,出库日期) values (?,?,?,?,?,?,0,0,0,?,'超级用户',?)");
        // A missing price or party becomes a null QVariant, so the column is NULL, not an empty
        // text.
        Frmdataconn->adoConn.execute(sql, {productClass, product, QString::fromUtf8(m.spec), code,
                                           m.price ? QVariant(*m.price) : QVariant(), m.quantity,
                                           m.party ? QVariant(QString::fromUtf8(m.party)) : QVariant(), QString::fromUtf8(m.date)});
    }
    void supplier(const QString& name) { party(name, 2); }
    void customer(const QString& name) { party(name, 1); }
    // Peotype is written as text: 2 for a supplier, 1 for a customer.
    void party(const QString& name, int type)
    {
        Frmdataconn->adoConn.execute(QStringLiteral("insert into KhGHS (Peocode,Peotype) values (?,?)"),
                                     {name, QString::number(type)});
    }
    // The page opened by its toolbar button, the focus on the list: no entry
    // box entered yet.
    void openPurchase()
    {
        open();
        openMode(true);
        enterEdit(p()->DBGridEh1);
        // The script is cleared, so later checks of shown messages see only what follows the page
        // opening.
        script->clear();
    }
    void openSales()
    {
        open();
        openMode(false);
        enterEdit(s()->DBGridEh2);
        script->clear();
    }
    // True only when the label's text colour is exactly pure red.
    bool red(const QLabel* label) const { return label->palette().color(QPalette::WindowText) == QColor(Qt::red); }
    // A shown, active main window on the purchase or the sales page.
    bool showActive()
    {
        Frm_shopmanage->resize(1200, 800);
        Frm_shopmanage->show();
        Frm_shopmanage->activateWindow();
        // Returns false if the window never becomes active; callers assert on it because typed
        // input and focus checks need an active window.
        return QTest::qWaitForWindowActive(Frm_shopmanage);
    }
};

// Sent where an input method sends typed Chinese text: the focus object.
void commitText(const QString& text)
{
    QObject* target = QGuiApplication::focusObject();
    // ASSERT_NE in a void helper returns from it on failure, so nothing is sent to a null target.
    ASSERT_NE(target, nullptr);
    // An input method event that carries only a commit string reaches the box as finished typed
    // text, not as a program setText.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(target, &commit);
}

// ---------------------------------------------------------------- last price

// What the user does to the panel before the price box is read.
enum class Trigger {
    Spec,   // party, code, then a new spec: the product variant of the spec change
    Code,   // party and spec, then the code: the product variant of the code change
    Party,  // code and spec, then the party: the party variant
};

struct PriceCase {
    const char* name;
    std::vector<Movement> rows;
    Trigger trigger;
    const char* party;
    const char* spec;
    const char* box;  // the price box before the trigger
    const char* purchaseWants;
    const char* salesWants;
};

// X's row is older than Y's, so Y's 12 is anyone's latest price and X's own price is 10.
const std::vector<Movement> kXY = {{"X", "2014-06-01", 10}, {"Y", "2014-06-05", 12}};

// Takes the first list by value, so kXY itself stays unchanged.
std::vector<Movement> plus(std::vector<Movement> rows, const std::vector<Movement>& more)
{
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// Each case gets its own code by position (P1, P2, …), so no case's rows can reach another case's
// lookup. In the first case " X " still finds X's price, so spaces around the party do not matter.
// In the last case a box holding "0.0" keeps it, while only "0" or an empty box takes a looked-up
// price.
const PriceCase kPriceCases[] = {
    {"own party's price", kXY, Trigger::Spec, " X ", "规", "", "10", "10"},
    {"unknown party: anyone's latest", kXY, Trigger::Spec, "Z", "规", "", "12", "12"},
    {"unknown party: the latest without a party wins", plus(kXY, {{"", "2014-06-02", 11}, {"", "2014-05-01", 9}}),
     Trigger::Spec, "Z", "规", "", "11", "11"},
    {"a missing party is no party", plus(kXY, {{nullptr, "2014-06-02", 11}}), Trigger::Spec, "Z", "规", "", "11", "11"},
    {"the party's name compares without case", {{"ABC", "2014-06-01", 10}, {"Y", "2014-06-05", 12}}, Trigger::Spec,
     "abc", "规", "", "10", "10"},
    {"returns never give a price", plus(kXY, {{"X", "2014-06-10", 99, -1}}), Trigger::Spec, "X", "规", "", "10", "10"},
    {"one day: the row entered last", {{"X", "2014-06-01", 10}, {"X", "2014-06-01", 13}}, Trigger::Spec, "X", "规", "",
     "13", "13"},
    {"other specs do not count", plus(kXY, {{"X", "2014-06-09", 50, 1, "大"}}), Trigger::Spec, "X", "规", "", "10",
     "10"},
    {"nothing found: purchase keeps the box, sales empties it", kXY, Trigger::Spec, "X", "无", "7", "7", ""},
    {"a NULL price is no price", {{"X", "2014-06-01", 10}, {"X", "2014-06-05", std::nullopt}}, Trigger::Spec, "X",
     "规", "7", "7", ""},
    {"by code: own price", kXY, Trigger::Code, "X", "规", "7", "10", "10"},
    {"by code: anyone's", kXY, Trigger::Code, "Z", "规", "7", "12", "12"},
    {"party: own price replaces the box", kXY, Trigger::Party, "X", "规", "15", "10", "10"},
    {"party: another's price leaves a price in the box", kXY, Trigger::Party, "Z", "规", "15", "15", "15"},
    {"party: a 0 box takes anyone's", kXY, Trigger::Party, "Z", "规", "0", "12", "12"},
    {"party: an empty box takes the one without a party", plus(kXY, {{"", "2014-06-02", 11}}), Trigger::Party, "Z",
     "规", "", "11", "11"},
    {"party: a 0.0 box is a price", kXY, Trigger::Party, "Z", "规", "0.0", "0.0", "0.0"},
};

// All rows are stored first, in both tables. Then, for each case, the panel is cleared and the
// boxes are set in the trigger's order; the last box set fires the lookup the case checks.
TEST_F(Hints, LastPriceRules)
{
    int n = 0;
    for (const PriceCase& c : kPriceCases) {
        const QString code = QStringLiteral("P%1").arg(++n);
        for (const Movement& m : c.rows) {
            store(true, code, m);
            store(false, code, m);
        }
    }
    // Both pages are opened once before the loop, and every case reuses them.
    open();
    openMode(true);
    openMode(false);
    // The counter starts over, so each case reads the code its rows were stored under.
    n = 0;
    for (const PriceCase& c : kPriceCases) {
        const QString code = QStringLiteral("P%1").arg(++n);
        const QString party = QString::fromUtf8(c.party);
        const QString spec = QString::fromUtf8(c.spec);
        const QString box = QString::fromUtf8(c.box);

        p()->cgsheetinit();  // every box empty
        switch (c.trigger) {
        case Trigger::Spec:
            p()->Com_Ghs->setText(party);
            p()->Com_number->setText(code);
            // The price box is set before the spec, so the spec change's lookup alone decides what
            // the box ends with.
            p()->Edit_productmoney->setText(box);
            p()->Com_model->setText(spec);
            break;
        case Trigger::Code:
            p()->Com_Ghs->setText(party);
            p()->Com_model->setText(spec);
            p()->Edit_productmoney->setText(box);
            p()->Com_number->setText(code);
            break;
        case Trigger::Party:
            p()->Com_model->setText(spec);
            p()->Com_number->setText(code);
            p()->Edit_productmoney->setText(box);
            p()->Com_Ghs->setText(party);
            break;
        }
        EXPECT_EQ(p()->Edit_productmoney->text(), QString::fromUtf8(c.purchaseWants)) << "purchase: " << c.name;

        s()->xssheetinit();
        switch (c.trigger) {
        case Trigger::Spec:
            s()->Com_Kh->setText(party);
            s()->Edit_productNumber->setText(code);
            // Setting the code has already picked a spec, so the spec is emptied and set again
            // after the box; only then does the spec change fire the lookup.
            s()->Edit_productmodul->setText(QString());
            s()->CEdit_productmoney->setText(box);
            s()->Edit_productmodul->setText(spec);
            break;
        case Trigger::Code:
            // The code's lookup empties the box and picks the code's first spec.
            s()->Com_Kh->setText(party);
            s()->Edit_productNumber->setText(code);
            // An ASSERT here ends the whole test, not just this case, when the code's first spec
            // is not the one the case expects.
            ASSERT_EQ(s()->Edit_productmodul->text(), spec) << c.name;
            break;
        case Trigger::Party:
            s()->Edit_productNumber->setText(code);
            ASSERT_EQ(s()->Edit_productmodul->text(), spec) << c.name;
            s()->CEdit_productmoney->setText(box);
            s()->Com_Kh->setText(party);
            break;
        }
        EXPECT_EQ(s()->CEdit_productmoney->text(), QString::fromUtf8(c.salesWants)) << "sales: " << c.name;
    }
    // No case may raise an error, even those where no price is found.
    EXPECT_FALSE(errorShown());
}

TEST_F(Hints, APriceFromAHintRunsTheAmounts)
{
    store(true, "C1", {"X", "2014-06-01", 2.5});
    openPurchase();
    // The quantity is typed first, so the price the hint writes later is the only change that can
    // run the amounts.
    p()->Edit_productcount->setText(QStringLiteral("4"));
    p()->Com_model->setText(QStringLiteral("规"));
    p()->Com_number->setText(QStringLiteral("C1"));
    EXPECT_EQ(p()->Edit_productmoney->text(), QStringLiteral("2.5"));
    // 2.5 × 4 gives the total 10, and the paid box follows it to 10, as if the price had been
    // typed.
    EXPECT_EQ(p()->Edit_sum->text(), QStringLiteral("10"));
    EXPECT_EQ(p()->Edit_sumYF->text(), QStringLiteral("10"));
}

// The hints run while a row loads; what the row stores is what the panel shows.
TEST_F(Hints, RowClickShowsTheStoredRowWhateverThePartysLastPrice)
{
    for (bool purchaseTable : {true, false}) {
        // Each pass adds B's price 30 to that side's table and an A row at price 40 to the
        // purchase table.
        store(purchaseTable, "C1", {"B", "2014-06-10", 30});  // B's latest price, after the row below
        store(true, "C1", {"A", "2014-06-11", 40});
    }
    // Each stored row has quantity 2, price 12.5, paid 5 and debt 20; its total reads as 25 in the
    // panel.
    const qint64 rowIds[] = {
        insertRow(true, QStringLiteral("B"), 2, 12.5, 5, 20, QStringLiteral("2014-06-03"), QStringLiteral("b")),
        insertRow(false, QStringLiteral("B"), 2, 12.5, 5, 20, QStringLiteral("2014-06-03"), QStringLiteral("b")),
    };
    open();
    for (bool purchaseTable : {true, false}) {
        purchaseTable ? openMode(true) : openMode(false);
        QLineEdit* price = purchaseTable ? p()->Edit_productmoney : s()->CEdit_productmoney;
        QLineEdit* total = purchaseTable ? p()->Edit_sum : s()->CEdit_sumHJ;
        QLineEdit* paid = purchaseTable ? p()->Edit_sumYF : s()->CEdit_sum;
        QLabel* debt = purchaseTable ? p()->cgqkje : s()->edqkje;
        forms::SkinComboBox* partyBox = purchaseTable ? p()->Com_Ghs : s()->Com_Kh;
        // A is put in the party box first, so loading the row must replace it with B, and A's
        // later price 40 must not replace the stored 12.5.
        partyBox->setText(QStringLiteral("A"));
        clickRow(purchaseTable, rowIds[purchaseTable ? 0 : 1]);
        EXPECT_EQ(QStringList({price->text(), total->text(), paid->text(), debt->text(), partyBox->text()}),
                  QStringList({"12.5", "25", "5", "20", "B"}))
            << purchaseTable;
    }
    EXPECT_FALSE(errorShown());
}

// ---------------------------------------------------------------- stock count

TEST_F(Hints, StockCountByCodeAndSpec)
{
    struct Case {
        const char* code;
        const char* spec;
        const char* label;
        bool red;
    };
    // K1 大: bought 10, sold 2.5 and a return of 1; K1 小: bought 3, sold 3;
    // K2: bought 1, sold 4 (oversold).
    store(true, "K1", {"X", "2014-06-01", 5, 10, "大"});
    store(false, "K1", {"c", "2014-06-02", 8, 2.5, "大"});
    store(false, "K1", {"c", "2014-06-03", 8, -1, "大"});
    store(true, "K1", {"X", "2014-06-01", 5, 3, "小"});
    store(false, "K1", {"c", "2014-06-02", 8, 3, "小"});
    store(true, "K2", {"X", "2014-06-01", 5, 1, "大"});
    store(false, "K2", {"c", "2014-06-02", 8, 4, "大"});
    // Stock is bought minus sold, and a sold return (quantity -1) adds back: K1 大 is 10 − 2.5 + 1
    // = 8.5; K1 小 is 3 − 3 = 0 and K2 is 1 − 4 = −3, both red, so the label turns red at zero or
    // below.
    const Case cases[] = {
        {"K1", "大", "库存数:   8.5", false},
        {"K1", "小", "库存数:   0", true},
        {"k1", "小", "库存数:   0", true},  // codes compare without case
        {"K2", "大", "库存数:   -3", true},
    };
    open();
    for (const Case& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        const QString spec = QString::fromUtf8(c.spec);
        openMode(true);
        // Class and product are filled because the purchase label is only looked up with a product
        // name present, as the end of this test shows.
        p()->Com_productClass->setText(QStringLiteral("类"));
        p()->Com_product->setText(QStringLiteral("品"));
        p()->Com_model->setText(spec);
        p()->Com_number->setText(code);
        EXPECT_EQ(p()->labkccg->text(), QString::fromUtf8(c.label)) << "purchase " << c.code << c.spec;
        EXPECT_EQ(red(p()->labkccg), c.red) << "purchase " << c.code << c.spec;

        openMode(false);
        s()->Edit_productNumber->setText(code);
        // The sales side picks the spec by its index in the list that the code lookup filled.
        s()->Edit_productmodul->setItemIndex(s()->Edit_productmodul->items().indexOf(spec));
        EXPECT_EQ(s()->Labkc->text(), QString::fromUtf8(c.label)) << "sales " << c.code << c.spec;
        EXPECT_EQ(red(s()->Labkc), c.red) << "sales " << c.code << c.spec;
    }

    // A product not known: the purchase label empties, the sales label shows its hint.
    p()->Com_number->setText(QStringLiteral("K9"));
    EXPECT_TRUE(p()->labkccg->text().isEmpty());
    s()->Edit_productNumber->setText(QStringLiteral("K9"));
    EXPECT_EQ(s()->Labkc->text(), QStringLiteral("输入商品编码自动显示库存数"));
    // Without a product name the purchase label is not looked up.
    p()->Com_number->setText(QStringLiteral("K2"));
    ASSERT_EQ(p()->labkccg->text(), QStringLiteral("库存数:   -3"));
    p()->Com_product->setText(QString());
    // With the product emptied, K1 is not looked up, and the label keeps K2's −3.
    p()->Com_number->setText(QStringLiteral("K1"));
    EXPECT_EQ(p()->labkccg->text(), QStringLiteral("库存数:   -3"));
    EXPECT_FALSE(errorShown());
}

// ---------------------------------------------------------------- customer debt

TEST_F(Hints, CustomerDebtLinesAsTheCustomerIsTyped)
{
    struct Case {
        const char* customer;
        std::vector<double> debts;
        const char* lines;
    };
    // 100 and −30 show the net 70 with a sales line of 100 and a return line of −30; only positive
    // debts give the total line alone. Residues that cancel in floating point show nothing.
    // 0.00004 counts as zero while 0.0001 shows. The −1e-9 return is too small to bring the
    // breakdown lines. A net credit (50 − 80) shows nothing.
    const Case cases[] = {
        {"欠", {100, -30}, "该客户累计欠款:70\n其中销售出货欠款:100;\n销售退货抵消欠款-30"},
        {"只欠", {30, 0.5}, "该客户累计欠款:30.5"},
        {"残差", {0.1, 0.2, -0.3}, ""},
        {"近零", {0.00004}, ""},
        {"一毫", {0.0001}, "该客户累计欠款:0.0001"},
        {"退残", {100, 1e-9, -1e-9}, "该客户累计欠款:100"},
        {"退多", {50, -80}, ""},
    };
    for (const Case& c : cases)
        for (double d : c.debts)
            insertRow(false, QString::fromUtf8(c.customer), d < 0 ? -1 : 1, 100, 100 - d, d);
    open();
    openMode(false);
    for (const Case& c : cases) {
        s()->Com_Kh->setText(QString::fromUtf8(c.customer));
        EXPECT_EQ(s()->Labkhqkje->text(), QString::fromUtf8(c.lines)) << c.customer;
        // The customer box's text turns red exactly when debt lines are shown.
        const bool red = s()->Com_Kh->palette().color(QPalette::Text) == QColor(Qt::red);
        EXPECT_EQ(red, *c.lines != '\0') << c.customer;
    }
    // An empty customer clears the debt lines.
    s()->Com_Kh->setText(QString());
    EXPECT_TRUE(s()->Labkhqkje->text().isEmpty());
    EXPECT_FALSE(errorShown());
}

// ---------------------------------------------------------------- type-ahead and cascade

TEST_F(Hints, TypingAClassListsItsMatchesAndKeepsTheFocus)
{
    // Two of the three classes start with the character typed below, so the first keystroke leaves
    // two matches and the second leaves one.
    store(true, "D1", {"X", "2014-06-01", 2000, 3, "42寸"}, "电器", "电视");
    store(true, "D2", {"X", "2014-06-01", 2500, 1, "50寸"}, "电器", "电视");
    store(true, "D3", {"X", "2014-06-01", 800, 1, "单门"}, "电器", "冰箱");
    store(true, "N1", {"X", "2014-06-01", 4000, 1, "i5"}, "电脑", "笔记本");
    store(true, "F1", {"X", "2014-06-01", 300, 1, "大"}, "家具", "桌子");
    open();
    // The window must be shown and active, because commitText sends to whichever object has the
    // focus.
    ASSERT_TRUE(showActive());
    openMode(true);
    forms::SkinComboBox* cls = p()->Com_productClass;
    cls->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(cls->hasFocus());
    // Entering the box by focus sets classentered, the flag under which text changes search.
    ASSERT_TRUE(state(true).classentered);

    // One character narrows the class list to the two classes that contain it, sorted, and drops
    // the list down while the box and the window keep the focus.
    commitText(QStringLiteral("电"));
    EXPECT_EQ(cls->text(), QStringLiteral("电"));
    EXPECT_EQ(cls->items().toList(), (QStringList{"电脑", "电器"}));
    EXPECT_TRUE(cls->droppedDown());
    // Queued events are processed before the focus is checked, so a focus change the drop-down
    // might cause later would be caught.
    QCoreApplication::processEvents();
    EXPECT_TRUE(cls->hasFocus());
    EXPECT_EQ(QGuiApplication::focusWindow(), Frm_shopmanage->windowHandle());
    EXPECT_TRUE(p()->Com_product->text().isEmpty());

    // Typed on through the window, as the keyboard does.
    commitText(QStringLiteral("器"));
    EXPECT_EQ(cls->text(), QStringLiteral("电器"));
    EXPECT_FALSE(cls->droppedDown());
    EXPECT_EQ(cls->items().toList(), QStringList{"电器"});
    EXPECT_EQ(p()->Com_product->items().toList(), (QStringList{"冰箱", "电视"}));
    EXPECT_EQ(p()->Com_product->text(), QStringLiteral("冰箱"));
    EXPECT_EQ(p()->Com_model->text(), QStringLiteral("单门"));
    EXPECT_EQ(p()->Com_number->text(), QStringLiteral("D3"));
    EXPECT_EQ(p()->Edit_productmoney->text(), QStringLiteral("800"));
    EXPECT_EQ(p()->labkccg->text(), QStringLiteral("库存数:   1"));
    EXPECT_TRUE(cls->hasFocus());

    // A class that matches nothing closes the list and keeps its items.
    commitText(QStringLiteral("x"));
    EXPECT_FALSE(cls->droppedDown());
    EXPECT_EQ(cls->items().toList(), QStringList{"电器"});
    EXPECT_TRUE(p()->Com_product->text().isEmpty());
    EXPECT_TRUE(p()->Com_number->text().isEmpty());
    // Opened now, the list is the full one: the type-ahead left drop-ok set.
    cls->setDroppedDown(true);
    EXPECT_EQ(cls->items().toList(), (QStringList{"电脑", "电器", "家具"}));
    cls->setDroppedDown(false);

    // A pick of a name runs its click: specs, codes, price and stock follow.
    QTest::keyClick(cls->lineEdit(), Qt::Key_Backspace);
    ASSERT_EQ(cls->text(), QStringLiteral("电器"));
    // Index 1 of the sorted products brings that product's two specs, the first spec's code D1,
    // price 2000 and stock 3.
    p()->Com_product->setItemIndex(1);
    EXPECT_EQ(p()->Com_product->text(), QStringLiteral("电视"));
    EXPECT_EQ(p()->Com_model->items().toList(), (QStringList{"42寸", "50寸"}));
    EXPECT_EQ(p()->Com_number->text(), QStringLiteral("D1"));
    EXPECT_EQ(p()->Edit_productmoney->text(), QStringLiteral("2000"));
    EXPECT_EQ(p()->labkccg->text(), QStringLiteral("库存数:   3"));
    // Picking the second spec moves the code to D2 and the price to 2500.
    p()->Com_model->setItemIndex(1);
    EXPECT_EQ(p()->Com_number->text(), QStringLiteral("D2"));
    EXPECT_EQ(p()->Edit_productmoney->text(), QStringLiteral("2500"));
    EXPECT_FALSE(errorShown());
}

TEST_F(Hints, ATextSetByTheProgramDoesNotSearchButClearsAndHints)
{
    store(true, "D1", {"X", "2014-06-01", 2000, 3, "42寸"}, "电器", "电视");
    store(true, "N1", {"X", "2014-06-01", 4000, 1, "i5"}, "电脑", "笔记本");
    openPurchase();
    // openPurchase leaves the focus on the grid, so classentered is off and the setText calls
    // below act as program text.
    ASSERT_FALSE(state(true).classentered);
    const QStringList classes = p()->Com_productClass->items().toList();
    p()->Com_product->setText(QStringLiteral("旧"));
    p()->Com_number->setText(QStringLiteral("旧"));
    p()->Com_productClass->setText(QStringLiteral("电器"));
    // The class list is not searched; the lower boxes are still emptied, the product list is
    // cleared, and classdropok stays off.
    EXPECT_EQ(p()->Com_productClass->items().toList(), classes);
    EXPECT_TRUE(p()->Com_product->text().isEmpty());
    EXPECT_TRUE(p()->Com_number->text().isEmpty());
    EXPECT_EQ(p()->Com_product->items().count(), 0);
    EXPECT_FALSE(p()->Com_productClass->droppedDown());
    EXPECT_FALSE(state(true).classdropok);
    // Opened now, the list keeps its items until a click or a typed change.
    p()->Com_productClass->items().clear();
    p()->Com_productClass->items().add(QStringLiteral("电器"));
    p()->Com_productClass->setDroppedDown(true);
    EXPECT_EQ(p()->Com_productClass->items().toList(), QStringList{"电器"});
    p()->Com_productClass->setDroppedDown(false);

    // Name, spec and code as a lookup window writes them: price and stock follow.
    p()->Com_product->setText(QStringLiteral("电视"));
    p()->Com_model->setText(QStringLiteral("42寸"));
    p()->Com_number->setText(QStringLiteral("D1"));
    // Although the class list did not search, the program-set code still brings its price and
    // stock.
    EXPECT_EQ(p()->Edit_productmoney->text(), QStringLiteral("2000"));
    EXPECT_EQ(p()->labkccg->text(), QStringLiteral("库存数:   3"));
    EXPECT_FALSE(errorShown());
}

TEST_F(Hints, PartyListsNarrowAndRefill)
{
    // Stored out of order: the combos sort their lists themselves.
    for (const char* name : {"carol", "bob2", "alice", "bob1"})
        supplier(QString::fromUtf8(name));
    // Both kinds of party are stored out of sorted order.
    for (const char* name : {"zed", "mia", "amy"})
        customer(QString::fromUtf8(name));
    open();
    struct Side {
        const char* name;
        forms::SkinComboBox* box;
        std::function<void()> show;
        std::function<void()> enter;
        // Points at the TradeState flag that records a narrowed list for this box; it is read
        // through state(true) for the supplier and state(false) for the customer.
        bool TradeState::*dropOk;
        QStringList all;
        QString typed;
        QStringList matches;
    };
    const Side sides[] = {
        {"supplier", p()->Com_Ghs, [this] { openMode(true); }, [this] { enterEdit(p()->Com_Ghs); },
         &TradeState::ghsclicked, {"alice", "bob1", "bob2", "carol"}, "bob", {"bob1", "bob2"}},
        {"customer", s()->Com_Kh, [this] { openMode(false); }, [this] { enterEdit(s()->Com_Kh); },
         &TradeState::khclicked, {"amy", "mia", "zed"}, "m", {"amy", "mia"}},
    };
    for (const Side& side : sides) {
        side.show();
        EXPECT_TRUE(side.box->sorted()) << side.name;
        side.enter();
        side.box->setText(side.typed);
        EXPECT_EQ(side.box->items().toList(), side.matches) << side.name;
        // After narrowing, the flag is set, so the next opening refills the list.
        EXPECT_TRUE(state(side.box == p()->Com_Ghs).*side.dropOk) << side.name;
        // An exact name closes the list.
        side.box->setText(side.matches.first());
        EXPECT_EQ(side.box->items().toList(), QStringList{side.matches.first()}) << side.name;
        EXPECT_FALSE(side.box->droppedDown()) << side.name;
        // Opening the list now shows every party again.
        side.box->setDroppedDown(true);
        EXPECT_EQ(side.box->items().toList(), side.all) << side.name;
        side.box->setDroppedDown(false);
        // Emptied while focused: every party, closed, no refill on the next opening.
        side.box->setText(side.typed);
        side.box->setText(QString());
        EXPECT_EQ(side.box->items().toList(), side.all) << side.name;
        EXPECT_FALSE(side.box->droppedDown()) << side.name;
        EXPECT_FALSE(state(side.box == p()->Com_Ghs).*side.dropOk) << side.name;
    }
    EXPECT_FALSE(errorShown());
}

// Each list box through its own events, as the user meets them: typed in, it
// narrows its list; left, a text the program sets there searches nothing; a
// pick of the text it already holds runs only the pick (the next level
// fills, or for a party the list may refill); opened next, it lists all.
TEST_F(Hints, EachListBoxNarrowsStopsSearchingWhenLeftAndRefillsAfterAPick)
{
    // Each level has two values starting with the letter typed below and a third that does not:
    // classes ca, cb, x; products of ca na, nb, y; specs of ca/na sa, sb, z. K1 is the first code
    // under ca/na/sa.
    store(true, "K1", {"pa", "2014-06-01", 5, 1, "sa"}, "ca", "na");
    store(true, "K2", {"pa", "2014-06-01", 5, 1, "sb"}, "ca", "na");
    store(true, "K3", {"pa", "2014-06-01", 5, 1, "z"}, "ca", "na");
    store(true, "K4", {"pa", "2014-06-01", 5, 1, "sa"}, "ca", "nb");
    store(true, "K5", {"pa", "2014-06-01", 5, 1, "sa"}, "ca", "y");
    store(true, "K6", {"pa", "2014-06-01", 5, 1, "sa"}, "cb", "na");
    store(true, "K7", {"pa", "2014-06-01", 5, 1, "sa"}, "x", "na");
    for (const char* name : {"pa", "pb", "q"}) {
        supplier(QString::fromLatin1(name));
        customer(QString::fromLatin1(name));
    }
    struct Case {
        const char* box;
        bool purchaseSide;
        // prepare runs with the focus outside the box, so the levels above are set as program
        // text.
        std::function<void()> prepare;  // the levels above, set by the program
        QStringList narrowed;            // after typing "typed"
        QStringList all;
        std::function<QString()> next;  // what the pick fills, or nothing
        const char* filled;
    };
    auto empty = [] {};
    const Case cases[] = {
        {"Com_productClass", true, empty, {"ca", "cb"}, {"ca", "cb", "x"},
         [this] { return p()->Com_product->text(); }, "na"},
        {"Com_product", true, [this] { p()->Com_productClass->setText(QStringLiteral("ca")); }, {"na", "nb"},
         {"na", "nb", "y"}, [this] { return p()->Com_model->text(); }, "sa"},
        {"Com_model", true,
         [this] {
             p()->Com_productClass->setText(QStringLiteral("ca"));
             p()->Com_product->setText(QStringLiteral("na"));
         },
         {"sa", "sb"}, {"sa", "sb", "z"}, [this] { return p()->Com_number->text(); }, "K1"},
        {"Com_Ghs", true, empty, {"pa", "pb"}, {"pa", "pb", "q"}, {}, ""},
        {"Com_Kh", false, empty, {"pa", "pb"}, {"pa", "pb", "q"}, {}, ""},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        openMode(c.purchaseSide);
        // The static_cast gives both branches of the conditional the type QWidget*.
        QWidget* page = c.purchaseSide ? static_cast<QWidget*>(p()) : s();
        QWidget* elsewhere = c.purchaseSide ? static_cast<QWidget*>(p()->DBGridEh1) : s()->DBGridEh2;
        auto* box = control<forms::SkinComboBox>(page, QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        // Focus goes elsewhere first, so prepare's setText calls do not search.
        enterEdit(elsewhere);
        c.prepare();
        const QString first = c.narrowed.first();
        // Typing the first letter narrows the box, e.g. "c" leaves ca and cb in the class list.
        typeText(box, first.left(1));
        EXPECT_EQ(box->items().toList(), c.narrowed);
        leaveEdit(box, elsewhere);
        // Set after the box was left, this exact text must not search, so the list stays at the
        // two narrowed items.
        box->setText(first);  // by the program
        EXPECT_EQ(box->items().toList(), c.narrowed) << "searched after it was left";
        // Picking the text the box already holds runs only the pick and fills the next level, e.g.
        // class ca brings product na.
        pickComboItem(box, first);
        if (c.next) {
            EXPECT_EQ(c.next(), QString::fromLatin1(c.filled));
        }
        pickComboItem(box, first);  // opened again: the whole list
        EXPECT_EQ(box->items().toList(), c.all);
        // Leaving the box lets the next case enter a box afresh.
        leaveEdit(box, elsewhere);
    }
    EXPECT_FALSE(errorShown());
}

TEST_F(Hints, AfterAnAddTheSupplierListHoldsEverySupplier)
{
    for (const char* name : {"beta", "alpha"})
        supplier(QString::fromUtf8(name));
    openPurchase();
    EntryInput in;
    // "ab" is not a stored supplier, so the add also records it as a new supplier.
    in.party = QStringLiteral("ab");
    fillPurchase(in);
    add(true);
    ASSERT_EQ(lastShown(), QStringLiteral("进货登记成功！"));
    EXPECT_TRUE(p()->Com_Ghs->text().isEmpty());
    // After the add, the supplier box is empty and closed, and its list holds the new supplier
    // among the stored ones, sorted.
    EXPECT_EQ(p()->Com_Ghs->items().toList(), (QStringList{"ab", "alpha", "beta"}));
    EXPECT_FALSE(p()->Com_Ghs->droppedDown());
}

// Quotes and wildcards typed into any combo are plain characters of its text.
TEST_F(Hints, QuotesAndWildcardsAreOnlyCharacters)
{
    // "axb" would match "_" if it were a wildcard, and "100%" with "%" would match every name;
    // each case expects only the literal match.
    for (const char* name : {"o'neil", "100%", "a_b", "axb", "a\\b"}) {
        supplier(QString::fromUtf8(name));
        customer(QString::fromUtf8(name));
    }
    // Four classes share one product name, then two specs with a quote and a percent sign are
    // added under o'cls/o'name.
    for (const char* cls : {"o'cls", "p%c", "q_c", "qxc"})
        store(true, "Q", {"X", "2014-06-01", 5}, QString::fromUtf8(cls), "o'name");
    store(true, "Q", {"X", "2014-06-01", 5, 1, "s'1"}, "o'cls", "o'name");
    store(true, "Q", {"X", "2014-06-01", 5, 1, "s%1"}, "o'cls", "o'name");
    open();
    struct Case {
        const char* combo;
        std::function<forms::SkinComboBox*()> box;
        std::function<void()> prepare;  // page, focus flag and upper levels
        const char* typed;
        QStringList matches;
    };
    auto purchasePage = [this] { openMode(true); };
    const std::vector<Case> cases = {
        {"Com_Ghs", [this] { return p()->Com_Ghs; }, [&] { purchasePage(); enterEdit(p()->Com_Ghs); }, "'", {"o'neil"}},
        {"Com_Ghs", [this] { return p()->Com_Ghs; }, [&] { purchasePage(); enterEdit(p()->Com_Ghs); }, "%", {"100%"}},
        {"Com_Ghs", [this] { return p()->Com_Ghs; }, [&] { purchasePage(); enterEdit(p()->Com_Ghs); }, "_", {"a_b"}},
        {"Com_Ghs", [this] { return p()->Com_Ghs; }, [&] { purchasePage(); enterEdit(p()->Com_Ghs); }, "\\", {"a\\b"}},
        {"Com_Kh", [this] { return s()->Com_Kh; }, [this] { openMode(false); enterEdit(s()->Com_Kh); }, "'",
         {"o'neil"}},
        {"Com_Kh", [this] { return s()->Com_Kh; }, [this] { openMode(false); enterEdit(s()->Com_Kh); }, "_",
         {"a_b"}},
        {"Com_productClass", [this] { return p()->Com_productClass; },
         [&] { purchasePage(); enterEdit(p()->Com_productClass); }, "'", {"o'cls"}},
        {"Com_productClass", [this] { return p()->Com_productClass; },
         [&] { purchasePage(); enterEdit(p()->Com_productClass); }, "_", {"q_c"}},
        {"Com_productClass", [this] { return p()->Com_productClass; },
         [&] { purchasePage(); enterEdit(p()->Com_productClass); }, "%", {"p%c"}},
        {"Com_product", [this] { return p()->Com_product; },
         [&] {
             purchasePage();
             p()->Com_productClass->setText(QStringLiteral("o'cls"));
             enterEdit(p()->Com_product);
         },
         "'", {"o'name"}},
        {"Com_model", [this] { return p()->Com_model; },
         [&] {
             purchasePage();
             p()->Com_productClass->setText(QStringLiteral("o'cls"));
             p()->Com_product->setText(QStringLiteral("o'name"));
             enterEdit(p()->Com_model);
         },
         "%", {"s%1"}},
    };
    for (const Case& c : cases) {
        c.prepare();
        // The box was entered in prepare, so this setText acts as typing and searches.
        c.box()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(c.box()->items().toList(), c.matches) << c.combo << " " << c.typed;
        c.box()->setText(QString());
        // Out of the box, so the next case enters afresh.
        leaveEdit(c.box(), c.box() == s()->Com_Kh ? static_cast<QWidget*>(s()->DBGridEh2) : p()->DBGridEh1);
    }
    // The code box has no list of its own; a quote there still prices and counts.
    purchasePage();
    p()->Com_productClass->setText(QStringLiteral("o'cls"));
    p()->Com_product->setText(QStringLiteral("o'name"));
    p()->Com_model->setText(QStringLiteral("s'1"));
    // A code with a quote matches no row, so the stock label stays empty and no error is raised.
    p()->Com_number->setText(QStringLiteral("Q'"));
    EXPECT_EQ(p()->labkccg->text(), QString());
    p()->Com_number->setText(QStringLiteral("Q"));
    EXPECT_EQ(p()->Edit_productmoney->text(), QStringLiteral("5"));
    // Only one Q row has spec s'1, with quantity 1 and price 5.
    EXPECT_EQ(p()->labkccg->text(), QStringLiteral("库存数:   1"));
    EXPECT_FALSE(errorShown());
    // No message of any kind is shown, not only no error.
    EXPECT_TRUE(shownTexts().isEmpty());
}

// ---------------------------------------------------------------- failures

TEST_F(Hints, AFailingListStopsNeitherTheDebtNorThePrice)
{
    customer(QStringLiteral("甲"));
    store(true, "C1", {"X", "2014-06-01", 5});
    store(false, "C1", {"甲", "2014-06-02", 9});
    // The sale stored by store() carries debt 0, so this row alone gives the customer's debt of
    // 10.
    insertRow(false, QStringLiteral("甲"), 1, 10, 0, 10);
    openSales();
    s()->Edit_productNumber->setText(QStringLiteral("C1"));
    // Price 1 is set by hand, so the 9 checked below must come from the party's lookup.
    s()->CEdit_productmoney->setText(QStringLiteral("1"));
    const QStringList items = s()->Com_Kh->items().toList();
    ASSERT_EQ(items, QStringList{"甲"});
    // Renaming the party table makes the customer list query fail.
    Frmdataconn->adoConn.execute(QStringLiteral("alter table KhGHS rename to KhGHS_gone"));
    enterEdit(s()->Com_Kh);
    s()->Com_Kh->setText(QStringLiteral("甲"));
    EXPECT_TRUE(errorShown());
    // The failed list keeps its old items, while the debt line and the party's last sales price 9
    // are still worked out, since they do not read the party table.
    EXPECT_EQ(s()->Com_Kh->items().toList(), items);
    EXPECT_EQ(s()->Labkhqkje->text(), QStringLiteral("该客户累计欠款:10"));
    EXPECT_EQ(s()->CEdit_productmoney->text(), QStringLiteral("9"));
}

// ---------------------------------------------------------------- code check

TEST_F(Hints, LeavingTheCodeBoxRefusesAnotherProductsCode)
{
    struct Case {
        const char* name;
        int storedRows;  // of 电器 / 电视 with code T1
        const char* productClass;
        const char* product;
        bool refused;
    };
    // Only a code already held by two stored rows is checked, and it is refused when the class or
    // product typed differs; a code with one row is not checked when the box is left.
    const Case cases[] = {
        {"two rows of another product", 2, "电器", "冰箱", true},
        {"two rows, another class", 2, "家电", "电视", true},
        {"two rows of the same product", 2, "电器", "电视", false},
        {"one row: left to the add", 1, "电器", "冰箱", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString code = QStringLiteral("T%1").arg(++n);
        for (int i = 0; i < c.storedRows; ++i)
            store(true, code, {"X", "2014-06-01", 5}, "电器", "电视");
    }
    open();
    n = 0;
    for (const Case& c : cases) {
        const QString code = QStringLiteral("T%1").arg(++n);
        openMode(true);
        script->clear();
        p()->Com_productClass->setText(QString::fromUtf8(c.productClass));
        p()->Com_product->setText(QString::fromUtf8(c.product));
        // The leading space does not stop the code from matching its stored rows; an accepted code
        // keeps the space in the box.
        p()->Com_number->setText(QStringLiteral(" ") + code);
        enterEdit(p()->Com_number);
        p()->memo_rk->setFocus(Qt::TabFocusReason);  // out of the box: its exit runs
        if (c.refused) {
            EXPECT_EQ(shownTexts(), QStringList{"该商品编码已被其他商品使用,请重新输入新的商品编码"}) << c.name;
            EXPECT_TRUE(p()->Com_number->text().isEmpty()) << c.name;
            EXPECT_TRUE(p()->Com_number->hasFocus()) << c.name;  // back for a new code
        } else {
            EXPECT_TRUE(shownTexts().isEmpty()) << c.name;
            EXPECT_EQ(p()->Com_number->text(), QStringLiteral(" ") + code) << c.name;
        }
    }
    EXPECT_FALSE(errorShown());
}

}  // namespace

// ---------------------------------------------------------------- after a save

// The stock label and the debt lines a side shows after each step: what the
// cashier reads next is today's figure, through the real keys.
class HintsAfterSave : public Hints, public ::testing::WithParamInterface<bool> {
protected:
    struct Shown {
        const char* stock;
        const char* debt;  // sales only
    };
    void expectShown(const Shown& want, const char* step)
    {
        // true runs the purchase side, false the sales side.
        const bool purchaseSide = GetParam();
        EXPECT_EQ((purchaseSide ? p()->labkccg : s()->Labkc)->text(), QString::fromUtf8(want.stock)) << step;
        if (!purchaseSide) {
            EXPECT_EQ(s()->Labkhqkje->text(), QString::fromUtf8(want.debt)) << step;
        }
    }
};

TEST_P(HintsAfterSave, StockAndDebtAreReadAgainAfterEveryAddEditAndDelete)
{
    const bool purchaseSide = GetParam();
    // Stock 100; the customer owes 110 for one item (stock 99 then).
    insertRow(true, QStringLiteral("供"), 100, 5, 500, 0);
    if (!purchaseSide)
        insertRow(false, QStringLiteral("张三"), 1, 110, 0, 110);
    open();
    purchaseSide ? openMode(true) : openMode(false);
    ASSERT_TRUE(showActive());
    script->clear();
    QLineEdit* quantity = purchaseSide ? p()->Edit_productcount : s()->CEdit_productcount;
    QLineEdit* paid = purchaseSide ? p()->Edit_sumYF : s()->CEdit_sum;

    EntryInput in;
    in.party = purchaseSide ? QStringLiteral("供") : QStringLiteral("张三");
    in.quantity = purchaseSide ? QStringLiteral("50") : QStringLiteral("7");
    in.paid = QStringLiteral("0");
    fill(purchaseSide, in);
    // Filling the boxes saves nothing, so the labels still show the stored figures.
    expectShown(purchaseSide ? Shown{"库存数:   100", ""} : Shown{"库存数:   99", "该客户累计欠款:110"}, "typed");

    QTest::keyClick(quantity, Qt::Key_F2);
    ASSERT_EQ(rowCount(purchaseSide), 2) << shownTexts().join('|').toStdString();
    // The add is counted at once: purchase 100 + 50 = 150; sales 99 − 7 = 92, and the debt grows
    // by 70 (180 − 110) for the unpaid sale.
    expectShown(purchaseSide ? Shown{"库存数:   150", ""} : Shown{"库存数:   92", "该客户累计欠款:180"}, "after F2");

    const qint64 id = lastRow(purchaseSide).id;
    clickRow(purchaseSide, id);
    quantity->setText(QStringLiteral("2"));
    paid->setText(QStringLiteral("0"));
    // The edit replaces the row's quantity instead of adding to it: purchase 100 + 2 = 102; sales
    // 99 − 2 = 97 with debt 110 + 20 = 130.
    QTest::keyClick(quantity, Qt::Key_F4);
    ASSERT_EQ(storedRow(purchaseSide, id).quantity, 2) << shownTexts().join('|').toStdString();
    expectShown(purchaseSide ? Shown{"库存数:   102", ""} : Shown{"库存数:   97", "该客户累计欠款:130"}, "after F4");

    clickRow(purchaseSide, id);
    // The deletion asks for confirmation, so the script answers Yes before F3.
    script->answer(forms::Reply::Yes);
    QTest::keyClick(quantity, Qt::Key_F3);
    ASSERT_EQ(rowCount(purchaseSide), 1) << shownTexts().join('|').toStdString();
    expectShown(purchaseSide ? Shown{"库存数:   100", ""} : Shown{"库存数:   99", "该客户累计欠款:110"}, "after F3");

    // A return, settled against the customer's debt.
    purchaseSide ? openMode(true, true) : openMode(false, true);
    script->clear();
    EntryInput back;
    back.party = in.party;
    back.quantity = purchaseSide ? QStringLiteral("10") : QStringLiteral("1");
    fill(purchaseSide, back);
    QTest::keyClick(quantity, Qt::Key_F2);
    ASSERT_EQ(shownTexts(), QStringList{QStringLiteral("退货登记成功！")});
    // The purchase return takes 10 out of stock (100 − 10 = 90). The sales return of one puts it
    // back (99 + 1 = 100) and cancels 10 of the debt, giving the net 100 with its sales and return
    // lines.
    expectShown(purchaseSide ? Shown{"库存数:   90", ""}
                             : Shown{"库存数:   100", "该客户累计欠款:100\n其中销售出货欠款:110;\n销售退货抵消欠款-10"},
                "after a return");
    EXPECT_FALSE(errorShown());
}

// Runs the suite once per side, naming the runs Purchase for true and Sales for false.
INSTANTIATE_TEST_SUITE_P(Sides, HintsAfterSave, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Purchase" : "Sales"; });
