#pragma once

#include "video/recording/VideoRecordingService.h"

namespace orvanthelix::windows {

// The screen video recorder of this platform. It cannot record yet: its
// capabilities read all false, so every take is refused as the region and
// devices cannot be used, and it stays Idle.
class VideoRecorder final : public VideoRecordingService {
    Q_OBJECT

public:
    explicit VideoRecorder(QObject* parent = nullptr);
    ~VideoRecorder() override;

    VideoRecordingCapabilities capabilities() const override;
    VideoRecordingState state() const override;
    void refreshCapabilities() override;
    void prepare(const VideoRecordingOptions& options) override;
    void start() override;
    void stop() override;
    void cancel() override;
};

} // namespace orvanthelix::windows
