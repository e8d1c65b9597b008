#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QRect>
#include <QSize>
#include <QString>

namespace orvanthelix {

// Where a recording stands.
enum class VideoRecordingState : int {
    Idle = 0,
    Preparing = 1, // a preparation runs outside the prepare call
    Prepared = 2,  // options accepted; start may follow
    Recording = 3,
    Finishing = 4, // stopped; post-processing and verification run
    Paused = 5,    // a take in parts is paused
};

// What a screen recording is asked to do.
struct VideoRecordingOptions {
    bool cursor = true; // recorded as a separate track, never drawn into the video
    bool webcam = false;
    bool systemAudio = false;
    bool microphone = false;
    QString webcamDevice;
    QString systemAudioDevice;
    QString microphoneDevice;
    QRect region;       // global logical desktop coordinates
    QSize pixelSize;    // the region in physical pixels as the caller saw it; carried only
    QString outputPath; // absolute; neither it nor it + ".cursor.json" may exist
    int fps = 30;       // 1..60
    bool clickHighlight = false;
    bool shortcutOverlay = false;
    QJsonObject metadata; // stored in the MP4 comment; empty: no tag, audio mixed into one track
};

// (device id, display name) of one device.
using RecordingDevice = QPair<QString, QString>;

// What the recording platform can do.
struct VideoRecordingCapabilities {
    bool available = false;
    bool cursor = false;
    bool webcam = false;
    bool systemAudio = false;
    bool microphone = false;
    QString description; // one sentence for the user
    QList<RecordingDevice> cameras;
    QList<RecordingDevice> systemAudioDevices;
    QList<RecordingDevice> microphones;
    bool separateCursor = false;
    bool clickHighlight = false;
    bool shortcutOverlay = false;
    bool defaultSystemAudio = false; // preselection hints for the options surface
    bool defaultMicrophone = false;
    bool defaultWebcam = false;
    QString shortcutOverlayNote;
    QString clickHighlightNote;
};

// How a recording ended. status and reason use the numbers of the capture
// outcome (OutcomeStatus, OutcomeReason in capture/CaptureRecords.h).
struct VideoRecordingOutcome {
    int status = 2;  // 0 succeeded, 1 cancelled, 2 failed
    int reason = 10; // unspecified
    QString message; // empty on success and on a plain cancel
    QString videoPath;       // the finished file, or the kept partial one
    QString cursorTrackPath; // set only on success
};

// Registers the four records for queued signals; safe to call more than once
// and from any thread.
void registerVideoRecordingMetaTypes();

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::VideoRecordingState)
Q_DECLARE_METATYPE(orvanthelix::VideoRecordingOptions)
Q_DECLARE_METATYPE(orvanthelix::VideoRecordingCapabilities)
Q_DECLARE_METATYPE(orvanthelix::VideoRecordingOutcome)
