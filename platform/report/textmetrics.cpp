#include "platform/report/pagemodel.h"

#include "platform/forms/fonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

#include <cmath>
#include <limits>
#include <memory>

namespace report {

namespace {

// Font units are hundredths of a mm; large enough that hinting and rounding of
// the pixel size do not show.
constexpr double kUnitsPerMm = 100.0;

QString key(const FontSpec& f)
{
    return QStringLiteral("%1|%2|%3%4%5").arg(f.family).arg(f.size).arg(int(f.bold)).arg(int(f.italic)).arg(int(f.underline));
}

}  // namespace

// A font as text is measured in it, kept for the whole run.
struct FontCache {
    QFont font;
    QFontMetricsF metrics;
    // Advances of single characters by code, each measured once; NaN until then.
    // Made on the first count of lines in the font.
    mutable std::unique_ptr<double[]> advances;
};

namespace {

using Cached = FontCache;

const Cached& cached(const FontSpec& f)
{
    static QHash<QString, Cached*> fonts;
    const QString k = key(f);
    if (Cached* c = fonts.value(k))
        return *c;
    QFont font = forms::paperFont(f.family);
    font.setPixelSize(std::max(1, int(std::lround(f.size * 25.4 / 72.0 * kUnitsPerMm))));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setKerning(true);
    auto* c = new Cached{font, QFontMetricsF(font), nullptr};
    fonts.insert(k, c);
    return *c;
}

// Characters the line breaker treats as more than a glyph: controls (tab,
// carriage return), separators, objects, the soft hyphen.
bool plain(QStringView s)
{
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0xad || c == 0x2028 || c == 0x2029 || c == 0xfffc)
            return false;
    }
    return true;
}

// Characters that take their own advance on a line, give or take kerning: Latin,
// CJK and their punctuation; no marks, joiners, controls or shaped scripts.
bool simple(char16_t c)
{
    if (c < 0x250)
        return (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c != 0xad);
    if (c >= 0x2010 && c < 0x2028)
        return true;
    if (c >= 0x2030 && c < 0x205f)
        return true;
    if (c >= 0x3000 && c < 0x3100)
        return (c < 0x302a || c > 0x302f) && c != 0x3099 && c != 0x309a;
    if (c >= 0x3400 && c < 0xa000)
        return true;
    return (c >= 0xff01 && c < 0xff61) || (c >= 0xffe0 && c < 0xffe7);
}

// The sum of the advances over a text of simple characters, or -1.
double addedAdvances(const Cached& c, QStringView s)
{
    if (!c.advances) {
        c.advances.reset(new double[0x10000]);
        std::fill_n(c.advances.get(), 0x10000, std::numeric_limits<double>::quiet_NaN());
    }
    double* table = c.advances.get();
    double total = 0;
    for (QChar ch : s) {
        const char16_t u = ch.unicode();
        if (!simple(u))
            return -1;
        double a = table[u];
        if (std::isnan(a))
            a = table[u] = c.metrics.horizontalAdvance(ch);
        total += a;
    }
    return total;
}

}  // namespace

QStringList Page::texts() const
{
    QStringList out;
    for (const PageItem& it : items)
        if (it.kind == PageItem::Text)
            out << it.text;
    return out;
}

const PageItem* Page::find(const QString& object) const
{
    for (const PageItem& it : items)
        if (it.object == object)
            return &it;
    return nullptr;
}

std::vector<const PageItem*> Page::findAll(const QString& object) const
{
    std::vector<const PageItem*> out;
    for (const PageItem& it : items)
        if (it.object == object)
            out.push_back(&it);
    return out;
}

QFont TextMetrics::font(const FontSpec& f)
{
    return cached(f).font;
}

double TextMetrics::lineHeight(const FontSpec& f)
{
    return cached(f).metrics.lineSpacing() / kUnitsPerMm;
}

double TextMetrics::ascent(const FontSpec& f)
{
    return cached(f).metrics.ascent() / kUnitsPerMm;
}

double TextMetrics::width(const FontSpec& f, const QString& text)
{
    return cached(f).metrics.horizontalAdvance(text) / kUnitsPerMm;
}

std::vector<std::pair<QString, double>> TextMetrics::breakLines(const FontSpec& f, const QString& paragraph,
                                                               double width, bool wrap)
{
    std::vector<std::pair<QString, double>> out;
    const Cached& c = cached(f);
    if (!wrap || paragraph.isEmpty()) {
        out.emplace_back(paragraph, c.metrics.horizontalAdvance(paragraph) / kUnitsPerMm);
        return out;
    }
    QTextLayout layout(paragraph, c.font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1.0, width * kUnitsPerMm));
        QString text = paragraph.mid(line.textStart(), line.textLength());
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        const double w = c.metrics.horizontalAdvance(text) / kUnitsPerMm;
        out.emplace_back(std::move(text), w);
    }
    layout.endLayout();
    return out;
}

LineFit::LineFit(const FontSpec& f, double width) : font_(&cached(f))
{
    room_ = std::max(1.0, width * kUnitsPerMm);
    const double em = font_->font.pixelSize();
    // A line may also need room for its last glyph's overhang past its advance:
    // half an em more than any glyph's is left. Added-up advances may be off by
    // kerning: a tenth of an em a pair is allowed for. So only texts close to
    // the width are laid out.
    slack_ = std::max(1.0, em * 0.5);
    kerning_ = em * 0.1;
}

bool LineFit::oneLine(QStringView text) const
{
    if (text.isEmpty())
        return true;
    const double added = addedAdvances(*font_, text);
    return added >= 0 && added + kerning_ * double(std::max<qsizetype>(text.size() - 1, 0)) + slack_ <= room_;
}

int TextMetrics::lineCount(const FontSpec& f, const QString& text, double width, bool wrap)
{
    if (!wrap)
        return int(text.count(QLatin1Char('\n'))) + 1;
    const LineFit fit(f, width);
    const Cached& c = cached(f);
    int lines = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype n = (end < 0 ? text.size() : end) - from;
        if (n == 0) {
            ++lines;
        } else {
            const QString para = n == text.size() ? text : text.mid(from, n);
            if (fit.oneLine(para))
                ++lines;
            else if (plain(para) && c.metrics.horizontalAdvance(para) + fit.slack() <= fit.room())
                ++lines;
            else
                lines += int(breakLines(f, para, width, true).size());
        }
        if (end < 0)
            break;
        from = end + 1;
    }
    return lines;
}

}  // namespace report
