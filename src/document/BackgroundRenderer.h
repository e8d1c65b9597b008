#pragma once

#include "document/BackgroundStyle.h"

#include <QColor>
#include <QImage>
#include <QString>

namespace orvanthelix {

// Composes the picture on its styled background: ARGB32 at device pixel ratio
// 1; the picture itself when the style is disabled; a null image with the
// reason in error (may be null) on failure. scale (0 < scale <= 1) is the size
// of a reduced preview relative to the document, so the shadow shrinks with it.
// fillSource feeds the blurred background and the inset colour when the style
// has no picture of its own; a null fillSource means the picture itself.
QImage renderBackground(const QImage& image, const BackgroundStyle& style, QString* error = nullptr,
    double scale = 1, const QImage& fillSource = QImage());

// The opaque, alpha-weighted average of the image's border pixels; white when
// the border is fully transparent.
QColor edgeColor(const QImage& image);

} // namespace orvanthelix
