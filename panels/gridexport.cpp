/*
 * Opens a visible Excel connection, sets the title and returns whether ExportGrid wrote the grid.
 */
#include "panels/gridexport.h"

#include "platform/excel/oleexcel.h"

bool ExportGridToExcel(const forms::DataGrid& grid, const QString& title, QWidget* parent)
{
    excel::TOLEExcel x(parent);
    x.Connect();
    x.SetVisible(true);
    x.Title = {title};
    return x.ExportGrid(grid);
}
