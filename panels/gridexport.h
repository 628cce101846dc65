// The export of a list as it is shown (visible columns in the view's order,
// its sort and filter) to an Excel workbook under a title: the file dialog,
// the failure message and the opening of the file come with it.
#pragma once

#include <QString>

class QWidget;

namespace forms {
class DataGrid;
}

// True when a workbook was written; a cancelled dialog writes nothing.
bool ExportGridToExcel(const forms::DataGrid& grid, const QString& title, QWidget* parent);
