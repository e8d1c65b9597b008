#pragma once

#include "video/export/VideoExportOptions.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

// What an exported file must show before it may replace the target: the
// promised length, picture size and sound of an MP4; for a GIF also its
// frame count and codec. Pure functions over ffprobe's answers.

namespace orvanthelix {

// The ffprobe arguments that count the packets of the GIF at path (absolute)
// and describe it as JSON; the file is read as a GIF and nothing else.
QStringList gifProbeArguments(const QString& path);

// Whether the answer of gifProbeArguments shows one GIF picture stream of
// expectedSize with one packet per frame of the options' range and rate and a
// length within 20 ms of the range.
bool verifyGifProbe(const QByteArray& answer, QSize expectedSize, const VideoGifOptions& options);

// How far an MP4's length may lie from the sum of its segments: the frames
// that trimming may add or drop at each cut and both ends, plus 100 ms.
qint64 mp4DurationToleranceMs(double sourceFps, qsizetype segmentCount);

// What an MP4 export promised.
struct Mp4Expectation {
    qint64 durationMs = 0;
    QSize size;
    bool audio = false;
    double sourceFps = 30;
    qsizetype segmentCount = 1;
};

// Whether the answer of mediaInfoProbeArguments shows the promised file.
// *parserMessage (when given) receives the probe parser's message when the
// answer is no supported video, and is left empty when only a comparison
// failed.
bool verifyMp4Probe(const QByteArray& answer, const Mp4Expectation& expected, QString* parserMessage = nullptr);

} // namespace orvanthelix
