#include "document/BackgroundRenderer.h"

#include "document/BackgroundGeometry.h"
#include "document/ImageBudget.h"
#include "document/ImageFilters.h"

#include <QLinearGradient>
#include <QObject>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

constexpr int blurredBackgroundSide = 160;
constexpr int blurredBackgroundRadius = 5;
constexpr int shadowSide = 1024;

QImage fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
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

// The picture in its frame, premultiplied. Without an inset the frame is the
// picture, and converting it gives exactly the pixels that painting it onto a
// transparent window would, in one pass.
QImage framedPicture(const QImage& picture, const QImage& fill, int inset, QSize frameSize)
{
    if (inset == 0
        && (picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied))
        return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage window(frameSize, QImage::Format_ARGB32_Premultiplied);
    if (window.isNull())
        return {};
    window.fill(inset != 0 ? edgeColor(fill) : QColor(Qt::transparent));
    QPainter painter(&window);
    painter.drawImage(QRect(QPoint(inset, inset), picture.size()), picture);
    return window;
}

// Cuts the window to its rounded outline. The outline covers every pixel
// outside the corner squares fully, so only those squares are masked, unless
// they meet. False when memory runs out.
bool roundCorners(QImage& window, const BackgroundGeometry& geometry, int radius)
{
    const QPainterPath outline = roundedRectPath(geometry, radius);
    const QSize size = window.size();
    const int side = radius + 1;
    QList<QRect> areas;
    if (2 * qint64(side) <= std::min(size.width(), size.height())) {
        areas = {QRect(0, 0, side, side), QRect(size.width() - side, 0, side, side),
            QRect(0, size.height() - side, side, side), QRect(size.width() - side, size.height() - side, side, side)};
    } else {
        areas = {window.rect()};
    }
    QPainter target(&window);
    if (!target.isActive())
        return false;
    target.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    for (const QRect& area : std::as_const(areas)) {
        QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
        if (mask.isNull())
            return false;
        mask.fill(Qt::transparent);
        {
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.translate(-area.topLeft());
            painter.drawPath(outline);
        }
        target.drawImage(area.topLeft(), mask);
    }
    return true;
}

} // namespace

QImage renderBackground(const QImage& image, const BackgroundStyle& style, QString* error, double scale,
    const QImage& fillSource)
{
    if (error)
        error->clear();
    if (!std::isfinite(scale) || scale <= 0 || scale > 1)
        return fail(error, QObject::tr("Ungültiger Maßstab für die Hintergrundvorschau."));
    const BackgroundGeometry geometry = backgroundGeometry(image.size(), style, error);
    if (geometry.canvasSize.isEmpty())
        return {};
    if (!style.enabled)
        return image;

    const QImage picture = withUnitRatio(image);
    const QImage fill = fillSource.isNull() ? picture : withUnitRatio(fillSource);
    const QSize canvasSize = geometry.canvasSize;
    const QRect canvasRect(QPoint(0, 0), canvasSize);
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    QImage window = framedPicture(picture, fill, style.inset, geometry.frameRect.size());
    if (canvas.isNull() || window.isNull())
        return fail(error, QObject::tr("Nicht genügend Speicher für den Hintergrund."));

    canvas.fill(Qt::transparent);
    if (style.radius != 0 && !roundCorners(window, geometry, style.radius))
        return fail(error, QObject::tr("Nicht genügend Speicher für die Fensterrundung."));

    QImage source;
    if (style.kind == BackgroundImage || style.kind == BackgroundBlurred) {
        source = style.image.isNull() ? fill : withUnitRatio(style.image);
        if (!source.isNull() && style.kind == BackgroundBlurred) {
            const QImage reduced = source.scaled(fittedSize(source.size(), blurredBackgroundSide),
                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            source = boxBlur(reduced, blurredBackgroundRadius);
        }
        if (source.isNull())
            return fail(error, QObject::tr("Das Hintergrundbild konnte nicht gerendert werden."));
    }

    QImage shadow;
    if (style.shadow != 0) {
        // A reduced silhouette, blurred and stretched: constant cost at any canvas size.
        const QSize shadowSize = fittedSize(canvasSize, shadowSide);
        const double sx = double(shadowSize.width()) / canvasSize.width();
        const double sy = double(shadowSize.height()) / canvasSize.height();
        QImage silhouette(shadowSize, QImage::Format_ARGB32_Premultiplied);
        if (silhouette.isNull())
            return fail(error, QObject::tr("Nicht genügend Speicher für den Schatten."));
        silhouette.fill(Qt::transparent);
        {
            QPainter painter(&silhouette);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.scale(sx, sy);
            const int drop = int(std::lround((style.shadow / 8 + 8) * scale));
            painter.drawImage(QRectF(geometry.frameRect.translated(0, drop)), window);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(canvasRect, QColor(0, 0, 0, int(std::lround(style.shadow * 1.8))));
        }
        const int radius = std::max(1, int(std::lround((0.25 * style.shadow + 6) * std::max(sx, sy) * scale)));
        shadow = blurAlpha(silhouette, radius);
        if (shadow.isNull())
            return fail(error, QObject::tr("Der Schatten konnte nicht gerendert werden."));
    }

    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        paintFill(painter, canvasSize, style, source);
        if (!shadow.isNull())
            painter.drawImage(QRectF(canvasRect), shadow);
        painter.drawImage(geometry.frameRect.topLeft(), window);
    }
    canvas.setDevicePixelRatio(1);
    return std::move(canvas).convertToFormat(QImage::Format_ARGB32);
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
