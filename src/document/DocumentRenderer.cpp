#include "document/DocumentRenderer.h"

#include "document/AnnotationRenderer.h"
#include "document/BackgroundGeometry.h"
#include "document/BackgroundRenderer.h"
#include "document/DocumentValidation.h"
#include "document/ImagePixels.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>

namespace orvanthelix {
namespace {

QImage outOfMemory(QString* error)
{
    if (error)
        *error = QCoreApplication::translate("QObject", "Nicht genügend Speicher für das Bild.");
    return {};
}

// Writes the base picture into target (32-bit, the base's size) as painting it
// onto a transparent straight ARGB32 canvas would: opaque 32-bit pictures are
// copied, anything else is painted. True when the result is known to be fully
// opaque without looking at every pixel.
bool layBase(const QImage& base, QImage& target)
{
    if (copyOpaquePixels(base, target))
        return true;
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.drawImage(target.rect(), base);
    return !base.hasAlphaChannel();
}

// The base picture on a fresh canvas of its size in straight ARGB32; opaque
// as layBase tells.
QImage straightCanvas(const QImage& base, bool* opaque)
{
    QImage canvas = allocateImage(base.size(), QImage::Format_ARGB32);
    if (!canvas.isNull())
        *opaque = layBase(base, canvas);
    return canvas;
}

// Every pixel of the base comes out of layBase opaque.
bool opaqueBase(const QImage& base)
{
    return base.format() == QImage::Format_RGB32 || isOpaque(base);
}

QImage annotated(QImage canvas, const QList<Annotation>& objects, const QTransform& transform, bool opaque,
    RenderRoute route)
{
    if (opaque && route == RenderRoute::Shortcuts)
        return renderAnnotationsOnOpaque(std::move(canvas), objects, transform);
    return renderAnnotations(std::move(canvas), objects, transform, route);
}

// The document on a background when its picture is opaque: the window then
// hides the background beneath it, so the picture is laid into the composed
// canvas directly. Without canvas overlays, a crop or a background drawn from
// the picture, the base is laid and annotated in place.
QImage composeOpaque(const DocumentState& state, const BackgroundGeometry& geometry, QRect crop, bool overlay,
    QString* error)
{
    const QImage& base = state.baseImage;
    const BackgroundStyle& style = state.background;
    const bool fillFeedsBackground =
        (style.kind == BackgroundImage || style.kind == BackgroundBlurred) && style.image.isNull();

    if (crop == base.rect() && !overlay && !fillFeedsBackground) {
        bool annotationFailed = false;
        const OpaquePicture inPlace {[&](QImage& view) {
            layBase(base, view);
            if (state.annotations.isEmpty())
                return true;
            view = renderAnnotationsOnOpaque(std::move(view), state.annotations, QTransform());
            annotationFailed = view.isNull();
            return !annotationFailed;
        }, QImage()};
        QImage composed = composeAroundOpaquePicture(geometry, style, 1, inPlace, error);
        return annotationFailed ? outOfMemory(error) : composed;
    }

    bool opaque = false;
    QImage canvas = straightCanvas(base, &opaque);
    if (canvas.isNull())
        return outOfMemory(error);
    // Without overlays the objects are painted onto the picture; with them the
    // picture stays bare and the annotated copy feeds the blurred background
    // and the inset colour. The copy is painted even where neither needs it:
    // Qt draws text a little differently once its glyph caches hold the
    // glyphs, so the overlay's text depends on this pass having run.
    const QImage painted = renderAnnotationsOnOpaque(overlay ? canvas : std::move(canvas), state.annotations, QTransform());
    if (painted.isNull())
        return outOfMemory(error);
    const QImage picture = imageView(overlay ? canvas : painted, crop);
    const QImage fill = imageView(painted, crop);
    const OpaquePicture copied {[&picture](QImage& view) { return copyOpaquePixels(picture, view); }, fill};
    QImage composed = composeAroundOpaquePicture(geometry, style, 1, copied, error);
    if (!overlay || composed.isNull())
        return composed;
    const QPoint shift = geometry.imageRect.topLeft() - crop.topLeft();
    composed = renderAnnotations(std::move(composed), state.annotations, QTransform::fromTranslate(shift.x(), shift.y()));
    return composed.isNull() ? outOfMemory(error) : composed;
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

    const QRect effectiveCrop = state.crop.isEmpty() ? state.baseImage.rect() : state.crop;
    const bool overlay = std::any_of(state.annotations.cbegin(), state.annotations.cend(),
        [](const Annotation& object) { return object.canvasOverlay; });
    if (route == RenderRoute::Shortcuts && state.background.enabled) {
        const BackgroundGeometry geometry = backgroundGeometry(effectiveCrop.size(), state.background);
        if (canComposeAroundOpaquePicture(geometry, state.background, 1) && opaqueBase(state.baseImage))
            return composeOpaque(state, geometry, effectiveCrop, overlay, error);
    }

    // Whatever the base image's format, the work continues in straight ARGB32.
    bool opaque = false;
    QImage canvas = straightCanvas(state.baseImage, &opaque);
    if (canvas.isNull())
        return outOfMemory(error);

    // With canvas overlays the objects are painted once the background is
    // composed; the annotated picture then only feeds the blurred background
    // and the inset colour. Otherwise the canvas is painted on in place.
    QImage painted = annotated(overlay ? canvas : std::move(canvas), state.annotations, QTransform(), opaque, route);
    if (painted.isNull())
        return outOfMemory(error);
    QImage working = overlay ? canvas : painted;

    if (state.crop != QRect()) {
        working = working.copy(effectiveCrop);
        painted = painted.copy(effectiveCrop);
        if (working.isNull() || painted.isNull())
            return outOfMemory(error);
    }

    working.setDevicePixelRatio(1);
    working = renderBackground(working, state.background, error, 1, painted, route);
    if (overlay && !working.isNull()) {
        const BackgroundGeometry geometry = backgroundGeometry(effectiveCrop.size(), state.background);
        const QPoint shift = geometry.imageRect.topLeft() - effectiveCrop.topLeft();
        working = renderAnnotations(working, state.annotations, QTransform::fromTranslate(shift.x(), shift.y()), route);
        if (working.isNull())
            return outOfMemory(error);
    }
    return working;
}

} // namespace orvanthelix
