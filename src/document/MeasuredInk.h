#pragma once

#include "document/Annotation.h"

#include <QImage>
#include <QRect>
#include <QTransform>

#include <functional>

namespace orvanthelix {

// Where painting an object with text really puts ink. A glyph's ink can reach
// any distance past its layout (swashes, stacked marks, tall glyphs of a
// fallback font: the font family is the user's choice), so no guess from the
// box holds for every font. The object is painted once by the renderer's own
// painting function, at the same fractional offset and with the same clips,
// into a scratch image over scratchArea, and the box around its ink is kept
// between renders, keyed by the object, the transform and the pixel ratio bit
// for bit. Where the ink lay clear of the image's edges, the box is kept too
// relative to the object's origin, for the same object moved (a drag, a
// document opened again at another offset): grown by kShapeMargin for
// rounding, it needs no scratch painting there. Safe on any thread.
namespace measuredInk {

// paint(scratch, object, transform) paints object as the renderer does,
// scratch standing for the image's pixels of scratchArea.
using Paint = std::function<bool(QImage&, const Annotation&, const QTransform&)>;

// The pixels of imageRect outside which painting object under transform
// (document to image pixels, before the pixel ratio) changes nothing: the box
// around its ink grown by kInkMargin. Empty when that is not known: the ink
// reaches the edge of scratchArea inside the image, the scratch image would be
// too large or cannot be made, or nothing is painted.
QRect inkArea(const Annotation& object, const QTransform& transform, double pixelRatio, QRect imageRect,
    QRect scratchArea, const Paint& paint);

// The scratch image lies a whole number of pixels off the image; the painter's
// coordinates then differ from the image's by rounding alone, which moves ink
// by less than a pixel.
inline constexpr int kInkMargin = 2;

} // namespace measuredInk
} // namespace orvanthelix
