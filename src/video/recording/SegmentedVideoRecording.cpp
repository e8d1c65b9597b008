/*
 * Adds pause, resume and restart to a recording service by recording a take as a series of part
 * files in a temporary directory beside the target. The inner service records one part at a time;
 * when it completes, m_pendingAction decides whether the next part starts, the take rests, is
 * thrown away or is saved. Saving joins several parts on a pool thread, then renames the result to
 * the target. m_state is the take's own state, apart from the inner one, and finishTake() resets
 * everything before it reports the outcome.
 */
#include "video/recording/SegmentedVideoRecording.h"

#include "foundation/RenameWithoutReplacing.h"
#include "video/model/CursorSidecar.h"
#include "video/recording/TakePartJoin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace orvanthelix {

// The inner service must outlive this object, whose destructor still calls it. Its state changes
// are not forwarded, since one take spans several inner recordings.
SegmentedVideoRecording::SegmentedVideoRecording(VideoRecordingService* inner)
    : m_inner(inner)
{
    using Service = VideoRecordingService;
    connect(m_inner, &Service::capabilitiesChanged, this, &Service::capabilitiesChanged);
    connect(m_inner, &Service::prepared, this, &SegmentedVideoRecording::handleInnerPrepared);
    connect(m_inner, &Service::recordingStarted, this, &SegmentedVideoRecording::handleInnerStarted);
    connect(m_inner, &Service::completed, this, &SegmentedVideoRecording::handleInnerCompleted);
    connect(&m_saveWatcher, &QFutureWatcher<QString>::finished, this, &SegmentedVideoRecording::handleJoinEnd);
}

SegmentedVideoRecording::~SegmentedVideoRecording()
{
    // Only asks a running join to stop and does not wait for it; the task shares ownership of the
    // directory and the flag, so it can outlast this object.
    if (m_saveCancelled)
        m_saveCancelled->exchange(true);
    // Comes before cancel(), so that a completion it causes no longer reaches this object and its
    // listeners.
    disconnect(m_inner, nullptr, this, nullptr);
    if (!innerIdle())
        m_inner->cancel();
}

VideoRecordingCapabilities SegmentedVideoRecording::capabilities() const
{
    return m_inner->capabilities();
}

VideoRecordingState SegmentedVideoRecording::state() const
{
    return m_state;
}

void SegmentedVideoRecording::refreshCapabilities()
{
    m_inner->refreshCapabilities();
}

void SegmentedVideoRecording::prepare(const VideoRecordingOptions& options)
{
    if (m_state != VideoRecordingState::Idle)
        return;
    m_options = options;
    // Beside the target, so that publishing is a rename on one file system.
    const QString folder = QFileInfo(options.outputPath).absolutePath();
    m_takeDirectory =
        std::make_shared<QTemporaryDir>(QDir(folder).filePath(QStringLiteral(".orvanthelix-take-XXXXXX")));
    // Fails for instance when the target's folder does not exist or cannot be written to.
    if (!m_takeDirectory->isValid()) {
        failSave();
        return;
    }
    startNextPart();
}

void SegmentedVideoRecording::start()
{
    if (m_state == VideoRecordingState::Prepared)
        m_inner->start();
}

void SegmentedVideoRecording::stop()
{
    // A take that is already Finishing (also one whose part ended by itself)
    // is being saved: a second stop starts nothing.
    if (m_state != VideoRecordingState::Recording && m_state != VideoRecordingState::Paused)
        return;
    // Set before the inner service is called, as its completion may arrive inside that call and
    // reads this value.
    m_pendingAction = PendingAction::Finish;
    // Must precede save(): a single part is published at once and ends in Idle, which a later
    // Finishing would overwrite.
    setState(VideoRecordingState::Finishing);
    if (innerIdle())
        save();
    else
        m_inner->stop();
}

void SegmentedVideoRecording::cancel()
{
    if (m_state == VideoRecordingState::Idle)
        return;
    m_pendingAction = PendingAction::Cancel;
    // The flag exists only while a join runs; handleJoinEnd() then sees the pending Cancel.
    if (m_saveCancelled) {
        // The take is thrown away when the join has ended.
        m_saveCancelled->exchange(true);
        return;
    }
    if (innerIdle())
        discardTake();
    else
        m_inner->cancel();
}

