// bench_customerprofit <folder> [--runs 1]
// Opens the customer profit tab of a signed-in main window over <folder>/dbOffice.db
// (made by gen_shop) and runs its all-time shortcut: the master statement (every
// customer with quantity, amount, sales cost and profit over the unit-cost rule),
// the detail statement (every sales row with its cost) and both grids. Beside it,
// in the same run, a bare per-customer sum of the sales (every row stepped), and
// the shortcut's parts through SQLite alone: the unit costs, the master and the
// detail statement.
#include "bench/barequery.h"
#include "bench/benchcommon.h"
#include "bench/benchframe.h"
#include "accounts/profit/profitpage.h"
#include "db/dataconn.h"
#include "platform/forms/datagrid.h"
#include "platform/jet/jet.h"
#include "query/profitsql.h"
#include "shell/shopmanage.h"

#include <sqlite3.h>

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

using bench::Clock;
using bench::median;
using bench::msSince;

namespace {

// The first row where a loaded list and a statement's rows differ (-1 when
// they agree): keys, texts, types and row count exactly; reals within 1e-9 of
// their size (of 1 below 1) and equal at two decimals, as the grid shows money
// (the list adds its sums with compensation, SQLite in its own way).
long long firstDifference(const jet::Dataset& list, jet::Connection& conn, const query::SqlPart& q)
{
    jet::Dataset want(&conn);
    want.setSql(q.sql, q.params);
    want.open();
    const int rows = std::min(list.rawCount(), want.rawCount());
    if (list.fieldCount() != want.fieldCount())
        return 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < want.fieldCount(); ++c) {
            const jet::Dataset::RawCell a = list.rawCell(r, c), b = want.rawCell(r, c);
            if (a.type != b.type || a.i != b.i || a.bytes != b.bytes)
                return r;
            if (a.type != jet::Dataset::RawCell::Float)
                continue;
            if (std::fabs(a.d - b.d) > 1e-9 * std::max({1.0, std::fabs(a.d), std::fabs(b.d)})
                || jet::jetFormat(a.d, QStringLiteral("#0.##")) != jet::jetFormat(b.d, QStringLiteral("#0.##")))
                return r;
        }
    return list.rawCount() == want.rawCount() ? -1 : rows;
}

}  // namespace

int main(int argc, char** argv)
{
    QString folder;
    int runs = 1;
    if (!bench::parseFolderAndRuns(argc, argv, "bench_customerprofit", &folder, &runs))
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int status = 0;
    try {
        TFrm_shopmanage* frame = bench::openSignedInFrame(app, folder, {1366, 768});
        sqlite3* db = Frmdataconn->adoConn.handle();
        std::printf("%s\n", qPrintable(DatabaseFilePath()));

        // The entry runs this month's profit (not timed) and warms the file cache.
        frame->run(Cmd::MenuKHLRClick);
        app.processEvents();
        auto* page = frame->findChild<CustomerProfitPage*>();
        const query::SqlPart bareSql(
            QStringLiteral("select 客户, sum(出库数量), sum(合计) from ypck group by 客户"));
        bench::bareLoop(db, bareSql);

        query::ProfitFilters all;
        all.allPeople = true;
        const query::ProfitQuery q = query::ProfitQuerySql(query::ProfitBy::Customer, {}, all);
        jet::Connection& conn = Frmdataconn->adoConn;

        std::vector<double> bare, costs, master, detail, shortcut;
        long long bareRows = 0, masterRows = 0, detailRows = 0;
        for (int r = 0; r < runs; ++r) {
            auto t0 = Clock::now();
            bareRows = bench::bareLoop(db, bareSql);
            bare.push_back(msSince(t0));
            // The shortcut's parts one by one, through SQLite alone.
            t0 = Clock::now();
            conn.execute(q.drop);
            conn.execute(q.create);
            conn.execute(q.fill.sql, q.fill.params);
            costs.push_back(msSince(t0));
            t0 = Clock::now();
            masterRows = bench::bareLoop(db, q.master);
            master.push_back(msSince(t0));
            t0 = Clock::now();
            detailRows = bench::bareLoop(db, q.detail);
            detail.push_back(msSince(t0));
            conn.execute(q.drop);
            t0 = Clock::now();
            page->BTQBKHLRClick();
            app.processEvents();
            shortcut.push_back(msSince(t0));
        }
        // The tab's lists against the two statements, cell for cell (not timed).
        conn.execute(q.drop);
        conn.execute(q.create);
        conn.execute(q.fill.sql, q.fill.params);
        const long long masterDiff = firstDifference(page->master, conn, q.master);
        const long long detailDiff = firstDifference(page->detail, conn, q.detail);
        conn.execute(q.drop);
        const double b = median(bare), s = median(shortcut);
        std::printf("customer profit, all time: %d customers, %d sales rows, profit footer %s\n",
                    page->master.recordCount(), page->detail.rawCount(), qPrintable(page->masterGrid->footerText(4)));
        std::printf("  bare per-customer sum:          %8.1f ms (%lld rows)\n", b, bareRows);
        std::printf("  unit costs, once per query:     %8.1f ms\n", median(costs));
        std::printf("  master statement over them:     %8.1f ms (%lld rows)\n", median(master), masterRows);
        std::printf("  costs + master, ratio to bare:  %.2f\n", (median(costs) + median(master)) / b);
        std::printf("  detail statement over them:     %8.1f ms (%lld rows)\n", median(detail), detailRows);
        std::printf("  shortcut (both tables, grids):  %8.1f ms  ratio %.2f (target <= 3)\n", s, s / b);
        auto said = [](long long diff) {
            return diff < 0 ? QStringLiteral("the same (sums within 1e-9)") : QStringLiteral("DIFFERENT from row %1").arg(diff);
        };
        std::printf("  tab's lists against the statements: master %s, detail %s\n", qPrintable(said(masterDiff)),
                    qPrintable(said(detailDiff)));
        delete frame;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_customerprofit: %s\n", e.what());
        status = 1;
    }
    FreeDataModule();
    return status;
}
