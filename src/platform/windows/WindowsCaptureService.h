#pragma once

#include "capture/CaptureSelectionOverlay.h"
#include "capture/CaptureService.h"
#include "capture/identity/AccessibleRegionSnapshot.h"
#include "platform/windows/DesktopSnapshot.h"
#include "platform/windows/ElementAccessibilityService.h"
#include "platform/windows/ManualScrollController.h"
#include "platform/windows/VideoRecorder.h"
#include "scroll/ManualScrollPanel.h"
#include "video/recording/SegmentedVideoRecording.h"
#include "video/recording/VideoCapturePanel.h"

#include <QDateTime>
#include <QMap>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QString>

#include <optional>

namespace orvanthelix::windows {

// The capture service of this platform. It runs one request at a time: the
// dispatch and every refusal come from the event loop, the desktop is frozen
// into one snapshot, the selection overlay shows it on every screen, and the
// user's choice is cut from the frozen pixels after checking that the
// monitors and the chosen window are still those of the snapshot; every path
// ends in finish(), which emits the request's one completed(). Destroying the
// service ends a running request without any signal. GUI thread only.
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

    // Requests and dispatch.
    bool isRunning(const QString& requestId) const;
    bool modeIs(CaptureMode mode) const;
    bool measuresPixels() const; // Measure or TextRecognition
    void startRequest(const QString& requestId);
    void freezeDesktop(const QString& requestId);
    void showOverlay(const QString& requestId);
    void fail(OutcomeReason reason, const QString& message);
    void finish(CaptureOutcome outcome);
    void displayLayoutChanged();
    bool windowUnchanged(const QString& windowId) const;
    void postCapabilitiesNotice();
    void watchScreen(QScreen* screen);

    // Selection results.
    void regionSelected(const QRect& pixelRect, CaptureDestination destination);
    void windowRegionSelected(const QString& windowId, const QRectF& logicalRect, CaptureDestination destination);
    void colorSelected(const QColor& color);
    QString windowAtRect(const QRectF& logicalRect) const;
    void parkOutcome(const CaptureOutcome& outcome, const QString& windowId);

    // The hovered window.
    void windowHovered(const QString& windowId);

    // Accessibility answers.
    void requestWindowList(const QString& requestId);
    void resolveWindow(const QString& windowId);
    void accessibilityResolved(const QString& requestId, const AccessibleRegionSnapshots& snapshots);

    CaptureSelectionOverlay m_overlay{this};
    VideoRecorder m_recorder;
    SegmentedVideoRecording m_recording{&m_recorder};
    VideoCapturePanel m_videoPanel;
    ManualScrollPanel m_manualScrollPanel{this};
    ManualScrollController m_manualScroll{this};
    DesktopSnapshot m_snapshot;             // the frozen desktop of the running request
    CaptureRequest m_activeRequest;         // an empty id: idle
    QSet<QString> m_usedRequestIds;         // every id ever passed to capture(); never cleared
    QDateTime m_captureTime;                // UTC, when the desktop was frozen; invalid before
    ElementAccessibilityService m_accessibility{this};
    QString m_windowListRequestId;
    QString m_windowRequestId;
    QString m_resolvingWindowId;
    QString m_resolvingRequestId;
    QString m_pendingOutcomeWindowId;
    std::optional<CaptureOutcome> m_pendingOutcome; // a finished selection waiting for its website
    QMap<QString, WindowResolution> m_windowResolutions;
};

} // namespace orvanthelix::windows
