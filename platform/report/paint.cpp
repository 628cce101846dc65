/*
 * Paints prepared pages by scaling their mm coordinates through a thread-local factor that
 * paintPage sets before it draws anything. Two outputs use that painting: a PDF file written
 * through a SaveFile that is committed only after every page has been painted, and a printer whose
 * page range and copy count decide which pages are painted and in what order. Both ask the
 * progress callback before each page and stop with an error text when it answers false.
 */
#include "platform/report/paint.h"

#include "platform/report/report.h"
#include "platform/forms/printfile.h"
#include "platform/os/savefile.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cmath>

namespace report {

namespace {

// Device units per mm while a page paints. Text is drawn with fonts sized in
// device pixels rather than through a scaled painter: scaled glyphs are drawn as
// paths, which is slow on screen.
thread_local double unitsPerMm = 1.0;

// Reads unitsPerMm as paintPage last set it on this thread; before any paint it is 1.0.
QRectF units(const QRectF& r)
{
    return QRectF(r.x() * unitsPerMm, r.y() * unitsPerMm, r.width() * unitsPerMm, r.height() * unitsPerMm);
}

QPointF units(const QPointF& p)
{
    return p * unitsPerMm;
}

QFont deviceFont(const FontSpec& f)
{
    QFont font = TextMetrics::font(f);
    // FontSpec size is in points: ×25.4/72 gives mm, then ×unitsPerMm gives device pixels. For
    // example, 12 pt at 600 dpi (23.62 units per mm) is 4.233 mm, which is 100 px. The floor of 1
    // keeps the pixel size from becoming 0 at tiny scales.
    font.setPixelSize(std::max(1, int(std::lround(f.size * 25.4 / 72.0 * unitsPerMm))));
    return font;
}

void drawFrame(QPainter& p, const QRectF& r, const FrameSpec& f, const QColor& color)
{
    if (!f.any())
        return;
    // The pen is at least one device unit wide, so a thin frame still shows at low zoom; square
    // caps carry each side over the corner, where it meets the next side.
    p.setPen(QPen(color, std::max(1.0, f.width * unitsPerMm), Qt::SolidLine, Qt::SquareCap));
    const QRectF u = units(r);
    if (f.left) p.drawLine(u.topLeft(), u.bottomLeft());
    if (f.top) p.drawLine(u.topLeft(), u.topRight());
    if (f.right) p.drawLine(u.topRight(), u.bottomRight());
    if (f.bottom) p.drawLine(u.bottomLeft(), u.bottomRight());
}

// True when any run's box leaves rect by more than 1e-6 mm; that box spans x from the baseline
// start to start plus width, and y from ascent above the baseline to one line height below that
// top. The tolerance keeps rounding from clipping runs that sit exactly on an edge.
bool overflows(const PageItem& it)
{
    const double asc = TextMetrics::ascent(it.font);
    const double lh = TextMetrics::lineHeight(it.font);
    for (const TextRun& r : it.runs)
        if (r.baseline.x() < it.rect.left() - 1e-6 || r.baseline.x() + r.width > it.rect.right() + 1e-6 ||
            r.baseline.y() - asc < it.rect.top() - 1e-6 || r.baseline.y() - asc + lh > it.rect.bottom() + 1e-6)
            return true;
    return false;
}

}  // namespace

void paintPage(QPainter& p, const Page& page, QPointF origin, double pxPerMm)
{
    p.save();
    p.translate(origin);
    // Must be set before drawing, because units() and deviceFont() read it.
    unitsPerMm = pxPerMm;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PageItem& it : page.items) {
        switch (it.kind) {
        case PageItem::Text: {
            if (!it.runs.empty()) {
                // Only overflowing memos pay for save, clip and restore; IntersectClip keeps any
                // clip the caller had already set.
                const bool clip = overflows(it);
                if (clip) {
                    p.save();
                    p.setClipRect(units(it.rect), Qt::IntersectClip);
                }
                p.setFont(deviceFont(it.font));
                p.setPen(it.color);
                for (const TextRun& r : it.runs)
                    p.drawText(units(r.baseline), r.text);
                if (clip)
                    p.restore();
            }
            // Memo frames are drawn in black whatever the text color, while Rect items use the
            // item's color.
            drawFrame(p, it.rect, it.frame, Qt::black);
            break;
        }
        case PageItem::Line:
            p.setPen(QPen(it.color, std::max(1.0, it.lineWidth * unitsPerMm), Qt::SolidLine, Qt::SquareCap));
            p.drawLine(units(it.p1), units(it.p2));
            break;
        case PageItem::Rect:
            drawFrame(p, it.rect, it.frame, it.color);
            break;
        case PageItem::Bar:
            p.fillRect(units(it.rect), it.color);
            break;
        case PageItem::Image: {
            if (!it.image.isNull()) {
                QRectF target = units(it.rect);
                if (it.keepAspect) {
                    // Scales the image to fit the box keeping its proportions, then centres it.
                    // For example, a 200×100 image in a 100×100 box becomes 100×50, drawn 25 units
                    // down.
                    const QSizeF s = QSizeF(it.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
                    target = QRectF(target.left() + (target.width() - s.width()) / 2,
                                    target.top() + (target.height() - s.height()) / 2, s.width(), s.height());
                }
                p.drawImage(target, it.image);
            }
            drawFrame(p, it.rect, it.frame, Qt::black);
            break;
        }
        }
    }
    p.restore();
}

bool writePdf(PreparedReport& r, const QString& path, int first, int last, QString* error, const PageProgress& progress)
{
    const int n = r.pageCount();
    // A last below 0 or past the page count means the last page, and a first below 1 becomes 1.
    // When first > last, total is 0 and the loop paints nothing.
    if (last < 0 || last > n)
        last = n;
    first = std::max(first, 1);
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    os::SaveFile file(path);
    if (!file.open())
        return fail(file.failureText());
    QPdfWriter writer(&file);
    const QSizeF size = r.pageSize();
    writer.setPageSize(QPageSize(size, QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Brimvale"));
    QPainter painter;
    if (!painter.begin(&writer))
        return fail(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)));
    // At the 600 dpi set above this is about 23.62 device units per mm.
    const double pxPerMm = writer.resolution() / 25.4;
    const int total = std::max(0, last - first + 1);
    for (int i = first; i <= last; ++i) {
        // On a stop the painter is ended but the SaveFile is never committed, so any file already
        // at path stays as it was.
        if (progress && !progress(i - first, total)) {
            painter.end();
            return fail(QStringLiteral("已取消"));
        }
        // newPage comes only between pages, because the writer already has a first page open.
        if (i > first)
            writer.newPage();
        // i is 1-based, while page() takes a 0-based index.
        paintPage(painter, r.page(i - 1), QPointF(0, 0), pxPerMm);
    }
    // A write the disk refused is known to the file, not to the painter.
    if (!painter.end() || !file.commit())
        return fail(file.failureText());
    return true;
}

bool printPages(PreparedReport& r, QPrinter* printer, QString* error, const PageProgress& progress)
{
    const int n = r.pageCount();
    int first = 1, last = n;
    // The pages are narrowed only by a page range with fromPage > 0; toPage 0 means to the end,
    // and last is capped at the page count.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = printer->fromPage();
        last = std::min(n, printer->toPage() > 0 ? printer->toPage() : n);
    }
    // Full-page mode puts the device origin at the paper's corner, so the page is painted at (0,0)
    // and its own margins stay where the template put them.
    printer->setFullPage(true);
    // A PDF file is put in place only when whole: a stop or a failure leaves
    // an earlier file of the name as it was.
    forms::PrintFile file(printer);
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!file.ready())
        return fail(file.error());
    QPainter painter;
    if (!painter.begin(printer))
        return fail(QStringLiteral("打印机无法开始打印"));
    const double pxPerMm = printer->resolution() / 25.4;
    // Copies the printer cannot make itself (a PDF file, some drivers) are painted.
    const int copies = printer->supportsMultipleCopies() ? 1 : std::max(1, printer->copyCount());
    // For example, 2 painted copies of pages 3..5 give total 6 and the order 3,4,5,3,4,5: the
    // whole range is repeated per copy.
    const int total = copies * std::max(0, last - first + 1);
    int done = 0;
    for (int c = 0; c < copies; ++c)
        for (int i = first; i <= last; ++i) {
            if (progress && !progress(done, total)) {
                // The job is aborted before the painter ends, so a stopped print is not sent as a
                // partial job.
                printer->abort();
                painter.end();
                return fail(QStringLiteral("打印已取消"));
            }
            // The counter, not the page number, decides the new sheet, so a break also falls
            // between the last page of one copy and the first page of the next.
            if (done > 0)
                printer->newPage();
            paintPage(painter, r.page(i - 1), QPointF(0, 0), pxPerMm);
            ++done;
        }
    if (!painter.end())
        return fail(QStringLiteral("打印失败，请检查打印机！"));
    // The PDF file is put in place only after painting has ended without error.
    if (!file.finish())
        return fail(file.error());
    return true;
}

}  // namespace report
