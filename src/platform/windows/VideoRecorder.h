#pragma once

#include "platform/windows/MonitorLayout.h"
#include "video/recording/RecordingArguments.h"
#include "video/recording/RecordingOutputReader.h"
#include "video/recording/VideoRecordingService.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>

#include <memory>

class QTimer;

namespace orvanthelix {
class CursorSampler;
} // namespace orvanthelix

namespace orvanthelix::windows {

class PresentationInput;
class RecordingDeviceProbeRun;
class SystemAudioRecorder;

// How long the recorder waits for each step, in milliseconds. Each wait is a
// named child timer ("videoRecorderOperation", "videoRecorderWatchdog"), so
// tests can shorten them.
struct VideoRecorderTimeouts {
    int firstFrameMs = 15000; // from the start of ffmpeg to its first written frame
    int stopMs = 20000;       // from "q" to ffmpeg's end
    int muxMs = 120000;       // the run that mixes in the sound, or rewrites the index
    int checkMs = 10000;      // ffprobe
    int watchdogMs = 500;     // how often a running recording is looked at
};

// Records one rectangle of one monitor into an MP4 file: the screen with
// ffmpeg's x11grab (the pointer never drawn), the chosen microphone
// (PulseAudio) and camera (v4l2) in the same run, system sound beside it into
// a WAV file (SystemAudioRecorder), the pointer on a sampling thread
// (CursorSampler) and clicks and shortcuts (PresentationInput) as a separate
// track. On stop the sound is mixed in and aligned with the pictures (or,
// without sound and camera, the fragmented file is rewritten with its index
// in front where ffmpeg cannot write "+hybrid_fragmented"), the file is
// checked with ffprobe and published under its target name together with its
// ".cursor.json".
//
// Everything is written beside the target: the live recording under
// ".orvanthelix-recording-XXXXXX.mp4", its sound, mix and rewrite under that
// name with ".wav", ".mux.mp4" and ".remux.mp4" appended. A recording that
// fails or is cancelled keeps what it recorded under its temporary name and
// names it in the outcome's videoPath; an empty one is always removed.
//
// Only the sources the options ask for are started, and a device id reaches
// ffmpeg only when the probe listed it. Time is measured on the active
// backend's clock. Lives on the GUI thread; all its processes, signals and
// timers run there.
class VideoRecorder final : public VideoRecordingService {
    Q_OBJECT

public:
    explicit VideoRecorder(QObject* parent = nullptr);
    // Ends every process and thread without a completed().
    ~VideoRecorder() override;

    VideoRecordingCapabilities capabilities() const override;
    VideoRecordingState state() const override;
    void refreshCapabilities() override;
    void prepare(const VideoRecordingOptions& options) override;
    void start() override;
    void stop() override;
    void cancel() override;

    // What the last probe found of the tools, for command lines built elsewhere.
    RecordingTools tools() const { return m_tools; }
    void setTimeouts(const VideoRecorderTimeouts& timeouts);

private:
    // VideoRecorder.cpp: probing, the options, starting and stopping, the watchdog.
    void adoptProbe(const VideoRecordingCapabilities& capabilities);
    bool optionsUsable() const;
    void watch();
    void breakRecording();
    void operationTimedOut();
    void readDiagnostics();
    void readProgress();
    qint64 clockMs() const;

    // VideoRecorderFinishing.cpp: from ffmpeg's end to the published file.
    void recordingEnded(int exitCode, QProcess::ExitStatus status);
    void recordProcessFailed(QProcess::ProcessError error);
    void startMix();
    void startRemux();
    void muxEnded(int exitCode, QProcess::ExitStatus status);
    void muxFailed(QProcess::ProcessError error);
    void startCheck();
    void checkEnded(int exitCode, QProcess::ExitStatus status);
    void checkFailed(QProcess::ProcessError error);
    void digestReady(quint64 generation, const QByteArray& digest);
    void publishWhenChecked();
    void publish();
    bool writeCursorTrack(QString* error);
    void finish(int status, int reason, const QString& message, const QString& keep);
    void stopSources();

    VideoRecordingCapabilities m_capabilities;
    RecordingTools m_tools;
    QString m_ffmpegPath;
    VideoRecordingState m_state = VideoRecordingState::Idle;
    VideoRecordingOptions m_options;
    QList<MonitorGeometry> m_layout;
    QRect m_captureRect;
    VideoRecorderTimeouts m_timeouts;

    RecordingDeviceProbeRun* m_probe;
    bool m_probing = false;
    QProcess m_recordProcess;
    QProcess m_checkProcess;
    QProcess m_muxProcess; // the mix, or the rewrite of a fragmented file
    QTimer* m_operationTimer;
    QTimer* m_watchdog;
    std::unique_ptr<SystemAudioRecorder> m_systemAudio;
    std::unique_ptr<CursorSampler> m_cursor;
    PresentationInput* m_input;
    RecordingOutputReader m_output;
    QByteArray m_checkOutput;
    // The check and the digest of the checked file run side by side; the
    // file is published once both are in.
    bool m_checkPassed = false;
    bool m_digestDone = false;
    QByteArray m_digest;
    quint64 m_generation = 0; // drops a late prepared() or digest of an earlier recording

    qint64 m_clockStartMs = 0;
    qint64 m_videoStartUs = 0; // the first screen frame, or the aligned start of the mix
    qint64 m_durationMs = 0;
    QString m_tempPath;
    QString m_audioPath;
    QString m_muxPath;
    bool m_remuxing = false;
    QString m_publishedCursorPath;
    bool m_cancelRequested = false;
};

} // namespace orvanthelix::windows
