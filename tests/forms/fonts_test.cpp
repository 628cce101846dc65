// The Chinese face on screen and on paper.
#include "platform/forms/fonts.h"

#include <QApplication>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Appends v as two big-endian bytes, the byte order of font tables; put32 does the same with four.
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

using Map = std::map<quint32, quint32>;

// A character map with one segmented subtable (platform 3, encoding 10).
QByteArray segmentedCmap(const Map& map, const QByteArray& variations = {})
{
    // Format 12 subtable header: format, a reserved 16-bit field, the 32-bit length (a 16-byte
    // header plus 12 bytes per group), language and the group count. kFace's 27 entries give 16 +
    // 324 = 340 bytes.
    QByteArray sub;
    put16(sub, 12);
    put16(sub, 0);
    put32(sub, quint32(16 + 12 * map.size()));
    put32(sub, 0);
    put32(sub, quint32(map.size()));
    // One group per character, with start and end equal, so the group's glyph is that character's
    // glyph.
    for (const auto& [c, g] : map) {
        put32(sub, c);
        put32(sub, c);
        put32(sub, g);
    }
    QByteArray out;
    // The table header is 4 bytes plus 8 per encoding record, so subtables start at offset 12 with
    // one record and at 20 with two.
    const quint16 records = variations.isEmpty() ? 1 : 2;
    put16(out, 0);
    put16(out, records);
    // The (0,5) record comes first and points past the (3,10) subtable, where the variation bytes
    // are appended: 20 + 340 = 360 for kFace.
    if (!variations.isEmpty()) {
        put16(out, 0);
        put16(out, 5);
        put32(out, 4 + 8 * records + quint32(sub.size()));
    }
    put16(out, 3);
    put16(out, 10);
    put32(out, 4 + 8 * records);
    return out + sub + variations;
}

// A character map with one BMP subtable (platform 3, encoding 1), one segment
// per character plus the closing one.
QByteArray bmpCmap(const Map& map)
{
    // Format 4 needs a closing segment ending at 0xFFFF, hence one more segment than characters.
    // The length is 16 bytes of fixed fields plus four arrays of two bytes per segment, so
    // bmpFace's 26 characters give 27 segments and 232 bytes.
    const quint16 segs = quint16(map.size() + 1);
    QByteArray sub;
    put16(sub, 4);
    put16(sub, quint16(16 + 8 * segs));
    put16(sub, 0);
    put16(sub, quint16(2 * segs));
    put16(sub, 0);
    put16(sub, 0);
    put16(sub, 0);
    for (const auto& [c, g] : map)
        put16(sub, quint16(c));
    put16(sub, 0xFFFF);
    put16(sub, 0);
    for (const auto& [c, g] : map)
        put16(sub, quint16(c));
    put16(sub, 0xFFFF);
    // idDelta is the glyph minus the character, wrapped to 16 bits; a reader adds it back modulo
    // 65536.
    for (const auto& [c, g] : map)
        put16(sub, quint16(g - c));
    // The closing segment's delta of 1 takes 0xFFFF round to glyph 0.
    put16(sub, 1);
    // Every idRangeOffset is zero, so glyphs come from the deltas alone.
    for (size_t i = 0; i < map.size() + 1; ++i)
        put16(sub, 0);
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, 3);
    put16(out, 1);
    // With one record, the subtable starts right after the 12-byte header.
    put32(out, 12);
    return out + sub;
}

quint32 read32(const QByteArray& b, qsizetype at)
{
    return qFromBigEndian<quint32>(b.constData() + at);
}

quint16 read16(const QByteArray& b, qsizetype at)
{
    return qFromBigEndian<quint16>(b.constData() + at);
}

