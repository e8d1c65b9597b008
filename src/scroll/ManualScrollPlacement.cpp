/*
 * Computes by rectangle arithmetic alone where the control window and the preview go around a
 * capture region. Both placements work through a fixed list of spots and return the first that
 * fitsBeside accepts, so list order is order of preference. The preview avoids the control
 * window's rectangle, which it takes as input, so the control window has to be placed first.
 */
#include "scroll/ManualScrollPlacement.h"

#include <QPoint>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvanthelix {
namespace {

// Between the windows and the region, and inside a screen's usable area.
constexpr int kClearance = 8;
constexpr int kPreviewGap = 16;
constexpr QSize kPreviewSize(148, 540);
constexpr int kMinPreviewSide = 48;

double overlapArea(const QRect& geometry, const QRectF& region)
{
    const QRectF overlap = QRectF(geometry).intersected(region);
    return overlap.isEmpty() ? 0.0 : overlap.width() * overlap.height();
}

// Inside area and not overlapping avoided; touching is fine.
bool fitsBeside(const QRect& candidate, const QRect& area, const QRectF& avoided)
{
    // QRectF(candidate) ends at left + width, not at QRect's inclusive right(), so a candidate
    // that starts exactly on the avoided edge shares no area with it and passes.
    return area.contains(candidate) && !QRectF(candidate).intersects(avoided);
}

} // namespace

PanelPlacement placeControlPanel(const QRectF& region, const QSize& size, const QList<ScreenArea>& screens,
                                 bool allowOverlap)
{
    QList<int> order(screens.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps the given order among equal overlaps; screens that miss the region
    // score 0 and are still tried, last.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return overlapArea(screens.at(a).geometry, region) > overlapArea(screens.at(b).geometry, region);
    });
    const QRectF expanded = region.adjusted(-kClearance, -kClearance, kClearance, kClearance);
    const int w = size.width();
    const int h = size.height();

    for (const int index : std::as_const(order)) {
        const ScreenArea& screen = screens.at(index);
        const QRect area = (screen.availableGeometry & screen.geometry)
                               .adjusted(kClearance, kClearance, -kClearance, -kClearance);
        // This also protects the clamps below: with a window larger than the area their upper
        // bound would fall under the lower one, which std::clamp does not allow.
        if (size.isEmpty() || w > area.width() || h > area.height())
            continue;
        const int cx = std::clamp(int(std::lround(region.center().x())) - w / 2, area.left(), area.right() - w + 1);
        const int cy = std::clamp(int(std::lround(region.center().y())) - h / 2, area.top(), area.bottom() - h + 1);
        const QRect topRight(QPoint(area.right() - w + 1, area.top()), size);
        // Rounding goes away from the region: an expanded bottom of 508.4 gives y = 509, since 508
        // would cut into the clearance.
        const QPoint candidates[] = {
            {cx, int(std::ceil(expanded.bottom()))},     // below
            {cx, int(std::floor(expanded.top())) - h},   // above
            {int(std::floor(expanded.left())) - w, cy},  // left
            {int(std::ceil(expanded.right())), cy},      // right
            area.topLeft(),
            topRight.topLeft(),
            {area.left(), area.bottom() - h + 1},
            {area.right() - w + 1, area.bottom() - h + 1},
        };
        for (const QPoint& corner : candidates) {
            const QRect candidate(corner, size);
            if (fitsBeside(candidate, area, expanded))
                return {index, candidate};
        }
        // Decided per screen, so the first one large enough takes the window even if a later one
        // has room beside the region.
        if (allowOverlap)
            return {index, topRight};
    }
    return {};
}

QRect placeScrollPreview(const QRectF& region, const QRect& availableGeometry, const QRect& panelGeometry)
{
    const QRect area = availableGeometry.adjusted(kClearance, kClearance, -kClearance, -kClearance);
    const int w = std::min(area.width(), kPreviewSize.width());
    const int h = std::min(area.height(), kPreviewSize.height());
    if (w < kMinPreviewSide || h < kMinPreviewSide)
        return {};
    // Level with the region's bottom, but inside the area.
    const int bottom
        = std::min(std::max(int(std::ceil(region.bottom())), area.top() + h), area.bottom() + 1);
    // With the region's left at 170 and the area's at 8, the first spot is 170 - 148 - 16 = 6 and
    // fails; if the right side has no room either, the area's edge still fits, ending at 156.
    const int lefts[] = {int(std::floor(region.left())) - w - kPreviewGap, int(std::ceil(region.right())) + kPreviewGap,
                         area.left()};
    for (const int left : lefts) {
        const QRect candidate(left, bottom - h, w, h);
        if (fitsBeside(candidate, area, region) && !candidate.intersects(panelGeometry))
            return candidate;
    }
    return {};
}

} // namespace orvanthelix
