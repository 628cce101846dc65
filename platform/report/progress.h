// A long report's preparation made visible: a box with how far it got and 取消,
// shown over a window once preparing has taken a moment.
#pragma once

#include <QElapsedTimer>
#include <QPointer>

#include <functional>

class QProgressDialog;
class QWidget;

namespace report {

class PrepareProgress {
public:
    // The box shows once preparing has taken showAfterMs; until then nothing is
    // shown and no events are handled.
    explicit PrepareProgress(QWidget* parent, int showAfterMs = 400);
    ~PrepareProgress();
    PrepareProgress(const PrepareProgress&) = delete;
    PrepareProgress& operator=(const PrepareProgress&) = delete;

    // For Report::prepare: moves the bar, lets the box be worked, and answers
    // false once 取消 was pressed.
    bool step(int done, int total);
    std::function<bool(int, int)> callback()
    {
        return [this](int done, int total) { return step(done, total); };
    }
    bool shown() const { return shown_; }

private:
    QWidget* parent_;
    int showAfterMs_;
    QElapsedTimer clock_;
    qint64 lastUpdate_ = 0;
    bool shown_ = false;
    QPointer<QProgressDialog> dialog_;
};

}  // namespace report
