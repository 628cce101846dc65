// bench_report <folder> [--pdf FILE]
// The all-time sales report of the shop in <folder>/dbOffice.db (made by gen_shop):
// the sales page's all-time list statement (as 全部记录(F6) keeps it), its rows
// loaded into a dataset and the report prepared into pages with the page count
// known; beside it the bare SQLite loop over the same statement. One run.
// --pdf FILE writes the first 20 pages.
#include "bench/barequery.h"
#include "bench/benchcommon.h"
#include "db/dataconn.h"
#include "platform/os/paths.h"
#include "platform/report/paint.h"
#include "platform/report/report.h"
#include "shell/shopmanage.h"
#include "trade/salespage.h"

#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

using bench::Clock;
using bench::msSince;
using namespace report;

namespace {

long long residentBytes()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long long size = 0, resident = -1;
    if (std::fscanf(f, "%lld %lld", &size, &resident) != 2) resident = -1;
    std::fclose(f);
    return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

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
    const Col cols[] = {{"出货日期", "出货日期", 33, false}, {"客户", "客户", 28, false},
                        {"商品大类", "商品大类", 28, false}, {"商品名称", "商品名称", 33, false},
                        {"商品规格", "商品规格", 28, false}, {"出货数量", "出货数量", 20, true},
                        {"出货单价", "出货单价", 20, true},  {"合计", "合计", 24, true},
                        {"出货人", "出货人", 20, false},     {"欠款金额", "欠款金额", 23, true}};
    Band title;
    title.type = BandType::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    title.height = 16;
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
    double x = 0;
    int n = 1;
    for (const Col& c : cols) {
        ReportObject h = memo(QStringLiteral("Memo%1").arg(n++), QString::fromUtf8(c.title), x, 0, c.width, 7, true);
        h.font.bold = true;
        h.hAlign = HAlign::Center;
        header.objects.push_back(h);
        ReportObject v = memo(QStringLiteral("Memo%1").arg(n++), QStringLiteral("[RMDBDataSet1.\"%1\"]").arg(QString::fromUtf8(c.field)),
                              x, 0, c.width, 6, true);
        if (c.number) {
            v.hAlign = HAlign::Right;
            if (std::strcmp(c.field, "出货数量") != 0)
                v.displayFormat = QStringLiteral("0.00");
        }
        data.objects.push_back(v);
        if (c.number) {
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
    ReportObject page = memo(QStringLiteral("mPage"), QStringLiteral("第[Page#]页/共[TotalPages]页"), 0, 1, 277, 6, false);
    page.hAlign = HAlign::Center;
    footer.objects.push_back(page);
    footer.objects.push_back(memo(QStringLiteral("mDate"), QStringLiteral("打印日期：[Date]"), 0, 1, 60, 6, false));
    footer.objects.push_back(memo(QStringLiteral("mPageSum"), QStringLiteral("本页合计：[Sum(RMDBDataSet1.\"合计\")]"), 200, 1, 77, 6, false));
    footer.objects.back().displayFormat = QStringLiteral("0.00");
    t.bands.push_back(header);
    t.bands.push_back(data);
    t.bands.push_back(summary);
    t.bands.push_back(footer);
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    QString folder, pdf;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pdf") == 0 && i + 1 < argc)
            pdf = QString::fromLocal8Bit(argv[++i]);
        else if (argv[i][0] != '-' && folder.isEmpty())
            folder = QString::fromLocal8Bit(argv[i]);
        else
            folder.clear();
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: bench_report <folder> [--pdf FILE]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int status = 0;
    try {
        os::setProgramFolder(QFileInfo(folder).absoluteFilePath());
        CreateDataModule();
        OpenDatabase();
        // The statement exactly as the sales page keeps it after 全部记录(F6). The
        // page stays open, so the memory its list frees is not reused below.
        auto frame = std::make_unique<TFrm_shopmanage>(QStringLiteral("超级用户"));
        frame->show();
        app.processEvents();
        frame->ActivatePage(frame->spSkinTabSheet2);
        app.processEvents();
        frame->page<SalesPage>()->But_findallClick();
        const query::SqlPart statement = frame->lists().xslistsql;
        sqlite3* db = Frmdataconn->adoConn.handle();
        std::printf("%s\nstatement: %s\n", qPrintable(DatabaseFilePath()), qPrintable(statement.sql));
        bench::bareLoop(db, statement);  // warms the file cache; not counted

        auto t0 = Clock::now();
        const long long rows = bench::bareLoop(db, statement);
        const double bare = msSince(t0);

        malloc_trim(0);
        const long long rss0 = residentBytes();
        jet::Dataset ds(&Frmdataconn->adoConn);
        ds.setSql(statement.sql, statement.params);
        t0 = Clock::now();
        ds.open();
        const double opened = msSince(t0);
        const long long rss1 = residentBytes();
        if (ds.recordCount() != rows)
            throw std::runtime_error("the dataset and the bare loop disagree on the row count");

        Report r;
        r.templ() = salesTemplate();
        r.bind(QStringLiteral("RMDBDataSet1"), &ds);
        t0 = Clock::now();
        std::unique_ptr<PreparedReport> prepared = r.prepare();
        const double prepare = msSince(t0);
        if (!prepared)
            throw std::runtime_error(r.errorString().toStdString());
        const long long rss2 = residentBytes();

        t0 = Clock::now();
        const Page& first = prepared->page(0);
        const double firstPage = msSince(t0);
        const int pages = prepared->pageCount();
        t0 = Clock::now();
        const Page& last = prepared->page(pages - 1);
        const double lastPage = msSince(t0);

        std::printf("rows: %lld, pages: %d (%zu items on page 1)\n", rows, pages, first.items.size());
        if (const PageItem* total = last.find(QStringLiteral("Memo32")))
            std::printf("last page: %s\n", qPrintable(total->text));
        std::printf("bare query:                 %8.1f ms\n", bare);
        std::printf("dataset open:               %8.1f ms\n", opened);
        std::printf("prepare (page count known): %8.1f ms\n", prepare);
        std::printf("open + prepare:             %8.1f ms  ratio to bare %.2f (target <= 4)\n", opened + prepare,
                    (opened + prepare) / bare);
        std::printf("prepare alone:              ratio to bare %.2f\n", prepare / bare);
        std::printf("first page laid out:        %8.1f ms\n", firstPage);
        std::printf("last page laid out:         %8.1f ms (its summary sums every row)\n", lastPage);
        std::printf("memory: dataset %.0f bytes/row; prepared report %.1f bytes/row; together %.0f bytes/row (target < 300)\n",
                    double(rss1 - rss0) / double(rows), double(rss2 - rss1) / double(rows),
                    double(rss2 - rss0) / double(rows));

        if (!pdf.isEmpty()) {
            QString why;
            t0 = Clock::now();
            if (!writePdf(*prepared, pdf, 1, 20, &why))
                throw std::runtime_error(why.toStdString());
            std::printf("pdf: first 20 pages to %s in %.0f ms\n", qPrintable(pdf), msSince(t0));
        }
        frame.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        status = 1;
    }
    try {
        CloseDatabase();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        status = 1;
    }
    FreeDataModule();
    return status;
}
