// The product lookup windows on a real database: what they list, what they
// hand to the sales and purchase panels, and the keys they answer.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "entry_fixture.h"
#include "platform/forms/datagrid.h"
#include "tests/common/controls.h"
#include "tests/common/gridclicks.h"
#include "platform/forms/skincontrols.h"
#include "trade/findcode.h"

namespace {

class Lookup : public EntryTest {
protected:
    PurchasePage* p() const { return purchase(); }
    SalesPage* s() const { return sales(); }

    // One purchase of a product; the code is the product's last field.
    void bought(const QString& cls, const QString& name, const QString& spec, const QString& code, double price = 10,
                double quantity = 5)
    {
        Frmdataconn->adoConn.execute(
            QStringLiteral("insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库单价,入库数量,合计,已付金额,"
                           "欠款金额,供货商,入库人,入库日期) values (?,?,?,?,?,?,0,0,0,'供','超级用户','2014-06-01')"),
            {cls, name, spec, code, price, quantity});
    }
    void sold(const QString& cls, const QString& name, const QString& spec, const QString& code, double price,
              double quantity = 1)
    {
        Frmdataconn->adoConn.execute(
            QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,已付金额,"
                           "欠款金额,出库人,出库日期) values (?,?,?,?,?,?,0,0,0,'超级用户','2014-06-02')"),
            {cls, name, spec, code, price, quantity});
    }

    void openActive()
    {
        open();
        Frm_shopmanage->resize(1200, 800);
        Frm_shopmanage->show();
        Frm_shopmanage->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frm_shopmanage));
    }

    // Opens the sales lookup from the sales page (its 查找商品 button, or
    // `opener`) and runs `act` in it while it is shown; a window still open
    // afterwards is closed.
    void withSalesLookup(const std::function<void(TFrm_findcode*)>& act, const std::function<void()>& opener = {})
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            TFrm_findcode* w = s()->Frm_findcode;
            if (w && w->isVisible()) {
                ran = true;
                act(w);
                if (w->isVisible())
                    w->reject();
            }
        });
        opener ? opener() : clickButton(s()->But_FCode);
        EXPECT_TRUE(ran) << "the window was not shown";
    }

    TJH_findcode* openPurchaseLookup()
    {
        clickButton(p()->spSkinSpeedButton1);
        return p()->JH_findcode;
    }

    // What became of a real message box that `trigger` opens once a key is
    // pressed in it. A timer drives the box's own loop; every box still open
    // when the key has been handled (or after a bounded number of ticks) is
    // closed, so the test never hangs.
    struct BoxOutcome {
        QStringList texts;       // every box seen, in order
        bool closedByKey = false;  // the first box went away by the key
        bool finished = false;   // the key was sent and handled
    };
    static BoxOutcome pressInBox(const std::function<void()>& trigger, Qt::Key key)
    {
        BoxOutcome out;
        QPointer<QMessageBox> first;
        bool keySent = false;
        bool keyHandled = false;
        int ticks = 0;
        QTimer driver;
        driver.setInterval(5);
        const auto closeBoxes = [] {
            while (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->done(QMessageBox::Ok);
        };
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (++ticks > 400) {
                closeBoxes();
                driver.stop();
                return;
            }
            if (!first) {
                if (!box || keySent)
                    return;
                first = box;
                out.texts << box->text();
                keySent = true;
                // Sent where a keyboard sends it: to the box's focus.
                QWidget* target = QApplication::focusWidget();
                if (!target || target->window() != box)
                    target = box;
                QTimer::singleShot(0, target, [&, target, key] {
                    QTest::keyClick(target, key);
                    keyHandled = true;
                });
                return;
            }
            if (box && box != first) {
                out.texts << box->text();  // a second box stacked on the first
                box->done(QMessageBox::Ok);
                return;
            }
            if (keyHandled) {
                out.closedByKey = !first->isVisible();
                out.finished = true;
                closeBoxes();
                driver.stop();
            }
        });
        driver.start();
        trigger();
        driver.stop();
        if (!out.finished && keyHandled) {
            // The box's loop ended before the next tick: gone with the key.
            out.finished = true;
            out.closedByKey = !first || !first->isVisible();
        }
        closeBoxes();
        return out;
    }

    static QStringList listedCodes(const FindCodeWindow* w)
    {
        QStringList codes;
        const jet::Dataset& q = w->ADOQCX;
        for (int row = 0; row < q.recordCount(); ++row)
            codes << q.text(row, q.fieldIndex(QStringLiteral("商品编码")));
        return codes;
    }

    static QStringList boxes(const TFrm_findcode* w)
    {
        return {w->Com_productClass->text(), w->Com_product->text(), w->Com_model->text(), w->Com_number->text()};
    }
};

