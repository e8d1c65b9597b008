#pragma once

#include "gaming/GamingRecordingService.h"

namespace orvanthelix::windows {

// The gaming recorder of this platform. It cannot record yet: its
// capabilities say so, every run is refused as its sources are not usable,
// and every clip as there is no history. It stays Idle.
class WindowsGamingRecorder final : public GamingRecordingService {
    Q_OBJECT

public:
    explicit WindowsGamingRecorder(QObject* parent = nullptr);
    ~WindowsGamingRecorder() override;

    VideoRecordingCapabilities capabilities() const override;
    VideoRecordingState state() const override;
    QRect monitorGeometry() const override;
    QSize monitorPixelSize() const override;
    void refreshCapabilities() override;
    void prepare(const GamingRecordingOptions& options) override;
    void start() override;
    void saveClip(const QString& requestId, const QString& targetPath) override;
    void stop() override;
    void shutdown() override;
};

} // namespace orvanthelix::windows
