/*
 * Keeps a QLineEdit to amount characters: digits, the point and, when allowed, a minus.
 * filterAmountText maps each inserted string, turning dash variants into '-' and marks of the GBK
 * A1 row into '.', and dropping every other character. AmountKeyFilter, parented to its edit,
 * watches key presses, input-method commits, the paste shortcut, the context menu, middle clicks
 * and drops, and sends their text through insertFiltered. Text that filtering leaves unchanged is
 * left to the edit's own handling.
 */
#include "platform/forms/amountfilter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace forms {

namespace {

// Every character whose GBK code starts with the byte 0xA1 (row A1A1-A1FE).
// A Chinese input method turns the point key into a mark of this row (。, ·);
// each of them counts as the point, so an amount typed in that mode keeps it.
constexpr char16_t kGbkRowA1[] =
    u"\u3000\u3001\u3002\u00B7\u02C9\u02C7\u00A8\u3003\u3005\u2014\uFF5E\u2016\u2026\u2018"
    u"\u2019\u201C\u201D\u3014\u3015\u3008\u3009\u300A\u300B\u300C\u300D\u300E\u300F\u3016"
    u"\u3017\u3010\u3011\u00B1\u00D7\u00F7\u2236\u2227\u2228\u2211\u220F\u222A\u2229\u2208"
    u"\u2237\u221A\u22A5\u2225\u2220\u2312\u2299\u222B\u222E\u2261\u224C\u2248\u223D\u221D"
    u"\u2260\u226E\u226F\u2264\u2265\u221E\u2235\u2234\u2642\u2640\u00B0\u2032\u2033\u2103"
    u"\uFF04\u00A4\uFFE0\uFFE1\u2030\u00A7\u2116\u2606\u2605\u25CB\u25CF\u25CE\u25C7\u25C6"
    u"\u25A1\u25A0\u25B3\u25B2\u203B\u2192\u2190\u2191\u2193\u3013";

bool inGbkRowA1(QChar c)
{
    // The array also holds the literal's terminating zero, which the x != 0 test keeps from
    // matching.
    for (char16_t x : kGbkRowA1)
        if (x != 0 && x == c.unicode())
            return true;
    return false;
}

// What QLineEdit itself would insert for a key: printable text without Ctrl.
bool insertsText(const QKeyEvent* e)
{
    const QString t = e->text();
    if (t.isEmpty() || t.at(0).category() == QChar::Other_Control)
        return false;
    // Keypad keys still count as text. Only Ctrl alone or Ctrl+Shift blocks insertion, so
    // Ctrl+Alt, which some layouts send for AltGr, still inserts.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    return mods != Qt::ControlModifier && mods != (Qt::ControlModifier | Qt::ShiftModifier);
}

}  // namespace

// Example: "1,234。5" with minus false gives "1234.5": the comma is dropped and 。 becomes the
// point.
QString filterAmountText(const QString& inserted, bool minus)
{
    QString out;
    for (QChar c : inserted) {
        if ((c >= u'0' && c <= u'9') || c == u'.')
            out += c;
        else if (minus && (c == u'-' || c == u'\uFF0D' || c == u'\u2212'))
            out += u'-';
        else if (inGbkRowA1(c))
            out += u'.';
    }
    return out;
}

// Parenting to the edit makes the edit own and delete the filter, so callers keep no pointer to
// free.
AmountKeyFilter::AmountKeyFilter(QLineEdit* edit, bool minus) : QObject(edit), edit_(edit), minus_(minus)
{
    edit->installEventFilter(this);
}

AmountKeyFilter* installAmountKeyFilter(QLineEdit* edit, bool minus)
{
    return new AmountKeyFilter(edit, minus);
}

void AmountKeyFilter::insertFiltered(const QString& text)
{
    if (edit_->isReadOnly())
        return;
    // Insert replaces any selection; when nothing survives the filter, nothing is inserted and the
    // selection stays.
    const QString f = filterAmountText(text, minus_);
    if (!f.isEmpty())
        edit_->insert(f);
}

QMenu* AmountKeyFilter::createContextMenu()
{
    QMenu* menu = edit_->createStandardContextMenu();
    // Qt names the action from 6.5 on; before that it is known by its caption.
    const QString caption = QLineEdit::tr("&Paste");
    for (QAction* a : menu->actions()) {
        if (a->objectName() != QLatin1String("edit-paste") && !a->text().startsWith(caption))
            continue;
        // Cutting the action's link to the edit removes the built-in unfiltered paste before the
        // filtered one is connected. Only the first matching action is rewired.
        disconnect(a, &QAction::triggered, edit_, nullptr);
        connect(a, &QAction::triggered, this,
                [this] { insertFiltered(QGuiApplication::clipboard()->text()); });
        break;
    }
    return menu;
}

bool AmountKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->matches(QKeySequence::Paste)) {
            insertFiltered(QGuiApplication::clipboard()->text());
            return true;
        }
        if (!insertsText(k) || edit_->isReadOnly())
            return false;
        // For example, the key 'a' filters to empty, so it is swallowed, while 。 is inserted as
        // '.'.
        if (filterAmountText(k->text(), minus_) == k->text())
            return false;  // the edit inserts it itself
        insertFiltered(k->text());
        return true;
    }
    case QEvent::InputMethod: {
        auto* im = static_cast<QInputMethodEvent*>(event);
        // Returning false lets the edit apply the rewritten commit string. Preedit text is left
        // untouched.
        if (!im->commitString().isEmpty())
            im->setCommitString(filterAmountText(im->commitString(), minus_), im->replacementStart(),
                                im->replacementLength());
        return false;
    }
    case QEvent::ContextMenu: {
        QMenu* menu = createContextMenu();
        menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        // The menu from createContextMenu belongs to this call; exec blocks until it closes, so it
        // can be deleted right after.
        delete menu;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        QClipboard* cb = QGuiApplication::clipboard();
        if (m->button() != Qt::MiddleButton || !cb->supportsSelection())
            return false;
        // The cursor moves to the click point first, so the selection text lands where the middle
        // button was released.
        edit_->setCursorPosition(edit_->cursorPositionAt(m->position().toPoint()));
        insertFiltered(cb->text(QClipboard::Selection));
        return true;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(event);
        const QString t = d->mimeData()->text();
        // An unchanged drop is left to the edit's default drop handling.
        if (filterAmountText(t, minus_) == t)
            return false;
        edit_->setCursorPosition(edit_->cursorPositionAt(d->position().toPoint()));
        insertFiltered(t);
        d->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

}  // namespace forms
