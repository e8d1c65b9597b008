#pragma once

#include <QRectF>
#include <QSize>

// The arithmetic of the webcam page: where the picture goes when its shape,
// size or placement changes. Rectangles are normalised to the area the
// bounds refer to (the recorded frame or the output canvas).

namespace orvanthelix {

// Moved, not resized, so that it lies inside the unit square where it fits.
QRectF pushedInsideUnitSquare(QRectF bounds);

// The bounds for a new shape around the old centre: the webcam's own aspect
// for the rectangle, square in output pixels for square and circle. Unchanged
// when either size is not valid.
QRectF webcamBoundsForShape(const QRectF& bounds, int shape, QSize baseSize, QSize webcamSize);

// The bounds at percent of the area's width around the old centre, keeping
// their aspect; never taller than the area.
QRectF webcamBoundsForSize(const QRectF& bounds, int percent);

// The canvas bounds of "Position zurücksetzen": the default placement, and
// for square and circle a square in canvas pixels at most 96 % of the canvas
// high whose bottom edge lies 2 % above the canvas edge.
QRectF resetWebcamBounds(int shape, QSize canvasSize, QSize webcamSize);

} // namespace orvanthelix
