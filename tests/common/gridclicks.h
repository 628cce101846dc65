// Mouse clicks on a grid as the user makes them: through the header's or the
// cells' viewport, so a test reaches only what a real click reaches.
// Other controls: controls.h.
#pragma once

#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

// A click on the middle of a column's title; the section must be in view.
inline void clickTitle(QTableView* grid, int pos, Qt::KeyboardModifiers mods = {})
{
    QHeaderView* h = grid->horizontalHeader();
    const int x = h->sectionViewportPosition(pos) + h->sectionSize(pos) / 2;
    if (h->isSectionHidden(pos) || x < 0 || x >= h->viewport()->width() || h->height() <= 0) {
        ADD_FAILURE() << "title " << pos << " is not in view";
        return;
    }
    QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, QPoint(x, h->height() / 2));
}

// A click on the middle of a row's head (the vertical header); the row must be in view.
inline void clickRowHead(QTableView* grid, int row)
{
    QHeaderView* h = grid->verticalHeader();
    const int y = h->sectionViewportPosition(row) + h->sectionSize(row) / 2;
    if (!h->isVisible() || h->isSectionHidden(row) || y < 0 || y >= h->viewport()->height()) {
        ADD_FAILURE() << "row head " << row << " is not in view";
        return;
    }
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->width() / 2, y));
}

// The middle of a cell in the grid's viewport, scrolled into view first; a
// failure when the grid is not shown or the cell is hidden.
inline std::optional<QPoint> cellPoint(QTableView* grid, int row, int column)
{
    const QModelIndex index = grid->model() ? grid->model()->index(row, column) : QModelIndex();
    if (!index.isValid() || !grid->isVisible() || grid->isColumnHidden(column)) {
        ADD_FAILURE() << "cell " << row << "," << column << " is not in the shown grid";
        return std::nullopt;
    }
    grid->scrollTo(index);
    const QRect r = grid->visualRect(index).intersected(grid->viewport()->rect());
    if (r.isEmpty()) {
        ADD_FAILURE() << "cell " << row << "," << column << " is not in view";
        return std::nullopt;
    }
    return r.center();
}

// A left click on a cell: the grid moves its current row there, then emits
// its click.
inline void clickCell(QTableView* grid, int row, int column, Qt::KeyboardModifiers mods = {})
{
    if (const std::optional<QPoint> at = cellPoint(grid, row, column))
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, *at);
}

// A double click on a cell as the mouse makes it: press and release (a click,
// which moves the current row), then the second press (the double click) and
// its release. QTest::mouseDClick alone sends only the second press, which a
// view takes as a plain press when no first press came before it.
inline void doubleClickCell(QTableView* grid, int row, int column)
{
    const std::optional<QPoint> p = cellPoint(grid, row, column);
    if (!p)
        return;
    const QPoint at = *p;
    QWidget* vp = grid->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, at);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at);
    QTest::mouseDClick(vp, Qt::LeftButton, {}, at);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at);
}
