/*
 * Gives annotations a time span on the video: it computes their fade, checks single overlays and
 * whole lists, and draws them onto frames. renderVideoOverlays takes the visible overlays in list
 * order and picks one of three ways for each: drawFilter for image filters, renderAnnotations for
 * kinds that depend on the frame's pixels, and renderVideoOverlay for those that can be drawn on
 * an empty layer. Checking and drawing go through the image document's functions by wrapping one
 * object in a small DocumentState. The state that outlives a call is a constant pixel and a PNG
 * cache per thread.
 */
#include "video/model/VideoOverlay.h"

#include "document/AnnotationRenderer.h"
#include "document/DocumentRenderer.h"
#include "document/DocumentValidation.h"
#include "document/ImageBudget.h"
#include "document/PngCodec.h"
#include "foundation/ErrorText.h"
#include "video/model/VideoOverlayJson.h"
#include "video/model/VideoTime.h"

#include <QObject>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

constexpr qsizetype kPngCacheEntries = 8;

struct PngCacheEntry {
    qint64 key;
    QByteArray png;
};

// One object on its own: the id the document check asks for, and nothing
// else set but the base picture.
DocumentState singleObjectDocument(const QString& id, const QImage& base, const Annotation& object)
{
    DocumentState state;
    state.id = id;
    state.baseImage = base;
    state.annotations = {object};
    return state;
}

const QImage& transparentPixel()
{
    // Built once and then only read. Validation needs some base picture but not the real frame, so
    // one pixel will do.
    static const QImage pixel = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    }();
    return pixel;
}

QImage transparentLayer(QSize size)
{
    // QImage leaves new pixels uninitialised, so the fill is needed for an empty layer.
    QImage layer(size, QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    return layer;
}

bool failFrameSize(QString* error)
{
    return fail(error, QObject::tr("Videoobjekte unterstützen höchstens 64 Millionen Bildpixel."));
}

// Kinds that the layer of renderVideoOverlay cannot show: the painting of
// these depends on the frame's own pixels.
bool paintsOnFramePixels(const Annotation& annotation)
{
    // Rotated objects are rendered straight onto the frame. A rotated redaction is excepted
    // because renderVideoOverlay has to draw it opaque and fade it as a whole.
    return annotation.kind == AnnotationSpotlight
        || (annotation.kind == AnnotationHighlight && !annotation.points.isEmpty())
        || (annotation.rotationDegrees != 0 && annotation.kind != AnnotationRedaction);
}

// An image filter over the frame as drawn so far, blended in at its fade.
bool drawFilter(QImage& work, const Annotation& annotation, double opacity, QString* error)
{
    // The bounding box of the rotated object in whole pixels, cut to the frame. An empty one means
    // nothing to draw and counts as success.
    const QRect area =
        annotationTransform(annotation).mapRect(annotation.bounds).toAlignedRect().intersected(work.rect());
    if (area.isEmpty())
        return true;
    const QImage filtered =
        renderDocument(singleObjectDocument(QStringLiteral("video-frame"), work, annotation), error);
    if (filtered.isNull())
        return false;
    QPainter painter(&work);
    // Fade times stored opacity: 0.5 and 0.8 blend the filtered pixels in at 0.4.
    painter.setOpacity(opacity * annotation.opacity);
    painter.drawImage(area.topLeft(), filtered, area);
    return true;
}

} // namespace

bool VideoOverlay::validate(QString* error) const
{
    clearError(error);
    // Tests the stored opacity before normalizeOverlayAnnotation sets a redaction's to 1, which
    // would hide a value such as 1.5. The isfinite test is needed because NaN passes both
    // comparisons.
    if (!std::isfinite(annotation.opacity) || annotation.opacity < 0 || annotation.opacity > 1)
        return fail(error, QObject::tr("Ungültige Videoobjekt-Deckkraft."));
    if (annotation.kind == AnnotationDimension)
        return fail(error, QObject::tr("Ungültige Videoobjekt-Annotation."));
    return validateDocumentState(
        singleObjectDocument(QStringLiteral("video-overlay"), transparentPixel(), normalizeOverlayAnnotation(annotation)),
        error);
}