TEST_F(Lookup, TypedTextFindsEveryColumnAndEnterHandsTheFirstProductToTheSale)
{
    bought("电器", "电视机", "32寸", "D1", 1000, 5);
    bought("家具", "椅子", "电动", "D2");
    bought("文具", "笔", "黑", "电3");
    bought("灯具", "台灯", "白", "L1");
    bought("家具", "桌子", "木", "E1");
    sold("电器", "电视机", "32寸", "D1", 1200);
    openActive();
    openMode(false);

    withSalesLookup([&](TFrm_findcode* w) {
        EXPECT_EQ(listedCodes(w).size(), 5);
        EXPECT_FALSE(w->productChosen());
        EXPECT_EQ(boxes(w), QStringList({"", "", "", ""}));
        w->Edbh->setText(QStringLiteral("电"));
        EXPECT_EQ(listedCodes(w), QStringList({"D1", "D2", "电3"}));
        EXPECT_EQ(boxes(w), QStringList({"电器", "电视机", "32寸", "D1"}));
        EXPECT_TRUE(w->productChosen());
        QTest::keyClick(w->Edbh, Qt::Key_Return);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->result(), QDialog::Accepted);
    });
    EXPECT_EQ(s()->Edit_productNumber->text(), "D1");
    EXPECT_EQ(s()->Edit_productClass->text(), "电器");
    EXPECT_EQ(s()->Edit_product->text(), "电视机");
    EXPECT_EQ(s()->Edit_productmodul->text(), "32寸");
    EXPECT_EQ(s()->CEdit_productmoney->text(), "1200");
    EXPECT_EQ(s()->Labkc->text(), QStringLiteral("库存数:   4"));
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('\n').toStdString();
}

TEST_F(Lookup, ChosenSpecOfACodeWithSeveralSpecsReachesTheSale)
{
    bought("类", "品", "红", "C1", 10);
    bought("类", "品", "蓝", "C1", 20);
    openActive();
    openMode(false);

    withSalesLookup([&](TFrm_findcode* w) {
        // Both specs listed, the first one chosen; the double click is on the other.
        ASSERT_EQ(listedCodes(w), QStringList({"C1", "C1"}));
        const jet::Dataset& q = w->ADOQCX;
        const int blue = q.text(0, q.fieldIndex(QStringLiteral("商品规格"))) == QStringLiteral("蓝") ? 0 : 1;
        ASSERT_NE(boxes(w)[2], "蓝");
        doubleClickCell(w->DBGridEhCX, blue, 1);
    });
    EXPECT_EQ(s()->Edit_productNumber->text(), "C1");
    EXPECT_EQ(s()->Edit_productmodul->items().toList(), QStringList({"红", "蓝"}));
    EXPECT_EQ(s()->Edit_productmodul->text(), "蓝");
}

// The mouse in the sales lookup: a title click sorts, a row click chooses the
// row (also the current one again), 关闭 hands nothing over, the 确定 beside
// the search box hands the chosen product over; a double click on the code
// box opens the window too.
TEST_F(Lookup, ClicksInTheSalesListSortChooseCloseAndConfirm)
{
    bought("类", "甲", "规", "A1");
    bought("类", "乙", "规", "B1");
    openActive();
    openMode(false);

    withSalesLookup([&](TFrm_findcode* w) {
        const int codeColumn = w->ADOQCX.fieldIndex(QStringLiteral("商品编码"));
        ASSERT_GE(codeColumn, 0);
        clickTitle(w->DBGridEhCX, codeColumn);
        const QStringList once = listedCodes(w);
        clickTitle(w->DBGridEhCX, codeColumn);
        EXPECT_EQ(listedCodes(w).size(), 2);
        EXPECT_EQ(listedCodes(w), QStringList({once[1], once[0]}));
        EXPECT_NE(w->DBGridEhCX->sortMarker(codeColumn), forms::SortMarker::None);

        const int b1 = listedCodes(w).indexOf(QStringLiteral("B1"));
        clickCell(w->DBGridEhCX, b1, 1);
        EXPECT_EQ(boxes(w), QStringList({"类", "乙", "规", "B1"}));
        w->Com_product->setText(QString());
        w->Com_number->setText(QString());
        clickCell(w->DBGridEhCX, b1, 1);  // the current row: only the click loads it
        EXPECT_EQ(boxes(w), QStringList({"类", "乙", "规", "B1"}));

        clickButton(w->sbcancel);
        EXPECT_FALSE(w->isVisible());
        EXPECT_NE(w->result(), QDialog::Accepted);
    });
    EXPECT_TRUE(s()->Edit_productNumber->text().isEmpty());

    withSalesLookup(
        [&](TFrm_findcode* w) {
            w->Edbh->setText(QStringLiteral("乙"));
            clickButton(w->spSkinButton1);
            EXPECT_FALSE(w->isVisible());
        },
        [&] { doubleClick(s()->Edit_productNumber); });
    EXPECT_EQ(s()->Edit_productNumber->text(), "B1");
    EXPECT_EQ(s()->Edit_product->text(), "乙");
}

