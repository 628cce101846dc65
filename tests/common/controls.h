// Controls used as the user uses them: a click on the button, a pick from the
// open list, a tick on the box, a key on the focused field. A test that goes
// through these reaches only what the control's own connection reaches, so a
// lost connection turns it red. The window must be shown (offscreen too) and,
// for focus and typing, active (QTest::qWaitForWindowActive).
// Grids and their headers: gridclicks.h.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/forms/skincontrols.h"
#include "tests/os/waituntil.h"

namespace controls {

// Whether a user could see the widget at all: shown with its window and of some size.
inline bool inView(const QWidget* w, const char* what)
{
    if (!w) {
        ADD_FAILURE() << what << " does not exist";
        return false;
    }
    if (!w->isVisible() || w->width() <= 0 || w->height() <= 0) {
        ADD_FAILURE() << what << " " << w->objectName().toStdString() << " is not shown";
        return false;
    }
    return true;
}

// Key clicks for each character; one outside ASCII (a Chinese character as
// an input method hands it over) goes as a key event carrying its text,
// which QTest::keyClicks cannot send.
inline void keyClicksOf(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClicks(w, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

}  // namespace controls

// The control named `name` under `root` (its object name); a missing one fails the test.
template <class W = QWidget>
W* control(const QObject* root, const QString& name)
{
    W* w = root ? root->findChild<W*>(name) : nullptr;
    if (!w)
        ADD_FAILURE() << "no control " << name.toStdString();
    return w;
}

// A left click in the middle of a button, or on the box of a check box or
// radio item (one stretched wider than its text takes no click beside the
// text). A disabled button takes the click and does nothing, as for the user.
inline void clickButton(QAbstractButton* b)
{
    if (!controls::inView(b, "button"))
        return;
    const bool boxed = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, boxed ? QPoint(6, b->height() / 2) : b->rect().center());
}

inline void clickButton(const QObject* root, const QString& name)
{
    clickButton(control<QAbstractButton>(root, name));
}

// A left click in the middle of any shown widget (a label with a click
// handler, a box that opens something).
inline void clickWidget(QWidget* w)
{
    if (controls::inView(w, "widget"))
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// A double click in the middle of a widget as the mouse makes it: press,
// release, the second press (the double click) and its release.
inline void doubleClick(QWidget* w)
{
    if (!controls::inView(w, "widget"))
        return;
    const QPoint at = w->rect().center();
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// A click on the box of a check box (it toggles the tick).
inline void tickCheck(QCheckBox* box)
{
    if (controls::inView(box, "check box"))
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// A click on item `index` of a radio group.
inline void chooseRadio(forms::SkinRadioGroup* group, int index)
{
    if (!controls::inView(group, "radio group"))
        return;
    QAbstractButton* b = group->button(index);
    if (controls::inView(b, "radio item"))
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Opens a combo's list with a click on its arrow, then clicks the item with
// this text in the list. Fails when the list does not open or lacks the item.
// A plain QComboBox as well as the skin one.
inline void pickComboItem(QComboBox* combo, const QString& text)
{
    auto* skin = qobject_cast<forms::SkinComboBox*>(combo);
    if (!controls::inView(combo, "combo"))
        return;
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.subControls = QStyle::SC_All;
    const QRect arrow =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo);
    if (!(skin ? skin->droppedDown() : combo->view()->isVisible()))
        QTest::mouseClick(combo, Qt::LeftButton, {}, arrow.center());
    QListView* list = nullptr;
    for (QListView* v : combo->findChildren<QListView*>())
        if (v->isVisible())
            list = v;
    if (!list) {
        ADD_FAILURE() << "the list of " << combo->objectName().toStdString() << " did not open";
        return;
    }
    const int row = skin ? skin->items().indexOf(text) : combo->findText(text, Qt::MatchExactly);
    if (row < 0) {
        ADD_FAILURE() << combo->objectName().toStdString() << " has no item " << text.toStdString();
        combo->hidePopup();
        return;
    }
    const QModelIndex index = list->model()->index(row, combo->modelColumn());
    list->scrollTo(index);
    if (!skin) {
        // A plain combo's list ignores a release that comes within a double
        // click's time of its opening: the item is chosen as by the arrow keys
        // and Enter.
        list->setCurrentIndex(index);
        QTest::keyClick(list, Qt::Key_Return);
        return;
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// The focus into `w` as by the Tab key; waits until it has arrived.
inline void enterEdit(QWidget* w)
{
    if (!controls::inView(w, "field"))
        return;
    w->activateWindow();
    w->setFocus(Qt::TabFocusReason);
    if (!waitUntil([w] { return w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()); }))
        ADD_FAILURE() << w->objectName().toStdString() << " never got the focus (is its window active?)";
}

// The focus out of `from` into `to`, as by the Tab key or a click there:
// the exit handlers of `from` run, then the enter handlers of `to`.
inline void leaveEdit(QWidget* from, QWidget* to)
{
    if (from && !(from->hasFocus() || from->isAncestorOf(QApplication::focusWidget())))
        enterEdit(from);
    enterEdit(to);
}

// Types `text` key by key into a field (a typing combo takes it in its edit),
// after moving the focus there.
inline void typeText(QWidget* w, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        w = combo->lineEdit();
    if (!w->hasFocus())
        enterEdit(w);
    controls::keyClicksOf(w, text);
}

// Selects all in a line edit and types `text` over it (an empty text clears it).
inline void retypeText(QWidget* w, const QString& text)
{
    QWidget* target = w;
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        target = combo->lineEdit();
    if (!target->hasFocus())
        enterEdit(target);
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(target, Qt::Key_Delete);
    else
        controls::keyClicksOf(target, text);
}

// How a text gets into a field over all it held: typed key by key, pasted with
// Ctrl+V, or committed by an input method. Each goes the way the user's does,
// so a key filter on the field sees it as it would.
enum class TextInput { Typed, Pasted, InputMethod };

inline void reenterText(QLineEdit* w, TextInput how, const QString& text)
{
    if (how == TextInput::Typed) {
        retypeText(w, text);
        return;
    }
    if (!w->hasFocus())
        enterEdit(w);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    if (how == TextInput::Pasted) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    } else {
        QInputMethodEvent im;
        im.setCommitString(text);
        QApplication::sendEvent(w, &im);
    }
}

// A text entered one way and what the field holds after its key filter has
// had it (nullptr: the text whole).
struct Entered {
    TextInput how;
    QString text;
    const char* holds;
};

// 1e400 written out in digits: key by key it passes a filter that takes digits.
inline QString digitsOf1e400()
{
    return QStringLiteral("1") + QString(400, QLatin1Char('0'));
}

// Enters `e` into `w` over what it held and checks what the field kept.
inline void enterChecked(QLineEdit* w, const Entered& e)
{
    reenterText(w, e.how, e.text);
    EXPECT_EQ(w->text().toStdString(), e.holds ? std::string(e.holds) : e.text.toStdString());
}

// A key pressed and released on a shown widget (a function key, Enter, Esc).
inline void pressKey(QWidget* w, int key, Qt::KeyboardModifiers mods = {})
{
    if (controls::inView(w, "key target"))
        QTest::keyClick(w, Qt::Key(key), mods);
}

// The item of `menu` whose text (less any "&") is `text`; fails when missing.
inline QAction* menuItem(QMenu* menu, const QString& text)
{
    if (!menu) {
        ADD_FAILURE() << "no menu";
        return nullptr;
    }
    for (QAction* a : menu->actions())
        if (QString(a->text()).remove(QLatin1Char('&')) == text)
            return a;
    ADD_FAILURE() << "menu " << menu->objectName().toStdString() << " has no item " << text.toStdString();
    return nullptr;
}

// Opens `menu` (as its button or a right click would) and clicks `item` in
// it; the menu closes and the item's connection runs.
inline void chooseMenuItem(QMenu* menu, QAction* item, const QPoint& at = QPoint(100, 100))
{
    if (!menu || !item || !menu->actions().contains(item)) {
        ADD_FAILURE() << "the item is not in the menu";
        return;
    }
    // Shown is enough: the click goes to the menu widget itself. (Offscreen,
    // a menu opened after a modal window has come and gone is never exposed.)
    menu->popup(at);
    if (!menu->isVisible()) {
        ADD_FAILURE() << "menu " << menu->objectName().toStdString() << " did not open";
        return;
    }
    const QRect r = menu->actionGeometry(item);
    if (r.isEmpty()) {
        ADD_FAILURE() << "item " << item->text().toStdString() << " is not in view in its menu";
        menu->close();
        return;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, r.center());
    if (menu->isVisible())
        menu->close();  // a disabled item keeps the menu open
}

inline void chooseMenuItem(QMenu* menu, const QString& text, const QPoint& at = QPoint(100, 100))
{
    if (QAction* a = menuItem(menu, text))
        chooseMenuItem(menu, a, at);
}

// The item clicked in the (first) menu that shows it.
inline void chooseMenuItem(QAction* item)
{
    QMenu* menu = nullptr;
    for (QObject* o : item ? item->associatedObjects() : QObjectList())
        if ((menu = qobject_cast<QMenu*>(o)))
            break;
    if (!menu) {
        ADD_FAILURE() << "the item is in no menu";
        return;
    }
    chooseMenuItem(menu, item);
}
