// Selection overlay: pointer and keys as the surfaces forward them, in
// global logical coordinates: hovering, clicking, dragging a region,
// adjusting a pending one, frame cycling and the Enter key.

#include "capture/CaptureSelectionOverlay.h"

#include "capture/CaptureSelectionSurface.h"
#include "capture/SelectionGeometry.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvanthelix {
namespace {

// In logical units: a handle's grab square is 14 by 14, centred on its point, so a press up to 7
// units outside the selection's edge can still take hold of it.
constexpr double kHandleReach = 7;       // half the side of a handle's square
// A scroll band narrower than this is drawn while dragging but cannot be taken; handleMove sets
// the flag from it and handleEnterKey tests the width again.
constexpr double kMinScrollBandWidth = 64;

} // namespace

// With a snapshot spanning 0 to 1920, x = 2000 becomes 1919.999999, which still floors to column
// 1919; a plain limit of 1920 would name a column past the image.
QPointF CaptureSelectionOverlay::clampToSnapshot(const QPointF& point) const
{
    // Converted to QRectF because its right() is x plus width, while QRect::right() is one less.
    const QRectF bounds(m_state.snapshotRect);
    // Just inside the right and bottom edges, so the point still lies on a pixel.
    constexpr double kInside = 1e-6;
    return QPointF(clampUpperFirst(point.x(), bounds.left(), bounds.right() - kInside),
                   clampUpperFirst(point.y(), bounds.top(), bounds.bottom() - kInside));
}

// Gives the logical size of one image pixel per axis: a rect 1920 wide shown by an image 2880 wide
// yields about 0.667. The cast prevents integer division, and the image must not be empty or the
// result is not finite.
QSizeF CaptureSelectionOverlay::snapshotPixelSize() const
{
    const CaptureSelectionState& s = m_state;
    return QSizeF(double(s.snapshotRect.width()) / s.snapshotImage.width(),
                  double(s.snapshotRect.height()) / s.snapshotImage.height());
}

// Returns a whole screen when the point lies in its outermost ring, one unit thick, and an empty
// rect otherwise. On a screen 1920 wide starting at 0, columns 0 and 1919 count and column 1 does
// not, unless the row is an outermost one.
QRect CaptureSelectionOverlay::monitorEdgeRect(const QPointF& point) const
{
    if (m_state.mode != SelectionMode::Standard)
        return QRect();
    // Floored, not truncated: with a screen left of the origin, x = -0.5 belongs to column -1,
    // while truncation would put it in column 0 of the neighbour.
    const QPoint pixel(int(std::floor(point.x())), int(std::floor(point.y())));
    for (const CaptureSelectionSurface* surface : liveSurfaces()) {
        const QRect screen = surface->screenGeometry();
        // The screen must lie wholly inside the snapshot, or selecting it would cover an area the
        // frozen image does not show.
        if (screen.contains(pixel) && m_state.snapshotRect.contains(screen)
            && !screen.adjusted(1, 1, -1, -1).contains(pixel))
            return screen;
    }
    return QRect();
}

// The order is a contract: the list index is the handle number that handleAt returns and
// adjustPendingSelection decodes. Even numbers are corners, odd ones the middles of sides.
QList<QPointF> CaptureSelectionOverlay::handlePoints() const
{
    const QRectF& r = m_state.selectionRect;
    const QPointF centre = r.center();
    return {r.topLeft(),
            QPointF(centre.x(), r.top()),
            r.topRight(),
            QPointF(r.right(), centre.y()),
            r.bottomRight(),
            QPointF(centre.x(), r.bottom()),
            r.bottomLeft(),
            QPointF(r.left(), centre.y())};
}

// Handles are tested before the interior, so a press just inside an edge resizes instead of
// moving. Where squares overlap on a small selection, the lowest number wins. 8 means move, -1
// means the point hits nothing.
int CaptureSelectionOverlay::handleAt(const QPointF& point) const
{
    const QList<QPointF> points = handlePoints();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QRectF square(points.at(i) - QPointF(kHandleReach, kHandleReach),
                            QSizeF(2 * kHandleReach, 2 * kHandleReach));
        if (square.contains(point))
            return int(i);
    }
    return m_state.selectionRect.contains(point) ? 8 : -1;
}

