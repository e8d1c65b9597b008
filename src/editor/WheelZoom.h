#pragma once

#include <QPoint>

namespace orvanthelix {

// What one wheel event does to the scale of the canvas.
struct WheelZoomStep {
    enum class Action {
        None,  // the scale stays
        Fit,   // the view is fitted to its window
        Scale, // the view takes scale
    };
    Action action = Action::None;
    double scale = 0;

    bool operator==(const WheelZoomStep&) const = default;
};

// Zoom steps of a wheel event: a touchpad's vertical pixel delta in 40-pixel
// steps, else the vertical angle delta in notches of 120 (one notch of an
// ordinary wheel is one step). Fractions of a step count, so fine-grained
// wheels and touchpads zoom smoothly.
double wheelZoomSteps(QPoint pixelDelta, QPoint angleDelta);

// The scale after steps (positive zooms in) from current, given the scale
// that fits the picture into the view. 1.25 per step, at most 32 steps at a
// time, never beyond max(fit, 16) and never below fit; a view already smaller
// than the fit scale is not zoomed out further unless fitMode holds.
WheelZoomStep wheelZoomStep(double current, double fit, double steps, bool fitMode);

// Two zoom scales equal within a relative tolerance of 1e-12.
bool zoomScalesEqual(double a, double b);

} // namespace orvanthelix
