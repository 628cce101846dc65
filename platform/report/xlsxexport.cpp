#include "platform/report/xlsxexport.h"

#include "platform/os/scratchfile.h"
#include "platform/report/report.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace report {

namespace {

// Positions closer than this share a column or row (mm).
constexpr double kSnap = 1.0;

struct Cell {
    int row = 0, col = 0;
    const PageItem* item = nullptr;
    bool across = false;  // centred over the columns it covers
};

// Why the library could not make the book (other than a failed write of the
// file), in Chinese first and its own words after.
QString closeFailure(lxw_error rc)
{
    const char* why = "写入工作簿时出错";
    switch (rc) {
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        why = "无法使用临时文件";
        break;
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        why = "内存不足";
        break;
    default:
        break;
    }
    return QStringLiteral("%1（%2）").arg(QString::fromUtf8(why), QString::fromUtf8(lxw_strerror(rc)));
}

double snap(double v)
{
    return std::round(v / kSnap) * kSnap;
}

// A number as Excel should hold it; codes with leading zeros and dates stay text.
bool asNumber(const QString& text, double* out)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    const QString t = text.trimmed();
    if (t.size() > 15 || !number.match(t).hasMatch())
        return false;
    bool ok = false;
    *out = t.toDouble(&ok);
    return ok;
}

class Formats {
public:
    explicit Formats(lxw_workbook* wb) : wb_(wb) {}
    lxw_format* get(const PageItem& it, bool across)
    {
        const int h = across ? 3 : int(it.hAlign);
        const int key = h | (int(it.font.bold) << 2) | (int(it.frame.any()) << 3) | (int(it.vAlign) << 4) |
                        (int(std::lround(it.font.size * 2)) << 6);
        auto f = formats_.find(key);
        if (f != formats_.end())
            return f->second;
        lxw_format* fmt = workbook_add_format(wb_);
        format_set_font_name(fmt, "Noto Sans CJK SC");
        format_set_font_size(fmt, it.font.size);
        if (it.font.bold) format_set_bold(fmt);
        format_set_align(fmt, across ? LXW_ALIGN_CENTER_ACROSS
                              : it.hAlign == HAlign::Center ? LXW_ALIGN_CENTER
                              : it.hAlign == HAlign::Right  ? LXW_ALIGN_RIGHT
                                                            : LXW_ALIGN_LEFT);
        format_set_align(fmt, it.vAlign == VAlign::Top      ? LXW_ALIGN_VERTICAL_TOP
                              : it.vAlign == VAlign::Bottom ? LXW_ALIGN_VERTICAL_BOTTOM
                                                            : LXW_ALIGN_VERTICAL_CENTER);
        if (it.frame.any())
            format_set_border(fmt, LXW_BORDER_THIN);
        format_set_text_wrap(fmt);
        formats_[key] = fmt;
        return fmt;
    }

private:
    lxw_workbook* wb_;
    std::map<int, lxw_format*> formats_;
};

}  // namespace

