/*
 * Renders reduced pictures of a document while an object is dragged or a background is tried out.
 * Both renderers hand back a picture that the caller passes in again on the next call, so the
 * costly part is built once. A drag caches what lies below the dragged object; a background
 * preview caches the annotated picture, which does not depend on the style. Cached pictures hold
 * only for the state they were built from, since nothing here checks that they match.
 */
#include "editor/PreviewRendering.h"

#include "document/AnnotationLimits.h"
#include "document/AnnotationRenderer.h"
#include "document/BackgroundGeometry.h"
#include "document/BackgroundRenderer.h"
#include "document/DocumentRenderer.h"
#include "document/ImagePixels.h"
#include "editor/CanvasPicture.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace orvanthelix {
namespace {

// The index doubles as the stacking order: objects before it are painted below, objects after it
// above. The result is -1 when no object has the id.
qsizetype indexOfObject(const QList<Annotation>& objects, const QString& id)
{
    const auto found =
        std::find_if(objects.cbegin(), objects.cend(), [&](const Annotation& object) { return object.id == id; });
    return found == objects.cend() ? -1 : found - objects.cbegin();
}

QRect contentRect(const DocumentState& state)
{
    // An empty crop stands for the whole base image.
    return state.crop.isEmpty() ? state.baseImage.rect() : state.crop;
}

int scaledLength(int length, double scale)
{
    // Halves round away from zero, so offsets of 5 and -5 at scale 0.5 become 3 and -3.
    return int(std::round(length * scale));
}

// At least one pixel on each side.
QSize scaledSize(QSize size, double scale)
{
    return QSize(std::max(1, scaledLength(size.width(), scale)), std::max(1, scaledLength(size.height(), scale)));
}

BackgroundStyle scaledStyle(BackgroundStyle style, double scale)
{
    // The shadow is a strength, not a length.
    style.padding = scaledLength(style.padding, scale);
    style.inset = scaledLength(style.inset, scale);
    style.radius = scaledLength(style.radius, scale);
    style.offsetX = scaledLength(style.offsetX, scale);
    style.offsetY = scaledLength(style.offsetY, scale);
    // The image is held to the general preview limits and not multiplied by scale.
    if (!style.image.isNull())
        style.image = limitedForPreview(style.image);
    return style;
}

// The objects of state mapped onto a reduced canvas: geometry through
// transform, the lengths that do not come from geometry by scale.
void scaleObjects(QList<Annotation>& objects, const QTransform& transform, double scale)
{
    for (Annotation& object : objects) {
        object.bounds = transform.mapRect(object.bounds);
        for (QPointF& point : object.points)
            point = transform.map(point);
        object.strokeWidth *= scale;
        // The floor of 1 keeps strongly reduced text from reaching a font size of zero.
        object.fontSize = std::max(1.0, object.fontSize * scale);
        // A small block may be raised to kMinBlockSize, so it can look coarser in the preview than
        // scale alone would make it.
        object.blockSize = std::clamp(scaledLength(object.blockSize, scale), kMinBlockSize, kMaxBlockSize);
    }
}

} // namespace

QSize previewSize(QSize source, int maxEdge, qint64 maxPixels)
{
    if (source.isEmpty())
        return source;
    const double width = source.width();
    const double height = source.height();
    // The tightest of three limits wins. For 4000 x 3000 with 1200 and 1,000,000 the edge allows
    // 0.3 and the area about 0.2887, which gives 1154 x 866. The 1.0 prevents enlargement.
    const double scale =
        std::min({1.0, maxEdge / std::max(width, height), std::sqrt(double(maxPixels) / (width * height))});
    // The rounding error of the division must not cost the long side a pixel.
    const auto side = [scale](double length) { return std::max(1, int(std::floor(length * scale + 1e-9))); };
    return QSize(side(width), side(height));
}

QImage limitedForPreview(const QImage& image, int maxEdge, qint64 maxPixels)
{
    const QSize size = previewSize(image.size(), maxEdge, maxPixels);
    // A picture already within the limits comes back as it is, without a format conversion.
    if (image.isNull() || size == image.size())
        return image;
    return reducedPicture(image, size, isOpaque(image));
}

bool annotationPreviewNeedsFullRender(const DocumentState& state, const QString& draggedId)
{
    const BackgroundStyle& background = state.background;
    if (background.enabled
        && (background.kind == BackgroundBlurred || background.inset != 0
            || (background.kind == BackgroundImage && background.image.isNull())))
        return true;
    const qsizetype dragged = indexOfObject(state.annotations, draggedId);
    if (dragged < 0)
        return true;
    // The range starts at the dragged object itself, so dragging an area effect also takes the
    // full render.
    return std::any_of(state.annotations.cbegin() + dragged, state.annotations.cend(),
        [](const Annotation& object) { return isAreaEffectKind(object.kind); });
}

