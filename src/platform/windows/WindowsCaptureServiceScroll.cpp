// Capture service: the scrolling hand-offs. A window's scroll area, or a band
// of it, goes to the automatic scrolling capture on the thread pool behind
// the progress dialog; a pending selection inside one window goes to the
// manual scrolling capture and its control panel. Each keeps the request
// open until its picture arrives.

#include "platform/windows/WindowsCaptureService.h"

#include "platform/windows/AutomaticScrollCapture.h"
#include "platform/windows/CaptureSurface.h"
#include "platform/windows/MonitorLayout.h"
#include "platform/windows/ScrollProgressPlacement.h"
#include "scroll/ScrollLoopThreads.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace orvanthelix::windows {
namespace {

QString scrollRunningText()
{
    return WindowsCaptureService::tr(
        "Scrollaufnahme läuft. Die Ausgangsposition wird anschließend wiederhergestellt.");
}

} // namespace

void WindowsCaptureService::setScrollStartDelay(int milliseconds)
{
    m_scrollStartDelayMs = std::max(0, milliseconds);
}

bool WindowsCaptureService::scrollFlowActive() const
{
    return m_scrollRunning || m_manualScrollActive;
}

void WindowsCaptureService::setUpScrollFlows()
{
    m_progressDialog.setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    m_progressDialog.setLabelText(scrollRunningText());
    m_progressDialog.setCancelButtonText(tr("Abbrechen"));
    m_progressDialog.setRange(0, 0); // a busy indicator
    m_progressDialog.setMinimumDuration(0);
    m_progressDialog.reset(); // hidden, and its own show timer stopped
    connect(&m_progressDialog, &QProgressDialog::canceled, this, [this] { m_scrollCancel = true; });
    connect(&m_scrollWatcher, &QFutureWatcher<CaptureOutcome>::finished, this,
            &WindowsCaptureService::scrollFinished);

    using Overlay = CaptureSelectionOverlay;
    connect(&m_overlay, &Overlay::selectedManualScrollRegion, this,
            &WindowsCaptureService::manualScrollRegionSelected);
    connect(&m_overlay, &Overlay::selectedScrollWindow, this,
            [this](const QString& windowId) { startScroll(windowId, QRectF()); });
    connect(&m_overlay, &Overlay::selectedScrollRegion, this, &WindowsCaptureService::startScroll);

    // Every signal of the manual flow is dropped once its request has ended.
    connect(&m_manualScrollPanel, &ManualScrollPanel::finishRequested, &m_manualScroll,
            &ManualScrollController::finish);
    connect(&m_manualScrollPanel, &ManualScrollPanel::cancelRequested, this, [this] {
        if (m_manualScrollActive)
            cancel(m_activeRequest.id);
    });
    connect(&m_manualScrollPanel, &ManualScrollPanel::presentationFailed, this, [this](const QString& message) {
        if (m_manualScrollActive)
            fail(OutcomeReason::Failed, message);
    });
    connect(&m_manualScroll, &ManualScrollController::progress, this, [this](const QString& message) {
        if (m_manualScrollActive)
            m_manualScrollPanel.setStatus(message);
    });
    connect(&m_manualScroll, &ManualScrollController::previewReady, this,
            [this](const QImage& thumbnail, const QSize& capturedSize) {
        if (m_manualScrollActive)
            m_manualScrollPanel.setPreview(thumbnail, capturedSize);
    });
    connect(&m_manualScroll, &ManualScrollController::capturePreparing, this, [this](bool isolatedStream) {
        // Frames from the screen: the panel must stay off the region. From
        // the window's own stream it may cover it, once the stream delivers.
        if (m_manualScrollActive && !isolatedStream)
            m_manualScrollPanel.showForRegion(m_manualScrollRect, false);
    });
    connect(&m_manualScroll, &ManualScrollController::isolationReady, this, [this] {
        if (!m_manualScrollActive)
            return;
        // The shade and the preview let the wheel and the scroll bar of the
        // window beneath be used; the control window keeps its buttons.
        m_manualScrollPanel.setPresenter(presentClickThroughSurface);
        m_manualScrollPanel.showForRegion(m_manualScrollRect, true);
    });
    connect(&m_manualScroll, &ManualScrollController::completed, this, [this](CaptureOutcome outcome) {
        if (!m_manualScrollActive)
            return;
        outcome.application = m_flowApplication;
        outcome.website = m_flowWebsite;
        finish(outcome);
    });
}

