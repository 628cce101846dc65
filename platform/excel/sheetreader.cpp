#include "platform/excel/sheetreader.h"

#include "platform/excel/reader_internal.h"
#include "platform/jet/jet.h"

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

void SheetData::set(int row, int col, const QString& text)
{
    touch(row, col);
    if (row < 1 || col < 1)
        return;
    if (rowSlot_.size() < size_t(row))
        rowSlot_.resize(size_t(row), -1);
    int& slot = rowSlot_[size_t(row - 1)];
    if (slot < 0) {
        const size_t width = rows_.empty() ? 0 : rows_.back().size();
        slot = int(rows_.size());
        rows_.emplace_back().reserve(width);
    }
    std::vector<Cell>& cells = rows_[size_t(slot)];
    if (cells.empty() || cells.back().col < col) {
        cells.push_back({col, text});
        return;
    }
    const auto it = std::lower_bound(cells.begin(), cells.end(), col,
                                     [](const Cell& c, int wanted) { return c.col < wanted; });
    if (it != cells.end() && it->col == col)
        it->text = text;
    else
        cells.insert(it, {col, text});
}

QString SheetData::text(int row, int col) const
{
    if (row < 1 || size_t(row) > rowSlot_.size())
        return {};
    const int slot = rowSlot_[size_t(row - 1)];
    if (slot < 0)
        return {};
    const std::vector<Cell>& cells = rows_[size_t(slot)];
    const auto it = std::lower_bound(cells.begin(), cells.end(), col,
                                     [](const Cell& c, int wanted) { return c.col < wanted; });
    return it != cells.end() && it->col == col ? it->text : QString();
}

QString serialDateText(double serial, bool date1904)
{
    // Excel's last day is 9999-12-31 (serial 2958465 in the 1900 system).
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return {};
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
        date = QDate(1904, 1, 1).addDays(days);
    } else {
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
        const QByteArray head = f.read(8);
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
            refusal = Refusal::NotWorkbook;
        }
    }
    if (refusal == Refusal::None)
        return true;
    *out = SheetData();
    QString text;
    switch (refusal) {
    case Refusal::Unreadable:
        text = QStringLiteral("无法打开文件“%1”：%2").arg(file, f.errorString());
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
    case Refusal::None:
        text = QStringLiteral("文件“%1”已损坏或不是有效的Excel工作簿，无法读取。").arg(file);
        break;
    }
    if (error)
        *error = text;
    return false;
}

}  // namespace excel
