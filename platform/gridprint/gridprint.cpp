/*
 * Lays out a data grid for printing and PDF export and paints the result. GridPrinter::layout
 * reads the grid's visible columns in display order and fits them to the page's content width,
 * either by scaling their screen widths or by sizing them to their contents. It then splits the
 * rows into pages, producing a PageModel that holds millimetre geometry, per-column number
 * measures and row ranges. PageModel::items turns one page index into positioned PrintItems, and
 * paint converts those to device units. All measuring and wrapping goes through CharWidths tables
 * cached per font at 1200 dpi, so painted lines break where measured ones did. preview hands the
 * layout to the innermost PreviewScript when one is alive, and otherwise opens a preview dialog
 * that also has a PDF action.
 */
#include "platform/gridprint/gridprint.h"

#include "platform/forms/datagrid.h"
#include "platform/forms/desktop.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/fonts.h"
#include "platform/forms/printfile.h"
#include "platform/jet/jet.h"
#include "platform/os/savefile.h"

#include <QAction>
#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace gridprint {

namespace {

// Layout is measured at the resolution the printers and the PDF writer paint
// at, so wrapped lines come out the same when painted.
constexpr double kDpi = 1200;
// About 47.24 device pixels per millimetre; widths in mm are multiplied by it before wrapping, and
// measured pixels are divided by it to get back to mm.
constexpr double kPxPerMm = kDpi / 25.4;
// About 0.2646 mm per screen pixel, so a 100-pixel grid column starts at roughly 26.5 mm before
// any fitting.
constexpr double kScreenMmPerPx = 25.4 / 96;  // grid widths are screen pixels
constexpr double kGap = 2.0;                  // mm between the blocks of a page
constexpr double kMinScale = 0.6;             // the smallest a grid sized by its contents prints

// Every QFontMetricsF here measures against this one 1×1 image; only its resolution matters, set
// to kDpi as dots per metre (1200 / 0.0254, about 47244).
QPaintDevice* measureDevice()
{
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(kDpi / 0.0254));
        i.setDotsPerMeterY(qRound(kDpi / 0.0254));
        return i;
    }();
    return &image;
}

// The cache key for charWidths, made of family, point size and bold joined by '|'; two specs that
// agree on these three share one width table.
QString fontKey(const FontSpec& f)
{
    return f.family + u'|' + QString::number(f.pointSize) + u'|' + QString::number(int(f.bold));
}

}  // namespace

// Advances of single characters: cells are measured and wrapped with a table
// look-up per character, which a million-row print needs. Paper fonts are not
// shaped, so the sum is the drawn width.
class CharWidths {
public:
    // One slot per UTF-16 code unit, with -1 meaning not yet measured; advances come out in
    // 1200-dpi pixels because fm_ measures against measureDevice.
    explicit CharWidths(const QFont& f) : fm_(f, measureDevice()), w_(65536, -1.f) {}

    double advance(QChar c)
    {
        // A reference into the table, so the first measurement fills the slot in place and later
        // calls for that code unit are a plain lookup.
        float& v = w_[c.unicode()];
        if (v < 0)
            v = float(fm_.horizontalAdvance(c));
        return v;
    }

    // Lines of a text wrapped to a width in device pixels: at the last blank
    // where the line has one, anywhere else, as Chinese wraps; '\n' breaks.
    // Counts them, and fills `out` when given.
    int wrap(const QString& text, double width, QStringList* out)
    {
        int lines = 0;
        qsizetype start = 0;
        const qsizetype n = text.size();
        while (true) {
            double x = 0;
            // blank is the last space on the current line, and wide is the last position where a
            // break beside a Chinese character is allowed; both are -1 until one is seen.
            qsizetype i = start, blank = -1, wide = -1;
            while (i < n && text[i] != u'\n') {
                double a;
                qsizetype step = 1;
                // A surrogate pair is measured as a two-unit string and stepped over as one, so it
                // is never split across lines or looked up in the per-unit table.
                if (text[i].isHighSurrogate() && i + 1 < n) {
                    a = fm_.horizontalAdvance(text.mid(i, 2));
                    step = 2;
                } else {
                    a = advance(text[i]);
                }
                // A break is allowed before position i when either i or its predecessor is
                // Chinese; i > start keeps a line from breaking before its own first character.
                if (i > start && (breaksAround(text[i]) || breaksAround(text[i - 1])))
                    wide = i;
                // Overflow counts only once something already sits on the line, so a character
                // wider than the width still gets a line of its own and the loop advances. For
                // example, with width 100 and three 40-pixel digits, the third overflows at 80+40
                // and the line keeps two.
                if (x + a > width && i > start) {
                    // A blank wins over a later Chinese break point, and a blank at the line's
                    // first position is not used, so the line always keeps the text before it.
                    if (blank > start) {
                        i = blank + 1;  // the blank goes with the line it ends
                    } else if (wide > start) {
                        i = wide;  // a figure or code after Chinese text moves down whole
                    }
                    // With neither kind of break point, the line is cut just before the
                    // overflowing character.
                    break;
                }
                if (text[i] == u' ')
                    blank = i;
                x += a;
                i += step;
            }
            // Each pass of the outer loop closes exactly one line, including an empty one between
            // two '\n'. Empty text gives one empty line.
            ++lines;
            if (out) {
                // Trailing whitespace is trimmed from the stored line but not from the count, so
                // the blank kept with a line is never painted.
                QString part = text.mid(start, i - start);
                while (!part.isEmpty() && part.back().isSpace())
                    part.chop(1);
                *out << part;
            }
            if (i >= n)
                break;
            // After a '\n' the next line starts past it; after a wrap it starts at the break
            // character itself.
            start = text[i] == u'\n' ? i + 1 : i;
            // For example, "ab\n" gives "ab" and then an empty line, 2 in all, while "ab" gives 1.
            if (start >= n && text[i] == u'\n') {
                ++lines;  // a text ending in a break has an empty last line
                if (out)
                    *out << QString();
                break;
            }
        }
        return lines;
    }

