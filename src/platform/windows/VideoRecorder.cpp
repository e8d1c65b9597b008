#include "platform/windows/VideoRecorder.h"

namespace orvanthelix::windows {

VideoRecorder::VideoRecorder(QObject* parent)
    : VideoRecordingService(parent)
{
}

VideoRecorder::~VideoRecorder() = default;

VideoRecordingCapabilities VideoRecorder::capabilities() const
{
    // Nothing to describe: whoever offers recording says it is not available.
    return {};
}

VideoRecordingState VideoRecorder::state() const
{
    return VideoRecordingState::Idle;
}

void VideoRecorder::refreshCapabilities()
{
    // The probe finds nothing to record with and answers at once.
    Q_EMIT capabilitiesChanged(capabilities());
}

void VideoRecorder::prepare(const VideoRecordingOptions&)
{
    // The options are checked against capabilities that offer nothing.
    VideoRecordingOutcome outcome;
    outcome.status = 2;
    outcome.reason = 1;
    outcome.message = tr("Der Videobereich muss vollständig auf einem Monitor liegen und alle gewählten Geräte "
                         "müssen verfügbar sein.");
    Q_EMIT stateChanged(VideoRecordingState::Idle);
    Q_EMIT completed(outcome);
}

void VideoRecorder::start()
{
    // Never Prepared: nothing to start.
}

void VideoRecorder::stop()
{
    // Never Recording: nothing to stop.
}

void VideoRecorder::cancel()
{
    // Idle: nothing to abandon.
}

} // namespace orvanthelix::windows
