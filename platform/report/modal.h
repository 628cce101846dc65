// The report's own modal windows (preview, designer, print and page set-up
// dialogs) run through here, so tests can work them without blocking.
#pragma once

#include <QStringList>

#include <functional>

class QDialog;

namespace report {

// While one exists, no modal window of the report is run: each is shown, handed
// to the next queued action (which works it as a user would and returns the
// dialog's result) and hidden again. A window with no action left is closed
// with QDialog::Rejected.
class ModalScript {
public:
    using Action = std::function<int(QDialog*)>;
    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    void then(Action a);
    int pending() const { return int(actions_.size()); }
    // objectNames of the windows in the order they came.
    QStringList shown() const { return shown_; }

    static ModalScript* active();
    int run(QDialog* d);

private:
    ModalScript* previous_;
    QList<Action> actions_;
    QStringList shown_;
};

// exec() unless a script is active; while only a forms::DialogScript is active the
// window is not shown and the result is QDialog::Rejected.
int runModal(QDialog* d);

}  // namespace report