    // The widest line of a text and its widest piece that wrapping keeps whole:
    // a run without blanks or Chinese characters (a figure, a phone number, a code).
    void extent(const QString& text, double& line, double& piece)
    {
        // x is the width of the current line and run the width of the current unbreakable run, and
        // both restart at '\n'. line and piece are only ever raised, so callers can fold several
        // texts into one pair by passing the same outputs.
        double x = 0, run = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text[i];
            if (ch == u'\n') {
                line = std::max(line, x);
                x = run = 0;
                continue;
            }
            double a;
            if (ch.isHighSurrogate() && i + 1 < text.size()) {
                a = fm_.horizontalAdvance(text.mid(i, 2));
                ++i;
            } else {
                a = advance(ch);
            }
            x += a;
            // A space ends a run and is not part of it, and each Chinese character is a piece by
            // itself. For "12345 abc", line is the width of all nine characters and piece the
            // wider of "12345" and "abc".
            if (ch == u' ') {
                run = 0;
            } else if (breaksAround(ch)) {
                piece = std::max(piece, a);
                run = 0;
            } else {
                run += a;
                piece = std::max(piece, run);
            }
        }
        line = std::max(line, x);
    }

private:
    // Chinese text may wrap before and after any of its characters.
    static bool breaksAround(QChar c) { return c.unicode() >= 0x2E80; }

    QFontMetricsF fm_;
    std::vector<float> w_;
};

namespace {

// Tables are created on first use of a font key and kept for the rest of the process. unique_ptr
// keeps each table at a fixed address, so the widths_ pointer a PageModel holds stays valid as the
// map grows.
CharWidths& charWidths(const FontSpec& f)
{
    static std::unordered_map<QString, std::unique_ptr<CharWidths>> cache;
    auto& slot = cache[fontKey(f)];
    if (!slot)
        slot = std::make_unique<CharWidths>(printFont(f));
    return *slot;
}

// A band's height in lines is the longest of its three columns, since left, centre and right lines
// all start at the same top.
int maxLines(const PageBand& b)
{
    return int(std::max({b.left.size(), b.center.size(), b.right.size()}));
}

// Whether a header or footer text already carries the page number.
bool numbersPages(const PrintSettings& s)
{
    // Searches every line of both bands, ignoring case. A band carrying only &[Pages] does not
    // count, because "&[Pages]" does not contain "&[Page]".
    for (const PageBand* b : {&s.pageHeader, &s.pageFooter})
        for (const QStringList* l : {&b->left, &b->center, &b->right})
            for (const QString& line : *l)
                if (line.contains(QLatin1String("&[Page]"), Qt::CaseInsensitive))
                    return true;
    return false;
}

// The page-number line uses the footer's family at no more than 9 pt and never bold: a 10 pt
// footer gives 9 pt, while an 8 pt footer stays at 8.
FontSpec pageNumberFont(const PageBand& footer)
{
    return {footer.font.family, std::min(footer.font.pointSize, 9.0), false};
}

}  // namespace

// A zero or negative size falls back to 9 pt.
QFont printFont(const FontSpec& spec)
{
    QFont f = forms::paperFont(spec.family);
    f.setPointSizeF(spec.pointSize > 0 ? spec.pointSize : 9);
    f.setBold(spec.bold);
    return f;
}

// fitByColumnWidths together with fitToPageWidth makes layout size the columns by their contents;
// the margins stay at the PrintSettings defaults.
PrintSettings mainPrinterDesign()
{
    PrintSettings s;
    s.fitToPageWidth = true;
    s.colour = true;
    s.stretchRows = true;
    s.fitByColumnWidths = true;
    s.pageHeader.font = {QStringLiteral("Microsoft Sans Serif"), 8, false};
    s.pageFooter.font = {QStringLiteral("Microsoft Sans Serif"), 10, false};
    s.titleFont = {QStringLiteral("Microsoft Sans Serif"), 14, true};
    s.textFont = {QStringLiteral("Microsoft Sans Serif"), 10, false};
    return s;
}

// fitByColumnWidths is left at the PrintSettings default here, and the large header and footer
// sizes apply only when those bands have lines.
PrintSettings windowPrinterDesign()
{
    PrintSettings s;
    s.fitToPageWidth = true;
    s.colour = true;
    s.stretchRows = true;
    // 5 mm: the edge of the paper is out of a printer's reach.
    s.marginsMm = {5.0, 5.0, 5.0, 5.0};
    s.pageHeader.font = {QStringLiteral("MS Sans Serif"), 20, false};
    s.pageFooter.font = {QStringLiteral("MS Sans Serif"), 20, false};
    s.titleFont = {QStringLiteral("MS Sans Serif"), 14, true};
    s.textFont = {QStringLiteral("MS Sans Serif"), 10, false};
    return s;
}

