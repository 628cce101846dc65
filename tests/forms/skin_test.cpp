// Event order of the skinned combo, check box and radio group.
#include "platform/forms/skincontrols.h"

#include "../os/waituntil.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using forms::SkinCheckBox;
using forms::SkinComboBox;
using forms::SkinRadioGroup;

namespace {

using Log = std::vector<std::string>;

// A shown, active window with a combo and a second field to move the focus to.
struct ComboWindow {
    QWidget window;
    // Both widgets are owned by window through the parent given to their constructors.
    SkinComboBox* combo;
    QLineEdit* other;
    // Each handler appends one "kind:value" entry here, and the tests compare the whole sequence,
    // so both order and count matter.
    Log log;

    // With editable false the combo is the pick-only kind, which has no line edit.
    explicit ComboWindow(bool editable = true)
    {
        auto* layout = new QVBoxLayout(&window);
        combo = new SkinComboBox(&window, editable);
        other = new QLineEdit(&window);
        layout->addWidget(combo);
        layout->addWidget(other);
        // Each handler records the state it sees while running: "change:" logs the text after the
        // change, and "click:" logs the index after the selection.
        combo->OnChange = [this] { log.push_back("change:" + combo->text().toStdString()); };
        combo->OnClick = [this] { log.push_back("click:" + std::to_string(combo->itemIndex())); };
        combo->OnDropDown = [this] { log.push_back("drop"); };
        combo->OnEnter = [this] { log.push_back("enter"); };
        combo->OnExit = [this] { log.push_back("exit"); };
        window.resize(300, 100);
        window.show();
        // activateWindow is only a request. ready() waits until the window manager has carried it
        // out.
        window.activateWindow();
    }

    // Returns false if the window does not become active within QTest's default timeout. The focus
    // and key tests need an active window.
    bool ready() { return QTest::qWaitForWindowActive(&window); }

    void focusCombo()
    {
        combo->setFocus(Qt::OtherFocusReason);
        // The focus can arrive only after events are processed, which is why this waits instead of
        // checking once.
        EXPECT_TRUE(waitUntil([&] { return combo->hasFocus(); })) << "the combo never got the focus";
    }

    // Among the combo's children, only a visible list view counts as the open list. nullptr means
    // the list is not open.
    QListView* popup() const
    {
        for (QListView* v : combo->findChildren<QListView*>())
            if (v->isVisible())
                return v;
        return nullptr;
    }

