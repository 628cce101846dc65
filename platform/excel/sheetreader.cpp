/*
 * Holds one sheet's cells compactly and picks the reader for a workbook file. SheetData stores
 * each cell as a column and a reference, with each row's cells together in one cell list. A
 * reference names a shared string, a separately kept long text, or a length-prefixed text in
 * pooled pieces. set and setShared feed this store, and find, view and text read it back. Helpers
 * turn serial numbers into date text and recognise date and currency number formats, while
 * readFirstSheet checks the file's first bytes, hands the file to the .xlsx or compound-file
 * reader, and turns any refusal into a Chinese message.
 */
#include "platform/excel/sheetreader.h"

#include "platform/excel/reader_internal.h"
#include "platform/jet/jet.h"
#include "platform/os/syserror.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace excel {

void SheetData::touch(int row, int col)
{
    if (lastRow_ == 0) {
        firstRow_ = lastRow_ = row;
        firstCol_ = lastCol_ = col;
        return;
    }
    firstRow_ = std::min(firstRow_, row);
    lastRow_ = std::max(lastRow_, row);
    firstCol_ = std::min(firstCol_, col);
    lastCol_ = std::max(lastCol_, col);
}

namespace {

// A cell's reference: a shared string's index, a long text's index, or the
// offset of its text in the pool.
constexpr quint32 kSharedRef = 0x80000000u;
// The top bit marks a shared string and the next bit a long text; a reference with neither is a
// pool offset, which is why offsets must stay below kPoolLimit.
constexpr quint32 kLongRef = 0x40000000u;
constexpr quint32 kPoolLimit = 0x40000000u;  // pool offsets stay below
constexpr quint32 kPoolPiece = 1u << 20;     // characters a pool piece holds
constexpr qsizetype kPoolText = 4096;        // longer texts are kept on their own
constexpr size_t kRecentSlots = size_t(1) << 16;

}  // namespace

void SheetData::set(int row, int col, const QString& text)
{
    touch(row, col);
    // Cells at row or column 0 or below only widen the bounds.
    if (row < 1 || col < 1)
        return;
    put(row, col, pooled(text));
}

void SheetData::setShared(int row, int col, int index)
{
    touch(row, col);
    if (row < 1 || col < 1 || index < 0 || index >= shared_.size())
        return;
    put(row, col, kSharedRef | quint32(index));
}

quint32 SheetData::pooled(QStringView text)
{
    const auto keepLong = [&] {
        long_.push_back(text.toString());
        return kLongRef | quint32(long_.size() - 1);
    };
    const qsizetype n = text.size();
    // Texts over kPoolText characters skip both the pool and the recent table.
    if (n > kPoolText)
        return keepLong();
    // Most cells repeat a recent value (a date, a price, a product's name): a
    // small table of the last text seen per hash finds it again.
    if (recent_.empty())
        recent_.assign(kRecentSlots, 0);
    // A hash of length and characters picks a slot; the slot holds offset + 1, so 0 means empty
    // while offset 0 stays usable.
    size_t h = size_t(n);
    for (const QChar c : text)  // cheap: cell texts are short
        h = h * 31 + c.unicode();
    quint32& slot = recent_[(h ^ (h >> 15)) & (kRecentSlots - 1)];
    // A hit reuses the earlier copy; on a miss the slot is overwritten with the new text, so a
    // hash collision only costs a duplicate.
    if (slot != 0 && refText(slot - 1) == text)
        return slot - 1;
    // A new piece starts when the length slot and the text do not fit: a piece holding 1,048,570
    // characters cannot take a 6-character text plus its length (1,048,577 > kPoolPiece), so the
    // text starts a new piece.
    if (pool_.empty() || pool_.back().size() + 1 + size_t(n) > kPoolPiece) {
        // At most kPoolLimit / kPoolPiece pieces (1024) exist, so offsets stay below the flag
        // bits; past that, short texts are kept as long ones.
        if ((pool_.size() + 1) * quint64(kPoolPiece) > kPoolLimit)
            return keepLong();
        // Reserving the full piece keeps its buffer in place as it fills.
        pool_.emplace_back().reserve(kPoolPiece);
    }
    std::vector<char16_t>& piece = pool_.back();
    // The offset is the piece index times kPoolPiece plus the position, so refText recovers both
    // by division.
    const quint32 offset = quint32((pool_.size() - 1) * kPoolPiece + piece.size());
    // One char16_t of length precedes the characters; kPoolText keeps lengths within it.
    piece.push_back(char16_t(n));
    piece.insert(piece.end(), text.utf16(), text.utf16() + n);
    slot = offset + 1;
    return offset;
}

