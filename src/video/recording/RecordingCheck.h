#pragma once

#include "video/recording/RecordingOutputReader.h"
#include "video/recording/VideoRecordingRecords.h"

#include <QByteArray>
#include <QRect>
#include <QStringList>

namespace orvanthelix {

// The ffprobe arguments that describe the recorded MP4 file as JSON.
QStringList recordingCheckArguments(const QString& file);

struct RecordingCheckResult {
    bool passed = false;
    qint64 durationMs = 0; // of the first video stream, also when the check fails
};

// Judges ffprobe's answer (its standard output, and whether it exited
// normally with code 0) on a finished recording of captureRect made with
// options: a positive duration, the options tag and sound handler names, the
// screen (even-rounded size, the frame rate, frames, start at 0) and the
// camera (within 1280 x 720, as long as the screen within one frame), the
// stream counts, and the live recording's confirmed microsecond time base.
RecordingCheckResult checkRecording(const QByteArray& probeOutput, bool exitedCleanly,
    const VideoRecordingOptions& options, const QRect& captureRect, const RecordingFrameTimes& times);

} // namespace orvanthelix