// A click on a row of the purchase lookup loads it, also the current row
// again; an arrow key loads the row it reaches.
TEST_F(Lookup, ClicksAndArrowsInThePurchaseListLoadTheirRow)
{
    bought("类", "甲", "规", "A1");
    bought("类", "乙", "规", "B1");
    openActive();
    openMode(true);
    TJH_findcode* w = openPurchaseLookup();
    ASSERT_NE(w, nullptr);
    const int b1 = listedCodes(w).indexOf(QStringLiteral("B1"));
    ASSERT_GE(b1, 0);
    clickCell(w->DBGridEhCX, b1, 1);
    EXPECT_EQ(w->Com_number->text(), "B1");
    w->Com_productClass->setText(QString());
    clickCell(w->DBGridEhCX, b1, 1);
    EXPECT_EQ(w->Com_productClass->text(), "类");
    EXPECT_EQ(w->Com_number->text(), "B1");
    pressKey(w->DBGridEhCX, b1 == 0 ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(w->Com_number->text(), "A1");
    w->close();
}

TEST_F(Lookup, TypedCodeStaysWhenItsSpecHasSeveralCodes)
{
    bought("类", "品", "规", "A1");
    bought("类", "品", "规", "A2");
    openActive();
    openMode(false);

    withSalesLookup([&](TFrm_findcode* w) {
        // A pick of the class runs down the cascade to the first code.
        pickComboItem(w->Com_productClass, QStringLiteral("类"));
        EXPECT_EQ(boxes(w), QStringList({"类", "品", "规", "A1"}));
        EXPECT_TRUE(w->productChosen());
        // The spec is cleared and the other code typed: its spec is found
        // among the listed ones, and the code typed stays.
        w->Com_model->setText(QString());
        w->Com_number->setText(QStringLiteral("A2"));
        EXPECT_EQ(boxes(w), QStringList({"类", "品", "规", "A2"}));
        EXPECT_TRUE(w->productChosen());
        clickButton(w->But_sure);
    });
    EXPECT_EQ(s()->Edit_productNumber->text(), "A2");
}

TEST_F(Lookup, ArrowKeysInTheListChooseTheRowTheyReach)
{
    bought("类", "甲", "规", "A1");
    bought("类", "乙", "规", "B1");
    openActive();
    openMode(false);

    withSalesLookup([&](TFrm_findcode* w) {
        QTest::keyClick(w->Edbh, Qt::Key_F6);  // into the grid, its row chosen
        EXPECT_EQ(boxes(w), QStringList({"类", "甲", "规", "A1"}));
        QTest::keyClick(w->DBGridEhCX, Qt::Key_Down);
        EXPECT_EQ(boxes(w), QStringList({"类", "乙", "规", "B1"}));
        EXPECT_TRUE(w->productChosen());
        QTest::keyClick(w->DBGridEhCX, Qt::Key_Escape);  // closes, hands over nothing
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_TRUE(s()->Edit_productNumber->text().isEmpty());
}

TEST_F(Lookup, BoxesTypedWithoutAPickSearchAndStayOpen)
{
    struct Case {
        const char* typedClass;
        const char* message;
        int rows;
    };
    const Case cases[] = {
        {"电器", "请从下表中双击选中要销售的商品！", 2},
        {"玩具", "未找到商品，请重新输入！", 0},
    };
    bought("电器", "电视机", "32寸", "D1");
    bought("小电器", "电吹风", "红", "D2");
    bought("家具", "椅子", "木", "E1");
    openActive();
    openMode(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typedClass);
        script->clear();
        withSalesLookup([&](TFrm_findcode* w) {
            w->Com_productClass->setText(QString::fromUtf8(c.typedClass));
            EXPECT_FALSE(w->productChosen());
            QTest::keyClick(w->Com_productClass, Qt::Key_Return);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->ADOQCX.recordCount(), c.rows);
            EXPECT_EQ(boxes(w), QStringList({"", "", "", ""}));
            EXPECT_FALSE(w->productChosen());
        });
        EXPECT_EQ(shownTexts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(s()->Edit_productNumber->text().isEmpty());
    }
}

// The boxes are real here: the keys pressed in a box belong to the box, not to
// the lookup window behind it.
TEST_F(Lookup, EnterAndEscInAMessageBoxCloseOnlyTheBox)
{
    const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Escape};
    bought("电器", "电视机", "32寸", "D1");
    bought("小电器", "电吹风", "红", "D2");
    bought("家具", "椅子", "木", "E1");
    openActive();
    openMode(false);
    script.reset();  // real boxes from here on

    for (const Qt::Key key : keys) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Esc");
        withSalesLookup([&](TFrm_findcode* w) {
            w->Com_productClass->setText(QStringLiteral("电器"));
            const BoxOutcome box = pressInBox([&] { QTest::keyClick(w->Com_productClass, Qt::Key_Return); }, key);
            EXPECT_TRUE(box.finished);
            EXPECT_EQ(box.texts, QStringList{"请从下表中双击选中要销售的商品！"});
            EXPECT_TRUE(box.closedByKey);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(listedCodes(w), QStringList({"D1", "D2"}));
        });
    }

    openMode(true);
    TJH_findcode* w = openPurchaseLookup();
    ASSERT_NE(w, nullptr);
    for (const Qt::Key key : keys) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Esc");
        w->Com_number->setText(QStringLiteral("X9"));
        const int rows = w->ADOQCX.recordCount();
        const BoxOutcome box = pressInBox([&] { QTest::keyClick(w->Com_number, Qt::Key_Return); }, key);
        EXPECT_TRUE(box.finished);
        EXPECT_EQ(box.texts, QStringList{"在已录入的商品采购纪录中未找到该商品编码！"});
        EXPECT_TRUE(box.closedByKey);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->ADOQCX.recordCount(), rows);
        EXPECT_EQ(rows, 3);
    }
    w->close();
}

