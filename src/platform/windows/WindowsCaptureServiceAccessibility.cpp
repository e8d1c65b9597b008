// Capture service: the requests to the accessibility client (the window list
// before freezing, one window on hover or for a selection's website), its
// answers, and the element regions the overlay offers.

#include "platform/windows/WindowsCaptureService.h"

#include "platform/windows/MonitorLayout.h"
#include "platform/windows/VisibleRegions.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QUuid>

namespace orvanthelix::windows {
namespace {

QString newAccessibilityRequestId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

void WindowsCaptureService::requestWindowList(const QString& requestId, const DesktopSnapshot& listing,
                                              const QString& foregroundId)
{
    QList<WindowIdentity> windows;
    if (listing.identities.contains(foregroundId) && !listing.ownWindows.contains(foregroundId))
        windows.append(listing.identities.value(foregroundId));
    for (const SnapshotWindow& window : listing.windows) {
        if (window.id != foregroundId && !listing.ownWindows.contains(window.id))
            windows.append(listing.identities.value(window.id));
    }
    if (windows.isEmpty()) {
        freezeDesktop(requestId);
        return;
    }
    // The desktop is frozen once the answer is in.
    m_windowListRequestId = newAccessibilityRequestId();
    m_accessibility.resolve(m_windowListRequestId, windows, false, false, false);
}

void WindowsCaptureService::resolveWindow(const QString& windowId)
{
    if (measuresPixels() || m_activeRequest.id.isEmpty() || windowId.isEmpty()
        || m_windowResolutions.contains(windowId) || m_snapshot.ownWindows.contains(windowId)
        || !windowUnchanged(windowId))
        return;
    m_resolvingWindowId = windowId;
    m_resolvingRequestId = m_activeRequest.id;
    // A request made before is overtaken: its answer is never delivered.
    m_windowRequestId = newAccessibilityRequestId();
    m_accessibility.resolve(m_windowRequestId, {m_snapshot.identities.value(windowId)},
                            modeIs(CaptureMode::WindowOrRegion), m_activeRequest.detectWebsite, true);
}

void WindowsCaptureService::accessibilityResolved(const QString& requestId, const AccessibleRegionSnapshots& snapshots)
{
    if (m_activeRequest.id.isEmpty() || requestId.isEmpty())
        return;
    if (requestId == m_windowListRequestId) {
        m_windowListSnapshots = snapshots;
        m_windowListRequestId.clear();
        freezeDesktop(m_activeRequest.id);
        return;
    }
    // An answer that belongs to an earlier request is ignored.
    if (requestId != m_windowRequestId || m_resolvingRequestId != m_activeRequest.id)
        return;

    const QString windowId = m_resolvingWindowId;
    const bool parkedHere = m_pendingOutcome && m_pendingOutcomeWindowId == windowId;
    if (!windowUnchanged(windowId)) {
        m_overlay.setWindowRegions(windowId, {});
        m_visibleRegions.remove(windowId);
        if (parkedHere)
            fail(OutcomeReason::Invalidated, windowUnavailableText());
        return;
    }
    const WindowIdentity identity = m_snapshot.identities.value(windowId);
    const AccessibleRegionSnapshot* answer = nullptr;
    for (const AccessibleRegionSnapshot& snapshot : snapshots) {
        if (snapshot.identity == identity)
            answer = &snapshot; // the last match counts
    }
    const WindowResolution resolution = answer ? WindowResolution{answer->website, answer->viewport}
                                               : WindowResolution{};
    m_windowResolutions.insert(windowId, resolution);
    m_elementRegions.insert(windowId, answer ? answer->regions : QList<AccessibleRegion>());
    const QRectF viewport = physicalToLogicalRect(resolution.viewport, m_snapshot.monitors);
    m_overlay.setScrollableRegion(windowId, !viewport.isEmpty(), viewport);

    // Elements show once the live frame taken from now on confirms them.
    if (windowId == m_hoveredWindowId && !m_videoFlowActive && !scrollFlowActive() && m_overlay.isActive()
        && !m_overlay.isSelectionPending()) {
        m_liveFrame = QImage();
        publishVisibleRegions(windowId);
        if (modeIs(CaptureMode::WindowOrRegion))
            startWindowPreview(windowId);
    }
    // A website learnt while recording or scrolling goes with the outcome.
    if ((windowId == m_videoWindowId || windowId == m_manualScrollWindowId) && m_activeRequest.detectWebsite)
        m_flowWebsite = resolution.website;
    if (parkedHere) {
        CaptureOutcome outcome = *m_pendingOutcome;
        outcome.website = resolution.website;
        finish(outcome);
    }
}

void WindowsCaptureService::publishVisibleRegions(const QString& windowId)
{
    if (m_activeRequest.id.isEmpty() || windowId != m_hoveredWindowId || !m_overlay.isActive()
        || m_overlay.isSelectionPending() || m_videoFlowActive || scrollFlowActive() || !windowUnchanged(windowId))
        return;
    const WindowIdentity identity = m_snapshot.identities.value(windowId);
    // The overlay shows the window's still cut from the snapshot: the same
    // pixels, without cutting them again.
    const QList<AccessibleRegion> visible =
        visibleWindowRegions(m_elementRegions.value(windowId), identity, m_overlay.windowPreviewImage(windowId),
                             m_liveFrame, m_windowListSnapshots);
    m_visibleRegions.insert(windowId, visible);

    QList<ElementRegion> offered;
    for (const AccessibleRegion& region : visible) {
        const QRectF logical = physicalToLogicalRect(region.bounds, m_snapshot.monitors);
        if (!logical.isEmpty())
            offered.append({region.id, logical, region.kind, region.bounds.translated(-identity.frame.topLeft())});
    }
    m_overlay.setWindowRegions(windowId, offered);
}

} // namespace orvanthelix::windows
