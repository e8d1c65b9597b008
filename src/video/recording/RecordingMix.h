#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orvanthelix {

// The frame times of a finished live recording, in wall-clock microseconds
// since the Unix epoch.
struct RecordingTimes {
    qint64 screenFirst = 0; // first screen frame
    qint64 screenLast = 0;  // latest screen frame
    qint64 cameraFirst = 0;
    qint64 cameraLast = 0;
    qint64 microphoneFirst = 0;  // first microphone sample block
    qint64 systemAudioStart = 0; // first sample of the system-sound WAV file
};

struct MixArguments {
    QStringList arguments;
    qint64 videoStart = 0; // the aligned start of the output, on the same clock
    bool valid = false;    // false: the recording cannot be mixed, and arguments is empty
};

// The ffmpeg run that turns a live recording (videoFile: the screen, the
// camera as its second video stream, the microphone as its sound) and the
// system sound (audioFile, a WAV file) into outputFile with every stream on
// one start: the first whole screen frame at or after the latest first
// frame. Sound that began early is cut, sound that began late is delayed, and
// every track is padded or cut to the video's length. With metadata each
// source keeps a track of its own with its handler name; without, the sources
// are mixed into one track.
MixArguments buildMixArguments(const QString& videoFile, const QString& audioFile, const QString& outputFile,
    int fps, bool webcam, bool microphone, bool systemAudio, const RecordingTimes& times,
    const QJsonObject& metadata);

} // namespace orvanthelix