// page is taken as already 1-based. Text without "&[" is returned untouched, and unknown codes
// stay as written. On page 2 of 5, "&[Page]/&[Pages]" becomes "2/5".
QString substituteCodes(QString text, int page, int pages, const QDate& date)
{
    if (!text.contains(QLatin1String("&[")))
        return text;
    text.replace(QLatin1String("&[Pages]"), QString::number(pages), Qt::CaseInsensitive);
    text.replace(QLatin1String("&[Page]"), QString::number(page), Qt::CaseInsensitive);
    text.replace(QLatin1String("&[Date]"), date.toString(QStringLiteral("yyyy-MM-dd")), Qt::CaseInsensitive);
    return text;
}

// ---------------------------------------------------------------- page model

void PageModel::useGridFont(double pointSize, double scale)
{
    // pointSize is the unscaled size. The font, line height, width table and paddings all follow
    // scale, so scale 0.8 of 10 pt gives 8 pt with 0.48 mm vertical and 0.8 mm horizontal padding.
    // This must be called again whenever scale_ changes, because widths_ belongs to one font.
    scale_ = scale;
    gridFont_ = {forms::chineseFace(), pointSize * scale, false};
    gridLine_ = lineHeight(gridFont_);
    widths_ = &charWidths(gridFont_);
    padV_ = 0.6 * scale;
    padH_ = 1.0 * scale;
}

double PageModel::lineHeight(const FontSpec& f) const
{
    // Line spacing in 1200-dpi pixels divided by kPxPerMm gives millimetres.
    return QFontMetricsF(printFont(f), measureDevice()).lineSpacing() / kPxPerMm;
}

QStringList PageModel::cellLines(const QString& text, double width) const
{
    // Without stretchRows, or for empty text, a cell is one line exactly as given and is never
    // wrapped.
    if (!settings_.stretchRows || text.isEmpty())
        return {text};
    QStringList lines;
    // The wrap width is the cell's width less both horizontal paddings, converted to device
    // pixels. The clamp at zero makes a too-narrow column wrap one character per line instead of
    // failing.
    widths_->wrap(text, std::max(0.0, width - 2 * padH_) * kPxPerMm, &lines);
    return lines;
}

int PageModel::cellLineCount(const QString& text, double width) const
{
    if (!settings_.stretchRows || text.isEmpty())
        return 1;
    // Same wrap as cellLines without building the list, for callers that only need a height.
    return widths_->wrap(text, std::max(0.0, width - 2 * padH_) * kPxPerMm, nullptr);
}

int PageModel::paintedLines(const PrintItem& item) const
{
    return int(paintedText(item).size());
}

// Only framed items (cells, column titles, bands, grid footers) wrap; header, footer and free text
// lines stay single strings.
QStringList PageModel::paintedText(const PrintItem& item) const
{
    return item.framed ? cellLines(item.text, item.rect.width()) : QStringList{item.text};
}

QString PageModel::cellText(int row, const PrintColumn& c) const
{
    // A check-box column prints a tick when checked and nothing for any other state.
    if (c.checkBox) {
        const QVariant v = model_->data(model_->index(row, c.pos), Qt::CheckStateRole);
        return v.toInt() == Qt::Checked ? QStringLiteral("√") : QString();
    }
    return model_->cellText(row, c.pos);
}

// A formatted number's width has a bound from the value and the format alone
// (its digits, point, separators, sign and literal text); when the bound fits,
// the cell is one line without formatting it.
double PageModel::numberWidth(int row, const Measure& mc) const
{
    // Only doubles and 64-bit integers get a bound; -1 tells callers to format and measure the
    // real text instead.
    const QVariant v = model_->dataset()->value(row, mc.field);
    if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::LongLong)
        return -1;
    const double x = v.toDouble();
    const double a = std::fabs(x) + 1;  // room for a carry of the rounding
    // Non-finite values and values past the last power in the table get no bound.
    if (!std::isfinite(a) || a > 1e15)
        return -1;
    // Integer digits by comparison: log10 took a fifth of a long list's layout.
    static constexpr double kTens[] = {1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Counts the powers of ten not above a. For x = 999.6, a = 1000.6 and three powers qualify,
    // giving 4 integer digits, which leaves room for rounding up to 1000.
    const int intDigits = 1 + int(std::upper_bound(std::begin(kTens), std::end(kTens), a) - std::begin(kTens));
    const int digits = std::max(mc.minInt, intDigits);
    // Each digit counts at the widest digit's advance, so this is an upper bound. For 1234567.8
    // with two decimals and grouping, it is 9 digits, one point and (7-1)/3 = 2 commas, as in
    // "1,234,567.80".
    return mc.literal + (digits + mc.maxDec) * mc.digit + (mc.maxDec ? mc.point : 0) +
           (mc.grouping ? (digits - 1) / 3 * mc.comma : 0) + (x < 0 ? mc.minus : 0);
}

// False means either no bound exists or the bound overflows, and the real wrap then decides.
bool PageModel::numberFits(int row, const Measure& mc) const
{
    const double w = numberWidth(row, mc);
    return w >= 0 && w <= mc.avail;
}

// Columns with no digits in their format, no dataset field, or a check box keep the default
// Measure, which callers skip by its field.
PageModel::Measure PageModel::measureOf(const PrintColumn& c) const
{
    Measure mc;
    const forms::NumberFormat format = forms::NumberFormat::parse(model_->columns()[size_t(c.pos)].format);
    const int field = model_->fieldOf(c.pos);
    if (format.hasDigits && field >= 0 && !c.checkBox) {
        mc.field = field;
        mc.minInt = format.minInt;
        mc.maxDec = format.maxDec;
        mc.grouping = format.grouping;
        for (QChar ch : format.head + format.tail)
            mc.literal += widths_->advance(ch);
        for (QChar ch : QStringLiteral("0123456789"))
            mc.digit = std::max(mc.digit, widths_->advance(ch));
        mc.point = widths_->advance(u'.');
        mc.comma = widths_->advance(u',');
        mc.minus = widths_->advance(u'-');
        // The cell's inner width in device pixels with 2% held back, so a bound that nearly
        // touches the edge is left to the real wrap.
        mc.avail = std::max(0.0, c.width - 2 * padH_) * kPxPerMm * 0.98;
    }
    return mc;
}

