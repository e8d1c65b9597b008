// Selection overlay: where the confirmation panel, the target switcher and
// the scroll badges go, and the pixel size the capture will have.

#include "capture/CaptureSelectionOverlay.h"

#include "capture/CaptureSelectionSurface.h"
#include "capture/SelectionGeometry.h"

#include <algorithm>

namespace orvanthelix {
namespace {

constexpr double kScreenMargin = 8;
constexpr double kPanelGap = 10;
constexpr double kPanelHeight = 78;
constexpr double kPanelWidth = 264;
constexpr double kPanelWidthWithManualScroll = 314;
constexpr double kBadgeHeight = 44;
constexpr double kScrollBadgeWidth = 180;
constexpr double kRegionBadgeWidth = 220;

// The emptiness test comes first because two negative sides would multiply to a positive area.
double area(const QRectF& rect)
{
    return rect.isEmpty() ? 0 : rect.width() * rect.height();
}

} // namespace

// Picks the screen, shrinks the panel to fit it, then tries four places around the selection and
// takes the first that is wholly on the screen and clear of the selection.
QRectF CaptureSelectionOverlay::confirmationPanelRect() const
{
    const CaptureSelectionState& s = m_state;
    if (!s.selectionPending)
        return QRectF();
    const QRectF& selection = s.selectionRect;
    // The screen holding the larger share of the selection; the first one
    // even when none holds any.
    QRectF bounds(s.snapshotRect);
    // Starting below zero lets the first surface win with a share of 0; the strict comparison
    // keeps the earlier screen on a tie.
    double best = -1;
    for (const CaptureSelectionSurface* surface : liveSurfaces()) {
        const QRectF screen(surface->screenGeometry());
        const double share = area(screen.intersected(selection));
        if (share > best) {
            best = share;
            bounds = screen;
        }
    }
    bounds.adjust(kScreenMargin, kScreenMargin, -kScreenMargin, -kScreenMargin);
    // The manual scroll setting widens the panel from 264 to 314, and a narrower screen caps
    // either width.
    const double width
        = std::min(bounds.width(), s.manualScrollAvailable ? kPanelWidthWithManualScroll : kPanelWidth);
    const double height = std::min(bounds.height(), kPanelHeight);
    const double x = clampUpperFirst(selection.center().x() - width / 2, bounds.left(), bounds.right() - width);
    const double y = clampUpperFirst(selection.center().y() - height / 2, bounds.top(), bounds.bottom() - height);

    const QPointF places[] = {
        {x, selection.bottom() + kPanelGap},          // below
        {x, selection.top() - height - kPanelGap},    // above
        {selection.right() + kPanelGap, y},           // right
        {selection.left() - width - kPanelGap, y},    // left
    };
    // On a 1920 by 1080 screen at the origin the panel must end by 1072. A selection ending at 400
    // puts it at 410 to 488, below. One from 200 to 1000 would need 1010 to 1088, so the panel
    // goes above, at 112 to 190.
    for (const QPointF& place : places) {
        const QRectF panel(place, QSizeF(width, height));
        if (bounds.contains(panel) && !panel.intersects(selection))
            return panel;
    }
    // Over the top part of a selection that leaves no room around it.
    return QRectF(x, clampUpperFirst(selection.top() - height - kPanelGap, bounds.top(), bounds.bottom() - height), width,
                  height);
}

// Prefers a place inside the visible part of the hovered window. If the switcher does not fit
// there it goes just below the window, then just above it, and at last anywhere usable on the
// screen near the window's bottom edge.
QRectF CaptureSelectionOverlay::targetSwitcherRect() const
{
    const CaptureSelectionState& s = m_state;
    // Without window selection there is no window to switch from.
    if (!s.active || s.mode != SelectionMode::Standard || !s.windowSelectionEnabled || s.selectionPending
        || s.regionDragging || s.scrollEdgeMode || s.hoveredWindowId.isEmpty())
        return QRectF();
    const QRectF frame = targetRect(SelectionTarget::Window);
    if (frame.isEmpty())
        return QRectF();

    // The screen under the pointer, else the one holding most of the window.
    QRectF screen(s.snapshotRect);
    // Used only when there is no live surface to give its own size.
    QSizeF size(430, 42);
    CaptureSelectionSurface* chosen = nullptr;
    double best = -1;
    for (CaptureSelectionSurface* surface : liveSurfaces()) {
        const QRectF shared = frame.intersected(QRectF(surface->screenGeometry()));
        // The pointer's screen wins even if it shows the smaller part of the window, so the search
        // can stop there.
        if (s.cursorKnown && shared.contains(s.cursorPosition)) {
            chosen = surface;
            break;
        }
        if (area(shared) > best) {
            best = area(shared);
            chosen = surface;
        }
    }
    if (chosen) {
        screen = QRectF(chosen->screenGeometry());
        size = QSizeF(chosen->switcherSizeHint());
    }

    const QRectF usable = screen.adjusted(kScreenMargin, kScreenMargin, -kScreenMargin, -kScreenMargin);
    // A screen smaller than the switcher shrinks it; one with no room between its margins leaves
    // an empty size, and nothing is shown.
    size = size.boundedTo(usable.size());
    if (size.isEmpty())
        return QRectF();
    const QRectF visible = frame.intersected(screen);
    QRectF inside = visible.adjusted(kScreenMargin, kScreenMargin, -kScreenMargin, -kScreenMargin);
    // The margins count on both sides: a switcher of 430 by 42 needs a visible window part of at
    // least 446 by 58.
    const bool fits = inside.width() >= size.width() && inside.height() >= size.height();
    if (!fits)
        inside = usable;
    const double x = clampUpperFirst(visible.center().x() - size.width() / 2, inside.left(), inside.right() - size.width());
    if (!fits) {
        // For a small window ending at 500, a 42 high switcher takes 500 to 542 if the usable area
        // reaches that far down.
        if (usable.bottom() >= visible.bottom() + size.height())
            return QRectF(QPointF(x, visible.bottom()), size); // just below the window
        if (usable.top() <= visible.top() - size.height())
            return QRectF(QPointF(x, visible.top() - size.height()), size); // just above it
    }
    // Inside the window, 8 above its bottom edge.
    const double y = clampUpperFirst(visible.bottom() - size.height() - kScreenMargin, inside.top(),
                            inside.bottom() - size.height());
    return QRectF(QPointF(x, y), size);
}

// Offered only for a whole window that is at once hovered, known to scroll and shown by the held
// preview; a selected part of the window hides it.
QRectF CaptureSelectionOverlay::scrollBadgeRect() const
{
    const CaptureSelectionState& s = m_state;
    if (s.mode != SelectionMode::Standard || !s.active || !s.windowSelectionEnabled || s.interactionSuspended
        || s.regionDragging || s.scrollEdgeMode || s.selectionPending || s.candidateIsSubFrame || s.scrollWindowId.isEmpty()
        || s.scrollWindowId != s.hoveredWindowId || s.previewWindowId != s.scrollWindowId)
        return QRectF();
    const QRectF inner = s.selectionRect.intersected(QRectF(s.snapshotRect)).adjusted(8, 8, -8, -8);
    // With the margins of 8 taken off, the visible selection must be at least 196 by 64.
    if (inner.width() < kScrollBadgeWidth || inner.height() < 48)
        return QRectF();
    // At the right edge, centred in height: a visible window of 1000 by 600 at the origin puts the
    // badge at 812, 278.
    return QRectF(inner.right() - kScrollBadgeWidth, inner.center().y() - kBadgeHeight / 2, kScrollBadgeWidth,
                  kBadgeHeight);
}

// Depends on the first badge, so all its conditions apply here too, and a usable scrolling area is
// needed besides.
QRectF CaptureSelectionOverlay::scrollRegionBadgeRect() const
{
    const QRectF badge = scrollBadgeRect();
    if (badge.isEmpty() || m_state.scrollViewport.isEmpty())
        return QRectF();
    const QRectF inner = m_state.selectionRect.intersected(QRectF(m_state.snapshotRect)).adjusted(8, 8, -8, -8);
    // The 410 is both badges and their gap, 180 + 10 + 220; the 230 below is the second badge's
    // width and that gap.
    if (inner.width() >= 410) // beside the first badge, 10 apart
        return QRectF(badge.left() - 230, badge.top(), kRegionBadgeWidth, kBadgeHeight);
    // The 52 is a gap of 8 and the badge height of 44. As the first badge is centred, this needs
    // an inner height of 148; with less, only the first badge is shown.
    if (inner.width() >= kRegionBadgeWidth && inner.bottom() >= badge.bottom() + 52) // below it
        return QRectF(inner.right() - kRegionBadgeWidth, badge.bottom() + 8, kRegionBadgeWidth, kBadgeHeight);
    return QRectF();
}

// Follows the source of the pixels: the live image or preview for a whole window, a part of the
// preview for a region, and the frozen image for drags, other modes and windows without a held
// preview.
QSize CaptureSelectionOverlay::selectedPixelSize() const
{
    const CaptureSelectionState& s = m_state;
    const QString windowId = s.selectionPending ? s.pendingWindowId : s.hoveredWindowId;
    if (s.mode == SelectionMode::Standard && !s.regionDragging && !windowId.isEmpty()
        && windowId == s.previewWindowId && !s.previewImage.isNull()) {
        const bool wholeWindow = s.selectionPending ? !s.pendingIsSubRegion : !s.candidateIsSubFrame;
        if (wholeWindow) {
            const auto live = s.liveWindowImages.constFind(windowId);
            // A live image counts only while its rectangle is still the preview's; otherwise the
            // preview gives the size.
            if (live != s.liveWindowImages.constEnd() && live->logicalRect == s.previewRect)
                return live->image.size();
            return s.previewImage.size();
        }
        // A region is cut from the window's own image.
        const QRect preview = s.previewImage.rect();
        // The image rectangle supplied with a region is preferred to one computed from logical
        // coordinates, which may round differently.
        for (const ElementRegion& region : regionsOf(windowId)) {
            if (region.logicalRect == s.selectionRect && !region.imageRect.isEmpty()
                && preview.contains(region.imageRect))
                return region.imageRect.size();
        }
        // Rounds outwards to whole pixels, then clips to the image: a mapped span of 20.5 to 220.5
        // becomes 20 to 221, so 201 pixels.
        return CaptureSelectionSurface::mapRect(s.selectionRect, s.previewRect, QRectF(preview))
            .toAlignedRect()
            .intersected(preview)
            .size();
    }
    // The same conversion as in confirmSelection(), so the size agrees with the rectangle that
    // selectedRegion() reports.
    return pixelRectForLogicalRect(s.selectionRect, s.snapshotRect, s.snapshotImage.size()).size();
}

} // namespace orvanthelix
