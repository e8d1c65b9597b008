#pragma once

#include "video/recording/CursorSampler.h"
#include "video/recording/VideoRecordingRecords.h"

#include <QByteArray>
#include <QJsonArray>
#include <QRect>

#include <vector>

namespace orvanthelix {

// The cursor-track document a recording publishes beside its video.
struct CursorTrackDocument {
    QByteArray json;         // compact JSON, in the format readCursorSidecar() reads
    qsizetype sampleCount = 0; // 0: the samples did not cover the video start; publishing fails
};

// Builds the document from the samples of a recording whose first frame has
// the wall-clock time videoStartUs and which lasts durationMs.
//
// The samples are placed only when the sampler did not fail, videoStartUs and
// durationMs are positive and the samples span the video start. The state in
// force at the start comes first, at "timeMs" 0; then each sample at its
// millisecond (truncated) after the start, when it lies later than the one
// written last, before durationMs, and differs from it in place or
// visibility. The picture is the recorded rectangle with each side rounded
// up to even, as the encoder pads it; "defaultVisible" is the boolean
// "cursor" of the options' metadata, else the options' cursor flag;
// sourceSha256 the digest of the finished video. With input events the
// document has version 2 and carries them.
CursorTrackDocument buildCursorTrackDocument(const std::vector<CursorSample>& samples, qint64 videoStartUs,
    qint64 durationMs, const QRect& captureRect, const VideoRecordingOptions& options, bool cursorFailed,
    const QByteArray& sourceSha256, const QJsonArray& inputEvents);

} // namespace orvanthelix
