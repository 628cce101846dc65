// Function keys, Enter chains and the amount key filter.
#include "platform/forms/amountfilter.h"
#include "platform/forms/enterchain.h"
#include "platform/forms/hotkeys.h"
#include <QApplication>

#include "tests/common/testapp.h"

#include <QAction>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Records the keys that reach it, to prove the dispatcher does not eat them.
template <class Base>
class KeyLog : public Base {
public:
    using Base::Base;
    // Every key press that reaches this widget, in arrival order, is appended here before the base
    // class handles it.
    std::vector<int> keys;
protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // The key is logged before the base class runs, so a key the base ignores is still
        // recorded at this level and then goes on up to the parent.
        keys.push_back(e->key());
        Base::keyPressEvent(e);
    }
};

class Keys : public ::testing::Test {
protected:
    // Each test makes widgets, so every test first makes sure an application object exists.
    void SetUp() override { ensureTestApp<QApplication>(); }

    // Shows the window and gives it the focus, so hasFocus() means something.
    static void showActive(QWidget* w)
    {
        w->show();
        // Without an active window, setFocus() has no effect on hasFocus(), and the Enter and
        // focus checks below would fail.
        QApplication::setActiveWindow(w);
        // This assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
};

// ---- function keys ----

struct Panel {
    KeyLog<QWidget> panel;
    // The child widgets are owned by the panel and deleted with it; these pointers only give tests
    // access to them.
    KeyLog<QLineEdit>* edit = new KeyLog<QLineEdit>(&panel);
    QPushButton* modify = new QPushButton(QStringLiteral("修改(F3)"), &panel);
    QPushButton* del = new QPushButton(QStringLiteral("删除(F4)"), &panel);
    // The same counters are bumped by the button clicks and by the hot key actions, so a test can
    // tell how many times an action ran.
    int modifyRuns = 0;
    int deleteRuns = 0;
    int escRuns = 0;