bool writeXlsx(PreparedReport& r, const QString& path, int pagesPerSheet, QString* error,
               const std::function<bool(int, int)>& progress)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // The library writes the book by file name: into a scratch file that
    // takes the path's place only when whole.
    os::ScratchFile file(path);
    if (!file.create())
        return fail(file.failureText());
    const QByteArray scratch = QFile::encodeName(file.path());
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;  // a long report is written row by row
    lxw_workbook* wb = workbook_new_opt(scratch.constData(), &options);
    if (!wb)
        return fail(QStringLiteral("无法写入文件 %1：%2")
                        .arg(QDir::toNativeSeparators(path), closeFailure(LXW_ERROR_MEMORY_MALLOC_FAILED)));
    Formats formats(wb);
    const int pages = r.pageCount();
    const double pageHeight = r.pageSize().height();
    pagesPerSheet = std::max(1, pagesPerSheet);
    for (int first = 0; first < pages; first += pagesPerSheet) {
        const int last = std::min(pages, first + pagesPerSheet);
        const QByteArray name = (last - first == 1 ? QStringLiteral("第%1页").arg(last)
                                                   : QStringLiteral("第%1-%2页").arg(first + 1).arg(last)).toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
        if (!ws) {
            // Each sheet is written through a scratch file of its own; a very long
            // report can run out of them.
            lxw_workbook_free(wb);
            return fail(QStringLiteral("报表有 %1 页，无法全部导出到一个 Excel 文件").arg(pages));
        }
        // The pages stacked one below the other; every memo starts a cell.
        std::vector<std::pair<QPointF, const PageItem*>> items;
        std::vector<double> xs, ys;
        std::vector<Page> kept;  // the engine keeps only a few pages laid out
        kept.reserve(size_t(last - first));
        for (int p = first; p < last; ++p) {
            if (progress && !progress(p, pages)) {
                lxw_workbook_free(wb);
                return fail(QStringLiteral("已取消"));
            }
            kept.push_back(r.page(p));
            const double dy = (p - first) * pageHeight;
            for (const PageItem& it : kept.back().items) {
                if (it.kind != PageItem::Text || it.text.isEmpty())
                    continue;
                const QPointF at(snap(it.rect.left()), snap(it.rect.top() + dy));
                items.emplace_back(at, &it);
                xs.push_back(at.x());
                ys.push_back(at.y());
            }
        }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        std::sort(ys.begin(), ys.end());
        ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
        auto index = [](const std::vector<double>& v, double x) {
            return int(std::lower_bound(v.begin(), v.end(), x) - v.begin());
        };
        // Column widths from the gaps between cell starts; the last from its memo.
        std::vector<double> widths(xs.size(), 0);
        for (size_t c = 0; c + 1 < xs.size(); ++c)
            widths[c] = xs[c + 1] - xs[c];
        std::vector<Cell> cells;
        for (const auto& [at, it] : items) {
            Cell c{index(ys, at.y()), index(xs, at.x()), it, false};
            if (size_t(c.col) + 1 == xs.size())
                widths[size_t(c.col)] = std::max(widths[size_t(c.col)], it->rect.width());
            c.across = it->hAlign == HAlign::Center && size_t(c.col) + 1 < xs.size() &&
                       it->rect.right() > xs[size_t(c.col) + 1] + kSnap;
            cells.push_back(c);
        }
        for (size_t c = 0; c < widths.size(); ++c)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(1.0, widths[c] / 1.9), nullptr);
        std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
        int rowDone = -1;
        for (size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = cells[i];
            if (i > 0 && cells[i - 1].row == c.row && cells[i - 1].col == c.col)
                continue;  // two memos at one spot: the first wins
            if (c.row != rowDone) {
                const double next = size_t(c.row) + 1 < ys.size() ? ys[size_t(c.row) + 1] : ys[size_t(c.row)] + c.item->rect.height();
                worksheet_set_row(ws, lxw_row_t(c.row), std::max(1.0, (next - ys[size_t(c.row)]) * 72.0 / 25.4), nullptr);
                rowDone = c.row;
            }
            lxw_format* fmt = formats.get(*c.item, c.across);
            double number = 0;
            if (asNumber(c.item->text, &number)) {
                worksheet_write_number(ws, lxw_row_t(c.row), lxw_col_t(c.col), number, fmt);
            } else {
                const QByteArray text = c.item->text.toUtf8();
                worksheet_write_string(ws, lxw_row_t(c.row), lxw_col_t(c.col), text.constData(), fmt);
            }
        }
    }
    if (pages == 0)
        workbook_add_worksheet(wb, nullptr);
    switch (const lxw_error rc = workbook_close(wb)) {
    case LXW_NO_ERROR:
        break;
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        // The book itself could not be written: the disk says why.
        file.failShortWrite();
        return fail(file.failureText());
    default:
        return fail(QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), closeFailure(rc)));
    }
    if (!file.commit())
        return fail(file.failureText());
    return true;
}

}  // namespace report
