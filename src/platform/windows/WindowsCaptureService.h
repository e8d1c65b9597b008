#pragma once

#include "capture/CaptureSelectionOverlay.h"
#include "capture/CaptureService.h"
#include "capture/identity/AccessibleRegionSnapshot.h"
#include "platform/windows/DesktopSnapshot.h"
#include "platform/windows/ElementAccessibilityService.h"
#include "platform/windows/ManualScrollController.h"
#include "platform/windows/WindowCaptureSession.h"
#include "platform/windows/VideoRecorder.h"
#include "scroll/ManualScrollPanel.h"
#include "video/recording/SegmentedVideoRecording.h"
#include "video/recording/VideoCapturePanel.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QMap>
#include <QProgressDialog>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class QTimer;

namespace orvanthelix::windows {

// The capture service of this platform. It runs one request at a time: the
// dispatch and every refusal come from the event loop, the desktop is frozen
// into one snapshot, the selection overlay shows it on every screen, and the
// user's choice is cut from the frozen pixels after checking that the
// monitors and the chosen window are still those of the snapshot; every path
// ends in finish(), which emits the request's one completed(). Windows are
// also captured in isolation, one at a time: a full-screen game's own frame
// becomes the frozen image of a game capture, and the foreground and the
// hovered window get their unoccluded pictures with transparent corners,
// which also tell which of their accessible elements the frozen desktop
// really shows. A region chosen for video hands the request to the
// recording controls and the pausable recording, and it ends with the
// recording's outcome. A window's scroll area, or a band of it, goes to the
// automatic scrolling capture, which runs on the thread pool behind a small
// progress dialog with its cancel button; a pending selection inside one
// window goes to the manual scrolling capture and its control panel. Both
// end the request with the stitched picture. Destroying the service ends a
// running request without any signal, after waiting for a scrolling task.
// GUI thread only.
class WindowsCaptureService final : public CaptureService {
    Q_OBJECT

public:
    // Records screen videos with a windows::VideoRecorder.
    explicit WindowsCaptureService(QObject* parent = nullptr);
    // Records screen videos with recorder, kept for the service's life.
    explicit WindowsCaptureService(std::unique_ptr<VideoRecordingService> recorder, QObject* parent = nullptr);
    ~WindowsCaptureService() override;

    CaptureCapabilities capabilities() const override;
    void refreshCapabilities() override;
    void capture(const CaptureRequest& request) override;
    void cancel(const QString& requestId) override;
    bool isRecordingVideo() const override;

    // How long the automatic scrolling task waits before it starts, so that
    // the overlay has left the screen; 200 ms unless a test sets it.
    void setScrollStartDelay(int milliseconds);

protected:
    // Watches the surfaces in the measuring and text modes, where a click
    // without a drag ends the request; never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Website and scroll viewport of a window, as the accessibility client
    // answered for it.
    struct WindowResolution {
        QString website;
        QRect viewport; // physical pixels; null when none
    };

    static QString notAvailableText();
    static QString windowUnavailableText();
    static QString gameStillText();

    // Requests and dispatch.
    bool isRunning(const QString& requestId) const;
    bool modeIs(CaptureMode mode) const;
    bool measuresPixels() const; // Measure or TextRecognition
    void startRequest(const QString& requestId);
    // False when the foreground window is no confirmed full-screen game.
    bool startGameStill(const DesktopSnapshot& listing, const QString& foregroundId);
    // Keeps the pointer on the game's monitor and notes it for the overlay.
    void placeCursorOnGame();
    void freezeDesktop(const QString& requestId);
    void showOverlay(const QString& requestId);
    void fail(OutcomeReason reason, const QString& message);
    void finish(CaptureOutcome outcome);
    void displayLayoutChanged();
    // Ends a game capture's wait for its display.
    void stopLayoutWait();
    bool windowUnchanged(const QString& windowId) const;
    void postCapabilitiesNotice();
    void watchScreen(QScreen* screen);

    // Selection results.
    void regionSelected(const QRect& pixelRect, CaptureDestination destination);
    void windowRegionSelected(const QString& windowId, const QRectF& logicalRect, CaptureDestination destination);
    void colorSelected(const QColor& color);
    QString windowAtRect(const QRectF& logicalRect) const;
    void parkOutcome(const CaptureOutcome& outcome, const QString& windowId);
    // A picked element's part of the window's still; null unless it was
    // found visible.
    QImage elementImage(const QString& windowId, const QRectF& logicalRect) const;

    // Isolated frames: the game still, the foreground pre-grab and the live
    // preview of the hovered window, one wait at a time on pollTimer.
    void startPolling();
    void stopPolling();
    qint64 pollElapsedMs() const;
    void pollIsolatedFrame();
    void pollGameStill();
    void pollPregrab();
    void pollLivePreview();
    void windowHovered(const QString& windowId);
    // A preview may run for the window: the overlay offers it, and it is
    // the snapshot's.
    bool previewAllowed(const QString& windowId) const;
    void startWindowPreview(const QString& windowId);
    void stopWindowPreview();

