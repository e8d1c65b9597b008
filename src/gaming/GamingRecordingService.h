#pragma once

#include "gaming/GamingRecordingOptions.h"
#include "video/recording/VideoRecordingRecords.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

namespace orvanthelix {

// The rolling recording of the last minutes that gaming mode cuts clips
// from. Expected order: prepare in Idle, prepared, start, any number of
// saveClip while recording, stop, completed. Calls that do not fit the
// state are ignored without a signal.
class GamingRecordingService : public QObject {
    Q_OBJECT

public:
    explicit GamingRecordingService(QObject* parent = nullptr);
    ~GamingRecordingService() override;

    virtual VideoRecordingCapabilities capabilities() const = 0;
    virtual VideoRecordingState state() const = 0;
    // The monitor chosen by the last prepare (null before), and its physical size.
    virtual QRect monitorGeometry() const = 0;
    virtual QSize monitorPixelSize() const = 0;
    // In Idle: probes again; the answer is capabilitiesChanged.
    virtual void refreshCapabilities() = 0;
    // Starts a run; the answer is prepared or completed.
    virtual void prepare(const GamingRecordingOptions& options) = 0;
    virtual void start() = 0;
    // Cuts a clip of the history; every call with a non-empty id is answered
    // by one clipSaved.
    virtual void saveClip(const QString& requestId, const QString& targetPath) = 0;
    virtual void stop() = 0;
    // Ends the run at once and cancels every pending clip.
    virtual void shutdown() = 0;

Q_SIGNALS:
    void capabilitiesChanged(const orvanthelix::VideoRecordingCapabilities& capabilities);
    void prepared();
    void recordingStarted();
    void stateChanged(orvanthelix::VideoRecordingState state);
    void clipSaveStarted(const QString& requestId);
    void clipSaved(const QString& requestId, const orvanthelix::VideoRecordingOutcome& outcome);
    void completed(const orvanthelix::VideoRecordingOutcome& outcome);
};

} // namespace orvanthelix
