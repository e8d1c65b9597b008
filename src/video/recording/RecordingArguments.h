#pragma once

#include "video/recording/VideoRecordingRecords.h"

#include <QRect>
#include <QString>
#include <QStringList>

namespace orvanthelix {

// The box the webcam picture is scaled into, keeping its aspect ratio.
inline constexpr int kRecordingWebcamMaxWidth = 1280;
inline constexpr int kRecordingWebcamMaxHeight = 720;

// What the live recording needs to know of the machine, filled by the device
// probe (RecordingDeviceProbe).
struct RecordingTools {
    QString display;               // the X display the screen is grabbed from, e.g. ":0.0"
    bool hybridFragmented = false; // ffmpeg's MP4 muxer knows "+hybrid_fragmented"
};

// The ffmpeg arguments of a live screen recording of captureRect (physical
// desktop pixels) into outputFile, one element per argument.
//
// Input 0 is the screen (x11grab, the pointer not drawn), then the PulseAudio
// microphone and the v4l2 camera when asked for; every frame and sound block
// carries its wall-clock time in microseconds, and the showinfo filters
// "showinfo@cursor", "showinfo@camera" and "ashowinfo@microphone" log each
// with that time on standard error (read by RecordingOutputReader). The
// screen is padded to even sides, the camera scaled into 1280 x 720 as the
// second video stream "Orvanthelix Webcam", the microphone is the only sound
// stream; progress goes to standard output. Non-empty metadata is written
// into the comment tag. The screen input ends with its "-i" and the display
// followed by "+x,y"; "-movflags" is followed by exactly one value.
QStringList buildRecordingArguments(const VideoRecordingOptions& options, const QRect& captureRect,
    const QString& outputFile, const RecordingTools& tools);

} // namespace orvanthelix
