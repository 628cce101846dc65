// Reads the first worksheet of an Excel workbook, .xlsx or .xls, as text: what
// an import needs. The format is told from the content, never the file name.
// Nothing in the workbook is ever run: no macro, no formula (a formula cell gives
// its last computed value), no link.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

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
    // The same text without a copy; valid while the sheet lives and is not
    // changed.
    QStringView view(int row, int col) const;

    // Used while reading.
    void setName(const QString& name) { name_ = name; }
    void touch(int row, int col);               // a cell record, value or not
    void set(int row, int col, const QString& text);
    // The workbook's shared strings, and a cell that holds one of them by its
    // index (which must lie in the list).
    void setSharedStrings(const QStringList& strings) { shared_ = strings; }
    void setShared(int row, int col, int index);

private:
    // A large sheet is held compactly: a cell is its column and a reference
    // (8 bytes), its text kept once in a pool of text pieces (repeated values
    // such as dates, prices and names mostly found again and shared), in the
    // workbook's shared strings, or, when very long, on its own.
    struct Cell {
        quint32 col;
        quint32 ref;
    };
    struct RowCells {
        quint64 begin = 0;  // index of the row's first cell
        quint32 count = 0;  // cells, sorted by column
    };
    // Fixed-size pieces that never move once written: no copy of everything
    // read so far each time the storage grows.
    template <class T, int Bits>
    class Pieces {
    public:
        quint64 size() const { return size_; }
        const T& operator[](quint64 i) const { return pieces_[size_t(i >> Bits)][size_t(i & kMask)]; }
        T& operator[](quint64 i) { return pieces_[size_t(i >> Bits)][size_t(i & kMask)]; }
        void push_back(const T& v)
        {
            if ((size_ & kMask) == 0)
                pieces_.emplace_back().reserve(size_t(kMask) + 1);
            pieces_.back().push_back(v);
            ++size_;
        }
        void clear()
        {
            pieces_.clear();
            size_ = 0;
        }

    private:
        static constexpr quint64 kMask = (quint64(1) << Bits) - 1;
        std::vector<std::vector<T>> pieces_;
        quint64 size_ = 0;
    };

    const Cell* find(int row, int col) const;
    void put(int row, int col, quint32 ref);
    quint32 pooled(QStringView text);
    QStringView refText(quint32 ref) const;
    void compact();

    QString name_;
    int firstRow_ = 0, lastRow_ = 0, firstCol_ = 0, lastCol_ = 0;
    Pieces<Cell, 16> cells_;
    Pieces<RowCells, 14> rows_;  // row - 1 -> its cells
    quint64 dropped_ = 0;        // cells left behind by rows moved to the end
    std::vector<std::vector<char16_t>> pool_;  // pieces of [length][text]...
    std::vector<quint32> recent_;              // text hash -> pool offset + 1
    std::vector<QString> long_;
    QStringList shared_;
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
