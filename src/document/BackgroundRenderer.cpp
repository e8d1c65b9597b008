#include "document/BackgroundRenderer.h"

#include "document/BackgroundGeometry.h"
#include "document/ImageBudget.h"
#include "document/ImageFilters.h"
#include "document/ImagePixels.h"
#include "document/PaintingEquality.h"
#include "document/RenderCache.h"
#include "foundation/ErrorText.h"
#include "foundation/ParallelWork.h"

#include <QHash>
#include <QLinearGradient>
#include <QObject>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace orvanthelix {
namespace {

constexpr int blurredBackgroundSide = 160;
constexpr int blurredBackgroundRadius = 5;
constexpr int shadowSide = 1024;

// Qt's raster engine fetches gradients and transformed images in runs of
// spanRun pixels from the start of a span, in blocks of a few pixels from the
// start of a run, and the last pixels of a run, short of a whole block, take
// another way with other rounding. A fill clipped to begin at a multiple of
// spanRun and to end at a multiple of spanBlock (both from the canvas's left
// edge) or at the right edge gives every pixel the value a full-width fill
// gives it.
constexpr int spanRun = 2048;
constexpr int spanBlock = 64;

QImage noMemoryForCanvas(QString* error)
{
    fail(error, QObject::tr("Nicht genügend Speicher für den Hintergrund."));
    return {};
}

QImage noMemoryForCorners(QString* error)
{
    fail(error, QObject::tr("Nicht genügend Speicher für die Fensterrundung."));
    return {};
}

// Drawing in pixels whatever ratio an outside image carries.
QImage withUnitRatio(QImage image)
{
    ensureUnitPixelRatio(image);
    return image;
}

QSize fittedSize(QSize size, int side)
{
    return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

void paintFill(QPainter& painter, QSize canvas, const BackgroundStyle& style, const QImage& source)
{
    const QRectF area(QPointF(0, 0), QSizeF(canvas));
    switch (style.kind) {
    case BackgroundSolid:
        painter.fillRect(area, style.color);
        return;
    case BackgroundGradient: {
        QLinearGradient linear(0, canvas.height(), 0.6 * canvas.width(), 0);
        linear.setColorAt(0, style.color);
        linear.setColorAt(1, style.color2);
        painter.fillRect(area, linear);
        const double diagonal = std::hypot(double(canvas.width()), double(canvas.height()));
        QRadialGradient glow(QPointF(canvas.width(), canvas.height()), 0.85 * diagonal);
        QColor clear = style.color3;
        clear.setAlpha(0);
        glow.setColorAt(0, style.color3);
        glow.setColorAt(1, clear);
        painter.fillRect(area, glow);
        return;
    }
    default: {
        // Cover the canvas with the centred part of the source.
        const double factor = std::max(double(canvas.height()) / source.height(), double(canvas.width()) / source.width());
        const QSizeF part(canvas.width() / factor, canvas.height() / factor);
        const QRectF sourceRect(QPointF((source.width() - part.width()) / 2, (source.height() - part.height()) / 2), part);
        painter.drawImage(area, source, sourceRect);
        return;
    }
    }
}

// Every background pixel is opaque, and with it the whole canvas under an
// opaque window.
bool opaqueFill(const BackgroundStyle& style, const QImage& source)
{
    switch (style.kind) {
    case BackgroundSolid:
        return style.color.alpha() == 255;
    case BackgroundGradient:
        return style.color.alpha() == 255 && style.color2.alpha() == 255;
    default:
        return isOpaque(source);
    }
}

// The picture an image or blurred background covers the canvas with: null for
// the other kinds, and on failure, then with failed set and the message.
QImage backgroundSource(const BackgroundStyle& style, const QImage& fill, QString* error, bool* failed)
{
    *failed = false;
    if (style.kind != BackgroundImage && style.kind != BackgroundBlurred)
        return {};
    QImage source = style.image.isNull() ? fill : withUnitRatio(style.image);
    if (!source.isNull() && style.kind == BackgroundBlurred) {
        const QImage reduced = source.scaled(fittedSize(source.size(), blurredBackgroundSide), Qt::IgnoreAspectRatio,
            Qt::SmoothTransformation);
        source = boxBlur(reduced, blurredBackgroundRadius);
    }
    if (source.isNull()) {
        *failed = true;
        fail(error, QObject::tr("Das Hintergrundbild konnte nicht gerendert werden."));
    }
    return source;
}

// The picture in its frame, premultiplied. Without an inset the frame is the
// picture, and converting it gives exactly the pixels that painting it onto a
// transparent window would, in one pass.
QImage framedPicture(const QImage& picture, const QImage& fill, int inset, QSize frameSize)
{
    if (inset == 0 && isArgb32(picture.format()))
        return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage window(frameSize, QImage::Format_ARGB32_Premultiplied);
    if (window.isNull())
        return {};
    window.fill(inset != 0 ? edgeColor(fill) : QColor(Qt::transparent));
    QPainter painter(&window);
    painter.drawImage(QRect(QPoint(inset, inset), picture.size()), picture);
    return window;
}

// The mask of one rounded corner of the window, over its square in window
// coordinates.
struct CornerMask {
    QRect area;
    QImage mask;
};

// The masks that cut the window to its rounded outline, none without a
// radius. The outline covers every pixel outside the corner squares fully, so
// only those squares are masked, unless they meet. Empty when memory runs out.
std::optional<QList<CornerMask>> cornerMasks(const BackgroundGeometry& geometry, int radius)
{
    if (radius == 0)
        return QList<CornerMask>();
    const QPainterPath outline = roundedRectPath(geometry, radius);
    const QSize size = geometry.frameRect.size();
    const int side = radius + 1;
    QList<QRect> areas;
    if (2 * qint64(side) <= std::min(size.width(), size.height())) {
        areas = {QRect(0, 0, side, side), QRect(size.width() - side, 0, side, side),
            QRect(0, size.height() - side, side, side), QRect(size.width() - side, size.height() - side, side, side)};
    } else {
        areas = {QRect(QPoint(0, 0), size)};
    }
    QList<CornerMask> masks;
    for (const QRect& area : std::as_const(areas)) {
        QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
        if (mask.isNull())
            return std::nullopt;
        mask.fill(Qt::transparent);
        {
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.translate(-area.topLeft());
            painter.drawPath(outline);
        }
        masks.append({area, mask});
    }
    return masks;
}

// Cuts image, whose top-left lies at origin in window coordinates, by the
// masks. False when the painter cannot start.
bool applyCornerMasks(QImage& image, QPoint origin, const QList<CornerMask>& masks)
{
    QPainter painter(&image);
    if (!painter.isActive())
        return false;
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    for (const CornerMask& corner : masks)
        painter.drawImage(corner.area.topLeft() - origin, corner.mask);
    return true;
}

// The reduced silhouette the drop shadow is blurred on, stretched over the
// canvas: constant cost at any canvas size.
struct ShadowScale {
    QSize size;
    double sx = 1;
    double sy = 1;
    int radius = 1;
};

ShadowScale shadowScale(QSize canvasSize, const BackgroundStyle& style, double scale)
{
    ShadowScale shadow;
    shadow.size = fittedSize(canvasSize, shadowSide);
    shadow.sx = double(shadow.size.width()) / canvasSize.width();
    shadow.sy = double(shadow.size.height()) / canvasSize.height();
    shadow.radius = std::max(1, int(std::lround((0.25 * style.shadow + 6) * std::max(shadow.sx, shadow.sy) * scale)));
    return shadow;
}

// The drop shadow of the window as a reduced image to stretch over the
// canvas: the window's silhouette, blurred. Only the window's alpha goes into
// it. Null on failure, with the message set.
QImage shadowImage(const QImage& window, const BackgroundGeometry& geometry, const BackgroundStyle& style, double scale,
    QString* error)
{
    const ShadowScale reduced = shadowScale(geometry.canvasSize, style, scale);
    QImage silhouette(reduced.size, QImage::Format_ARGB32_Premultiplied);
    if (silhouette.isNull()) {
        fail(error, QObject::tr("Nicht genügend Speicher für den Schatten."));
        return {};
    }
    silhouette.fill(Qt::transparent);
    {
        QPainter painter(&silhouette);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.scale(reduced.sx, reduced.sy);
        const int drop = int(std::lround((style.shadow / 8 + 8) * scale));
        painter.drawImage(QRectF(geometry.frameRect.translated(0, drop)), window);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRect(QPoint(0, 0), geometry.canvasSize), QColor(0, 0, 0, int(std::lround(style.shadow * 1.8))));
    }
    QImage shadow = blurAlpha(silhouette, reduced.radius);
    if (shadow.isNull()) {
        fail(error, QObject::tr("Der Schatten konnte nicht gerendert werden."));
        return {};
    }
    return shadow;
}

// The straight way: the whole background, the shadow over it and the window
// over both, premultiplied, then converted.
QImage composeStraight(const QImage& picture, const QImage& fill, const BackgroundGeometry& geometry,
    const BackgroundStyle& style, double scale, QString* error)
{
    const QSize canvasSize = geometry.canvasSize;
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    QImage window = framedPicture(picture, fill, style.inset, geometry.frameRect.size());
    if (canvas.isNull() || window.isNull())
        return noMemoryForCanvas(error);

    canvas.fill(Qt::transparent);
    const std::optional<QList<CornerMask>> masks = cornerMasks(geometry, style.radius);
    if (!masks || (!masks->isEmpty() && !applyCornerMasks(window, QPoint(0, 0), *masks)))
        return noMemoryForCorners(error);

    bool failed = false;
    const QImage source = backgroundSource(style, fill, error, &failed);
    if (failed)
        return {};
    QImage shadow;
    if (style.shadow != 0) {
        shadow = shadowImage(window, geometry, style, scale, error);
        if (shadow.isNull())
            return {};
    }

    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        paintFill(painter, canvasSize, style, source);
        if (!shadow.isNull())
            painter.drawImage(QRectF(QRect(QPoint(0, 0), canvasSize)), shadow);
        painter.drawImage(geometry.frameRect.topLeft(), window);
    }
    canvas.setDevicePixelRatio(1);
    return std::move(canvas).convertToFormat(QImage::Format_ARGB32);
}