// Brings the state up to date with one pointer position. Besides plain moves, handlePress,
// handleRelease and reselect run it, so that they decide on the hover and rectangle for the
// current point. A pending selection takes precedence over scroll edge choice, and that over
// dragging and hovering.
void CaptureSelectionOverlay::handleMove(const QPointF& point)
{
    CaptureSelectionState& s = m_state;
    if (!s.active || !s.surfacesExposed)
        return;
    // Resting on the switcher changes neither the hover nor the crosshair.
    if (!s.pointerPressed && targetSwitcherRect().contains(point))
        return;
    const QPointF clamped = clampToSnapshot(point);
    // Compared after clamping, so a pointer sliding further out beyond the snapshot's edge counts
    // as resting.
    const bool moved = !s.cursorKnown || clamped != s.cursorPosition;
    s.cursorPosition = clamped;
    s.cursorKnown = true;

    if (s.selectionPending) {
        if (s.pointerPressed && s.activeHandle >= 0 && !s.interactionSuspended)
            adjustPendingSelection(point);
    } else if (s.scrollEdgeMode) {
        if (s.pointerPressed && !s.interactionSuspended) {
            const QRectF& viewport = s.scrollViewport;
            // The band always has the viewport's full height; only x matters. Pressing at 300 and
            // moving to 240 gives a band from 240 with width 60, which is below the minimum of 64
            // and stays invalid.
            const double x = clampUpperFirst(point.x(), viewport.left(), viewport.right());
            s.selectionRect = QRectF(std::min(x, s.pressPosition.x()), viewport.top(),
                                     std::abs(x - s.pressPosition.x()), viewport.height());
            s.scrollEdgesValid = s.selectionRect.width() >= kMinScrollBandWidth;
        }
    } else {
        // A held badge freezes the hover. A hover change would clear scrollWindowId and
        // scrollViewport, and the release of the region badge starts from that viewport.
        if (s.scrollRegionBadgePressed || !s.pressedScrollBadgeWindowId.isEmpty())
            return;
        // Only the standard mode needs a threshold, since there a press may still become a click.
        // The region modes set regionDragging in handlePress, and a colour pick never drags.
        if (s.mode == SelectionMode::Standard && s.pointerPressed && !s.regionDragging && !s.interactionSuspended) {
            // The two axes are added, so 6 across and 5 down count as 11.
            const double travel = std::abs(clamped.y() - s.pressPosition.y()) + std::abs(clamped.x() - s.pressPosition.x());
            if (travel >= QGuiApplication::styleHints()->startDragDistance()) {
                // From here the release can no longer count as a click: the pressed window is
                // forgotten and handleRelease tests regionDragging first. The flag also keeps the
                // signal to one per drag.
                s.regionDragging = true;
                s.pressedWindowId.clear();
                s.hoveredWindowId.clear();
                s.candidateIsSubFrame = false;
                s.candidates.clear();
                s.previewWindowId.clear();
                s.previewImage = QImage();
                s.previewUnavailable = false;
                Q_EMIT regionDragStarted();
            }
        }
        if (s.regionDragging) {
            // Normalized because a drag up or to the left would otherwise give a negative size.
            s.selectionRect = QRectF(s.pressPosition, clamped).normalized();
        } else if (s.mode == SelectionMode::Standard || s.mode == SelectionMode::ColorPick) {
            const QString previous = s.hoveredWindowId;
            const QRect edge = monitorEdgeRect(point);
            QString hovered;
            // On a monitor edge no window is hovered, so the hover ends there even when a window
            // covers that edge.
            if (edge.isEmpty() && QRectF(s.snapshotRect).contains(point)) {
                // The list runs top-down, so the first frame containing the point is the visible
                // one and the search can stop.
                for (const SnapshotWindow& window : std::as_const(s.windows)) {
                    const QRectF& frame = window.logicalFrame;
                    if (!window.id.isEmpty() && isFiniteRect(frame) && frame.width() > 0 && frame.height() > 0
                        && frame.contains(point)) {
                        hovered = window.id;
                        break;
                    }
                }
            }
            s.hoveredWindowId = hovered;
            const bool changed = hovered != previous;
            if (changed)
                s.target = SelectionTarget::Window;
            // A pointer at rest keeps the frame Tab chose.
            rebuildCandidates(moved || changed);
            if (!edge.isEmpty())
                s.selectionRect = QRectF(edge); // the monitor wins over the window
            // Whatever belonged to the previous window is dropped before the signal, so data a
            // directly connected receiver stores in response is not wiped. Disarming means that
            // leaving a window and coming back with the button held picks no colour.
            if (changed) {
                s.colorPressArmed = false;
                s.scrollWindowId.clear();
                s.scrollViewport = QRectF();
                s.previewWindowId.clear();
                s.previewImage = QImage();
                s.previewUnavailable = false;
                Q_EMIT hoveredWindow(hovered);
            }
        }
    }
    refreshSurfaces();
}

