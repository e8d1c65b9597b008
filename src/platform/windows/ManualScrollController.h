#pragma once

#include "capture/CaptureRecords.h"
#include "capture/identity/WindowIdentity.h"
#include "platform/windows/MonitorLayout.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QTimer;
template <typename T>
class QFutureWatcher;

namespace orvanthelix {
class ManualScrollComposer;
}

namespace orvanthelix::windows {

struct WindowCaptureSession;

// The manual scrolling capture: while the user scrolls a region of a window
// by hand, a frame of the region is taken every quarter second and joined
// by a ManualScrollComposer on the global thread pool, one job at a time,
// each on its own copy of the composer. Frames come from the window's own
// isolated stream once it has been matched to the screen pixel for pixel
// (so windows laid over the region, the control panel among them, never
// show), else from the screen, which refuses a covered region. Every start
// ends in exactly one completed(). A receiver of any signal may cancel,
// restart or destroy the controller; a job that belongs to an earlier start,
// or to a destroyed controller, delivers nothing. GUI thread only.
class ManualScrollController : public QObject {
    Q_OBJECT

public:
    // The waits of the frame timer, a single-shot child named "frameTimer".
    struct FrameDelays {
        int firstMs = 180; // from start to the first frame
        int nextMs = 250;  // after each processed frame
        int retryMs = 40;  // while the isolated stream starts or is matched
    };

    explicit ManualScrollController(QObject* parent = nullptr);
    // Ends a running capture without any signal.
    ~ManualScrollController() override;

    // Tests shorten the waits; a running capture uses them from its next wait.
    void setFrameDelays(const FrameDelays& delays);

    // Starts capturing physicalRegion (physical pixels) of the window with
    // that id (lower-case hexadecimal), which must still be window, on the
    // monitors of layout. An unusable region ends at once with a failure.
    // Ignored while a capture runs.
    void start(const QString& windowId, const WindowIdentity& window, const QRect& physicalRegion,
               const QList<MonitorGeometry>& layout);
    // Takes one last frame, then ends with the joined picture; once per capture.
    void finish();
    // Ends a running capture as cancelled; otherwise nothing.
    void cancel();

Q_SIGNALS:
    void progress(const QString& message);
    void previewReady(const QImage& thumbnail, const QSize& capturedSize);
    // The isolated stream delivers frames that match the screen.
    void isolationReady();
    void capturePreparing(bool isolatedStream);
    void completed(const CaptureOutcome& outcome);

private:
    struct Work;

    // The frame job, on a pool thread: it touches nothing but its own
    // composer and frame.
    static Work runFrameJob(std::shared_ptr<ManualScrollComposer> composer, const QImage& frame, bool finishing,
                            bool fractionalScale);

    void requestFrame();
    // The isolated road of requestFrame; a null image when it has arranged
    // what comes next instead (a retry, or the end of the capture).
    QImage isolatedFrame();
    // (Re)starts the window's stream; when it does not start, ends the
    // capture with failure, or with the stream's own error when that is empty.
    bool startStream(const QString& failure);
    void startJob(const QImage& frame);
    void jobDone(QFutureWatcher<Work>* watcher, quint64 generation);
    // Whether the window and the monitors are still those of the start.
    bool targetUnchanged() const;
    // Whether the controller still runs the capture of that generation after
    // a signal; self is null when the controller went away.
    bool stillCurrent(const QObject* self, quint64 generation) const;
    qint64 elapsedMs() const;
    void retryOrFail(const QString& message);
    void fail(const QString& message);
    void complete(CaptureOutcome outcome);

    QTimer* m_frameTimer = nullptr;
    WindowCaptureSession* m_captureSession = nullptr; // owned
    qint64 m_startedAtMs = 0;                        // on the desktop layer's clock
    QImage m_referenceRaster; // the screen's picture that the stream must match
    bool m_isolated = false;
    bool m_isolationConfirmed = false;
    bool m_lastFrameFresh = false; // the stream was restarted for the final frame
    double m_scale = 0.0;          // of the monitor holding the region; 0 when unconfirmed
    QString m_windowId;
    WindowIdentity m_window;
    QRect m_region;
    QList<MonitorGeometry> m_layout;
    std::shared_ptr<ManualScrollComposer> m_composer;
    bool m_running = false;
    bool m_jobInFlight = false;
    bool m_finishing = false;
    bool m_inFrameRequest = false; // finish() then leaves the final frame to requestFrame
    quint64 m_generation = 0;      // moves on with every start and completion
    FrameDelays m_delays;
};

} // namespace orvanthelix::windows
