/*
 * Picks out the regions that can be trusted to be visible in a window's still picture. The
 * reported regions are sorted by area, and those outside the window's frame are dropped. Web
 * regions are then looked up in the window-list answers, while elements are checked by comparing
 * raw pixel rows. Both pictures are converted once beforehand, so that a comparison is a plain
 * memory compare.
 */
#include "platform/windows/VisibleRegions.h"

#include "capture/identity/AccessibleRegionKind.h"

#include <algorithm>
#include <cstring>

namespace orvanthelix::windows {
namespace {

bool reportedByWindowList(const AccessibleRegion& region, const WindowIdentity& identity,
                          const AccessibleRegionSnapshots& windowList)
{
    return std::any_of(windowList.cbegin(), windowList.cend(), [&](const AccessibleRegionSnapshot& snapshot) {
        return snapshot.identity == identity && snapshot.regions.contains(region);
    });
}

bool samePixels(const QImage& raster, const QImage& isolated, const QRect& local)
{
    // Four bytes per pixel in both converted formats: a region 10 pixels wide at x 3 compares 40
    // bytes from byte 12 on, leaving out row padding.
    const std::size_t bytes = std::size_t(local.width()) * 4;
    const std::size_t offset = std::size_t(local.x()) * 4;
    // QRect::bottom() is the last row inside the rectangle, hence the inclusive end.
    for (int y = local.top(); y <= local.bottom(); ++y) {
        if (std::memcmp(raster.constScanLine(y) + offset, isolated.constScanLine(y) + offset, bytes) != 0)
            return false;
    }
    return true;
}

} // namespace

QList<AccessibleRegion> visibleWindowRegions(const QList<AccessibleRegion>& regions, const WindowIdentity& identity,
                                             const QImage& still, const QImage& liveFrame,
                                             const AccessibleRegionSnapshots& windowList)
{
    // Both as 32-bit words that an opaque pixel spells the same way: 0xffRRGGBB.
    const QImage raster = still.convertToFormat(QImage::Format_RGB32);
    const QImage isolated = liveFrame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Without a live frame isolated is null and its size differs from the raster's; the raster's
    // own null check keeps two null pictures from counting as equal.
    const bool comparable = !raster.isNull() && isolated.size() == raster.size();
    const QRect& frame = identity.frame;

    QList<AccessibleRegion> sorted = regions;
    std::stable_sort(sorted.begin(), sorted.end(), [](const AccessibleRegion& a, const AccessibleRegion& b) {
        // The product is taken in 64 bits, as large bounds could overflow an int.
        return qint64(a.bounds.width()) * a.bounds.height() < qint64(b.bounds.width()) * b.bounds.height();
    });

    QList<AccessibleRegion> kept;
    qint64 compared = 0;
    for (const AccessibleRegion& region : std::as_const(sorted)) {
        if (region.bounds.isEmpty() || !frame.contains(region.bounds))
            continue;
        if (region.kind == int(AccessibleRegionKind::WebPage)
            || region.kind == int(AccessibleRegionKind::BrowserContent)) {
            // Needs neither picture and spends none of the pixel budget, so it also works when the
            // pictures are not comparable.
            if (reportedByWindowList(region, identity, windowList))
                kept.append(region);
            continue;
        }
        if (region.kind != int(AccessibleRegionKind::Element) || !comparable)
            continue;
        // From screen to picture coordinates: a frame at (100, 50) puts a region at (130, 70) at
        // (30, 20).
        const QRect local = region.bounds.translated(-frame.topLeft());
        const qint64 area = qint64(local.width()) * local.height();
        // The first test keeps the row reads inside both pictures, which have the same size. The
        // sum is tested before it is spent, so a skipped element costs nothing; the loop still
        // goes on because larger web regions may follow.
        if (!raster.rect().contains(local) || compared + area > kMaxComparedRegionPixels)
            continue;
        compared += area;
        if (samePixels(raster, isolated, local))
            kept.append(region);
    }
    return kept;
}

} // namespace orvanthelix::windows