TEST_F(Lookup, NothingPurchasedOffersThePurchasePage)
{
    openActive();
    openMode(false);
    script->clear();
    script->answer(forms::Reply::Yes);
    clickButton(s()->But_FCode);
    ASSERT_FALSE(shownTexts().isEmpty());
    EXPECT_EQ(shownTexts().first(), "您尚未登记商品，是否先打开“采购进货”界面增加商品信息！");
    EXPECT_EQ(Frm_shopmanage->pagecontrol_xz->currentWidget(), p()->sheet());
    EXPECT_EQ(lists().cgsheettype, 1);
    EXPECT_EQ(s()->Frm_findcode, nullptr);
}

TEST_F(Lookup, PurchaseLookupHandsAKnownCodeToThePanelWithPriceAndStock)
{
    bought("类", "品", "规", "C9", 12, 3);
    bought("类", "品", "大", "C9", 15, 2);
    openActive();
    openMode(true);
    script->clear();

    TJH_findcode* w = openPurchaseLookup();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    w->Com_number->setText(QStringLiteral("C9"));
    EXPECT_EQ(w->Com_productClass->text(), "类");
    EXPECT_EQ(w->com_product->text(), "品");
    EXPECT_EQ(w->Com_model->items().toList(), QStringList({"大", "规"}));
    EXPECT_EQ(w->Com_model->text(), "大");
    w->Com_model->setItemIndex(1);
    QTest::keyClick(w->Com_number, Qt::Key_Return);

    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(p()->Com_productClass->text(), "类");
    EXPECT_EQ(p()->Com_product->text(), "品");
    EXPECT_EQ(p()->Com_model->text(), "规");
    EXPECT_EQ(p()->Com_number->text(), "C9");
    EXPECT_EQ(p()->Edit_productmoney->text(), "12");
    EXPECT_EQ(p()->labkccg->text(), QStringLiteral("库存数:   3"));
    // Set by the program: no type-ahead ran, the lists stay empty.
    EXPECT_EQ(p()->Com_product->count(), 0);
    EXPECT_EQ(p()->Com_model->count(), 0);
    EXPECT_EQ(p()->Com_number->count(), 0);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('\n').toStdString();

    // Reused, and each showing starts afresh.
    EXPECT_EQ(openPurchaseLookup(), w);
    EXPECT_TRUE(w->Com_number->text().isEmpty());
    EXPECT_TRUE(w->Com_productClass->text().isEmpty());
}

