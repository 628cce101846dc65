// Windows open within the screen's available area.
#include "platform/forms/screenfit.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// The primary screen's available geometry: the screen without task bars and docks. Every bound in
// these tests is checked against it.
QRect available()
{
    return QApplication::primaryScreen()->availableGeometry();
}

TEST(ScreenFit, LargeOrMisplacedWindowsComeInsideTheScreen)
{
    const QRect avail = available();
    // Each case gives a starting size and position, and whether fitOnScreen is expected to change
    // the size. A small window placed past the bottom-right corner is expected to be moved in, not
    // resized.
    const struct {
        const char* name;
        QSize size;
        QPoint pos;
        bool resized;
    } cases[] = {
        {"taller and wider than the screen", avail.size() + QSize(400, 200), avail.topLeft(), true},
        {"small, in place", QSize(300, 200), avail.topLeft() + QPoint(10, 10), false},
        {"small, off to the right and below", QSize(300, 200), avail.bottomRight() + QPoint(50, 50), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog d;
        d.resize(c.size);
        d.move(c.pos);
        forms::fitOnScreen(&d);
        EXPECT_EQ(d.size() != c.size, c.resized);
        EXPECT_LE(d.width(), avail.width());
        EXPECT_LE(d.height(), avail.height());
        EXPECT_GE(d.x(), avail.left());
        EXPECT_GE(d.y(), avail.top());
        // QRect::right() and bottom() are the last pixel inside the rectangle, so a window's far
        // edge may reach right() + 1 and no further. For example, with left 0 and width 1920,
        // right() is 1919, and a 300-wide window at x 1620 ends at 1920.
        EXPECT_LE(d.x() + d.width(), avail.right() + 1);
        EXPECT_LE(d.y() + d.height(), avail.bottom() + 1);
    }
}

TEST(ScreenFit, EveryWindowIsFittedWhenFirstShown)
{
    // Called before the window is created and shown, since the fitting it sets up is expected to
    // act on the first show.
    forms::keepWindowsOnScreen();
    QWidget window;
    window.resize(available().size() * 2);
    window.show();
    EXPECT_LE(window.width(), available().width());
    EXPECT_LE(window.height(), available().height());
    // Made larger by the user afterwards, it stays so.
    window.resize(available().size() + QSize(10, 10));
    window.hide();
    window.show();
    EXPECT_EQ(window.size(), available().size() + QSize(10, 10));
}

}  // namespace
