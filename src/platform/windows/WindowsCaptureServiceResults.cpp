// Capture service: a confirmed selection becomes the request's outcome, cut
// from the frozen desktop once the monitors and the window are re-checked,
// and tagged with the application and website it came from.

#include "platform/windows/WindowsCaptureService.h"

#include "platform/windows/MonitorLayout.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix::windows {
namespace {

CaptureOutcome completedOutcome()
{
    CaptureOutcome outcome;
    outcome.status = int(OutcomeStatus::Completed);
    outcome.reason = int(OutcomeReason::None);
    return outcome;
}

// Equal but for the rounding of the mapping to logical coordinates.
bool nearlyEqual(double a, double b)
{
    constexpr double kTolerance = 1e-12;
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= kTolerance;
    return std::abs(a - b) <= kTolerance * std::max(std::abs(a), std::abs(b));
}

bool nearlyEqual(const QRectF& a, const QRectF& b)
{
    return nearlyEqual(a.x(), b.x()) && nearlyEqual(a.y(), b.y()) && nearlyEqual(a.width(), b.width())
        && nearlyEqual(a.height(), b.height());
}

} // namespace

void WindowsCaptureService::colorSelected(const QColor& color)
{
    CaptureOutcome outcome = completedOutcome();
    outcome.color = color;
    finish(outcome);
}

QString WindowsCaptureService::windowAtRect(const QRectF& logicalRect) const
{
    for (const SnapshotWindow& window : m_snapshot.windows) {
        if (window.logicalFrame.contains(logicalRect))
            return window.id;
        // Partly on this window and partly on something else: no single window.
        if (window.logicalFrame.intersects(logicalRect))
            return {};
    }
    return {};
}

void WindowsCaptureService::regionSelected(const QRect& pixelRect, CaptureDestination destination)
{
    if (m_activeRequest.id.isEmpty())
        return;
    const QImage& frozen = m_snapshot.image;
    if (monitorLayout() != m_snapshot.monitors || pixelRect.isEmpty() || !frozen.rect().contains(pixelRect)) {
        fail(OutcomeReason::Invalidated, tr("Der Aufnahmebereich oder die Monitoranordnung ist nicht mehr gültig."));
        return;
    }
    CaptureOutcome outcome = completedOutcome();

    if (measuresPixels()) {
        // The pixel rectangle is the composed canvas's; these modes want the
        // monitor's own pixels of the selection.
        const QRectF selection = m_overlay.currentSelectionRect();
        if (selection.isEmpty()) {
            cancel(m_activeRequest.id);
            return;
        }
        const QImage image = snapshotRegionImage(m_snapshot, selection);
        if (image.isNull()) {
            fail(OutcomeReason::Invalidated, tr("Bitte einen zusammenhängenden rechteckigen Pixelbereich wählen; bei "
                                                "unterschiedlicher Monitorskalierung innerhalb eines Monitors."));
            return;
        }
        if (modeIs(CaptureMode::Measure))
            outcome.measuredSize = image.size();
        else
            outcome.image = image;
        finish(outcome);
        return;
    }

    outcome.destination = int(destination);
    // The whole canvas is shared rather than copied.
    outcome.image = pixelRect == frozen.rect() ? frozen : frozen.copy(pixelRect);
    outcome.image.setDevicePixelRatio(1.0);

    if (!m_gameWindowId.isEmpty()) {
        // The whole still is the game's; it has no website.
        if (m_activeRequest.detectApplication)
            outcome.application = m_snapshot.applications.value(m_gameWindowId);
    } else if (m_activeRequest.detectApplication || m_activeRequest.detectWebsite) {
        const QRect& bounds = m_snapshot.logicalBounds;
        const double scale = double(frozen.width()) / bounds.width();
        const QRectF logical(bounds.x() + pixelRect.x() / scale, bounds.y() + pixelRect.y() / scale,
                             pixelRect.width() / scale, pixelRect.height() / scale);
        const QString windowId = windowAtRect(logical);
        if (m_activeRequest.detectApplication)
            outcome.application = m_snapshot.applications.value(windowId);
        if (m_activeRequest.detectWebsite && !m_snapshot.ownWindows.contains(windowId)) {
            outcome.website = m_windowResolutions.value(windowId).website;
            if (!windowId.isEmpty() && !m_windowResolutions.contains(windowId) && windowUnchanged(windowId)) {
                parkOutcome(outcome, windowId);
                return;
            }
        }
    }
    finish(outcome);
}

void WindowsCaptureService::windowRegionSelected(const QString& windowId, const QRectF& logicalRect,
                                                 CaptureDestination destination)
{
    if (m_activeRequest.id.isEmpty())
        return;
    if (!m_gameWindowId.isEmpty() && windowId == m_gameWindowId && logicalRect.isEmpty()) {
        regionSelected(m_snapshot.image.rect(), destination); // the game still itself
        return;
    }
    if (!windowUnchanged(windowId)) {
        fail(OutcomeReason::Invalidated, windowUnavailableText());
        return;
    }
    // A whole window is the overlay's picture of it: its isolated picture
    // when one is shown, else the still cut from the frozen desktop.
    CaptureOutcome outcome = completedOutcome();
    outcome.image = logicalRect.isEmpty() ? m_overlay.fullWindowImage(windowId) : elementImage(windowId, logicalRect);
    if (outcome.image.isNull()) {
        fail(OutcomeReason::Invalidated, windowUnavailableText());
        return;
    }
    outcome.image.setDevicePixelRatio(1.0);
    outcome.destination = int(destination);

    if (m_activeRequest.detectApplication)
        outcome.application = m_snapshot.applications.value(windowId);
    if (m_activeRequest.detectWebsite && !m_snapshot.ownWindows.contains(windowId)) {
        const auto resolution = m_windowResolutions.constFind(windowId);
        if (resolution == m_windowResolutions.constEnd()) {
            parkOutcome(outcome, windowId);
            return;
        }
        outcome.website = resolution->website;
    }
    finish(outcome);
}

QImage WindowsCaptureService::elementImage(const QString& windowId, const QRectF& logicalRect) const
{
    // Only an element found visible has a picture: its part of the still.
    const QImage still = m_overlay.windowPreviewImage(windowId);
    const WindowIdentity identity = m_snapshot.identities.value(windowId);
    for (const AccessibleRegion& region : m_visibleRegions.value(windowId)) {
        if (!nearlyEqual(physicalToLogicalRect(region.bounds, m_snapshot.monitors), logicalRect))
            continue;
        const QRect local = region.bounds.translated(-identity.frame.topLeft());
        if (identity.frame.size() != still.size() || !still.rect().contains(local))
            return QImage();
        return still.copy(local);
    }
    return QImage();
}

void WindowsCaptureService::parkOutcome(const CaptureOutcome& outcome, const QString& windowId)
{
    // The overlay has closed itself: the request waits, without any user
    // interface, for the window's answer (accessibilityResolved).
    m_pendingOutcome = outcome;
    m_pendingOutcomeWindowId = windowId;
    resolveWindow(windowId);
}

} // namespace orvanthelix::windows
