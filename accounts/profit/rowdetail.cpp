/*
 * Implements the row detail panel by replacing the master grid's vertical header and item
 * delegate. The header paints the box and reports clicks to toggle. expand grows the clicked row's
 * section by panelHeight, and the delegate keeps that row's cells in its first line, so the detail
 * grid, moved into the master's viewport, can sit in the space below. place keeps the detail grid
 * under the open row on scrolling, section resizes and viewport resizes, and a model reset closes
 * it. onExpand runs before the panel opens, so the owner links the detail rows first.
 */
#include "accounts/profit/rowdetail.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "platform/forms/datagrid.h"

namespace {

// The row heads: a small box with "+" (closed) or "-" (open) per row.
class PlusHeader : public QHeaderView {
public:
    PlusHeader(RowDetailPanel* panel, QWidget* parent) : QHeaderView(Qt::Vertical, parent), panel_(panel)
    {
        setSectionsClickable(true);
        setSectionResizeMode(QHeaderView::Fixed);
    }

protected:
    QSize sizeHint() const override
    {
        // One text line plus 6 px, the same size the constructor gives every section as the
        // default.
        const int w = fontMetrics().height() + 6;
        return {w, QHeaderView::sizeHint().height()};
    }
    void paintSection(QPainter* p, const QRect& rect, int section) const override
    {
        p->save();
        p->fillRect(rect, palette().button());
        p->setPen(palette().mid().color());
        p->drawLine(rect.topRight(), rect.bottomRight());
        p->drawLine(rect.bottomLeft(), rect.bottomRight());
        if (panel_->enabled()) {
            const int h = std::min(rect.width(), panel_->rowHeight());
            // Half the first line's height, made odd with |1 so the box has a centre pixel for the
            // strokes, and never below 7. For example, h 20 gives 10|1 = 11, and h 16 gives 8|1 =
            // 9.
            const int side = std::max(7, h / 2 | 1);
            // The box is centred in the row's first line h, not the whole section, so an open
            // row's "-" stays at its top.
            const QRect box(rect.left() + (rect.width() - side) / 2, rect.top() + (h - side) / 2, side - 1, side - 1);
            p->setPen(palette().text().color());
            p->fillRect(box, palette().base());
            p->drawRect(box);
            const int cy = box.top() + box.height() / 2;
            const int cx = box.left() + box.width() / 2;
            p->drawLine(box.left() + 2, cy, box.right() - 2, cy);
            // Only a closed row gets the vertical stroke, which turns "-" into "+".
            if (panel_->expandedRow() != section)
                p->drawLine(cx, box.top() + 2, cx, box.bottom() - 2);
        }
        p->restore();
    }

private:
    RowDetailPanel* panel_;
};

// An open row draws its cells in its first line; the panel covers the rest.
class TopLineDelegate : public QStyledItemDelegate {
public:
    TopLineDelegate(RowDetailPanel* panel, QObject* parent) : QStyledItemDelegate(parent), panel_(panel) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o(option);
        // Only the open row is clamped, so its cells are not stretched over the area the detail
        // grid covers.
        if (index.row() == panel_->expandedRow())
            o.rect.setHeight(panel_->rowHeight());
        QStyledItemDelegate::paint(p, o, index);
    }

private:
    RowDetailPanel* panel_;
};

}  // namespace

RowDetailPanel::RowDetailPanel(forms::DataGrid* master, forms::DataGrid* detail)
    : QObject(master), master_(master), detail_(detail)
{
    auto* heads = new PlusHeader(this, master);
    master->setVerticalHeader(heads);
    // rowHeight reads this default back, so this sets the height of every closed row.
    heads->setDefaultSectionSize(master->fontMetrics().height() + 6);
    heads->show();
    master->setItemDelegate(new TopLineDelegate(this, master));
    // As a child of the viewport, the detail grid's geometry is in the same coordinates as
    // rowViewportPosition, which place relies on.
    detail->setParent(master->viewport());
    detail->hide();
    connect(heads, &QHeaderView::sectionClicked, this, &RowDetailPanel::toggle);
    // New rows, a sort or a filter: the open row is no longer the same row.
    connect(master->model(), &QAbstractItemModel::modelReset, this, [this] {
        row_ = -1;
        detail_->hide();
    });
    // Scrolling and section resizes move the open row, so the panel is placed again.
    connect(master->verticalScrollBar(), &QScrollBar::valueChanged, this, &RowDetailPanel::place);
    connect(heads, &QHeaderView::sectionResized, this, &RowDetailPanel::place);
    // Viewport resizes reach eventFilter, which recomputes the panel height.
    master->viewport()->installEventFilter(this);
}

void RowDetailPanel::setEnabled(bool on)
{
    // Turning off closes the open row first, and the header is repainted so the boxes appear or
    // vanish.
    if (!on)
        collapse();
    enabled_ = on;
    master_->verticalHeader()->viewport()->update();
}

int RowDetailPanel::rowHeight() const
{
    return master_->verticalHeader()->defaultSectionSize();
}

int RowDetailPanel::panelHeight() const
{
    // About nine detail rows with the title and the footer, never more than
    // two thirds of the list.
    const int wanted = detail_->verticalHeader()->defaultSectionSize() * 9 + detail_->horizontalHeader()->height()
                     + 2 * detail_->frameWidth() + 4;
    // For example, with detail rows 20 px high, a 24 px title, a 1 px frame and master rows 20 px
    // high, wanted is 180+24+2+4 = 210. A 270 px viewport caps it at 180, and the floor of 60 does
    // not apply, so the result is 180.
    return std::max(rowHeight() * 3, std::min(wanted, master_->viewport()->height() * 2 / 3));
}

void RowDetailPanel::toggle(int row)
{
    if (row == row_)
        collapse();
    else
        expand(row);
}

void RowDetailPanel::expand(int row)
{
    // Rows outside the model and a disabled panel are ignored.
    if (!enabled_ || row < 0 || row >= master_->model()->rowCount())
        return;
    // Closing the old row first restores its height, so at most one section is ever enlarged.
    collapse();
    if (onExpand)
        onExpand(row);
    row_ = row;
    master_->verticalHeader()->resizeSection(row, rowHeight() + panelHeight());
    master_->selectRow(row);
    detail_->show();
    // scrollTo may or may not move the scroll bar, so placing after both steps keeps the panel
    // right either way.
    place();
    master_->scrollTo(master_->model()->index(row, 0));
    place();
}

void RowDetailPanel::collapse()
{
    if (row_ < 0)
        return;
    const int row = row_;
    // row_ is cleared before the resize, so the sectionResized signal finds no open row and place
    // does nothing.
    row_ = -1;
    detail_->hide();
    // After rows are removed, the old row may no longer exist.
    if (row < master_->model()->rowCount())
        master_->verticalHeader()->resizeSection(row, rowHeight());
}

void RowDetailPanel::place()
{
    if (row_ < 0)
        return;
    // The panel starts just under the row's own cells.
    const int top = master_->rowViewportPosition(row_) + rowHeight();
    detail_->setGeometry(0, top, master_->viewport()->width(), panelHeight());
}

bool RowDetailPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == master_->viewport() && event->type() == QEvent::Resize && row_ >= 0) {
        // The panel height depends on the viewport height through the two-thirds cap, so the
        // section is resized before the panel is placed.
        master_->verticalHeader()->resizeSection(row_, rowHeight() + panelHeight());
        place();
    }
    return QObject::eventFilter(watched, event);
}
