/*
 * Lays the zoomed picture on its background and flattens the result on black. Both compose
 * functions cut the zoomed part out of the picture and the optional fill source with scaledPart,
 * hand them to renderBackground and pass the outcome through flattenOnBlack. The scaled variant
 * first works out the full canvas, falls back to the full-size path when that already fits, and
 * otherwise shrinks the inputs before rendering. A null image marks failure at each stage and is
 * passed on to the caller.
 */
#include "video/model/VideoFrameBackground.h"

#include "document/BackgroundGeometry.h"
#include "document/BackgroundRenderer.h"
#include "foundation/ErrorText.h"
#include "document/ImagePixels.h"
#include "foundation/ParallelWork.h"
#include "video/model/VideoPresentation.h"

#include <QObject>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

// The band size given to partsFor: 524,288 pixels, about 273 rows of a 1920 wide target.
constexpr qint64 kPixelsPerBand = 512 * 1024;

bool nearlyEqual(double a, double b)
{
    // The tolerance is relative, so a comparison with 0 only holds for exactly 0. For a width of
    // 1920 it allows a difference of about 2e-9.
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

bool isWholeImage(const QRectF& zoom, QSize size)
{
    return nearlyEqual(zoom.x(), 0) && nearlyEqual(zoom.y(), 0) && nearlyEqual(zoom.width(), size.width())
        && nearlyEqual(zoom.height(), size.height());
}

// Part of image scaled to fill a new premultiplied image of size. Bilinear
// sampling skips source pixels when it shrinks by more than half, so such a
// part is first reduced to about the target's resolution by area averaging.
QImage scaledPart(const QImage& image, const QRectF& part, QSize size)
{
    QImage target = allocateImage(size, QImage::Format_ARGB32_Premultiplied);
    if (target.isNull())
        return {};
    QImage source = image;
    QRectF sourcePart = part;
    const double factorX = size.width() / part.width();
    const double factorY = size.height() / part.height();
    if (factorX < 0.5 || factorY < 0.5) {
        // Rounded outward to whole pixels, so that partly covered edge pixels still count, then
        // clipped to the image.
        const QRect covered = part.toAlignedRect().intersected(image.rect());
        const QSize reducedSize(std::max(1, int(std::lround(covered.width() * factorX))),
            std::max(1, int(std::lround(covered.height() * factorY))));
        source = (covered == image.rect() ? image : image.copy(covered))
                     .scaled(reducedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (source.isNull())
            return {};
        // Taken from the rounded size, not from factorX: 1001 columns at 0.25 become 250, a true
        // factor of 0.24975. Using 0.25 would shift the part against the reduced pixels.
        const double reducedX = double(reducedSize.width()) / covered.width();
        const double reducedY = double(reducedSize.height()) / covered.height();
        // The part is now measured from the corner of covered, because source holds only that
        // area.
        sourcePart = QRectF((part.x() - covered.x()) * reducedX, (part.y() - covered.y()) * reducedY,
            part.width() * reducedX, part.height() * reducedY);
    }
    // The part covers the whole target, so it replaces the pixels outright,
    // in bands of rows on the pool; every band is drawn through the same
    // mapping, so the split does not show.
    const int bands = partsFor(qint64(size.width()) * size.height(), kPixelsPerBand);
    // Each band covers the rows from first up to but not including end, so no two bands write the
    // same row. source and sourcePart are only read.
    runInParallel(bands, [&](int band) {
        const auto [first, end] = partRange(size.height(), band, bands);
        QImage view = imageView(target, QRect(0, first, size.width(), end - first), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&view);
        // target is not filled beforehand, so the default blending would mix translucent pixels
        // with whatever the new image holds.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Row 0 of the view is row first of the target; the shift lets each band draw the whole
        // target rectangle and keep just its own rows.
        painter.translate(0, -first);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), source, sourcePart);
    });
    return target;
}

// The zoom of an image of size applied to another of otherSize.
QRectF zoomFor(const QRectF& zoom, QSize size, QSize otherSize)
{
    if (size == otherSize)
        return zoom;
    // Keeps the same relative part. From 1920 x 1080 to 960 x 540, a zoom at (480, 270) of 960 x
    // 540 becomes (240, 135) of 480 x 270.
    const double x = double(otherSize.width()) / size.width();
    const double y = double(otherSize.height()) / size.height();
    return QRectF(zoom.x() * x, zoom.y() * y, zoom.width() * x, zoom.height() * y);
}

int scaledLength(int length, double scale)
{
    return int(std::lround(length * scale));
}

QImage noMemoryForPreview(QString* error)
{
    fail(error, QObject::tr("Nicht genügend Speicher für die Videovorschau."));
    return {};
}

} // namespace

