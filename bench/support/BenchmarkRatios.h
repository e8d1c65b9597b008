#pragma once

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The build this benchmark was compiled in, set by bench/support/CMakeLists.txt.
#ifndef ORVANTHELIX_BENCH_BUILD_TYPE
#define ORVANTHELIX_BENCH_BUILD_TYPE "unknown"
#endif
#ifndef ORVANTHELIX_BENCH_CXX_FLAGS
#define ORVANTHELIX_BENCH_CXX_FLAGS "unknown"
#endif
#ifndef ORVANTHELIX_BENCH_COMPILER
#define ORVANTHELIX_BENCH_COMPILER "unknown"
#endif

namespace orvanthelix::bench {

// One figure that is only meaningful against another benchmark of the same run.
struct Ratio {
    std::string label;
    std::string numerator;   // full benchmark names
    std::string denominator;
    double denominatorScale = 1; // e.g. the pixel ratio, for a cost per pixel
    // A user counter both benchmarks set (per iteration), compared in place
    // of the real time; empty for the real time.
    std::string counter = std::string();
};

// The median of a sample; the mean of the two middle values for an even count,
// as the benchmark library's own median aggregate takes it.
inline double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2 != 0)
        return upper;
    return (*std::max_element(values.begin(), values.begin() + std::ptrdiff_t(middle)) + upper) / 2;
}

// The console report, remembering every repetition's real time per iteration
// and counters of every benchmark, so that a ratio is one of medians over all
// repetitions. When only aggregates are reported, the library's median
// aggregate (taken over the same repetitions) stands in.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration) {
                Sample& sample = m_repetitions[name];
                sample.seconds.push_back(seconds(run));
                for (const auto& [counter, value] : run.counters)
                    sample.counters[counter].push_back(value);
            } else if (run.aggregate_name == "median") {
                Sample& sample = m_medians[name];
                sample.seconds = {seconds(run)};
                for (const auto& [counter, value] : run.counters)
                    sample.counters[counter] = {value};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median of a benchmark over all its repetitions: its real time per
    // iteration in seconds, or the named counter. Negative when it did not run.
    double median(const std::string& benchmark, const std::string& counter = std::string()) const
    {
        for (const auto* samples : {&m_repetitions, &m_medians}) {
            const auto found = samples->find(benchmark);
            if (found == samples->end())
                continue;
            if (counter.empty())
                return medianOf(found->second.seconds);
            const auto values = found->second.counters.find(counter);
            if (values != found->second.counters.end())
                return medianOf(values->second);
        }
        return -1;
    }

    // How many repetitions of the benchmark were seen; 0 in aggregates-only
    // mode, where only their median is.
    std::size_t repetitions(const std::string& benchmark) const
    {
        const auto found = m_repetitions.find(benchmark);
        return found == m_repetitions.end() ? 0 : found->second.seconds.size();
    }

    void printRatios(const std::vector<Ratio>& ratios) const
    {
        for (const Ratio& ratio : ratios) {
            const double top = median(ratio.numerator, ratio.counter);
            const double bottom = median(ratio.denominator, ratio.counter);
            if (top < 0 || bottom <= 0)
                continue;
            const std::size_t count = std::min(repetitions(ratio.numerator), repetitions(ratio.denominator));
            const std::string of = count > 0 ? "medians of " + std::to_string(count) : "medians";
            std::printf("ratio %-55s %8.3f  (%s)\n", ratio.label.c_str(), top / (bottom * ratio.denominatorScale),
                of.c_str());
        }
    }

private:
    struct Sample {
        std::vector<double> seconds;
        std::map<std::string, std::vector<double>> counters;
    };

    static double seconds(const Run& run)
    {
        return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    std::map<std::string, Sample> m_repetitions;
    std::map<std::string, Sample> m_medians;
};

// The one-minute load average of the machine, or -1 where there is none.
inline double loadAverage()
{
    double load = -1;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1;
        std::fclose(file);
    }
    return load;
}

// Names the build and the machine's load in the report's context, so figures
// of different builds or busy machines are not mistaken for each other.
inline void addBuildContext()
{
    benchmark::AddCustomContext("build type", ORVANTHELIX_BENCH_BUILD_TYPE);
    benchmark::AddCustomContext("compiler", ORVANTHELIX_BENCH_COMPILER);
    benchmark::AddCustomContext("compiler flags", ORVANTHELIX_BENCH_CXX_FLAGS);
    char load[32];
    std::snprintf(load, sizeof load, "%.2f", loadAverage());
    benchmark::AddCustomContext("load average at start", load);
}

// Benchmarks that draw need a platform; without a choice they run offscreen.
inline void defaultToOffscreenPlatform()
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// The screens of a benchmark laid out for one 1920 × 1080 screen at scale 1,
// named "A", for useOffscreenScreens.
inline constexpr char kFullHdScreen[] =
    R"({"screens":[{"name":"A","x":0,"y":0,"width":1920,"height":1080,"dpr":1}]})";

// Benchmarks that need several screens: the offscreen platform with this
// configuration ({"screens": [...]}), written into folder, unless the caller
// chose a platform. False when the file cannot be written.
inline bool useOffscreenScreens(const char* screensJson, const QString& folder)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    const QByteArray config = QDir(folder).filePath(QStringLiteral("screens.json")).toLocal8Bit();
    FILE* file = std::fopen(config.constData(), "w");
    if (!file)
        return false;
    std::fputs(screensJson, file);
    std::fclose(file);
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    return true;
}

// Whether the application's screens cover desktop exactly, as a benchmark
// laid out for them needs; says why not on standard error. A platform the
// caller chose may give other screens, which would measure something else.
inline bool hasScreensCovering(const QRect& desktop)
{
    QRect covered;
    for (const QScreen* screen : QGuiApplication::screens())
        covered |= screen->geometry();
    if (covered == desktop && QGuiApplication::screens().size() > 1)
        return true;
    std::fprintf(stderr, "this benchmark needs screens covering %dx%d at (%d,%d); the platform gives %d covering %dx%d\n",
        desktop.width(), desktop.height(), desktop.x(), desktop.y(), int(QGuiApplication::screens().size()),
        covered.width(), covered.height());
    return false;
}

// Runs the benchmarks the command line selects with the given reporter, then
// prints the ratios, the build and the load at the end. The caller has made
// its application object.
inline void runBenchmarksWithRatios(int& argc, char** argv, const std::vector<Ratio>& ratios, RatioReporter& reporter)
{
    addBuildContext();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(ratios);
    std::printf("build %s (%s, %s), load average at the end %.2f\n", ORVANTHELIX_BENCH_BUILD_TYPE,
        ORVANTHELIX_BENCH_COMPILER, ORVANTHELIX_BENCH_CXX_FLAGS, loadAverage());
    benchmark::Shutdown();
}

inline void runBenchmarksWithRatios(int& argc, char** argv, const std::vector<Ratio>& ratios)
{
    RatioReporter reporter;
    runBenchmarksWithRatios(argc, argv, ratios, reporter);
}

// The whole main of a benchmark that needs no more than a QGuiApplication.
inline int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios)
{
    defaultToOffscreenPlatform();
    QGuiApplication app(argc, argv);
    runBenchmarksWithRatios(argc, argv, ratios);
    return 0;
}

} // namespace orvanthelix::bench