void SegmentedVideoRecording::pause()
{
    if (m_state != VideoRecordingState::Recording || m_pendingAction != PendingAction::None)
        return;
    m_pendingAction = PendingAction::Pause;
    // Ends the current part for good; resuming records a new file. Paused may therefore show while
    // the inner service is still finishing this one.
    m_inner->stop();
    // Unless the inner recorder failed inside stop(), which ended the take.
    if (m_pendingAction == PendingAction::Pause) {
        setState(VideoRecordingState::Paused);
        Q_EMIT paused();
    }
}

void SegmentedVideoRecording::resume()
{
    if (m_state != VideoRecordingState::Paused)
        return;
    m_pendingAction = PendingAction::Resume;
    // Otherwise the paused part is still finishing; its completion starts the next.
    if (innerIdle())
        startNextPart();
}

void SegmentedVideoRecording::restart()
{
    if (m_state != VideoRecordingState::Recording && m_state != VideoRecordingState::Paused)
        return;
    m_pendingAction = PendingAction::Restart;
    if (innerIdle())
        discardTake();
    else
        m_inner->cancel();
}

void SegmentedVideoRecording::setState(VideoRecordingState state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

bool SegmentedVideoRecording::innerIdle() const
{
    return m_inner->state() == VideoRecordingState::Idle;
}

void SegmentedVideoRecording::startNextPart()
{
    // Parts are numbered by how many are finished: part-0.mp4 first, part-1.mp4 after one pause.
    VideoRecordingOptions part = m_options;
    part.outputPath =
        QDir(m_takeDirectory->path()).filePath(QStringLiteral("part-%1.mp4").arg(m_partFiles.size()));
    // Set before prepare(), because handleInnerPrepared() ignores a signal that arrives in any
    // other state.
    setState(VideoRecordingState::Preparing);
    m_inner->prepare(part);
}

void SegmentedVideoRecording::handleInnerPrepared()
{
    if (m_state != VideoRecordingState::Preparing)
        return;
    setState(VideoRecordingState::Prepared);
    // A resumed part starts without further asking, while a first or restarted one waits for
    // start().
    switch (m_pendingAction) {
    case PendingAction::Resume:
        m_inner->start();
        break;
    case PendingAction::RestartPreparing:
        m_pendingAction = PendingAction::None;
        Q_EMIT restartPrepared();
        break;
    default:
        Q_EMIT prepared();
        break;
    }
}

void SegmentedVideoRecording::handleInnerStarted()
{
    if (m_state != VideoRecordingState::Prepared)
        return;
    // Clears a pending Resume; pause() would otherwise refuse to act on the new part.
    m_pendingAction = PendingAction::None;
    setState(VideoRecordingState::Recording);
    Q_EMIT recordingStarted();
}

void SegmentedVideoRecording::handleInnerCompleted(const VideoRecordingOutcome& outcome)
{
    if (m_state == VideoRecordingState::Idle)
        return;
    // Tested before the status, so that a part ended on purpose is not reported as a failure.
    if (m_pendingAction == PendingAction::Cancel || m_pendingAction == PendingAction::Restart) {
        discardTake();
        return;
    }
    if (outcome.status != 0) {
        // Earlier parts exist but this one left no file: failSave() keeps the directory and names
        // it. With part-0 finished and part-1 lost, the user can still get at part-0.
        if (!m_partFiles.isEmpty() && outcome.videoPath.isEmpty()) {
            failSave();
            return;
        }
        VideoRecordingOutcome failed = outcome;
        if (!outcome.videoPath.isEmpty()) {
            // The partial file lies in the take directory; after earlier
            // parts the message says where they all are.
            const QString folder = keepTakeDirectory();
            if (!m_partFiles.isEmpty())
                failed.message = failed.message.isEmpty() ? folder : failed.message + QLatin1Char(' ') + folder;
        }
        finishTake(failed);
        return;
    }

    m_partFiles.append(outcome.videoPath);
    switch (m_pendingAction) {
    case PendingAction::Resume:
        startNextPart();
        break;
    case PendingAction::Pause:
        setState(VideoRecordingState::Paused);
        break;
    default:
        // Stopped, or the part ended by itself (a limit of the recorder):
        // either way the take is saved now, and shows as such.
        setState(VideoRecordingState::Finishing);
        save();
        break;
    }
}

void SegmentedVideoRecording::handleJoinEnd()
{
    if (m_state == VideoRecordingState::Idle)
        return;
    // Also marks the join as over; a flag left behind would make cancel() of a later take wait for
    // a join that is not running.
    m_saveCancelled.reset();
    if (m_pendingAction == PendingAction::Cancel) {
        discardTake();
        return;
    }
    const QString joined = m_saveWatcher.result();
    if (joined.isEmpty())
        failSave();
    else
        publish(joined);
}

void SegmentedVideoRecording::discardTake()
{
    const PendingAction action = m_pendingAction;
    // Emptied first, so that a failSave() below neither keeps the directory nor names it.
    m_partFiles.clear();
    if (m_takeDirectory && !m_takeDirectory->remove()) {
        failSave();
        return;
    }
    if (action == PendingAction::Restart) {
        // Makes handleInnerPrepared() emit restartPrepared instead of prepared. The state must
        // return to Idle, or prepare() would do nothing.
        m_pendingAction = PendingAction::RestartPreparing;
        setState(VideoRecordingState::Idle);
        // Passes a copy, since prepare() assigns its argument to m_options.
        prepare(VideoRecordingOptions(m_options));
        return;
    }
    VideoRecordingOutcome cancelled;
    cancelled.status = 1;
    cancelled.reason = 0;
    finishTake(cancelled);
}

void SegmentedVideoRecording::save()
{
    if (m_partFiles.isEmpty()) {
        failSave();
        return;
    }
    // A take that was never paused needs no join and is moved as it is.
    if (m_partFiles.size() == 1) {
        publish(m_partFiles.first());
        return;
    }
    m_saveCancelled = std::make_shared<std::atomic<bool>>(false);
    TakeSaveTask task{m_takeDirectory, m_partFiles, m_options, m_saveCancelled};
    // The lambda captures the task alone, not this, because the object may be gone before the join
    // ends.
    m_saveWatcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [task = std::move(task)] {
        return joinTakeParts(task.partFiles, task.options, QDir(task.takeDirectory->path()), *task.cancelled);
    }));
}

