#pragma once

#include <QJsonObject>
#include <QStringList>

namespace orvanthelix {

// How a recording names its parts inside the MP4 file: the options in the
// comment tag and a handler name on every sound stream, which the video
// editor and the export use to tell system sound, microphone and webcam apart.

// The handler names of the recorded system sound and microphone streams.
QString recordingSystemAudioHandlerName();
QString recordingMicrophoneHandlerName();

// "Orvanthelix System Audio" when systemAudio, then "Orvanthelix Microphone"
// when microphone: the sound streams in their order in the file.
QStringList recordingAudioHandlerNames(bool systemAudio, bool microphone);

// The handler name of the webcam picture, the second video stream.
QString recordingWebcamHandlerName();

// "-metadata" "comment=<options comment>", then "-metadata:s:a:<i>"
// "handler_name=<name>" for each sound stream in the order above.
QStringList recordingMetadataArguments(const QJsonObject& metadata, bool systemAudio, bool microphone);

// Whether ffprobe's JSON of a file (probe, with "format" and "streams")
// carries these options and sound streams: always true for empty metadata;
// otherwise the comment must read back as metadata and the handler names of
// the audio streams, in stream order, must be exactly those named above.
bool matchesRecordingMetadata(const QJsonObject& probe, const QJsonObject& metadata, bool systemAudio,
    bool microphone);

} // namespace orvanthelix