    void fill(const QStringList& items)
    {
        // Clearing first leaves exactly the given items, whatever an earlier fill or handler
        // added.
        combo->items().clear();
        combo->items().add(items);
    }
};

// Sent where the input method sends it: the application's focus object.
void commitText(const QString& text)
{
    // An input method sends to the application's focus object, which can be the combo's line edit
    // rather than the combo itself.
    QObject* target = QGuiApplication::focusObject();
    ASSERT_NE(target, nullptr);
    // A pre-edit event carrying the text comes first, as when the input method shows a
    // composition. A separate event then commits the text. A failed ASSERT here returns only from
    // this helper.
    QInputMethodEvent preedit(text, {});
    QApplication::sendEvent(target, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(target, &commit);
}

struct OrderCase {
    const char* name;
    // Decides whether the combo or the other field holds the focus before the action runs.
    bool focused;
    QStringList items;
    QString startText;
    int startIndex;  // set before recording; -1 leaves it alone
    std::function<void(ComboWindow&)> act;
    Log expected;
    // The combo's text, index and open state expected after the action.
    QString text;
    int index;
    bool dropped;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class ComboOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ComboOrder, RunsTheHandlersInOrder)
{
    const OrderCase& c = GetParam();
    ComboWindow w;
    ASSERT_TRUE(w.ready());
    if (c.focused)
        w.focusCombo();
    else
        w.other->setFocus();
    // Setup runs in this order: focus, items, text, then index. Clearing the log afterwards drops
    // whatever handlers the setup fired, so only the action's own handler calls are compared.
    w.fill(c.items);
    w.combo->setText(c.startText);
    if (c.startIndex >= 0)
        w.combo->setItemIndex(c.startIndex);
    w.log.clear();

    c.act(w);

    EXPECT_EQ(w.log, c.expected);
    EXPECT_EQ(w.combo->text(), c.text);
    EXPECT_EQ(w.combo->itemIndex(), c.index);
    EXPECT_EQ(w.combo->droppedDown(), c.dropped);
    // The check on the line edit's text is skipped when the combo has no line edit.
    if (w.combo->lineEdit()) {
        EXPECT_EQ(w.combo->lineEdit()->text(), c.text);
    }
    // The action must not add or remove items.
    EXPECT_EQ(w.combo->items().count(), c.items.size());
}

const QStringList kXyz{"x", "y", "z"};

void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Sends the key to whichever widget holds the focus at the moment of the call, not to a fixed
    // widget.
    QTest::keyClick(QApplication::focusWidget(), key, mods);
}

INSTANTIATE_TEST_SUITE_P(
    Combo, ComboOrder,
    ::testing::Values(
        OrderCase{"SetTextDifferentUnfocused", false, kXyz, "a", -1,
                  [](ComboWindow& w) { w.combo->setText("b"); }, {"change:b"}, "b", -1, false},
        OrderCase{"SetTextDifferentFocused", true, kXyz, "a", -1,
                  [](ComboWindow& w) { w.combo->setText("y"); }, {"change:y"}, "y", 1, false},
        OrderCase{"SetTextSame", false, kXyz, "a", -1,
                  [](ComboWindow& w) { w.combo->setText("a"); }, {}, "a", -1, false},
        OrderCase{"SetIndexNewText", false, kXyz, "a", -1,
                  [](ComboWindow& w) { w.combo->setItemIndex(1); }, {"change:y", "click:1"}, "y", 1,
                  false},
        OrderCase{"SetIndexSameText", false, kXyz, "y", -1,
                  [](ComboWindow& w) { w.combo->setItemIndex(1); }, {"click:1"}, "y", 1, false},
        OrderCase{"SetIndexSameIndexAgain", false, kXyz, "", 2,
                  [](ComboWindow& w) { w.combo->setItemIndex(2); }, {"click:2"}, "z", 2, false},
        OrderCase{"SetIndexMinusOneKeepsText", false, kXyz, "", 2,
                  [](ComboWindow& w) { w.combo->setItemIndex(-1); }, {"click:-1"}, "z", -1, false},
        OrderCase{"SetIndexZeroOfEmptyList", false, {}, "a", -1,
                  [](ComboWindow& w) { w.combo->setItemIndex(0); }, {"click:-1"}, "a", -1, false},
        OrderCase{"OpenEmptyList", true, {}, "a", -1,
                  [](ComboWindow& w) { w.combo->setDroppedDown(true); }, {}, "a", -1, false},
        OrderCase{"OpenEmptyListByF4", true, {}, "a", -1,
                  [](ComboWindow&) { press(Qt::Key_F4); }, {}, "a", -1, false},
        OrderCase{"OpenList", true, kXyz, "a", -1,
                  [](ComboWindow& w) { w.combo->setDroppedDown(true); }, {"drop"}, "a", -1, true},
        OrderCase{"OpenListByAltDown", true, kXyz, "a", -1,
                  [](ComboWindow&) { press(Qt::Key_Down, Qt::AltModifier); }, {"drop"}, "a",
                  -1, true},
        OrderCase{"OpenOpenListAgain", true, kXyz, "a", -1,
                  [](ComboWindow& w) {
                      // Opening a list that is already open does not run OnDropDown again, so only
                      // one "drop" is logged.
                      w.combo->setDroppedDown(true);
                      w.combo->setDroppedDown(true);
                  },
                  {"drop"}, "a", -1, true},
        OrderCase{"CloseByProgramKeepsTextAndIndex", true, kXyz, "", 0,
                  [](ComboWindow& w) {
                      w.combo->setDroppedDown(true);
                      // Down moves within the open list, but closing by program picks nothing.
                      // Text and index stay "x" and 0, with no change or click.
                      press(Qt::Key_Down);
                      w.combo->setDroppedDown(false);
                  },
                  {"drop"}, "x", 0, false},
        OrderCase{"EscapeClosesWithoutPick", true, kXyz, "", 0,
                  [](ComboWindow&) {
                      // F4 opens and Down moves within the list. Escape then closes without
                      // picking, so only "drop" is logged.
                      press(Qt::Key_F4);
                      press(Qt::Key_Down);
                      press(Qt::Key_Escape);
                  },
                  {"drop"}, "x", 0, false},
        OrderCase{"F4ClosesWithoutPick", true, kXyz, "", 0,
                  [](ComboWindow&) {
                      // A second F4 closes the list, like Escape, without taking the highlighted
                      // row.
                      press(Qt::Key_F4);
                      press(Qt::Key_Down);
                      press(Qt::Key_F4);
                  },
                  {"drop"}, "x", 0, false},
        OrderCase{"UpInTheOpenListMovesUp", true, kXyz, "a", -1,
                  [](ComboWindow&) {
                      // Starting from index -1, the two Downs reach y and Up goes back to x.
                      // Return picks x, which logs the change before the click.
                      press(Qt::Key_F4);
                      press(Qt::Key_Down);
                      press(Qt::Key_Down);
                      press(Qt::Key_Up);
                      press(Qt::Key_Return);
                  },
                  {"drop", "change:x", "click:0"}, "x", 0, false},
        OrderCase{"PageDownInTheOpenListGoesAPageOn", true, kXyz, "a", -1,
                  [](ComboWindow&) {
                      // In a three-item list a page reaches past the end, so PageDown lands on the
                      // last item, z at index 2.
                      press(Qt::Key_F4);
                      press(Qt::Key_PageDown);
                      press(Qt::Key_Return);
                  },
                  {"drop", "change:z", "click:2"}, "z", 2, false},
        OrderCase{"PageUpInTheOpenListGoesAPageBack", true, kXyz, "a", -1,
                  [](ComboWindow&) {
                      // PageDown reaches z and PageUp goes back to the first item, x.
                      press(Qt::Key_F4);
                      press(Qt::Key_PageDown);
                      press(Qt::Key_PageUp);
                      press(Qt::Key_Return);
                  },
                  {"drop", "change:x", "click:0"}, "x", 0, false},
        OrderCase{"TabClosesTheListAndLeaves", true, kXyz, "a", -1,
                  [](ComboWindow&) {
                      // Tab closes the list without a pick and moves the focus on. Only "exit"
                      // follows "drop", and text "a" stays.
                      press(Qt::Key_F4);
                      press(Qt::Key_Down);
                      press(Qt::Key_Tab);
                  },
                  {"drop", "exit"}, "a", -1, false},
        OrderCase{"PickByEnter", true, kXyz, "a", -1,
                  [](ComboWindow&) {
                      // Two Downs from index -1 reach y at index 1, and Return picks it.
                      press(Qt::Key_F4);
                      press(Qt::Key_Down);
                      press(Qt::Key_Down);
                      press(Qt::Key_Return);
                  },
                  {"drop", "change:y", "click:1"}, "y", 1, false},
        OrderCase{"PickSameText", true, kXyz, "", 1,
                  [](ComboWindow& w) {
                      // The keypad Enter also picks. The row is already y with the same text, so
                      // only the click is logged.
                      w.combo->setDroppedDown(true);
                      press(Qt::Key_Enter);
                  },
                  {"drop", "click:1"}, "y", 1, false},
        OrderCase{"PickByMouse", true, kXyz, "a", -1,
                  [](ComboWindow& w) {
                      w.combo->setDroppedDown(true);
                      // The list must be open and visible for the mouse click to land on a row.
                      QListView* list = w.popup();
                      ASSERT_NE(list, nullptr);
                      // The click goes to the centre of row 2 in the view's viewport coordinates,
                      // which picks z.
                      const QRect r = list->visualRect(list->model()->index(2, 0));
                      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
                  },
                  {"drop", "change:z", "click:2"}, "z", 2, false},
        OrderCase{"ArrowWhileClosedSelectsNext", true, kXyz, "", 0,
                  [](ComboWindow&) { press(Qt::Key_Down); }, {"change:y", "click:1"}, "y", 1,
                  false},
        OrderCase{"ArrowUpWhileClosedSelectsThePrevious", true, kXyz, "", 1,
                  [](ComboWindow&) { press(Qt::Key_Up); }, {"change:x", "click:0"}, "x", 0, false},
        OrderCase{"PageKeysWhileClosedChooseNothing", true, kXyz, "", 1,
                  [](ComboWindow&) {
                      // While the list is closed, the page keys change neither the index nor the
                      // text, and run no handlers.
                      press(Qt::Key_PageDown);
                      press(Qt::Key_PageUp);
                  },
                  {}, "y", 1, false},
        OrderCase{"OpenListByF4", true, kXyz, "a", -1, [](ComboWindow&) { press(Qt::Key_F4); }, {"drop"}, "a",
                  -1, true},
        OrderCase{"TypingRunsChangePerKey", true, kXyz, "", -1,
                  [](ComboWindow&) {
                      // OnChange runs once per keystroke, Backspace included: "a", "ab", then back
                      // to "a".
                      QTest::keyClicks(QApplication::focusWidget(), "ab");
                      press(Qt::Key_Backspace);
                  },
                  {"change:a", "change:ab", "change:a"}, "a", -1, false},
        OrderCase{"TypingAnItemSelectsIt", true, kXyz, "", -1,
                  [](ComboWindow&) { QTest::keyClicks(QApplication::focusWidget(), "z"); },
                  {"change:z"}, "z", 2, false}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST(SkinCombo, ClickOnArrowOpensAndClosesTheList)
{
    ComboWindow w;
    ASSERT_TRUE(w.ready());
    w.fill(kXyz);
    // The arrow's rectangle comes from the style, set up as for an editable combo. This way the
    // click hits the arrow part and not the text field.
    QStyleOptionComboBox opt;
    opt.initFrom(w.combo);
    opt.editable = true;
    opt.subControls = QStyle::SC_All;
    const QRect arrow = w.combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                         QStyle::SC_ComboBoxArrow, w.combo);
    // Through the window, so that the click also moves the focus.
    const QPoint at = w.combo->mapTo(&w.window, arrow.center());
    // The focus starts on the other field, so the click is expected to log "enter" as well.
    w.other->setFocus();
    ASSERT_TRUE(waitUntil([&] { return w.other->hasFocus(); }));
    w.log.clear();
    QTest::mouseClick(w.window.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(w.combo->droppedDown());
    EXPECT_TRUE(w.combo->hasFocus());
    // A second click on the arrow closes the list. The log shows "enter" and "drop" from the first
    // click only: no second drop and no exit.
    QTest::mouseClick(w.window.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(w.combo->droppedDown());
    EXPECT_EQ(w.log, (Log{"enter", "drop"}));
}

TEST(SkinCombo, DropDownHandlerFillsOrEmptiesTheList)
{
    ComboWindow w;
    ASSERT_TRUE(w.ready());
    w.fill({"old"});
    // OnDropDown runs before the list is shown, so the items it puts in are the ones displayed.
    w.combo->OnDropDown = [&] { w.fill({"p", "q", "r"}); };
    w.combo->setDroppedDown(true);
    EXPECT_TRUE(w.combo->droppedDown());
    EXPECT_EQ(w.combo->items().toList(), (QStringList{"p", "q", "r"}));
    w.combo->setDroppedDown(false);

    // A handler that empties the items leaves the list closed, even though opening was asked for.
    w.combo->OnDropDown = [&] { w.combo->items().clear(); };
    w.combo->setDroppedDown(true);
    EXPECT_FALSE(w.combo->droppedDown());
}

TEST(SkinCombo, RefillingTheItemsKeepsTextAndCaret)
{
    ComboWindow w;
    ASSERT_TRUE(w.ready());
    w.focusCombo();
    w.fill(kXyz);
    // After typing "abcd", two Lefts put the caret at position 2, between b and c.
    QTest::keyClicks(QApplication::focusWidget(), "abcd");
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    w.log.clear();
    // Refilling the items changes neither the typed text nor the caret, and runs no handler. The
    // next key then lands at the caret: "abXcd".
    w.combo->items().clear();
    w.combo->items().add("first");
    EXPECT_EQ(w.combo->text(), "abcd");
    EXPECT_EQ(w.combo->lineEdit()->text(), "abcd");
    EXPECT_EQ(w.combo->lineEdit()->cursorPosition(), 2);
    EXPECT_TRUE(w.log.empty());
    QTest::keyClicks(QApplication::focusWidget(), "X");
    EXPECT_EQ(w.combo->text(), "abXcd");
}

TEST(SkinCombo, ClearingTheItemsClearsTheSelectionOnly)
{
    ComboWindow w(false);
    ASSERT_TRUE(w.ready());
    w.fill(kXyz);
    w.combo->setItemIndex(1);
    w.log.clear();
    // Clearing the items drops the index to -1 but keeps the text "y", even though the new single
    // item has that same text.
    w.combo->items().clear();
    w.combo->items().add("y");
    EXPECT_EQ(w.combo->itemIndex(), -1);
    EXPECT_EQ(w.combo->text(), "y");
    w.combo->setItemIndex(0);  // same text: only the click
    EXPECT_EQ(w.log, (Log{"click:0"}));
}

TEST(SkinCombo, LeavingKeepsTheTypedCase)
{
    ComboWindow w;
    ASSERT_TRUE(w.ready());
    w.focusCombo();
    w.fill({"ABC"});
    // Typed "abc" differs from the item "ABC" only in case. After Return and leaving, the text
    // keeps the typed case and no item is selected.
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    press(Qt::Key_Return);
    w.other->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return w.other->hasFocus(); }));
    EXPECT_EQ(w.combo->text(), "abc");
    EXPECT_EQ(w.combo->lineEdit()->text(), "abc");
    EXPECT_EQ(w.combo->itemIndex(), -1);
}

TEST(SkinCombo, EnterAndExitFollowTheFocus)
{
    ComboWindow w;
    ASSERT_TRUE(w.ready());
    w.other->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return w.other->hasFocus(); }));
    w.log.clear();
    w.combo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return w.combo->hasFocus(); }));
    w.fill(kXyz);
    w.combo->setDroppedDown(true);
    w.other->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return w.other->hasFocus(); }));
    // Leaving the combo closes its open list, and "exit" comes after "enter" and "drop".
    EXPECT_EQ(w.log, (Log{"enter", "drop", "exit"}));
    EXPECT_FALSE(w.combo->droppedDown());
}

