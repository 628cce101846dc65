// The data grid of every list: a read-only view over a jet::Dataset with
// column sets, banded titles, footers, title-click sorting, multi-row
// selection and saved column layouts.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QTableView>

#include <vector>

namespace jet {
class Dataset;
}

namespace forms {

enum class SortMarker { None, Down, Up };  // Down: descending, Up: ascending
enum class FooterKind { None, Text, Sum };

struct GridColumn {
    QString field;
    QString title;               // empty: the field name
    QString band;                // upper title shared by neighbouring columns with the same band
    int width = 0;               // in design units (see DataGrid); 0: wide enough for the title
    bool visible = true;
    Qt::Alignment alignment{};   // empty: numbers right, everything else left
    QString format;              // "0.00", "#0.##", "#,##0.00"; empty: as jet::floatText
    bool checkBox = false;       // a bit field shown as a check box
    FooterKind footer = FooterKind::None;
    QString footerText;          // the static text of FooterKind::Text
    SortMarker marker = SortMarker::None;
};

// A display format taken apart: the digits pattern (the run from the first to
// the last of "0", "#", "," and ".") and the literal text around it.
struct NumberFormat {
    bool hasDigits = false;  // false: the format is all literal text
    QString head, tail;      // the literal text before and after the digits
    int minInt = 0;          // integer digits always shown (the zeros before the point)
    int minDec = 0;          // decimals always shown (up to the last zero after the point)
    int maxDec = 0;          // decimals at most (zeros and #s after the point)
    bool grouping = false;   // thousands separated by commas

    static NumberFormat parse(const QString& format);
};

// A number in a display format made of "0", "#", "," and "."; literal text
// around the digits is kept. An empty format gives jet::floatText.
QString formatFloat(const QString& format, double value);

// The dataset's visible rows as a table; cells are read from the dataset on
// demand, nothing is built per row.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { BandRole = Qt::UserRole + 1, MarkerRole };

    explicit DatasetModel(QObject* parent = nullptr);

    void setDataset(jet::Dataset* ds);
    jet::Dataset* dataset() const { return ds_; }
    // Takes in the dataset's rows after an open, close, sort or filter. With
    // automatic columns, a changed field list gives new columns.
    void reload();

    const std::vector<GridColumn>& columns() const { return cols_; }
    void setColumns(std::vector<GridColumn> columns);
    void setColumn(int pos, const GridColumn& column);
    void clearColumns();  // one automatic column per field
    bool automaticColumns() const { return automatic_; }
    int fieldOf(int pos) const;  // the dataset column shown at pos; -1 for none
    QString cellText(int row, int pos) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void columnsReset();  // a new column set: widths and visibility to apply

private:
    friend class DataGrid;
    void resetColumns(std::vector<GridColumn> columns, bool automatic);
    std::vector<GridColumn> automaticSet() const;
    void resolveFields();

    jet::Dataset* ds_ = nullptr;
    std::vector<GridColumn> cols_;
    std::vector<int> fieldIdx_;
    bool automatic_ = true;
    int rows_ = 0;
};

class GridFooter;

// Columns are addressed by position; widths and visibility are the view's
// own (setColumnWidth, setColumnHidden). After the dataset is opened, closed,
// sorted or filtered by other code, call refresh().
//
// Widths given to the grid (GridColumn::width, setColumnWidth, layouts) are in
// design units: pixels of the small font the lists were laid out for. The grid
// multiplies them by widthScale(), so every column keeps its proportion and
// still fits its text in the grid's own font; horizontalHeader()->sectionSize()
// gives the pixels. A footer total is never cut: its column widens to fit it.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setDataset(jet::Dataset* ds);
    jet::Dataset* dataset() const;
    DatasetModel* datasetModel() const { return model_; }
    // Rows, footers and the current row again from the dataset.
    void refresh();

    std::vector<GridColumn> columns() const;  // with widths and visibility as shown
    GridColumn column(int pos) const;
    void setColumns(const std::vector<GridColumn>& columns);
    void setColumn(int pos, const GridColumn& column);
    // Back to one automatic column per field of the dataset.
    void clearColumns();

    void setFooter(int pos, FooterKind kind, const QString& text = {});
    QString footerText(int pos) const;  // the whole text
    // The text as drawn in the footer cell: whole, or elided with "…" where the
    // column was dragged too narrow. A text footer runs on into the following
    // columns that have no footer text.
    QString footerDisplayText(int pos) const;
    bool footerShown() const;

    // Pixels per design unit for the grid's font; never below 1.
    double widthScale() const;
    void setColumnWidth(int pos, int designWidth);
    int columnWidth(int pos) const;  // in design units

    // With shared width on, the shown columns fill the grid's width by their
    // content: each gets what its title, footer and the cells of the first
    // loaded rows need, as far as the room goes: short unbreakable texts
    // (figures, phone numbers, codes) first, then the longer texts, within each
    // the smallest needs first; room left over goes to every column in
    // proportion to its set width. When even the content does not fit, no
    // column is narrower than the lesser of its content and its set width, and
    // the grid scrolls. Only the shown sections change: columnWidth, columns()
    // and the layouts keep the set widths.
    void setShareWidth(bool on);
    bool shareWidth() const { return shareWidth_; }

    SortMarker sortMarker(int pos) const;
    void setSortMarker(int pos, SortMarker marker);

    int selectedRowCount() const;
    std::vector<int> selectedRows() const;  // visible row numbers, ascending
    // The field's whole-number values on the selected rows, in row order; empty
    // without a dataset or without that field.
    QList<qint64> selectedIds(const QString& field) const;

    // The column set in our own text format: order, field, title, band, width,
    // visibility, alignment, format, check box and footer. A missing or
    // damaged file makes loadLayout return false and change nothing. A save
    // that cannot be written whole leaves the earlier file and puts the reason
    // in *error.
    bool saveLayout(const QString& path, QString* error = nullptr) const;
    bool loadLayout(const QString& path);

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

public slots:
    // Sorts the loaded rows by the column's field: descending when its marker
    // is up, else ascending; only this column's marker changes.
    void titleClick(int pos);
    // The same sort, with the mark left on this column alone: the others'
    // marks would claim an order the rows no longer have.
    void titleClickOneMark(int pos);

signals:
    void cellClicked(int row, int column);

protected:
    void updateGeometries() override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class GridFooter;
    void applyColumnGeometry();
    void updateFooters();
    void fitFooters();
    int footerWidth(int pos) const;
    int textWidth(const QString& text) const;  // pixels a sum footer needs; 0 for other columns
    QRect footerCell(int pos) const;  // in footer coordinates, with any run-on
    int pixels(int designWidth) const;
    int designUnits(int pixels) const;
    void syncCurrentRow();
    int defaultWidth(const GridColumn& c) const;
    void shareOutWidth();
    void measureNeeds();

    DatasetModel* model_;
    GridFooter* footer_;
    std::vector<QString> footerTexts_;
    bool syncing_ = false;
    mutable double scale_ = 0;  // widthScale(); 0: not worked out for the present font
    bool shareWidth_ = false;
    bool sharing_ = false;    // sections being set by shareOutWidth, not by the user
    std::vector<int> needs_;  // pixels each column's content needs; empty: to measure
    std::vector<bool> compact_;  // with needs_: the column holds short unbreakable texts only
};

}  // namespace forms
