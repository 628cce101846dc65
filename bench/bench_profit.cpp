// bench_profit <folder> [--runs 1]
// Opens the income and expenses tab of a signed-in main window over
// <folder>/dbOffice.db (made by gen_shop) and runs its profit summary for all
// time, as 查询 does: the one-row statement over zjsz, ypRk and ypck with the
// goods' profit by the unit-cost rule, and the grid. Beside it, in the same run,
// a bare sum of both tables (and of zjsz), every row read once, and for scale
// the bare per-product sums of both tables.
#include "bench/barequery.h"
#include "bench/benchcommon.h"
#include "bench/benchframe.h"
#include "accounts/money/moneypage.h"
#include "db/dataconn.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/skincontrols.h"
#include "shell/shopmanage.h"

#include <sqlite3.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

using bench::Clock;
using bench::median;
using bench::msSince;

namespace {

// One statement, every row stepped and every cell read once.
double sumOf(sqlite3* db, const char* sql)
{
    return double(bench::bareLoop(db, sql));
}

double bareSums(sqlite3* db)
{
    return sumOf(db, "select sum(合计),sum(已付金额),sum(入库数量) from ypRk")
         + sumOf(db, "select sum(合计),sum(已付金额),sum(出库数量) from ypck")
         + sumOf(db, "select sum(金额) from zjsz");
}

// The per-product sums of both tables: the least the goods' profit must read.
double bareGrouped(sqlite3* db)
{
    return sumOf(db, "select sum(入库数量),sum(合计) from ypRk group by 商品大类,商品名称,商品规格,商品编码")
         + sumOf(db, "select sum(出库数量),sum(合计) from ypck group by 商品大类,商品名称,商品规格,商品编码");
}

}  // namespace

int main(int argc, char** argv)
{
    QString folder;
    int runs = 1;
    if (!bench::parseFolderAndRuns(argc, argv, "bench_profit", &folder, &runs))
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int status = 0;
    try {
        TFrm_shopmanage* frame = bench::openSignedInFrame(app, folder, {1366, 768});
        frame->run(Cmd::SBSZClick);
        app.processEvents();
        MoneyPage* page = frame->page<MoneyPage>();
        page->RB_SeltimeTypeLR->setItemIndex(4);  // 所有时间
        sqlite3* db = Frmdataconn->adoConn.handle();
        std::printf("%s\n", qPrintable(DatabaseFilePath()));

        bareSums(db);  // warms the file cache; not counted
        std::vector<double> bare, grouped, shown;
        for (int r = 0; r < runs; ++r) {
            auto t0 = Clock::now();
            bareSums(db);
            bare.push_back(msSince(t0));
            t0 = Clock::now();
            bareGrouped(db);
            grouped.push_back(msSince(t0));
            t0 = Clock::now();
            page->btncxszClick();
            app.processEvents();
            shown.push_back(msSince(t0));
        }
        const double b = median(bare), s = median(shown);
        std::printf("profit summary, all time: 商品利润 %s, 最终收益 %s\n",
                    qPrintable(page->ADOQLR.fieldByName(QStringLiteral("商品利润")).asString()),
                    qPrintable(page->ADOQLR.fieldByName(QStringLiteral("最终收益")).asString()));
        std::printf("  bare sums:      median %8.1f ms\n", b);
        std::printf("  bare per-product sums: median %8.1f ms\n", median(grouped));
        std::printf("  page summary:   median %8.1f ms\n", s);
        std::printf("  ratio page/bare: %.2f (target <= 3)\n", s / b);
        delete frame;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_profit: %s\n", e.what());
        status = 1;
    }
    try {
        CloseDatabase();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_profit: %s\n", e.what());
        status = 1;
    }
    FreeDataModule();
    return status;
}
