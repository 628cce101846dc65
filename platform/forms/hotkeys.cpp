/*
 * Runs table actions for key presses anywhere in a panel. The filter sits on the panel and,
 * recursively, on every child widget, and ChildAdded extends it to widgets added later. An ignored
 * press reaches each watching parent as the same event, so the last dispatched event and its
 * receiver are remembered to skip the repeats. The filter never consumes an event.
 */
#include "platform/forms/hotkeys.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

namespace forms {

HotKeys::HotKeys(QWidget* panel, Table table) : QObject(panel), panel_(panel), table_(std::move(table))
{
    watchTree(panel);
}

HotKeys* installHotKeys(QWidget* panel, HotKeys::Table table)
{
    return new HotKeys(panel, std::move(table));
}

void HotKeys::watch(QWidget* control)
{
    watchTree(control);
}

void HotKeys::watchTree(QWidget* w)
{
    // Removing first means a tree that is watched again, such as a re-added child or a repeated
    // watch(), still ends up with one filter.
    w->removeEventFilter(this);  // never twice on one control
    w->installEventFilter(this);
    for (QObject* c : w->children())
        if (c->isWidgetType())
            watchTree(static_cast<QWidget*>(c));
}

static bool isAncestor(const QObject* maybeParent, const QObject* o)
{
    for (o = o ? o->parent() : nullptr; o; o = o->parent())
        if (o == maybeParent)
            return true;
    return false;
}

bool HotKeys::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watchTree(static_cast<QWidget*>(child));
        break;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyRelease:
        // Clearing here means only a press still travelling up to the parents can match
        // lastEvent_.
        lastEvent_ = nullptr;
        break;
    case QEvent::KeyPress: {
        if (event == lastEvent_ && isAncestor(watched, lastReceiver_))
            break;  // the same press passed up from a child
        const auto it = table_.find(static_cast<QKeyEvent*>(event)->key());
        if (it == table_.end())
            break;
        lastEvent_ = event;
        lastReceiver_ = watched;
        const auto action = it->second;  // the action may change the table
        if (action)
            action();
        break;
    }
    default:
        break;
    }
    return false;
}

}  // namespace forms
