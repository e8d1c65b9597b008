// Capture service: the picture of the window under the pointer, which the
// overlay needs before it lets that window be picked.

#include "platform/windows/WindowsCaptureService.h"

#include "platform/windows/MonitorLayout.h"

namespace orvanthelix::windows {

void WindowsCaptureService::windowHovered(const QString& windowId)
{
    if (m_activeRequest.id.isEmpty() || !m_overlay.isActive() || m_overlay.isSelectionPending() || windowId.isEmpty())
        return;
    QImage still;
    QRectF rect;
    if (windowUnchanged(windowId)) {
        still = snapshotWindowImage(m_snapshot, windowId);
        rect = physicalToLogicalRect(m_snapshot.identities.value(windowId).frame, m_snapshot.monitors);
    }
    // A window that changed or has no still gets none, so the overlay tells
    // the user to choose another one instead of waiting for it.
    if (still.isNull() || rect.isEmpty())
        m_overlay.setWindowPreview(windowId, QImage(), QRectF());
    else
        m_overlay.setWindowPreview(windowId, still, rect);
}

} // namespace orvanthelix::windows