QImage composeBackgroundFullSize(const QImage& image, const QImage& fillSource, const BackgroundStyle& style,
    const QRectF& zoom, QString* error)
{
    clearError(error);
    if (image.isNull() || !isValidVideoSize(image.size()) || !zoom.isValid()) {
        fail(error, QObject::tr("Ungültiges Videobild für die Darstellung."));
        return {};
    }
    QImage picture = image;
    QImage fill = fillSource;
    if (!isWholeImage(zoom, image.size())) {
        // The part is enlarged back to the image's own size, so the canvas keeps its size while a
        // zoom moves. The fill source likewise keeps its own size.
        picture = scaledPart(image, zoom, image.size());
        if (!fillSource.isNull())
            fill = scaledPart(fillSource, zoomFor(zoom, image.size(), fillSource.size()), fillSource.size());
        // A null fill is a failure only when there was a fill source to scale.
        if (picture.isNull() || (!fillSource.isNull() && fill.isNull())) {
            fail(error, QObject::tr("Nicht genügend Speicher für das Bild."));
            return {};
        }
    }
    // If rendering fails, its null image passes through flattenOnBlack unchanged.
    return flattenOnBlack(renderBackground(picture, style, error, 1.0, fill));
}

QImage composeBackgroundScaled(const QImage& image, const QImage& fillSource, const BackgroundStyle& style,
    const QRectF& zoom, QSize maxSize, QString* error)
{
    clearError(error);
    if (image.isNull() || !isValidVideoSize(image.size()) || !isValidVideoSize(maxSize) || !zoom.isValid()) {
        fail(error, QObject::tr("Ungültige Bildgröße für die Videovorschau."));
        return {};
    }
    const QSize canvas = backgroundGeometry(image.size(), style, error).canvasSize;
    if (canvas.isEmpty())
        return {};
    // A canvas that fits both limits is built at full size, since the preview is never enlarged.
    if (maxSize.width() >= canvas.width() && maxSize.height() >= canvas.height())
        return composeBackgroundFullSize(image, fillSource, style, zoom, error);

    // A 2000 x 1000 canvas with a limit of 800 x 600 gives a target of 800 x 400 and a scale of
    // 0.4.
    const QSize target = canvas.scaled(maxSize, Qt::KeepAspectRatio);
    const double scale = std::min(double(target.height()) / canvas.height(), double(target.width()) / canvas.width());
    // Whole-number division can leave a very flat canvas without a side: 4000 x 10 fitted into 100
    // x 100 has height 0, and so has the scale.
    if (!(scale > 0)) {
        fail(error, QObject::tr("Die Videovorschau ist zu klein."));
        return {};
    }
    // The frame is the picture without its surroundings, scaled by the canvas factor and kept at
    // least one pixel per side.
    const QSize frameSize(std::max(1, scaledLength(image.width(), scale)), std::max(1, scaledLength(image.height(), scale)));
    const QImage frame = scaledPart(image, zoom, frameSize);
    if (frame.isNull())
        return noMemoryForPreview(error);
    QImage fill;
    if (!fillSource.isNull()) {
        // The fill takes the frame's size here, whatever its own resolution.
        fill = scaledPart(fillSource, zoomFor(zoom, image.size(), fillSource.size()), frameSize);
        if (fill.isNull())
            return noMemoryForPreview(error);
    }

    BackgroundStyle scaled = style;
    // These pixel lengths must shrink with the frame: at a scale of 0.4 a padding of 50 becomes
    // 20. The other style fields are copied as they are, and renderBackground also receives the
    // scale.
    scaled.padding = scaledLength(style.padding, scale);
    scaled.inset = scaledLength(style.inset, scale);
    scaled.radius = scaledLength(style.radius, scale);
    scaled.offsetX = scaledLength(style.offsetX, scale);
    scaled.offsetY = scaledLength(style.offsetY, scale);
    QImage composed = renderBackground(frame, scaled, error, scale, fill);
    if (composed.isNull())
        return {};
    // Frame and lengths are rounded separately, so the canvas built from them can differ slightly
    // from target.
    if (composed.size() != target)
        composed = composed.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return flattenOnBlack(composed);
}

QImage flattenOnBlack(const QImage& image)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return image;
    // Drawing opaque pixels over black leaves their bytes as they are.
    if (isOpaque(image)) {
        // Opaque images in other formats with an alpha channel go on to be painted below, so they
        // too end up as ARGB32.
        if (image.format() == QImage::Format_ARGB32)
            return image;
        if (image.format() == QImage::Format_ARGB32_Premultiplied)
            return image.convertToFormat(QImage::Format_ARGB32);
    }
    QImage flat(image.size(), QImage::Format_ARGB32);
    if (flat.isNull())
        return {};
    // A new QImage has undefined pixels, and translucent ones are blended over them, so the black
    // has to come first.
    flat.fill(Qt::black);
    QPainter painter(&flat);
    painter.drawImage(QRectF(flat.rect()), image);
    painter.end();
    return flat;
}

} // namespace orvanthelix
