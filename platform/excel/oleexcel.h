// The export component of the list windows: a title, optional page blocks, a
// header row and the rows of a dataset or of a grid's view, written into a new
// .xlsx workbook that the desktop then opens.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace jet {
class Dataset;
}
namespace forms {
class DataGrid;
}

namespace excel {

// Page header or footer block: lines written down columns 1 (left), 3 (center)
// and 5 (right).
struct TPageColontitle {
    QStringList LeftText;
    QStringList CenterText;
    QStringList RightText;
};

// How a field goes into a cell. Plain fields follow each value: numbers become
// number cells, text becomes string cells.
enum class FieldKind { Plain, Boolean, Date };

// The kinds of the dataset's fields, from the table columns they come from: a
// bit column (INTEGER NOT NULL, not the key) is Boolean, a datetime column (TEXT
// without a collation) is Date; computed fields are Plain.
std::vector<FieldKind> fieldKinds(const jet::Dataset& ds);

// Field names the dataset export leaves out (exact, case-sensitive).
bool isSkippedField(const QString& name);

// "标题2026-12-12.xlsx": the first title line (or 导出) with characters no file
// name may hold replaced, and the day.
QString proposedFileName(const QStringList& title, const QDate& day);

// The save dialog of an export, in the user's documents folder; an empty
// result when cancelled. ".xlsx" is added when the name has another ending.
QString askExportFile(const QStringList& title, QWidget* parent = nullptr);

// Callers: Connect(); SetVisible(true); Title = {text}; then ExportDataSource or
// ExportGrid, which ask where to save, write the file, say why when that failed,
// and open it with the desktop's program when Visible.
class TOLEExcel {
public:
    explicit TOLEExcel(QWidget* dialogParent = nullptr);

    QStringList Title;
    TPageColontitle PageHeader;
    TPageColontitle PageFooter;

    // Nothing to start here: the workbook is written directly. Sets IsConnected.
    bool Connect();
    bool IsConnected() const { return connected_; }
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }

    // True when a workbook was written. Do nothing unless connected and the
    // dataset open; a cancelled dialog is no error.
    bool ExportDataSource(const jet::Dataset& ds);
    bool ExportGrid(const forms::DataGrid& grid);

    // The same exports to a given file: no dialog, no message, no opening.
    bool exportDataSourceTo(const QString& path, const jet::Dataset& ds);
    bool exportGridTo(const QString& path, const forms::DataGrid& grid);

    // After a failed export: the reason (Chinese). After any export: how many
    // data rows did not fit on the sheet (0 normally).
    QString lastError() const { return lastError_; }
    qint64 rowsLeftOut() const { return rowsLeftOut_; }

private:
    struct Columns;
    bool writeTo(const QString& path, const jet::Dataset& ds, const Columns& cols);
    bool interactive(const jet::Dataset& ds, const Columns& cols);
    Columns dataSourceColumns(const jet::Dataset& ds) const;
    Columns gridColumns(const forms::DataGrid& grid) const;

    QWidget* parent_;
    bool connected_ = false;
    bool visible_ = false;
    QString lastError_;
    qint64 rowsLeftOut_ = 0;
};

}  // namespace excel
