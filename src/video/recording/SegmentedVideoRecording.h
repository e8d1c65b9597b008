#pragma once

#include "video/recording/VideoRecordingService.h"

#include <QFutureWatcher>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QTemporaryDir;

namespace orvanthelix {

// A recording that can be paused, resumed and restarted, over an inner
// recorder that it does not own. Every stretch between a start or resume and
// the next pause or stop is one recording of the inner recorder, a part, in
// a hidden take directory beside the target file. Stopping publishes the
// take: a single part is renamed into place; several are joined on a pool
// thread by ffmpeg without re-encoding, with one merged cursor sidecar, and
// checked before they are renamed into place. Renames never replace a file.
//
// A take begins with prepare() and ends with exactly one completed(). A
// failure after the first part keeps the take directory, and names it in the
// message, so no recorded part is lost.
class SegmentedVideoRecording final : public VideoRecordingService {
    Q_OBJECT

public:
    explicit SegmentedVideoRecording(VideoRecordingService* inner);
    // Cancels the inner recorder and a running join, without waiting for it:
    // the join keeps the take directory alive until it ends.
    ~SegmentedVideoRecording() override;

    VideoRecordingCapabilities capabilities() const override;
    VideoRecordingState state() const override;
    void refreshCapabilities() override;
    void prepare(const VideoRecordingOptions& options) override;
    void start() override;
    void stop() override;
    void cancel() override;

    // Ends the part being recorded and keeps it; paused() follows.
    void pause();
    // Starts the next part at once, without prepared() (so no countdown).
    void resume();
    // Throws the take away and prepares a new one; restartPrepared() follows.
    void restart();

Q_SIGNALS:
    void paused();
    // The restarted take's first part is prepared (in place of prepared()).
    void restartPrepared();

private:
    enum class PendingAction : int { None, Pause, Resume, Restart, RestartPreparing, Finish, Cancel };

    void setState(VideoRecordingState state);
    bool innerIdle() const;
    void startNextPart();
    void handleInnerPrepared();
    void handleInnerStarted();
    void handleInnerCompleted(const VideoRecordingOutcome& outcome);
    void handleJoinEnd();
    void discardTake();
    void save();
    void publish(const QString& source);
    void failSave();
    void finishTake(const VideoRecordingOutcome& outcome);
    // The take directory in native separators, kept on disk from now on.
    QString keepTakeDirectory();

    VideoRecordingService* m_inner;
    VideoRecordingOptions m_options;
    VideoRecordingState m_state = VideoRecordingState::Idle;
    PendingAction m_pendingAction = PendingAction::None;
    QStringList m_partFiles;
    std::shared_ptr<QTemporaryDir> m_takeDirectory;
    QFutureWatcher<QString> m_saveWatcher;
    std::shared_ptr<std::atomic<bool>> m_saveCancelled;
};

} // namespace orvanthelix
