#pragma once

#include "video/recording/VideoRecordingRecords.h"

#include <QObject>

namespace orvanthelix {

// The screen video recorder, whatever records underneath. Every accepted
// prepare() ends either in prepared() (from the event loop) or in exactly
// one completed() with a failure; from then on every recording ends with
// exactly one completed(), emitted once the state is Idle again. Calls that
// do not fit the current state are ignored without a signal.
class VideoRecordingService : public QObject {
    Q_OBJECT

public:
    explicit VideoRecordingService(QObject* parent = nullptr);
    ~VideoRecordingService() override;

    // May be all false before the first probe has answered.
    virtual VideoRecordingCapabilities capabilities() const = 0;
    virtual VideoRecordingState state() const = 0;
    // Probes again; the answer is capabilitiesChanged().
    virtual void refreshCapabilities() = 0;
    virtual void prepare(const VideoRecordingOptions& options) = 0;
    virtual void start() = 0;
    // Ends the capture normally; the result follows as completed().
    virtual void stop() = 0;
    // Abandons the recording; completed() follows with status 1 unless it fails first.
    virtual void cancel() = 0;

Q_SIGNALS:
    void capabilitiesChanged(const orvanthelix::VideoRecordingCapabilities& capabilities);
    void prepared();
    // Once per recording, when the first frame was captured.
    void recordingStarted();
    void stateChanged(orvanthelix::VideoRecordingState state);
    void completed(const orvanthelix::VideoRecordingOutcome& outcome);
};

} // namespace orvanthelix
