#pragma once

#include "support/FixtureVideo.h"
#include "video/recording/VideoRecordingService.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// An inner recorder for the tests of what is built on the recording
// interface. It keeps the interface's contract (prepared() and
// recordingStarted() from the event loop, exactly one completed() per
// recording, emitted once Idle) and answers as the test tells it: a stop
// writes the part, a copy of one video with a sidecar bound to the copy;
// completions come from the event loop or wait until the test delivers them.

namespace orvanthelix::test {

class ScriptedVideoRecorder final : public VideoRecordingService {
    Q_OBJECT

public:
    // Every part is a copy of video with a sidecar of cursor.
    ScriptedVideoRecorder(const QString& video, const FixtureCursorData& cursor);

    VideoRecordingCapabilities capabilities() const override;
    VideoRecordingState state() const override { return m_state; }
    void refreshCapabilities() override;
    void prepare(const VideoRecordingOptions& options) override;
    void start() override;
    void stop() override;
    void cancel() override;

    // The calls received, as "prepare part-0.mp4" (the file name asked
    // for), "start", "stop" and "cancel".
    QStringList calls() const { return m_calls; }
    // The options of the last prepare().
    VideoRecordingOptions lastOptions() const { return m_options; }

    // While held, the completion of a stop or cancel waits for deliver().
    void setHoldCompletions(bool hold) { m_hold = hold; }
    void deliver();
    // The part being recorded ends by itself, as at a recorder's limit.
    void endPartByItself();
    // The next stop ends in outcome, leaving the part's video as a partial
    // file (named in the outcome) when keepPartial.
    void failNextStop(const VideoRecordingOutcome& outcome, bool keepPartial);

private:
    void completeLater(std::function<VideoRecordingOutcome()> complete);
    VideoRecordingOutcome writePart();

    QString m_video;
    FixtureCursorData m_cursor;
    VideoRecordingState m_state = VideoRecordingState::Idle;
    VideoRecordingOptions m_options;
    QStringList m_calls;
    bool m_hold = false;
    std::function<VideoRecordingOutcome()> m_held;
    std::optional<VideoRecordingOutcome> m_nextFailure;
    bool m_keepPartial = false;
};

} // namespace orvanthelix::test
