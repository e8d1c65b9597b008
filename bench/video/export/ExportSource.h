#pragma once

#include "support/FfmpegMedia.h"

#include "ocr/ExecutableLookup.h"
#include "video/export/VideoMediaInfo.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orvanthelix::bench {

// The recording an export benchmark starts from: made by ffmpeg in a folder
// of its own, with its media info as the export reads it.
struct ExportSource {
    QTemporaryDir folder;
    QString source;
    VideoMediaInfo media;
    QString error; // why there is no usable recording; empty when there is

    // ffmpegArguments are the recording's inputs and options.
    explicit ExportSource(const QStringList& ffmpegArguments)
    {
        source = folder.filePath(QStringLiteral("recording.mp4"));
        if (!makeWithFfmpeg(ffmpegArguments, source, 120000)) {
            error = QStringLiteral("the recording could not be made");
            return;
        }
        QProcess probe;
        probe.start(locateExecutable(QStringLiteral("ffprobe")), mediaInfoProbeArguments(source));
        if (!probe.waitForFinished(30000)) {
            error = QStringLiteral("the recording could not be probed");
            return;
        }
        if (!parseVideoMediaInfo(probe.readAllStandardOutput(), &media, &error) && error.isEmpty())
            error = QStringLiteral("the recording's media info could not be read");
    }

    // Whether the recording is usable; skips the benchmark when not.
    bool usableFor(benchmark::State& state) const
    {
        if (!error.isEmpty())
            state.SkipWithError(qPrintable(error));
        return error.isEmpty();
    }
};

} // namespace orvanthelix::bench
