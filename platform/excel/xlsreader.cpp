// .xls: an OLE compound file whose Workbook stream holds BIFF8 records. FreeXL
// reads the cells; a short walk over the first sheet's own records adds what
// FreeXL leaves out: Booleans and error values (it gives them as integers),
// the stored results of formulas (it drops them) and the used range of every
// cell record, blanks included.
#include "platform/excel/reader_internal.h"

#include "platform/jet/jet.h"

#include <freexl.h>

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace excel::detail {

namespace {

// Read an unsigned little-endian value from a raw pointer with no bounds check, so every caller
// must already know that 4 (le32) or 2 (le16) bytes are present.
quint32 le32(const char* p) { return qFromLittleEndian<quint32>(p); }
quint16 le16(const char* p) { return qFromLittleEndian<quint16>(p); }

// Every chain walk below goes on only while the sector number is at most this value, so any marker
// ends the walk.
constexpr quint32 kLastSector = 0xFFFFFFFA;  // above: end of chain, free, FAT

// Just enough of the compound file format to list its streams and read one.
class Compound {
public:
    // One accepted directory entry. start is the first sector of its chain, counted in the mini
    // stream when size is below the header's cutoff. size is in bytes.
    struct Entry {
        QString name;
        int type = 0;  // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        quint64 size = 0;
    };

    // Call open() before has() or stream(), and keep f open while stream() runs, since sectors are
    // read through f_. Any short read, unknown sector size, oversized FAT count or missing root
    // entry gives false.
    bool open(QFile* f)
    {
        f_ = f;
        f->seek(0);
        const QByteArray head = f->read(512);
        if (head.size() < 512)
            return false;
        // Only the exponents 9 and 12 are accepted, that is, sectors of 512 or 4096 bytes.
        shift_ = le16(head.constData() + 0x1E);
        if (shift_ != 9 && shift_ != 12)
            return false;
        sector_ = qint64(1) << shift_;
        miniCutoff_ = le32(head.constData() + 0x38);
        // An upper bound on the sectors the file can hold. For example, a 10,000-byte file with
        // 512-byte sectors gives 10000 / 512 + 1 = 20. It rejects a FAT count no file could hold
        // and limits the hops taken down a looping DIFAT chain.
        const qint64 maxSectors = f->size() / sector_ + 1;
        const quint32 fatCount = le32(head.constData() + 0x2C);
        if (fatCount > maxSectors)
            return false;

        // The FAT's own sectors: 109 in the header, the rest down the DIFAT chain.
        std::vector<quint32> fatSectors;
        // The header has room for 109 FAT sector numbers starting at offset 0x4C. Only fatCount of
        // them are taken.
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(le32(head.constData() + 0x4C + 4 * i));
        const quint32 perSector = quint32(sector_ / 4);
        quint32 difat = le32(head.constData() + 0x44);
        // Each DIFAT sector holds perSector - 1 FAT sector numbers, and its last slot names the
        // next DIFAT sector. With 512-byte sectors that is 128 slots and 127 numbers. guard fails
        // the open once a chain runs longer than the file could be.
        for (qint64 guard = 0; difat <= kLastSector && fatSectors.size() < fatCount; ++guard) {
            const QByteArray s = readSector(difat);
            if (guard > maxSectors || s.isEmpty())
                return false;
            for (quint32 i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(le32(s.constData() + 4 * i));
            difat = le32(s.constData() + 4 * (perSector - 1));
        }
        // fat_ becomes the concatenation of all FAT sectors, perSector entries each, so fat_[s] is
        // the sector that follows s in its chain.
        for (const quint32 s : fatSectors) {
            const QByteArray b = readSector(s);
            if (b.isEmpty())
                return false;
            for (quint32 i = 0; i < perSector; ++i)
                fat_.push_back(le32(b.constData() + 4 * i));
        }

        // The directory chain is read to its end (size 0) and split into 128-byte entries.
        const QByteArray dir = chain(le32(head.constData() + 0x30), 0);
        for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
            const char* e = dir.constData() + at;
            Entry entry;
            entry.type = quint8(e[0x42]);
            const int bytes = le16(e + 0x40);
            // Unused entries and names outside 2..64 bytes are dropped, so positions in entries_
            // do not match directory entry numbers.
            if (entry.type == 0 || bytes < 2 || bytes > 64)
                continue;
            for (int i = 0; i < bytes - 2; i += 2)  // the length counts the closing zero
                entry.name += QChar(le16(e + i));
            entry.start = le32(e + 0x74);
            // With 512-byte sectors only the low 32 bits of the size field are read.
            entry.size = shift_ == 9 ? le32(e + 0x78) : qFromLittleEndian<quint64>(e + 0x78);
            entries_.push_back(entry);
        }
        // stream() takes entries_.front() as the root holding the mini stream, so the first kept
        // entry must have type 5.
        if (entries_.empty() || entries_.front().type != 5)
            return false;
        // The mini stream lives in the root entry; its FAT has a chain of its own.
        const QByteArray miniFat = chain(le32(head.constData() + 0x3C), 0);
        for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
            miniFat_.push_back(le32(miniFat.constData() + i));
        return true;
    }

    // Matches the name case-insensitively against entries of any type, storages included.
    bool has(const QString& name) const
    {
        for (const Entry& e : entries_)
            if (e.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // Returns the first stream entry with that name, or an empty array when there is none or its
    // chain is broken. Streams at or above miniCutoff_ come from regular sectors, smaller ones
    // from the mini stream.
    QByteArray stream(const QString& name)
    {
        for (const Entry& e : entries_) {
            if (e.type != 2 || e.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (e.size >= miniCutoff_)
                return chain(e.start, e.size);
            // Small streams sit in 64-byte pieces of the mini stream.
            if (miniStream_.isNull())
                miniStream_ = chain(entries_.front().start, entries_.front().size);
            QByteArray out;
            quint32 s = e.start;
            for (quint64 guard = 0; s <= kLastSector && quint64(out.size()) < e.size; ++guard) {
                // guard stops a looping mini chain. The second test makes each 64-byte piece lie
                // inside the mini stream: piece 3 covers bytes 192..255, so the mini stream needs
                // at least 256 bytes.
                if (guard > miniFat_.size() || qint64(s + 1) * 64 > miniStream_.size())
                    return {};
                out += miniStream_.mid(qsizetype(s) * 64, 64);
                // A sector number beyond the mini FAT ends the chain.
                s = s < miniFat_.size() ? miniFat_[s] : 0xFFFFFFFE;
            }
            // The last piece is cut back to the entry's size. A chain that ended early leaves out
            // shorter than size.
            out.truncate(qsizetype(e.size));
            return out;
        }
        return {};
    }

private:
    // The header fills the first sector-sized slot, so sector s starts at (s + 1) * sector_. With
    // 512-byte sectors, sector 0 is at byte 512. A short read gives an empty array, which callers
    // treat as failure.
    QByteArray readSector(quint32 s)
    {
        if (s > kLastSector || !f_->seek((qint64(s) + 1) * sector_))
            return {};
        QByteArray b = f_->read(sector_);
        return b.size() == sector_ ? b : QByteArray();
    }

    // A chain of sectors; size 0 reads it to its end.
    QByteArray chain(quint32 s, quint64 size)
    {
        QByteArray out;
        // guard ends a looping chain after fat_.size() + 1 sectors. With a size given, the walk
        // stops once enough bytes are read. One unreadable sector empties the whole result.
        for (quint64 guard = 0; s <= kLastSector; ++guard) {
            if (guard > fat_.size() || (size && quint64(out.size()) >= size))
                break;
            const QByteArray b = readSector(s);
            if (b.isEmpty())
                return {};
            out += b;
            s = s < fat_.size() ? fat_[s] : 0xFFFFFFFE;
        }
        // Without a size the result is whole sectors. With one, it is cut to that size or left
        // shorter if the chain ended first.
        if (size)
            out.truncate(qsizetype(std::min<quint64>(size, quint64(out.size()))));
        return out;
    }

    // Borrowed from the caller, not owned or closed here.
    QFile* f_ = nullptr;
    int shift_ = 9;
    qint64 sector_ = 512;
    // Taken from the header in open(). Streams smaller than this are stored in the mini stream.
    quint32 miniCutoff_ = 4096;
    std::vector<quint32> fat_;
    std::vector<quint32> miniFat_;
    std::vector<Entry> entries_;
    // Null until stream() first needs a small stream.
    QByteArray miniStream_;
};

// Maps a BIFF error byte to the text Excel shows. Codes not listed give "#N/A".
QString errorText(int code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A");
    }
}

// A BIFF8 string body: flags byte, then 8-bit (high bytes zero) or UTF-16 characters.
QString biffChars(const char* p, qsizetype avail, int count, bool wide)
{
    QString s;
    // avail counts bytes after p, which already points past the flags byte. Reading stops early
    // when the bytes run out, so the result can hold fewer than count characters. Wide characters
    // need two bytes each.
    for (int i = 0; i < count; ++i) {
        if (wide) {
            if (2 * i + 1 >= avail)
                break;
            s += QChar(le16(p + 2 * i));
        } else {
            if (i >= avail)
                break;
            s += QChar(quint8(p[i]));
        }
    }
    return s;
}

// What walkBiff gathers for readCompound beyond FreeXL's cells: the encryption flag, the date
// system, the sheet's name, its used range and overriding cell texts.
struct Extras {
    bool encrypted = false;
    bool date1904 = false;
    QString sheetName;
    int firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;  // 1-based; 0: no cell
    // The key for row 3, column 2 is 3 << 16 | 2 = 196610. readCompound builds the same key to
    // look values up.
    QHash<qint64, QString> values;  // (row << 16 | col) -> text that FreeXL does not give
    // The first call sets the box to the single cell, because lastRow is 0 until then. Later calls
    // only widen it.
    void cover(int row, int col)
    {
        if (!lastRow) {
            firstRow = lastRow = row;
            firstCol = lastCol = col;
            return;
        }
        firstRow = std::min(firstRow, row);
        lastRow = std::max(lastRow, row);
        firstCol = std::min(firstCol, col);
        lastCol = std::max(lastCol, col);
    }
};

// Walks the globals for the first worksheet, its formats and the date system,
// then that sheet's cell records.
bool walkBiff(const QByteArray& stream, Extras* x)
{
    // The first pass walks the globals up to their EOF, collecting formats and the first
    // worksheet's offset. The second pass starts at that offset and reads the sheet's cell
    // records. It returns false when a record runs past the stream or the sheet does not open with
    // a BOF. On encryption it returns true with encrypted set.
    const char* data = stream.constData();
    const qsizetype size = stream.size();
    // xfFormat holds the format id of each XF record in file order, so its index is the XF index
    // cells use. formats maps custom format ids to their codes.
    std::vector<int> xfFormat;
    QHash<int, QString> formats;
    qint64 sheetAt = -1;
    qsizetype at = 0;
    while (at + 4 <= size) {
        const quint16 id = le16(data + at);
        const quint16 len = le16(data + at + 2);
        const char* body = data + at + 4;
        // A record that claims more bytes than remain means a damaged stream.
        if (at + 4 + len > size)
            return false;
        at += 4 + len;
        if (id == 0x000A)  // EOF of the globals
            break;
        if (id == 0x002F) {  // FILEPASS
            x->encrypted = true;
            return true;
        }
        // The first byte pair of this record's body decides the date system: the value 1 selects
        // 1904.
        if (id == 0x0022 && len >= 2)
            x->date1904 = le16(body) == 1;
        else if (id == 0x00E0 && len >= 4)
            xfFormat.push_back(le16(body + 2));
        else if (id == 0x041E && len >= 5)
            formats.insert(le16(body), biffChars(body + 5, len - 5, le16(body + 2), body[4] & 1));
        else if (id == 0x0085 && len >= 8 && sheetAt < 0 && quint8(body[5]) == 0) {  // a worksheet
            sheetAt = le32(body);
            x->sheetName = biffChars(body + 8, len - 8, quint8(body[6]), body[7] & 1);
        }
    }
    // A workbook with no worksheet is not damaged: true with nothing extra, and FreeXL decides. An
    // offset outside the stream gives false.
    if (sheetAt < 0 || sheetAt >= size)
        return sheetAt < 0;
    // The XF index leads to a format id (0 when out of range). A custom code is judged by
    // isDateFormatCode, otherwise the built-in id by isDateFormatId. A date that serialDateText
    // cannot render falls back to plain number text.
    const auto numberText = [&](int xf, double v) {
        const int fmt = xf >= 0 && size_t(xf) < xfFormat.size() ? xfFormat[size_t(xf)] : 0;
        const bool date = formats.contains(fmt) ? isDateFormatCode(formats.value(fmt)) : isDateFormatId(fmt);
        if (date) {
            const QString d = serialDateText(v, x->date1904);
            if (!d.isEmpty())
                return d;
        }
        return jet::floatText(v);
    };

    at = qsizetype(sheetAt);
    qint64 pendingString = -1;  // a formula whose text result follows in a STRING record
    bool first = true;
    while (at + 4 <= size) {
        const quint16 id = le16(data + at);
        const quint16 len = le16(data + at + 2);
        const char* body = data + at + 4;
        if (at + 4 + len > size)
            return false;
        at += 4 + len;
        // The record at the sheet's offset must be a BOF, otherwise the offset is wrong and the
        // walk fails.
        if (first) {  // the sheet's BOF
            first = false;
            if (id != 0x0809)
                return false;
            continue;
        }
        if (id == 0x000A)
            break;
        // Moves to the next record whose id is EOF, then past that EOF's 4-byte header, so cells
        // of the nested stream never reach the sheet's range or values.
        if (id == 0x0809) {  // an embedded substream (a chart): skip to its EOF
            while (at + 4 <= size && le16(data + at) != 0x000A)
                at += 4 + le16(data + at + 2);
            at += 4;
            continue;
        }
        switch (id) {
        // These single-cell records begin with a 0-based row and column. Only the used range grows
        // here, and FreeXL supplies their values.
        case 0x0201: case 0x0203: case 0x0204: case 0x027E: case 0x00FD: case 0x00D6:  // one cell
            if (len >= 4)
                x->cover(le16(body) + 1, le16(body + 2) + 1);
            break;
        // The row and first column come first, and the last column sits in the body's final two
        // bytes. Covering both ends covers the run: row 4, columns 2..7 (0-based) adds cells (5,3)
        // and (5,8).
        case 0x00BE: case 0x00BD:  // MULBLANK, MULRK: a run of cells
            if (len >= 6) {
                x->cover(le16(body) + 1, le16(body + 2) + 1);
                x->cover(le16(body) + 1, le16(body + len - 2) + 1);
            }
            break;
        case 0x0205:  // BOOLERR
            // body[6] holds the value and body[7] says whether it is an error. For example,
            // body[6] = 1 and body[7] = 0 gives "True", while body[7] = 1 with body[6] = 0x07
            // gives "#DIV/0!".
            if (len >= 8) {
                const int row = le16(body) + 1, col = le16(body + 2) + 1;
                x->cover(row, col);
                x->values.insert((qint64(row) << 16) | col,
                                 body[7] ? errorText(quint8(body[6]))
                                         : (body[6] ? QStringLiteral("True") : QStringLiteral("False")));
            }
            break;
        // The 8-byte result starts at body + 6. If its last two bytes are not 0xFFFF it is a
        // double. Otherwise r[0] gives the kind: 0 means the text follows in a STRING record, 1 a
        // Boolean in r[2], 2 an error code in r[2]. Other kinds store nothing, so FreeXL's value
        // is used.
        case 0x0006:  // FORMULA: only its stored result
            if (len >= 14) {
                const int row = le16(body) + 1, col = le16(body + 2) + 1;
                const qint64 key = (qint64(row) << 16) | col;
                x->cover(row, col);
                const char* r = body + 6;
                if (le16(r + 6) != 0xFFFF) {
                    double v;
                    // memcpy reads the double from an unaligned spot, and qFromLittleEndian then
                    // puts its bytes in host order.
                    std::memcpy(&v, r, 8);
                    // The XF index at body + 4 picks the number or date text.
                    x->values.insert(key, numberText(le16(body + 4), qFromLittleEndian(v)));
                } else if (r[0] == 0) {
                    pendingString = key;
                } else if (r[0] == 1) {
                    x->values.insert(key, r[2] ? QStringLiteral("True") : QStringLiteral("False"));
                } else if (r[0] == 2) {
                    x->values.insert(key, errorText(quint8(r[2])));
                }
            }
            break;
        case 0x0207:  // STRING, the text result of the formula before it
            // The character count is at body[0..1], the flags at body[2] and the characters from
            // body + 3. A STRING with no formula waiting is ignored.
            if (pendingString >= 0 && len >= 3) {
                const int count = le16(body);
                QString s = biffChars(body + 3, len - 3, count, body[2] & 1);
                // A long result goes on in CONTINUE records, each with its own flags byte.
                while (s.size() < count && at + 5 <= size && le16(data + at) == 0x003C) {
                    const quint16 clen = le16(data + at + 2);
                    if (at + 4 + clen > size || clen < 1)
                        break;
                    s += biffChars(data + at + 5, clen - 1, count - int(s.size()), data[at + 4] & 1);
                    at += 4 + clen;
                }
                // The text is stored even when fewer than count characters were found.
                x->values.insert(pendingString, s);
                pendingString = -1;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

// Booleans and errors arrive here as integers, but only for cells walkBiff gave no text. Cell
// types not listed give empty text, and readCompound then stores nothing for the cell.
QString freexlText(const FreeXL_CellValue& v)
{
    switch (v.type) {
    case FREEXL_CELL_INT: return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE: return jet::floatText(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return QString::fromUtf8(v.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_TIME: return QString::fromUtf8(v.value.text_value);
    case FREEXL_CELL_DATETIME: {
        // "YYYY-MM-DD HH:MM:SS"; a midnight shows as the day alone.
        QString s = QString::fromUtf8(v.value.text_value);
        if (s.endsWith(QLatin1String(" 00:00:00")))
            s.chop(9);
        return s;
    }
    default: return {};
    }
}

}  // namespace

// The order matters. The compound checks come first (encryption streams, Workbook present), then
// the BIFF8 BOF, then the walk for extras. Only after that does FreeXL open the same path itself
// and give the cells, which extras override.
Refusal readCompound(const QString& path, SheetData* out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Refusal::Unreadable;
    Compound cfb;
    if (!cfb.open(&f))
        return Refusal::Damaged;
    if (cfb.has(QStringLiteral("EncryptedPackage")) || cfb.has(QStringLiteral("EncryptionInfo")))
        return Refusal::Encrypted;  // a password-protected .xlsx travels in a compound file
    if (!cfb.has(QStringLiteral("Workbook")))
        return cfb.has(QStringLiteral("Book")) ? Refusal::OldFormat : Refusal::NotWorkbook;
    const QByteArray book = cfb.stream(QStringLiteral("Workbook"));
    // The Workbook bytes are in memory now, and cfb is not used again after the file is closed.
    f.close();
    // A record id at bytes 0..1 and the BOF's version field at bytes 4..5 are checked, so the
    // stream must start with a BOF of at least 4 body bytes.
    if (book.size() < 8 || le16(book.constData()) != 0x0809)
        return Refusal::Damaged;
    if (le16(book.constData() + 4) != 0x0600)
        return Refusal::OldFormat;  // BIFF5/7 written into a Workbook stream
    Extras extras;
    if (!walkBiff(book, &extras))
        return Refusal::Damaged;
    if (extras.encrypted)
        return Refusal::Encrypted;

    // freexl_open can fail with a handle already set, so it is closed before returning.
    const void* h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) {
        if (h)
            freexl_close(h);
        return Refusal::Damaged;
    }
    // From here on every return closes the FreeXL handle.
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{h};
    unsigned int sheets = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return Refusal::NoSheet;
    // FreeXL's sheet of that name: its list need not skip chart sheets as ours does.
    unsigned short index = 0;
    // When no name matches, including when walkBiff found no worksheet, index stays 0 and FreeXL's
    // first sheet is read.
    for (unsigned short i = 0; i < sheets; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(h, i, &name) == FREEXL_OK && name &&
            QString::fromUtf8(name) == extras.sheetName) {
            index = i;
            break;
        }
    }
    if (freexl_select_active_worksheet(h, index) != FREEXL_OK)
        return Refusal::Damaged;
    out->setName(extras.sheetName);
    unsigned int rows = 0;
    unsigned short cols = 0;
    // A row count beyond Excel's 1,048,576 is taken as damage before the cell loop starts.
    if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK || rows > 1048576u)
        return Refusal::Damaged;
    // Visits every cell within FreeXL's dimensions. A text from extras, under the same key
    // walkBiff built, replaces FreeXL's value. Empty texts set nothing.
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            const qint64 key = (qint64(r + 1) << 16) | (c + 1);
            const auto own = extras.values.constFind(key);
            QString text;
            if (own != extras.values.cend()) {
                text = *own;
            } else {
                FreeXL_CellValue v;
                // One cell FreeXL cannot give fails the whole read.
                if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                    return Refusal::Damaged;
                text = freexlText(v);
            }
            if (!text.isEmpty())
                out->set(int(r) + 1, int(c) + 1, text);
        }
    }
    // Values outside FreeXL's dimensions (it trusts the DIMENSIONS record).
    for (auto it = extras.values.cbegin(); it != extras.values.cend(); ++it) {
        // rows and cols are counts, so a 1-based cell lies inside when row <= rows and col <=
        // cols. Only keys outside were not set by the loop above.
        const int row = int(it.key() >> 16), col = int(it.key() & 0xFFFF);
        if ((unsigned(row) > rows || unsigned(col) > cols) && !it->isEmpty())
            out->set(row, col, *it);
    }
    // The used range from the walk counts blank cells that FreeXL gives no value for. Touching the
    // two corners passes it on. It is skipped when no cell record was seen.
    if (extras.lastRow) {
        out->touch(extras.firstRow, extras.firstCol);
        out->touch(extras.lastRow, extras.lastCol);
    }
    return Refusal::None;
}

}  // namespace excel::detail
