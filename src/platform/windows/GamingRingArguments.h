#pragma once

#include "gaming/GamingRecordingOptions.h"
#include "video/recording/RecordingArguments.h"

#include <QRect>
#include <QString>
#include <QStringList>

namespace orvanthelix::windows {

// The ffmpeg arguments of the gaming ring: the screen recording's arguments
// (buildRecordingArguments) for physicalRect with the options' pointer,
// camera, microphone and frame rate, edited into one long run of ffmpeg's
// segment muxer that writes 2-second MP4 segments "ring-%09d.mp4", each
// starting on a key frame, and their list "segments.csv" into
// sessionFolder. Every stream's time 0 is the session start, so the list's
// times are session seconds and the showinfo lines keep wall-clock times.
// The picture is scaled to outputVideoSize. With options.blackbox the screen
// input gives way to raw BGRA frames of that size read from pipeName.
//
// Empty when the recording's arguments lack a place the ring edits, or a
// blackbox has no pipe or no usable size.
QStringList buildRingArguments(const GamingRecordingOptions& options, const QRect& physicalRect,
    qint64 sessionStartUs, const QString& sessionFolder, const QString& pipeName, const RecordingTools& tools);

} // namespace orvanthelix::windows