AnnotationPreviewResult renderAnnotationPreview(const DocumentState& state, const QString& draggedId,
    const QImage& base)
{
    // Past this check the dragged object is known to be in the list, which first and sliced below
    // rely on.
    if (annotationPreviewNeedsFullRender(state, draggedId))
        return {limitedForPreview(renderDocument(state)), QImage()};

    const qsizetype dragged = indexOfObject(state.annotations, draggedId);
    const QRect content = contentRect(state);
    const BackgroundGeometry geometry = backgroundGeometry(content.size(), state.background);
    if (geometry.canvasSize.isEmpty())
        return {};
    // Moves document coordinates to canvas coordinates. With the crop at (100, 50) and the picture
    // placed at (40, 40) the offset is (-60, -10), so the crop's corner lands on (40, 40).
    const QPoint offset = geometry.imageRect.topLeft() - content.topLeft();
    const auto toPreview = [&](QSize reduced) {
        // Each axis has its own factor because the reduced sides are rounded separately. The
        // translation is scaled too, as the offset is in full canvas pixels.
        const double sx = double(reduced.width()) / geometry.canvasSize.width();
        const double sy = double(reduced.height()) / geometry.canvasSize.height();
        return QTransform(sx, 0, 0, sy, sx * offset.x(), sy * offset.y());
    };
    QImage below = base;
    if (below.isNull()) {
        // The objects below are painted over the reduced canvas, as the
        // objects above will be: painting them at full size first would cost
        // the first preview of a drag a full render and more.
        DocumentState bare = state;
        bare.annotations.clear();
        below = limitedForPreview(renderDocument(bare));
        if (below.isNull())
            return {};
        below = renderAnnotations(below, state.annotations.first(dragged), toPreview(below.size()));
        if (below.isNull())
            return {};
    }
    // The dragged object and those above it are painted on every call; below goes back without
    // them, ready for the next position.
    return {renderAnnotations(below, state.annotations.sliced(dragged), toPreview(below.size())), below};
}

BackgroundPreviewResult renderBackgroundPreview(const DocumentState& state, const QImage& content,
    const BackgroundStyle& style)
{
    const QRect rect = contentRect(state);
    const BackgroundGeometry geometry = backgroundGeometry(rect.size(), style);
    if (geometry.canvasSize.isEmpty())
        return {};
    const QSize canvas = geometry.canvasSize;
    const QSize reduced = previewSize(canvas, kBackgroundPreviewEdge, kBackgroundPreviewPixels);
    // The smaller ratio serves both axes so that lengths such as the radius stay uniform. A 2000 x
    // 1500 canvas reduces to 1000 x 750, the scale is 0.5 and a padding of 100 becomes 50.
    const double scale =
        std::min(double(reduced.height()) / canvas.height(), double(reduced.width()) / canvas.width());
    const BackgroundStyle reducedStyle = scaledStyle(style, scale);
    const QSize pictureSize = scaledSize(rect.size(), scale);
    QImage picture = content;

    // This depends on the annotations alone, so changing the style keeps the same branch. That
    // matters because the cached picture holds every object in one branch and only the area
    // effects in the other.
    const bool overCanvas = std::any_of(state.annotations.cbegin(), state.annotations.cend(),
        [](const Annotation& object) { return object.canvasOverlay; });
    if (!overCanvas) {
        // The annotated picture is composed like a photo on the reduced style.
        if (picture.isNull()) {
            // The background is switched off so that the cached picture stays valid for whichever
            // style is tried next.
            DocumentState plain = state;
            plain.background.enabled = false;
            plain.background.image = QImage();
            picture = limitedForPreview(renderDocument(plain));
            if (picture.isNull())
                return {};
        }
        // Scaled anew from the cached picture each time, because another padding can change the
        // canvas and with it the scale. The aspect is ignored to hit exactly the rounded size.
        const QImage small = picture.scaled(pictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return {picture, limitedForPreview(renderBackground(small, reducedStyle, nullptr, scale))};
    }

    // Objects over the canvas may lie on the background, so they are painted
    // on the reduced document; the area effects, which filter the picture,
    // are laid into it first.
    if (picture.isNull()) {
        QList<Annotation> effects;
        std::copy_if(state.annotations.cbegin(), state.annotations.cend(), std::back_inserter(effects),
            [](const Annotation& object) { return isAreaEffectKind(object.kind); });
        // The effects are painted at full size in base image coordinates, and only then is the
        // content cut out, so their positions need no shift.
        picture = limitedForPreview(renderAnnotations(state.baseImage, effects, QTransform()).copy(rect));
        if (picture.isNull())
            return {};
    }
    DocumentState reducedState = state;
    reducedState.baseImage = picture.scaled(pictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The picture is already cut to the content, so the old crop must not be applied again.
    reducedState.crop = QRect();
    reducedState.background = reducedStyle;
    // Shifts the content's corner to the origin while scaling: with the corner at (100, 50) and
    // scale 0.5, the point (300, 250) goes to (100, 100).
    scaleObjects(reducedState.annotations,
        QTransform(scale, 0, 0, scale, -rect.x() * scale, -rect.y() * scale), scale);
    return {picture, limitedForPreview(renderDocument(reducedState))};
}

} // namespace orvanthelix