TEST(SkinCombo, WindowSwitchRaisesNoExitOrEnter)
{
    ComboWindow w;
    ASSERT_TRUE(w.ready());
    w.focusCombo();
    // Giving the combo the focus logs "enter" once.
    ASSERT_EQ(w.log, Log{"enter"});
    w.log.clear();
    QWidget second;
    second.resize(100, 50);
    second.show();
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    // Another window taking activation and giving it back restores the combo's focus without
    // logging "exit" or "enter".
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    ASSERT_TRUE(waitUntil([&] { return w.combo->hasFocus(); }));
    EXPECT_TRUE(w.log.empty());
    w.other->setFocus(Qt::TabFocusReason);
    // A focus move inside the window is what logs "exit".
    EXPECT_EQ(w.log, Log{"exit"});
}

TEST(SkinCombo, SortedListInsertsInOrder)
{
    ComboWindow w;
    ASSERT_TRUE(w.ready());
    // While sorted, added items go in order. With sorting off, the next item is appended at the
    // end, index 3.
    w.combo->setSorted(true);
    w.combo->items().add(QStringList{"pear", "apple", "fig"});
    EXPECT_EQ(w.combo->items().toList(), (QStringList{"apple", "fig", "pear"}));
    w.combo->setSorted(false);
    w.combo->items().add("banana");
    EXPECT_EQ(w.combo->items().at(3), "banana");
}

