/*
 * Turns Enter in an entry field into a focus move through an event filter. At each press the
 * filter asks its next-function for a widget; if it gets one, it focuses it and swallows the key.
 * setEnterNext wraps a fixed widget in a guarded pointer, and chainEnter links a list pairwise.
 */
#include "platform/forms/enterchain.h"

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace forms {

EnterStep::EnterStep(QWidget* field, std::function<QWidget*()> next)
    : QObject(field), field_(field), next_(std::move(next))
{
    field->installEventFilter(this);
}

bool EnterStep::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != field_ || event->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
        return false;
    // Only a plain (or shifted) Enter types the Enter character.
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    QWidget* next = next_ ? next_() : nullptr;
    if (!next)
        return false;
    // Consumed: a dialog must not also take it for its default button.
    next->setFocus(Qt::TabFocusReason);
    return true;
}

EnterStep* setEnterNext(QWidget* field, std::function<QWidget*()> next)
{
    return new EnterStep(field, std::move(next));
}

EnterStep* setEnterNext(QWidget* field, QWidget* next)
{
    // Once the next widget is destroyed, the pointer reads null and Enter falls back to the field.
    QPointer<QWidget> p(next);
    return new EnterStep(field, [p]() -> QWidget* { return p; });
}

void chainEnter(std::initializer_list<QWidget*> fields)
{
    auto it = fields.begin();
    // Stops before the last field, so an empty or one-field list installs nothing.
    for (; it != fields.end() && it + 1 != fields.end(); ++it)
        setEnterNext(*it, *(it + 1));
}

}  // namespace forms