void SegmentedVideoRecording::publish(const QString& source)
{
    const QString target = m_options.outputPath;
    const QString sourceSidecar = cursorSidecarPath(source);
    const QString targetSidecar = cursorSidecarPath(target);
    // The sidecar goes first, so that a video appearing at the target already has its cursor track
    // beside it.
    if (!renameWithoutReplacing(sourceSidecar, targetSidecar)) {
        failSave();
        return;
    }
    if (!renameWithoutReplacing(source, target)) {
        // The sidecar goes back to its part, which stays in the take directory.
        if (!renameWithoutReplacing(targetSidecar, sourceSidecar))
            QFile::remove(targetSidecar);
        failSave();
        return;
    }
    VideoRecordingOutcome published;
    published.status = 0;
    published.reason = 0;
    published.videoPath = target;
    published.cursorTrackPath = targetSidecar;
    finishTake(published);
}

void SegmentedVideoRecording::failSave()
{
    QString message = tr("Die Videoaufnahme konnte nicht gespeichert werden.");
    // The directory is kept only if it holds finished parts. After a failed prepare() there are
    // none, and the message stays without a path.
    if (m_takeDirectory && m_takeDirectory->isValid() && !m_partFiles.isEmpty())
        message += QLatin1Char(' ') + keepTakeDirectory();
    VideoRecordingOutcome failed;
    failed.status = 2;
    failed.reason = 9;
    failed.message = message;
    finishTake(failed);
}

QString SegmentedVideoRecording::keepTakeDirectory()
{
    // Has to happen before finishTake() lets go of the directory, which would otherwise delete
    // itself with the parts in it.
    m_takeDirectory->setAutoRemove(false);
    return QDir::toNativeSeparators(m_takeDirectory->path());
}

void SegmentedVideoRecording::finishTake(const VideoRecordingOutcome& outcome)
{
    // All take data is reset before the signals go out, so a listener of completed can prepare the
    // next take right away.
    m_partFiles.clear();
    m_takeDirectory.reset();
    m_pendingAction = PendingAction::None;
    setState(VideoRecordingState::Idle);
    Q_EMIT completed(outcome);
}

} // namespace orvanthelix
