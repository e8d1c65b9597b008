/*
 * Turns one decoded screen frame into one finished output frame by passing an image through a
 * fixed series of stages. renderVideoFrame draws the cursor layer, adds a webcam picture that
 * lives in source space, draws the overlays and hands the result to the background stage together
 * with the zoom. What is fixed on the canvas follows in output pixels: withCanvasWebcam repaints
 * the overlays above the webcam, and withCanvasOverlays serves lists that hold a canvas overlay.
 * Both rely on an OutputPlacement, which must be computed from the already composed image. A null
 * image ends the series early.
 */
#include "video/model/VideoFrameRenderer.h"

#include "document/AnnotationRenderer.h"
#include "document/BackgroundGeometry.h"
#include "foundation/ErrorText.h"
#include "document/ImageBudget.h"
#include "document/ImageFilters.h"
#include "document/ImagePixels.h"
#include "video/model/VideoCursorLayer.h"
#include "video/model/VideoFrameBackground.h"
#include "video/model/VideoFrameGeometry.h"
#include "video/model/VideoWebcamPicture.h"

#include <QObject>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvanthelix {
namespace {

// Sets the message and yields the null image in one step, so that a function returning QImage can
// report and leave in one statement.
QImage failed(QString* error, const QString& message)
{
    fail(error, message);
    return {};
}

QImage noMemoryForImage(QString* error)
{
    return failed(error, QObject::tr("Nicht genügend Speicher für das Bild."));
}

// The text stands apart from noMemoryForWebcam because paintOverlayOnLayer returns bool and needs
// the message without an image.
QString noMemoryForWebcamText()
{
    return QObject::tr("Nicht genügend Speicher für die Webcam-Komposition.");
}

QImage noMemoryForWebcam(QString* error)
{
    return failed(error, noMemoryForWebcamText());
}

QImage missingWebcamFrame(QString* error)
{
    return failed(error, QObject::tr("Das Webcam-Bild fehlt oder ist ungültig."));
}

// Where the source frame lands on a composed output.
struct OutputPlacement {
    QSize sourceSize;
    QRectF zoom;
    BackgroundGeometry geometry;
    // Output pixels per canvas pixel across, with sy the same downwards; both stay at 1 until
    // placementOn divides the output size by the canvas size.
    double sx = 1;
    double sy = 1;
    QTransform transform; // source-frame pixels to output pixels
};

std::optional<OutputPlacement> placementOn(const QImage& output, QSize sourceSize, const QRectF& zoom,
    const BackgroundStyle& background)
{
    OutputPlacement placement;
    placement.sourceSize = sourceSize;
    placement.zoom = zoom;
    placement.geometry = backgroundGeometry(sourceSize, background);
    // Has to come before the divisions below, which need a canvas with width and height. Callers
    // turn the nullopt into a null image.
    if (placement.geometry.canvasSize.isEmpty() || zoom.isEmpty())
        return std::nullopt;
    // A canvas of 2000 x 1200 composed to 1000 x 600 gives 0.5 for both factors. They are computed
    // apart because an output size in whole pixels need not keep the ratio exactly.
    placement.sx = double(output.width()) / placement.geometry.canvasSize.width();
    placement.sy = double(output.height()) / placement.geometry.canvasSize.height();
    placement.transform =
        sourceToOutputTransform(sourceSize, zoom, placement.geometry.imageRect, placement.sx, placement.sy);
    return placement;
}

// The part of the output that shows the recorded frame.
QRectF visibleFrameArea(const OutputPlacement& placement, const QTransform& transform)
{
    // The zoom is cut to the source frame first, so a zoom reaching past the frame's edge does not
    // count background as picture.
    return transform.mapRect(placement.zoom.intersected(QRectF(QPointF(0, 0), QSizeF(placement.sourceSize))));
}

// Overlays whose drawing depends on the pixels beneath them in a way a
// separately drawn layer cannot show.
bool paintsOverPixels(const Annotation& annotation)
{
    // Image filters also read the pixels beneath, but paintOverlayOnLayer handles them before it
    // asks here.
    return annotation.kind == AnnotationSpotlight
        || (annotation.kind == AnnotationHighlight && !annotation.points.isEmpty());
}

// Uses the painter's current pen for the outline, so the caller must have set Qt::NoPen or the
// shape grows by the pen's width.
void fillShape(QPainter& painter, const QRectF& rect, bool circle, const QColor& colour)
{
    painter.setBrush(colour);
    if (circle)
        painter.drawEllipse(rect);
    else
        painter.drawRect(rect);
}

// Paints one visible overlay again onto the webcam layer, through transform
// (source pixels to layer pixels) and clipped to the visible frame area, so
// that it stays above the picture. False with a message on failure.
bool paintOverlayOnLayer(QImage& layer, const VideoOverlay& overlay, double fade, const OutputPlacement& placement,
    const QTransform& transform, const QRectF& visible, QString* error)
{
    // Three ways to repaint, tried in this order: image filters work on a copy of the layer, kinds
    // that depend on the pixels beneath are rendered onto the layer's content, and the rest arrive
    // as a ready transparent layer from renderVideoOverlay.
    const Annotation& annotation = overlay.annotation;
    if (isImageFilterKind(annotation.kind)) {
        // The bounding box of the rotated object in whole source pixels, cut to the frame and to
        // the zoom, so that nothing outside the shown part is filtered.
        const QRectF sourceArea = QRectF(annotationTransform(annotation)
                                             .mapRect(annotation.bounds)
                                             .toAlignedRect()
                                             .intersected(QRect(QPoint(0, 0), placement.sourceSize)))
                                      .intersected(placement.zoom);
        const QRect area = transform.mapRect(sourceArea).toAlignedRect().intersected(layer.rect());
        // An object outside the zoom or away from the webcam's box has nothing to paint here,
        // which counts as success.
        if (sourceArea.isEmpty() || area.isEmpty())
            return true;
        // The block size is stored in source pixels and must shrink or grow with the picture: 12
        // at a scale of 0.5 becomes 6. The lower bound of 1 catches small products, such as 1 at
        // 0.3, which would round to 0.
        const QSize strength(std::max(1, int(std::lround(annotation.blockSize * transform.m11()))),
            std::max(1, int(std::lround(annotation.blockSize * transform.m22()))));
        // Filtering a copy keeps the unfiltered layer beneath, which the blend at fade times
        // opacity below still needs.
        QImage filtered = layer.copy();
        // The region functions take an upright rectangle, so a rotated filter goes through
        // renderAnnotations, which gets the object itself and the transform.
        if (annotation.rotationDegrees == 0) {
            if (annotation.kind == AnnotationPixelate)
                pixelateRegion(filtered, area, strength);
            else
                blurRegion(filtered, area, strength, annotation.kind == AnnotationBlur);
        } else {
            filtered = renderAnnotations(std::move(filtered), {annotation}, transform);
        }
        if (filtered.isNull())
            return fail(error, noMemoryForWebcamText());
        QPainter painter(&layer);
        painter.setClipRect(visible);
        painter.setOpacity(fade * annotation.opacity);
        painter.drawImage(area.topLeft(), filtered, area);
        return true;
    }
    if (paintsOverPixels(annotation)) {
        Annotation faded = annotation;
        // The fade goes into the object's own opacity because the result already holds the layer's
        // pixels; a second blend would apply the fade twice.
        faded.opacity *= fade;
        const QImage painted = renderAnnotations(layer, {faded}, transform);
        if (painted.isNull())
            return fail(error, noMemoryForWebcamText());
        QPainter painter(&layer);
        painter.setClipRect(visible);
        // Replaces the layer's pixels inside the visible area with the rendered ones instead of
        // blending them over themselves.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, painted);
        return true;
    }
    const QImage drawn = renderVideoOverlay(placement.sourceSize, overlay, error);
    if (drawn.isNull())
        return false;
    QPainter painter(&layer);
    painter.setClipRect(visible);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The overlay was drawn in source pixels at full fade; the painter scales it into the layer
    // and applies the fade to it as a whole.
    painter.setTransform(transform);
    painter.setOpacity(fade);
    painter.drawImage(0, 0, drawn);
    return true;
}

// The webcam picture fixed on the canvas, with the overlays painted again
// above it, composed in a layer of only its bounding box.
QImage withCanvasWebcam(QImage composed, const QImage& webcamFrame, const VideoWebcamStyle& style,
    const QList<VideoOverlay>& overlays, qint64 outputTimeMs, const OutputPlacement& placement, QString* error)
{
    const WebcamFrameRects rects = webcamFrameRects(
        placement.geometry.canvasSize, style, QTransform::fromScale(placement.sx, placement.sy));
    // Rounded outwards to whole pixels and cut to the output, so layer and mask need memory only
    // for the part of the webcam that shows.
    const QRect box = rects.outer.toAlignedRect().intersected(composed.rect());
    if (box.isEmpty())
        return composed;
    // Moves output coordinates into the layer. With the box at (800, 400), output pixel (810, 420)
    // becomes layer pixel (10, 20).
    const QPointF offset = -QPointF(box.topLeft());
    const QRectF picture = rects.picture.translated(offset);
    const QRectF outer = rects.outer.translated(offset);
    const bool circle = style.shape == WebcamCircle && !style.fullscreen;

    QImage layer(box.size(), QImage::Format_ARGB32);
    if (layer.isNull())
        return noMemoryForWebcam(error);
    // The layer starts opaque, with the border colour stripped of its alpha. Transparency is left
    // to the mask, so that overlays repainted over the border fade with it.
    layer.fill(style.borderWidth != 0 ? QColor(style.borderColor.rgb()) : QColor(Qt::black));
    {
        // The block ends this painter before the overlay loop opens its own, since an image takes
        // only one active painter at a time.
        QPainter painter(&layer);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        drawWebcamPicture(&painter, webcamFrame, style.crop, picture, circle && style.borderWidth > 0);
    }

    // Qt applies the left factor first: source pixels go to output pixels, and the offset then
    // moves them into the layer.
    const QTransform transform = placement.transform * QTransform::fromTranslate(offset.x(), offset.y());
    const QRectF visible = visibleFrameArea(placement, transform);
    for (const VideoOverlay& overlay : overlays) {
        const double fade = overlayOpacityAt(overlay, outputTimeMs);
        if (fade > 0 && !paintOverlayOnLayer(layer, overlay, fade, placement, transform, visible, error))
            return {};
    }

    QImage mask(box.size(), QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull())
        return failed(error, QObject::tr("Nicht genügend Speicher für die Webcam-Maske."));
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const int borderAlpha = style.borderColor.alpha();
        // With a border alpha of 128 the outer shape enters the mask half opaque, and the picture
        // is then filled white over it, leaving only the border translucent. With 255 the outer
        // shape already covers the picture, so the second fill is skipped.
        if (style.borderWidth >= 1)
            fillShape(painter, outer, circle, QColor(255, 255, 255, borderAlpha));
        if (style.borderWidth == 0 || borderAlpha < 255)
            fillShape(painter, picture, circle, Qt::white);
    }
    {
        QPainter painter(&layer);
        // Multiplies the layer's alpha by the mask's, which cuts webcam, border and repainted
        // overlays to one common antialiased outline.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, mask);
    }
    QPainter painter(&composed);
    painter.drawImage(box.topLeft(), layer);
    // Ended by hand so that the painter has let go of the image before the return moves it out.
    painter.end();
    return composed;
}