// Works from the rectangle at press time plus the total travel since then, not from the last step.
// Clamping therefore never accumulates, and an edge pushed against a limit follows the pointer
// again as soon as it returns.
void CaptureSelectionOverlay::adjustPendingSelection(const QPointF& point)
{
    CaptureSelectionState& s = m_state;
    const QPointF clamped = clampToSnapshot(point);
    const double dx = clamped.x() - s.pressPosition.x();
    const double dy = clamped.y() - s.pressPosition.y();
    const QRectF& r = s.resizeStartRect;
    const QRectF bounds(s.snapshotRect);
    // Never narrower or lower than one snapshot pixel.
    const QSizeF pixel = snapshotPixelSize();
    const int handle = s.activeHandle;
    double left = r.left();
    double top = r.top();
    double right = r.right();
    double bottom = r.bottom();
    // Moving keeps the size, so the limit for the left edge is the snapshot's right less the
    // width. In a snapshot from 0 to 1920, a rect 300 wide at 1500 moved by 200 stops at 1620, not
    // 1700.
    if (handle == 8) {
        left = clampUpperFirst(r.left() + dx, bounds.left(), bounds.right() - r.width());
        top = clampUpperFirst(r.top() + dy, bounds.top(), bounds.bottom() - r.height());
        right = left + r.width();
        bottom = top + r.height();
    } else {
        // A corner number appears in one horizontal and one vertical test, so it moves two edges;
        // a side number appears in one. The opposite edge stays put and stops the moving one a
        // pixel short, so the rectangle cannot flip.
        if (handle == 0 || handle == 6 || handle == 7)
            left = clampUpperFirst(r.left() + dx, bounds.left(), r.right() - pixel.width());
        if (handle == 2 || handle == 3 || handle == 4)
            right = clampUpperFirst(r.right() + dx, left + pixel.width(), bounds.right());
        if (handle == 0 || handle == 1 || handle == 2)
            top = clampUpperFirst(r.top() + dy, bounds.top(), r.bottom() - pixel.height());
        if (handle == 4 || handle == 5 || handle == 6)
            bottom = clampUpperFirst(r.bottom() + dy, top + pixel.height(), bounds.bottom());
    }
    const QRectF adjusted(QPointF(left, top), QPointF(right, bottom));
    // Pressing a handle without moving it leaves the rectangle equal, and the selection keeps its
    // window.
    if (adjusted != s.selectionRect) {
        // Any adjustment makes a window or region selection a free one.
        s.pendingWindowId.clear();
        s.pendingIsSubRegion = false;
        s.selectionRect = adjusted;
    }
}

