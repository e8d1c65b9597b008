#include "video/recording/SegmentedVideoRecording.h"

namespace orvanthelix {

SegmentedVideoRecording::SegmentedVideoRecording(VideoRecordingService* inner)
    : m_inner(inner)
{
    using Service = VideoRecordingService;
    connect(m_inner, &Service::capabilitiesChanged, this, &Service::capabilitiesChanged);
    connect(m_inner, &Service::prepared, this, &Service::prepared);
    connect(m_inner, &Service::recordingStarted, this, &Service::recordingStarted);
    connect(m_inner, &Service::stateChanged, this, &Service::stateChanged);
    connect(m_inner, &Service::completed, this, &Service::completed);
}

SegmentedVideoRecording::~SegmentedVideoRecording() = default;

VideoRecordingCapabilities SegmentedVideoRecording::capabilities() const
{
    return m_inner->capabilities();
}

VideoRecordingState SegmentedVideoRecording::state() const
{
    return m_inner->state();
}

void SegmentedVideoRecording::refreshCapabilities()
{
    m_inner->refreshCapabilities();
}

void SegmentedVideoRecording::prepare(const VideoRecordingOptions& options)
{
    m_inner->prepare(options);
}

void SegmentedVideoRecording::start()
{
    m_inner->start();
}

void SegmentedVideoRecording::stop()
{
    m_inner->stop();
}

void SegmentedVideoRecording::cancel()
{
    m_inner->cancel();
}

} // namespace orvanthelix
