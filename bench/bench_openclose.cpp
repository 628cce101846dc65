// bench_openclose <folder> [<folder>...] [--runs 7]
// Times the start of the database as the sign-in window runs it (prepare the file,
// put the header back, open the connection) and its close (close the connection,
// put the marker back) on each folder's dbOffice.db (made by gen_shop), the folders
// taken in turn within each run.
#include "bench/benchcommon.h"
#include "db/dataconn.h"
#include "platform/os/paths.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

using bench::Clock;
using bench::median;
using bench::msSince;

namespace {

// One folder's results: its file size in megabytes of 1,000,000 bytes and the open and close time
// of each timed run.
struct Shop {
    QString folder;
    double megabytes = 0;
    std::vector<double> open, close;
};

// Each argument not starting with '-' becomes a folder made absolute; --runs must parse as an
// integer of at least 1; any other option, or --runs with no value, fails, and so does a command
// line with no folder.
bool parseArgs(int argc, char** argv, std::vector<Shop>* shops, int* runs)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            bool ok = false;
            *runs = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            if (!ok || *runs < 1)
                return false;
        } else if (argv[i][0] != '-') {
            Shop s;
            s.folder = QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
            shops->push_back(s);
        } else {
            return false;
        }
    }
    return !shops->empty();
}

// Only called with vectors filled by at least one run, as runs is at least 1.
double minimum(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<Shop> shops;
    int runs = 7;
    if (!parseArgs(argc, argv, &shops, &runs)) {
        std::fprintf(stderr, "usage: bench_openclose <folder> [<folder>...] [--runs 7]\n");
        return 2;
    }

    try {
        // Every folder is checked before anything is timed, so a missing file stops the run before
        // the first measurement.
        for (Shop& s : shops) {
            os::setProgramFolder(s.folder);
            if (!QFileInfo::exists(DatabaseFilePath()))
                throw std::runtime_error(qPrintable(DatabaseFilePath() + QStringLiteral(" does not exist")));
            s.megabytes = double(QFileInfo(DatabaseFilePath()).size()) / 1e6;
        }
        // One untimed round brings every file's first pages into the system's cache.
        for (int r = -1; r < runs; ++r) {
            for (Shop& s : shops) {
                os::setProgramFolder(s.folder);
                // A new data module per folder per round, freed after the close, so each open
                // starts from nothing kept from the last.
                CreateDataModule();
                auto t0 = Clock::now();
                // The open time covers preparing the file as well as opening the connection.
                PrepareDatabaseFile();
                OpenDatabase();
                const double open = msSince(t0);
                t0 = Clock::now();
                CloseDatabase();
                const double close = msSince(t0);
                FreeDataModule();
                // Round -1 is the untimed warm-up; only rounds 0 and up are kept.
                if (r >= 0) {
                    s.open.push_back(open);
                    s.close.push_back(close);
                }
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_openclose: %s\n", e.what());
        return 1;
    }

    std::printf("runs: %d (target: open and close each under 20 ms, largest/smallest under 1.5)\n", runs);
    std::printf("%9s  %22s  %22s\n", "file", "open: median / min", "close: median / min");
    for (const Shop& s : shops)
        std::printf("%6.1f MB  %9.2f / %6.2f ms  %9.2f / %6.2f ms   %s\n", s.megabytes, median(s.open),
                    minimum(s.open), median(s.close), minimum(s.close), qPrintable(s.folder));
    if (shops.size() > 1) {
        // Picks the smallest and largest file by size; with equal sizes the first folder is the
        // smallest and the last the largest.
        const auto bySize = std::minmax_element(shops.begin(), shops.end(), [](const Shop& a, const Shop& b) {
            return a.megabytes < b.megabytes;
        });
        const Shop& small = *bySize.first;
        const Shop& large = *bySize.second;
        // With median opens of 8 ms for the largest file and 5 ms for the smallest, the ratio is
        // 1.60, over the 1.5 target.
        std::printf("largest/smallest (medians): open %.2f  close %.2f\n", median(large.open) / median(small.open),
                    median(large.close) / median(small.close));
    }
    return 0;
}
