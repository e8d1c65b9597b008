/*
 * Turns wheel deltas into zoom steps, and steps into a bounded new scale or a switch to fitting.
 */
#include "editor/WheelZoom.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

constexpr double stepFactor = 1.25;
constexpr double maxStepsPerEvent = 32;
constexpr double maxWheelScale = 16;
constexpr double pixelsPerStep = 40;
constexpr double angleUnitsPerNotch = 120;

} // namespace

double wheelZoomSteps(QPoint pixelDelta, QPoint angleDelta)
{
    if (!pixelDelta.isNull())
        return pixelDelta.y() / pixelsPerStep;
    return angleDelta.y() / angleUnitsPerNotch;
}

WheelZoomStep wheelZoomStep(double current, double fit, double steps, bool fitMode)
{
    using Action = WheelZoomStep::Action;
    if (!std::isfinite(current) || !std::isfinite(fit) || !std::isfinite(steps) || current <= 0 || fit <= 0)
        return {};
    // The factor just below 1 keeps rounding noise from making a view at the fit scale count as
    // smaller.
    if (steps < 0 && !fitMode && current < fit * 0.9999999999)
        return {};
    // Two steps from 1.0 give 1.5625.
    const double proposed = current * std::pow(stepFactor, std::clamp(steps, -maxStepsPerEvent, maxStepsPerEvent));
    const double ceiling = std::max(fit, maxWheelScale);
    const double scale = proposed > ceiling ? ceiling : std::max(fit, proposed);
    // Zooming out from 0.55 by one step proposes 0.44; with a fit of 0.5 that is raised to 0.5 and
    // becomes Fit.
    if (scale <= fit * 1.0000000001)
        return {Action::Fit, fit};
    if (zoomScalesEqual(scale, current))
        return {};
    return {Action::Scale, scale};
}

bool zoomScalesEqual(double a, double b)
{
    // Multiplying instead of dividing lets two zeros compare equal.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace orvanthelix