// Paints the visible overlays in output pixels onto the composed canvas, in
// list order. Overlays of the canvas may reach over the background; the
// others stay on the frame's picture, as they do when drawn onto the frame.
QImage withCanvasOverlays(QImage composed, const QList<VideoOverlay>& overlays, qint64 outputTimeMs,
    const OutputPlacement& placement, QString* error)
{
    const QRectF frameArea = visibleFrameArea(placement, placement.transform);
    // frameBox is frameArea rounded outwards to whole pixels, as a copy needs; the clip to
    // frameArea further down holds back the surplus at the edges.
    const QRect frameBox = frameArea.toAlignedRect().intersected(composed.rect());
    const auto paint = [](QImage base, const Annotation& annotation, const QTransform& transform) {
        return isArgb32(base.format()) ? renderAnnotationsOnOpaque(std::move(base), {annotation}, transform)
                                       : renderAnnotations(std::move(base), {annotation}, transform);
    };
    for (const VideoOverlay& overlay : overlays) {
        const double fade = overlayOpacityAt(overlay, outputTimeMs);
        if (fade <= 0)
            continue;
        const Annotation& annotation = overlay.annotation;
        const bool areaEffect = isAreaEffectKind(annotation.kind);
        Annotation drawn = areaEffect ? normalizeOverlayAnnotation(annotation) : annotation;
        // Area effects are rendered at full strength and blended in afterwards, while other kinds
        // carry the fade in their own opacity. At fade 0.5 and stored opacity 0.8, a redaction
        // blends at 0.4, whereas an arrow is drawn at 0.4 and its result is taken over with
        // opacity 1.
        double opacity = 1;
        if (areaEffect)
            opacity = fade * annotation.opacity; // the effect's result is blended in
        else
            drawn.opacity *= fade;

        if (annotation.canvasOverlay) {
            const QImage painted = paint(composed, drawn, placement.transform);
            if (painted.isNull())
                return noMemoryForImage(error);
            // At full opacity the painted image already is the new canvas. Below that it is
            // blended over the old one, which has to be kept until then.
            if (opacity >= 1) {
                composed = painted;
                continue;
            }
            QPainter painter(&composed);
            painter.setOpacity(opacity);
            painter.drawImage(0, 0, painted);
            continue;
        }
        if (frameBox.isEmpty())
            continue;
        // Painted on the frame's part alone, so that a spotlight dims only
        // the picture and filters read only its pixels.
        const QImage painted = paint(composed.copy(frameBox), drawn,
            placement.transform * QTransform::fromTranslate(-frameBox.x(), -frameBox.y()));
        if (painted.isNull())
            return noMemoryForImage(error);
        QPainter painter(&composed);
        painter.setClipRect(frameArea);
        painter.setOpacity(opacity);
        // Source mode takes the rendered pixels over unchanged; a partly faded effect needs the
        // default mode to mix with what lies beneath.
        if (opacity >= 1)
            painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(frameBox.topLeft(), painted);
    }
    return flattenOnBlack(composed);
}

} // namespace

