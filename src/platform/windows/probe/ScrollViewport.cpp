/*
 * Works out the visible rectangle of a scrolling element in two stages. scrollViewportRect does
 * the reading, through the accessibility session and the window backend, and fills a
 * ScrollViewportParts. scrollViewportFromParts then works on those rectangles alone. A failed read
 * of the element or the client area ends in a null rectangle, while a failed read of the bar, the
 * role or the child only drops that refinement.
 */
#include "platform/windows/probe/ScrollViewport.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/probe/AccessibleControlType.h"

#include <cstdlib>

namespace orvanthelix::windows {
namespace {

// A bar whose edge lies within this of the element's edge is at that edge
// (scaled programs round their coordinates).
constexpr int kBarEdgeTolerance = 1;

} // namespace

bool hasRightEdgeSlack(const QRect& outer, const QRect& inner)
{
    if (outer.left() != inner.left())
        return false;
    const int overhang = outer.right() - inner.right();
    // An outer width of 1000 allows a gap of 1 to 25 pixels. Below a width of 40 the division
    // gives 0, so no gap qualifies.
    return overhang >= 1 && overhang <= outer.width() / 40;
}

QRect scrollViewportFromParts(const ScrollViewportParts& parts)
{
    QRect rect = parts.element & parts.client;
    if (rect.isEmpty())
        return {};
    const QRect& bar = parts.bar;
    if (!bar.isEmpty() && bar.intersects(rect)) {
        // The bar is matched against the unclipped element, not against rect. QRect::right() is
        // the last column inside, hence the 1: a bar whose left is 983 leaves content up to column
        // 982.
        if (std::abs(bar.right() - parts.element.right()) <= kBarEdgeTolerance)
            rect.setRight(std::min(rect.right(), bar.left() - 1));
        else if (std::abs(bar.left() - parts.element.left()) <= kBarEdgeTolerance)
            rect.setLeft(std::max(rect.left(), bar.right() + 1));
    }
    if (parts.document) {
        const QRect& child = parts.onlyGroupChild;
        // Tested before the two rows come off, so the child must be as high as the whole clipped
        // area, and its width is compared with what the bar left over.
        if (!child.isNull() && child.height() >= rect.height() && hasRightEdgeSlack(rect, child))
            rect.setRight(child.right());
        rect.adjust(0, 1, 0, -1);
    }
    // Taking two rows off an area one or two rows high empties it; callers then get a null
    // rectangle, not an empty one with coordinates.
    return rect.isEmpty() ? QRect() : rect;
}

QRect scrollViewportRect(os::AccessibilitySession& session, quint64 window, const os::AccessibleElement& element,
                         const os::AccessibleElement& bar, int timeoutMs)
{
    ScrollViewportParts parts;
    const std::optional<QRect> extents = session.extents(element, timeoutMs);
    if (!extents)
        return {};
    parts.element = *extents;
    const std::optional<os::WindowAttributes> attributes = os::activeBackend().windows().windowAttributes(window);
    if (!attributes || !attributes->client)
        return {};
    parts.client = *attributes->client;
    if (!bar.isNull())
        parts.bar = session.extents(bar, timeoutMs).value_or(QRect());

    const std::optional<os::AccessibleRole> role = session.role(element, timeoutMs);
    if (role && accessibleControlType(*role, {}) == AccessibleControlType::Document) {
        parts.document = true;
        const std::optional<QList<os::AccessibleElement>> children = session.children(element, timeoutMs);
        if (children && children->size() == 1) {
            const os::AccessibleElement& child = children->first();
            const std::optional<os::AccessibleRole> childRole = session.role(child, timeoutMs);
            if (childRole && accessibleControlType(*childRole, {}) == AccessibleControlType::Group)
                parts.onlyGroupChild = session.extents(child, timeoutMs).value_or(QRect());
        }
    }
    return scrollViewportFromParts(parts);
}

} // namespace orvanthelix::windows
