#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace orvanthelix::bench {

// VmHWM or VmRSS of this process in KiB, from /proc/self/status; -1 when unknown.
inline long statusKiB(const char* field)
{
    long value = -1;
    if (FILE* file = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t length = std::strlen(field);
        while (std::fgets(line, sizeof line, file)) {
            if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
                std::sscanf(line + length + 1, "%ld", &value);
                break;
            }
        }
        std::fclose(file);
    }
    return value;
}

// Starts a new high-water mark at the present resident size.
inline void resetPeakMemory()
{
    if (FILE* file = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", file);
        std::fclose(file);
    }
}

// Starts a new high-water mark outside the measured time; gives the resident
// size it starts from, which peakGrowthSince reads the mark against.
inline long startPeakUntimed(benchmark::State& state)
{
    state.PauseTiming();
    resetPeakMemory();
    const long start = statusKiB("VmRSS");
    state.ResumeTiming();
    return start;
}

// How far the peak resident memory rose above start, in KiB.
inline long peakGrowthSince(long start)
{
    return statusKiB("VmHWM") - start;
}

// How far the peak resident memory rose, summed over the iterations, as a
// counter per iteration.
inline void reportPeakGrowth(benchmark::State& state, long summedKiB)
{
    state.counters["peakRssGrowthMiB"] =
        benchmark::Counter(double(summedKiB) / 1024.0, benchmark::Counter::kAvgIterations);
}

} // namespace orvanthelix::bench