// The entry panel's type-ahead: every change refills the list with the
// matches and opens it while the user goes on typing.
struct TypeAhead : ComboWindow {
    // The candidates the type-ahead handler searches. An item matches when it contains the typed
    // text.
    QStringList all{"电器", "电脑", "家具"};
    // Counts OnChange runs, to show how many changes the typed input produced.
    int changes = 0;

    TypeAhead()
    {
        // No match closes the list and keeps the old items. Otherwise the list is refilled with
        // the matches and stays open unless one match equals the text. For example, "电" matches
        // two items and opens, "电1" matches none and closes, and "电器" is refilled to one item and
        // closed.
        combo->OnChange = [this] {
            ++changes;
            const QString t = combo->text();
            QStringList hits;
            for (const QString& s : all)
                if (s.contains(t))
                    hits << s;
            if (hits.isEmpty()) {
                combo->setDroppedDown(false);
                return;
            }
            combo->items().clear();
            combo->items().add(hits);
            if (hits.contains(t))
                combo->setDroppedDown(false);
            else
                combo->setDroppedDown(true);
        };
    }
};

TEST(SkinCombo, TypeAheadListKeepsTheFocusInTheEdit)
{
    TypeAhead w;
    ASSERT_TRUE(w.ready());
    w.focusCombo();
    ASSERT_TRUE(w.combo->hasFocus());
    QWindow* window = w.window.windowHandle();
    // Pending events are processed first, so a popup that would take the focus has done so before
    // the check.
    auto keepsFocus = [&] {
        QCoreApplication::processEvents();
        return w.combo->hasFocus() && QGuiApplication::focusWindow() == window;
    };

    commitText("电");
    EXPECT_EQ(w.combo->text(), "电");
    EXPECT_TRUE(w.combo->droppedDown());
    EXPECT_EQ(w.combo->items().toList(), (QStringList{"电器", "电脑"}));
    EXPECT_TRUE(keepsFocus());

    // Typed through the window, as the keyboard does: a list that grabbed
    // the keyboard would get the key instead of the edit.
    QTest::keyClick(window, '1');
    EXPECT_EQ(w.combo->text(), "电1");
    EXPECT_EQ(w.combo->lineEdit()->text(), "电1");
    // The committed "电" and the one key together give two OnChange runs.
    EXPECT_EQ(w.changes, 2);
    EXPECT_TRUE(keepsFocus());
    EXPECT_FALSE(w.combo->droppedDown());  // no match: closed, items kept
    EXPECT_EQ(w.combo->items().toList(), (QStringList{"电器", "电脑"}));

    // Backspace returns the text to "电", which has two matches again, so the list reopens.
    QTest::keyClick(window, Qt::Key_Backspace);
    EXPECT_TRUE(w.combo->droppedDown());
    commitText("器");
    EXPECT_EQ(w.combo->text(), "电器");
    EXPECT_FALSE(w.combo->droppedDown());
    EXPECT_EQ(w.combo->items().toList(), (QStringList{"电器"}));
    EXPECT_TRUE(keepsFocus());
}