bool VideoOverlay::operator==(const VideoOverlay& other) const
{
    // The cheap time comparisons come first and the JSON last. The JSON leaves the picture out, so
    // the images are compared on their own and no PNG is encoded.
    return inMs == other.inMs && outMs == other.outMs && fadeInMs == other.fadeInMs && fadeOutMs == other.fadeOutMs
        && annotation.image == other.annotation.image
        && videoOverlayAnnotationToJson(annotation, false) == videoOverlayAnnotationToJson(other.annotation, false);
}

double overlayOpacityAt(const VideoOverlay& overlay, qint64 timelineMs)
{
    // The end is exclusive, so of two overlays meeting at 1000 ms only the later one can show at
    // 1000.
    if (overlay.inMs >= overlay.outMs || timelineMs < overlay.inMs || timelineMs >= overlay.outMs)
        return 0;
    const double length = double(overlay.outMs - overlay.inMs);
    double fadeIn = double(overlay.fadeInMs);
    double fadeOut = double(overlay.fadeOutMs);
    if (fadeIn + fadeOut > length) {
        // The two fades share the overlay's length in proportion.
        const double share = length / (fadeIn + fadeOut);
        // An overlay of 300 ms with two fades of 250 gets a share of 0.6, so each fade lasts 150
        // ms and full opacity is reached at the midpoint alone.
        fadeIn *= share;
        fadeOut *= share;
    }
    double factor = 1;
    // Exactly at inMs a fade-in gives 0, so the overlay does not show yet at that instant; without
    // a fade-in it starts at 1.
    if (fadeIn > 0)
        factor = std::min(1.0, double(timelineMs - overlay.inMs) / fadeIn);
    if (fadeOut > 0)
        factor = std::min(factor, double(overlay.outMs - timelineMs) / fadeOut);
    return std::clamp(factor, 0.0, 1.0);
}

Annotation normalizeOverlayAnnotation(Annotation annotation)
{
    // Changes its own copy. The stored opacity remains with the caller, which needs it to fade the
    // finished layer.
    if (annotation.kind == AnnotationRedaction) {
        annotation.opacity = 1.0;
        annotation.fill.setAlpha(255);
    }
    return annotation;
}

bool validateVideoOverlays(const QList<VideoOverlay>& overlays, qint64 durationMs, QString* error)
{
    clearError(error);
    if (durationMs < 1 || durationMs > kMaxVideoTimeMs || overlays.size() > kMaxVideoOverlays)
        return fail(error, QObject::tr("Ungültige Videodauer oder mehr als 128 Videoobjekte."));
    QSet<QString> ids;
    qint64 imageBytes = 0;
    for (const VideoOverlay& overlay : overlays) {
        // Fades may be longer than the overlay, since overlayOpacityAt shrinks them; only their
        // sign and an upper limit are checked.
        if (overlay.inMs < 0 || overlay.outMs > durationMs || overlay.inMs >= overlay.outMs || overlay.fadeInMs < 0
            || overlay.fadeOutMs < 0 || overlay.fadeInMs > kMaxVideoTimeMs || overlay.fadeOutMs > kMaxVideoTimeMs
            || ids.contains(overlay.annotation.id))
            return fail(error, QObject::tr("Ungültige Zeiten oder doppelte Videoobjekt-Kennungen."));
        if (!overlay.validate(error))
            return false;
        if (overlay.annotation.kind == AnnotationImage) {
            // Charged at 4 bytes per pixel, as the reader decodes every picture.
            imageBytes += imageBudgetBytes(overlay.annotation.image);
            // The sum runs over the whole list: at 4 bytes per pixel, one picture of 8192 x 8192
            // uses up the 256 MiB exactly. An empty PNG means the picture does not fit its own
            // limit.
            if (imageBytes > kMaxOverlayImageBytes || overlayImagePng(overlay.annotation.image).isEmpty())
                return fail(error,
                    QObject::tr("Eingefügte Videobilder überschreiten das Speicherbudget (256 MiB Bilddaten, 2 MiB "
                                "PNG je Bild)."));
        }
        ids.insert(overlay.annotation.id);
    }
    return true;
}

