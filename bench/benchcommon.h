// What every benchmark program shares: the clock, the median and the arguments
// "<folder> [--runs N]".
#pragma once

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The CPU time the process has used, in ms: on a shared, busy machine it moves
// less than the wall clock does.
inline double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when absent.
inline double statusBytes(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(f, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
            return std::stod(line.substr(n + 1)) * 1024.0;
    return 0;
}

// Starts the peak resident size (VmHWM) again from the current one.
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Call before a bare loop steps its statement, as the program's own statements
// do: Qt's string code run just before (a page's model, titles, footers) may
// leave the upper halves of the AVX registers dirty, which slows every SSE
// instruction in SQLite and would make the reference loop look slower than it is.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx"))) inline void zeroUpper()
{
    _mm256_zeroupper();
}
inline void clearUpperVectorState()
{
    if (__builtin_cpu_supports("avx"))
        zeroUpper();
}
#else
inline void clearUpperVectorState() {}
#endif

// Reads "<folder> [--runs N]"; false (after printing the usage) on anything else.
inline bool parseFolderAndRuns(int argc, char** argv, const char* program, QString* folder, int* runs)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            bool ok = false;
            *runs = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            if (!ok || *runs < 1) {
                folder->clear();
                break;
            }
        } else if (argv[i][0] != '-' && folder->isEmpty()) {
            *folder = QString::fromLocal8Bit(argv[i]);
        } else {
            folder->clear();
            break;
        }
    }
    if (folder->isEmpty()) {
        std::fprintf(stderr, "usage: %s <folder> [--runs 5]\n", program);
        return false;
    }
    return true;
}

}  // namespace bench
