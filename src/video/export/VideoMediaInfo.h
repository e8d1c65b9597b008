#pragma once

#include "video/model/MediaTrack.h"

#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>

namespace orvanthelix {

// One sound stream of a video file.
struct VideoAudioStream {
    QString displayName; // "Systemton", "Mikrofon", "Audio %1" or "Audio"
    int audioIndex = 0;  // position among the file's sound streams, from 0
    QString handlerName; // the stream's handler_name tag as stored
};

// The probed facts of a video file. A plain value, copied freely.
struct VideoMediaInfo {
    qint64 durationMs = 0;
    double fps = 30.0;
    QSize size; // as shown, rotation applied
    bool hasAudio = false;
    int webcamStreamIndex = -1;  // absolute stream index, -1 without a webcam picture
    int webcamVideoOrdinal = -1; // among the video streams from 0; the main picture is 0
    QSize webcamSize;
    double webcamFps = 30.0;
    qint64 webcamDurationMs = 0;
    QJsonObject recordingOptions; // from the recorder's comment tag
    QList<VideoAudioStream> audioStreams;
    QList<MediaTrack> tracks; // the tracks the picture was mixed from, when known

    bool hasWebcam() const { return webcamStreamIndex >= 0 && webcamVideoOrdinal > 0 && webcamSize.isValid(); }
};

} // namespace orvanthelix
