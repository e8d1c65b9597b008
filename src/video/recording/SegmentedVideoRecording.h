#pragma once

#include "video/recording/VideoRecordingService.h"

namespace orvanthelix {

// Pausable recording in parts over an inner recorder, which it does not own.
// Pausing, resuming and restarting are not offered yet: until then a take is
// one recording of the inner recorder, whose operations, state and signals
// pass through unchanged.
class SegmentedVideoRecording final : public VideoRecordingService {
    Q_OBJECT

public:
    explicit SegmentedVideoRecording(VideoRecordingService* inner);
    ~SegmentedVideoRecording() override;

    VideoRecordingCapabilities capabilities() const override;
    VideoRecordingState state() const override;
    void refreshCapabilities() override;
    void prepare(const VideoRecordingOptions& options) override;
    void start() override;
    void stop() override;
    void cancel() override;

private:
    VideoRecordingService* m_inner;
};

} // namespace orvanthelix
