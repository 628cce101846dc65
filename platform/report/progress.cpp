#include "platform/report/progress.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

namespace report {

namespace {
constexpr qint64 kUpdateMs = 50;  // between two looks at the box
}

PrepareProgress::PrepareProgress(QWidget* parent, int showAfterMs) : parent_(parent), showAfterMs_(showAfterMs)
{
    clock_.start();
}

PrepareProgress::~PrepareProgress()
{
    delete dialog_.data();
}

bool PrepareProgress::step(int done, int total)
{
    const qint64 now = clock_.elapsed();
    if (!dialog_) {
        if (shown_ || now < showAfterMs_)
            return !shown_;  // a box closed from outside counts as 取消
        auto* d = new QProgressDialog(QStringLiteral("正在准备报表，请稍候……"), QStringLiteral("取消"), 0, std::max(total, 1), parent_);
        d->setObjectName(QStringLiteral("PrepareProgress"));
        d->setWindowTitle(QStringLiteral("准备报表"));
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
        return !dialog_ || !dialog_->wasCanceled();
    }
    if (now - lastUpdate_ >= kUpdateMs) {
        lastUpdate_ = now;
        dialog_->setMaximum(std::max(total, 1));
        dialog_->setValue(std::clamp(done, 0, std::max(total, 1)));
        QCoreApplication::processEvents();
    }
    return dialog_ && !dialog_->wasCanceled();
}

}  // namespace report
