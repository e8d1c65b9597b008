// Selection overlay: confirming a pending selection to the editor or the
// clipboard, or handing it to a screen video or a manual scrolling capture.

#include "capture/CaptureSelectionOverlay.h"

#include "capture/SelectionGeometry.h"

namespace orvanthelix {

void CaptureSelectionOverlay::confirmSelection(CaptureDestination destination)
{
    CaptureSelectionState& s = m_state;
    if (!s.active || !s.selectionPending || s.interactionSuspended || s.pointerPressed || !s.surfacesExposed)
        return;
    // A whole window waits for its live image; the user confirms again once
    // it has arrived or loading was given up.
    if (!s.pendingIsSubRegion && s.previewsLoading.contains(s.pendingWindowId))
        return;
    const QRect pixels = pixelRectForLogicalRect(s.selectionRect, s.snapshotRect, s.snapshotImage.size());
    if (pixels.isEmpty())
        return;

    // Taken before the signals: their receivers may change the state.
    const QString windowId = s.pendingWindowId;
    const bool subRegion = s.pendingIsSubRegion;
    const QRectF rect = s.selectionRect;
    s.selectionPending = false;
    Q_EMIT selectionPendingChanged(false);
    if (destination == CaptureDestination::Clipboard)
        Q_EMIT confirmingClipboardSelection();

    // A receiver that ended the selection meanwhile has had its outcome.
    if (!windowId.isEmpty() && subRegion) {
        if (!m_state.active)
            return;
        closeSelection();
        Q_EMIT selectedWindowRegion(windowId, rect, destination);
        return;
    }
    if (!m_state.active || m_state.interactionSuspended || !m_state.surfacesExposed)
        return;
    closeSelection();
    if (!windowId.isEmpty())
        Q_EMIT selectedWindow(windowId, destination);
    else
        Q_EMIT selectedRegion(pixels, destination);
}

void CaptureSelectionOverlay::confirmVideo()
{
    confirmHandOff(m_state.videoAvailable, &CaptureSelectionOverlay::selectedVideoRegion);
}

void CaptureSelectionOverlay::confirmManualScroll()
{
    confirmHandOff(m_state.manualScrollAvailable, &CaptureSelectionOverlay::selectedManualScrollRegion);
}

void CaptureSelectionOverlay::confirmHandOff(bool available, void (CaptureSelectionOverlay::*signal)(const QRectF&))
{
    const CaptureSelectionState& s = m_state;
    if (!s.active || !s.selectionPending || !available || s.interactionSuspended || s.pointerPressed
        || !s.surfacesExposed || s.selectionRect.isEmpty())
        return;
    const QRectF rect = s.selectionRect;
    m_state.selectionPending = false;
    closeSelection();
    Q_EMIT selectionPendingChanged(false);
    Q_EMIT(this->*signal)(rect);
}

} // namespace orvanthelix