// Title, footer and every row are folded into one line/piece pair. A number with a bound counts
// whole as both line and piece and is never formatted, so the scan over all rows stays cheap.
PageModel::ContentWidth PageModel::contentWidth(const PrintColumn& c, const Measure& mc) const
{
    ContentWidth w;
    double titleLine = 0;
    widths_->extent(c.title, titleLine, w.piece);
    w.line = titleLine;
    double footer = 0;
    widths_->extent(c.footer, footer, footer);
    w.line = std::max(w.line, footer);
    w.piece = std::max(w.piece, footer);
    for (int r = 0; r < rows_; ++r) {
        if (mc.field >= 0) {
            const double n = numberWidth(r, mc);
            if (n >= 0) {
                w.line = std::max(w.line, n);
                w.piece = std::max(w.piece, n);
                continue;
            }
        }
        widths_->extent(cellText(r, c), w.line, w.piece);
    }
    return w;
}

// Each column as wide as its widest cell, title and footer on one line, the
// room left over shared out in proportion. When that is wider than the page,
// the columns keep their widest unbreakable piece and share the rest by what
// they lack, so long texts wrap and figures never do. Returns the widest line
// of each column (device pixels).
std::vector<double> PageModel::sizeByContent(double avail)
{
    // Unhinted widths scale with the font. A hair is added to each, so that
    // painting does not wrap what measuring fitted.
    constexpr double kSlack = 1.005, kSlackMm = 0.05;
    // Widths are measured at the current font before any shrinking.
    std::vector<ContentWidth> measured;
    double text = 0;  // mm
    for (const PrintColumn& c : columns_) {
        measured.push_back(contentWidth(c, measureOf(c)));
        text += measured.back().line / kPxPerMm * kSlack;
    }
    // A grid wider than the page prints smaller, down to a floor below which
    // the long texts wrap instead.
    const double n = double(columns_.size());
    // fit is the scale at which every column's widest line, plus padding and slack, would fill
    // avail. With avail 190 mm, 10 columns, 200 mm of text and 1 mm padding, it is (190 - 0.5) /
    // (200 + 20), about 0.86.
    const double fit = (avail - kSlackMm * n) / (text + 2 * padH_ * n);
    if (fit < 1)
        useGridFont(gridFont_.pointSize / scale_, scale_ * std::max(kMinScale, fit));
    // layout starts content sizing at scale 1, so multiplying the measured widths by the new
    // scale_ gives their widths at the shrunk font without measuring again.
    const double scale = scale_ * kSlack;
    std::vector<double> lines, want, need;
    double wantSum = 0, needSum = 0;
    const double pad = 2 * padH_ + kSlackMm;
    // want holds a column's widest line and need its widest unbreakable piece (never more than
    // want), both in mm plus padding.
    for (const ContentWidth& cw : measured) {
        lines.push_back(cw.line * scale);
        want.push_back(cw.line * scale / kPxPerMm + pad);
        need.push_back(std::min(cw.line, cw.piece) * scale / kPxPerMm + pad);
        wantSum += want.back();
        needSum += need.back();
    }
    for (size_t i = 0; i < columns_.size(); ++i) {
        // With wants 30 and 50 in 100 mm, the 20 mm left over goes 30:50, giving 37.5 and 62.5.
        // With wants 60 and 80 and needs 20 and 30, the 50 mm past the needs goes by lack, 40:50,
        // giving about 42.2 and 57.8. If even the needs overflow, all shrink by avail / needSum.
        double w;
        if (wantSum <= avail)
            w = want[i] + (avail - wantSum) * want[i] / wantSum;
        else if (needSum < avail)
            w = need[i] + (avail - needSum) * (want[i] - need[i]) / (wantSum - needSum);
        else
            w = need[i] * avail / needSum;
        columns_[i].width = w;
    }
    // Positions are recomputed because every width changed.
    double x = content_.left();
    for (PrintColumn& c : columns_) {
        c.x = x;
        x += c.width;
    }
    return lines;
}

// Columns known to fit on one line, or whose number bound fits, are skipped without fetching their
// text. With a 4 mm line, 0.6 mm padding and a tallest cell of 3 lines, the row is 13.2 mm.
double PageModel::rowHeight(int row) const
{
    int lines = 1;
    if (settings_.stretchRows)
        for (size_t i = 0; i < columns_.size(); ++i) {
            const PrintColumn& c = columns_[i];
            if (measures_[i].oneLine || (measures_[i].field >= 0 && numberFits(row, measures_[i])))
                continue;
            lines = std::max(lines, cellLineCount(cellText(row, c), c.width));
        }
    return lines * gridLine_ + 2 * padV_;
}

// Only the first page carries this block; items places it with the same heights and gaps.
double PageModel::titleBlockHeight() const
{
    double h = 0;
    if (!settings_.title.isEmpty())
        h += settings_.title.size() * lineHeight(settings_.titleFont) + kGap;
    if (!settings_.beforeGrid.isEmpty())
        h += settings_.beforeGrid.size() * lineHeight(settings_.textFont) + kGap;
    return h;
}

