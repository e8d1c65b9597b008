// Selection overlay: what the owner feeds about the hovered window (its
// preview, live image, scrolling area and regions), and the frames and
// targets a click on it can select.

#include "capture/CaptureSelectionOverlay.h"

#include "capture/CaptureSelectionSurface.h"
#include "capture/SelectionGeometry.h"
#include "capture/identity/AccessibleRegionKind.h"

#include <algorithm>

namespace orvanthelix {
namespace {

// Of a longer list only this many regions are looked at.
constexpr qsizetype kMaxInspectedRegions = 1024;
// The limits are inclusive: setWindowRegions() drops a region 7.9 wide and keeps one exactly 8
// wide.
constexpr double kMinRegionSide = 8;
constexpr double kMinScrollViewportSide = 64;

} // namespace

// A new preview restarts what is known about the window: whatever was derived from the previous
// preview goes first, then the image is either stored or recorded as unavailable. An unusable
// image still has this effect, so the old preview does not survive a failed one.
void CaptureSelectionOverlay::setWindowPreview(const QString& windowId, const QImage& image,
                                               const QRectF& logicalRect)
{
    CaptureSelectionState& s = m_state;
    if (!s.active || s.regionDragging || s.selectionPending || windowId.isEmpty() || windowId != s.hoveredWindowId)
        return;
    // Live images were matched against the old preview rectangle, and the window's regions were
    // checked against its old frame and image, so neither may outlive them. The owner has to feed
    // the regions again after each preview.
    s.liveWindowImages.clear();
    s.previewsLoading.clear();
    s.elementRegions.remove(windowId);
    // Without this step hoveredRegions() would go on serving the rectangles gathered before the
    // removal.
    ++m_regionsRevision;
    if (image.isNull() || !isFiniteRect(logicalRect) || logicalRect.isEmpty()) {
        s.previewWindowId.clear();
        s.previewImage = QImage();
        s.previewRect = QRectF();
        s.previewUnavailable = true;
        if (!s.scrollEdgeMode)
            rebuildCandidates(true);
    } else {
        // Set before rebuildCandidates() runs, which compares this id with the hovered window when
        // previews are required.
        s.previewWindowId = windowId;
        s.previewRect = logicalRect;
        s.previewImage = image;
        // With a ratio of 1 the image's logical size equals its pixel size. QImage is implicitly
        // shared, so the caller's image keeps its own ratio.
        s.previewImage.setDevicePixelRatio(1.0);
        s.previewUnavailable = false;
        // The window shows in front now, so it wins every hit test.
        const auto entry = std::find_if(s.windows.begin(), s.windows.end(),
                                        [&](const SnapshotWindow& window) { return window.id == windowId; });
        if (entry != s.windows.end()) {
            // Copied before the erase, which invalidates the iterator. The frame becomes the
            // preview's rectangle, so windowFrame() and the candidates built below follow the
            // preview rather than the frame in the list so far.
            SnapshotWindow moved = *entry;
            moved.logicalFrame = logicalRect;
            s.windows.erase(entry);
            s.windows.prepend(moved);
        }
        // No reset here: the frame the user had reached stays selected if it is still among the
        // candidates.
        if (!s.scrollEdgeMode)
            rebuildCandidates(false);
    }
    refreshSurfaces();
}

// Loading can only be reported for a window whose preview is already held. While its id is in
// previewsLoading, confirmSelection() refuses the whole window but still accepts a region of it.
void CaptureSelectionOverlay::setWindowPreviewLoading(const QString& windowId, bool loading)
{
    CaptureSelectionState& s = m_state;
    if (!s.active || s.mode != SelectionMode::Standard || s.selectionPending || windowId.isEmpty()
        || windowId != s.previewWindowId || windowId != s.hoveredWindowId)
        return;
    if (loading)
        s.previewsLoading.insert(windowId);
    else
        s.previewsLoading.remove(windowId);
    refreshSurfaces();
}

// Accepts a live image only as a replacement for the held preview of the same window, then ends
// the loading state. A rejected image leaves that state as it was.
void CaptureSelectionOverlay::setLiveWindowImage(const QString& windowId, const QImage& image,
                                                 const QRectF& logicalRect, const QRectF& bounds)
{
    CaptureSelectionState& s = m_state;
    if (!s.active || s.mode != SelectionMode::Standard || s.regionDragging || s.selectionPending
        || windowId.isEmpty() || windowId != s.hoveredWindowId || windowId != s.previewWindowId)
        return;
    // The rectangle must equal the preview's, so an image taken before the window moved or changed
    // size is not used for the new frame.
    if (logicalRect != s.previewRect || !isFiniteRect(logicalRect) || logicalRect.isEmpty() || image.isNull())
        return;
    // Empty bounds are allowed and stand for the window's own rectangle. Other bounds must be
    // finite and enclose it: for a window at 100 to 500 across, bounds of 90 to 510 pass and 110
    // to 510 do not.
    if (!bounds.isEmpty() && !(isFiniteRect(bounds) && bounds.contains(logicalRect)))
        return;
    LiveWindowImage live{image, logicalRect, bounds.isEmpty() ? logicalRect : bounds};
    live.image.setDevicePixelRatio(1.0);
    s.liveWindowImages.insert(windowId, live);
    s.previewsLoading.remove(windowId);
    refreshSurfaces();
}

// Records two separate facts: that the window scrolls, and where its scrolling area lies. Passing
// false clears both.
void CaptureSelectionOverlay::setScrollableRegion(const QString& windowId, bool scrollable, const QRectF& viewport)
{
    CaptureSelectionState& s = m_state;
    if (!s.active || windowId != s.hoveredWindowId || s.scrollEdgeMode || s.selectionPending)
        return;
    s.scrollWindowId = scrollable ? windowId : QString();
    // A viewport that is too small or reaches outside the window loses only itself. At 63 wide,
    // for example, scrollWindowId is still set, so scrollBadgeRect() can offer the window while
    // scrollRegionBadgeRect() stays empty.
    const bool usable = scrollable && isFiniteRect(viewport) && viewport.width() >= kMinScrollViewportSide
        && viewport.height() >= kMinScrollViewportSide && windowFrame(windowId).contains(viewport);
    s.scrollViewport = usable ? viewport : QRectF();
    refreshSurfaces();
}

// Replaces the window's whole region list with the entries that pass the checks below; an empty
// list therefore clears it. Feeds are refused while the pointer is pressed, so the candidates do
// not change between press and release. The window need not be the hovered one.
void CaptureSelectionOverlay::setWindowRegions(const QString& windowId, const QList<ElementRegion>& regions)
{
    CaptureSelectionState& s = m_state;
    if (!s.active || s.mode != SelectionMode::Standard || s.selectionPending || s.pointerPressed || s.regionDragging
        || s.scrollEdgeMode || windowId.isEmpty())
        return;
    if (s.requiresWindowPreview && s.previewWindowId != windowId)
        return;
    // An id that is not in the window list yields an empty frame and ends here, so regions are
    // stored only for known windows.
    const QRectF frame = windowFrame(windowId);
    if (!isFiniteRect(frame) || frame.isEmpty())
        return;

    const QRectF snapshot(s.snapshotRect);
    const QRect previewArea = s.previewImage.rect();
    QList<ElementRegion> accepted;
    QSet<QString> acceptedIds;
    // The limit counts entries looked at, not accepted: if the first 1024 are all unsuitable, a
    // good one after them is not reached.
    const qsizetype inspected = std::min(regions.size(), kMaxInspectedRegions);
    for (qsizetype i = 0; i < inspected; ++i) {
        const ElementRegion& region = regions.at(i);
        const QRectF& rect = region.logicalRect;
        // Only accepted ids count as taken. If the first region named "a" is 5 wide and dropped, a
        // later "a" of 20 by 20 is still accepted; after that, further ones are skipped.
        if (region.id.isEmpty() || acceptedIds.contains(region.id))
            continue;
        if (!isFiniteRect(rect) || rect.width() < kMinRegionSide || rect.height() < kMinRegionSide
            || !frame.contains(rect) || !snapshot.contains(rect))
            continue;
        // An empty image rectangle is fine, since selectedPixelSize() then maps the logical one. A
        // filled one must lie within the preview, so without a preview image it is refused.
        if (!region.imageRect.isEmpty() && !previewArea.contains(region.imageRect))
            continue;
        // Such an element would only repeat the window itself. Other kinds may fill the frame,
        // because the browser targets are looked up by kind.
        if (region.kind == int(AccessibleRegionKind::Element) && rect == frame)
            continue;
        // The same rectangle under another kind is kept, as hoveredRegions() still needs it to
        // find the browser targets.
        const bool repeated = std::any_of(accepted.cbegin(), accepted.cend(), [&](const ElementRegion& other) {
            return other.kind == region.kind && other.logicalRect == rect;
        });
        if (repeated)
            continue;
        accepted.append(region);
        acceptedIds.insert(region.id);
    }
    s.elementRegions.insert(windowId, accepted);
    // Must come before isTargetAvailable() below, which reads the regions through the cache this
    // counter invalidates.
    ++m_regionsRevision;

    if (windowId != s.hoveredWindowId)
        return;
    // A browser target that the new regions no longer provide falls back to the window. The
    // element target needs no such step, as its candidates end with the window frame anyway.
    if ((s.target == SelectionTarget::BrowserContent || s.target == SelectionTarget::WebPage)
        && !isTargetAvailable(s.target))
        s.target = SelectionTarget::Window;
    rebuildCandidates(true);
    refreshSurfaces();
}

QRectF CaptureSelectionOverlay::windowFrame(const QString& windowId) const
{
    for (const SnapshotWindow& window : m_state.windows) {
        if (window.id == windowId)
            return window.logicalFrame;
    }
    return QRectF();
}

// The shared empty list lets an unknown window return a reference too. The reference is good only
// until elementRegions changes.
const QList<ElementRegion>& CaptureSelectionOverlay::regionsOf(const QString& windowId) const
{
    static const QList<ElementRegion> none;
    const auto found = m_state.elementRegions.constFind(windowId);
    return found == m_state.elementRegions.constEnd() ? none : *found;
}

// The element target has no rectangle of its own, as it depends on the pointer;
// rebuildCandidates() works it out.
QRectF CaptureSelectionOverlay::targetRect(SelectionTarget target) const
{
    switch (target) {
    case SelectionTarget::Window:
        return windowFrame(m_state.hoveredWindowId);
    case SelectionTarget::BrowserContent:
        return hoveredRegions().browserContent;
    case SelectionTarget::WebPage:
        return hoveredRegions().webPage;
    case SelectionTarget::Element:
        break;
    }
    return QRectF();
}

// Gathers the regions again only when the hovered window or the revision differs from the cached
// ones. A later call may replace the cache, so the returned reference must not be kept across
// changes of state.
const CaptureSelectionOverlay::HoveredRegions& CaptureSelectionOverlay::hoveredRegions() const
{
    const QString& windowId = m_state.hoveredWindowId;
    if (m_hoveredRegions && m_hoveredRegions->windowId == windowId
        && m_hoveredRegions->regionsRevision == m_regionsRevision)
        return *m_hoveredRegions;

    // A browser target is the one rectangle of its kind; two different ones
    // leave it ambiguous, so unavailable.
    struct SingleRect {
        QRectF rect;
        bool seen = false;
        bool ambiguous = false;
        void add(const QRectF& next)
        {
            // Ambiguity sticks: for rectangles A, B, B the second sets the flag and the third
            // cannot clear it. The seen flag keeps the first rectangle from being compared with
            // the empty default.
            ambiguous = ambiguous || (seen && next != rect);
            rect = next;
            seen = true;
        }
        QRectF result() const { return ambiguous ? QRectF() : rect; }
    };
    SingleRect browserContent;
    SingleRect webPage;
    HoveredRegions gathered{windowId, m_regionsRevision, {}, {}, {}, {}};
    const QList<ElementRegion>& regions = regionsOf(windowId);
    // The order matches the region list, and the grid's answers are used as indexes into this
    // list.
    gathered.rects.reserve(regions.size());
    for (const ElementRegion& region : regions) {
        gathered.rects.append(region.logicalRect);
        if (region.kind == int(AccessibleRegionKind::BrowserContent))
            browserContent.add(region.logicalRect);
        else if (region.kind == int(AccessibleRegionKind::WebPage))
            webPage.add(region.logicalRect);
    }
    gathered.browserContent = browserContent.result();
    gathered.webPage = webPage.result();
    gathered.grid = RegionGrid(gathered.rects);
    m_hoveredRegions = std::move(gathered);
    return *m_hoveredRegions;
}

// The element target counts as available once the window has any accepted region, even if none
// lies under the pointer.
bool CaptureSelectionOverlay::isTargetAvailable(SelectionTarget target) const
{
    if (target == SelectionTarget::Element)
        return !regionsOf(m_state.hoveredWindowId).isEmpty();
    return !targetRect(target).isEmpty();
}

// Lists the rectangles a click could select, smallest first and the window frame last, and picks
// one of them. With reset the first is taken; otherwise the previous rectangle is looked up again.
void CaptureSelectionOverlay::rebuildCandidates(bool reset)
{
    CaptureSelectionState& s = m_state;
    const QRectF previous = s.selectionRect;
    s.selectionRect = QRectF();
    s.candidates.clear();
    s.candidateIsSubFrame = false;
    const QRectF frame = windowFrame(s.hoveredWindowId);
    if (frame.isEmpty())
        return;

    if (s.mode == SelectionMode::Standard && s.target != SelectionTarget::Element) {
        const QRectF target = targetRect(s.target);
        s.selectionRect = target.isEmpty() ? frame : target;
        // Decided by the target, not by comparing rectangles, so a web page that fills its window
        // still counts as a part of it.
        s.candidateIsSubFrame = !target.isEmpty() && s.target != SelectionTarget::Window;
        s.candidates = {s.selectionRect};
        if (s.selectionRect != frame)
            s.candidates.append(frame);
        s.candidateIndex = 0;
        return;
    }

    const bool previewHeld = !s.requiresWindowPreview || s.previewWindowId == s.hoveredWindowId;
    if (s.mode == SelectionMode::Standard && s.cursorKnown && previewHeld) {
        // The regions under the pointer, chained from the innermost outwards.
        // Runs on every move: only the regions the grid finds near the
        // pointer are tested. They have a positive size, so the point test
        // (edges included) needs none of QRectF's care for negative sizes.
        const QPointF& cursor = s.cursorPosition;
        const HoveredRegions& regions = hoveredRegions();
        QList<QRectF> collected;
        for (const int index : regions.grid.candidatesAt(cursor)) {
            const QRectF& rect = regions.rects.at(index);
            if (cursor.x() < rect.left() || cursor.x() > rect.right() || cursor.y() < rect.top()
                || cursor.y() > rect.bottom())
                continue;
            // Regions of different kinds may share one rectangle; it enters the list once.
            if (frame.contains(rect) && rect != frame && !collected.contains(rect))
                collected.append(rect);
        }
        std::stable_sort(collected.begin(), collected.end(), [](const QRectF& a, const QRectF& b) {
            return a.width() * a.height() < b.width() * b.height();
        });
        // Keeps only rectangles that enclose the last one kept. With 20 by 10, an overlapping 30
        // by 30 and an enclosing 100 by 50, the 30 by 30 is skipped and the 100 by 50 follows the
        // first.
        for (const QRectF& rect : std::as_const(collected)) {
            if (s.candidates.isEmpty() || rect.contains(s.candidates.last()))
                s.candidates.append(rect);
        }
    }
    s.candidates.append(frame);
    // With candidates button, panel, frame and the panel selected before, the index is 1. If the
    // previous rectangle is gone, indexOf() gives -1 and the innermost is taken.
    s.candidateIndex = reset ? 0 : std::max<qsizetype>(0, s.candidates.indexOf(previous));
    s.selectionRect = s.candidates.at(s.candidateIndex);
    s.candidateIsSubFrame = s.selectionRect != frame;
}

void CaptureSelectionOverlay::chooseTarget(const CaptureSelectionSurface& surface, int index)
{
    const CaptureSelectionState& s = m_state;
    const auto target = SelectionTarget(index);
    // The surface's switcher must belong to the window hovered now, or the choice would apply to a
    // different window. An index that names no target has an empty rectangle and is refused as
    // unavailable.
    if (s.mode == SelectionMode::Standard && !s.selectionPending && !s.regionDragging && !s.pointerPressed
        && !s.interactionSuspended && s.surfacesExposed && surface.switcherWindowId() == s.hoveredWindowId
        && isTargetAvailable(target)) {
        m_state.target = target;
        rebuildCandidates(true);
    }
    refreshSurfaces();
}

} // namespace orvanthelix
