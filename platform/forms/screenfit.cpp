/*
 * Keeps top-level windows inside their screen's available area. fitOnScreen shrinks and moves one
 * window. keepWindowsOnScreen installs a single application-wide filter that calls it on the first
 * Show of each plain window or dialog, which a dynamic property then marks as done.
 */
#include "platform/forms/screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace forms {

namespace {

class ScreenFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            const Qt::WindowType type = w->windowType();
            // Tool tips, popups and other window types are left where Qt puts them.
            if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog) && !w->property(kFitted).toBool()) {
                w->setProperty(kFitted, true);  // the user may make it larger afterwards
                fitOnScreen(w);
            }
        }
        return false;
    }

private:
    static constexpr const char* kFitted = "brimvaleFittedOnScreen";
};

}  // namespace

void fitOnScreen(QWidget* window)
{
    if (!window || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // The frame is known once the window has been shown; before that, room
    // for a title bar and borders is assumed.
    QMargins frame(4, 30, 4, 4);
    if (window->isVisible() && window->frameGeometry() != window->geometry()) {
        const QRect f = window->frameGeometry(), g = window->geometry();
        frame = QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    }
    const QSize room(std::max(1, avail.width() - frame.left() - frame.right()),
                     std::max(1, avail.height() - frame.top() - frame.bottom()));
    // The window shrinks to the room but never below its minimum size, which may still leave it
    // larger than the room. For example, a 1280x768 area with the default margins (4+4 wide, 30+4
    // high) gives a room of 1272x734.
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    QPoint pos = window->pos();
    // max keeps the upper bound at least avail.left(), so clamp gets a valid range, and a window
    // wider than the room sits at the left edge.
    pos.setX(std::clamp(pos.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - frame.left() - frame.right() - size.width())));
    pos.setY(std::clamp(pos.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - frame.top() - frame.bottom() - size.height())));
    if (pos != window->pos())
        window->move(pos);
}

void keepWindowsOnScreen()
{
    static ScreenFitter* fitter = nullptr;
    if (!fitter) {
        fitter = new ScreenFitter(qApp);
        qApp->installEventFilter(fitter);
    }
}

}  // namespace forms