// Each line becomes a strip across the full content width. Codes are substituted with the 1-based
// page number, so the same band text reads differently on each page.
void PageModel::addLines(std::vector<PrintItem>& out, ItemKind kind, const QStringList& lines, const FontSpec& font,
                         Qt::Alignment align, double top, int index) const
{
    const double lh = lineHeight(font);
    for (int i = 0; i < lines.size(); ++i)
        out.push_back({kind, QRectF(content_.left(), top + i * lh, content_.width(), lh),
                       substituteCodes(lines[i], index + 1, pageCount(), date_), font, align | Qt::AlignVCenter});
}

// An out-of-range index gives an empty list. Items are rebuilt from the page's row range on every
// call, for painting and for texts alike.
std::vector<PrintItem> PageModel::items(int index) const
{
    std::vector<PrintItem> out;
    if (index < 0 || index >= pageCount())
        return out;
    const Page& p = pages_[size_t(index)];
    const PageBand& hb = settings_.pageHeader;
    const PageBand& fb = settings_.pageFooter;
    addLines(out, ItemKind::Header, hb.left, hb.font, Qt::AlignLeft, headerTop_, index);
    addLines(out, ItemKind::Header, hb.center, hb.font, Qt::AlignHCenter, headerTop_, index);
    addLines(out, ItemKind::Header, hb.right, hb.font, Qt::AlignRight, headerTop_, index);

    if (index == 0) {
        // The title starts below the header band, as areaTop does in layout.
        double y = headerTop_ + (maxLines(hb) ? maxLines(hb) * lineHeight(hb.font) + kGap : 0);
        addLines(out, ItemKind::Title, settings_.title, settings_.titleFont, Qt::AlignHCenter, y, index);
        if (!settings_.title.isEmpty())
            y += settings_.title.size() * lineHeight(settings_.titleFont) + kGap;
        addLines(out, ItemKind::BeforeGrid, settings_.beforeGrid, settings_.textFont, Qt::AlignLeft, y, index);
    }

    if (p.columnTitles && !columns_.empty()) {
        const double titleTop = p.gridTop + bandHeight_;
        for (size_t i = 0; i < columns_.size(); ++i) {
            const PrintColumn& c = columns_[i];
            // A caption spans each run of adjacent columns with the same band and is emitted at
            // the run's first column; bands A, A, B, "" give one caption over two columns, one
            // over one, and none over the last.
            if (!c.band.isEmpty() && (i == 0 || columns_[i - 1].band != c.band)) {
                double w = 0;
                for (size_t j = i; j < columns_.size() && columns_[j].band == c.band; ++j)
                    w += columns_[j].width;
                out.push_back({ItemKind::Band, QRectF(c.x, p.gridTop, w, bandHeight_), c.band, gridFont_,
                               Qt::AlignCenter, true, settings_.colour});
            }
            // A column without a band takes the whole title height, band row included.
            const double top = c.band.isEmpty() ? p.gridTop : titleTop;
            out.push_back({ItemKind::ColumnTitle, QRectF(c.x, top, c.width, p.gridTop + titlesHeight_ - top), c.title,
                           gridFont_, Qt::AlignCenter, true, settings_.colour});
        }
        double y = p.gridTop + titlesHeight_;
        for (int r = p.firstRow; r < p.endRow; ++r) {
            // A row is cut at the bottom of the print area but kept at least one line tall.
            const double h = std::min(rowHeight(r), std::max(gridLine_, areaBottom_ - y));  // a row taller than a page is cut
            for (const PrintColumn& c : columns_) {
                Qt::Alignment a = c.alignment;
                // A zero column alignment means the model's TextAlignmentRole is asked cell by
                // cell.
                if (!a)
                    a = Qt::Alignment(model_->data(model_->index(r, c.pos), Qt::TextAlignmentRole).toInt());
                if (c.checkBox)
                    a = Qt::AlignCenter;
                out.push_back({ItemKind::Cell, QRectF(c.x, y, c.width, h), cellText(r, c), gridFont_,
                               (a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, true, false});
            }
            y += h;
        }
        if (p.gridFooter)
            for (const PrintColumn& c : columns_)
                out.push_back({ItemKind::GridFooter, QRectF(c.x, y, c.width, footerHeight_), c.footer, gridFont_,
                               c.footerAlignment, true, settings_.colour});
    }

    if (p.afterGrid)
        addLines(out, ItemKind::AfterGrid, settings_.afterGrid, settings_.textFont, Qt::AlignLeft, p.afterTop, index);

    addLines(out, ItemKind::Footer, fb.left, fb.font, Qt::AlignLeft, footerTop_, index);
    addLines(out, ItemKind::Footer, fb.center, fb.font, Qt::AlignHCenter, footerTop_, index);
    addLines(out, ItemKind::Footer, fb.right, fb.font, Qt::AlignRight, footerTop_, index);
    // The number goes to the right unless the right footer has lines, in which case it is centred.
    if (pageNumbers_)
        addLines(out, ItemKind::Footer, {QStringLiteral("&[Page]/&[Pages]")}, pageNumberFont(fb),
                 fb.right.isEmpty() ? Qt::AlignRight : Qt::AlignHCenter, footerTop_, index);
    return out;
}

// Texts of one kind on a page, in item order, with codes already substituted.
QStringList PageModel::texts(int index, ItemKind kind) const
{
    QStringList out;
    for (const PrintItem& it : items(index))
        if (it.kind == kind)
            out << it.text;
    return out;
}

void PageModel::paint(QPainter& painter, int index) const
{
    // Item rectangles are in mm from the paper's corner; logical dpi / 25.4 turns them into device
    // units for any printer or writer.
    const double sx = painter.device()->logicalDpiX() / 25.4;
    const double sy = painter.device()->logicalDpiY() / 25.4;
    auto toDevice = [&](const QRectF& r) { return QRectF(r.left() * sx, r.top() * sy, r.width() * sx, r.height() * sy); };
    painter.save();
    QPen grid(settings_.colour ? QColor(96, 96, 96) : QColor(Qt::black));
    grid.setWidthF(0.15 * sx);
    for (const PrintItem& it : items(index)) {
        const QRectF r = toDevice(it.rect);
        const QFont font = printFont(it.font);
        painter.setFont(font);
        if (!it.framed) {
            painter.setPen(Qt::black);
            // Unframed lines are drawn on one line and not clipped.
            painter.drawText(r, int(it.alignment) | Qt::TextSingleLine | Qt::TextDontClip, it.text);
            continue;
        }
        if (it.shaded)
            painter.fillRect(r, shade_);
        painter.setPen(grid);
        painter.drawRect(r);
        const QRectF inner = r.adjusted(padH_ * sx, padV_ * sy, -padH_ * sx, -padV_ * sy);
        // Wraps with the same call that rowHeight counted, so the painted breaks match the height
        // the row was given.
        const QStringList lines = cellLines(it.text, it.rect.width());
        const double lh = gridLine_ * sy;
        // Lines are centred in the padded box; on a cut row they overflow it, and the clip to r
        // hides the excess.
        double top = inner.top() + (inner.height() - lines.size() * lh) / 2;
        painter.save();
        painter.setClipRect(r);
        painter.setPen(Qt::black);
        const int h = int(it.alignment & Qt::AlignHorizontal_Mask);
        for (const QString& line : lines) {
            painter.drawText(QRectF(inner.left(), top, inner.width(), lh), h | Qt::AlignVCenter | Qt::TextSingleLine,
                             line);
            top += lh;
        }
        painter.restore();
    }
    painter.restore();
}

// ---------------------------------------------------------------- printer

GridPrinter::GridPrinter(const PrintSettings& design, QObject* parent)
    : QObject(parent), design_(design), settings_(design)
{
}

// Only the settings go back to the design; paper size, orientation and grid are kept.
void GridPrinter::resetToDesign()
{
    settings_ = design_;
}

QDate GridPrinter::printDate() const
{
    // dateSource_, when set, replaces today's date in codes and in the document name.
    return dateSource_ ? dateSource_() : QDate::currentDate();
}

QPageLayout GridPrinter::pageLayout() const
{
    return QPageLayout(paperSize_, orientation_, settings_.marginsMm, QPageLayout::Millimeter);
}

PageModel GridPrinter::layout() const
{
    return layout(pageLayout());
}

// The first pass runs without a page-number line. If it yields more than one page and no band
// carries &[Page], layout runs again with the line, whose taller footer can itself add a page.
PageModel GridPrinter::layout(const QPageLayout& page) const
{
    // A print of several pages tells the reader where each page belongs.
    PageModel m = layout(page, false);
    if (m.pageCount() > 1 && !numbersPages(settings_))
        return layout(page, true);
    return m;
}

PageModel GridPrinter::layout(const QPageLayout& page, bool pageNumbers) const
{
    PageModel m;
    m.pageNumbers_ = pageNumbers;
    m.settings_ = settings_;
    m.date_ = printDate();
    const QRectF full = page.fullRect(QPageLayout::Millimeter);
    const QMarginsF mg = page.margins(QPageLayout::Millimeter);
    m.paper_ = full.size();
    // The content area is never smaller than 10 mm either way, whatever the margins.
    m.content_ = QRectF(mg.left(), mg.top(), std::max(10.0, full.width() - mg.left() - mg.right()),
                        std::max(10.0, full.height() - mg.top() - mg.bottom()));

    const PageBand& hb = settings_.pageHeader;
    const PageBand& fb = settings_.pageFooter;
    m.headerTop_ = m.content_.top();
    // The grid area starts below the header band plus a gap, and only when the header has lines.
    const double areaTop = m.headerTop_ + (maxLines(hb) ? maxLines(hb) * m.lineHeight(hb.font) + kGap : 0);
    double footerH = maxLines(fb) * m.lineHeight(fb.font);
    if (pageNumbers)
        footerH = std::max(footerH, m.lineHeight(pageNumberFont(fb)));
    m.footerTop_ = m.content_.bottom() - footerH;
    // The gap above the footer is kept only when something is printed there.
    const double areaBottom = m.footerTop_ - (maxLines(fb) || pageNumbers ? kGap : 0);
    m.areaBottom_ = areaBottom;

    // The columns as the grid shows them, in display order.
    double total = 0;
    if (grid_ && grid_->datasetModel()) {
        const forms::DatasetModel* model = grid_->datasetModel();
        m.model_ = model;
        m.rows_ = model->rowCount();
        const QHeaderView* h = grid_->horizontalHeader();
        // Walks visual positions and maps each to its logical column, skipping hidden columns and
        // those past the model's column count.
        for (int v = 0; v < h->count(); ++v) {
            const int pos = h->logicalIndex(v);
            if (pos < 0 || h->isSectionHidden(pos) || pos >= model->columnCount())
                continue;
            const forms::GridColumn gc = grid_->column(pos);
            PrintColumn c;
            c.pos = pos;
            c.title = gc.title.isEmpty() ? gc.field : gc.title;
            c.band = gc.band;
            // At least one screen pixel, converted to mm.
            c.width = std::max(1, h->sectionSize(pos)) * kScreenMmPerPx;
            c.alignment = gc.alignment & Qt::AlignHorizontal_Mask;
            // The footer takes the column's full alignment when it has one; otherwise sums go
            // right and everything else left.
            c.footerAlignment = gc.alignment ? gc.alignment
                                : gc.footer == forms::FooterKind::Sum ? Qt::AlignRight | Qt::AlignVCenter
                                                                      : Qt::AlignLeft | Qt::AlignVCenter;
            c.footer = grid_->footerText(pos);
            c.checkBox = gc.checkBox;
            total += c.width;
            m.columns_.push_back(c);
        }
        m.hasFooter_ = grid_->footerShown() && !m.columns_.empty();
    }
    double factor = 1;
    // factor maps the grid's total screen width onto the content width; without content sizing it
    // may shrink a grid but never enlarge one.
    if (settings_.fitToPageWidth && total > 0) {
        factor = m.content_.width() / total;
        if (!settings_.fitByColumnWidths)
            factor = std::min(1.0, factor);  // scaling shrinks a wide grid, never blows a narrow one up
    }
    // The font follows factor only while columns keep their screen proportions; content sizing
    // starts at 1 and shrinks later in sizeByContent.
    m.scale_ = settings_.fitByColumnWidths ? 1.0 : factor;
    double x = m.content_.left();
    for (PrintColumn& c : m.columns_) {
        c.width *= factor;
        c.x = x;
        x += c.width;
    }
    // A font set in pixels reports a point size of -1, which falls back to 9 here.
    double gridPt = grid_ ? grid_->font().pointSizeF() : 9;
    if (gridPt <= 0)
        gridPt = 9;
    m.useGridFont(gridPt, m.scale_);
    m.shade_ = grid_ ? grid_->palette().button().color() : QColor(230, 230, 230);
    // Content sizing needs a model, at least one column and both fit options.
    const bool sized = m.model_ && settings_.fitToPageWidth && settings_.fitByColumnWidths && !m.columns_.empty();

    const std::vector<double> lines = sized ? m.sizeByContent(m.content_.width()) : std::vector<double>();
    for (size_t i = 0; i < m.columns_.size(); ++i) {
        PageModel::Measure mc = m.measureOf(m.columns_[i]);
        // Sized by their contents, most columns hold every cell on one line.
        mc.oneLine = sized && lines[i] <= (m.columns_[i].width - 2 * m.padH_) * kPxPerMm;
        m.measures_.push_back(mc);
    }
    int titleLines = 1;
    for (const PrintColumn& c : m.columns_) {
        if (!c.band.isEmpty())
            m.hasBands_ = true;
        titleLines = std::max(titleLines, m.cellLineCount(c.title, c.width));
    }

    m.bandHeight_ = m.hasBands_ ? m.gridLine_ + 2 * m.padV_ : 0;
    // The title row's height includes the band row whenever any column has a band.
    m.titlesHeight_ = m.columns_.empty() ? 0 : m.bandHeight_ + titleLines * m.gridLine_ + 2 * m.padV_;
    if (m.hasFooter_) {
        int lines = 1;
        for (const PrintColumn& c : m.columns_)
            lines = std::max(lines, m.cellLineCount(c.footer, c.width));
        m.footerHeight_ = lines * m.gridLine_ + 2 * m.padV_;
    }

    // Pages: row ranges only; a row taller than a page gets a page of its own.
    const bool grid = !m.columns_.empty();
    PageModel::Page cur;
    // Only the first page's grid starts below the title block.
    cur.gridTop = areaTop + m.titleBlockHeight();
    cur.columnTitles = grid;
    double y = cur.gridTop + m.titlesHeight_;
    // Closes the current page and opens one starting at row, with its grid at the top of the area,
    // no title block, and column titles repeated when asked.
    auto newPage = [&](int row, bool titles) {
        m.pages_.push_back(cur);
        cur = PageModel::Page();
        cur.firstRow = cur.endRow = row;
        cur.gridTop = areaTop;
        cur.columnTitles = titles;
        y = areaTop + (titles ? m.titlesHeight_ : 0);
    };
    if (grid) {
        for (int r = 0; r < m.rows_; ++r) {
            const double h = m.settings_.stretchRows ? m.rowHeight(r) : m.gridLine_ + 2 * m.padV_;
            // A page breaks only once it holds a row, so an oversized row still sits alone on a
            // page.
            if (y + h > areaBottom && cur.endRow > cur.firstRow)
                newPage(r, true);
            cur.endRow = r + 1;
            y += h;
        }
        // The grid footer moves to a new page with titles and no rows only when it does not fit
        // and the current page already holds rows.
        if (m.hasFooter_) {
            if (y + m.footerHeight_ > areaBottom && cur.endRow > cur.firstRow)
                newPage(m.rows_, true);
            cur.gridFooter = true;
            y += m.footerHeight_;
        }
    }
    // The after-grid text is kept whole and moves to a page without column titles when it does not
    // fit below the grid.
    if (!settings_.afterGrid.isEmpty()) {
        const double h = settings_.afterGrid.size() * m.lineHeight(settings_.textFont);
        if (grid)
            y += kGap;
        if (y + h > areaBottom && (cur.endRow > cur.firstRow || cur.gridFooter))
            newPage(m.rows_, false);
        cur.afterGrid = true;
        cur.afterTop = y;
    }
    // The last page is always pushed, so even an empty grid lays out as one page.
    m.pages_.push_back(cur);
    return m;
}

namespace {

// Whole or not at all: a failure leaves an earlier file of the name as it was
// and says why in *error.
bool paintPdf(const PageModel& m, const QPageLayout& page, const QString& path, int maxPages, QString* error)
{
    os::SaveFile file(path);
    auto fail = [&] {
        if (error)
            *error = file.failureText();
        return false;
    };
    if (!file.open())
        return fail();
    QPdfWriter writer(&file);
    // Painting at kDpi makes widths measured on measureDevice equal the painted ones.
    writer.setResolution(int(kDpi));
    writer.setCreator(QStringLiteral("Brimvale"));
    // No margins on the writer: items already carry the layout's margins in their coordinates from
    // the paper's corner.
    writer.setPageLayout(QPageLayout(page.pageSize(), page.orientation(), QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer))
        return fail();
    // A negative maxPages means every page.
    const int n = maxPages < 0 ? m.pageCount() : std::min(maxPages, m.pageCount());
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            writer.newPage();
        m.paint(painter, i);
    }
    // A write the disk refused is known to the file, not to the painter.
    if (!painter.end() || !file.commit())
        return fail();
    return true;
}

}  // namespace

