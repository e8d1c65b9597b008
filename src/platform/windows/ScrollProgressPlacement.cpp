/*
 * Finds a spot for the progress dialog beside the scrolled area, trying the screens in order.
 */
#include "platform/windows/ScrollProgressPlacement.h"

#include <QRegion>

namespace orvanthelix::windows {
namespace {

constexpr int kAreaMargin = 8;

} // namespace

std::optional<QPoint> placeScrollProgress(const QList<QRect>& availableGeometries, const QRectF& area,
                                          const QSize& size)
{
    // An area that no single monitor holds keeps nothing free.
    const QRect keptFree = area.isEmpty()
        ? QRect()
        : area.toAlignedRect().adjusted(-kAreaMargin, -kAreaMargin, kAreaMargin, kAreaMargin);
    for (const QRect& available : availableGeometries) {
        // On a 1920 x 1080 screen at the origin, an 800 x 600 area at (100, 100) grows to 816 x
        // 616 at (92, 92). The first free rectangle is the strip above, 92 high; a taller dialog
        // is tried against the strips at the sides next.
        const QRegion free = QRegion(available).subtracted(QRegion(keptFree));
        for (const QRect& place : free) {
            if (place.width() >= size.width() && place.height() >= size.height())
                return place.topLeft();
        }
    }
    return std::nullopt;
}

} // namespace orvanthelix::windows