QStringView SheetData::refText(quint32 ref) const
{
    if (ref & kSharedRef)
        return shared_[qsizetype(ref & ~kSharedRef)];
    if (ref & kLongRef)
        return long_[size_t(ref & ~kLongRef)];
    const std::vector<char16_t>& piece = pool_[ref / kPoolPiece];
    const size_t at = ref % kPoolPiece;
    return QStringView(piece.data() + at + 1, qsizetype(piece[at]));
}

void SheetData::put(int row, int col, quint32 ref)
{
    // Row r is rows_[r - 1]; missing rows up to it are added empty.
    while (rows_.size() < quint64(row))
        rows_.push_back({});
    RowCells& r = rows_[quint64(row - 1)];
    const Cell cell{quint32(col), ref};
    // A row's cells lie together in cells_ from begin, sorted by column.
    if (r.count == 0) {
        r.begin = cells_.size();
        r.count = 1;
        cells_.push_back(cell);
        return;
    }
    const quint64 end = r.begin + r.count;
    // A sheet is read row by row: a cell almost always comes after the last
    // one stored.
    if (end == cells_.size() && cells_[end - 1].col < cell.col) {
        cells_.push_back(cell);
        ++r.count;
        return;
    }
    // Lower bound: the first cell of the row whose column is not less than the new one.
    quint64 at = r.begin, hi = end;
    while (at < hi) {
        const quint64 mid = at + (hi - at) / 2;
        if (cells_[mid].col < cell.col)
            at = mid + 1;
        else
            hi = mid;
    }
    if (at < end && cells_[at].col == cell.col) {
        cells_[at].ref = ref;  // the later cell wins
        return;
    }
    if (end == cells_.size()) {  // the last row stored: room at its end
        // The last cell is copied to the new end, later cells shift right by one, and the new cell
        // fills the gap.
        const Cell last = cells_[end - 1];
        cells_.push_back(last);
        for (quint64 i = end - 1; i > at; --i)
            cells_[i] = cells_[i - 1];
        cells_[at] = cell;
        ++r.count;
        return;
    }
    // A cell for an earlier row: the row moves to the end with it.
    const quint64 begin = cells_.size();
    // The row is copied to the end of cells_ with the new cell merged in, so columns 2 and 5 with
    // a new 3 become 2, 3, 5; the old copy stays as dead space counted in dropped_.
    for (quint64 i = r.begin; i < end; ++i) {
        if (i == at)
            cells_.push_back(cell);
        const Cell moved = cells_[i];
        cells_.push_back(moved);
    }
    // A column beyond all the row's cells goes last.
    if (at == end)
        cells_.push_back(cell);
    dropped_ += r.count;
    r.begin = begin;
    ++r.count;
    // Compaction waits for 65536 dead cells that are also over half of cells_, so a few late cells
    // do not cost a full copy.
    if (dropped_ >= 65536 && dropped_ > cells_.size() / 2)
        compact();
}

void SheetData::compact()
{
    // Each row's live cells are copied in row order into fresh storage and its begin is repointed;
    // empty rows get the current end.
    Pieces<Cell, 16> kept;
    for (quint64 i = 0; i < rows_.size(); ++i) {
        RowCells& r = rows_[i];
        const quint64 begin = kept.size();
        for (quint64 k = 0; k < r.count; ++k)
            kept.push_back(cells_[r.begin + k]);
        r.begin = begin;
    }
    cells_ = std::move(kept);
    dropped_ = 0;
}

const SheetData::Cell* SheetData::find(int row, int col) const
{
    if (row < 1 || quint64(row) > rows_.size() || col < 1)
        return nullptr;
    const RowCells& r = rows_[quint64(row - 1)];
    if (r.count == 0)
        return nullptr;
    // Most rows hold every column from their first on: the cell sits at its
    // column's distance from the first.
    const quint32 first = cells_[r.begin].col;
    // Fast path: in a row whose first column is 3 and that holds 5 cells, column 6 is tried at
    // begin + 3; a gap in the row fails the column check and falls through to the binary search.
    if (quint32(col) >= first && quint32(col) - first < r.count) {
        const Cell& c = cells_[r.begin + (quint32(col) - first)];
        if (c.col == quint32(col))
            return &c;
    }
    quint64 at = r.begin, hi = r.begin + r.count;
    while (at < hi) {
        const quint64 mid = at + (hi - at) / 2;
        if (cells_[mid].col < quint32(col))
            at = mid + 1;
        else
            hi = mid;
    }
    return at < r.begin + r.count && cells_[at].col == quint32(col) ? &cells_[at] : nullptr;
}

