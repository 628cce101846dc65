// Reads the first worksheet of an Excel workbook, .xlsx or .xls, as text: what
// an import needs. The format is told from the content, never the file name.
// Nothing in the workbook is ever run: no macro, no formula (a formula cell gives
// its last computed value), no link.
#pragma once

#include <QString>

#include <vector>

namespace excel {

class SheetData {
public:
    QString name() const { return name_; }

    // The used range: the bounding box of every cell the sheet records, also
    // cells that hold only a format. Rows and columns count from 1; all four are
    // 0 for a sheet without cells.
    int firstRow() const { return firstRow_; }
    int lastRow() const { return lastRow_; }
    int firstColumn() const { return firstCol_; }
    int lastColumn() const { return lastCol_; }
    bool isEmpty() const { return lastRow_ == 0; }

    // A cell's value as text: numbers in general form with up to 15 significant
    // digits, date-formatted numbers as yyyy-MM-dd (plus " hh:mm:ss" when the
    // time is not zero), currency-formatted numbers rounded to 4 decimals,
    // Booleans "True"/"False", errors as Excel shows them ("#N/A"), strings as
    // stored (not trimmed). Empty for a cell without a value.
    QString text(int row, int col) const;

    // Used while reading.
    void setName(const QString& name) { name_ = name; }
    void touch(int row, int col);               // a cell record, value or not
    void set(int row, int col, const QString& text);

private:
    struct Cell {
        int col;
        QString text;
    };
    QString name_;
    int firstRow_ = 0, lastRow_ = 0, firstCol_ = 0, lastCol_ = 0;
    // Rows hold their cells sorted by column; a sheet is read row by row, so a
    // cell almost always goes to the end of the last row.
    std::vector<std::vector<Cell>> rows_;
    std::vector<int> rowSlot_;  // row - 1 -> index in rows_, -1 for a row without values
};

// Reads the first worksheet (in the workbook's own sheet order) into *out.
// False with a message for the user (Chinese, naming the file) when the file
// cannot be read: missing, damaged, encrypted, .xlsb, Excel 95 or older, or not
// a workbook at all (a text, web page or CSV file named .xls).
bool readFirstSheet(const QString& path, SheetData* out, QString* error);

// Used by both formats.
QString serialDateText(double serial, bool date1904);  // "" when out of Excel's range
bool isDateFormatCode(const QString& code);
bool isDateFormatId(int id);
bool isCurrencyFormatCode(const QString& code);
bool isCurrencyFormatId(int id);

}  // namespace excel
