// The column-layout files of the lists: newcolumn/<file> in the program folder,
// one per list, holding the grid's whole column set.
#pragma once

#include <QString>

#include <vector>

namespace forms {
class DataGrid;
}

// Full path of newcolumn in the program folder, and of a file in it.
QString layoutFolder();
QString layoutFilePath(const QString& file);

// Gives the grid the file's column set when the file is there, readable and made
// for the grid's fields; otherwise the default widths (by position; 0 keeps the
// column as it is) on the grid's present columns, written to the file for the
// next load. Creates the folder when missing. A layout never decides whether a
// list loads: nothing here throws, a file that cannot be written is left.
void applyColumnLayout(forms::DataGrid* grid, const QString& file, const std::vector<int>& defaultWidths);
