#pragma once

#include "document/BackgroundStyle.h"
#include "document/DocumentState.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace orvanthelix {

// The reduced pictures the canvas shows while an object is dragged or a
// background is tried out. Pure functions of value copies: they run on pool
// threads and keep no state.

// Object previews, and every picture inside a background preview.
inline constexpr int kPreviewEdge = 1200;
inline constexpr qint64 kPreviewPixels = 1'000'000;
// The composed canvas of a background preview.
inline constexpr int kBackgroundPreviewEdge = 1024;
inline constexpr qint64 kBackgroundPreviewPixels = 750'000;

// source shrunk, keeping its aspect, until its longer side is at most maxEdge
// and its area at most maxPixels; never grown, at least 1 x 1.
QSize previewSize(QSize source, int maxEdge, qint64 maxPixels);

// image reduced to previewSize of its own size, when that differs
// (reducedPicture: premultiplied, or RGB32 when opaque).
QImage limitedForPreview(const QImage& image, int maxEdge = kPreviewEdge, qint64 maxPixels = kPreviewPixels);

// A drag preview of the object draggedId over state.
struct AnnotationPreviewResult {
    QImage image; // the preview to show; null: nothing to show
    QImage base;  // everything below the dragged object, to reuse for the same drag; null after a full render
};

// Whether the object draggedId cannot be painted over a cached picture of the
// objects below it: a background drawn from the annotated picture (blurred,
// with an inset, an image kind without its image), an object that is not in
// state, or an area effect at or above it, which changes what lies beneath.
bool annotationPreviewNeedsFullRender(const DocumentState& state, const QString& draggedId);

// The whole reduced composite, or, where that is not needed, the objects from
// draggedId upwards painted over base, a reduced composite of the objects
// below it (built when null).
AnnotationPreviewResult renderAnnotationPreview(const DocumentState& state, const QString& draggedId,
    const QImage& base);

// A background preview of style around the picture of state.
struct BackgroundPreviewResult {
    QImage content; // the reduced annotated picture, to reuse while the preview lasts
    QImage image;   // the composed canvas to show; null: nothing to show
};

// The reduced canvas of state composed on style. content, the reduced
// annotated picture, is built when null. Objects painted over the canvas are
// scaled with it.
BackgroundPreviewResult renderBackgroundPreview(const DocumentState& state, const QImage& content,
    const BackgroundStyle& style);

} // namespace orvanthelix
