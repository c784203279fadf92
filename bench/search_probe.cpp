// The search alone, in the home $HOME points at: prints the median
// milliseconds of RUNS searches, and the bytes the first one read from
// files (the process's read count before and after, from /proc/self/io).
// With VELINFO_BENCH_EXPECT_GAME=1 it ends with status 3 when the search
// finds nothing, with =0 when it finds something: a figure is printed only
// for a search that found what the home holds.
// Usage: search_probe RUNS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "game/game_location.h"

namespace {

long long BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value)
        if (name == "rchar:")
            return value;
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    std::vector<double> ms;
    long long bytes = 0;
    for (int run = 0; run < runs; ++run) {
        const long long before = BytesRead();
        const auto start = std::chrono::steady_clock::now();
        const bool found = velinfo::FindGameLocation().has_value();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (run == 0)
            bytes = BytesRead() - before;
        if (const char* expect = std::getenv("VELINFO_BENCH_EXPECT_GAME"); expect && found != (expect[0] == '1'))
            return 3;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%.3f %lld\n", ms[ms.size() / 2], bytes);
    return 0;
}