QByteArray overlayImagePng(const QImage& image)
{
    // Newest first; a hit leaves the order as it is.
    thread_local QList<PngCacheEntry> cache;
    // Copies of an unchanged image share this key, and changing the pixels gives a new one, so an
    // entry cannot go stale.
    const qint64 key = image.cacheKey();
    for (const PngCacheEntry& entry : std::as_const(cache)) {
        if (entry.key == key)
            return entry.png;
    }
    const QByteArray png = annotationImagePng(image, kMaxOverlayPngBytes);
    // An empty result is stored too, which saves encoding an oversized picture again. The oldest
    // entry is dropped even if it was just used, so cycling through nine pictures in order misses
    // each time.
    cache.prepend({key, png});
    if (cache.size() > kPngCacheEntries)
        cache.removeLast();
    return png;
}

QImage renderVideoOverlay(QSize frameSize, const VideoOverlay& overlay, QString* error)
{
    clearError(error);
    // Comes before the layer is allocated, so an oversized frame costs no memory.
    if (!fitsPixelBudget(frameSize)) {
        failFrameSize(error);
        return {};
    }
    if (!overlay.validate(error))
        return {};
    const Annotation& annotation = overlay.annotation;
    if (annotation.kind == AnnotationSpotlight) {
        fail(error, QObject::tr("Spotlight benötigt das aktuelle Videobild."));
        return {};
    }
    if (isImageFilterKind(annotation.kind)) {
        fail(error, QObject::tr("Bildfilter benötigen das aktuelle Videobild."));
        return {};
    }
    const QImage layer = renderDocument(singleObjectDocument(QStringLiteral("video-overlay"),
                                            transparentLayer(frameSize), normalizeOverlayAnnotation(annotation)),
        error);
    // The test reads the stored opacity, not the normalized one. At 0.4 an opaque layer pixel of
    // alpha 255 ends at 102.
    if (layer.isNull() || annotation.kind != AnnotationRedaction || annotation.opacity >= 1)
        return layer;
    // A translucent redaction is drawn opaque and then faded as a whole, so
    // nothing of the frame shows through its own parts unevenly.
    QImage faded = transparentLayer(frameSize);
    QPainter painter(&faded);
    painter.setOpacity(annotation.opacity);
    painter.drawImage(0, 0, layer);
    return faded;
}

QImage renderVideoOverlays(const QImage& frame, const QList<VideoOverlay>& overlays, qint64 timelineMs,
    QString* error)
{
    clearError(error);
    if (frame.isNull())
        return {};
    if (!fitsPixelBudget(frame.size())) {
        failFrameSize(error);
        return {};
    }
    // May share its pixels with the caller's frame; the first painter on work detaches it, so the
    // input stays unchanged.
    QImage work = frame.convertToFormat(QImage::Format_ARGB32);
    // With a ratio of 2 the painter would treat coordinates as half-size units, and the layers,
    // made in pixels, would land at the wrong size.
    work.setDevicePixelRatio(1);
    for (const VideoOverlay& overlay : overlays) {
        const double fade = overlayOpacityAt(overlay, timelineMs);
        if (fade <= 0)
            continue;
        // Overlays that do not show at this time are skipped above without being checked.
        if (!overlay.validate(error))
            return {};
        const Annotation& annotation = overlay.annotation;
        if (isImageFilterKind(annotation.kind)) {
            if (!drawFilter(work, annotation, fade, error))
                return {};
        } else if (paintsOnFramePixels(annotation)) {
            Annotation faded = annotation;
            // The fade goes into the object's opacity because the result replaces the whole work
            // image and cannot be blended afterwards.
            faded.opacity *= fade;
            work = renderAnnotations(std::move(work), {faded}, QTransform());
            if (work.isNull())
                return {};
        } else {
            const QImage layer = renderVideoOverlay(work.size(), overlay, error);
            if (layer.isNull())
                return {};
            QPainter painter(&work);
            painter.setOpacity(fade);
            painter.drawImage(0, 0, layer);
        }
    }
    return work;
}

} // namespace orvanthelix
