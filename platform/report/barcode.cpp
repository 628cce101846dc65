/*
 * Turns a report object's barcode data into page items. The object's symbology name is matched
 * against a fixed table, and zint encodes the data into vector rectangles. Each rectangle becomes
 * a Bar item, scaled into the object's rectangle. If the symbology is unknown or zint rejects the
 * data, a small red Text item giving the reason takes the barcode's place. The readable line under
 * the bars is drawn here in the object's own font, and it is left out for square symbols.
 */
#include "platform/report/engine.h"

#include <zint.h>

#include <algorithm>

namespace report {

namespace {

// One supported symbol: the name that ReportObject::symbology is matched against, zint's symbology
// id, and whether it is drawn square (one scale on both axes, no text line).
struct Symbology {
    const char* name;
    int id;
    bool square;
};
// The names also feed barcodeSymbologies, so the designer's choice box lists them in this order.
const Symbology kSymbologies[] = {
    {"Code128", BARCODE_CODE128, false}, {"Code39", BARCODE_CODE39, false}, {"EAN13", BARCODE_EANX, false},
    {"UPCA", BARCODE_UPCA, false},       {"QRCode", BARCODE_QRCODE, true},  {"PDF417", BARCODE_PDF417, false},
};

void errorText(const ReportObject& o, const QRectF& rect, const QString& why, std::vector<PageItem>& out)
{
    PageItem it;
    it.kind = PageItem::Text;
    it.object = o.name;
    it.rect = rect;
    it.text = QStringLiteral("条码错误：%1").arg(why);
    FontSpec f;
    f.size = 7;
    it.font = f;
    it.color = Qt::red;
    it.runs.push_back({QPointF(rect.left() + 0.5, rect.top() + TextMetrics::ascent(f) + 0.2),
                       TextMetrics::width(f, it.text), it.text});
    out.push_back(std::move(it));
}

}  // namespace

QStringList barcodeSymbologies()
{
    QStringList out;
    for (const auto& s : kSymbologies)
        out << QString::fromLatin1(s.name);
    return out;
}

void barcodeItems(const ReportObject& o, const QRectF& rect, const QString& data, std::vector<PageItem>& out)
{
    const Symbology* sym = nullptr;
    // The match ignores case, so "qrcode" picks the QRCode entry.
    for (const auto& s : kSymbologies)
        if (o.symbology.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            sym = &s;
    if (!sym) {
        errorText(o, rect, QStringLiteral("不支持的条码类型 %1").arg(o.symbology), out);
        return;
    }
    // Empty data produces nothing, not even the error text.
    if (data.isEmpty())
        return;
    zint_symbol* z = ZBarcode_Create();
    if (!z)
        return;
    z->symbology = sym->id;
    z->input_mode = UNICODE_MODE;
    z->show_hrt = 0;  // the text below is ours, in the memo's font
    // With quiet zones off, the bars reach the edges of the area.
    z->output_options |= BARCODE_NO_QUIET_ZONES;
    const QByteArray utf8 = data.toUtf8();
    int rc = ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
    // A result below ZINT_ERROR, which includes warnings, still goes on to build the vector. Only
    // errors, or a missing vector, take the error-text path with zint's errtxt.
    if (rc < ZINT_ERROR)
        rc = ZBarcode_Buffer_Vector(z, 0);
    if (rc >= ZINT_ERROR || !z->vector) {
        const QString why = QString::fromUtf8(z->errtxt);
        // The reason was copied into why before the symbol is freed.
        ZBarcode_Delete(z);
        errorText(o, rect, why, out);
        return;
    }
    const bool text = o.showText && !sym->square;
    const double textH = text ? TextMetrics::lineHeight(o.font) : 0;
    // Example: a 40 by 12 rect with a text line height of 4 leaves a bar area of 40 by 8. A symbol
    // 80 wide and 20 high then gives sx 0.5 and sy 0.4, so each axis is stretched separately.
    QRectF area(rect.left(), rect.top(), rect.width(), std::max(0.0, rect.height() - textH));
    double sx = area.width() / z->vector->width;
    double sy = area.height() / z->vector->height;
    // Square symbols take the smaller scale on both axes and are centred horizontally. Example: an
    // area of 30 by 20 and a 21 by 21 symbol give sx ≈1.43 and sy ≈0.95. Both become 0.95, so the
    // symbol is 20 wide and starts 5 in from the left.
    if (sym->square) {
        sx = sy = std::min(sx, sy);
        area = QRectF(area.left() + (area.width() - z->vector->width * sx) / 2, area.top(),
                      z->vector->width * sx, z->vector->height * sy);
    }
    for (const zint_vector_rect* r = z->vector->rectangles; r; r = r->next) {
        PageItem bar;
        bar.kind = PageItem::Bar;
        bar.object = o.name;
        bar.rect = QRectF(area.left() + r->x * sx, area.top() + r->y * sy, r->width * sx, r->height * sy);
        bar.color = o.color;
        out.push_back(std::move(bar));
    }
    // The rectangles belong to z->vector, so the symbol is freed only after they have been copied.
    ZBarcode_Delete(z);
    if (text) {
        PageItem it;
        it.kind = PageItem::Text;
        it.object = o.name;
        // The text line sits directly under the bar area and spans the full rect width. Its single
        // run is centred using the measured width of the data.
        it.rect = QRectF(rect.left(), area.bottom(), rect.width(), textH);
        it.text = data;
        it.font = o.font;
        it.hAlign = HAlign::Center;
        it.color = o.color;
        const double w = TextMetrics::width(o.font, data);
        it.runs.push_back({QPointF(rect.left() + (rect.width() - w) / 2, area.bottom() + TextMetrics::ascent(o.font)), w, data});
        out.push_back(std::move(it));
    }
}

}  // namespace report
