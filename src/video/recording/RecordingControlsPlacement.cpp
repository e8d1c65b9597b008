/*
 * Places a recording's floating controls by plain rectangle arithmetic, without touching a widget.
 * The control window gets the first spot, over the screens in list order, that lies fully inside
 * the screen's margins and clear of the region. The options box is never refused a place: it is
 * pushed inside the screen margins even when it then covers the region. Both share bounded, whose
 * lower limit wins when the range is empty.
 */
#include "video/recording/RecordingControlsPlacement.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

constexpr int kControlMargin = 8;
constexpr int kBoxWidth = 590;
constexpr int kBoxScreenMargin = 10;
constexpr int kBoxRegionGap = 12;

// value bounded to low..high, where a high below low counts as low.
template <typename T>
T bounded(T value, T low, T high)
{
    return std::max(low, std::min(value, std::max(low, high)));
}

} // namespace

ControlWindowPlace controlWindowPlacement(const QSize& windowSize, const QRect& region,
                                          const QList<QRect>& availableGeometries)
{
    const int width = windowSize.width();
    const int height = windowSize.height();
    const QRect around = region.adjusted(-kControlMargin, -kControlMargin, kControlMargin, kControlMargin);
    for (int index = 0; index < availableGeometries.size(); ++index) {
        const QRect area = availableGeometries.at(index).adjusted(kControlMargin, kControlMargin, -kControlMargin,
                                                                  -kControlMargin);
        if (area.width() < width || area.height() < height)
            continue;
        // QRect::right() is the last pixel inside, hence the + 1: an area of 8..1911 and a width
        // of 200 give 1712, so the window covers 1712..1911.
        const int maxX = area.right() - width + 1;
        const int maxY = area.bottom() - height + 1;
        const int x = bounded(region.left(), area.left(), maxX);
        const int y = bounded(around.center().y() - height / 2, area.top(), maxY);
        const QPoint candidates[] = {
            {x, around.top() - height - 1},
            {x, around.bottom() + 1},
            {around.left() - width - 1, y},
            {around.right() + 1, y},
            area.topLeft(),
            {area.left(), area.bottom() - height + 1},
        };
        // Bounding kept just one coordinate of the side spots on the screen, so a spot above may
        // still reach past its top; the corners may overlap the region.
        for (const QPoint& topLeft : candidates) {
            const QRect candidate(topLeft, windowSize);
            if (area.contains(candidate) && !candidate.intersects(around))
                return {candidate, index};
        }
    }
    return {};
}

int optionsBoxWidth(int screenWidth)
{
    return std::min(kBoxWidth, screenWidth - 2 * kBoxScreenMargin);
}

QPoint optionsBoxPosition(const QRect& screenGeometry, const QRect& region, const QSize& boxSize)
{
    const double left = screenGeometry.x() + kBoxScreenMargin;
    const double top = screenGeometry.y() + kBoxScreenMargin;
    const double right = left + (screenGeometry.width() - 2 * kBoxScreenMargin);
    const double bottom = top + (screenGeometry.height() - 2 * kBoxScreenMargin);
    const double width = boxSize.width();
    const double height = boxSize.height();

    const double x = bounded(region.center().x() - width / 2, left, right - width);
    double y = region.bottom() + kBoxRegionGap;
    if (y + height > bottom)
        y = region.top() - height - kBoxRegionGap;
    // On a 1080 px high screen at 0, a region with rows 100..899 and a 200 px high box give 911,
    // then -112, then 10 here, so the box covers part of the region.
    y = bounded(y, top, bottom - height);
    // std::round rounds halves away from zero.
    return QPoint(int(std::round(x)), int(std::round(y))) - screenGeometry.topLeft();
}

} // namespace orvanthelix
