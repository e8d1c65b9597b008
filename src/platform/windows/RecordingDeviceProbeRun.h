#pragma once

#include "video/recording/RecordingArguments.h"
#include "video/recording/RecordingDeviceProbe.h"
#include "video/recording/VideoRecordingRecords.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>

#include <optional>

class QTimer;

namespace orvanthelix::windows {

// Runs the recording device probe (RecordingDeviceProbe): its ffmpeg steps
// one after the other, each ended by the timer "videoRecorderProbe" when it
// takes longer than RecordingDeviceProbe::kStepTimeoutMs, on the display the
// desktop layer names. Recording needs that display: without one, or without
// ffmpeg, the probe finds nothing. The answer always arrives from the event
// loop. GUI thread only.
class RecordingDeviceProbeRun final : public QObject {
    Q_OBJECT

public:
    explicit RecordingDeviceProbeRun(QObject* parent = nullptr);
    ~RecordingDeviceProbeRun() override; // kills a step that still runs

    // Probes afresh; ignored while a probe runs.
    void start();
    bool isRunning() const { return m_probe.has_value(); }
    // What the last finished probe found (nothing before the first);
    // available is false while a probe runs.
    VideoRecordingCapabilities capabilities() const;
    RecordingTools tools() const { return m_tools; }

Q_SIGNALS:
    void finished(const orvanthelix::VideoRecordingCapabilities& capabilities);

private:
    void runStep();
    void endStep(bool normalExit, int exitCode);
    void finish();

    QString m_ffmpeg;
    QProcess m_process;
    QTimer* m_guard;
    QByteArray m_output;
    std::optional<RecordingDeviceProbe> m_probe;
    VideoRecordingCapabilities m_capabilities;
    RecordingTools m_tools;
};

} // namespace orvanthelix::windows
