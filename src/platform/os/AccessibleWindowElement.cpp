#include "platform/os/AccessibleWindowElement.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace orvanthelix::os {
namespace {

constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 8;
constexpr double kDpiStep = 1.0 / 96; // scales set through a DPI are multiples of this

// The scale that makes the reported extents the rectangle, each edge and
// side within a pixel, when one other than 1 does. Every coordinate narrows
// the range the scale can lie in (the application rounded its products);
// within it a whole DPI's scale is taken when there is one, so that 1.5
// comes back as 1.5, not as the 1.499 of one side's quotient.
std::optional<double> scaleBetween(const QRect& reported, const QRect& rect)
{
    if (reported.isEmpty() || rect.isEmpty())
        return std::nullopt;
    double low = kMinScale;
    double high = kMaxScale;
    const std::pair<qint64, qint64> pairs[] = {
        {reported.x(), rect.x()},
        {reported.y(), rect.y()},
        {qint64(reported.x()) + reported.width(), qint64(rect.x()) + rect.width()},
        {qint64(reported.y()) + reported.height(), qint64(rect.y()) + rect.height()},
        {reported.width(), rect.width()},
        {reported.height(), rect.height()},
    };
    for (const auto& [logical, physical] : pairs) {
        if (logical == 0) {
            if (std::abs(physical) > 1)
                return std::nullopt;
            continue;
        }
        const double a = double(physical - 1) / double(logical);
        const double b = double(physical + 1) / double(logical);
        low = std::max(low, std::min(a, b));
        high = std::min(high, std::max(a, b));
    }
    // A range holding 1 is a program that reports physical pixels.
    if (low > high || (low <= 1 && 1 <= high))
        return std::nullopt;
    const double middle = (low + high) / 2;
    const double dpiScale = std::round(middle / kDpiStep) * kDpiStep;
    return low <= dpiScale && dpiScale <= high ? dpiScale : middle;
}

// The one candidate that matches; a null element for several, nothing for none.
std::optional<AccessibleWindowMatch> onlyMatch(const QList<AccessibleWindowCandidate>& candidates,
                                               const std::function<std::optional<double>(const QRect&)>& match)
{
    std::optional<AccessibleWindowMatch> found;
    for (const AccessibleWindowCandidate& candidate : candidates) {
        if (candidate.element.isNull() || !candidate.extents)
            continue;
        const std::optional<double> scale = match(*candidate.extents);
        if (!scale)
            continue;
        if (found)
            return AccessibleWindowMatch();
        found = AccessibleWindowMatch{candidate.element, *scale};
    }
    return found;
}

} // namespace

AccessibleWindowMatch chooseWindowElement(const QList<AccessibleWindowCandidate>& candidates,
                                          const std::optional<QRect>& client, const std::optional<QRect>& frame)
{
    QList<std::function<std::optional<double>(const QRect&)>> steps;
    for (const std::optional<QRect>& rect : {client, frame}) {
        if (rect && !rect->isEmpty())
            steps.append([rect](const QRect& reported) { return reported == *rect ? std::optional(1.0) : std::nullopt; });
    }
    for (const std::optional<QRect>& rect : {client, frame}) {
        if (rect && !rect->isEmpty())
            steps.append([rect](const QRect& reported) { return scaleBetween(reported, *rect); });
    }
    // An ambiguous step does not fall back to the next one: the window is
    // then not known for sure.
    for (const auto& step : steps) {
        if (const std::optional<AccessibleWindowMatch> match = onlyMatch(candidates, step))
            return *match;
    }
    return {};
}

QRect physicalExtents(const QRect& reported, double scale)
{
    if (scale == 1)
        return reported;
    const auto edge = [scale](int value) { return int(std::lround(value * scale)); };
    const int left = edge(reported.x());
    const int top = edge(reported.y());
    return QRect(left, top, edge(reported.x() + reported.width()) - left, edge(reported.y() + reported.height()) - top);
}

} // namespace orvanthelix::os
