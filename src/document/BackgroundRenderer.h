#pragma once

#include "document/BackgroundGeometry.h"
#include "document/BackgroundStyle.h"
#include "document/RenderRoute.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>

namespace orvanthelix {

// Composes the picture on its styled background: ARGB32 at device pixel ratio
// 1; the picture itself when the style is disabled; a null image with the
// reason in error (may be null) on failure. scale (0 < scale <= 1) is the size
// of a reduced preview relative to the document, so the shadow shrinks with it.
// fillSource feeds the blurred background and the inset colour when the style
// has no picture of its own; a null fillSource means the picture itself.
QImage renderBackground(const QImage& image, const BackgroundStyle& style, QString* error = nullptr,
    double scale = 1, const QImage& fillSource = QImage());
QImage renderBackground(const QImage& image, const BackgroundStyle& style, QString* error, double scale,
    const QImage& fillSource, RenderRoute route);

// A fully opaque picture for composeAroundOpaquePicture to lay into the
// composed canvas: picture is copied there (or painted, when it is not 32-bit
// ARGB), then paint, when set, paints on it in place (ARGB32 over the
// picture's rectangle of the canvas), on the calling thread, and returns
// false when memory runs out. Where the background has to be painted, the
// picture is made in a buffer of its own beside it. fill feeds the blurred or
// image background and the inset colour; null means the laid picture, which
// comes too late to feed a blurred or image background without a picture of
// its own.
struct OpaquePicture {
    QImage picture;
    std::function<bool(QImage& view)> paint = {};
    QImage fill = {};
};

// Whether the style's background is drawn from the fill source (an image or
// blurred background without a picture of its own).
bool backgroundDrawnFromFill(const BackgroundStyle& style);

// Whether composeAroundOpaquePicture can lay an opaque picture on the style:
// the window lies wholly on the canvas, its rounded corners do not meet and
// the shadow can be blurred. A shadow too wide to blur is left to the
// straight way, which paints the picture before it fails, as callers that
// paint text rely on (Qt's glyph caches keep what was drawn).
bool canComposeAroundOpaquePicture(const BackgroundGeometry& geometry, const BackgroundStyle& style, double scale);

// renderBackground's canvas for an opaque picture of geometry's image size,
// with the same bytes, painting the background only where the window leaves
// it visible. Needs canComposeAroundOpaquePicture.
QImage composeAroundOpaquePicture(const BackgroundGeometry& geometry, const BackgroundStyle& style, double scale,
    const OpaquePicture& picture, QString* error);

// The opaque, alpha-weighted average of the image's border pixels; white when
// the border is fully transparent.
QColor edgeColor(const QImage& image);

} // namespace orvanthelix
