/*
 * Each call resets the printer, edits only the texts and header size it needs in the printer's
 * settings, then hands the grid to preview(); the date line comes from printDate(), so a date
 * source set on the printer appears here too.
 */
#include "platform/gridprint/layouts.h"

#include "platform/gridprint/gridprint.h"

namespace gridprint {

QString printDateLine(const GridPrinter& printer)
{
    return QStringLiteral("打印日期:") + printer.printDate().toString(QStringLiteral("yyyy-MM-dd"));
}

void printListWithHeaderLines(GridPrinter& printer, const forms::DataGrid& grid, const QString& title,
                              const QString& line1, const QString& line2, const QString& line3,
                              double headerFontSize, QWidget* parent)
{
    // Must run before the edits below, which it would otherwise wipe.
    printer.resetToDesign();
    PrintSettings& s = printer.settings();
    s.title = QStringList{title};
    s.pageHeader.font.pointSize = headerFontSize;
    s.pageHeader.center = QStringList{line1, line2};
    // The date is turned into plain text now, so it stays fixed for this print rather than being
    // substituted per page like &[Date].
    s.afterGrid = QStringList{line3, printDateLine(printer)};
    printer.preview(grid, parent);
}

void printListWithDate(GridPrinter& printer, const forms::DataGrid& grid, const QString& title,
                       double headerFontSize, QWidget* parent)
{
    printer.resetToDesign();
    PrintSettings& s = printer.settings();
    s.title = QStringList{title};
    s.pageHeader.font.pointSize = headerFontSize;
    s.afterGrid = QStringList{printDateLine(printer)};
    printer.preview(grid, parent);
}

void printChartGrid(GridPrinter& printer, const forms::DataGrid& grid, const QString& chartTitle, QWidget* parent)
{
    printer.resetToDesign();
    printer.settings().beforeGrid = QStringList{chartTitle};
    printer.preview(grid, parent);
}

}  // namespace gridprint
