#include "document/DocumentRenderer.h"

#include "document/AnnotationRenderer.h"
#include "document/BackgroundGeometry.h"
#include "document/BackgroundRenderer.h"
#include "document/DocumentValidation.h"
#include "document/ImagePixels.h"
#include "foundation/ErrorText.h"

#include <QCoreApplication>

#include <algorithm>

namespace orvanthelix {
namespace {

QImage outOfMemory(QString* error)
{
    fail(error, QCoreApplication::translate("QObject", "Nicht genügend Speicher für das Bild."));
    return {};
}

// The base picture on a fresh canvas of its size in straight ARGB32; opaque
// as layPicture tells.
QImage straightCanvas(const QImage& base, bool* opaque)
{
    QImage canvas = allocateImage(base.size(), QImage::Format_ARGB32);
    if (!canvas.isNull())
        *opaque = layPicture(base, canvas);
    return canvas;
}

QImage annotated(QImage canvas, const QList<Annotation>& objects, const QTransform& transform, bool opaque,
    RenderRoute route)
{
    if (opaque && route == RenderRoute::Shortcuts)
        return renderAnnotationsOnOpaque(std::move(canvas), objects, transform);
    return renderAnnotations(std::move(canvas), objects, transform, route);
}

// The opaque picture without canvas overlays, a crop or a background drawn
// from the picture: the base is laid into the composed canvas and the objects
// are painted on it there, or beside the background where that has to be
// painted.
QImage composeWholeOpaque(const DocumentState& state, const BackgroundGeometry& geometry, QString* error)
{
    if (state.annotations.isEmpty())
        return composeAroundOpaquePicture(geometry, state.background, 1, OpaquePicture {state.baseImage}, error);
    bool annotationFailed = false;
    const OpaquePicture painted {state.baseImage, [&](QImage& view) {
        // Painted through a view of its own, held nowhere else, so in place.
        QImage target = imageView(view, view.rect(), view.format());
        annotationFailed = renderAnnotationsOnOpaque(std::move(target), state.annotations, QTransform()).isNull();
        return !annotationFailed;
    }};
    QImage composed = composeAroundOpaquePicture(geometry, state.background, 1, painted, error);
    return annotationFailed ? outOfMemory(error) : composed;
}

// The crop of picture on the background, fed by the crop of painted (the
// annotated picture). Around an opaque picture the crop is copied into the
// composed canvas straight from views of both.
QImage composeCrop(const QImage& picture, const QImage& painted, const DocumentState& state,
    const BackgroundGeometry& geometry, QRect crop, bool aroundOpaque, RenderRoute route, QString* error)
{
    if (aroundOpaque) {
        const OpaquePicture copied {imageView(picture, crop), {}, imageView(painted, crop)};
        return composeAroundOpaquePicture(geometry, state.background, 1, copied, error);
    }
    if (state.crop == QRect())
        return renderBackground(picture, state.background, error, 1, painted, route);
    const QImage working = picture.copy(crop);
    const QImage fill = painted.copy(crop);
    if (working.isNull() || fill.isNull())
        return outOfMemory(error);
    return renderBackground(working, state.background, error, 1, fill, route);
}

} // namespace

QImage renderDocument(const DocumentState& state, QString* error)
{
    return renderDocument(state, error, RenderRoute::Shortcuts);
}

QImage renderDocument(const DocumentState& state, QString* error, RenderRoute route)
{
    if (!validateDocumentState(state, error))
        return {};

    const BackgroundStyle& style = state.background;
    const QRect effectiveCrop = state.crop.isEmpty() ? state.baseImage.rect() : state.crop;
    const bool overlay = std::any_of(state.annotations.cbegin(), state.annotations.cend(),
        [](const Annotation& object) { return object.canvasOverlay; });
    const BackgroundGeometry geometry = backgroundGeometry(effectiveCrop.size(), style);
    // An opaque picture hides the background beneath its window, which is
    // then not painted.
    const bool aroundOpaque = route == RenderRoute::Shortcuts && style.enabled
        && canComposeAroundOpaquePicture(geometry, style, 1) && isOpaque(state.baseImage);
    if (aroundOpaque && effectiveCrop == state.baseImage.rect() && !overlay && !backgroundDrawnFromFill(style))
        return composeWholeOpaque(state, geometry, error);

    // Whatever the base image's format, the work continues in straight ARGB32.
    bool opaque = false;
    QImage canvas = straightCanvas(state.baseImage, &opaque);
    if (canvas.isNull())
        return outOfMemory(error);

    // With canvas overlays the objects are painted once the background is
    // composed; the annotated picture then only feeds the blurred background
    // and the inset colour. It is painted even where neither needs it: Qt
    // draws text a little differently once its glyph caches hold the glyphs,
    // so the overlay's text depends on this pass having run. Otherwise the
    // canvas is painted on in place.
    const QImage painted =
        annotated(overlay ? canvas : std::move(canvas), state.annotations, QTransform(), opaque, route);
    if (painted.isNull())
        return outOfMemory(error);
    QImage composed = composeCrop(overlay ? canvas : painted, painted, state, geometry, effectiveCrop, aroundOpaque,
        route, error);
    if (!overlay || composed.isNull())
        return composed;
    const QPoint shift = geometry.imageRect.topLeft() - effectiveCrop.topLeft();
    const QTransform toCanvas = QTransform::fromTranslate(shift.x(), shift.y());
    // The straight way's canvas is painted on as a copy; the shortcut's canvas,
    // painted only through views so far, in place.
    composed = aroundOpaque ? renderAnnotations(std::move(composed), state.annotations, toCanvas)
                            : renderAnnotations(composed, state.annotations, toCanvas, route);
    return composed.isNull() ? outOfMemory(error) : composed;
}

} // namespace orvanthelix