TEST_F(Lookup, PurchaseLookupRefusesAnUnknownCodeAndClosesOnAnEmptyOne)
{
    bought("类", "品", "规", "C9");
    openActive();
    openMode(true);
    script->clear();

    TJH_findcode* w = openPurchaseLookup();
    w->Com_number->setText(QStringLiteral("C9 "));  // as typed: the blank makes another code
    QTest::keyClick(w->Com_number, Qt::Key_Return);
    EXPECT_EQ(shownTexts(), QStringList{"在已录入的商品采购纪录中未找到该商品编码！"});
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(p()->Com_number->text().isEmpty());

    script->clear();
    w->Com_number->clear();
    QTest::keyClick(w->Com_number, Qt::Key_Return);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_TRUE(p()->Com_productClass->text().isEmpty());
}

TEST_F(Lookup, SearchTextIsOnlyText)
{
    bought("食品", "O'Neil", "罐", "Q1");
    bought("食品", "ONeil", "罐", "Q2");
    openActive();
    openMode(true);
    script->clear();

    TJH_findcode* w = openPurchaseLookup();
    w->Edbh->setText(QStringLiteral("'"));
    EXPECT_EQ(listedCodes(w), QStringList{"Q1"});
    EXPECT_EQ(w->Com_number->text(), "Q1");  // the first row found is chosen
    w->Edbh->setText(QStringLiteral("x'); drop table yprk; --"));
    EXPECT_TRUE(listedCodes(w).isEmpty());
    EXPECT_TRUE(w->Com_number->text().isEmpty());
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('\n').toStdString();
    w->Com_number->setText(QStringLiteral("Q1' or '1'='1"));
    EXPECT_TRUE(w->Com_productClass->text().isEmpty());
    w->close();
}

// Each showing of either window starts afresh: every product listed,
// nothing chosen, the caret in the box the user types in first.
TEST_F(Lookup, EachShowingStartsAfreshWithTheCaretInItsFirstBox)
{
    bought("类", "甲", "规", "A1");
    bought("类", "乙", "规", "B1");
    openActive();
    const auto caret = [](const QWidget* w) { return w->focusWidget() ? w->focusWidget()->objectName() : QString(); };

    openMode(false);
    withSalesLookup([&](TFrm_findcode* w) {
        w->Edbh->setText(QStringLiteral("乙"));
        ASSERT_TRUE(w->productChosen());
        pressKey(w->Edbh, Qt::Key_F6);
    });
    withSalesLookup([&](TFrm_findcode* w) {
        EXPECT_EQ(caret(w).toStdString(), "Edbh");
        EXPECT_TRUE(w->Edbh->text().isEmpty());
        EXPECT_EQ(listedCodes(w).size(), 2);
        EXPECT_EQ(boxes(w), QStringList({"", "", "", ""}));
        EXPECT_FALSE(w->productChosen());
    });

    openMode(true);
    TJH_findcode* w = openPurchaseLookup();
    ASSERT_NE(w, nullptr);
    w->Edbh->setText(QStringLiteral("乙"));
    pressKey(w->Edbh, Qt::Key_F6);
    ASSERT_EQ(w->Com_number->text(), QStringLiteral("B1"));
    w->close();
    EXPECT_EQ(openPurchaseLookup(), w);
    EXPECT_EQ(caret(w).toStdString(), "Com_number");
    EXPECT_TRUE(w->Com_number->text().isEmpty());
    EXPECT_EQ(listedCodes(w).size(), 2);
    w->close();
}

