#pragma once

#include <cstdlib>
#include <ctime>

// Milliseconds since the launcher started this process, by its clock in
// VELINFO_BENCH_T0_NS (CLOCK_MONOTONIC, nanoseconds).
inline double MsSinceLaunch()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* t0 = std::getenv("VELINFO_BENCH_T0_NS");
    const double launched = t0 ? std::atof(t0) : 0;
    return (now.tv_sec * 1e9 + now.tv_nsec - launched) / 1e6;
}