QString GridPrinter::documentName(const QWidget* parent) const
{
    // The name comes from the first title line, then the first before-grid line, then the parent
    // window's title.
    QString title = settings_.title.value(0).trimmed();
    if (title.isEmpty())
        title = settings_.beforeGrid.value(0).trimmed();  // a chart's title
    if (title.isEmpty() && parent)
        title = parent->window()->windowTitle();
    return forms::documentName(title, printDate(), QStringLiteral("打印"));
}

bool GridPrinter::writePdf(const QString& path, int maxPages, QString* error) const
{
    const QPageLayout page = pageLayout();
    // Uses the stored paper size and orientation, which change after each preview dialog.
    return paintPdf(layout(page), page, path, maxPages, error);
}

void GridPrinter::preview(const forms::DataGrid& grid, QWidget* parent)
{
    // The grid stays set on the printer after this returns.
    setGrid(&grid);
    // When a script is alive it records the printer, settings and layout, and no dialog is shown.
    if (PreviewScript* script = PreviewScript::active()) {
        script->record({this, settings_, layout()});
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    printer.setFullPage(true);  // painted from the paper's corner: the margins are the layout's own
    printer.setColorMode(settings_.colour ? QPrinter::Color : QPrinter::GrayScale);
    const QString name = documentName(parent);
    printer.setDocName(name);  // the name proposed for printing to a file
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this, &dialog](QPrinter* target) {
        // The layout is redone on each request, so a paper or orientation change in the dialog
        // takes effect.
        const PageModel m = layout(target->pageLayout());
        int from = 1, to = m.pageCount();
        // The dialog's range is 1-based; it is clamped to the document, and to never falls below
        // from.
        if (target->printRange() == QPrinter::PageRange && target->fromPage() > 0) {
            from = std::max(1, target->fromPage());
            to = std::min(to, std::max(from, target->toPage()));
        }
        // Printed to a PDF file: put in place only when whole.
        forms::PrintFile file(target);
        bool ok = file.ready();
        if (ok) {
            QPainter painter;
            ok = painter.begin(target);
            if (ok) {
                for (int i = from; i <= to; ++i) {
                    if (i > from)
                        target->newPage();
                    // The model's pages are 0-based.
                    m.paint(painter, i - 1);
                }
                // finish runs only after painting ends successfully.
                ok = painter.end() && file.finish();
            }
        }
        // An error is shown only when the print file reports a text for it.
        if (!ok && !file.error().isEmpty())
            forms::showError(file.error(), QString(), &dialog);
    });
    if (QToolBar* bar = dialog.findChild<QToolBar*>()) {
        // First on the bar: the bar's last buttons go behind its overflow
        // arrow when the window is narrower than the bar.
        QAction* first = bar->actions().value(0);
        QAction* pdf = new QAction(QStringLiteral("PDF"), bar);
        bar->insertAction(first, pdf);
        bar->insertSeparator(first);
        pdf->setToolTip(QStringLiteral("导出为 PDF 文件"));
        // Exports every page with the page layout currently chosen in the dialog.
        connect(pdf, &QAction::triggered, &dialog, [this, &printer, &dialog, name] {
            QString path = forms::getSaveFileName(QStringLiteral("导出 PDF"),
                                                  QDir(forms::documentsFolder()).filePath(name + QStringLiteral(".pdf")),
                                                  QStringLiteral("PDF 文件 (*.pdf)"), &dialog);
            if (path.isEmpty())
                return;
            // Adds the .pdf suffix when the chosen name lacks it, in any case.
            if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                path += QLatin1String(".pdf");
            const QPageLayout page = printer.pageLayout();
            QString why;
            if (!paintPdf(layout(page), page, path, -1, &why))
                forms::showError(why, QString(), &dialog);
        });
    }
    dialog.exec();
    // The paper and orientation chosen in the dialog are kept for later layouts and writePdf.
    paperSize_ = printer.pageLayout().pageSize();
    orientation_ = printer.pageLayout().orientation();
}

// ---------------------------------------------------------------- script

namespace {
// The innermost live PreviewScript; each script links to the one before it through previous_.
PreviewScript* g_script = nullptr;
}

// Construction pushes this script; destruction restores the one before it, so scripts must end in
// the reverse order of their creation.
PreviewScript::PreviewScript() : previous_(g_script)
{
    g_script = this;
}

PreviewScript::~PreviewScript()
{
    g_script = previous_;
}

// Null when no script is alive, which lets preview open the real dialog.
PreviewScript* PreviewScript::active()
{
    return g_script;
}

}  // namespace gridprint