QImage renderVideoFrame(const QImage& sourceFrame, const QImage& webcamFrame, bool webcamActive,
    const QList<VideoOverlay>& overlays, const VideoPresentation& presentation, qint64 outputTimeMs,
    const VideoCursorTrack& cursorTrack, qint64 sourceTimeMs, QSize maxSize, QString* error)
{
    clearError(error);
    const VideoWebcamStyle& style = presentation.webcam;
    // Checked even when no webcam is active, so an invalid style refuses the frame at any time.
    if (!style.validate(error))
        return {};

    QImage frame = renderCursorLayer(sourceFrame, cursorTrack, sourceTimeMs, presentation, error);
    if (frame.isNull())
        return {};

    // Decides the stage of the webcam: a canvas webcam is only checked here and painted after the
    // background, any other goes into the frame now and moves with the zoom.
    const bool canvasWebcam = webcamActive && style.visible && style.boundsSpace == WebcamBoundsCanvas;
    if (canvasWebcam) {
        if (!isValidVideoSize(webcamFrame.size()))
            return missingWebcamFrame(error);
    } else if (webcamActive) {
        if (!fitsPixelBudget(frame.size()))
            return failed(error, QObject::tr("Ungültiges Bildschirmbild für die Webcam."));
        if (style.visible) {
            if (!isValidVideoSize(webcamFrame.size()))
                return missingWebcamFrame(error);
            // The identity transform keeps the rectangles in frame pixels, unlike the scaled ones
            // used for the canvas webcam.
            const WebcamFrameRects rects = webcamFrameRects(frame.size(), style, QTransform());
            frame = compositeWebcam(frame, webcamFrame, style, rects.picture, rects.outer);
            if (frame.isNull())
                return noMemoryForWebcam(error);
        }
    }

    // The overlays on the video picture; without one showing, the frame
    // passes on as it is.
    const bool anyOverlayShows = std::any_of(overlays.cbegin(), overlays.cend(),
        [outputTimeMs](const VideoOverlay& overlay) { return overlayOpacityAt(overlay, outputTimeMs) > 0; });
    const QImage drawn = anyOverlayShows ? renderVideoOverlays(frame, overlays, outputTimeMs, error) : frame;
    if (drawn.isNull())
        return {};

    const QSize sourceSize = sourceFrame.size();
    const QRectF zoom = zoomSourceRectAt(sourceSize, presentation, outputTimeMs, cursorTrack, sourceTimeMs);
    // An invalid maxSize, such as QSize(), selects full size. QSize(0, 0) counts as valid in Qt
    // and takes the scaled path.
    const auto backgroundStage = [&](const QImage& image, const QImage& fill) {
        return maxSize.isValid()
            ? composeBackgroundScaled(image, fill, presentation.background, zoom, maxSize, error)
            : composeBackgroundFullSize(image, fill, presentation.background, zoom, error);
    };

    // Looks at the flag alone and not at the time, so one canvas overlay anywhere in the list puts
    // the whole video on the output-pixel path, even in frames where it does not show.
    const bool canvasOverlays = std::any_of(overlays.cbegin(), overlays.cend(),
        [](const VideoOverlay& overlay) { return overlay.annotation.canvasOverlay; });
    if (!canvasOverlays) {
        // The overlays are already in the picture, so no separate fill image is passed.
        // withCanvasWebcam repaints them only where the webcam would cover them.
        QImage composed = backgroundStage(drawn, QImage());
        if (composed.isNull() || !canvasWebcam)
            return composed;
        const std::optional<OutputPlacement> placement =
            placementOn(composed, sourceSize, zoom, presentation.background);
        if (!placement)
            return {};
        return withCanvasWebcam(
            std::move(composed), webcamFrame, style, overlays, outputTimeMs, *placement, error);
    }

    // Overlays drawn in output pixels: what a fully opaque censoring object
    // hides goes before any scaling, so none of it reaches its edges.
    QList<Annotation> censoring;
    for (const VideoOverlay& overlay : overlays) {
        // Only effects at full strength count: a pixelation halfway through its fade, or a
        // redaction stored at 0.9, must let the frame show through and is left to
        // withCanvasOverlays.
        if (isAreaEffectKind(overlay.annotation.kind)
            && overlayOpacityAt(overlay, outputTimeMs) * overlay.annotation.opacity >= 1)
            censoring.append(normalizeOverlayAnnotation(overlay.annotation));
    }
    const QImage censored = censoring.isEmpty() ? frame : renderAnnotations(frame, censoring, QTransform());
    if (censored.isNull())
        return noMemoryForImage(error);
    // The picture goes in without its ordinary overlays, because withCanvasOverlays draws them
    // later; the version with overlays serves as the fill.
    QImage composed = backgroundStage(censored, drawn);
    if (composed.isNull())
        return {};
    const std::optional<OutputPlacement> placement = placementOn(composed, sourceSize, zoom, presentation.background);
    if (!placement)
        return {};
    if (canvasWebcam) {
        const WebcamFrameRects rects = webcamFrameRects(
            placement->geometry.canvasSize, style, QTransform::fromScale(placement->sx, placement->sy));
        // Painted before the overlays, which withCanvasOverlays then draws above it, so no
        // repainting in a layer is needed on this path.
        composed = compositeWebcam(composed, webcamFrame, style, rects.picture, rects.outer);
        if (composed.isNull())
            return noMemoryForWebcam(error);
    }
    return withCanvasOverlays(std::move(composed), overlays, outputTimeMs, *placement, error);
}

} // namespace orvanthelix
