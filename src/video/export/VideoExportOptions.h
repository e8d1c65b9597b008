#pragma once

#include <QMetaType>
#include <QSize>
#include <QtGlobal>

#include <utility>

// What the export dialog hands to the export job, and the rules that turn
// those choices into numbers: the MP4 frame size, the x264 rate factor of a
// quality level, the GIF frame size and an estimate of the file size. The
// dialog shows what these rules give and the job encodes with the same
// rules, so the promise and the result agree. Plain values and pure
// functions.

namespace orvanthelix {

// The quality levels of an MP4 export, from "Niedrig" to "Sehr hoch".
inline constexpr int kMinExportQuality = 0;
inline constexpr int kMaxExportQuality = 4;
// The sides a target resolution may ask for.
inline constexpr int kMinExportTargetSide = 2;
inline constexpr int kMaxExportTargetSide = 16384;

// The longest side of an animated GIF, and its frame rate.
inline constexpr int kMinGifLongEdge = 1;
inline constexpr int kMaxGifLongEdge = 16384;
inline constexpr int kMinGifFps = 1;
inline constexpr int kMaxGifFps = 30;

struct VideoExportOptions {
    // The frame size to fit the export into; the default-constructed size
    // keeps the composed size.
    QSize resolution;
    int quality = 3; // kMinExportQuality..kMaxExportQuality
    bool audio = true;

    // quality in range, and resolution either default-constructed or with
    // both sides in kMinExportTargetSide..kMaxExportTargetSide.
    bool isValid() const;
    // The constant rate factor of the quality (32, 27, 23, 18, 15), the
    // quality clamped into its range first.
    int crf() const;
};

struct VideoGifOptions {
    qint64 startMs = 0; // the range on the edited timeline
    qint64 endMs = 0;
    int longEdge = 640;
    int fps = 15;
    bool loop = true; // false: played once
};

// The frame size of the exported MP4: the composed size with each side
// rounded up to even, shrunk to fit the target resolution (sides floored to
// even, at least 2) but never enlarged. The default-constructed size for
// invalid options or a composed size that is no valid video size.
QSize exportOutputSize(QSize composedSize, const VideoExportOptions& options);

// The expected file size of an MP4 export in bytes, as (low, high). (0, 0)
// when no estimate can be made: no output size, a duration outside
// 1..86,400,000 ms, a frame rate outside 1..240.
std::pair<qint64, qint64> estimateExportSize(QSize composedSize, qint64 durationMs, double fps, bool sourceHasAudio,
    const VideoExportOptions& options);

// The frame size of an animated GIF: the composed size scaled so that its
// longer side becomes longEdge (sides rounded, at least 1), or unchanged when
// it is not longer than that; a GIF is never enlarged nor padded. The
// default-constructed size for an empty composed size or a long edge outside
// kMinGifLongEdge..kMaxGifLongEdge.
QSize gifFrameSize(QSize composedSize, int longEdge);

// The frames of an animated GIF: its range at its rate, rounded up.
qint64 gifFrameCount(const VideoGifOptions& options);

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::VideoGifOptions)