// The parts of the canvas where the background stays visible around a window
// that is opaque outside its corner squares of side cornerSide: whole rows
// above and below the window's opaque middle rows, and beside these the part
// left of the window, up to a multiple of the span block, and the part from a
// multiple of the span run on up to the right edge. Both may reach under the
// window. Disjoint, so that nothing is blended twice.
QList<QRect> visibleBackground(const BackgroundGeometry& geometry, int cornerSide)
{
    const int width = geometry.canvasSize.width();
    const int height = geometry.canvasSize.height();
    const QRect& frame = geometry.frameRect;
    const int top = frame.top() + cornerSide;
    const int bottom = frame.bottom() - cornerSide;
    if (top > bottom)
        return {QRect(0, 0, width, height)};
    QList<QRect> parts;
    if (top > 0)
        parts.append(QRect(0, 0, width, top));
    if (bottom < height - 1)
        parts.append(QRect(0, bottom + 1, width, height - 1 - bottom));
    const int rows = bottom - top + 1;
    const int left = frame.left() > 0 ? std::min((frame.left() + spanBlock - 1) / spanBlock * spanBlock, width) : 0;
    const int right = frame.right() + 1;
    const int start = right < width ? right / spanRun * spanRun : width;
    if (start <= left) {
        parts.append(QRect(0, top, width, rows));
        return parts;
    }
    if (left > 0)
        parts.append(QRect(0, top, left, rows));
    if (start < width)
        parts.append(QRect(start, top, width - start, rows));
    return parts;
}

