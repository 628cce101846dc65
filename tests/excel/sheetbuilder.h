// Small workbooks for the import tests, written with libxlsxwriter: cells are
// put where a test says (rows and columns from 1), then saved.
#pragma once

#include <xlsxwriter.h>

#include <QString>

#include <functional>
#include <vector>

namespace testxl {

// Each call records a deferred write and returns the builder for chaining. Nothing touches a file
// until save(), which creates the workbook and one worksheet and replays the writes in the order
// they were made.
class SheetBuilder {
public:
    SheetBuilder& text(int row, int col, const QString& t)
    {
        // Captures by value, so the row, column and text outlive this call. The 1-based position
        // becomes libxlsxwriter's 0-based one.
        cells_.push_back([=](lxw_worksheet* ws, Formats&) {
            worksheet_write_string(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), t.toUtf8().constData(), nullptr);
        });
        return *this;
    }
    SheetBuilder& number(int row, int col, double v)
    {
        cells_.push_back([=](lxw_worksheet* ws, Formats&) {
            worksheet_write_number(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), v, nullptr);
        });
        return *this;
    }
    // A number cell in a date format.
    SheetBuilder& date(int row, int col, int y, int m, int d, const char* format = "yyyy-mm-dd")
    {
        // Each date cell gets a new format from Formats::get. The time fields are zero, so only
        // the date is stored.
        cells_.push_back([=](lxw_worksheet* ws, Formats& f) {
            lxw_datetime dt = {y, m, d, 0, 0, 0};
            worksheet_write_datetime(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), &dt, f.get(format));
        });
        return *this;
    }
    // A cell that holds only a format (a coloured empty cell).
    SheetBuilder& blank(int row, int col)
    {
        cells_.push_back([=](lxw_worksheet* ws, Formats& f) {
            worksheet_write_blank(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), f.shaded());
        });
        return *this;
    }
    // A header row from `col` on.
    SheetBuilder& row(int r, const std::vector<QString>& texts, int col = 1)
    {
        // Empty strings are skipped and their cells left unwritten, so row(1, {"a", "", "c"})
        // writes A1 and C1 only.
        for (size_t i = 0; i < texts.size(); ++i)
            if (!texts[i].isEmpty())
                text(r, col + int(i), texts[i]);
        return *this;
    }

    // Returns false when the workbook cannot be created. Otherwise it returns the result of
    // workbook_close, which is when libxlsxwriter writes the file.
    bool save(const QString& path) const
    {
        const QByteArray p = path.toUtf8();
        lxw_workbook* wb = workbook_new(p.constData());
        if (!wb)
            return false;
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        Formats f{wb};
        for (const auto& c : cells_)
            c(ws, f);
        return workbook_close(wb) == LXW_NO_ERROR;
    }

private:
    // Lives for one save() only and holds the workbook that owns every format it adds.
    struct Formats {
        lxw_workbook* wb;
        // Adds a new format on every call, even for a format code already used.
        lxw_format* get(const char* numFormat)
        {
            lxw_format* fmt = workbook_add_format(wb);
            format_set_num_format(fmt, numFormat);
            return fmt;
        }
        lxw_format* shaded()
        {
            lxw_format* fmt = workbook_add_format(wb);
            format_set_bg_color(fmt, LXW_COLOR_YELLOW);
            return fmt;
        }
    };
    std::vector<std::function<void(lxw_worksheet*, Formats&)>> cells_;
};

}  // namespace testxl
