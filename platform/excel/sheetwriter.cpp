/*
 * Writes a one-sheet .xlsx as a zip archive streamed into a scratch file. open() stores five small
 * fixed parts uncompressed, then writes the sheet's local header with zero sizes. Cells are
 * gathered per row in Impl, rows are added to a piece of sheet XML, and each piece of about 1 MiB
 * is deflated on its own task as one part of a single raw deflate stream, with at most three in
 * flight and their CRCs combined. finish() closes the sheet, patches its header, writes the
 * central directory, reopens the archive to check it and only then commits. Calls go open(), text
 * columns, cells in rising rows, finish().
 */
#include "platform/excel/sheetwriter.h"

#include "platform/os/scratchfile.h"

#include <zip.h>
#include <zlib.h>

#include <QFile>
#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <string>
#include <vector>
#include <unistd.h>

namespace excel {

namespace {

// Only ASCII '0'..'9' count, so full-width or other Unicode digits make the parse fail.
inline int digit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') ? int(u - '0') : -1;
}

// Reads n digits at pos; -1 when one is not a digit.
int number(QStringView t, qsizetype pos, int n)
{
    // No sign or space is taken: " 12" or "+1" gives -1, which every range check in parseDateText
    // then rejects.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const int dg = digit(t[pos + i]);
        if (dg < 0)
            return -1;
        v = v * 10 + dg;
    }
    return v;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must already be 1..12, since days[m - 1] has no bounds check; parseDateText tests the month
// before calling this.
int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

}  // namespace

bool parseDateText(QStringView t, DateTimeParts* out)
{
    // Only the two fixed widths pass, so "2024-1-5" (8 units) or a trailing space fails before any
    // digit is read.
    if (t.size() != 10 && t.size() != 19)
        return false;
    if (t[4] != u'-' || t[7] != u'-')
        return false;
    DateTimeParts d;
    d.year = number(t, 0, 4);
    d.month = number(t, 5, 2);
    d.day = number(t, 8, 2);
    // A non-digit makes a part -1, which these bounds reject. The month test comes first so
    // daysInMonth never indexes out of range. Day 29 of month 2 passes in 2024 but not in 2023,
    // and never in 1900, which is not a leap year.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month))
        return false;
    if (t.size() == 19) {
        if (t[10] != u' ' || t[13] != u':' || t[16] != u':')
            return false;
        d.hour = number(t, 11, 2);
        d.minute = number(t, 14, 2);
        d.second = number(t, 17, 2);
        // Each time part that is not two digits is -1 and fails here; second 60 (a leap second) is
        // refused.
        if (d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59)
            return false;
    }
    *out = d;
    return true;
}

QString dateDisplayText(const DateTimeParts& d)
{
    char buf[32];
    if (d.hasTime())
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour,
                      d.minute, d.second);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return QString::fromLatin1(buf);
}

