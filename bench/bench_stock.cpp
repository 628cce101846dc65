// bench_stock <folder> [--runs 5]
// Opens the stock page of a signed-in main window over <folder>/dbOffice.db (made
// by gen_shop) and runs its query, as 查询(F5) with an empty panel does, in the
// stock view and in the product profit view, for all time and for this month:
// the statement, the grid's model reset, titles, footers and layout. Beside each,
// in the same run, a bare per-product sum of both tables (ypRk and ypck grouped by
// the product key, every row stepped).
#include "bench/barequery.h"
#include "bench/benchcommon.h"
#include "bench/benchframe.h"
#include "accounts/stockpage.h"
#include "db/dataconn.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/skincontrols.h"
#include "shell/shopmanage.h"

#include <sqlite3.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

using bench::Clock;
using bench::median;
using bench::msSince;

namespace {

// One statement, every row stepped and every cell read once.
long long stepAll(sqlite3* db, const char* sql)
{
    return bench::bareLoop(db, sql);
}

// The per-product sums of purchases and of sales, without anything else.
long long bareAggregation(sqlite3* db)
{
    return stepAll(db, "select 商品大类,商品名称,商品规格,商品编码,sum(入库数量),sum(合计) from ypRk "
                       "group by 商品大类,商品名称,商品规格,商品编码")
         + stepAll(db, "select 商品大类,商品名称,商品规格,商品编码,sum(出库数量),sum(合计) from ypck "
                       "group by 商品大类,商品名称,商品规格,商品编码");
}

}  // namespace

int main(int argc, char** argv)
{
    QString folder;
    int runs = 5;
    if (!bench::parseFolderAndRuns(argc, argv, "bench_stock", &folder, &runs))
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int status = 0;
    try {
        TFrm_shopmanage* frame = bench::openSignedInFrame(app, folder, {1280, 800});
        StockPage* page = frame->page<StockPage>();
        sqlite3* db = Frmdataconn->adoConn.handle();
        std::printf("%s\n", qPrintable(DatabaseFilePath()));

        struct Case {
            const char* name;
            std::function<void()> enter;  // the view's entry (not timed)
            int periodKind;
        };
        const Case cases[] = {
            {"stock view, all time", [frame] { frame->run(Cmd::SBKCCKClick); }, 4},
            {"stock view, this month", [frame] { frame->run(Cmd::SBKCCKClick); }, 1},
            {"product profit, all time", [frame] { frame->run(Cmd::SBKCLRClick); }, 4},
            {"product profit, this month", [frame] { frame->run(Cmd::SBKCLRClick); }, 1},
        };
        bareAggregation(db);  // warms the file cache; not counted
        for (const Case& c : cases) {
            c.enter();
            page->RB_SeltimeTypeXstj->setItemIndex(c.periodKind);
            std::vector<double> bare, shown;
            long long bareRows = 0;
            for (int r = 0; r < runs; ++r) {
                auto t0 = Clock::now();
                bareRows = bareAggregation(db);
                bare.push_back(msSince(t0));
                t0 = Clock::now();
                page->ButXstjFindClick();
                app.processEvents();
                shown.push_back(msSince(t0));
            }
            const double b = median(bare), s = median(shown);
            std::printf("%-28s products %5d (bare rows %lld), footer 当前库存数 %s\n", c.name,
                        frame->lists().ADOQkc.recordCount(), bareRows,
                        qPrintable(page->DBGridEh3->footerText(17)));
            std::printf("  bare aggregation: median %8.1f ms  min %8.1f ms\n", b, *std::min_element(bare.begin(), bare.end()));
            std::printf("  page query:       median %8.1f ms  min %8.1f ms\n", s, *std::min_element(shown.begin(), shown.end()));
            std::printf("  ratio page/bare: %.2f (target <= %s)\n", s / b, c.periodKind == 4 ? "1.5" : "2");
        }
        delete frame;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_stock: %s\n", e.what());
        status = 1;
    }
    try {
        CloseDatabase();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_stock: %s\n", e.what());
        status = 1;
    }
    FreeDataModule();
    return status;
}
