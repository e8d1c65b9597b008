#pragma once

#include "video/model/VideoPresentation.h"

#include <QImage>
#include <QRectF>

class QPainter;

// The webcam picture drawn into an output frame: its crop cut to the
// target's aspect ratio around the centre, so it covers the target without
// distortion, as a rectangle or a circle, on its border.

namespace orvanthelix {

// A copy of base (premultiplied ARGB32, device pixel ratio 1) with the
// border filled over outer, when the style has one, and the picture drawn
// into picture.
QImage compositeWebcam(const QImage& base, const QImage& webcamFrame, const VideoWebcamStyle& style,
    const QRectF& picture, const QRectF& outer);

// The crop (normalised) of image covering target on black; circle draws it
// into the target's ellipse. The painter's hints are the caller's.
void drawWebcamPicture(QPainter* painter, const QImage& image, const QRectF& crop, const QRectF& target, bool circle);

} // namespace orvanthelix
