#pragma once

#include "gaming/GamingRecordingService.h"
#include "platform/windows/GamingClipExport.h"
#include "platform/windows/GamingRingHistory.h"
#include "platform/windows/GamingRingOutput.h"
#include "platform/windows/GamingSessionDirectory.h"
#include "platform/windows/MonitorLayout.h"

#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QTimer;

namespace orvanthelix::windows {

class BlackboxFrameFeed;
class GamingMonitorPrompt;
class RecordingDeviceProbeRun;
class SystemAudioRecorder;

// The gaming recorder of this platform. A run is prepared on one monitor
// (the one the options name, or the one the user releases in a dialog)
// whose picture size, sources and screen access are checked first. Its ring
// is one ffmpeg process: x11grab of that monitor, with the camera and
// microphone asked for, cut into 2-second MP4 segments in a private, locked
// session folder, every stream stamped with the wall clock from one session
// start. System sound is recorded beside it in 2-second WAV chunks. While
// the ring runs, a check every 250 ms (the timer "gamingRingCheck") reads the
// segment list, deletes what has fallen out of the kept history, keeps the
// folder within 4 GiB and ends the run when a stream falls silent for 5 s
// or the monitors change. Every run ends with one completed.
//
// A save key press fixes a clip's range at once and queues it (at most 32);
// one at a time, in order, a second ffmpeg cuts it from the kept segments
// and sound chunks into a partial file beside the target at below-normal
// priority, ffprobe checks its streams, and only a checked file is renamed
// to the target. A range not yet fully written waits up to 8 s (the session
// clock); the single-shot timer "gamingClipExport" bounds export and check.
// The run's completed follows its last clip.
//
// A blackbox run records the window in front instead of a monitor: its
// frames reach the ring through the feed's private socket (see
// BlackboxFrameFeed), whose one client must be the ring itself.
//
// Children end with the program. GUI thread only.
class WindowsGamingRecorder final : public GamingRecordingService {
    Q_OBJECT

public:
    static constexpr int kCheckIntervalMs = 250;
    static constexpr int kStartResponseMs = 15000;
    static constexpr int kStopResponseMs = 5000;
    static constexpr qint64 kStreamSilenceMs = 5000;
    static constexpr qsizetype kMessageTailBytes = 1600;
    static constexpr int kMaxPendingClips = 32;
    static constexpr qint64 kClipHistoryWaitMs = 8000;
    static constexpr qsizetype kExportTailBytes = 16384;
    static constexpr qsizetype kMaxCheckOutputBytes = 524288;
    static constexpr qint64 kMinClipBytes = 129; // a clip of 128 bytes or less holds no picture

    explicit WindowsGamingRecorder(QObject* parent = nullptr);
    ~WindowsGamingRecorder() override;

    VideoRecordingCapabilities capabilities() const override;
    VideoRecordingState state() const override { return m_state; }
    QRect monitorGeometry() const override { return m_geometry; }
    QSize monitorPixelSize() const override { return m_physicalRect.size(); }
    void refreshCapabilities() override;
    void prepare(const GamingRecordingOptions& options) override;
    void start() override;
    void saveClip(const QString& requestId, const QString& targetPath) override;
    void stop() override;
    void shutdown() override;

    // Replace the dialog that asks for the game monitor, and the system-sound
    // recorder (while Idle); for tests.
    void setMonitorPrompt(std::unique_ptr<GamingMonitorPrompt> prompt);
    void setSystemAudioRecorder(std::unique_ptr<SystemAudioRecorder> recorder);
    // How long the ring may take to deliver history after start, and to end
    // after stop (kStartResponseMs, kStopResponseMs).
    void setResponseTimeouts(int startMs, int stopMs);

    // The running session's folder; empty outside a run.
    QString sessionFolder() const { return m_session.path(); }

private:
    // Capabilities and preparation (WindowsGamingRecorder.cpp).
    void adoptCapabilities(const VideoRecordingCapabilities& reported);
    bool sourcesUsable() const;
    bool resolveDefaultDevices();
    void askForMonitor();
    void chooseMonitor(int index);
    void setState(VideoRecordingState state);
    void fail(const QString& message);
    void finishIfIdle();
    void releaseSession();

    // The ring (WindowsGamingRecorderRing.cpp).
    void startRing();
    void handleRingStarted();
    void handleRingError(QProcess::ProcessError error);
    void handleRingFinished(int exitCode, QProcess::ExitStatus status);
    void handleResponseTimeout();
    void checkRing();
    bool sourceLost() const;
    void parseRingDiagnostics();
    void parseRingProgress();
    void maybeRecordingStarted();
    void readSegments();
    void pruneHistory();
    bool withinStorageBudget() const;
    qint64 sessionMs() const;

    // Clips (WindowsGamingRecorderClips.cpp).
    void refuseClip(const QString& requestId, int reason, const QString& message);
    void startNextExport();
    void handleExportStarted();
    void handleExportError(QProcess::ProcessError error);
    void handleExportFinished(int exitCode, QProcess::ExitStatus status);
    void handleCheckStarted();
    void handleCheckOutput();
    void handleCheckError(QProcess::ProcessError error);
    void handleCheckFinished(int exitCode, QProcess::ExitStatus status);
    void handleExportTimeout();
    void validateClip(int exitCode, QProcess::ExitStatus status);
    void completeClipSave(bool ok, const QString& message);
    void cancelPendingClips();
    bool childrenRunning() const;
    QList<double> pendingClipStarts() const;

    RecordingDeviceProbeRun* m_probe;
    BlackboxFrameFeed* m_feed;
    VideoRecordingCapabilities m_capabilitiesCache;
    std::unique_ptr<GamingMonitorPrompt> m_prompt;
    std::unique_ptr<SystemAudioRecorder> m_systemAudio;

    GamingRecordingOptions m_options;
    VideoRecordingState m_state = VideoRecordingState::Idle;
    QRect m_geometry;
    QRect m_physicalRect;
    QSize m_outputSize;
    QList<MonitorGeometry> m_layout;
    quint64 m_generation = 0;
    QString m_errorText;
    bool m_ringFinished = true;
    bool m_cancelled = false;
    bool m_destroying = false;

    QProcess m_ringProcess;
    QTimer* m_checkTimer;
    QTimer* m_responseTimer;
    int m_startResponseMs = kStartResponseMs;
    int m_stopResponseMs = kStopResponseMs;
    qint64 m_sessionClockStartMs = 0;
    qint64 m_sessionStartUs = 0;
    bool m_startedEmitted = false;

    QList<ClipSaveRequest> m_pendingSaves; // first in, first out
    QStringList m_savedClips;   // count against the storage limit while they exist
    QStringList m_discardFiles; // partial files of cancelled clips
    QProcess m_exportProcess;
    QProcess m_checkProcess;
    QTimer* m_exportTimer;
    bool m_exportRunning = false;
    QByteArray m_exportStderrTail;
    QByteArray m_checkOutput;

    GamingSessionDirectory m_session;
    RingHistory m_history;
    RingOutputReader m_output;
};

} // namespace orvanthelix::windows
