/*
 * Computes where the webcam picture lies, in fractions of its base area. A new shape or size
 * settles width and height first, then centres them on the old middle and pushes the result back
 * from the edges. The reset starts from the default style instead and anchors the bottom edge.
 */
#include "video/tools/WebcamPlacement.h"

#include "video/model/VideoPresentation.h"

#include <algorithm>

namespace orvanthelix {

namespace {

QRectF resizedAroundCentre(const QRectF& bounds, double width, double height)
{
    QRectF resized(0, 0, width, height);
    resized.moveCenter(bounds.center());
    return pushedInsideUnitSquare(resized);
}

} // namespace

QRectF pushedInsideUnitSquare(QRectF bounds)
{
    // One correction per axis is enough where the size fits: left 0.9 with width 0.3 moves to 0.7.
    if (bounds.right() > 1)
        bounds.moveLeft(1 - bounds.width());
    else if (bounds.left() < 0)
        bounds.moveLeft(0);
    if (bounds.bottom() > 1)
        bounds.moveTop(1 - bounds.height());
    else if (bounds.top() < 0)
        bounds.moveTop(0);
    return bounds;
}

QRectF webcamBoundsForShape(const QRectF& bounds, int shape, QSize baseSize, QSize webcamSize)
{
    if (!webcamSize.isValid() || !baseSize.isValid())
        return bounds;
    const double aspect = shape == WebcamRectangle ? double(webcamSize.height()) / webcamSize.width() : 1.0;
    // Normalised height per normalised width: on a 1920x1080 base a square gets 1.78, so width 0.2
    // gives height 0.356, both 384 pixels.
    const double factor = double(baseSize.width()) / baseSize.height() * aspect;
    const double width = std::min(bounds.width(), 1 / factor);
    return resizedAroundCentre(bounds, width, factor * width);
}

QRectF webcamBoundsForSize(const QRectF& bounds, int percent)
{
    if (bounds.width() <= 0)
        return bounds;
    const double ratio = bounds.height() / bounds.width();
    const double width = std::min(1 / ratio, percent / 100.0);
    return resizedAroundCentre(bounds, width, ratio * width);
}

QRectF resetWebcamBounds(int shape, QSize canvasSize, QSize webcamSize)
{
    QRectF bounds = defaultWebcamStyle(canvasSize, webcamSize).bounds;
    if (shape == WebcamRectangle || !canvasSize.isValid())
        return bounds;
    const double ratio = double(canvasSize.width()) / canvasSize.height();
    // On a 16:9 canvas the cap is 0.96 / 1.78 = 0.54.
    const double width = std::min(0.96 / ratio, bounds.width());
    bounds.setSize({width, ratio * width});
    bounds.moveBottom(0.98);
    return bounds;
}

} // namespace orvanthelix