    // The screen-video hand-off (WindowsCaptureServiceVideo.cpp).
    void connectVideoFlow();
    void videoRegionSelected(const QRectF& logicalRect);
    void prepareVideo(VideoRecordingOptions options);
    void recordingCapabilitiesChanged(const VideoRecordingCapabilities& capabilities);
    void videoPresentationFailed(const QString& message);
    void recordingCompleted(const VideoRecordingOutcome& outcome);
    // cancel() of a request whose video flow runs.
    void cancelVideoFlow();

    // The scrolling hand-offs (WindowsCaptureServiceScroll.cpp).
    void setUpScrollFlows();
    void startScroll(const QString& windowId, const QRectF& logicalRect);
    void scrollFinished();
    void manualScrollRegionSelected(const QRectF& logicalRect);
    // Either scrolling capture belongs to the running request.
    bool scrollFlowActive() const;

    // Accessibility answers.
    void requestWindowList(const QString& requestId, const DesktopSnapshot& listing, const QString& foregroundId);
    void resolveWindow(const QString& windowId);
    void accessibilityResolved(const QString& requestId, const AccessibleRegionSnapshots& snapshots);
    void publishVisibleRegions(const QString& windowId);

    // First, so that it goes last: the recording and the overlay may still
    // reach it while they are destroyed.
    const std::unique_ptr<VideoRecordingService> m_recorder;
    CaptureSelectionOverlay m_overlay{this};
    SegmentedVideoRecording m_recording{m_recorder.get()};
    VideoCapturePanel m_videoPanel{this};
    ManualScrollPanel m_manualScrollPanel{this};
    ManualScrollController m_manualScroll{this};
    QRectF m_manualScrollRect;              // logical region of the manual scrolling capture
    bool m_manualScrollActive = false;      // a manual scrolling capture belongs to the running request
    QString m_manualScrollWindowId;         // its window
    DesktopSnapshot m_snapshot;             // the frozen desktop of the running request
    CaptureRequest m_activeRequest;         // an empty id: idle
    QSet<QString> m_usedRequestIds;         // every id ever passed to capture(); never cleared
    QDateTime m_captureTime;                // UTC, when the desktop was frozen; invalid before
    ElementAccessibilityService m_accessibility{this};
    AccessibleRegionSnapshots m_windowListSnapshots;          // the answer before freezing
    QMap<QString, QList<AccessibleRegion>> m_elementRegions;  // per window, as answered
    QMap<QString, QList<AccessibleRegion>> m_visibleRegions;  // per window, those the frozen picture shows
    QString m_windowListRequestId;
    QString m_hoveredWindowId;
    QString m_windowRequestId;
    QString m_pregrabWindowId; // the foreground window grabbed before the overlay opens
    QString m_gameWindowId;    // the game of a game capture
    QString m_gameDisplayId;   // the device path of its display; empty when unknown
    // Re-checks the monitor arrangement while a game capture waits for its
    // display; a child named "layoutTimer".
    QTimer* m_layoutTimer = nullptr;
    std::optional<qint64> m_layoutWaitStartMs; // when that wait began, on the desktop clock
    QMap<QString, QImage> m_isolatedImages;    // composed isolated pictures of this request
    bool m_isolatedPreviewShown = false;       // the overlay shows one of the hovered window
    WindowCaptureSession* m_captureSession = nullptr; // owned; the one isolated capture
    // Polls m_captureSession every 16 ms; a child named "pollTimer".
    QTimer* m_pollTimer = nullptr;
    qint64 m_pollStartMs = 0; // the current wait's start, on the desktop clock
    QImage m_liveFrame;       // the hovered window's last isolated frame
    QString m_resolvingWindowId;
    QString m_resolvingRequestId;
    QString m_pendingOutcomeWindowId;
    std::optional<CaptureOutcome> m_pendingOutcome; // a finished selection waiting for its website
    QMap<QString, WindowResolution> m_windowResolutions;
    bool m_videoFlowActive = false; // a region was accepted for video; isRecordingVideo()
    QString m_videoWindowId;        // the window the video region lies on, when detection asked for it
    QString m_flowApplication;      // noted for the video and scrolling outcomes
    QString m_flowWebsite;
    // The automatic scrolling capture: its dialog (a top-level window of its
    // own), its task, whose only shared state is the cancel flag, and
    // whether it runs.
    QProgressDialog m_progressDialog;
    QFutureWatcher<CaptureOutcome> m_scrollWatcher;
    std::atomic<bool> m_scrollCancel{false};
    bool m_scrollRunning = false;
    int m_scrollStartDelayMs = 200;
};

} // namespace orvanthelix::windows