// Decides what a press takes hold of, in order: the pending selection, the switcher, the scroll
// band, the badges, then the mode's own action. Badge presses leave pointerPressed false and are
// remembered in their own fields, which handleRelease checks before it asks for a held pointer.
void CaptureSelectionOverlay::handlePress(const QPointF& point)
{
    CaptureSelectionState& s = m_state;
    if (!s.active || s.interactionSuspended || !s.surfacesExposed)
        return;
    if (s.selectionPending) {
        // A press beside the selection neither cancels nor starts anything.
        if (confirmationPanelRect().contains(point))
            return;
        s.activeHandle = handleAt(point);
        if (s.activeHandle < 0)
            return;
        s.pointerPressed = true;
        s.pressPosition = clampToSnapshot(point);
        // The fixed base for adjustPendingSelection; selectionRect itself changes during the drag.
        s.resizeStartRect = s.selectionRect;
        return;
    }
    if (targetSwitcherRect().contains(point))
        return;
    if (s.scrollEdgeMode) {
        if (!s.scrollViewport.contains(point))
            return;
        s.pointerPressed = true;
        // A new press discards the previous band, so Enter cannot take it while the new one is
        // still too narrow.
        s.scrollEdgesValid = false;
        s.pressPosition = point;
        s.selectionRect = QRectF(point.x(), s.scrollViewport.top(), 0, s.scrollViewport.height());
        refreshSurfaces();
        return;
    }
    if (scrollRegionBadgeRect().contains(point)) {
        s.scrollRegionBadgePressed = true;
        return;
    }
    if (scrollBadgeRect().contains(point)) {
        // The window is stored at press time, so the release reports this one even if
        // scrollWindowId has changed by then.
        s.pressedScrollBadgeWindowId = s.scrollWindowId;
        return;
    }

    // Must run before pointerPressed is set. Otherwise the travel would be measured from the
    // previous press's position, and a plain click could start a region drag.
    handleMove(point);
    s.pointerPressed = true;
    s.pressPosition = clampToSnapshot(point);
    switch (s.mode) {
    case SelectionMode::ColorPick:
        s.pressedWindowId = s.hoveredWindowId;
        // Outside the snapshot nothing is armed. Over a window that needs a preview, that window's
        // own preview must already be held.
        s.colorPressArmed = QRectF(s.snapshotRect).contains(point)
            && (s.hoveredWindowId.isEmpty() || !s.requiresWindowPreview || s.previewWindowId == s.hoveredWindowId);
        return;
    case SelectionMode::Standard: {
        // A window is taken only once its preview is held, and a whole window
        // not while its live image is still on its way.
        const bool waiting = (!s.candidateIsSubFrame && s.previewsLoading.contains(s.hoveredWindowId))
            || (s.requiresWindowPreview && s.previewWindowId != s.hoveredWindowId);
        // An empty id makes releaseClick refuse the window, even if the preview arrives before the
        // button is released.
        s.pressedWindowId = waiting ? QString() : s.hoveredWindowId;
        s.pressCandidateWasSubFrame = s.candidateIsSubFrame;
        // Kept so that releaseClick can tell whether the frame under the pointer is still the one
        // that was pressed.
        s.pressSelectionRect = s.selectionRect;
        return;
    }
    case SelectionMode::RegionOnly:
    case SelectionMode::ImmediateRegion:
        // These modes drag from the first pixel, without a threshold.
        s.regionDragging = true;
        s.selectionRect = QRectF(s.pressPosition, s.pressPosition);
        Q_EMIT regionDragStarted();
        refreshSurfaces();
        return;
    }
}

// Finishes whatever handlePress recorded. The badge and scroll edge branches return early, so
// their releases never reach the click and drag handling below.
void CaptureSelectionOverlay::handleRelease(const QPointF& point)
{
    CaptureSelectionState& s = m_state;
    if (s.selectionPending) {
        if (!s.active || s.interactionSuspended || !s.surfacesExposed)
            return;
        if (s.pointerPressed)
            handleMove(point); // the last adjustment
        s.pointerPressed = false;
        s.activeHandle = -1;
        refreshSurfaces();
        return;
    }
    // The flag is cleared even when the release does nothing, so sliding off the badge cancels the
    // press.
    if (std::exchange(s.scrollRegionBadgePressed, false)) {
        if (s.active && !s.interactionSuspended && scrollRegionBadgeRect().contains(point)) {
            s.scrollEdgeMode = true;
            s.scrollEdgesValid = false;
            // The whole viewport is shown as the starting band, but it is not valid until an edge
            // drag has been made.
            s.selectionRect = s.scrollViewport;
            refreshSurfaces();
        }
        return;
    }
    if (s.scrollEdgeMode) {
        if (s.active && !s.interactionSuspended && s.pointerPressed) {
            // Applied while the button still counts as held, so the band ends at the release
            // point. It then stays until Enter takes it or a new press replaces it.
            handleMove(point);
            s.pointerPressed = false;
        }
        return;
    }
    if (!s.pressedScrollBadgeWindowId.isEmpty()) {
        const QString windowId = std::exchange(s.pressedScrollBadgeWindowId, QString());
        if (s.active && !s.interactionSuspended && scrollBadgeRect().contains(point))
            Q_EMIT selectedScrollWindow(windowId);
        return;
    }

    if (!s.active || s.interactionSuspended || !s.surfacesExposed || !s.pointerPressed)
        return;
    // Also runs with pointerPressed still true, so a release far from the press can cross the drag
    // threshold here and is then handled as a region.
    handleMove(point);
    s.pointerPressed = false;
    if (s.mode == SelectionMode::ColorPick)
        releaseColorPick(point);
    else if (s.regionDragging)
        releaseRegionDrag(point);
    else if (s.mode == SelectionMode::Standard)
        releaseClick(point);
}

