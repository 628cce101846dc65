#include "platform/forms/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace forms {

namespace {

quint16 read16(const QByteArray& b, qsizetype at)
{
    return at >= 0 && at + 2 <= b.size() ? qFromBigEndian<quint16>(b.constData() + at) : 0;
}

quint32 read32(const QByteArray& b, qsizetype at)
{
    return at >= 0 && at + 4 <= b.size() ? qFromBigEndian<quint32>(b.constData() + at) : 0;
}

void put16(QByteArray& b, quint16 v)
{
    char c[2];
    qToBigEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray& b, quint32 v)
{
    char c[4];
    qToBigEndian(v, c);
    b.append(c, 4);
}

// Code point -> glyph of a segmented (format 12) subtable.
void readSegmented(const QByteArray& t, qsizetype at, std::map<quint32, quint32>& out)
{
    const quint32 groups = read32(t, at + 12);
    if (at + 16 + qsizetype(groups) * 12 > t.size())
        return;
    for (quint32 g = 0; g < groups; ++g) {
        const qsizetype o = at + 16 + qsizetype(g) * 12;
        const quint32 first = read32(t, o), last = read32(t, o + 4), glyph = read32(t, o + 8);
        if (last < first || last > 0x10FFFF)
            continue;
        for (quint32 c = first; c <= last; ++c)
            out[c] = glyph + (c - first);
    }
}

// Code point -> glyph of a BMP (format 4) subtable.
void readBmp(const QByteArray& t, qsizetype at, std::map<quint32, quint32>& out)
{
    const int segs = read16(t, at + 6) / 2;
    const qsizetype ends = at + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs,
                    ranges = deltas + 2 * segs;
    if (ranges + 2 * segs > t.size())
        return;
    for (int s = 0; s < segs; ++s) {
        const quint32 first = read16(t, starts + 2 * s), last = read16(t, ends + 2 * s);
        const quint16 delta = read16(t, deltas + 2 * s), range = read16(t, ranges + 2 * s);
        for (quint32 c = first; c <= last && c != 0xFFFF; ++c) {
            quint32 glyph;
            if (range == 0) {
                glyph = quint16(c + delta);
            } else {
                glyph = read16(t, ranges + 2 * s + range + 2 * (c - first));
                if (glyph)
                    glyph = quint16(glyph + delta);
            }
            if (glyph)
                out[c] = glyph;
        }
    }
}

// Which of the characters that share a glyph keeps it, lowest first: the
// ideographs, the full-width forms, the CJK punctuation and kana, the rest,
// then extension A and the compatibility blocks (radicals, compatibility
// ideographs and forms).
int preference(quint32 c)
{
    if (c >= 0x4E00 && c <= 0x9FFF)
        return 0;
    if ((c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6))
        return 1;
    if (c >= 0x3000 && c <= 0x30FF)
        return 2;
    if (c >= 0x3400 && c <= 0x4DBF)
        return 4;
    if ((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3300 && c <= 0x33FF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0x2F800 && c <= 0x2FA1F))
        return 5;
    return 3;
}

// Whether a keeps a shared glyph before b. Two ideographs: the later one, as
// the earlier reads back as itself from the installed face.
bool keepsBefore(quint32 a, quint32 b)
{
    const int pa = preference(a), pb = preference(b);
    if (pa != pb)
        return pa < pb;
    return pa == 0 ? a > b : a < b;
}

const char* const kTables[] = {
    "BASE", "CFF ", "CFF2", "COLR", "CPAL", "GDEF", "GPOS", "GSUB", "HVAR", "JSTF", "LTSH", "MATH", "MVAR",
    "OS/2", "STAT", "VDMX", "VORG", "VVAR", "avar", "cmap", "cvar", "cvt ", "fpgm", "fvar", "gasp", "glyf",
    "gvar", "hdmx", "head", "hhea", "hmtx", "kern", "loca", "maxp", "meta", "name", "post", "prep", "vhea",
    "vmtx",
};

quint32 checksum(const char* data, qsizetype size)
{
    quint32 sum = 0;
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4)
        sum += qFromBigEndian<quint32>(data + i);
    if (i < size) {
        char last[4] = {};
        std::copy(data + i, data + size, last);
        sum += qFromBigEndian<quint32>(last);
    }
    return sum;
}

// The face as a font file of its own with another character map.
QByteArray faceWithCmap(const QRawFont& raw, const QByteArray& cmap)
{
    std::vector<std::pair<QByteArray, QByteArray>> tables;
    qsizetype total = 0;
    for (const char* tag : kTables) {
        QByteArray data = qstrcmp(tag, "cmap") == 0 ? cmap : raw.fontTable(tag);
        if (!data.isEmpty()) {
            total += (data.size() + 3) / 4 * 4;
            tables.emplace_back(QByteArray(tag), std::move(data));
        }
    }
    const bool cff = std::any_of(tables.begin(), tables.end(), [](const auto& t) { return t.first == "CFF "; });
    const int n = int(tables.size());
    int log = 0;
    while ((2 << log) <= n)
        ++log;
    QByteArray out;
    const qsizetype start = 12 + 16 * qsizetype(n);
    out.reserve(start + total);
    put32(out, cff ? 0x4F54544F : 0x00010000);
    put16(out, quint16(n));
    put16(out, quint16((1 << log) * 16));
    put16(out, quint16(log));
    put16(out, quint16(n * 16 - (1 << log) * 16));
    qsizetype at = start, head = -1;
    for (auto& [tag, data] : tables) {
        if (tag == "head" && data.size() >= 12) {
            head = at;
            std::fill(data.begin() + 8, data.begin() + 12, '\0');
        }
        out.append(tag);
        put32(out, checksum(data.constData(), data.size()));
        put32(out, quint32(at));
        put32(out, quint32(data.size()));
        at += (data.size() + 3) / 4 * 4;
    }
    for (const auto& [tag, data] : tables) {
        out.append(data);
        out.append((4 - data.size() % 4) % 4, '\0');
    }
    if (head >= 0)
        qToBigEndian<quint32>(0xB1B0AFBA - checksum(out.constData(), out.size()), out.data() + head + 8);
    return out;
}