// The (3,10) subtable of a written map, and the raw (0,5) subtable.
Map readBack(const QByteArray& cmap, QByteArray* variations = nullptr)
{
    Map out;
    // Walks every encoding record: each is 8 bytes long from offset 4, with its subtable offset in
    // its last four bytes.
    for (int i = 0; i < read16(cmap, 2); ++i) {
        const int rec = 4 + 8 * i;
        const qsizetype at = read32(cmap, rec + 4);
        if (read16(cmap, rec) == 3 && read16(cmap, rec + 2) == 10) {
            EXPECT_EQ(read16(cmap, at), 12);
            // Expands each format 12 group: characters from start to end map to consecutive glyphs
            // from the group's start glyph.
            for (quint32 g = 0; g < read32(cmap, at + 12); ++g) {
                const qsizetype o = at + 16 + 12 * g;
                for (quint32 c = read32(cmap, o); c <= read32(cmap, o + 4); ++c)
                    out[c] = read32(cmap, o + 8) + (c - read32(cmap, o));
            }
        }
        // A format 14 subtable carries its 32-bit length at offset 2, so the copy takes exactly
        // its bytes.
        if (variations && read16(cmap, rec) == 0 && read16(cmap, rec + 2) == 5)
            *variations = cmap.mid(at, read32(cmap, at + 2));
    }
    return out;
}

// 一 and ⼀ share glyph 10, 食 and ⻝ glyph 12, 日 and ⽇ 13; ⼁ has a glyph of
// its own; the letters run in one group. Then look-alikes: 㬵 and 胶, 〜 and
// ～, ∕ and ／, the space and the no-break space, 墫 and 壿, the em space and
// the ideographic space, · and ・, 兀 and its compatibility twin.
const Map kFace = {{0x20, 4},     {0x41, 5},     {0x42, 6},     {0x43, 7},     {0xA0, 4},     {0xB7, 21},
                   {0x2003, 20},  {0x2215, 17},  {0x2F00, 10},  {0x2F01, 11},  {0x2EDD, 12},  {0x2F47, 13},
                   {0x3000, 20},  {0x301C, 16},  {0x30FB, 21},  {0x3B35, 15},  {0x4E00, 10},  {0x5140, 22},
                   {0x58AB, 19},  {0x58FF, 19},  {0x65E5, 13},  {0x80F6, 15},  {0x98DF, 12},  {0xFA0C, 22},
                   {0xFF0F, 17},  {0xFF5E, 16},  {0x20000, 14}};
// The expected map after writing: nine of kFace's 27 entries are gone, while 0x2F01, whose glyph
// 11 no other character maps to, stays.
const Map kWithoutShared = {{0x20, 4},    {0x41, 5},    {0x42, 6},    {0x43, 7},    {0xA0, 4},
                            {0x2F01, 11}, {0x3000, 20}, {0x30FB, 21}, {0x4E00, 10}, {0x5140, 22},
                            {0x58FF, 19}, {0x65E5, 13}, {0x80F6, 15}, {0x98DF, 12}, {0xFA0C, 22},
                            {0xFF0F, 17}, {0xFF5E, 16}, {0x20000, 14}};

TEST(ChineseFace, CharactersBelowAGlyphsKeeperLeaveTheCharacterMap)
{
    QByteArray variations;
    // A format 14 subtable with length 10 and no selector records, which the written map must
    // carry over byte for byte.
    put16(variations, 14);
    put32(variations, 10);
    put32(variations, 0);
    // Format 4 holds only BMP characters, so the supplementary-plane entry is dropped from both
    // the input and the expectation.
    Map bmpOnly = kWithoutShared;
    bmpOnly.erase(0x20000);
    Map bmpFace = kFace;
    bmpFace.erase(0x20000);
    const struct {
        const char* name;
        QByteArray cmap;
        Map want;
        bool variations;
    } cases[] = {
        {"segmented", segmentedCmap(kFace), kWithoutShared, false},
        {"segmented with variation sequences", segmentedCmap(kFace, variations), kWithoutShared, true},
        {"BMP only", bmpCmap(bmpFace), bmpOnly, false},
    };
    for (const auto& c : cases) {
        const QByteArray written = forms::cmapWithOneReaderPerGlyph(c.cmap);
        ASSERT_FALSE(written.isEmpty()) << c.name;
        QByteArray kept;
        EXPECT_EQ(readBack(written, &kept), c.want) << c.name;
        EXPECT_EQ(kept, c.variations ? variations : QByteArray()) << c.name;
    }
    // Empty input, and a short byte string, each give an empty result rather than a table.
    EXPECT_TRUE(forms::cmapWithOneReaderPerGlyph(QByteArray()).isEmpty());
    EXPECT_TRUE(forms::cmapWithOneReaderPerGlyph(QByteArray("\0\0\0\1\0\3\0\1\0\0\0\xff", 12)).isEmpty());
}

