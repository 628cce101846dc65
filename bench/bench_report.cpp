// bench_report <folder> [--runs 3] [--only NAME] [--verify] [--pdf FILE]
// The list reports of the shop in <folder>/dbOffice.db (made by gen_shop), as
// 报表打印 prints them after 全部记录(F6): each trade list's all-time statement (as
// the page keeps it) loaded into a dataset and prepared into pages, with the page
// count known, through the program's own template (xsbb.chm, xsthbb.chm, cgbb.chm,
// cgthbb.chm); then the sales list once more through a hand-made template whose
// rows never stretch. Beside each, in the same process and interleaved with it,
// a lean SQLite loop over the same statement that reads every cell once.
// --only NAME runs the one case whose template is NAME (e.g. xsbb.chm or "own");
// --verify also counts the lines of every distinct text of each stretching data
// cell by the full line breaking and compares them with the quick count (slow).
// --pdf FILE writes the first 20 pages of the sales report.
#include "bench/barequery.h"
#include "bench/benchcommon.h"
#include "bench/benchframe.h"
#include "db/dataconn.h"
#include "platform/os/paths.h"
#include "platform/report/paint.h"
#include "platform/report/report.h"
#include "shell/shopmanage.h"
#include "trade/purchasepage.h"
#include "trade/salespage.h"

#include <malloc.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

using bench::Clock;
using bench::median;
using bench::msSince;
using namespace report;

