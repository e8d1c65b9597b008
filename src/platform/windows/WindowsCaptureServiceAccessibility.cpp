// Capture service: the requests to the accessibility client (the window list
// before freezing, one window for a selection's website) and its answers.

#include "platform/windows/WindowsCaptureService.h"

#include "platform/windows/WindowIdentity.h"

#include <QUuid>

namespace orvanthelix::windows {
namespace {

QString newAccessibilityRequestId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

void WindowsCaptureService::requestWindowList(const QString& requestId)
{
    const DesktopSnapshot listing = listDesktopWindows();
    const QString foreground = foregroundWindowId();
    QList<WindowIdentity> windows;
    if (listing.identities.contains(foreground) && !listing.ownWindows.contains(foreground))
        windows.append(listing.identities.value(foreground));
    for (const SnapshotWindow& window : listing.windows) {
        if (window.id != foreground && !listing.ownWindows.contains(window.id))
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
    m_windowRequestId = newAccessibilityRequestId();
    m_accessibility.resolve(m_windowRequestId, {m_snapshot.identities.value(windowId)},
                            modeIs(CaptureMode::WindowOrRegion), m_activeRequest.detectWebsite, true);
}

void WindowsCaptureService::accessibilityResolved(const QString& requestId, const AccessibleRegionSnapshots& snapshots)
{
    if (m_activeRequest.id.isEmpty() || requestId.isEmpty())
        return;
    if (requestId == m_windowListRequestId) {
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
        if (parkedHere)
            fail(OutcomeReason::Invalidated, windowUnavailableText());
        return;
    }
    WindowResolution resolution;
    const WindowIdentity identity = m_snapshot.identities.value(windowId);
    for (const AccessibleRegionSnapshot& snapshot : snapshots) {
        if (snapshot.identity == identity)
            resolution = {snapshot.website, snapshot.viewport}; // the last match counts
    }
    m_windowResolutions.insert(windowId, resolution);
    if (parkedHere) {
        CaptureOutcome outcome = *m_pendingOutcome;
        outcome.website = resolution.website;
        finish(outcome);
    }
}

} // namespace orvanthelix::windows