void clearPixels(QImage& image, QRect rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::memset(image.scanLine(y) + qsizetype(rect.left()) * 4, 0, std::size_t(rect.width()) * 4);
}

void copyPixels(const QImage& from, QImage& to, QPoint at)
{
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(to.scanLine(at.y() + y) + qsizetype(at.x()) * 4, from.constScanLine(y), std::size_t(from.width()) * 4);
}

// Paints the background and the shadow over it into the parts of the canvas
// where they stay visible. Each row is painted on its own, so bands of rows
// go in parallel, each through a painter on a view of the whole canvas: the
// same device coordinates and spans as one painter gives the same bytes.
// False when a painter cannot start.
bool paintVisibleBackground(QImage& canvas, const BackgroundGeometry& geometry, const BackgroundStyle& style,
    const QImage& source, const QImage& shadow, bool opaque)
{
    const QRect canvasRect(QPoint(0, 0), geometry.canvasSize);
    const QList<QRect> parts = visibleBackground(geometry, style.radius != 0 ? style.radius + 1 : 0);
    qint64 pixels = 0;
    for (const QRect& part : parts)
        pixels += qint64(part.width()) * part.height();
    const int bands = partsFor(pixels, 512 * 1024);
    // Made here: taking a canvas's pixels on several threads would race.
    QList<QImage> views;
    for (int band = 0; band < bands; ++band)
        views.append(imageView(canvas, canvasRect, QImage::Format_ARGB32_Premultiplied));
    std::atomic<bool> failed = false;
    runInParallel(bands, [&](int band) {
        const auto [top, end] = partRange(canvasRect.height(), band, bands);
        const QRect rows(0, top, canvasRect.width(), end - top);
        QImage& view = views[band];
        QPainter painter(&view);
        if (!painter.isActive()) {
            failed = true;
            return;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        for (const QRect& part : parts) {
            const QRect piece = part & rows;
            if (piece.isEmpty())
                continue;
            if (!opaque)
                clearPixels(view, piece);
            painter.setClipRect(piece);
            paintFill(painter, geometry.canvasSize, style, source);
            if (!shadow.isNull())
                painter.drawImage(QRectF(canvasRect), shadow);
        }
    });
    return !failed;
}

// The background as it stays visible around an opaque window: the canvas
// outside the window, the background under the window's rounded corners and
// the masks that round them. It depends only on the style, the geometry and
// the scale, so it is kept between renders; a background drawn from the fill
// source depends on the picture too and is not kept.
struct Surroundings {
    QList<QRect> areas; // outside the window, in canvas pixels
    QList<QImage> pixels;
    QList<CornerMask> masks;
    QList<QImage> under;
    bool opaque = false;

    qsizetype bytes() const
    {
        qsizetype total = 0;
        for (const QImage& image : pixels)
            total += image.sizeInBytes();
        for (const QImage& image : under)
            total += image.sizeInBytes();
        for (const CornerMask& corner : masks)
            total += corner.mask.sizeInBytes();
        return total;
    }
};

struct SurroundingsKey {
    BackgroundStyle style;
    QSize canvasSize;
    QRect frameRect;
    double scale = 1;

    bool operator==(const SurroundingsKey& other) const
    {
        return canvasSize == other.canvasSize && frameRect == other.frameRect
            && std::bit_cast<quint64>(scale) == std::bit_cast<quint64>(other.scale)
            && identicalBackground(style, other.style);
    }
};

struct KeptSurroundings {
    SurroundingsKey key;
    Surroundings surroundings;
};

size_t hashOf(const SurroundingsKey& key)
{
    QtPrivate::QHashCombine combine;
    size_t seed = 0;
    for (const int value : {key.style.kind, key.style.padding, key.style.inset, key.style.shadow, key.style.radius,
             key.canvasSize.width(), key.canvasSize.height(), key.frameRect.x(), key.frameRect.y(),
             key.frameRect.width(), key.frameRect.height()})
        seed = combine(seed, value);
    seed = combine(seed, key.style.color.rgba64().toArgb32());
    return combine(seed, std::bit_cast<quint64>(key.scale));
}

// About twenty 4K canvases' surroundings at the default padding (some 3 MB
// each) beside the small ones of the previews; surroundings over an eighth of
// it (a very wide padding around a large picture) are painted every time.
// Never destroyed: a render still running in a pool task at exit finds it.
RenderCache<KeptSurroundings>& keptSurroundings()
{
    static auto* const shared = new RenderCache<KeptSurroundings>(qsizetype(64) << 20);
    return *shared;
}

// What the window's drop shadow depends on: not the colours, the picture or
// the background's kind, so a new capture on the same background finds it.
struct ShadowKey {
    QSize canvasSize;
    QRect frameRect;
    int radius = 0;
    int shadow = 0;
    double scale = 1;

    bool operator==(const ShadowKey& other) const
    {
        return canvasSize == other.canvasSize && frameRect == other.frameRect && radius == other.radius
            && shadow == other.shadow && std::bit_cast<quint64>(scale) == std::bit_cast<quint64>(other.scale);
    }
};

struct KeptShadow {
    ShadowKey key;
    QImage shadow;
};

// Never destroyed: a render still running in a pool task at exit finds it.
RenderCache<KeptShadow>& keptShadows()
{
    // A shadow is up to 1024 pixels wide: some 4 MB.
    static auto* const shared = new RenderCache<KeptShadow>(qsizetype(32) << 20);
    return *shared;
}

// The window's drop shadow, made from the window filled black with its
// corners masked (which leaves window so) unless it is kept. Null on failure,
// with the message set.
QImage windowShadow(QImage& window, const BackgroundGeometry& geometry, const BackgroundStyle& style, double scale,
    const QList<CornerMask>& masks, QString* error)
{
    ShadowKey key {geometry.canvasSize, geometry.frameRect, style.radius, style.shadow, scale};
    QtPrivate::QHashCombine combine;
    size_t hash = combine(0, key.canvasSize.width());
    hash = combine(hash, key.canvasSize.height());
    hash = combine(hash, key.frameRect.x());
    hash = combine(hash, key.frameRect.width());
    hash = combine(hash, key.radius * 1024 + key.shadow);
    const auto matches = [&key](const KeptShadow& kept) { return kept.key == key; };
    if (const std::shared_ptr<const KeptShadow> kept = keptShadows().find(hash, matches))
        return kept->shadow;
    window.fill(Qt::black);
    if (!applyCornerMasks(window, QPoint(0, 0), masks)) {
        noMemoryForCorners(error);
        return {};
    }
    QImage shadow = shadowImage(window, geometry, style, scale, error);
    if (shadow.isNull())
        return {};
    auto made = std::make_shared<KeptShadow>(KeptShadow {std::move(key), shadow});
    const qsizetype bytes = shadow.sizeInBytes();
    const ShadowKey& keptKey = made->key;
    keptShadows().keep(hash, std::move(made), bytes, [&keptKey](const KeptShadow& old) { return old.key == keptKey; });
    return shadow;
}

// The canvas outside the window, in four disjoint parts.
QList<QRect> outsideWindow(const BackgroundGeometry& geometry)
{
    const QRect canvas(QPoint(0, 0), geometry.canvasSize);
    const QRect& frame = geometry.frameRect;
    const QList<QRect> parts {QRect(0, 0, canvas.width(), frame.top()),
        QRect(0, frame.bottom() + 1, canvas.width(), canvas.height() - frame.bottom() - 1),
        QRect(0, frame.top(), frame.left(), frame.height()),
        QRect(frame.right() + 1, frame.top(), canvas.width() - frame.right() - 1, frame.height())};
    QList<QRect> nonEmpty;
    for (const QRect& part : parts) {
        if (!part.isEmpty())
            nonEmpty.append(part);
    }
    return nonEmpty;
}

} // namespace

