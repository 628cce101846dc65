// Mouse clicks on a grid as the user makes them: through the header's or the
// cells' viewport, so a test reaches only what a real click reaches.
#pragma once

#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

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