TEST(SkinCombo, ClickElsewhereClosesWithoutPick)
{
    ComboWindow w;
    ASSERT_TRUE(w.ready());
    w.focusCombo();
    w.fill(kXyz);
    w.combo->setText("a");
    w.combo->setDroppedDown(true);
    ASSERT_TRUE(w.combo->droppedDown());
    w.log.clear();
    // The click goes through the window at the other field's centre, as a user's click would.
    const QPoint at = w.other->mapTo(&w.window, w.other->rect().center());
    QTest::mouseClick(w.window.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(waitUntil([&] { return w.other->hasFocus(); }));
    // Clicking elsewhere closes the list without taking a row. Text "a" stays and only "exit" is
    // logged.
    EXPECT_FALSE(w.combo->droppedDown());
    EXPECT_EQ(w.combo->text(), "a");
    EXPECT_EQ(w.log, Log{"exit"});
}

TEST(SkinCombo, PickOnlyKindShowsItsText)
{
    ComboWindow w(false);
    ASSERT_TRUE(w.ready());
    // The pick-only kind has no line edit, and filling it selects nothing, so the text stays
    // empty.
    EXPECT_EQ(w.combo->lineEdit(), nullptr);
    w.fill(kXyz);
    EXPECT_EQ(w.combo->itemIndex(), -1);
    EXPECT_EQ(w.combo->text(), "");
    w.focusCombo();
    w.log.clear();
    // From index -1 the first Down selects x and the second selects y, each logging its change
    // before its click.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(w.log, (Log{"change:x", "click:0", "change:y", "click:1"}));
    QTest::keyClicks(QApplication::focusWidget(), "z");  // no keyboard search
    EXPECT_EQ(w.combo->text(), "y");
}

// ---- check box ----

struct CheckCase {
    bool start;
    bool set;
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << "from " << c.start << " set " << c.set;
}

class SkinCheckSet : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SkinCheckSet, AlwaysRunsTheClickHandler)
{
    SkinCheckBox box("tick");
    QCheckBox& plain = box;
    plain.setChecked(GetParam().start);  // the base setter: no handler
    std::vector<bool> seen;
    box.OnClick = [&] { seen.push_back(box.isChecked()); };
    // The handler runs on every call to this setter, even when the value does not change, and it
    // sees the new state.
    box.setChecked(GetParam().set);
    EXPECT_EQ(seen, std::vector<bool>{GetParam().set});
}