namespace {

// Builds a 9-point text cell at the given rect. When frame is set, all four border sides are on.
// Callers change font, alignment or format on the returned copy.
ReportObject memo(const QString& name, const QString& text, double x, double y, double w, double h, bool frame)
{
    ReportObject o;
    o.name = name;
    o.text = text;
    o.rect = QRectF(x, y, w, h);
    o.font.size = 9;
    if (frame)
        o.frame.left = o.frame.top = o.frame.right = o.frame.bottom = true;
    return o;
}

// The sales report as a shop would lay it out: A4 landscape, a row per sale.
Template salesTemplate()
{
    Template t;
    t.page.landscape = true;
    struct Col {
        const char* title;
        const char* field;
        double width;
        bool number;
    };
    // Each entry gives one column's header, data cell and, when number is set, a summary cell. The
    // widths add up to 257 (33+28+28+33+28+20+20+24+20+23), which stays inside the 277 width of
    // the title, the amount-in-words line and the page footer.
    const Col cols[] = {{"出货日期", "出货日期", 33, false}, {"客户", "客户", 28, false},
                        {"商品大类", "商品大类", 28, false}, {"商品名称", "商品名称", 33, false},
                        {"商品规格", "商品规格", 28, false}, {"出货数量", "出货数量", 20, true},
                        {"出货单价", "出货单价", 20, true},  {"合计", "合计", 24, true},
                        {"出货人", "出货人", 20, false},     {"欠款金额", "欠款金额", 23, true}};
    Band title;
    title.type = BandType::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    title.height = 16;
    // The caption spans the full 277 width, so centring it centres it on the page row.
    ReportObject caption = memo(QStringLiteral("mcaption"), QStringLiteral("销售出货报表"), 0, 0, 277, 10, false);
    caption.font.size = 18;
    caption.font.bold = true;
    caption.hAlign = HAlign::Center;
    title.objects.push_back(caption);
    title.objects.push_back(memo(QStringLiteral("mcaption1"), QStringLiteral("电话：0571-88888888   地址：杭州市西湖区文三路1号"), 0, 10, 200, 6, false));
    title.objects.push_back(memo(QStringLiteral("mkdr"), QStringLiteral("开单人：超级用户"), 200, 10, 77, 6, false));
    t.bands.push_back(title);

    Band header, data, summary, footer;
    header.type = BandType::PageHeader;
    header.name = QStringLiteral("PageHeader1");
    header.height = 7;
    data.type = BandType::MasterData;
    data.name = QStringLiteral("MasterData1");
    data.height = 6;
    data.dataset = QStringLiteral("RMDBDataSet1");
    summary.type = BandType::Summary;
    summary.name = QStringLiteral("Summary1");
    summary.height = 14;
    // x is the running left edge, so a column's header, data and summary cells share one left edge
    // and width.
    double x = 0;
    // n goes up twice per column: the header takes the odd number and the data cell the even one.
    // Column k gets Memo(2k-1) and Memo(2k).
    int n = 1;
    for (const Col& c : cols) {
        ReportObject h = memo(QStringLiteral("Memo%1").arg(n++), QString::fromUtf8(c.title), x, 0, c.width, 7, true);
        h.font.bold = true;
        h.hAlign = HAlign::Center;
        header.objects.push_back(h);
        // The text refers to the field by name inside double quotes. verifyLines relies on that
        // shape to find the column.
        ReportObject v = memo(QStringLiteral("Memo%1").arg(n++), QStringLiteral("[RMDBDataSet1.\"%1\"]").arg(QString::fromUtf8(c.field)),
                              x, 0, c.width, 6, true);
        if (c.number) {
            v.hAlign = HAlign::Right;
            // 出货数量 is right-aligned but keeps its raw text. The other numeric columns show two
            // decimals. Its summary still gets "0.00" below.
            if (std::strcmp(c.field, "出货数量") != 0)
                v.displayFormat = QStringLiteral("0.00");
        }
        data.objects.push_back(v);
        if (c.number) {
            // Here n has already passed both cells of the column. For 出货数量 (column 6), the cells
            // are Memo11 and Memo12, and the summary is hj13.
            ReportObject s = memo(QStringLiteral("hj%1").arg(n), QStringLiteral("[Sum(RMDBDataSet1.\"%1\")]").arg(QString::fromUtf8(c.field)),
                                  x, 0, c.width, 7, true);
            s.hAlign = HAlign::Right;
            s.displayFormat = QStringLiteral("0.00");
            summary.objects.push_back(s);
        }
        x += c.width;
    }
    summary.objects.push_back(memo(QStringLiteral("Memo9"), QStringLiteral("合计"), 0, 0, 40, 7, true));
    summary.objects.push_back(memo(QStringLiteral("Memo32"), QStringLiteral("合计金额大写：[CurrToBigNum(Sum(RMDBDataSet1.\"合计\"))]"),
                                   0, 7, 277, 7, false));
    footer.type = BandType::PageFooter;
    footer.name = QStringLiteral("PageFooter1");
    footer.height = 8;
    // [Page#] and [TotalPages] only print right if the page count is known when the footer is laid
    // out. That is why the run measures prepare with the count known.
    ReportObject page = memo(QStringLiteral("mPage"), QStringLiteral("第[Page#]页/共[TotalPages]页"), 0, 1, 277, 6, false);
    page.hAlign = HAlign::Center;
    footer.objects.push_back(page);
    footer.objects.push_back(memo(QStringLiteral("mDate"), QStringLiteral("打印日期：[Date]"), 0, 1, 60, 6, false));
    // A footer sum scoped to the page's rows, next to the report-wide Sum in the summary band.
    footer.objects.push_back(memo(QStringLiteral("mPageSum"), QStringLiteral("本页合计：[Sum(RMDBDataSet1.\"合计\")]"), 200, 1, 77, 6, false));
    footer.objects.back().displayFormat = QStringLiteral("0.00");
    t.bands.push_back(header);
    t.bands.push_back(data);
    t.bands.push_back(summary);
    t.bands.push_back(footer);
    return t;
}

}  // namespace