QStringView SheetData::view(int row, int col) const
{
    const Cell* c = find(row, col);
    return c ? refText(c->ref) : QStringView();
}

QString SheetData::text(int row, int col) const
{
    const Cell* c = find(row, col);
    if (!c)
        return {};
    // Shared and long texts are returned as their stored strings; only pooled text builds a new
    // one.
    if (c->ref & kSharedRef)
        return shared_[qsizetype(c->ref & ~kSharedRef)];
    if (c->ref & kLongRef)
        return long_[size_t(c->ref & ~kLongRef)];
    return refText(c->ref).toString();
}

QString serialDateText(double serial, bool date1904)
{
    // Excel's last day is 9999-12-31 (serial 2958465 in the 1900 system).
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return {};
    // The fraction becomes seconds to the nearest one, and a fraction that rounds to a whole day
    // moves on a day: 45000.999999 gives 86400 s, so day 45001 at 00:00:00.
    double whole = std::floor(serial);
    qint64 secs = std::llround((serial - whole) * 86400.0);
    if (secs >= 86400) {
        whole += 1;
        secs -= 86400;
    }
    const qint64 days = qint64(whole);
    const QTime time = QTime(0, 0).addSecs(int(secs));
    QDate date;
    if (date1904) {
        // The 1904 system counts from 1904-01-01 itself, serial 0 included.
        date = QDate(1904, 1, 1).addDays(days);
    } else {
        // Day 1 is 1900-01-01 and day 61 is 1900-03-01, while 60 comes out as 1900-02-28, like 59;
        // a serial of 0.5 gives 12:00:00.
        if (days == 0)  // a time of day with no date
            return time.toString(QStringLiteral("hh:mm:ss"));
        // The 1900 system counts a 29 February 1900 that never was (serial 60).
        date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    }
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (y < 1000 || y > 9999)  // the 1904 system runs past 9999
        return secs ? date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                          time.toString(QStringLiteral("hh:mm:ss"))
                    : date.toString(QStringLiteral("yyyy-MM-dd"));
    // Written by hand: QDate::toString parses its format on every call, and an
    // import formats a date for every row.
    char16_t buf[19];
    // Writes 0 to 99 as two digits; the year goes in as century and remainder, 2024 as 20 and 24.
    const auto two = [&buf](int at, int v) {
        buf[at] = char16_t(u'0' + v / 10);
        buf[at + 1] = char16_t(u'0' + v % 10);
    };
    two(0, y / 100);
    two(2, y % 100);
    buf[4] = u'-';
    two(5, m);
    buf[7] = u'-';
    two(8, d);
    // Whole days give the 10-character date, others the 19-character date and time.
    if (!secs)
        return QString(reinterpret_cast<const QChar*>(buf), 10);
    buf[10] = u' ';
    two(11, int(secs / 3600));
    buf[13] = u':';
    two(14, int(secs / 60 % 60));
    buf[16] = u':';
    two(17, int(secs % 60));
    return QString(reinterpret_cast<const QChar*>(buf), 19);
}

