#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace orvanthelix {

// The arithmetic of the crop gestures, in image pixels. image is the base
// image rectangle; points are already clamped into it. ratio is the width /
// height ratio to keep, 0 for a free crop. Handles are numbered clockwise from
// the top-left corner: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right,
// 5 bottom, 6 bottom-left, 7 left.

// The selection at the press moved by delta and kept inside the image.
QRectF movedCropRect(const QRectF& image, const QRectF& atPress, QPointF delta);

// The rectangle from the press to point; with a ratio the larger demand wins
// and the rectangle stops at the image edges.
QRectF createdCropRect(const QRectF& image, QPointF press, QPointF point, double ratio);

// The selection at the press with the handle dragged to point. A free edge
// stops 1 pixel before the opposite one; with a ratio the rectangle keeps it
// about the opposite edge or corner (the centre for a side's free axis).
QRectF resizedCropRect(const QRectF& image, const QRectF& atPress, int handle, QPointF point, double ratio);

// Each of x, y, width and height rounded half away from zero; the size at
// least 1 x 1.
QRect roundedCropRect(const QRectF& rect);

// The selection resized to the requested size (both sides at least 1) inside
// an image of imageSize. With a ratio the edited side wins: the height when
// the width is the selection's own, else the width; the pair then shrinks to
// fit the image. The top-left corner stays unless the new size would leave
// the image, which pushes the rectangle back inside.
QRect sizedCropRect(QSize imageSize, const QRect& selection, QSize requested, double ratio);

} // namespace orvanthelix
