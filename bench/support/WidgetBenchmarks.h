#pragma once

// The main of a benchmark of widgets. Benchmarks that include this link
// Qt6::Widgets.

#include "support/BenchmarkRatios.h"
#include "support/PrivateSettings.h"

#include <QApplication>

#include <functional>
#include <vector>

namespace orvanthelix::bench {

// Offscreen unless a platform was chosen, an application, settings of the
// run's own; prepare runs once both exist; then the benchmarks and their
// ratios.
inline int runWidgetBenchmarks(
    int argc, char** argv, const std::vector<Ratio>& ratios, const std::function<void()>& prepare = {})
{
    defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    const PrivateSettings settings;
    if (prepare)
        prepare();
    runBenchmarksWithRatios(argc, argv, ratios);
    return 0;
}

} // namespace orvanthelix::bench
