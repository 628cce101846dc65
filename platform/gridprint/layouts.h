// The three ways the lists print through a grid printer, one call each. Each
// starts from the printer's design values, so nothing of an earlier print
// (title, footers, texts) is carried into this one, sets its texts, and opens
// the preview.
#pragma once

#include <QString>

class QWidget;

namespace forms {
class DataGrid;
}

namespace gridprint {

class GridPrinter;

// "打印日期:" and the printer's date.
QString printDateLine(const GridPrinter& printer);

// A list under header lines: title; page header centre line1, line2 (kept
// when empty) in headerFontSize; after the grid line3 and the print date.
void printListWithHeaderLines(GridPrinter& printer, const forms::DataGrid& grid, const QString& title,
                              const QString& line1, const QString& line2, const QString& line3,
                              double headerFontSize, QWidget* parent = nullptr);

// A list with its title and, after the grid, only the print date.
void printListWithDate(GridPrinter& printer, const forms::DataGrid& grid, const QString& title,
                       double headerFontSize, QWidget* parent = nullptr);

// A statistics grid under its chart's title.
void printChartGrid(GridPrinter& printer, const forms::DataGrid& grid, const QString& chartTitle,
                    QWidget* parent = nullptr);

}  // namespace gridprint