    Panel()
    {
        auto* l = new QVBoxLayout(&panel);
        l->addWidget(edit);
        l->addWidget(modify);
        l->addWidget(del);
        QObject::connect(modify, &QPushButton::clicked, [this] { ++modifyRuns; });
        QObject::connect(del, &QPushButton::clicked, [this] { ++deleteRuns; });
        // Each mapped key runs a lambda; the dispatcher object this creates is later found as a
        // HotKeys child of the panel.
        forms::installHotKeys(&panel, {{Qt::Key_F3, [this] { ++modifyRuns; }},
                                       {Qt::Key_F4, [this] { ++deleteRuns; }},
                                       {Qt::Key_Escape, [this] { ++escRuns; }}});
    }
};

TEST_F(Keys, FunctionKeyRunsTheActionOfADisabledOrHiddenButtonAndTheKeyStillReachesTheFocus)
{
    Panel p;
    p.modify->setEnabled(false);
    p.del->hide();
    showActive(&p.panel);
    p.edit->setFocus();
    ASSERT_TRUE(p.edit->hasFocus());

    // A disabled button emits no clicked signal, so any later count must come from the hot key.
    p.modify->click();  // a disabled button does nothing by itself
    ASSERT_EQ(p.modifyRuns, 0);

    QTest::keyClick(p.edit, Qt::Key_F3);
    QTest::keyClick(p.edit, Qt::Key_F4);
    EXPECT_EQ(p.modifyRuns, 1);
    EXPECT_EQ(p.deleteRuns, 1);
    // After dispatch, both keys still reached the focused edit in order, so the dispatcher did not
    // consume them.
    EXPECT_EQ(p.edit->keys, (std::vector<int>{Qt::Key_F3, Qt::Key_F4}));
}

TEST_F(Keys, AKeyPassedUpToTheParentsRunsItsActionOnce)
{
    Panel p;
    showActive(&p.panel);
    p.edit->setFocus();
    // A line edit ignores Esc, so Qt hands the same press on to the panel.
    QTest::keyClick(p.edit, Qt::Key_Escape);
    // The same press is seen by the edit and then by the panel, yet the action runs only once.
    EXPECT_EQ(p.escRuns, 1);
    EXPECT_EQ(p.panel.keys, std::vector<int>{Qt::Key_Escape});
    QTest::keyClick(p.edit, Qt::Key_Escape);
    EXPECT_EQ(p.escRuns, 2);
}

// The panel is not shown here; key clicks are sent straight to the edit.
TEST_F(Keys, ModifiersAreNotLookedAtAndUnmappedKeysDoNothing)
{
    Panel p;
    QTest::keyClick(p.edit, Qt::Key_F3, Qt::ShiftModifier);
    QTest::keyClick(p.edit, Qt::Key_F4, Qt::ControlModifier);
    QTest::keyClick(p.edit, Qt::Key_F3, Qt::AltModifier);
    QTest::keyClick(p.edit, Qt::Key_F5);
    QTest::keyClick(p.edit, Qt::Key_A);
    // Shift+F3 and Alt+F3 each run modify, giving 2; Ctrl+F4 runs delete once; F5 and A are
    // unmapped, so nothing else changes.
    EXPECT_EQ(p.modifyRuns, 2);
    EXPECT_EQ(p.deleteRuns, 1);
    EXPECT_EQ(p.escRuns, 0);
}

// The box and its line edit are created after the hot keys were installed, so dispatch must also
// cover children added later.
TEST_F(Keys, ControlsAddedLaterAndNestedControlsDispatchToo)
{
    Panel p;
    auto* box = new QWidget(&p.panel);
    auto* inner = new QLineEdit(box);  // grandchild, added after the dispatcher
    QTest::keyClick(inner, Qt::Key_F3);
    QTest::keyClick(p.modify, Qt::Key_F3);  // the focus on a button
    // One run comes from the grandchild and one from the button; F3 does not click a button, so
    // both runs come from the dispatcher.
    EXPECT_EQ(p.modifyRuns, 2);
}

TEST_F(Keys, WatchedControlOutsideThePanelDispatches)
{
    Panel p;
    QWidget other;
    auto* grid = new QLineEdit(&other);
    // The dispatcher is found as a child of the panel so that further widgets can be handed to it.
    forms::HotKeys* keys = p.panel.findChild<forms::HotKeys*>();
    ASSERT_NE(keys, nullptr);
    QTest::keyClick(grid, Qt::Key_F3);
    // Before watch(), a control in another window does not dispatch.
    EXPECT_EQ(p.modifyRuns, 0);
    keys->watch(&other);
    QTest::keyClick(grid, Qt::Key_F3);
    // After watch(&other), a child of that window dispatches too.
    EXPECT_EQ(p.modifyRuns, 1);
}

// ---- Enter chains ----

TEST_F(Keys, EnterMovesAlongTheChainAndTheNextFieldMayBeChosenAtEachPress)
{
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    auto* count = new QLineEdit(&w);
    auto* sum = new QLineEdit(&w);
    auto* paid = new QLineEdit(&w);
    auto* party = new QLineEdit(&w);
    auto* threshold = new QLineEdit(&w);
    for (QWidget* x : {count, sum, paid, party, threshold})
        l->addWidget(x);
    bool debtShown = true;
    // A fixed next field, here sum.
    forms::setEnterNext(count, sum);
    // The next field is chosen by this lambda each time Enter is pressed, so changing debtShown
    // later changes where Enter goes.
    forms::setEnterNext(sum, [&]() -> QWidget* { return debtShown ? paid : party; });
    // The list chains paid to party; party, being last, gets no step.
    forms::chainEnter({paid, party});
    showActive(&w);
    // The spy shows whether an Enter press was left to the field instead of being taken by a
    // chain.
    QSignalSpy partyEnter(party, &QLineEdit::returnPressed);

    count->setFocus();
    QTest::keyClicks(count, "12");
    QTest::keyClick(count, Qt::Key_Left);  // other keys go to the field
    QTest::keyClick(count, Qt::Key_X);
    // Left moves the cursor between 1 and 2, so X lands there: "1x2".
    EXPECT_EQ(count->text(), QStringLiteral("1x2"));
    EXPECT_TRUE(count->hasFocus());

    QTest::keyClick(count, Qt::Key_Return);
    EXPECT_TRUE(sum->hasFocus());
    // Keypad Enter moves along the chain just as Return does.
    QTest::keyClick(sum, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(paid->hasFocus());

    // The lambda is read again on the next press, so Enter from sum now goes to party.
    debtShown = false;
    sum->setFocus();
    QTest::keyClick(sum, Qt::Key_Return);
    EXPECT_TRUE(party->hasFocus());

    QTest::keyClick(party, Qt::Key_Return);  // last of its chain
    EXPECT_TRUE(party->hasFocus());
    EXPECT_EQ(partyEnter.count(), 1);  // left to the field

    threshold->setFocus();
    QTest::keyClick(threshold, Qt::Key_Return);  // no Enter step at all
    EXPECT_TRUE(threshold->hasFocus());
}

// ---- amount key filter ----

struct AmountCase {
    const char16_t* in;
    const char16_t* out;
};

// Each case is an input string and the text the filter must give back, with no minus sign allowed.
class AmountText : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountText, Filters)
{
    const AmountCase c = GetParam();
    // On failure, the input is printed so the case can be found.
    EXPECT_EQ(forms::filterAmountText(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
        << QString::fromUtf16(c.in).toStdString();
}

// Each case is named by its index, so a failure points to its place in the table.
INSTANTIATE_TEST_SUITE_P(
    Table, AmountText,
    ::testing::Values(AmountCase{u"0123456789", u"0123456789"}, AmountCase{u".", u"."},
                      AmountCase{u"1.2.3", u"1.2.3"},           // no check of the points
                      AmountCase{u"-12.5", u"12.5"},            // no minus sign
                      AmountCase{u"abcXYZ", u""}, AmountCase{u" \t", u""},
                      AmountCase{u"。", u"."}, AmountCase{u"、", u"."}, AmountCase{u"·", u"."},
                      AmountCase{u"…“”【】", u"....."}, AmountCase{u"℃", u"."},
                      AmountCase{u"\u3000", u"."},  // full-width blank opens the row
                      AmountCase{u"〓", u"."},        // and this ends it
                      AmountCase{u"１２", u""},      // full-width digits are row A3
                      AmountCase{u"，；！￥", u""},   // full-width punctuation of row A3
                      AmountCase{u"一二三元", u""}, AmountCase{u"12。5", u"12.5"},
                      AmountCase{u"\r\b\x7f", u""}),
    [](const ::testing::TestParamInfo<AmountCase>& i) { return std::to_string(i.index); });

// A box whose check refuses negatives takes the sign in every form typed.
TEST(AmountTextWithMinus, KeepsTheSignAndDropsTheRest)
{
    // With the second argument true, '-' is kept wherever it stands ("5-" stays), and U+FF0D and
    // U+2212 become '-'; other characters are handled as in the table.
    const AmountCase cases[] = {
        {u"-12.5", u"-12.5"}, {u"\uFF0D5", u"-5"}, {u"\u22125", u"-5"}, {u"5-", u"5-"},
        {u"a-b", u"-"},       {u"。", u"."},        {u"１２", u""},
    };
    for (const AmountCase& c : cases)
        EXPECT_EQ(forms::filterAmountText(QString::fromUtf16(c.in), true), QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();
}

class Amount : public Keys {
protected:
    // The edit has no parent, so the fixture owns it and deletes it after each test.
    std::unique_ptr<QLineEdit> owner;
    QLineEdit* edit = nullptr;
    void SetUp() override
    {
        Keys::SetUp();
        owner = std::make_unique<QLineEdit>();
        edit = owner.get();
        // Every Amount test starts with a fresh edit that has the filter installed.
        forms::installAmountKeyFilter(edit);
    }
    void typeText(const QString& t)
    {
        // The key code is Key_unknown, so only the text decides the outcome; this lets a test send
        // characters that keyClicks cannot type.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, t, Qt::NoModifier);
    }
};

TEST_F(Amount, TypedCharacters)
{
    QTest::keyClicks(edit, "12a-b .5");
    // From "12a-b .5", the letters, the minus and the blank are dropped, leaving "12.5".
    EXPECT_EQ(edit->text(), QStringLiteral("12.5"));
    typeText(QStringLiteral("。"));
    typeText(QStringLiteral("１"));
    typeText(QStringLiteral("7"));
    // 。 becomes '.', the full-width 1 is dropped and 7 is kept, so "12.5" becomes "12.5.7".
    EXPECT_EQ(edit->text(), QStringLiteral("12.5.7"));
}

TEST_F(Amount, EditingKeysStillWork)
{
    QSignalSpy enter(edit, &QLineEdit::returnPressed);
    QTest::keyClicks(edit, "123.45");
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_9);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_0);
    // "123.45", then Backspace gives "123.4"; Home and Delete give "23.4"; Right and 9 give
    // "293.4"; End and 0 give "293.40".
    EXPECT_EQ(edit->text(), QStringLiteral("293.40"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(enter.count(), 1);
    // Ctrl+A is passed on as select all, though A is a letter.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);  // select all is no letter
    EXPECT_EQ(edit->selectedText(), QStringLiteral("293.40"));
    typeText(QStringLiteral("-"));  // a dropped key leaves the selection alone
    EXPECT_EQ(edit->text(), QStringLiteral("293.40"));
    typeText(QStringLiteral("、"));  // a replaced one replaces it
    EXPECT_EQ(edit->text(), QStringLiteral("."));
}

TEST_F(Amount, InputMethodCommit)
{
    edit->setText(QStringLiteral("1"));
    QInputMethodEvent point;
    point.setCommitString(QStringLiteral("。"));
    // Input method commits are filtered like typed text.
    QApplication::sendEvent(edit, &point);
    QInputMethodEvent words;
    words.setCommitString(QStringLiteral("五十"));
    QApplication::sendEvent(edit, &words);
    QInputMethodEvent mixed;
    mixed.setCommitString(QStringLiteral("5元"));
    QApplication::sendEvent(edit, &mixed);
    // Starting from "1", 。 adds '.', 五十 adds nothing, and 5元 adds "5", giving "1.5".
    EXPECT_EQ(edit->text(), QStringLiteral("1.5"));
}

TEST_F(Amount, PasteByKeysAndByContextMenu)
{
    QClipboard* cb = QGuiApplication::clipboard();
    cb->setText(QStringLiteral("12.5"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("12.5"));
    cb->setText(QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // A paste whose text filters to nothing leaves the field unchanged.
    EXPECT_EQ(edit->text(), QStringLiteral("12.5"));

    cb->setText(QStringLiteral("-3a4"));
    auto* filter = edit->findChild<forms::AmountKeyFilter*>();
    ASSERT_NE(filter, nullptr);
    // The menu comes from the filter itself, and the test owns and deletes it.
    std::unique_ptr<QMenu> menu(filter->createContextMenu());
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith(QLineEdit::tr("&Paste")))
            paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    // "-3a4" filters to "34", which is inserted at the cursor at the end of "12.5", giving
    // "12.534".
    EXPECT_EQ(edit->text(), QStringLiteral("12.534"));
}

}  // namespace
