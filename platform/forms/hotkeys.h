// Function-key dispatcher of a panel: F2-F12 and Esc run the mapped actions
// from whichever control of the panel has the focus.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

class QWidget;

namespace forms {

// Watches the panel and every control in it (also controls added later) and,
// on a key press whose key is in the table, runs the mapped action. Modifiers
// are not looked at. The action is called directly, so it runs even while its
// button is disabled or hidden; each action makes its own checks. The key is
// not consumed: the focused control still handles it. Owned by the panel.
class HotKeys : public QObject {
    Q_OBJECT
public:
    using Table = std::map<int, std::function<void()>>;  // Qt::Key -> action

    HotKeys(QWidget* panel, Table table);

    QWidget* panel() const { return panel_; }
    // Binds a control outside the panel (with its children) to the same table.
    void watch(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchTree(QWidget* w);

    QWidget* panel_;
    Table table_;
    // The press last dispatched and where: an ignored key travels on to the
    // parents as the same event, and must not run its action twice.
    const QEvent* lastEvent_ = nullptr;
    QPointer<QObject> lastReceiver_;
};

HotKeys* installHotKeys(QWidget* panel, HotKeys::Table table);

}  // namespace forms
