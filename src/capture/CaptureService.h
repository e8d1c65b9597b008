#pragma once

#include "capture/CaptureRecords.h"
#include "capture/CaptureRequest.h"

#include <QObject>
#include <QString>

#include <functional>

namespace orvanthelix {

// The platform-neutral door through which the main window asks for captures.
// Every accepted or refused request is answered by exactly one completed()
// carrying its id; nothing is emitted from inside capture().
class CaptureService : public QObject {
    Q_OBJECT

public:
    explicit CaptureService(QObject* parent = nullptr);
    ~CaptureService() override;

    virtual CaptureCapabilities capabilities() const = 0;
    // Emits capabilitiesChanged(capabilities()) at once, then re-probes.
    virtual void refreshCapabilities() = 0;
    // Starts the request asynchronously. An empty or already used id is
    // ignored without any answer.
    virtual void capture(const CaptureRequest& request) = 0;
    // Ends the running request with that id; other ids are ignored.
    virtual void cancel(const QString& requestId) = 0;
    virtual bool isRecordingVideo() const = 0;

    // Whether a screen recording may start now; an empty predicate allows it.
    void setVideoPermission(std::function<bool()> permission);

Q_SIGNALS:
    void capabilitiesChanged(const orvanthelix::CaptureCapabilities& capabilities);
    void confirmingClipboardSelection(const QString& requestId);
    void completed(const QString& requestId, const orvanthelix::CaptureOutcome& outcome);

protected:
    std::function<bool()> videoPermission;
};

} // namespace orvanthelix
