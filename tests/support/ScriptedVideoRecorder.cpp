/*
 * Plays a video recorder as a small state machine: Idle, Prepared, Recording, Finishing and back
 * to Idle. prepare(), start(), stop() and cancel() note the call and change the state, while the
 * signals that confirm them come later from zero timers. The work of an ending is kept as a
 * function in m_held, and deliver() is the one place that runs it, returns to Idle and emits
 * completed().
 */
#include "support/ScriptedVideoRecorder.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace orvanthelix::test {

ScriptedVideoRecorder::ScriptedVideoRecorder(const QString& video, const FixtureCursorData& cursor)
    : m_video(video)
    , m_cursor(cursor)
{
}

VideoRecordingCapabilities ScriptedVideoRecorder::capabilities() const
{
    VideoRecordingCapabilities capabilities;
    capabilities.available = true;
    capabilities.cursor = true;
    capabilities.separateCursor = true;
    return capabilities;
}

void ScriptedVideoRecorder::refreshCapabilities()
{
    QTimer::singleShot(0, this, [this] { Q_EMIT capabilitiesChanged(capabilities()); });
}

void ScriptedVideoRecorder::prepare(const VideoRecordingOptions& options)
{
    // Noted before the state check, so calls() also shows calls that are then ignored.
    m_calls << QStringLiteral("prepare ") + QFileInfo(options.outputPath).fileName();
    if (m_state != VideoRecordingState::Idle)
        return;
    m_options = options;
    m_state = VideoRecordingState::Prepared;
    Q_EMIT stateChanged(m_state);
    QTimer::singleShot(0, this, [this] {
        // Checked again because a start() or cancel() may have come before this turn; prepared()
        // would then be stale.
        if (m_state == VideoRecordingState::Prepared)
            Q_EMIT prepared();
    });
}

void ScriptedVideoRecorder::start()
{
    m_calls << QStringLiteral("start");
    if (m_state != VideoRecordingState::Prepared)
        return;
    m_state = VideoRecordingState::Recording;
    Q_EMIT stateChanged(m_state);
    QTimer::singleShot(0, this, [this] {
        if (m_state == VideoRecordingState::Recording)
            Q_EMIT recordingStarted();
    });
}

void ScriptedVideoRecorder::stop()
{
    m_calls << QStringLiteral("stop");
    if (m_state != VideoRecordingState::Recording)
        return;
    m_state = VideoRecordingState::Finishing;
    Q_EMIT stateChanged(m_state);
    completeLater([this] { return writePart(); });
}

void ScriptedVideoRecorder::cancel()
{
    m_calls << QStringLiteral("cancel");
    if (m_state == VideoRecordingState::Idle)
        return;
    // A cancel overtakes a stop that is still finishing.
    m_held = nullptr;
    // Replacing the held work means that a stop's part is never written once a cancel has
    // overtaken it.
    m_state = VideoRecordingState::Finishing;
    Q_EMIT stateChanged(m_state);
    completeLater([] {
        VideoRecordingOutcome cancelled;
        cancelled.status = 1;
        cancelled.reason = 0;
        return cancelled;
    });
}

void ScriptedVideoRecorder::deliver()
{
    if (!m_held)
        return;
    // Emptied before the work runs and signals go out. When a stop and a cancel have each queued a
    // deliver(), the first completes the cancel and the second finds nothing, which leaves one
    // completed().
    const VideoRecordingOutcome outcome = std::exchange(m_held, nullptr)();
    m_state = VideoRecordingState::Idle;
    Q_EMIT stateChanged(m_state);
    Q_EMIT completed(outcome);
}

void ScriptedVideoRecorder::endPartByItself()
{
    if (m_state != VideoRecordingState::Recording)
        return;
    m_state = VideoRecordingState::Finishing;
    Q_EMIT stateChanged(m_state);
    // Goes round completeLater(), so the part completes before this returns, even while
    // completions are held.
    m_held = [this] { return writePart(); };
    deliver();
}

void ScriptedVideoRecorder::failNextStop(const VideoRecordingOutcome& outcome, bool keepPartial)
{
    m_nextFailure = outcome;
    m_keepPartial = keepPartial;
}

void ScriptedVideoRecorder::completeLater(std::function<VideoRecordingOutcome()> complete)
{
    m_held = std::move(complete);
    // The hold is read only here: lifting it later does not release work already waiting, which
    // still needs deliver().
    if (!m_hold)
        QTimer::singleShot(0, this, [this] { deliver(); });
}

VideoRecordingOutcome ScriptedVideoRecorder::writePart()
{
    const QString path = m_options.outputPath;
    // Used up by the next part that is written, whether it ends by stop() or by itself; a cancel
    // leaves it pending.
    if (m_nextFailure) {
        VideoRecordingOutcome failed = *std::exchange(m_nextFailure, std::nullopt);
        if (m_keepPartial && QFile::copy(m_video, path))
            failed.videoPath = path;
        return failed;
    }
    VideoRecordingOutcome outcome;
    // QFile::copy() does not overwrite, so an output path that already exists ends in this failure
    // too.
    if (!QFile::copy(m_video, path) || !writeCursorSidecarFor(path, m_cursor)) {
        outcome.reason = 9;
        outcome.message = QStringLiteral("the scripted part could not be written");
        return outcome;
    }
    outcome.status = 0;
    outcome.reason = 0;
    outcome.videoPath = path;
    // The suffix is added to the full name: part-0.mp4 gives part-0.mp4.cursor.json.
    outcome.cursorTrackPath = path + QStringLiteral(".cursor.json");
    return outcome;
}

} // namespace orvanthelix::test