// Picks only if press and release fall on the same window and the press stayed armed. Both press
// fields are consumed first, so a refused attempt leaves nothing behind.
void CaptureSelectionOverlay::releaseColorPick(const QPointF& point)
{
    CaptureSelectionState& s = m_state;
    const bool armed = std::exchange(s.colorPressArmed, false);
    const QString pressed = std::exchange(s.pressedWindowId, QString());
    const bool previewHeld = s.hoveredWindowId.isEmpty() || !s.requiresWindowPreview
        || s.previewWindowId == s.hoveredWindowId;
    if (!armed || pressed != s.hoveredWindowId || !previewHeld)
        return;
    // Over a window whose preview is held, the colour comes from that preview, otherwise from the
    // frozen desktop.
    const bool fromPreview = !s.hoveredWindowId.isEmpty() && s.hoveredWindowId == s.previewWindowId;
    const QImage sample = sampleMagnifierPixels(s.snapshotImage, s.snapshotRect, point, 1,
                                                fromPreview ? s.previewImage : QImage(),
                                                fromPreview ? s.previewRect : QRectF());
    // A translucent pixel is one no screen shows: nothing is picked.
    if (sample.isNull() || qAlpha(sample.pixel(0, 0)) != 255)
        return;
    const QColor color = QColor::fromRgb(sample.pixel(0, 0));
    closeSelection();
    Q_EMIT selectedColor(color);
}

void CaptureSelectionOverlay::releaseRegionDrag(const QPointF& point)
{
    CaptureSelectionState& s = m_state;
    s.regionDragging = false;
    s.selectionRect = QRectF(s.pressPosition, clampToSnapshot(point)).normalized();
    const QRect pixels = pixelRectForLogicalRect(s.selectionRect, s.snapshotRect, s.snapshotImage.size());
    // A band without extent on an axis (a click, or a straight line) is no
    // region, though the pixel mapping would widen it to one pixel.
    if (s.selectionRect.isEmpty() || pixels.isEmpty()) {
        refreshSurfaces(); // the band stays drawn until the next move
        return;
    }
    // Only this mode reports the region straight away; the others leave it pending for
    // confirmation.
    if (s.mode == SelectionMode::ImmediateRegion) {
        if (s.active && !s.interactionSuspended && s.surfacesExposed) {
            closeSelection();
            Q_EMIT selectedRegion(pixels, CaptureDestination::Editor);
        }
        return;
    }
    enterPendingSelection(QString(), false);
}

// Compares the state at release with what handlePress stored, then clears the stored part before
// acting. A monitor edge is tried first and needs no window.
void CaptureSelectionOverlay::releaseClick(const QPointF& point)
{
    CaptureSelectionState& s = m_state;
    const QString windowId = s.hoveredWindowId;
    const QRect edge = monitorEdgeRect(point);
    // Press and release must lie on the same screen's edge, and that screen must have been the
    // selection at press time.
    const bool monitorClick
        = !edge.isEmpty() && QRectF(edge) == s.pressSelectionRect && monitorEdgeRect(s.pressPosition) == edge;
    // For a whole window the same id is enough. For a frame inside it the rectangle must match
    // too, so pressing one element and releasing on another in the same window selects nothing.
    bool unchanged = true;
    if (s.pressCandidateWasSubFrame || s.candidateIsSubFrame)
        unchanged = s.pressSelectionRect == s.selectionRect;
    const bool windowClick = !s.pressedWindowId.isEmpty() && s.pressedWindowId == windowId && unchanged;
    s.pressedWindowId.clear();
    s.pressCandidateWasSubFrame = false;
    s.pressSelectionRect = QRectF();

    if (monitorClick) {
        enterPendingSelection(QString(), false);
        return;
    }
    const bool previewHeld = !s.requiresWindowPreview || s.previewWindowId == windowId;
    if (windowClick && s.windowSelectionEnabled && previewHeld
        && (s.candidateIsSubFrame || !s.previewsLoading.contains(windowId)))
        enterPendingSelection(windowId, s.candidateIsSubFrame);
}

