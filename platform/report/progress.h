// A long task of a report made visible (its preparation, printing or export): a
// box with how far it got and 取消, shown over a window once the task has taken a
// moment.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>

#include "platform/os/termination.h"

class QProgressDialog;
class QWidget;

namespace report {

class PrepareProgress {
public:
    // The box shows once the task has taken showAfterMs; until then nothing is
    // shown and no events are handled.
    explicit PrepareProgress(QWidget* parent, int showAfterMs = 400);
    // For pages printed or exported: the box's title and its text, %1 the pages
    // done and %2 all of them.
    PrepareProgress(QWidget* parent, int showAfterMs, const QString& title, const QString& pagesText);
    ~PrepareProgress();
    PrepareProgress(const PrepareProgress&) = delete;
    PrepareProgress& operator=(const PrepareProgress&) = delete;

    // Moves the bar, lets the box be worked, and answers false once 取消 (or Esc)
    // was pressed, or the program is to end.
    bool step(int done, int total);
    std::function<bool(int, int)> callback()
    {
        return [this](int done, int total) { return step(done, total); };
    }
    bool shown() const { return shown_; }
    bool cancelled() const { return cancelled_; }

private:
    QString text(int done, int total) const;
    QWidget* parent_;
    int showAfterMs_;
    QString title_, pagesText_;
    QElapsedTimer clock_;
    qint64 lastUpdate_ = 0;
    bool shown_ = false;
    bool cancelled_ = false;
    QPointer<QProgressDialog> dialog_;
    // The program's end waits for the task to stop (as on 取消), and closes
    // nothing under it meanwhile.
    os::TerminationHold hold_{[] {}};
};

}  // namespace report
