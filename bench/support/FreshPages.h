#pragma once

// Showing a window costs mostly its backing store's pages: pages the system
// hands out fresh (as an X11 shared-memory backing store's are) are faulted
// in on first touch, which can cost more than all the painting, while memory
// the allocator reuses costs only the painting. Left to itself the allocator
// picks either from its history, so benchmarks of showing fix it.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace orvanthelix::bench {

// Fresh: every buffer above 1 MiB is mapped anew and given back when freed.
// Reused: buffers up to the allocator's limit of 32 MiB (above a 4K screen's
// 33,177,600 bytes) come from the heap, which is never trimmed.
inline void supplyPages(bool fresh)
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, fresh ? 1 << 20 : 32 << 20);
    mallopt(M_TRIM_THRESHOLD, fresh ? 1 << 20 : 1 << 30);
#endif
}

// Gives the pages of what the heap holds free back to the system: the heap
// hands out a free chunk of the right size before it maps anything, and
// with its pages gone that chunk is faulted in afresh too.
inline void releaseFreePages()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

inline long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Runs show (which puts windows on screen and takes them down again) once
// per iteration with the pages chosen by the benchmark's argument, and
// reports the page faults per iteration.
template <typename Show>
void measureShowing(benchmark::State& state, Show show)
{
    const bool fresh = state.range(0) != 0;
    supplyPages(fresh);
    show(); // the heap settles
    long faults = 0;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            releaseFreePages();
            state.ResumeTiming();
        }
        const long before = pageFaults();
        show();
        faults += pageFaults() - before;
    }
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}

} // namespace orvanthelix::bench
