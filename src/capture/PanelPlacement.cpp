/*
 * Turns a screen edge and an offset along it into a panel rectangle. panelGeometry places the
 * panel's centre by the full screen, then limits the result to the usable area. expectedGeometry
 * feeds it a live screen's rectangles and drops a result that sticks out of that area. The range
 * checks for stored values stand apart; the placement does not call them.
 */
#include "capture/PanelPlacement.h"

#include <QScreen>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

// Half away from zero, as std::lround, on a value that fits an int.
int roundHalfAway(double value)
{
    return int(std::lround(value));
}

// The lower bound wins when the range is empty, so an oversized panel keeps
// the area's start instead of being pushed before it.
int clampToStart(int value, int lowest, int highest)
{
    return std::max(lowest, std::min(value, highest));
}

constexpr qsizetype kMaxScreenNameLength = 256;

} // namespace

bool isValidPanelEdge(int edge)
{
    return edge >= int(PanelEdge::Top) && edge <= int(PanelEdge::Right);
}

bool isValidPanelOffset(double offset)
{
    return std::isfinite(offset) && offset >= 0 && offset <= 1;
}

bool isValidPanelScreenName(const QString& name)
{
    return name.size() <= kMaxScreenNameLength && !name.contains(QChar(u'\0'));
}

QRect panelGeometry(const QRect& screenGeometry, const QRect& availableGeometry, const QSize& size, PanelEdge edge,
                    double offset)
{
    const QRect area = availableGeometry & screenGeometry;
    if (size.isEmpty() || area.isEmpty())
        return {};
    // std::clamp would let NaN through, as its comparisons with NaN are false, so NaN becomes the
    // middle first.
    if (std::isnan(offset))
        offset = 0.5;
    offset = std::clamp(offset, 0.0, 1.0);
    // The last start that still fits: an area from 0 to 1920 and a panel 400 wide give 1520, so
    // offset 1 moves from 1720 back to 1520.
    const int lastX = area.x() + area.width() - size.width();
    const int lastY = area.y() + area.height() - size.height();
    const int x = clampToStart(
        roundHalfAway(screenGeometry.x() + screenGeometry.width() * offset - size.width() * 0.5), area.x(), lastX);
    const int y = clampToStart(
        roundHalfAway(screenGeometry.y() + screenGeometry.height() * offset - size.height() * 0.5), area.y(), lastY);

    switch (edge) {
    case PanelEdge::Top:
        return {QPoint(x, area.y()), size};
    case PanelEdge::Bottom:
        // lastY lies before the area when the panel is taller than it; the area's start wins then.
        return {QPoint(x, std::max(area.y(), lastY)), size};
    case PanelEdge::Left:
        return {QPoint(area.x(), y), size};
    case PanelEdge::Right:
    default:
        return {QPoint(std::max(area.x(), lastX), y), size};
    }
}

QRect expectedGeometry(const QScreen* screen, const QSize& size, PanelEdge edge, double offset)
{
    if (!screen)
        return {};
    const QRect geometry = panelGeometry(screen->geometry(), screen->availableGeometry(), size, edge, offset);
    const QRect area = screen->availableGeometry() & screen->geometry();
    return area.contains(geometry) ? geometry : QRect();
}

} // namespace orvanthelix
