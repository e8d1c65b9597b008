#pragma once

#include "document/DocumentState.h"

#include <QImage>
#include <QSize>

namespace orvanthelix {

// The canvas's picture of its document as it comes back from a worker: the
// full composite, and the copy that goes on screen. Scaling a 4K composite in
// every paint costs milliseconds per repaint, so the screen copy is reduced
// once to the zoom it is shown at and then painted one to one.
struct CanvasPicture {
    QImage composite;        // what the document renderer gave, full size
    QImage display;          // composite at displayScale, in a format a pixmap takes as it is
    double displayScale = 1; // device pixels per composite pixel in display; 1 when not reduced
};

// The scale a picture is reduced to for a view that shows it at deviceScale
// device pixels per picture pixel: deviceScale below 1, else 1 (enlarging is
// left to the painter, which then scales only what it shows).
double displayScaleFor(double deviceScale);

// image (32 bits; straight or premultiplied ARGB32, or RGB32) reduced to
// size, which is not larger: halved by 2 x 2 means in parallel bands while
// that stays at least as large, then one smooth step. Premultiplied, or
// RGB32 when the caller knows the image to be opaque. Null when memory runs out.
QImage reducedPicture(const QImage& image, QSize size, bool opaque);

// display for composite at deviceScale: reduced smoothly below 1, RGB32 when
// the composite is opaque, premultiplied otherwise. Null for a null composite.
CanvasPicture preparedPicture(QImage composite, double deviceScale);

// The document composite of state, prepared for deviceScale. Runs on any thread.
CanvasPicture renderCanvasPicture(const DocumentState& state, double deviceScale);

} // namespace orvanthelix
