/*
 * Builds test fixtures as files and inspects written workbooks. writeZip and zipEntry wrap libzip
 * to write and read archive entries. writeHandWorkbook assembles a minimal package and hands it to
 * writeZip: content types, package and workbook relationships, the workbook, its sheets, and
 * optional shared strings and styles. styleTable reads xl/styles.xml to map each cellXfs index to
 * a number format code, which rawCells and columnFormat use to label what they pull from
 * xl/worksheets/sheet1.xml. compoundFile lays out an OLE compound file in memory: the header, one
 * FAT sector, one directory sector, then the stream data.
 */
#include "tests/excel/workbookfiles.h"

#include <zip.h>

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <QtEndian>

#include <cstring>

namespace testxl {

bool writeZip(const QString& path, const Entries& entries)
{
    // Removing the file first, together with ZIP_TRUNCATE, keeps entries from an older archive at
    // path out of the new one.
    QFile::remove(path);
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    // The buffers must live until zip_close.
    std::vector<QByteArray> keep;
    // Reserving keeps the vector from reallocating inside the loop, so each element handed to
    // libzip stays where it is until zip_close reads it.
    keep.reserve(entries.size());
    for (const auto& [name, data] : entries) {
        keep.push_back(data);
        // The last argument 0 tells libzip not to free the buffer, since keep owns it.
        zip_source_t* src = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        // On failure the archive is discarded, so nothing is written at path and the caller gets
        // false; zip_file_add takes over src only when it succeeds, which is why src is freed
        // here.
        if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    // zip_close is where the archive is actually written, so a failure there also gives false.
    return zip_close(z) == 0;
}

// Returns the bytes of one entry, or an empty array when the archive cannot be opened, the entry
// is absent or the read comes up short, so an empty entry and an absent one look the same.
QByteArray zipEntry(const QString& path, const QString& name)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray out;
    zip_stat_t st;
    // zip_stat supplies the uncompressed size used to size the buffer before reading.
    if (zip_stat(z, name.toUtf8().constData(), 0, &st) == 0) {
        zip_file_t* f = zip_fopen(z, name.toUtf8().constData(), 0);
        if (f) {
            out.resize(qsizetype(st.size));
            if (zip_fread(f, out.data(), st.size) != zip_int64_t(st.size))
                out.clear();
            zip_fclose(f);
        }
    }
    // The archive is only read, so discarding it closes it without writing anything.
    zip_discard(z);
    return out;
}

// Sheets are named S1, S2, … and linked as rIdS1, rIdS2, …; for two sheets the entries include
// xl/worksheets/sheet1.xml and sheet2.xml. The content types list only defaults for .rels and
// .xml.
bool writeHandWorkbook(const QString& path, const HandWorkbook& wb)
{
    Entries e;
    QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    e.push_back({QStringLiteral("[Content_Types].xml"), types});
    e.push_back({QStringLiteral("_rels/.rels"),
                 "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                 "Target=\"xl/workbook.xml\"/></Relationships>"});
    QByteArray book =
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    if (wb.date1904)
        book += "<workbookPr date1904=\"1\"/>";
    book += "<sheets>";
    QByteArray rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // book and rels grow together in one pass so each sheet's r:id matches its relationship Id.
    for (size_t i = 0; i < wb.sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(qulonglong(i + 1));
        book += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rIdS" + n + "\"/>";
        rels += "<Relationship Id=\"rIdS" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" + n + ".xml\"/>";
        e.push_back({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), wb.sheets[i]});
    }
    book += "</sheets></workbook>";
    // An empty sharedStrings or styles leaves out both the part and its relationship.
    if (!wb.sharedStrings.isEmpty()) {
        rels += "<Relationship Id=\"rIdSST\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        e.push_back({QStringLiteral("xl/sharedStrings.xml"), wb.sharedStrings});
    }
    if (!wb.styles.isEmpty()) {
        rels += "<Relationship Id=\"rIdST\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>";
        e.push_back({QStringLiteral("xl/styles.xml"), wb.styles});
    }
    rels += "</Relationships>";
    // The workbook and its relationships go in last because their XML is complete only after the
    // sheet loop.
    e.push_back({QStringLiteral("xl/workbook.xml"), book});
    e.push_back({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
    return writeZip(path, e);
}

namespace {

// Number format codes of the cellXfs entries in document order, so a cell's s attribute indexes it
// directly.
struct StyleTable {
    std::vector<QString> xfCodes;
};

// Gives the codes for built-in ids 0, 14 and 49; any other id yields "builtin <id>", e.g. 22 gives
// "builtin 22", so formats still compare as distinct.
QString builtinCode(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 14: return QStringLiteral("m/d/yy");  // libxlsxwriter never uses it for ours
    case 49: return QStringLiteral("@");
    default: return QStringLiteral("builtin %1").arg(id);
    }
}

// Each xf is resolved as it is read, so this relies on numFmt elements coming before cellXfs; a
// format declared later would fall back to builtinCode. With no styles part, zipEntry returns
// empty data, the reader finds no elements and the table stays empty.
StyleTable styleTable(const QString& xlsx)
{
    StyleTable t;
    QHash<int, QString> custom;
    QXmlStreamReader x(zipEntry(xlsx, QStringLiteral("xl/styles.xml")));
    bool inXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
            custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                          x.attributes().value(QLatin1String("formatCode")).toString());
        else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
            inXfs = true;
        else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
            inXfs = false;
        else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
            // Only xf elements inside cellXfs count, because inXfs is false elsewhere, e.g. in
            // cellStyleXfs; a missing numFmtId reads as 0, giving "General".
            const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
            t.xfCodes.push_back(custom.contains(id) ? custom.value(id) : builtinCode(id));
        }
    }
    return t;
}

}  // namespace