// Every distinct text of each stretching data cell that shows one field: the
// quick line count against the lines the painter breaks it into.
static void verifyLines(const Template& t, const jet::Dataset& ds)
{
    // Only MasterData bands are checked, and in them only memos that stretch, because only those
    // cells change their height with the text.
    for (const Band& b : t.bands) {
        if (b.type != BandType::MasterData)
            continue;
        for (const ReportObject& o : b.objects) {
            if (o.kind != ObjectKind::Memo || !o.stretch)
                continue;
            // Takes the text between the first and second double quote. For [RMDBDataSet1."客户"]
            // that gives 客户. A memo with no quoted field, or a name the dataset lacks, gives a
            // negative index and is skipped.
            const int col = ds.fieldIndex(o.text.section(QLatin1Char('"'), 1, 1));
            if (col < 0)
                continue;
            // Each distinct text is measured once, so the cost follows the number of distinct
            // values, not the number of rows.
            QSet<QString> seen;
            long long wrong = 0;
            const double width = o.rect.width() - 1.0;  // the memo's inner width
            for (int row = 0; row < ds.recordCount(); ++row) {
                const QString text = ds.text(row, col);
                if (seen.contains(text))
                    continue;
                seen.insert(text);
                // The reference count breaks each newline-separated paragraph on its own and adds
                // the results. lineCount gets the whole text in one call.
                int want = 0;
                for (const QString& para : text.split(QLatin1Char('\n')))
                    want += int(TextMetrics::breakLines(o.font, para, width, o.wordWrap).size());
                if (TextMetrics::lineCount(o.font, text, width, o.wordWrap) != want) {
                    // Every mismatch is counted, but only the first five are printed. The
                    // exception comes after the summary line, so the totals still show.
                    if (++wrong <= 5)
                        std::printf("  %s: \"%s\" counted wrong\n", qPrintable(o.name), qPrintable(text));
                }
            }
            std::printf("verify %s (%s): %lld distinct texts, %lld counted wrong\n", qPrintable(o.name), qPrintable(o.text),
                        (long long)seen.size(), wrong);
            if (wrong)
                throw std::runtime_error("the quick line count differs from the line breaking");
        }
    }
}

struct Case {
    QString name;      // the template file, or "own"
    QString list;      // what the list shows
    // Holds the SQL text and its bound values. Both the dataset and the bare loop run exactly
    // this.
    query::SqlPart statement;
};

