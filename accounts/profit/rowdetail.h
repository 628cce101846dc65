// The row detail panel of a master grid: a "+" at the head of every master row;
// a click opens the detail grid under that row, across the grid's width (one
// row at a time), and a second click closes it. The owner links the detail rows
// to the master row in its expand callback.
#pragma once

#include <QObject>

#include <functional>

namespace forms {
class DataGrid;
}

class RowDetailPanel : public QObject {
    Q_OBJECT
public:
    // The detail grid becomes a child of the master grid's viewport.
    RowDetailPanel(forms::DataGrid* master, forms::DataGrid* detail);

    // Switched off, the heads show no "+" and nothing opens.
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }

    // Opens the detail of a visible master row: the callback links the detail
    // rows first, then the panel opens; the master's current row follows.
    void expand(int row);
    void collapse();
    void toggle(int row);
    int expandedRow() const { return row_; }

    // Runs before the panel opens on a master row.
    std::function<void(int row)> onExpand;

    // Height of the panel in pixels.
    int panelHeight() const;
    // Height of a master row's own cells.
    int rowHeight() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    forms::DataGrid* master_;
    forms::DataGrid* detail_;
    bool enabled_ = false;
    int row_ = -1;
};
