#pragma once

#include "capture/CaptureService.h"

#include <QSet>
#include <QString>

namespace orvanthelix::windows {

// The capture service of this platform. It offers no capture mode yet: every
// request is refused from the event loop as not available, and the
// capabilities say so.
class WindowsCaptureService final : public CaptureService {
    Q_OBJECT

public:
    explicit WindowsCaptureService(QObject* parent = nullptr);
    ~WindowsCaptureService() override;

    CaptureCapabilities capabilities() const override;
    void refreshCapabilities() override;
    void capture(const CaptureRequest& request) override;
    void cancel(const QString& requestId) override;
    bool isRecordingVideo() const override;

private:
    QSet<QString> m_usedIds;
};

} // namespace orvanthelix::windows
