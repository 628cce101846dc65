// bench_gridprint <folder> [--rows 1000000] [--pdf FILE]
// Lays out a grid print of the sales list (the newest rows of ypck in
// <folder>/dbOffice.db, shown in a data grid with formats and footer sums)
// beside the bare query of the same rows, once, and the memory the page model
// takes per row. --pdf writes the first 20 pages.
#include "bench/barequery.h"
#include "bench/benchcommon.h"
#include "db/dataconn.h"
#include "platform/forms/datagrid.h"
#include "platform/gridprint/gridprint.h"
#include "platform/os/paths.h"

#include <sqlite3.h>

#include <QApplication>
#include <QFileInfo>

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

using bench::Clock;
using bench::msSince;

namespace {

// The newest rows of ypck by ID, capped by one bound limit, in the same fifteen columns and order
// that salesColumns lays out; the bare query and the dataset both run this statement, so their row
// counts can be compared.
const char* const kSql =
    "select ID, 出库日期, 商品大类, 商品名称, 商品规格, 商品编码, 客户, 出库人, 出库单价, 出库数量, 合计, "
    "已付金额, 欠款金额, 是否还款, 备注 from ypck order by ID desc limit ?";

// The statement stepped with every cell read once.
long long bareQuery(sqlite3* db, long long limit)
{
    // Binds the limit as the statement's only parameter and returns the number of rows
    // bench::bareLoop stepped, which main compares with the grid's row count.
    return bench::bareLoop(db, query::SqlPart(QString::fromUtf8(kSql), {limit}));
}

// The sales list's columns as the list shows them: a few hidden, money formatted,
// quantity and amounts summed in the footer.
std::vector<forms::GridColumn> salesColumns()
{
    // One column as the list shows it: the field name also serves as its title, an empty format
    // leaves the value as it is, and sum picks a Sum footer over none.
    struct Def {
        const char* field;
        int width;
        bool visible;
        const char* format;
        bool sum;
    } defs[] = {
        {"ID", 60, false, "", false},         {"出库日期", 90, true, "", false},
        {"商品大类", 70, true, "", false},    {"商品名称", 120, true, "", false},
        {"商品规格", 80, true, "", false},    {"商品编码", 90, true, "", false},
        {"客户", 80, true, "", false},        {"出库人", 60, true, "", false},
        {"出库单价", 70, true, "#0.##", false}, {"出库数量", 60, true, "#0.##", true},
        {"合计", 80, true, "#0.##", true},    {"已付金额", 80, true, "#0.##", true},
        {"欠款金额", 80, true, "#0.##", true}, {"是否还款", 40, false, "", false},
        {"备注", 100, false, "", false},
    };
    // Built in the order of defs, so an index here is a position in the table above.
    std::vector<forms::GridColumn> cols;
    for (const Def& d : defs) {
        forms::GridColumn c;
        c.field = c.title = QString::fromUtf8(d.field);
        c.width = d.width;
        c.visible = d.visible;
        c.format = QString::fromUtf8(d.format);
        c.footer = d.sum ? forms::FooterKind::Sum : forms::FooterKind::None;
        cols.push_back(c);
    }
    // Index 1 is 出库日期; its footer is changed from None to the text 合计 after the loop, because the
    // loop sets every column's footer and would overwrite it.
    cols[1].footer = forms::FooterKind::Text;
    cols[1].footerText = QStringLiteral("合计");
    return cols;
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, and only when the caller has not chosen a platform, so the
    // grid widgets run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QString folder, pdf;
    long long rows = 1000000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pdf") == 0 && i + 1 < argc) {
            pdf = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) {
            // A value that is not a number gives 0, which the check below rejects as fewer than
            // one row.
            rows = std::atoll(argv[++i]);
        } else if (argv[i][0] != '-' && folder.isEmpty()) {
            folder = QString::fromLocal8Bit(argv[i]);
        } else {
            // An unknown option, or a second folder, clears the folder so that the usage line is
            // printed.
            folder.clear();
            break;
        }
    }
    if (folder.isEmpty() || rows < 1) {
        std::fprintf(stderr, "usage: bench_gridprint <folder> [--rows 1000000] [--pdf FILE]\n");
        return 2;
    }
    QApplication app(argc, argv);

    int status = 0;
    try {
        // The program folder must be set before the data module and database are opened, since
        // DatabaseFilePath is resolved from it.
        os::setProgramFolder(QFileInfo(folder).absoluteFilePath());
        CreateDataModule();
        OpenDatabase();
        jet::Connection& conn = Frmdataconn->adoConn;
        std::printf("%s\nrows asked: %lld\n", qPrintable(DatabaseFilePath()), rows);

        auto t0 = Clock::now();
        // Untimed; the timed bare query runs later, after the dataset is open, so both meet the
        // file already cached.
        bareQuery(conn.handle(), rows);  // brings the file into the cache
        std::printf("warm-up bare query: %.0f ms\n", msSince(t0));

        jet::Dataset ds(&conn);
        ds.setSql(QString::fromUtf8(kSql), {rows});
        t0 = Clock::now();
        // Only the open is timed; it is printed for reference and takes no part in the ratio.
        ds.open();
        const double openMs = msSince(t0);
        forms::DataGrid grid;
        grid.resize(1000, 600);
        grid.setDataset(&ds);
        grid.setColumns(salesColumns());
        // The row count the grid's model shows; the bare query must step exactly as many rows.
        const int shown = grid.model()->rowCount();

        t0 = Clock::now();
        const long long bareRows = bareQuery(conn.handle(), rows);
        const double bareMs = msSince(t0);
        if (bareRows != shown) throw std::runtime_error("the grid and the bare query disagree on the row count");

        gridprint::GridPrinter printer;
        printer.settings().title = {QStringLiteral("销售清单")};
        printer.settings().pageHeader.center = {QStringLiteral("绿苑商行"), QStringLiteral("电话:0571-88886666")};
        printer.settings().pageFooter.left = {QStringLiteral(" 打印日期:&[Date]")};
        printer.settings().pageFooter.right = {QStringLiteral("&[Page]/&[Pages]")};
        printer.settings().afterGrid = {QStringLiteral("地址:北街1号")};
        printer.setGrid(&grid);

        // Freed heap pages are returned before each RSS reading, so the difference shows what the
        // kept PageModel holds, not what layout freed.
        malloc_trim(0);
        const double before = bench::statusBytes("VmRSS");
        t0 = Clock::now();
        // The model is kept alive until the end of the block, so its memory is still resident when
        // RSS is read afterwards.
        auto model = std::make_unique<gridprint::PageModel>(printer.layout());
        const double layoutMs = msSince(t0);
        malloc_trim(0);
        const double after = bench::statusBytes("VmRSS");

        std::printf("dataset open (for reference): %8.1f ms\n", openMs);
        std::printf("bare query:                   %8.1f ms  (%d rows)\n", bareMs, shown);
        std::printf("grid print layout:            %8.1f ms  (%d pages, %zu columns, stretched rows)\n", layoutMs,
                    model->pageCount(), model->columns().size());
        std::printf("ratio layout/bare: %.2f (target <= 3)\n", layoutMs / bareMs);
        // With 1,000,000 rows shown and RSS grown by 150,000,000 bytes, this gives 150 bytes per
        // row; zero rows gives 0 rather than a division by zero.
        const double perRow = shown ? double(after - before) / shown : 0.0;
        std::printf("memory: RSS %.1f MB -> %.1f MB, %+.2f MB = %.1f bytes per row (target < 200)\n",
                    double(before) / 1e6, double(after) / 1e6, double(after - before) / 1e6, perRow);
        // Page indices run from 0, so pageCount() - 1 is the last page, whose footer texts are
        // printed joined by two spaces.
        std::printf("last page: %s\n",
                    qPrintable(model->texts(model->pageCount() - 1, gridprint::ItemKind::Footer).join(QLatin1String("  "))));

        if (!pdf.isEmpty()) {
            t0 = Clock::now();
            // At most 20 pages are written; the time printed includes a layout of its own, as the
            // message says.
            if (!printer.writePdf(pdf, 20)) throw std::runtime_error("cannot write the PDF file");
            std::printf("PDF of the first 20 pages: %s, %.0f ms (layout included)\n", qPrintable(pdf), msSince(t0));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_gridprint: %s\n", e.what());
        status = 1;
    }
    // Closed in its own try so that it still runs after a failure above, and a failure here also
    // sets the exit status; the data module is freed after it in either case.
    try {
        CloseDatabase();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_gridprint: %s\n", e.what());
        status = 1;
    }
    FreeDataModule();
    return status;
}
