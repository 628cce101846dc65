// bench_load <folder> [--runs 5]
// Loads the sales list's all-time statement from <folder>/dbOffice.db twice per run:
// with a bare SQLite loop and with jet::Dataset, and the memory a loaded row takes.
#include "bench/barequery.h"
#include "bench/benchcommon.h"
#include "db/dataconn.h"
#include "platform/os/paths.h"

#include <sqlite3.h>

#include <QFileInfo>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

using bench::Clock;
using bench::median;
using bench::msSince;

namespace {

// Every column of every sale, newest first; the same text drives the bare loop and each dataset.
const char* const kSql = "select * from ypck order by ID desc";

}  // namespace

int main(int argc, char** argv)
{
    QString folder;
    int runs = 5;
    // On a bad command line this returns 2 without opening anything.
    if (!bench::parseFolderAndRuns(argc, argv, "bench_load", &folder, &runs))
        return 2;

    int status = 0;
    try {
        os::setProgramFolder(QFileInfo(folder).absoluteFilePath());
        CreateDataModule();
        OpenDatabase();
        jet::Connection& conn = Frmdataconn->adoConn;
        std::printf("%s\nstatement: %s\n", qPrintable(DatabaseFilePath()), kSql);

        // Brings the file into the system's cache; not counted.
        auto t0 = Clock::now();
        // Its row count is the reference the kept dataset must match.
        const long long warmRows = bench::bareLoop(conn.handle(), kSql);
        std::printf("warm-up bare loop: %lld rows, %.0f ms\n", warmRows, msSince(t0));

        // Memory first, while the heap holds nothing freed that open() could reuse.
        malloc_trim(0);
        // RSS is read before and after the first open only, with the dataset kept, so the
        // difference is what its loaded rows hold.
        const double before = bench::statusBytes("VmRSS");
        auto kept = std::make_unique<jet::Dataset>(&conn);
        kept->setSql(QString::fromUtf8(kSql));
        t0 = Clock::now();
        kept->open();
        const double firstOpen = msSince(t0);
        const double after = bench::statusBytes("VmRSS");
        const int keptRows = kept->recordCount();
        // A dataset that loaded a different number of rows than the bare loop stepped fails the
        // run.
        if (keptRows != warmRows) throw std::runtime_error("the dataset and the bare loop disagree on the row count");
        std::printf("first dataset open: %d rows, %.0f ms\n", keptRows, firstOpen);

        std::vector<double> bare, dataset;
        // Adds each run's row counts from both loaders and is printed in hex; 5 runs of 1000 rows
        // give 10000, printed as 2710.
        uint64_t check = 0;
        for (int r = 0; r < runs; ++r) {
            t0 = Clock::now();
            check += uint64_t(bench::bareLoop(conn.handle(), kSql));
            bare.push_back(msSince(t0));

            // A fresh dataset each run, destroyed at the end of the iteration; its time includes
            // setSql and recordCount besides open.
            jet::Dataset ds(&conn);
            t0 = Clock::now();
            ds.setSql(QString::fromUtf8(kSql));
            ds.open();
            const int n = ds.recordCount();
            dataset.push_back(msSince(t0));
            check += uint64_t(n);
        }

        const double bareMed = median(bare), dsMed = median(dataset);
        // runs is at least 1, so both vectors are not empty here.
        const double bareMin = *std::min_element(bare.begin(), bare.end());
        const double dsMin = *std::min_element(dataset.begin(), dataset.end());
        std::printf("runs: %d (checksum %llx)\n", runs, static_cast<unsigned long long>(check));
        std::printf("bare loop:  min %8.1f ms  median %8.1f ms\n", bareMin, bareMed);
        std::printf("jet dataset: min %8.1f ms  median %8.1f ms\n", dsMin, dsMed);
        std::printf("ratio dataset/bare: median %.2f  min %.2f  (target <= 1.5)\n", dsMed / bareMed, dsMin / bareMin);
        // Zero rows gives 0 rather than a division by zero.
        const double perRow = keptRows ? double(after - before) / keptRows : 0.0;
        std::printf("memory: RSS %.1f MB -> %.1f MB, +%.1f MB for %d rows = %.0f bytes per row (target < 1024)\n",
                    double(before) / 1e6, double(after) / 1e6, double(after - before) / 1e6, keptRows, perRow);
        // The kept dataset is released before CloseDatabase runs below.
        kept.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_load: %s\n", e.what());
        status = 1;
    }
    // Closed in its own try so it still runs after a failure above; a failure here also sets the
    // exit status.
    try {
        CloseDatabase();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_load: %s\n", e.what());
        status = 1;
    }
    FreeDataModule();
    return status;
}
