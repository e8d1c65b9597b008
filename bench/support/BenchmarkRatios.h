#pragma once

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvanthelix::bench {

// One figure that is only meaningful against another benchmark of the same run.
struct Ratio {
    std::string label;
    std::string numerator;   // full benchmark names
    std::string denominator;
    double denominatorScale = 1; // e.g. the pixel ratio, for a cost per pixel
};

// The console report, remembering every benchmark's real time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios(const std::vector<Ratio>& ratios) const
    {
        for (const Ratio& ratio : ratios) {
            const auto top = m_seconds.find(ratio.numerator);
            const auto bottom = m_seconds.find(ratio.denominator);
            if (top == m_seconds.end() || bottom == m_seconds.end())
                continue;
            std::printf("ratio %-55s %8.3f\n", ratio.label.c_str(),
                top->second / (bottom->second * ratio.denominatorScale));
        }
    }

private:
    std::map<std::string, double> m_seconds;
};

// Benchmarks that draw need a platform; without a choice they run offscreen.
inline void defaultToOffscreenPlatform()
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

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

// Runs the benchmarks the command line selects, then prints the ratios. The
// caller has made its application object.
inline void runBenchmarksWithRatios(int& argc, char** argv, const std::vector<Ratio>& ratios)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(ratios);
    benchmark::Shutdown();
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
