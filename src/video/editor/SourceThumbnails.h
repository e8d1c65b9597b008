#pragma once

#include <QString>
#include <QStringList>

// The seventeen pictures the editor takes of an opened recording, one ffmpeg
// run each: a large first one that can stand in for the preview, and sixteen
// small ones spread over the recording for the filmstrip.

namespace orvanthelix {

inline constexpr int kLastSourceThumbnail = 16;

// Where picture index (0..16) of a recording of that length and frame rate
// is taken: index / 16 of the way, the last one at the start of the last
// frame (ffmpeg writes nothing for a seek into the last frame's own time).
qint64 sourceThumbnailTimeMs(int index, qint64 durationMs, double fps);

// The ffmpeg arguments that write picture index, taken at timeMs of the
// recording at the canonical path, as the JPEG outputPath: picture 0 at
// most 1280 × 720 with its aspect, the others 160 × 90 on black.
QStringList sourceThumbnailArguments(const QString& canonicalPath, int index, qint64 timeMs,
    const QString& outputPath);

} // namespace orvanthelix