int main(int argc, char** argv)
{
    QString folder, pdf, only;
    int runs = 3;
    bool verify = false;
    // An option without its value, an unknown option or a second folder all reach the last branch.
    // It clears folder, so the usage line is printed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pdf") == 0 && i + 1 < argc)
            pdf = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--verify") == 0)
            verify = true;
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (argv[i][0] != '-' && folder.isEmpty())
            folder = QString::fromLocal8Bit(argv[i]);
        else {
            folder.clear();
            break;
        }
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: bench_report <folder> [--runs 3] [--only xsbb.chm|xsthbb.chm|cgbb.chm|cgthbb.chm|own] [--verify] [--pdf FILE]\n");
        // Exit code 2 marks bad arguments. Failures while running return 1.
        return 2;
    }
    // Runs without a display unless the caller picked a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int status = 0;
    try {
        // The statements exactly as the pages keep them after 全部记录(F6), in each
        // page's list and return mode. The window stays open, so the memory its
        // lists free is not reused below.
        std::unique_ptr<TFrm_shopmanage> frame(bench::openSignedInFrame(app, folder, {1280, 800}));
        std::vector<Case> cases;
        // Each statement is copied right after its 全部记录. Later mode switches rewrite the same
        // xslistsql or cglistsql field, so the order of clicks and copies decides which statement
        // each case gets.
        frame->ActivatePage(frame->spSkinTabSheet2);
        app.processEvents();
        SalesPage* sales = frame->page<SalesPage>();
        sales->But_findallClick();
        // This copy is taken before the page switches mode. The last case reuses it unchanged.
        const query::SqlPart salesList = frame->lists().xslistsql;
        cases.push_back({QStringLiteral("xsbb.chm"), QStringLiteral("销售出货"), salesList});
        sales->MenuItem4Click();
        sales->But_findallClick();
        cases.push_back({QStringLiteral("xsthbb.chm"), QStringLiteral("销售退货"), frame->lists().xslistsql});
        sales->SBXschClick();
        frame->ActivatePage(frame->spSkinTabSheet1);
        app.processEvents();
        PurchasePage* purchases = frame->page<PurchasePage>();
        purchases->SBCgjhClick();
        purchases->But_findall1Click();
        cases.push_back({QStringLiteral("cgbb.chm"), QStringLiteral("采购进货"), frame->lists().cglistsql});
        purchases->MenuItem2Click();
        purchases->But_findall1Click();
        cases.push_back({QStringLiteral("cgthbb.chm"), QStringLiteral("采购退货"), frame->lists().cglistsql});
        purchases->SBCgjhClick();
        cases.push_back({QStringLiteral("own"), QStringLiteral("销售出货，不伸展的模板"), salesList});
        // The bare loops and the datasets use this same connection, so both read through one
        // SQLite handle and its page cache.
        sqlite3* db = Frmdataconn->adoConn.handle();
        std::printf("%s\nruns: %d\n", qPrintable(DatabaseFilePath()), runs);

        struct Result {
            QString name;
            double ratio;
            double withOpen;
        };
        std::vector<Result> results;
        // The print faces (regular and bold, read once a run by the first report
        // that measures text) are a fixed cost, not the prepared report's per row.
        {
            // Gives freed heap back to the system first, so the VmRSS difference counts only what
            // the two measurements load.
            malloc_trim(0);
            const double before = bench::statusBytes("VmRSS");
            FontSpec regular, bold;
            bold.bold = true;
            // Measuring a short text in each face forces the faces to load here. Their cost then
            // stays out of the per-row memory figures below.
            TextMetrics::lineCount(regular, QStringLiteral("销售"), 20, true);
            TextMetrics::lineCount(bold, QStringLiteral("销售"), 20, true);
            std::printf("print faces loaded: %.1f MB, once a run\n", (bench::statusBytes("VmRSS") - before) / 1e6);
        }
        for (const Case& c : cases) {
            // --only matches the case name exactly. With "own", only the hand-made template runs.
            if (!only.isEmpty() && c.name != only)
                continue;
            std::printf("\n== %s (%s)\nstatement: %s\n", qPrintable(c.name), qPrintable(c.list), qPrintable(c.statement.sql));
            bench::bareLoop(db, c.statement);  // warms the file cache; not counted

            // rss0 to rss1 is the opened dataset. rss1 to rss2 is the prepared report made from
            // it.
            malloc_trim(0);
            const double rss0 = bench::statusBytes("VmRSS");
            jet::Dataset ds(&Frmdataconn->adoConn);
            ds.setSql(c.statement.sql, c.statement.params);
            auto t0 = Clock::now();
            ds.open();
            const double opened = msSince(t0);
            const double rss1 = bench::statusBytes("VmRSS");

            Report r;
            if (c.name == QLatin1String("own")) {
                r.templ() = salesTemplate();
            } else if (!r.load(QStringLiteral(":/templates/") + c.name)) {
                throw std::runtime_error(r.errorString().toStdString());
            }
            // The name must match the dataset the template's expressions refer to, as in
            // [RMDBDataSet1."合计"].
            r.bind(QStringLiteral("RMDBDataSet1"), &ds);

            std::vector<double> bare, prepare;
            long long rows = 0;
            std::unique_ptr<PreparedReport> prepared;
            double rss2 = 0;
            // Each run times the bare loop and then prepare, back to back, so any drift in machine
            // load affects both samples of a pair.
            for (int run = 0; run < runs; ++run) {
                t0 = Clock::now();
                rows = bench::bareLoop(db, c.statement);
                bare.push_back(msSince(t0));
                // Frees the previous run's pages before the next prepare, so two prepared reports
                // never stay alive together.
                prepared.reset();
                t0 = Clock::now();
                prepared = r.prepare();
                prepare.push_back(msSince(t0));
                if (!prepared)
                    throw std::runtime_error(r.errorString().toStdString());
                // Memory is read only after the first prepare, while exactly one prepared report
                // exists.
                if (run == 0)
                    rss2 = bench::statusBytes("VmRSS");
            }
            // The dataset and the bare loop must see the same rows. Otherwise the ratios would
            // compare different work.
            if (ds.recordCount() != rows)
                throw std::runtime_error("the dataset and the bare loop disagree on the row count");

            t0 = Clock::now();
            // The first page and the last page are timed separately when they are fetched. The
            // last page's summary sums every row.
            const Page& first = prepared->page(0);
            const double firstPage = msSince(t0);
            const int pages = prepared->pageCount();
            t0 = Clock::now();
            prepared->page(pages - 1);
            const double lastPage = msSince(t0);

            // Example: a bare median of 100 ms and a prepare median of 250 ms give a ratio of
            // 2.50. With an 80 ms open added, the second ratio is (80+250)/100 = 3.30.
            const double b = median(bare), p = median(prepare);
            std::printf("rows: %lld, pages: %d (%zu items on page 1)\n", rows, pages, first.items.size());
            std::printf("lean query:                 median %9.1f ms  min %9.1f ms\n", b, *std::min_element(bare.begin(), bare.end()));
            std::printf("dataset open:                      %9.1f ms\n", opened);
            std::printf("prepare (page count known): median %9.1f ms  min %9.1f ms\n", p,
                        *std::min_element(prepare.begin(), prepare.end()));
            std::printf("prepare:                    ratio to the lean query %.2f (target <= 3)\n", p / b);
            std::printf("open + prepare:             ratio to the lean query %.2f (target <= 4)\n", (opened + p) / b);
            std::printf("first page laid out:               %9.1f ms\n", firstPage);
            std::printf("last page laid out:                %9.1f ms (its summary sums every row)\n", lastPage);
            // Example: 30e6 bytes of growth over 100000 rows is 300 bytes per row.
            std::printf("memory: dataset %.0f bytes/row; prepared report %.1f bytes/row; together %.0f bytes/row (target < 300)\n",
                        double(rss1 - rss0) / double(rows), double(rss2 - rss1) / double(rows),
                        double(rss2 - rss0) / double(rows));
            results.push_back({c.name, p / b, (opened + p) / b});
            if (verify)
                verifyLines(r.templ(), ds);

            // The PDF comes only from the xsbb.chm case. With --only set to another template, no
            // PDF is written.
            if (!pdf.isEmpty() && c.name == QLatin1String("xsbb.chm")) {
                QString why;
                t0 = Clock::now();
                // Pages 1 to 20 of the last run's prepared report. Any failure text from writePdf
                // becomes the run's error.
                if (!writePdf(*prepared, pdf, 1, 20, &why))
                    throw std::runtime_error(why.toStdString());
                std::printf("pdf: first 20 pages to %s in %.0f ms\n", qPrintable(pdf), msSince(t0));
            }
        }
        std::printf("\nprepare / lean query (median of %d):", runs);
        for (const Result& res : results)
            std::printf("  %s %.2f", qPrintable(res.name), res.ratio);
        std::printf("\n(open + prepare) / lean query:     ");
        for (const Result& res : results)
            std::printf("  %s %.2f", qPrintable(res.name), res.withOpen);
        std::printf("\n");
        // The window and the lists it holds go away before the database is closed below.
        frame.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        status = 1;
    }
    // Runs even after a failure above. A failed close also makes the exit status 1.
    try {
        CloseDatabase();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        status = 1;
    }
    // Called on every path, after the database has been closed.
    FreeDataModule();
    return status;
}
