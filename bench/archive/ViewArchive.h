#pragma once

// The large archive the view benchmarks reload, and their common baseline.

#include "archive/GeneratedArchive.h"

#include "archive/CaptureArchive.h"

#include <benchmark/benchmark.h>

namespace orvanthelix::bench {

inline constexpr int kViewArchiveImages = 9500;
inline constexpr int kViewArchiveVideos = 500;
inline constexpr int kViewArchiveEntries = kViewArchiveImages + kViewArchiveVideos;

// Made once per benchmark program.
inline const GeneratedArchive& viewArchive()
{
    return generatedArchiveOnce(kViewArchiveImages, kViewArchiveVideos);
}

// The baseline: the listing alone, which every reload of a view makes once.
inline void listViewArchive(benchmark::State& state)
{
    CaptureArchive archive(viewArchive().root());
    for (auto _ : state) {
        const QList<CaptureArchiveEntry> entries = archive.entries();
        if (entries.size() != kViewArchiveEntries)
            state.SkipWithError("entries missing");
        benchmark::DoNotOptimize(entries.constData());
    }
}

} // namespace orvanthelix::bench