namespace {

// The format code without its quoted texts, bracketed parts ([Red], [$¥-804],
// [>100]), escaped characters and fill/padding characters.
QString bareCode(const QString& code)
{
    QString out;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed quote or bracket ends the scan, dropping the rest of the code.
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                break;
            // Elapsed time ([h], [mm], [ss]) still reads as a time.
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            if (!inner.isEmpty() && std::all_of(inner.begin(), inner.end(), [](QChar ch) {
                    return ch == QLatin1Char('h') || ch == QLatin1Char('m') || ch == QLatin1Char('s');
                }))
                out += inner;
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // The marker and the one character after it are both dropped.
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

bool isDateFormatCode(const QString& code)
{
    // Any y, m, d, h or s left makes a date code: 0.00 has none; [Red]0.00 loses its bracket
    // first, so its d does not count; yyyy-mm-dd is a date.
    const QString bare = bareCode(code).toLower();
    if (bare == QLatin1String("general"))
        return false;
    for (const QChar c : bare)
        if (c == QLatin1Char('y') || c == QLatin1Char('m') || c == QLatin1Char('d') || c == QLatin1Char('h') ||
            c == QLatin1Char('s'))
            return true;
    return false;
}

bool isDateFormatId(int id)
{
    // Built-in format ids that are read as dates, as fixed ranges.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

bool isCurrencyFormatCode(const QString& code)
{
    const auto hasSymbol = [](const QString& t) {
        return t.contains(QChar(0x00A5)) || t.contains(QChar(0xFFE5)) || t.contains(QLatin1Char('$')) ||
               t.contains(QChar(0x20AC)) || t.contains(QChar(0x00A3));
    };
    // The symbol may sit in a [$¥-804] part, which bareCode drops.
    QString withoutQuotes;
    // Only quoted text is removed: a sign inside [$¥-804] counts, while one inside quotes, as in
    // "$"0, does not.
    bool quoted = false;
    for (const QChar c : code) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted)
            withoutQuotes += c;
    }
    return hasSymbol(withoutQuotes);
}

bool isCurrencyFormatId(int id)
{
    return (id >= 5 && id <= 8) || id == 42 || id == 44;
}

namespace detail {

namespace {

constexpr unsigned char kCfbMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

}  // namespace

}  // namespace detail

bool readFirstSheet(const QString& path, SheetData* out, QString* error)
{
    using detail::Refusal;
    *out = SheetData();
    const QString file = QFileInfo(path).fileName();
    Refusal refusal = Refusal::None;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        refusal = Refusal::Unreadable;
    } else {
        // The first eight bytes alone pick the reader; the file's extension is not consulted.
        const QByteArray head = f.read(8);
        // The file is closed and only the path is passed on.
        if (head.startsWith("PK\x03\x04")) {
            f.close();
            refusal = detail::readXlsx(path, out);
        } else if (head.size() == 8 && std::memcmp(head.constData(), detail::kCfbMagic, 8) == 0) {
            f.close();
            refusal = detail::readCompound(path, out);
        } else if (head.size() >= 4 && quint8(head[0]) == 0x09 && (quint8(head[1]) & 0xF1) == 0x00 &&
                   quint8(head[1]) <= 0x08) {
            // A bare BIFF2-4 stream: a BOF record (0x0009, 0x0209, 0x0409) with no container.
            refusal = Refusal::OldFormat;
        } else {
            // Anything else, short or empty files included, is refused as not a workbook.
            refusal = Refusal::NotWorkbook;
        }
    }
    if (refusal == Refusal::None)
        return true;
    *out = SheetData();
    QString text;
    switch (refusal) {
    case Refusal::Unreadable:
        text = QStringLiteral("无法打开文件“%1”：%2").arg(file, os::systemErrorText(f.errorString()));
        break;
    case Refusal::Encrypted:
        text = QStringLiteral("文件“%1”设有打开密码（已加密），无法读取。请在Excel中取消密码并保存后再导入。").arg(file);
        break;
    case Refusal::Binary:
        text = QStringLiteral("文件“%1”是Excel二进制工作簿（.xlsb），无法读取。请在Excel中另存为.xlsx或.xls格式后再导入。").arg(file);
        break;
    case Refusal::OldFormat:
        text = QStringLiteral("文件“%1”是Excel 95或更早版本的格式，无法读取。请在Excel中另存为.xlsx或.xls格式后再导入。").arg(file);
        break;
    case Refusal::NotWorkbook:
        text = QStringLiteral("文件“%1”不是Excel工作簿（可能是文本、网页或CSV文件），无法读取。请在Excel中另存为.xlsx或.xls格式后再导入。").arg(file);
        break;
    case Refusal::NoSheet:
        text = QStringLiteral("工作簿“%1”中没有工作表。").arg(file);
        break;
    case Refusal::Damaged:
    // None is grouped with Damaged so every value sets a message.
    case Refusal::None:
        text = QStringLiteral("文件“%1”已损坏或不是有效的Excel工作簿，无法读取。").arg(file);
        break;
    }
    // error may be null; the false result still reports the refusal.
    if (error)
        *error = text;
    return false;
}

}  // namespace excel