// Reads only the first worksheet. Each <c> resets the current cell, which is stored under its r
// reference at </c>. Text inside <v> or <t> is appended, so an inline string with several <t> runs
// comes back joined. E.g. <c r="A4" s="1" t="inlineStr"><is><t>00123</t></is></c> gives type
// "inlineStr", value "00123" and the code of xf 1.
std::map<QString, RawCell> rawCells(const QString& xlsx)
{
    const StyleTable styles = styleTable(xlsx);
    std::map<QString, RawCell> cells;
    QXmlStreamReader x(zipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    RawCell cell;
    bool inText = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("c")) {
                ref = x.attributes().value(QLatin1String("r")).toString();
                cell = RawCell();
                cell.type = x.attributes().value(QLatin1String("t")).toString();
                // A missing s reads as 0 and an index past the table gives "?"; with an empty
                // table every cell gets "?".
                const size_t s = x.attributes().value(QLatin1String("s")).toUInt();
                cell.format = s < styles.xfCodes.size() ? styles.xfCodes[s] : QStringLiteral("?");
            } else if (x.name() == QLatin1String("v") || x.name() == QLatin1String("t")) {
                // Here t is the inline text element, not the attribute of the same name read
                // above.
                inText = true;
            } else if (x.name() == QLatin1String("f")) {
                // Any <f> child marks a formula; its text is not collected.
                cell.formula = true;
            }
        } else if (x.isCharacters() && inText) {
            cell.value += x.text();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))
                inText = false;
            else if (x.name() == QLatin1String("c"))
                cells[ref] = cell;
        }
    }
    return cells;
}

// Returns the format of the first <col> whose min..max range holds col, e.g. <col min="3" max="3"
// style="2"/> gives the code of xf 2 for col 3. A matching col without a style attribute reads as
// index 0; no match gives an empty string.
QString columnFormat(const QString& xlsx, int col)
{
    const StyleTable styles = styleTable(xlsx);
    QXmlStreamReader x(zipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("col")) {
            const QXmlStreamAttributes a = x.attributes();
            if (a.value(QLatin1String("min")).toInt() <= col && col <= a.value(QLatin1String("max")).toInt()) {
                const size_t s = a.value(QLatin1String("style")).toUInt();
                return s < styles.xfCodes.size() ? styles.xfCodes[s] : QStringLiteral("?");
            }
        }
    }
    return {};
}

namespace {

// Stores v little-endian at byte offset at; the caller must leave four bytes of room in b.
void put32(QByteArray& b, int at, quint32 v)
{
    v = qToLittleEndian(v);
    std::memcpy(b.data() + at, &v, 4);
}

// Same as put32 for two bytes.
void put16(QByteArray& b, int at, quint16 v)
{
    v = qToLittleEndian(v);
    std::memcpy(b.data() + at, &v, 2);
}

}  // namespace