// Registers the Chinese face again, regular and bold, with a character map
// in which every shared glyph reads back as the character that keeps it; it
// then stands for the installed face under the same name.
void registerPrintFaces()
{
    for (bool bold : {false, true}) {
        QFont request(chineseFace());
        request.setBold(bold);
        const QRawFont raw = QRawFont::fromFont(request);
        if (!raw.isValid() || raw.familyName() != chineseFace())
            continue;
        if (bold != raw.styleName().contains(QLatin1String("Bold"), Qt::CaseInsensitive))
            continue;  // no bold face of its own: the regular one is emboldened
        const QByteArray cmap = cmapWithOneReaderPerGlyph(raw.fontTable("cmap"));
        if (!cmap.isEmpty())
            QFontDatabase::addApplicationFontFromData(faceWithCmap(raw, cmap));
    }
}

void loadPrintFaces()
{
    static const bool loaded = (registerPrintFaces(), true);
    Q_UNUSED(loaded);
}

bool installed(const QString& family)
{
    static QHash<QString, bool> known;
    auto it = known.find(family);
    if (it == known.end())
        it = known.insert(family, QFontDatabase::hasFamily(family));
    return it.value();
}

}  // namespace

QString chineseFace()
{
    return QStringLiteral("Noto Sans CJK SC");
}

void useChineseFace()
{
    QFont f = QApplication::font();
    const QString primary = QFontInfo(f).family();
    if (primary.startsWith(QLatin1String("Noto Sans CJK")))
        f.setFamilies({chineseFace()});
    else
        f.setFamilies({primary, chineseFace()});
    QApplication::setFont(f);
}

QFont paperFont(const QString& family)
{
    loadPrintFaces();
    const QString face = !family.isEmpty() && installed(family) ? family : chineseFace();
    QFont f(face);
    if (face != chineseFace())
        f.setFamilies({face, chineseFace()});
    // Glyphs straight from the character map: a shaped run may draw figures
    // with glyphs the map does not reach, which then read back as nothing.
    f.setStyleStrategy(QFont::PreferNoShaping);
    // Unhinted widths scale with the size, so what is measured at one size
    // holds at another and on every device.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QByteArray cmapWithOneReaderPerGlyph(const QByteArray& cmap)
{
    std::map<quint32, quint32> map;
    QByteArray variations;
    const int count = read16(cmap, 2);
    qsizetype segmented = -1, bmp = -1;
    for (int i = 0; i < count; ++i) {
        const qsizetype rec = 4 + 8 * qsizetype(i);
        const quint16 platform = read16(cmap, rec), encoding = read16(cmap, rec + 2);
        const qsizetype at = read32(cmap, rec + 4);
        const quint16 format = read16(cmap, at);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (format == 12 && unicode)
            segmented = at;
        else if (format == 4 && unicode)
            bmp = at;
        else if (format == 14 && platform == 0 && encoding == 5)
            variations = cmap.mid(at, read32(cmap, at + 2));
    }
    if (segmented >= 0)
        readSegmented(cmap, segmented, map);
    else if (bmp >= 0)
        readBmp(cmap, bmp, map);
    if (map.empty())
        return {};

    // A glyph reads back as the lowest character that reaches it: the ones
    // below the character that keeps it leave the map (and are drawn by the
    // installed face or another one).
    std::map<quint32, quint32> keeper;  // glyph -> character
    for (const auto& [c, g] : map) {
        auto it = keeper.find(g);
        if (it == keeper.end())
            keeper.emplace(g, c);
        else if (keepsBefore(c, it->second))
            it->second = c;
    }
    for (auto it = map.begin(); it != map.end();)
        it = it->first < keeper[it->second] ? map.erase(it) : std::next(it);

    std::vector<std::array<quint32, 3>> groups;  // first, last, glyph of first
    for (const auto& [c, g] : map) {
        if (!groups.empty() && groups.back()[1] + 1 == c && groups.back()[2] + (c - groups.back()[0]) == g)
            groups.back()[1] = c;
        else
            groups.push_back({c, c, g});
    }
    QByteArray table;
    put16(table, 12);
    put16(table, 0);
    put32(table, quint32(16 + 12 * groups.size()));
    put32(table, 0);
    put32(table, quint32(groups.size()));
    for (const auto& g : groups) {
        put32(table, g[0]);
        put32(table, g[1]);
        put32(table, g[2]);
    }

    const bool withVariations = variations.size() >= 10;
    const quint16 records = withVariations ? 3 : 2;
    const quint32 first = 4 + 8 * records;
    QByteArray out;
    put16(out, 0);
    put16(out, records);
    put16(out, 0);  // Unicode, full repertoire
    put16(out, 4);
    put32(out, first);
    if (withVariations) {
        put16(out, 0);  // Unicode variation sequences
        put16(out, 5);
        put32(out, first + quint32(table.size()));
    }
    put16(out, 3);  // Windows, full repertoire
    put16(out, 10);
    put32(out, first);
    out += table;
    if (withVariations)
        out += variations;
    return out;
}

}  // namespace forms
