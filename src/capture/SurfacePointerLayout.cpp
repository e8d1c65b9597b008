/*
 * Works out where the magnifier's label and the status banner go, and which pixels the pointer's
 * drawing can touch. magnifierLabelRect and statusBannerRect each place one rectangle on a surface
 * from the width of its text. area unites the parts that are present into a region cut to the
 * surface; a null rectangle stands for an absent part and adds nothing.
 */
#include "capture/SurfacePointerLayout.h"

#include "capture/SelectionGeometry.h"

#include <algorithm>

namespace orvanthelix {
namespace {

constexpr double kEdgeMargin = 8;
constexpr double kLabelHeight = 26;
constexpr double kLabelGap = 8;
constexpr double kBannerHeight = 42;
constexpr double kBannerInset = 18;

} // namespace

QFont boldPixelFont(QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    return font;
}

// Rounds outward after adding the margin: a line at y = 10.5 with margin 3 covers rows 7 to 13.
QRect coveringPixels(const QRectF& rect, double margin)
{
    return rect.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

QRegion SurfacePointerLayout::area(const QSize& surface) const
{
    QRegion region;
    if (crosshair) {
        // The solid arms are 3 wide about the pointer, the dashed lines 1.
        region += coveringPixels(QRectF(0, cursor.y(), surface.width(), 0), 3);
        region += coveringPixels(QRectF(cursor.x(), 0, 0, surface.height()), 3);
    }
    if (!magnifier.isNull())
        region += coveringPixels(magnifier, 5); // the ring's pen is 7 wide
    if (!label.isNull())
        region += coveringPixels(label, 2);
    if (!banner.isNull())
        region += coveringPixels(banner, 2);
    return region & QRect(QPoint(0, 0), surface);
}

QRectF magnifierLabelRect(const QRectF& magnifier, double textAdvance, const QSizeF& surface)
{
    const double width = std::min(textAdvance + 20, surface.width() - 2 * kEdgeMargin);
    // The upper bound is raised to at least the margin, so the range never turns empty.
    const double x = clampUpperFirst(magnifier.center().x() - width / 2, kEdgeMargin,
                                     std::max(surface.width() - width - kEdgeMargin, kEdgeMargin));
    // Below if it fits: on a surface 800 high, a magnifier ending at 760 would put the label's end
    // at 794, past 792, so the label goes above.
    const double y = magnifier.bottom() + kLabelGap + kLabelHeight <= surface.height() - kEdgeMargin
        ? magnifier.bottom() + kLabelGap
        : std::max(magnifier.top() - kLabelGap - kLabelHeight, kEdgeMargin);
    return QRectF(x, y, width, kLabelHeight);
}

QRectF statusBannerRect(double textAdvance, const QSizeF& surface, const QRectF& avoid)
{
    const double width = std::min(textAdvance + 32, surface.width() - 2 * kEdgeMargin);
    if (width <= 0)
        return QRectF();
    QRectF banner((surface.width() - width) / 2, kBannerInset, width, kBannerHeight);
    if (!avoid.isNull() && banner.intersects(avoid)) {
        banner.moveTop(surface.height() - kBannerHeight - kBannerInset);
        if (banner.intersects(avoid))
            return QRectF();
    }
    return banner;
}

} // namespace orvanthelix