INSTANTIATE_TEST_SUITE_P(Check, SkinCheckSet,
                         ::testing::Values(CheckCase{false, true}, CheckCase{true, false},
                                           CheckCase{true, true}, CheckCase{false, false}));

TEST(SkinCheck, UserClickRunsTheHandler)
{
    SkinCheckBox box("tick");
    box.resize(100, 30);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    std::vector<bool> seen;
    box.OnClick = [&] { seen.push_back(box.isChecked()); };
    // The click at x 8 lands near the left edge, where the indicator is. Each click toggles, so
    // the handler sees true and then false.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// ---- radio group ----

struct RadioCase {
    int start;
    int set;
    // The index expected after the call, and how many times OnClick is expected to run.
    int index;
    int clicks;
};

void PrintTo(const RadioCase& c, std::ostream* os)
{
    *os << "from " << c.start << " set " << c.set;
}

class SkinRadioSet : public ::testing::TestWithParam<RadioCase> {};

TEST_P(SkinRadioSet, RunsTheClickHandlerOnlyOnAChange)
{
    const RadioCase& c = GetParam();
    SkinRadioGroup group("period");
    group.setItems({"day", "month", "year"});
    group.setItemIndex(c.start);
    int clicks = 0;
    // Starts at -2, a value itemIndex is not expected to return, so a handler that never ran
    // cannot pass for one that saw -1.
    int seenIndex = -2;
    group.OnClick = [&] {
        ++clicks;
        seenIndex = group.itemIndex();
    };
    group.setItemIndex(c.set);
    EXPECT_EQ(group.itemIndex(), c.index);
    EXPECT_EQ(clicks, c.clicks);
    if (c.clicks) {
        EXPECT_EQ(seenIndex, c.index);
    }
    // Exactly the button at the expected index is checked, and no button is checked when the index
    // is -1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(group.button(i)->isChecked(), i == c.index) << i;
}

// Index 9 past the end gives the last button, 2, and -5 gives -1. A call that leaves the index
// where it was, such as 9 from 2, runs no handler.
INSTANTIATE_TEST_SUITE_P(Radio, SkinRadioSet,
                         ::testing::Values(RadioCase{-1, 2, 2, 1}, RadioCase{2, 2, 2, 0},
                                           RadioCase{0, 1, 1, 1}, RadioCase{1, -1, -1, 1},
                                           RadioCase{-1, -1, -1, 0}, RadioCase{0, 9, 2, 1},
                                           RadioCase{2, 9, 2, 0}, RadioCase{1, -5, -1, 1}));

TEST(SkinRadio, UserClickRunsTheHandlerOnAChange)
{
    SkinRadioGroup group("period");
    group.setItems({"day", "month", "year", "span", "all"});
    // Five columns for five items puts every button on one row, which the checks on positions
    // below rely on.
    group.setColumns(5);
    group.setItemIndex(4);
    group.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
    std::vector<int> seen;
    group.OnClick = [&] { seen.push_back(group.itemIndex()); };
    QAbstractButton* month = group.button(1);
    // The first click changes the index to 1 and runs the handler. Clicking the checked button
    // again runs nothing, so only one entry is seen.
    QTest::mouseClick(month, Qt::LeftButton, {}, QPoint(6, month->height() / 2));
    QTest::mouseClick(month, Qt::LeftButton, {}, QPoint(6, month->height() / 2));
    EXPECT_EQ(seen, std::vector<int>{1});
    EXPECT_EQ(group.itemIndex(), 1);
    EXPECT_FALSE(group.button(4)->isChecked());
    // Five columns: all on one row.
    EXPECT_EQ(group.button(0)->y(), group.button(4)->y());
    EXPECT_LT(group.button(0)->x(), group.button(4)->x());
}

}  // namespace