void WindowsCaptureService::startScroll(const QString& windowId, const QRectF& logicalRect)
{
    // The overlay offers scrolling only for a window whose viewport is known.
    if (m_activeRequest.id.isEmpty() || scrollFlowActive() || m_videoFlowActive
        || !m_windowResolutions.contains(windowId))
        return;
    const QRect area = logicalRect.isEmpty() ? m_windowResolutions.value(windowId).viewport
                                             : logicalToPhysicalRect(logicalRect, m_snapshot.monitors);
    if (area.isEmpty()) {
        fail(OutcomeReason::Invalidated, tr("Der Scrollbereich ist nicht mehr verfügbar."));
        return;
    }

    // The dialog must not cover what is scrolled and grabbed.
    m_progressDialog.setLabelText(scrollRunningText());
    m_progressDialog.adjustSize();
    const QSize size = m_progressDialog.sizeHint();
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const std::optional<QPoint> place =
        placeScrollProgress(screens, physicalToLogicalRect(area, m_snapshot.monitors), size);
    if (!place) {
        fail(OutcomeReason::Unsupported, tr("Bitte Platz außerhalb des Scrollbereichs für die Abbruchsteuerung lassen."));
        return;
    }

    m_scrollRunning = true;
    m_scrollCancel = false;
    m_flowApplication = m_activeRequest.detectApplication ? m_snapshot.applications.value(windowId) : QString();
    stopWindowPreview();
    m_overlay.stop();
    m_progressDialog.reset();
    m_progressDialog.setRange(0, 0);
    m_progressDialog.setGeometry(QRect(*place, size));
    m_progressDialog.show();

    const QString website = m_activeRequest.detectWebsite ? m_windowResolutions.value(windowId).website : QString();
    // The task shares only the cancel flag; its texts come back as queued
    // calls, which die with the service, and count only while it runs.
    // Its own threads: the loop's pauses would hold the global pool's.
    m_scrollWatcher.setFuture(QtConcurrent::run(&scrollLoopThreads(),
        [this, windowId, area, website, delayMs = m_scrollStartDelayMs] {
        QThread::msleep(ulong(delayMs)); // the overlay leaves the screen meanwhile
        const auto status = [this](const QString& text) {
            QMetaObject::invokeMethod(this, [this, text] {
                if (m_scrollRunning && !m_scrollCancel)
                    m_progressDialog.setLabelText(text);
            }, Qt::QueuedConnection);
        };
        CaptureOutcome outcome = scrollWindow(windowId, area, m_scrollCancel, {}, status);
        outcome.website = website;
        return outcome;
    }));
}

void WindowsCaptureService::scrollFinished()
{
    if (!m_scrollRunning || m_scrollWatcher.future().resultCount() == 0)
        return;
    CaptureOutcome outcome = m_scrollWatcher.result();
    outcome.application = m_flowApplication;
    finish(outcome);
}

void WindowsCaptureService::manualScrollRegionSelected(const QRectF& logicalRect)
{
    if (m_activeRequest.id.isEmpty() || !(modeIs(CaptureMode::WindowOrRegion) || modeIs(CaptureMode::Region))
        || scrollFlowActive() || m_videoFlowActive)
        return;
    // A picked window or element is that window, even where another one
    // covers part of the region; a dragged region needs one window alone.
    QString windowId = m_overlay.pendingSelectionWindowId();
    if (windowId.isEmpty())
        windowId = windowAtRect(logicalRect);
    const QRect physical = logicalToPhysicalRect(logicalRect, m_snapshot.monitors);
    const WindowIdentity identity = m_snapshot.identities.value(windowId);
    if (physical.isEmpty() || !identity.frame.contains(physical) || !windowUnchanged(windowId)) {
        fail(OutcomeReason::Invalidated,
             tr("Bitte für die manuelle Scrollaufnahme einen Bereich innerhalb eines Fensters wählen."));
        return;
    }

    m_manualScrollActive = true;
    m_manualScrollWindowId = windowId;
    m_manualScrollRect = logicalRect;
    m_flowApplication = m_activeRequest.detectApplication ? m_snapshot.applications.value(windowId) : QString();
    // Empty while unknown; the accessibility answer fills it in.
    m_flowWebsite = m_activeRequest.detectWebsite ? m_windowResolutions.value(windowId).website : QString();
    if (m_activeRequest.detectWebsite)
        resolveWindow(windowId);
    stopWindowPreview();
    m_overlay.stop();
    if (m_manualScrollActive)
        m_manualScroll.start(windowId, identity, physical, m_snapshot.monitors);
}

} // namespace orvanthelix::windows