// Turns the current rectangle into the pending one, trimmed to the snapshot. If it maps to no
// pixels, it returns with the state untouched and no signal.
void CaptureSelectionOverlay::enterPendingSelection(const QString& windowId, bool subRegion)
{
    CaptureSelectionState& s = m_state;
    if (pixelRectForLogicalRect(s.selectionRect, s.snapshotRect, s.snapshotImage.size()).isEmpty())
        return;
    // Inside the snapshot, keeping at least one of its pixels.
    const QRectF bounds(s.snapshotRect);
    const QSizeF pixel = snapshotPixelSize();
    const QRectF& r = s.selectionRect;
    // With a right bound of 1920 and pixels 0.5 wide, a left edge at 1919.8 is pulled back to
    // 1919.5, leaving room for one pixel.
    const double left = r.left() > bounds.right() - pixel.width() ? bounds.right() - pixel.width()
                                                                   : std::max(bounds.left(), r.left());
    const double top = r.top() > bounds.bottom() - pixel.height() ? bounds.bottom() - pixel.height()
                                                                   : std::max(bounds.top(), r.top());
    // Measured from the corrected left edge, so the width cannot fall below one pixel.
    const double right = r.right() > bounds.right() ? bounds.right() : std::max(left + pixel.width(), r.right());
    const double bottom
        = r.bottom() > bounds.bottom() ? bounds.bottom() : std::max(top + pixel.height(), r.bottom());
    const QRectF clamped(QPointF(left, top), QPointF(right, bottom));

    // A window reaching past the snapshot becomes a free region.
    s.pendingWindowId = clamped == r ? windowId : QString();
    s.pendingIsSubRegion = !s.pendingWindowId.isEmpty() && subRegion;
    s.selectionPending = true;
    // Written only after the comparison above, because r refers to this same field.
    s.selectionRect = clamped;
    s.regionDragging = false;
    s.pointerPressed = false;
    s.activeHandle = -1;
    refreshSurfaces();
    Q_EMIT selectionPendingChanged(true);
}

// Drops the pending selection and returns to hovering. The pending flag has to be cleared before
// handleMove, which would otherwise treat the move as an adjustment and look for no window.
void CaptureSelectionOverlay::reselect()
{
    CaptureSelectionState& s = m_state;
    if (!s.active || !s.selectionPending || s.interactionSuspended)
        return;
    s.selectionPending = false;
    s.target = SelectionTarget::Window;
    s.pendingWindowId.clear();
    s.pendingIsSubRegion = false;
    s.regionDragging = false;
    s.pointerPressed = false;
    s.activeHandle = -1;
    s.selectionRect = QRectF();
    // Emptied so that handleMove sees a change and emits hoveredWindow again, even when the
    // pointer is still over the same window.
    s.hoveredWindowId.clear();
    s.previewWindowId.clear();
    s.previewImage = QImage();
    s.scrollWindowId.clear();
    s.scrollViewport = QRectF();
    Q_EMIT selectionPendingChanged(false);
    // Finds the window under the pointer again, and reports it.
    if (s.cursorKnown)
        handleMove(s.cursorPosition);
    refreshSurfaces();
}

// Steps through the candidate frames and wraps at both ends. Returns false, changing nothing,
// unless the Element target is chosen, no press or selection is in progress and there are at least
// two frames.
bool CaptureSelectionOverlay::cycleFrames(int step)
{
    CaptureSelectionState& s = m_state;
    if (!s.surfacesExposed || s.interactionSuspended || s.mode != SelectionMode::Standard
        || s.target != SelectionTarget::Element || s.selectionPending || s.pointerPressed || s.regionDragging
        || s.scrollEdgeMode || s.scrollRegionBadgePressed || !s.pressedScrollBadgeWindowId.isEmpty()
        || s.candidates.size() <= 1)
        return false;
    const qint64 count = s.candidates.size();
    // Adding count keeps the remainder from going negative: from index 0 of 4, a step of -1 gives
    // 3. This holds for steps down to -count.
    s.candidateIndex = (s.candidateIndex + count + step) % count;
    s.selectionRect = s.candidates.at(s.candidateIndex);
    // The window's own frame is last, so of 4 candidates only index 3 is not a sub-frame.
    s.candidateIsSubFrame = s.candidateIndex + 1 < count;
    refreshSurfaces();
    return true;
}

// Returns true when the key was consumed, which does not mean that anything was confirmed.
bool CaptureSelectionOverlay::handleEnterKey()
{
    CaptureSelectionState& s = m_state;
    if (s.scrollEdgeMode) {
        // Swallowed even when the band cannot be taken yet.
        if (s.surfacesExposed && !s.interactionSuspended && !s.pointerPressed && s.scrollEdgesValid
            && s.selectionRect.width() >= kMinScrollBandWidth && s.scrollViewport.contains(s.selectionRect)
            && !s.scrollWindowId.isEmpty()) {
            // Window and band are copied first, so the signal carries the values checked above
            // whatever the suspension or a receiver does to the state.
            const QString windowId = s.scrollWindowId;
            const QRectF band = s.selectionRect;
            setInteractionSuspended(true);
            Q_EMIT selectedScrollRegion(windowId, band);
        }
        return true;
    }
    if (s.selectionPending) {
        confirmSelection(CaptureDestination::Editor);
        return true;
    }
    return false;
}

} // namespace orvanthelix
