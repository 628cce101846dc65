#include "platform/report/pagemodel.h"

#include "platform/forms/fonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

#include <cmath>

namespace report {

namespace {

// Font units are hundredths of a mm; large enough that hinting and rounding of
// the pixel size do not show.
constexpr double kUnitsPerMm = 100.0;

QString key(const FontSpec& f)
{
    return QStringLiteral("%1|%2|%3%4%5").arg(f.family).arg(f.size).arg(int(f.bold)).arg(int(f.italic)).arg(int(f.underline));
}

struct Cached {
    QFont font;
    QFontMetricsF metrics;
};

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
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    auto* c = new Cached{font, QFontMetricsF(font)};
    fonts.insert(k, c);
    return *c;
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

}  // namespace report