bool backgroundDrawnFromFill(const BackgroundStyle& style)
{
    return (style.kind == BackgroundImage || style.kind == BackgroundBlurred) && style.image.isNull();
}

bool canComposeAroundOpaquePicture(const BackgroundGeometry& geometry, const BackgroundStyle& style, double scale)
{
    const QRect& frame = geometry.frameRect;
    return style.enabled && !frame.isEmpty() && QRect(QPoint(0, 0), geometry.canvasSize).contains(frame)
        && (style.radius == 0 || 2 * (qint64(style.radius) + 1) <= std::min(frame.width(), frame.height()))
        && (style.shadow == 0 || shadowScale(geometry.canvasSize, style, scale).radius <= maxBlurRadius);
}

// The window is opaque outside its corners, so the background is painted only
// where it stays visible, before the picture is laid in; the shadow needs only
// the window's alpha, which an opaque stand-in in the window's place has. The
// background under the corners is kept aside, and the window's rounded
// corners are laid over it at the end. Each step blends every pixel exactly
// as the straight way does. What the background leaves visible is kept for
// the next render of the same style on the same geometry, which then only
// copies it.
QImage composeAroundOpaquePicture(const BackgroundGeometry& geometry, const BackgroundStyle& style, double scale,
    const OpaquePicture& picture, QString* error)
{
    clearError(error);
    const QSize canvasSize = geometry.canvasSize;
    const QRect canvasRect(QPoint(0, 0), canvasSize);
    const QRect& frame = geometry.frameRect;
    // The canvas is painted on only through views, so the image handed out
    // keeps no paint engine of the premultiplied format.
    QImage canvas = allocateImage(canvasSize, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return noMemoryForCanvas(error);
    QImage premultiplied = imageView(canvas, canvasRect, QImage::Format_ARGB32_Premultiplied);
    QImage window = imageView(canvas, frame, QImage::Format_ARGB32_Premultiplied);
    QImage view = imageView(canvas, geometry.imageRect, QImage::Format_ARGB32);

    const bool keepable = !backgroundDrawnFromFill(style);
    const SurroundingsKey key {keepable ? style : BackgroundStyle(), canvasSize, frame, scale};
    const size_t hash = hashOf(key);
    const auto sameKey = [&key](const KeptSurroundings& kept) { return kept.key == key; };
    const std::shared_ptr<const KeptSurroundings> kept = keepable ? keptSurroundings().find(hash, sameKey) : nullptr;

    // The background, with what stays visible of it kept aside; false with
    // the message set when it fails.
    Surroundings made;
    const auto paintBackground = [&] {
        const std::optional<QList<CornerMask>> masks = cornerMasks(geometry, style.radius);
        if (!masks) {
            noMemoryForCorners(error);
            return false;
        }
        made.masks = *masks;

        bool failed = false;
        const QImage source = backgroundSource(style, picture.fill, error, &failed);
        if (failed)
            return false;
        // The window is painted over below: by the picture, the inset and
        // the corners laid over the background.
        QImage shadow;
        if (style.shadow != 0) {
            shadow = windowShadow(window, geometry, style, scale, made.masks, error);
            if (shadow.isNull())
                return false;
        }

        made.opaque = opaqueFill(style, source);
        if (!paintVisibleBackground(canvas, geometry, style, source, shadow, made.opaque)) {
            noMemoryForCanvas(error);
            return false;
        }
        for (const CornerMask& corner : std::as_const(made.masks)) {
            made.under.append(premultiplied.copy(corner.area.translated(frame.topLeft())));
            if (made.under.last().isNull()) {
                noMemoryForCorners(error);
                return false;
            }
        }
        if (keepable)
            made.areas = outsideWindow(geometry);
        for (const QRect& area : std::as_const(made.areas)) {
            made.pixels.append(premultiplied.copy(area));
            if (made.pixels.last().isNull()) {
                noMemoryForCanvas(error);
                return false;
            }
        }
        return true;
    };

    bool painted = true;
    bool laid = true;
    if (kept) {
        // Only the copy of what stays visible is left of the background.
        const Surroundings& surroundings = kept->surroundings;
        for (qsizetype i = 0; i < surroundings.areas.size(); ++i)
            copyPixels(surroundings.pixels[i], premultiplied, surroundings.areas[i].topLeft());
        made.masks = surroundings.masks;
        made.under = surroundings.under;
        made.opaque = surroundings.opaque;
        layPicture(picture.picture, view);
        laid = !picture.paint || picture.paint(view);
    } else if (picture.paint) {
        // The picture is made on this thread in a buffer of its own while
        // the background is painted on another, where one is free.
        QImage buffer = allocateImage(geometry.imageRect.size(), QImage::Format_ARGB32);
        if (buffer.isNull())
            return noMemoryForCanvas(error);
        runInParallel(2, [&](int part) {
            if (part == 0) {
                layPicture(picture.picture, buffer);
                laid = picture.paint(buffer);
            } else {
                painted = paintBackground();
            }
        });
        if (painted && laid)
            laid = copyOpaquePixelsInBands(buffer, view);
    } else {
        painted = paintBackground();
        if (painted)
            layPicture(picture.picture, view);
    }
    if (!painted)
        return {};
    if (!laid)
        return noMemoryForCanvas(error);
    if (!kept && keepable) {
        auto entry = std::make_shared<const KeptSurroundings>(KeptSurroundings {key, made});
        const qsizetype bytes = entry->surroundings.bytes();
        keptSurroundings().keep(hash, std::move(entry), bytes, sameKey);
    }

    if (style.inset != 0) {
        const QColor colour = edgeColor(picture.fill.isNull() ? view : picture.fill);
        const int w = frame.width();
        const int h = frame.height();
        const int i = style.inset;
        for (const QRect& band : {QRect(0, 0, w, i), QRect(0, h - i, w, i), QRect(0, i, i, h - 2 * i), QRect(w - i, i, i, h - 2 * i)})
            imageView(window, band, QImage::Format_ARGB32_Premultiplied).fill(colour);
    }

    QList<QImage> under = made.under;
    for (qsizetype i = 0; i < made.masks.size(); ++i) {
        const QRect area = made.masks[i].area.translated(frame.topLeft());
        QImage corner = premultiplied.copy(area);
        if (corner.isNull() || !applyCornerMasks(corner, made.masks[i].area.topLeft(), {made.masks[i]}))
            return noMemoryForCorners(error);
        {
            QPainter painter(&under[i]);
            painter.drawImage(0, 0, corner);
        }
        copyPixels(under[i], premultiplied, area.topLeft());
    }

    premultiplied = QImage();
    window = QImage();
    view = QImage();
    canvas.setDevicePixelRatio(1);
    if (made.opaque && canvas.reinterpretAsFormat(QImage::Format_ARGB32))
        return canvas;
    return std::move(canvas).convertToFormat(QImage::Format_ARGB32);
}

QImage renderBackground(const QImage& image, const BackgroundStyle& style, QString* error, double scale,
    const QImage& fillSource)
{
    return renderBackground(image, style, error, scale, fillSource, RenderRoute::Shortcuts);
}

QImage renderBackground(const QImage& image, const BackgroundStyle& style, QString* error, double scale,
    const QImage& fillSource, RenderRoute route)
{
    clearError(error);
    if (!std::isfinite(scale) || scale <= 0 || scale > 1) {
        fail(error, QObject::tr("Ungültiger Maßstab für die Hintergrundvorschau."));
        return {};
    }
    const BackgroundGeometry geometry = backgroundGeometry(image.size(), style, error);
    if (geometry.canvasSize.isEmpty())
        return {};
    if (!style.enabled)
        return image;

    const QImage picture = withUnitRatio(image);
    const QImage fill = fillSource.isNull() ? picture : withUnitRatio(fillSource);
    const bool copied = picture.format() == QImage::Format_RGB32 || isArgb32(picture.format());
    if (route == RenderRoute::Shortcuts && copied && canComposeAroundOpaquePicture(geometry, style, scale)
        && isOpaque(picture)) {
        return composeAroundOpaquePicture(geometry, style, scale, OpaquePicture {picture, {}, fill}, error);
    }
    return composeStraight(picture, fill, geometry, style, scale, error);
}

QColor edgeColor(const QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    quint64 sumA = 0, sumR = 0, sumG = 0, sumB = 0;
    const auto sample = [&](int x, int y) {
        // pixelColor, unlike pixel, gives straight colour for premultiplied formats too.
        const QColor pixel = image.pixelColor(x, y);
        const quint64 alpha = quint64(pixel.alpha());
        sumA += alpha;
        sumR += alpha * quint64(pixel.red());
        sumG += alpha * quint64(pixel.green());
        sumB += alpha * quint64(pixel.blue());
    };
    const int stepX = std::max(1, width / 128);
    for (int x = 0; x < width; x += stepX) {
        sample(x, 0);
        sample(x, height - 1);
    }
    const int stepY = std::max(1, height / 128);
    for (int y = 0; y < height; y += stepY) {
        sample(0, y);
        sample(width - 1, y);
    }
    if (sumA == 0)
        return QColor(Qt::white);
    return QColor(int(sumR / sumA), int(sumG / sumA), int(sumB / sumA));
}

} // namespace orvanthelix
