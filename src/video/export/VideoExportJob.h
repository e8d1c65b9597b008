#pragma once

#include "foundation/TextTail.h"
#include "video/export/ExportProgressReader.h"
#include "video/export/VideoExportOptions.h"
#include "video/export/VideoMediaInfo.h"
#include "video/export/WorkerProcess.h"
#include "video/model/MediaTrack.h"
#include "video/model/VideoCursorTrack.h"
#include "video/model/VideoOverlay.h"
#include "video/model/VideoPresentation.h"
#include "video/model/VideoSegment.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QSaveFile>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>

namespace orvanthelix {

// Turns an edit of a recorded video into a finished, checked file: an MP4
// (H.264 picture, AAC sound when wanted) or an animated GIF. A request is
// checked before anything is written; the file is made in a working folder
// ".orvanthelix-video-XXXXXX" beside the target, probed against what the
// request promised and only then copied over the target through a save
// file, so a failure or a cancel at any point leaves the old target as it
// was. One export at a time; it reports through the four signals (progress
// 0..100, then exactly one of completed, failed or cancelled). Lives on the
// GUI thread; the composed route renders its frames on a worker thread of
// its own. Destroying a running job stops it without a signal.
class VideoExportJob : public QObject {
    Q_OBJECT

public:
    // The watchdog: how long an encoding may go without output, and how long
    // the check of the result may take.
    static constexpr int kStalledLimitMs = 120'000;
    static constexpr int kVerificationLimitMs = 30'000;
    // The result reaches the target one chunk per turn of the event loop.
    static constexpr qint64 kCopyChunkBytes = 4'194'304;
    static constexpr qsizetype kMaxProbeAnswerBytes = 1'048'576;
    // The kept tail of a child's standard error, and the part a message shows.
    static constexpr qsizetype kProcessErrorChars = 8000;
    static constexpr qsizetype kReportedErrorChars = 2000;

    explicit VideoExportJob(QObject* parent = nullptr);
    ~VideoExportJob() override;

    // Starts an MP4 export of the segments (source milliseconds, sorted) of
    // the recording at sourcePath into targetPath. With media tracks the
    // segments must be the one segment from 0 to the timeline's length.
    // False without a signal while busy; false after failed when the request
    // is refused.
    bool start(const QString& sourcePath, const QString& targetPath, const QList<VideoSegment>& segments,
        const VideoMediaInfo& media, const QList<VideoOverlay>& overlays, const VideoPresentation& presentation,
        const VideoCursorTrack& cursorTrack, const VideoExportOptions& options, const QList<MediaTrack>& tracks);
    // The same for an animated GIF of the options' range.
    bool startGif(const QString& sourcePath, const QString& targetPath, const QList<VideoSegment>& segments,
        const VideoMediaInfo& media, const QList<VideoOverlay>& overlays, const VideoPresentation& presentation,
        const VideoCursorTrack& cursorTrack, const VideoGifOptions& options, const QList<MediaTrack>& tracks);
    // Ends a running export and emits cancelled; nothing when idle.
    void cancel();
    // From a successful start until the outcome signal.
    bool isRunning() const { return m_running; }

    // Replaces kStalledLimitMs and kVerificationLimitMs (tests shorten them).
    void setTimeLimits(int stalledMs, int verificationMs);

Q_SIGNALS:
    void progress(int percent);
    void completed(QString path); // the absolute target path
    void failed(QString message);
    void cancelled();

private:
    bool isBusy() const;
    // The checks of a request, in their order; on success the working folder
    // exists and *frameSize is the composed frame size.
    bool prepare(const QString& sourcePath, const QString& targetPath, const QList<VideoSegment>& segments,
        const VideoMediaInfo& media, const QList<VideoOverlay>& overlays, const VideoPresentation& presentation,
        const VideoCursorTrack& cursorTrack, const std::optional<VideoGifOptions>& gifOptions,
        const QList<MediaTrack>& tracks, QSize* frameSize);
    // Emits failed for a request that does not start, leaving nothing behind.
    bool refuse(const QString& message);
    bool startFilterGraph(const QString& sourcePath, const QList<VideoSegment>& segments,
        const QList<VideoOverlay>& overlays);
    // Runs the composed route on a new worker thread.
    bool startComposed(const QString& sourcePath, const QList<VideoSegment>& segments,
        const QList<VideoOverlay>& overlays, const VideoPresentation& presentation,
        const VideoCursorTrack& cursorTrack, const QList<MediaTrack>& tracks);
    // Called from the worker thread; the value reaches onWorkerProgress by a
    // queued call.
    void postWorkerProgress(const ExportCancelFlag& runFlag, int percent);
    void onWorkerProgress(const ExportCancelFlag& runFlag, int percent);
    void onWorkerFinished(const ComposedResult& result, const ExportCancelFlag& runFlag);
    void startProcess(const QString& program, const QStringList& arguments);
    // Ends a running run with failed; nothing when idle.
    void fail(const QString& message);
    // What cancel and fail share: stop everything, keep the old target.
    void endRun();

    void onProcessError(QProcess::ProcessError error);
    void onProcessErrorOutput();
    void onProcessOutput();
    void onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void startVerification();
    bool appendProbeOutput(const QByteArray& bytes);
    bool resultMatches(QString* message) const;
    void startCopy();
    void copyNextChunk();

    QProcess m_process{this};
    QTimer m_watchdog{this};
    std::unique_ptr<QTemporaryDir> m_tempDir;
    QString m_tempOutputPath;
    QString m_targetPath;
    TextTail m_processErrors{kProcessErrorChars, QStringDecoder::Utf8};
    QByteArray m_probeOutput;
    ExportProgressReader m_progressLines;
    qint64 m_expectedDurationMs = 0;
    VideoMediaInfo m_media;
    QSize m_outputSize;
    VideoExportOptions m_options;
    std::optional<VideoGifOptions> m_gifOptions;
    bool m_expectAudio = false;
    std::unique_ptr<QThread> m_worker;
    ExportCancelFlag m_cancelFlag; // of the current composed run; it also names the run
    std::unique_ptr<QFile> m_copySource;
    std::unique_ptr<QSaveFile> m_copyTarget;
    qsizetype m_segmentCount = 0;
    bool m_running = false;
    bool m_verifying = false;
    bool m_copying = false;
    int m_stalledLimitMs = kStalledLimitMs;
    int m_verificationLimitMs = kVerificationLimitMs;
};

} // namespace orvanthelix
