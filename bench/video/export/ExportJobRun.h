#pragma once

#include "video/export/VideoExportJob.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QObject>
#include <QString>

namespace orvanthelix::bench {

// Runs one export job to its end in a local event loop. `start` starts the
// job it is given; returns why the export failed, or an empty string.
template <typename Start>
QString runExportJob(Start&& start)
{
    VideoExportJob job;
    QEventLoop loop;
    QString failure;
    QObject::connect(&job, &VideoExportJob::completed, &loop, &QEventLoop::quit);
    QObject::connect(&job, &VideoExportJob::failed, &loop, [&](const QString& message) {
        failure = message;
        loop.quit();
    });
    if (!start(job))
        return QStringLiteral("the export did not start");
    loop.exec();
    return failure;
}

// Runs one whole export job per iteration, started by start as above;
// skips the benchmark with the reason when one fails.
template <typename Start>
void measureExportJobs(benchmark::State& state, Start start)
{
    for (auto _ : state) {
        const QString failure = runExportJob(start);
        if (!failure.isEmpty()) {
            state.SkipWithError(qPrintable(failure));
            return;
        }
    }
}

} // namespace orvanthelix::bench
