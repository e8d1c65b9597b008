#pragma once

#include <QRect>
#include <QSize>
#include <QString>

namespace orvanthelix {

// What a gaming or blackbox run is asked to record.
struct GamingRecordingOptions {
    QRect monitor;          // gaming: the game monitor (global logical); null asks the user
    QSize monitorPixelSize; // when not empty, the monitor's physical size must equal it
    int historySeconds = 300; // 60..1800
    bool systemAudio = false; // only what the user switched on is recorded
    int fps = 30; // 1..60
    bool cursor = true;
    bool webcam = false;
    bool microphone = false;
    QString webcamDevice;       // empty: the default camera
    QString systemAudioDevice;  // empty: the default endpoint
    QString microphoneDevice;   // empty: the default microphone
    int maxVideoHeight = 0;     // 0 keeps the monitor's size; 720 and 1080 fit a 16:9 box
    bool blackbox = false;      // record the foreground window instead of a monitor
};

} // namespace orvanthelix
