#include "platform/os/AccessibleWindowElement.h"

namespace orvanthelix::os {
namespace {

// The one candidate with these extents; a null element for none or several.
std::optional<AccessibleElement> onlyWithExtents(const QList<AccessibleWindowCandidate>& candidates, const QRect& rect)
{
    std::optional<AccessibleElement> found;
    for (const AccessibleWindowCandidate& candidate : candidates) {
        if (candidate.element.isNull() || candidate.extents != rect)
            continue;
        if (found)
            return AccessibleElement();
        found = candidate.element;
    }
    return found;
}

} // namespace

AccessibleElement chooseWindowElement(const QList<AccessibleWindowCandidate>& candidates,
                                      const std::optional<QRect>& client, const std::optional<QRect>& frame)
{
    // An ambiguous client match does not fall back to the frame: the
    // window is then not known for sure.
    if (client && !client->isEmpty()) {
        if (const std::optional<AccessibleElement> element = onlyWithExtents(candidates, *client))
            return *element;
    }
    if (frame && !frame->isEmpty()) {
        if (const std::optional<AccessibleElement> element = onlyWithExtents(candidates, *frame))
            return *element;
    }
    return {};
}

} // namespace orvanthelix::os