// Every window key of both lookup windows, pressed in a control of the
// window, and what it did: where the caret went, the row chosen in the
// window, the window closed, the product handed to the page.
struct LookupKey {
    const char* name;
    bool sales;         // 商品编码查询 of the sales page, else the purchase page's window
    const char* typed;  // set first in the search box (sales) or the code box (purchase)
    const char* control;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* outcome;  // as LookupKeys::outcome writes it
};

void PrintTo(const LookupKey& k, std::ostream* os)
{
    *os << k.name;
}

class LookupKeys : public Lookup, public ::testing::WithParamInterface<LookupKey> {
protected:
    // The caret's control while the window stays open, else "closed"; the
    // product chosen in the window.
    static QString inWindow(const FindCodeWindow* w, const QString& chosen)
    {
        QStringList parts;
        if (!w->isVisible())
            parts << "closed";
        else
            parts << "caret:" + (w->focusWidget() ? w->focusWidget()->objectName() : QString());
        if (!chosen.isEmpty())
            parts << "chosen:" + chosen;
        return parts.join(QLatin1Char('|'));
    }

    void press(FindCodeWindow* w, const LookupKey& c)
    {
        QWidget* target = w->findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_NE(target, nullptr) << c.control;
        pressKey(target, c.key, c.modifiers);
    }
};

TEST_P(LookupKeys, KeyDoesItsWork)
{
    const LookupKey& c = GetParam();
    bought("类", "甲", "规", "A1");
    bought("类", "乙", "规", "B1");
    openActive();
    QString outcome;
    if (c.sales) {
        openMode(false);
        withSalesLookup([&](TFrm_findcode* w) {
            if (c.typed)
                w->Edbh->setText(QString::fromUtf8(c.typed));
            press(w, c);
            outcome = inWindow(w, w->productChosen() ? w->Com_number->text() : QString());
        });
        if (!s()->Edit_productNumber->text().isEmpty())
            outcome += "|handed:" + s()->Edit_productNumber->text();
    } else {
        openMode(true);
        TJH_findcode* w = openPurchaseLookup();
        ASSERT_NE(w, nullptr);
        if (c.typed)
            w->Com_number->setText(QString::fromUtf8(c.typed));
        press(w, c);
        outcome = inWindow(w, c.typed ? QString() : w->Com_number->text());
        if (!p()->Com_number->text().isEmpty())
            outcome += "|handed:" + p()->Com_number->text();
        w->close();
    }
    EXPECT_EQ(outcome.toStdString(), c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LookupKeys,
    ::testing::Values(
        LookupKey{"SalesEsc", true, "乙", "Edbh", Qt::Key_Escape, {}, "closed|chosen:B1"},
        LookupKey{"SalesReturn", true, "乙", "Edbh", Qt::Key_Return, {}, "closed|chosen:B1|handed:B1"},
        LookupKey{"SalesEnter", true, "乙", "DBGridEhCX", Qt::Key_Enter, Qt::KeypadModifier,
                  "closed|chosen:B1|handed:B1"},
        LookupKey{"SalesF2", true, nullptr, "Edbh", Qt::Key_F2, {}, "caret:Com_productClass"},
        LookupKey{"SalesF5", true, nullptr, "Com_model", Qt::Key_F5, {}, "caret:Edbh"},
        LookupKey{"SalesF6", true, nullptr, "Edbh", Qt::Key_F6, {}, "caret:DBGridEhCX|chosen:A1"},
        LookupKey{"PurchaseEsc", false, "B1", "Com_number", Qt::Key_Escape, {}, "closed"},
        LookupKey{"PurchaseReturn", false, "B1", "Com_number", Qt::Key_Return, {}, "closed|handed:B1"},
        LookupKey{"PurchaseEnter", false, "B1", "Edbh", Qt::Key_Enter, Qt::KeypadModifier, "closed|handed:B1"},
        LookupKey{"PurchaseF2", false, nullptr, "Edbh", Qt::Key_F2, {}, "caret:Com_number"},
        LookupKey{"PurchaseF5", false, nullptr, "Com_number", Qt::Key_F5, {}, "caret:Edbh"},
        LookupKey{"PurchaseF6", false, nullptr, "Com_number", Qt::Key_F6, {}, "caret:DBGridEhCX|chosen:A1"}),
    [](const ::testing::TestParamInfo<LookupKey>& info) { return std::string(info.param.name); });

}  // namespace
