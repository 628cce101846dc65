// bench_saleslist <folder> [--runs 5]
// Opens the sales page of a signed-in main window over <folder>/dbOffice.db (made
// by gen_shop) and loads the sales list for all time, as 全部记录(F6) does: the
// statement, the grid's model reset, the layout and the footers. Beside it, the
// same statement with its bound values through a bare SQLite loop, in the same run.
#include "bench/barequery.h"
#include "bench/benchcommon.h"
#include "bench/benchframe.h"
#include "db/dataconn.h"
#include "platform/forms/datagrid.h"
#include "shell/shopmanage.h"
#include "trade/salespage.h"

#include <sqlite3.h>

#include <QApplication>
#include <QGroupBox>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

using bench::Clock;
using bench::median;
using bench::msSince;


int main(int argc, char** argv)
{
    QString folder;
    int runs = 5;
    if (!bench::parseFolderAndRuns(argc, argv, "bench_saleslist", &folder, &runs))
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int status = 0;
    try {
        // The first page shown loads the purchase list.
        TFrm_shopmanage* frame = bench::openSignedInFrame(app, folder, {1280, 800});
        SalesPage* page = frame->page<SalesPage>();
        frame->ActivatePage(frame->spSkinTabSheet2);  // warms the file cache; not counted
        app.processEvents();
        const query::SqlPart statement = frame->lists().xslistsql;
        std::printf("%s\nstatement: %s\n", qPrintable(DatabaseFilePath()), qPrintable(statement.sql));

        std::vector<double> bare, shown, painted, scrolled;
        long long bareRows = 0;
        for (int r = 0; r < runs; ++r) {
            auto t0 = Clock::now();
            bareRows = bench::bareLoop(Frmdataconn->adoConn.handle(), statement);
            bare.push_back(msSince(t0));

            t0 = Clock::now();
            page->But_findallClick();
            shown.push_back(msSince(t0));
            t0 = Clock::now();
            page->DBGridEh2->viewport()->repaint();
            painted.push_back(msSince(t0));
            // Responsiveness: a jump to the end of the list and its repaint.
            t0 = Clock::now();
            page->DBGridEh2->verticalScrollBar()->setValue(page->DBGridEh2->verticalScrollBar()->maximum());
            page->DBGridEh2->viewport()->repaint();
            scrolled.push_back(msSince(t0));
        }
        const int listed = frame->lists().ADOQ.recordCount();
        if (listed != bareRows)
            throw std::runtime_error("the list and the bare loop disagree on the row count");
        const double b = median(bare), s = median(shown);
        std::printf("rows: %d, runs: %d, caption: %s, footer of 合计: %s\n", listed, runs,
                    qPrintable(page->GPXS->title()), qPrintable(page->DBGridEh2->footerText(8)));
        std::printf("bare query:          median %8.1f ms  min %8.1f ms\n", b, *std::min_element(bare.begin(), bare.end()));
        std::printf("list shown (F6):     median %8.1f ms  min %8.1f ms\n", s, *std::min_element(shown.begin(), shown.end()));
        std::printf("first paint:         median %8.1f ms\n", median(painted));
        std::printf("jump to end + paint: median %8.1f ms\n", median(scrolled));
        std::printf("ratio shown/bare: %.2f (target <= 2)\n", s / b);
        delete frame;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_saleslist: %s\n", e.what());
        status = 1;
    }
    try {
        CloseDatabase();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_saleslist: %s\n", e.what());
        status = 1;
    }
    FreeDataModule();
    return status;
}
