/*
 * Shows a cancellable progress box for a long report task only once the task has run past a delay,
 * and turns each progress call into a go-on-or-stop answer for the caller. The constructor starts
 * the clock. step() shows nothing before showAfterMs_, then creates the box once, and afterwards
 * refreshes it at most every kUpdateMs, handling events only at those moments. The box is held by
 * a QPointer, so a box destroyed from outside reads as null and counts as 取消, as does a pending
 * program end.
 */
#include "platform/report/progress.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

namespace report {

namespace {
constexpr qint64 kUpdateMs = 50;  // between two looks at the box
}

PrepareProgress::PrepareProgress(QWidget* parent, int showAfterMs)
    : PrepareProgress(parent, showAfterMs, QStringLiteral("准备报表"), QString())
{
}

PrepareProgress::PrepareProgress(QWidget* parent, int showAfterMs, const QString& title, const QString& pagesText)
    : parent_(parent), showAfterMs_(showAfterMs), title_(title), pagesText_(pagesText)
{
    clock_.start();
}

PrepareProgress::~PrepareProgress()
{
    delete dialog_.data();
}

QString PrepareProgress::text(int done, int total) const
{
    return pagesText_.isEmpty() ? QStringLiteral("正在准备报表，请稍候……") : pagesText_.arg(done).arg(total);
}

bool PrepareProgress::step(int done, int total)
{
    if (os::terminationPending()) {
        cancelled_ = true;
        return false;
    }
    const qint64 now = clock_.elapsed();
    if (!dialog_) {
        // Before the delay the task runs without handling events; once the box was shown, a null
        // dialog_ means it was destroyed, so the task stops.
        if (shown_ || now < showAfterMs_) {
            cancelled_ = shown_;  // a box closed from outside counts as 取消
            return !cancelled_;
        }
        auto* d = new QProgressDialog(text(done, total), QStringLiteral("取消"), 0, std::max(total, 1), parent_);
        d->setObjectName(pagesText_.isEmpty() ? QStringLiteral("PrepareProgress") : QStringLiteral("PageProgress"));
        d->setWindowTitle(title_);
        // Nothing else may change the rows while they are read.
        d->setWindowModality(Qt::ApplicationModal);
        d->setMinimumDuration(0);
        d->setAutoClose(false);
        d->setAutoReset(false);
        d->setValue(std::clamp(done, 0, std::max(total, 1)));
        d->show();
        dialog_ = d;
        shown_ = true;
        lastUpdate_ = now;
        QCoreApplication::processEvents();
    } else if (now - lastUpdate_ >= kUpdateMs) {
        lastUpdate_ = now;
        if (!pagesText_.isEmpty())
            dialog_->setLabelText(text(done, total));
        // The total may change while the task runs, so the maximum is set again on each update;
        // max with 1 keeps a zero total from giving an empty range, and clamp keeps done inside
        // it.
        dialog_->setMaximum(std::max(total, 1));
        dialog_->setValue(std::clamp(done, 0, std::max(total, 1)));
        QCoreApplication::processEvents();
    }
    // A box closed by any means (取消, Esc, its window frame) stops the work.
    cancelled_ = !dialog_ || dialog_->wasCanceled() || !dialog_->isVisible() || os::terminationPending();
    return !cancelled_;
}

}  // namespace report
