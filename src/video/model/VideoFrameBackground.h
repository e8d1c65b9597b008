#pragma once

#include "document/BackgroundStyle.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

// The last stage of a video frame: the zoomed picture laid on the
// presentation's background, at full size for the export or bounded for a
// preview. The main image gives the picture; the fill source, when not null,
// feeds a blurred or image background without a picture of its own and the
// inset's colour. zoom is the part of both that fills the picture
// (zoomSourceRectAt for their size). Results are opaque; null with a message
// in error (may be null) on failure.

namespace orvanthelix {

// The full canvas. The picture is used unchanged when zoom is the whole
// image (no conversion, no copy).
QImage composeBackgroundFullSize(const QImage& image, const QImage& fillSource, const BackgroundStyle& style,
    const QRectF& zoom, QString* error = nullptr);

// The canvas fitted into maxSize (aspect kept, never enlarged): the picture
// is scaled down first and the background's pixel sizes with it, so the
// canvas is built at the reduced scale; a rounding mismatch of the final size
// is mended by one smooth scale.
QImage composeBackgroundScaled(const QImage& image, const QImage& fillSource, const BackgroundStyle& style,
    const QRectF& zoom, QSize maxSize, QString* error = nullptr);

// The image on opaque black as ARGB32; an image without an alpha channel, or
// a null image, unchanged.
QImage flattenOnBlack(const QImage& image);

} // namespace orvanthelix