// Because the FAT and directory take sectors 0 and 1, the first stream starts at sector 2. Each
// stream is padded to at least 4096 bytes and then to whole 512-byte sectors, and its sectors are
// chained in order in the FAT. The one directory sector holds four 128-byte entries: the root and
// the streams.
QByteArray compoundFile(const Entries& streams)
{
    // Sector 0: the FAT; sector 1: the directory; then each stream in turn.
    constexpr int kSector = 512;
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
    // Entries 0 and 1 mark sector 0 as a FAT sector and end the one-sector directory chain at
    // sector 1.
    std::vector<quint32> fat = {kFatSect, kEnd};
    QByteArray dir(kSector, '\0');
    QByteArray data;
    // Writes one 128-byte directory entry: the name as UTF-16 with its byte length including the
    // terminator ("Root Entry" gives 22), no left sibling, the given right sibling and child, and
    // the first sector and size.
    const auto entry = [&](int index, const QString& name, int type, quint32 start, quint32 size, quint32 child,
                           quint32 right) {
        const int at = index * 128;
        for (int i = 0; i < name.size(); ++i)
            put16(dir, at + 2 * i, name[i].unicode());
        put16(dir, at + 0x40, quint16(2 * (name.size() + 1)));
        dir[at + 0x42] = char(type);
        dir[at + 0x43] = 1;  // black
        put32(dir, at + 0x44, kFree);  // left
        put32(dir, at + 0x48, right);
        put32(dir, at + 0x4C, child);
        put32(dir, at + 0x74, start);
        put32(dir, at + 0x78, size);
    };
    // Entry slots past the last stream get free sibling and child links; with one stream that is
    // slots 2 and 3.
    for (int i = int(streams.size()) + 1; i < 4; ++i) {
        put32(dir, i * 128 + 0x44, kFree);
        put32(dir, i * 128 + 0x48, kFree);
        put32(dir, i * 128 + 0x4C, kFree);
    }
    int index = 1;
    for (const auto& [name, content] : streams) {
        QByteArray s = content;
        // Streams of 4096 bytes or more need no mini stream, so short content is zero-filled up to
        // 4096 and the directory records the padded size.
        if (s.size() < 4096)
            s.append(QByteArray(4096 - s.size(), '\0'));
        const quint32 size = quint32(s.size());
        // Then padding to a whole sector: 5000 bytes gives (512 - 392) % 512 = 120 extra, 5120
        // bytes in 10 sectors; the outer % leaves an exact multiple unpadded.
        s.append(QByteArray((kSector - s.size() % kSector) % kSector, '\0'));
        const quint32 first = quint32(fat.size());
        const int count = int(s.size() / kSector);
        // Each sector points to the next and the last ends the chain; a first stream of 4096 bytes
        // takes sectors 2 to 9, so fat[2] is 3 and fat[9] is kEnd.
        for (int i = 0; i < count; ++i)
            fat.push_back(i + 1 < count ? first + quint32(i) + 1 : kEnd);
        // Siblings chained to the right: a valid (if unbalanced) tree.
        const quint32 right = index < int(streams.size()) ? quint32(index + 1) : kFree;
        entry(index, name, 2, first, size, kFree, right);
        data += s;
        ++index;
    }
    // The root's child is entry 1, the first stream, or free when there are none; start kEnd and
    // size 0 because there is no mini stream.
    entry(0, QStringLiteral("Root Entry"), 5, kEnd, 0, streams.empty() ? kFree : 1, kFree);
    // The FAT sector starts as all 0xFF bytes, which is kFree in every slot, so sectors past the
    // file read as free; only its first 128 slots can be set.
    QByteArray fatSector(kSector, '\xFF');
    for (size_t i = 0; i < fat.size() && i < kSector / 4; ++i)
        put32(fatSector, int(4 * i), fat[i]);
    QByteArray head(kSector, '\0');
    const unsigned char magic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(head.data(), magic, 8);
    put16(head, 0x18, 0x3E);
    put16(head, 0x1A, 3);
    put16(head, 0x1C, 0xFFFE);
    put16(head, 0x1E, 9);
    put16(head, 0x20, 6);
    put32(head, 0x2C, 1);     // FAT sectors
    put32(head, 0x30, 1);     // first directory sector
    put32(head, 0x38, 4096);  // mini stream cutoff
    put32(head, 0x3C, kEnd);  // no mini FAT
    put32(head, 0x44, kEnd);  // no DIFAT sectors
    // The header's DIFAT array names sector 0 as the only FAT sector and leaves every other slot
    // free.
    for (int i = 0; i < 109; ++i)
        put32(head, 0x4C + 4 * i, i == 0 ? 0 : kFree);
    // The order matches the sector numbers used in the FAT: after the header come sector 0 (FAT),
    // sector 1 (directory), then the streams.
    return head + fatSector + dir + data;
}

}  // namespace testxl
