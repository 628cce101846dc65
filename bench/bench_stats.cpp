// bench_stats <folder> [--runs 1]
// Opens the statistics tabs of a signed-in main window over <folder>/dbOffice.db
// (made by gen_shop) and runs the monthly statistic of last year and the customer
// statistic of all time, as their combos do: the statement, the list, its footers
// and the chart's points. Beside each, in the same run, a bare GROUP BY of the same
// rows (every row stepped).
#include "bench/barequery.h"
#include "bench/benchcommon.h"
#include "bench/benchframe.h"
#include "accounts/stats/amountpages.h"
#include "accounts/stats/sharepages.h"
#include "db/dataconn.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/skincontrols.h"
#include "shell/shopmanage.h"

#include <sqlite3.h>

#include <QApplication>
#include <QDate>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

using bench::Clock;
using bench::median;
using bench::msSince;

namespace {

// One statement with an optional integer value, every row stepped and every
// cell read once.
long long stepAll(sqlite3* db, const char* sql, int value = 0)
{
    sqlite3_stmt* st = bench::prepareBare(db, sql);
    if (sqlite3_bind_parameter_count(st) > 0)
        sqlite3_bind_int(st, 1, value);
    return bench::stepEveryCell(db, st);
}

void report(const char* name, const std::vector<double>& bare, const std::vector<double>& shown, long long bareRows,
            int rows, const QString& footer)
{
    const double b = median(bare), s = median(shown);
    std::printf("%-32s rows %5d (bare rows %lld), footer %s\n", name, rows, bareRows, qPrintable(footer));
    std::printf("  bare GROUP BY:   median %8.1f ms  min %8.1f ms\n", b, *std::min_element(bare.begin(), bare.end()));
    std::printf("  statistic:       median %8.1f ms  min %8.1f ms\n", s, *std::min_element(shown.begin(), shown.end()));
    std::printf("  ratio statistic/bare: %.2f (target <= 2)\n", s / b);
}

}  // namespace

int main(int argc, char** argv)
{
    QString folder;
    int runs = 1;
    if (!bench::parseFolderAndRuns(argc, argv, "bench_stats", &folder, &runs))
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int status = 0;
    try {
        TFrm_shopmanage* frame = bench::openSignedInFrame(app, folder, {1366, 768});
        sqlite3* db = Frmdataconn->adoConn.handle();
        std::printf("%s\n", qPrintable(DatabaseFilePath()));
        const int year = QDate::currentDate().year() - 1;

        // The entries fill the year lists and run this year's statistics (not timed).
        frame->run(Cmd::N1Click);
        frame->run(Cmd::NKHXSTJClick);
        app.processEvents();
        auto* month = frame->page<MonthSalesPage>();
        auto* customer = frame->page<CustomerSalesPage>();
        stepAll(db, "select count(*), sum(合计) from ypck");  // warms the file cache; not counted

        {
            frame->run(Cmd::N1Click);
            month->Com_year->setText(QString::number(year));
            app.processEvents();
            std::vector<double> bare, shown;
            long long bareRows = 0;
            for (int r = 0; r < runs; ++r) {
                auto t0 = Clock::now();
                bareRows = stepAll(db,
                                   "select month(出库日期), sum(合计) from ypck where year(出库日期)=? "
                                   "group by month(出库日期)",
                                   year);
                bare.push_back(msSince(t0));
                t0 = Clock::now();
                month->Com_yearChange();
                month->Chart1->sync();
                shown.push_back(msSince(t0));
            }
            report(qPrintable(QStringLiteral("monthly statistic, %1").arg(year)), bare, shown, bareRows,
                   frame->lists().ADOQ.recordCount(), month->DBGridEh9->footerText(1));
        }
        {
            frame->run(Cmd::NKHXSTJClick);
            customer->comkhtjyear->setText(QStringLiteral("所有年"));
            app.processEvents();
            std::vector<double> bare, shown;
            long long bareRows = 0;
            for (int r = 0; r < runs; ++r) {
                auto t0 = Clock::now();
                bareRows = stepAll(db, "select 客户, sum(合计) from ypck group by 客户");
                bare.push_back(msSince(t0));
                t0 = Clock::now();
                customer->comkhtjyearChange();
                customer->Chart3->sync();
                shown.push_back(msSince(t0));
            }
            report("customer statistic, all time", bare, shown, bareRows, frame->lists().ADOQ.recordCount(),
                   customer->DBGridEh10->footerText(1));
        }
        delete frame;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_stats: %s\n", e.what());
        status = 1;
    }
    try {
        CloseDatabase();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_stats: %s\n", e.what());
        status = 1;
    }
    FreeDataModule();
    return status;
}