// What the PDF writer does: a glyph reads back as the lowest character the
// face maps to it. Every ideograph, full-width form, CJK punctuation mark and
// kana the paper face draws reads back as itself.
TEST(ChineseFace, EveryCharacterOfThePaperFaceReadsBackAsItself)
{
    for (bool bold : {false, true}) {
        QFont f = forms::paperFont(QString());
        f.setBold(bold);
        const QRawFont raw = QRawFont::fromFont(f);
        ASSERT_EQ(raw.familyName(), forms::chineseFace());
        QString all;
        // Every BMP character from the space up to the surrogates, then the rest from 0xF900 up to
        // 0xFFFD.
        for (char16_t c = 0x20; c < 0xD800; ++c)
            all += QChar(c);
        for (char16_t c = 0xF900; c < 0xFFFE; ++c)
            all += QChar(c);
        const QList<quint32> glyphs = raw.glyphIndexesForString(all);
        ASSERT_EQ(glyphs.size(), all.size());
        // emplace keeps the first character seen for a glyph, and the string runs upward, so this
        // maps each glyph to its lowest character, as the PDF writer reads it back.
        std::map<quint32, char16_t> lowest;
        for (qsizetype i = 0; i < all.size(); ++i)
            if (glyphs[i])
                lowest.emplace(glyphs[i], all[i].unicode());
        int checked = 0;
        for (qsizetype i = 0; i < all.size(); ++i) {
            const char16_t c = all[i].unicode();
            // CJK unified ideographs, CJK punctuation with kana, the full-width forms and the
            // full-width signs. Glyph 0 means the face lacks the character, so those characters
            // are skipped.
            const bool ours = (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3000 && c <= 0x30FF) ||
                              (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
            if (!ours || !glyphs[i])
                continue;
            ++checked;
            EXPECT_EQ(lowest[glyphs[i]], c) << std::hex << int(c) << " reads as " << int(lowest[glyphs[i]]);
        }
        // Keeps a face lacking most ideographs from passing by checking almost nothing.
        EXPECT_GT(checked, 21000) << bold;
        for (QChar c : QStringLiteral("日金大人用户一食入文山寸欠片角行网玉支力香龙手胶～／〈〉・　壿幐曶槩"))
            EXPECT_EQ(lowest[raw.glyphIndexesForString(c).value(0)], c.unicode()) << QString(c).toStdString();
    }
}

// Figures after letters are drawn with the glyphs the character map gives them.
TEST(ChineseFace, PaperFontsDrawTheMapsGlyphs)
{
    // Whatever family is asked for, paper text must end up drawn with the Chinese face.
    for (const QString& family : {QString(), QStringLiteral("Microsoft Sans Serif"), forms::chineseFace()}) {
        const QFont f = forms::paperFont(family);
        for (const QString& text : {QStringLiteral("KL001"), QStringLiteral("1.25L 金额"), QStringLiteral("0.5mm")}) {
            QTextLayout layout(text, f);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            ASSERT_EQ(runs.size(), 1) << text.toStdString();
            EXPECT_EQ(runs[0].rawFont().familyName(), forms::chineseFace()) << family.toStdString();
            // The shaped glyphs must equal, one for one, what the character map gives each
            // character, so digits after letters come out as the map's own glyphs.
            EXPECT_EQ(runs[0].glyphIndexes(), runs[0].rawFont().glyphIndexesForString(text)) << text.toStdString();
        }
    }
}

TEST(ChineseFace, ScreenTextFallsBackToTheChineseFace)
{
    forms::useChineseFace();
    QTextLayout layout(QStringLiteral("日期 Date"), QApplication::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool chinese = false;
    // Finds the run holding the glyph of 日 in that run's own font; when several match, the last
    // one decides.
    for (const QGlyphRun& run : layout.glyphRuns())
        if (run.glyphIndexes().contains(run.rawFont().glyphIndexesForString(QStringLiteral("日")).value(0)))
            chinese = run.rawFont().familyName() == forms::chineseFace();
    EXPECT_TRUE(chinese);
}

}  // namespace