namespace {

constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Cell styles, as indexes into styles.xml's cellXfs.
enum Style { General = 0, Text = 1, Date = 2, DateTime = 3 };

// Each part named here must match an archive entry written in open(); a missing override would
// leave that part without its content type.
std::string contentTypesXml()
{
    return std::string(kXmlHead) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
           "</Types>";
}

std::string rootRelsXml()
{
    // rId1 here points the package at the workbook; the workbook's own rId1 and rId2 live in a
    // separate relationships part.
    return std::string(kXmlHead) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" + kRelNs + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
           "</Relationships>";
}

std::string workbookXml()
{
    // The sheet's r:id must name the rId1 that workbookRelsXml gives the worksheet part.
    return std::string(kXmlHead) + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">" +
           "<bookViews><workbookView/></bookViews>"
           "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

std::string workbookRelsXml()
{
    return std::string(kXmlHead) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" + kRelNs + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
           "<Relationship Id=\"rId2\" Type=\"" + kRelNs + "/styles\" Target=\"styles.xml\"/>"
           "</Relationships>";
}

std::string stylesXml()
{
    // cellXfs is indexed by the Style enum: 0 general, 1 built-in format 49 (text "@"), 2 and 3
    // the custom formats 164 and 165. Ids from 164 up are the custom range, so the two formats
    // declared above take the first two.
    return std::string(kXmlHead) + "<styleSheet xmlns=\"" + kMainNs + "\">" +
           "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
           "<numFmt numFmtId=\"165\" formatCode=\"yyyy-mm-dd hh:mm:ss\"/></numFmts>"
           "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"4\">"
           "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
           "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
           "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
           "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
           "</cellXfs>"
           "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
           "</styleSheet>";
}

// Zip fields are little-endian; only the low 16 bits of v are written.
void le16(std::string& b, unsigned v)
{
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}

void le32(std::string& b, quint32 v)
{
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}

// Buffered writes to the scratch file. The first error sticks and stops the rest.
class FileOut {
public:
    int fd = -1;
    int err = 0;

    // The archive offset of the next byte: bytes already written plus those still buffered. It
    // assumes the file started empty at offset 0.
    quint64 offset() const { return written_ + buf_.size(); }

    void put(const char* p, size_t n)
    {
        if (err)
            return;
        // Flushing first keeps the bytes in order when a large block follows buffered ones.
        if (buf_.size() + n > kBuf)
            flush();
        // A block of at least 1 MiB skips the buffer and goes straight to the file.
        if (n >= kBuf)
            writeAll(p, n);
        else
            buf_.append(p, n);
    }
    void put(const std::string& s) { put(s.data(), s.size()); }

    bool flush()
    {
        if (!buf_.empty() && !err)
            writeAll(buf_.data(), buf_.size());
        buf_.clear();
        return !err;
    }

    // Overwrites bytes already written, for the sheet's CRC and sizes. Flushing first makes sure
    // the target bytes are on disk. pwrite does not move the file position, so later appends still
    // go to the end.
    bool patch(quint64 at, const std::string& bytes)
    {
        if (!flush())
            return false;
        // A short write also counts as a failure; EIO stands in when errno gives no cause.
        if (::pwrite(fd, bytes.data(), bytes.size(), off_t(at)) != ssize_t(bytes.size()))
            err = errno ? errno : EIO;
        return !err;
    }

private:
    static constexpr size_t kBuf = 1 << 20;

    void writeAll(const char* p, size_t n)
    {
        while (n && !err) {
            const ssize_t k = ::write(fd, p, n);
            if (k < 0) {
                // An interrupted write is retried; any other error is kept in err, which ends the
                // loop.
                if (errno != EINTR)
                    err = errno;
                continue;
            }
            // A write that takes nothing would loop forever, so it is treated as an I/O error.
            if (k == 0) {
                err = EIO;
                break;
            }
            p += k;
            n -= size_t(k);
            written_ += quint64(k);
        }
    }

    std::string buf_;
    quint64 written_ = 0;
};

struct ZipEntry {
    std::string name;
    quint32 crc = 0;
    quint64 packed = 0, size = 0, offset = 0;
    unsigned method = 0;
};

// The fixed part is 30 bytes, then the name with no extra field; finish() relies on that 30 to
// find where the sheet's compressed data starts. The CRC sits 14 bytes in.
std::string localHeader(const ZipEntry& e, unsigned dosTime, unsigned dosDate)
{
    std::string h;
    le32(h, 0x04034b50);
    le16(h, 20);      // version needed
    // General-purpose flag bit 11 says the name is UTF-8.
    le16(h, 1 << 11); // names are UTF-8
    le16(h, e.method);
    le16(h, dosTime);
    le16(h, dosDate);
    le32(h, e.crc);
    le32(h, quint32(e.packed));
    le32(h, quint32(e.size));
    le16(h, unsigned(e.name.size()));
    le16(h, 0);
    h += e.name;
    return h;
}

bool isHex(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Appends the text as cell XML, cut at Excel's limit without splitting a
// surrogate pair. Control characters become _xHHHH_; a text that already reads
// like such an escape gets its underscore escaped (_x005F_), or Excel would
// show another character. What XML cannot carry at all (U+FFFE, U+FFFF, half a
// surrogate pair) is dropped. Returns the UTF-16 units kept.
qsizetype appendCellText(std::string& out, QStringView t)
{
    // UTF-16 is encoded to UTF-8 by hand. kept counts UTF-16 units, the unit Excel's length limit
    // uses.
    const char16_t* p = t.utf16();
    const qsizetype n = t.size();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            if (kept == kMaxCellChars)
                break;
            ++kept;
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '_':
                // Example: the text "_x0041_" is written "_x005F_x0041_", so Excel shows the
                // underscore and the rest as typed rather than decoding an 'A'.
                if (i + 6 < n && p[i + 1] == 'x' && isHex(p[i + 2]) && isHex(p[i + 3]) && isHex(p[i + 4]) &&
                    isHex(p[i + 5]) && p[i + 6] == '_')
                    out += "_x005F_";
                else
                    out += '_';
                break;
            default:
                // Tab and newline stay as they are. Every other code below 0x20, carriage return
                // included, becomes an escape: 0x0D is written "_x000D_".
                if (c < 0x20 && c != '\t' && c != '\n') {
                    static const char hex[] = "0123456789ABCDEF";
                    const char esc[] = {'_', 'x', '0', '0', hex[c >> 4], hex[c & 15], '_'};
                    out.append(esc, sizeof esc);
                } else {
                    out += char(c);
                }
            }
        } else if (c < 0x800) {
            if (kept == kMaxCellChars)
                break;
            ++kept;
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c)) {
            // A pair counts as two units. When only one unit of room is left, the whole pair stops
            // the text rather than being split.
            if (i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                if (kept + 2 > kMaxCellChars)
                    break;
                kept += 2;
                const char32_t u = QChar::surrogateToUcs4(c, p[i + 1]);
                ++i;
                out += char(0xF0 | (u >> 18));
                out += char(0x80 | ((u >> 12) & 0x3F));
                out += char(0x80 | ((u >> 6) & 0x3F));
                out += char(0x80 | (u & 0x3F));
            }
        } else if (!QChar::isLowSurrogate(c) && c != 0xFFFE && c != 0xFFFF) {
            if (kept == kMaxCellChars)
                break;
            ++kept;
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return kept;
}

// The shortest text that reads back as the same double: whole numbers as
// integers, 9101.3 as "9101.3". (A fixed 16 digits would write the double
// nearest 9101.3 as 9101.299999999999, noise a reader of the file then shows.)
size_t numberText(double v, char* buf, size_t size)
{
    std::to_chars_result r;
    // Whole numbers below 1e15 go out as integers, so 3.0 is "3" and -0.0 is "0". Any other value
    // uses to_chars' shortest form that reads back to the same double, such as "1e+20" or "0.1".
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        r = std::to_chars(buf, buf + size, static_cast<long long>(v));
    else
        r = std::to_chars(buf, buf + size, v, std::chars_format::general);
    return size_t(r.ptr - buf);
}

// Days from 1970-01-01 (proleptic Gregorian).
long long daysFromCivil(int y, int m, int d)
{
    // Counting years from March puts the leap day at the end of the year. era is the 400-year
    // cycle of 146097 days; doy is the day within the March-based year; the last constant moves
    // day 0 to 1970-01-01.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Excel's serial day, with its 29 February 1900 that never was.
double excelSerial(const DateTimeParts& d)
{
    // The first day of 1900 gives 1. From day 60 (1 March 1900) on, one is added for Excel's
    // phantom 29 February, so 1 March is serial 61.
    long long days = daysFromCivil(d.year, d.month, d.day) - daysFromCivil(1899, 12, 31);
    if (days > 59)
        ++days;
    // The time is a fraction of a day: 12:00:00 adds 0.5.
    return double(days) + (d.hour * 3600 + d.minute * 60 + d.second) / 86400.0;
}

void columnName(int col, std::string& out)
{
    // Column numbers use letters A..Z with no zero digit. Example: 28 gives 'B' (27 % 26), then
    // 'A', read backwards as "AB". The largest column, 16384, is "XFD", which fits in 4 bytes.
    char b[4];
    int n = 0;
    while (col > 0) {
        b[n++] = char('A' + (col - 1) % 26);
        col = (col - 1) / 26;
    }
    while (n)
        out += b[--n];
}

// One piece of the sheet, compressed on its own so pieces can be packed side
// by side. A piece that is not the last ends on a byte boundary without closing
// the stream (a sync flush), so the pieces joined in order make one deflate stream.
struct Packed {
    std::string data;
    quint32 crc = 0;
    size_t size = 0;
    bool ok = false;
};

// Produces raw deflate (negative window bits, no zlib header) as a zip entry needs. The CRC is
// over the uncompressed piece; takeOldest combines the pieces' CRCs in order.
Packed pack(std::string xml, bool last)
{
    Packed p;
    p.size = xml.size();
    p.crc = quint32(::crc32_z(0, reinterpret_cast<const Bytef*>(xml.data()), xml.size()));
    z_stream zs{};
    // Level 1: the sheet is large and repetitive; the higher levels cost
    // several times the time for a few percent of size.
    if (::deflateInit2(&zs, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return p;
    // The extra 64 bytes give room for the sync-flush marker that deflateBound may not count.
    p.data.resize(::deflateBound(&zs, uLong(xml.size())) + 64);
    zs.next_in = reinterpret_cast<Bytef*>(xml.data());
    zs.avail_in = uInt(xml.size());
    int ret = Z_OK;
    for (;;) {
        // The output pointer is reset from total_out on every pass because resizing may move the
        // buffer.
        zs.next_out = reinterpret_cast<Bytef*>(p.data.data()) + zs.total_out;
        zs.avail_out = uInt(p.data.size() - zs.total_out);
        ret = ::deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
        // Output space left over means deflate finished its work. A full buffer means there may be
        // more, so the buffer doubles and deflate runs again.
        if (ret == Z_STREAM_ERROR || zs.avail_out != 0)
            break;
        p.data.resize(p.data.size() * 2);
    }
    // Only the last piece may end the stream (Z_STREAM_END); an earlier one must return Z_OK with
    // all input taken.
    p.ok = zs.avail_in == 0 && (last ? ret == Z_STREAM_END : ret == Z_OK);
    p.data.resize(zs.total_out);
    ::deflateEnd(&zs);
    return p;
}

}  // namespace

struct SheetWriter::Impl {
    FileOut out;
    bool writing = false;       // open() succeeded and finish() has not run
    bool sheetStarted = false;  // the sheet's head (with its columns) is out
    std::vector<ZipEntry> entries;
    unsigned dosTime = 0, dosDate = 0;
    // Indexed by column number 1..kMaxColumns, so slot 0 is unused. Non-zero marks a text column.
    std::vector<char> textColumn = std::vector<char>(size_t(kMaxColumns) + 1, 0);
    static constexpr size_t kPiece = size_t(1) << 20;
    std::string xml;            // sheet XML not yet handed to packing
    // Pieces must reach the file in this order, or the joined deflate stream would be scrambled.
    std::deque<std::future<Packed>> packing;  // in row order
    quint32 crc = 0;
    quint64 xmlSize = 0;

    // The row being built: cells are kept until the row ends so they can go
    // out in column order.
    struct Cell {
        int col;
        // The cell's byte range in rowXml. end is set by endCell, so it is 0 while the cell is
        // still being built.
        size_t begin, end;
    };
    int lastRow = 0;
    std::string rowXml;
    std::vector<Cell> cells;
    bool ordered = true;
    std::string rowRef;  // the row's number as text

    void addStored(const std::string& name, const std::string& data)
    {
        ZipEntry e;
        e.name = name;
        e.size = e.packed = data.size();
        // Stored entries use method 0, so packed and uncompressed sizes are equal.
        e.crc = quint32(::crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
        e.offset = out.offset();
        out.put(localHeader(e, dosTime, dosDate));
        out.put(data);
        entries.push_back(e);
    }

    // Writes out the oldest piece being packed.
    void takeOldest()
    {
        // get() waits for the task, or runs it here if the launch policy deferred it.
        Packed p = packing.front().get();
        packing.pop_front();
        // A failed piece poisons the file through out.err, so finish() reports it.
        if (!p.ok && !out.err)
            out.err = EIO;
        // crc32_combine needs each piece's length to join the CRCs as if the whole sheet were one
        // buffer.
        crc = quint32(::crc32_combine(crc, p.crc, z_off_t(p.size)));
        xmlSize += p.size;
        out.put(p.data);
    }

    void startSheet()
    {
        std::string head = std::string(kXmlHead) + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">";
        std::string cols;
        for (int c = 1; c <= kMaxColumns; ++c) {
            if (!textColumn[size_t(c)])
                continue;
            int last = c;
            // Adjacent text columns become one range: columns 2, 3, 4 and 7 give <col min="2"
            // max="4"> and <col min="7" max="7">.
            while (last < kMaxColumns && textColumn[size_t(last) + 1])
                ++last;
            cols += "<col min=\"" + std::to_string(c) + "\" max=\"" + std::to_string(last) +
                    "\" width=\"9.140625\" style=\"1\"/>";
            c = last;
        }
        if (!cols.empty())
            head += "<cols>" + cols + "</cols>";
        head += "<sheetData>";
        sheetStarted = true;
        // The head goes in front of rows already held in xml. endRow keeps rows in memory until
        // this point, so the head can still list columns marked after the first rows.
        xml.insert(0, head);
    }

    void pump(bool last)
    {
        // The first pump fixes the head, and with it the column list. Later setTextColumn calls
        // only change the style of later cells.
        if (!sheetStarted)
            startSheet();
        // A few pieces are packed at once, beside the rows still being written;
        // the bound keeps memory flat.
        while (packing.size() >= 3)
            takeOldest();
        // The piece moves into the task, leaving xml in a moved-from state; it is replaced on the
        // next line before any reuse.
        packing.push_back(std::async(std::launch::async | std::launch::deferred, pack, std::move(xml), last));
        xml = std::string();
        xml.reserve(kPiece + (size_t(1) << 16));
        if (last)
            while (!packing.empty())
                takeOldest();
    }

    void endRow()
    {
        if (cells.empty())
            return;
        xml += "<row r=\"";
        xml += rowRef;
        xml += "\">";
        if (ordered) {
            xml += rowXml;
        } else {
            // The sort is stable, so repeated writes to one column keep their order. Of each run
            // only the last is emitted: columns 3, 1, 3 give 1 and the second 3.
            std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.col < b.col; });
            for (size_t i = 0; i < cells.size(); ++i)
                if (i + 1 == cells.size() || cells[i + 1].col != cells[i].col)  // a cell written again wins
                    xml.append(rowXml, cells[i].begin, cells[i].end - cells[i].begin);
        }
        xml += "</row>";
        rowXml.clear();
        cells.clear();
        ordered = true;
        // Until the sheet's head is out, column formats may still come.
        if (xml.size() >= (sheetStarted ? kPiece : 4 * kPiece))
            pump(false);
    }

    // Opens a cell's XML: <c r="B4"[ s=".."][ t=".."]
    void beginCell(int row, int col, int style, const char* type)
    {
        // Moving to a new row closes the previous one; usable() has already refused rows lower
        // than lastRow.
        if (row != lastRow) {
            endRow();
            lastRow = row;
            rowRef = std::to_string(row);
        }
        // A column at or before the previous one in this row means endRow must sort and remove
        // duplicates.
        if (!cells.empty() && col <= cells.back().col)
            ordered = false;
        cells.push_back({col, rowXml.size(), 0});
        rowXml += "<c r=\"";
        columnName(col, rowXml);
        rowXml += rowRef;
        rowXml += '"';
        if (style == General && textColumn[size_t(col)])
            style = Text;  // as Excel does for a cell typed into a formatted column
        if (style != General) {
            rowXml += " s=\"";
            // One digit suffices because Style values run 0..3.
            rowXml += char('0' + style);
            rowXml += '"';
        }
        if (type) {
            rowXml += " t=\"";
            rowXml += type;
            rowXml += '"';
        }
    }

    void endCell() { cells.back().end = rowXml.size(); }

    void valueCell(int row, int col, int style, const char* type, const char* v, size_t n)
    {
        beginCell(row, col, style, type);
        rowXml += "><v>";
        rowXml.append(v, n);
        rowXml += "</v></c>";
        endCell();
    }
};

// The scratch file is only named here; open() creates it.
SheetWriter::SheetWriter(const QString& path) : d_(std::make_unique<Impl>()), path_(path), file_(path) {}

SheetWriter::~SheetWriter()
{
    d_->packing.clear();  // waits for pieces still being packed
}

void SheetWriter::fail(const QString& reason)
{
    if (reason_.isEmpty())
        reason_ = reason;
}

bool SheetWriter::open()
{
    // The scratch file is made here, so an unwritable folder is known before
    // any row is written.
    if (!file_.create()) {
        // The first failure reason is kept; fail() ignores later ones.
        fail(os::fileErrorReason(file_.error()));
        return false;
    }
    d_->out.fd = file_.fd();
    d_->writing = true;
    const QDateTime now = QDateTime::currentDateTime();
    const QDate day = now.date();
    const QTime time = now.time();
    // DOS dates count years from 1980, and earlier years are clamped to 0. DOS times hold seconds
    // halved: 14:30:17 packs hour 14, minute 30 and 8.
    d_->dosDate = unsigned(std::max(0, day.year() - 1980) << 9 | day.month() << 5 | day.day());
    d_->dosTime = unsigned(time.hour() << 11 | time.minute() << 5 | time.second() / 2);
    d_->addStored("[Content_Types].xml", contentTypesXml());
    d_->addStored("_rels/.rels", rootRelsXml());
    d_->addStored("xl/workbook.xml", workbookXml());
    d_->addStored("xl/_rels/workbook.xml.rels", workbookRelsXml());
    d_->addStored("xl/styles.xml", stylesXml());
    // The sheet goes last, its sizes filled in once it is written.
    ZipEntry sheet;
    sheet.name = "xl/worksheets/sheet1.xml";
    sheet.method = Z_DEFLATED;
    sheet.offset = d_->out.offset();
    d_->out.put(localHeader(sheet, d_->dosTime, d_->dosDate));
    d_->entries.push_back(sheet);
    if (d_->out.err) {
        fail(os::fileErrorReason(d_->out.err));
        return false;
    }
    return true;
}

bool SheetWriter::usable(int row, int col)
{
    // Also refuses every cell before open() succeeds and after finish().
    if (!d_->writing || row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns)
        return false;
    return row >= d_->lastRow;  // earlier rows are already on disk
}

void SheetWriter::setTextColumn(int col)
{
    if (col >= 1 && col <= kMaxColumns)
        d_->textColumn[size_t(col)] = 1;
}

void SheetWriter::writeText(int row, int col, const QString& text, bool textFormat)
{
    // An empty text writes nothing, so the cell stays empty.
    if (text.isEmpty() || !usable(row, col))
        return;
    Impl& d = *d_;
    const size_t mark = d.rowXml.size();
    const size_t cellsBefore = d.cells.size();
    const bool orderedBefore = d.ordered;
    const int rowBefore = d.lastRow;
    d.beginCell(row, col, textFormat ? Text : General, "inlineStr");
    d.rowXml += "><is><t>";
    const size_t start = d.rowXml.size();
    // Nothing encodable was kept, for example a text made only of lone surrogates or U+FFFF. The
    // half-built cell is undone so no empty string cell is written.
    if (appendCellText(d.rowXml, text) == 0) {
        if (rowBefore == row) {
            d.rowXml.resize(mark);
            d.cells.resize(cellsBefore);
            d.ordered = orderedBefore;
        } else {  // the row was just begun
            d.rowXml.clear();
            d.cells.clear();
            d.ordered = true;
        }
        return;
    }
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    // The check looks at the first and last UTF-8 bytes. A space, tab or newline at either end
    // needs xml:space="preserve", or readers may trim it. The attribute goes before the '>' of
    // <t>, at start - 1.
    if (space(d.rowXml[start]) || space(d.rowXml.back()))
        d.rowXml.insert(start - 1, " xml:space=\"preserve\"");
    d.rowXml += "</t></is></c>";
    d.endCell();
}

void SheetWriter::writeNumber(int row, int col, double value)
{
    if (!usable(row, col))
        return;
    if (!std::isfinite(value)) {  // Excel holds no infinity; keep what the list showed
        // NaN and the infinities become the texts "NAN", "INF" and "-INF".
        writeText(row, col, QLatin1String(std::isnan(value) ? "NAN" : value > 0 ? "INF" : "-INF"));
        return;
    }
    char buf[40];
    d_->valueCell(row, col, General, nullptr, buf, numberText(value, buf, sizeof buf));
}

void SheetWriter::writeBoolean(int row, int col, bool value)
{
    if (usable(row, col))
        d_->valueCell(row, col, General, "b", value ? "1" : "0", 1);
}

void SheetWriter::writeDate(int row, int col, const DateTimeParts& d)
{
    // Years outside 1900..9999 are written as their text; the first day of 1900 is serial 1, the
    // lowest Excel shows as a date.
    if (d.year < 1900 || d.year > 9999) {
        writeText(row, col, dateDisplayText(d));
        return;
    }
    if (!usable(row, col))
        return;
    char buf[40];
    d_->valueCell(row, col, d.hasTime() ? DateTime : Date, nullptr, buf, numberText(excelSerial(d), buf, sizeof buf));
}

bool SheetWriter::finish()
{
    Impl& d = *d_;
    if (!d.writing) {
        // Reached when open() failed or finish() already ran; 0 gives the general failure reason.
        fail(os::fileErrorReason(0));
        return false;
    }
    // The last row is still in rowXml, because rows are only written out when the next row starts.
    d.endRow();
    d.xml += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
             "footer=\"0.3\"/></worksheet>";
    d.pump(true);
    d.writing = false;

    ZipEntry& sheet = d.entries.back();
    sheet.crc = d.crc;
    sheet.size = d.xmlSize;
    // The compressed size is everything written after the sheet's 30-byte header and name, since
    // nothing follows the sheet yet.
    sheet.packed = d.out.offset() - sheet.offset - 30 - sheet.name.size();
    // No zip64: not every program reads it.
    if (sheet.size > 0xFFFFFFFFu || d.out.offset() > 0xFFFFFFFFu) {
        fail(os::fileErrorReason(EFBIG));
        return false;
    }
    std::string sizes;
    le32(sizes, sheet.crc);
    le32(sizes, quint32(sheet.packed));
    le32(sizes, quint32(sheet.size));
    // Offset 14 in the local header is the CRC, then the compressed and uncompressed sizes,
    // matching the three fields just built.
    d.out.patch(sheet.offset + 14, sizes);

    std::string dir;
    for (const ZipEntry& e : d.entries) {
        le32(dir, 0x02014b50);
        le16(dir, 20);  // made by
        // The second 20 is the version needed to extract, as in the local header.
        le16(dir, 20);
        le16(dir, 1 << 11);
        le16(dir, e.method);
        le16(dir, d.dosTime);
        le16(dir, d.dosDate);
        le32(dir, e.crc);
        le32(dir, quint32(e.packed));
        le32(dir, quint32(e.size));
        le16(dir, unsigned(e.name.size()));
        // After the name length come zeros for extra length, comment length, disk number, internal
        // and external attributes.
        le16(dir, 0);
        le16(dir, 0);
        le16(dir, 0);
        le16(dir, 0);
        le32(dir, 0);
        le32(dir, quint32(e.offset));
        dir += e.name;
    }
    const quint64 dirOffset = d.out.offset();
    const size_t dirSize = dir.size();
    le32(dir, 0x06054b50);
    // This disk and the directory's disk are both 0; entry counts follow, once for this disk and
    // once in all.
    le16(dir, 0);
    le16(dir, 0);
    le16(dir, unsigned(d.entries.size()));
    le16(dir, unsigned(d.entries.size()));
    le32(dir, quint32(dirSize));
    le32(dir, quint32(dirOffset));
    le16(dir, 0);
    d.out.put(dir);
    d.out.flush();
    // The scratch file owns the descriptor and closes it; clearing fd keeps FileOut from writing
    // to it again.
    d.out.fd = -1;
    if (!file_.close() && !d.out.err)
        d.out.err = file_.error();
    if (d.out.err) {
        fail(os::fileErrorReason(d.out.err));
        return false;
    }
    // The archive must be whole before it replaces anything.
    const QByteArray scratchName = QFile::encodeName(file_.path());
    int zerr = 0;
    // Reading the archive back with consistency checks catches a truncated or corrupt file, for
    // instance a full disk, before it replaces the target.
    zip_t* z = zip_open(scratchName.constData(), ZIP_CHECKCONS | ZIP_RDONLY, &zerr);
    if (!z) {
        fail(QStringLiteral("写出的文件不完整（磁盘空间可能不足）"));
        return false;
    }
    zip_discard(z);
    // Only here does the scratch file take the chosen path; on any earlier return the path is left
    // untouched.
    if (!file_.commit()) {
        fail(os::fileErrorReason(file_.error()));
        return false;
    }
    return true;
}

}  // namespace excel
