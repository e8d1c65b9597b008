#pragma once

#include "video/model/MediaTrack.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// What ffprobe tells of a video file, checked: the shown picture, its
// duration and rate, the sound streams with readable names, the camera
// picture a recording keeps as a second video stream, and the options the
// recorder wrote into the comment tag. The video editor probes every video it
// opens and the export every file it writes. Plain values and pure functions.

namespace orvanthelix {

struct VideoAudioStream {
    QString displayName; // "Systemton", "Mikrofon", "Audio", "Audio 2" …
    int audioIndex = 0;  // position among the file's sound streams, from 0
    QString handlerName; // the stream's handler_name tag as stored

    bool operator==(const VideoAudioStream&) const = default;
};

struct VideoMediaInfo {
    qint64 durationMs = 0;
    double fps = 30.0; // average frame rate of the main picture
    QSize size;        // the main picture as shown, its rotation applied
    bool hasAudio = false;
    int webcamStreamIndex = -1;  // absolute stream index, -1 without a webcam
    int webcamVideoOrdinal = -1; // position among the video streams (the main picture is 0)
    QSize webcamSize;            // rotation applied
    double webcamFps = 30.0;
    qint64 webcamDurationMs = 0;
    QJsonObject recordingOptions; // from the comment tag; empty when it holds none
    QList<VideoAudioStream> audioStreams; // in file order
    // The tracks the picture was mixed from; filled by the export that mixed
    // it, never by the probe.
    QList<MediaTrack> tracks;

    // A usable camera picture: a stream after the main picture, with a size.
    bool hasWebcam() const;
};

// The ffprobe arguments that describe the file at path (absolute) as JSON.
// The file is opened with the file protocol only and only by a demuxer of a
// plain media container, so that a playlist or a list of further files
// posing as a video is refused instead of followed.
QStringList mediaInfoProbeArguments(const QString& path);

// Reads the answer of a run of mediaInfoProbeArguments. True with *info
// filled (when given); false with a German message in *error (when given)
// and *info untouched when the file holds no supported video (at most 24
// hours, 1..240 frames per second, sides of at most 16384 pixels), a marked
// camera stream that is not usable or does not cover the picture, or more
// than 64 media streams.
bool parseVideoMediaInfo(const QByteArray& answer, VideoMediaInfo* info, QString* error);

// Whether an export of this edit has sound: with media tracks, when an
// enabled audio track has a clip; without, whether the file has sound.
bool hasExportAudio(const QList<MediaTrack>& tracks, const VideoMediaInfo& info);

} // namespace orvanthelix
