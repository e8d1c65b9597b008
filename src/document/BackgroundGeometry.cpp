/*
 * Computes where a picture and its window lie on a background canvas, and the outline that rounds
 * the window. The canvas grows from the picture by inset and padding, then to the aspect ratio,
 * and is held against the image limits before the window is placed by alignment and offset. The
 * outline depends on that placement, because a corner at the canvas edge stays square.
 */
#include "document/BackgroundGeometry.h"

#include "document/BackgroundValidation.h"
#include "document/ImageBudget.h"
#include "foundation/ErrorText.h"

#include <QCoreApplication>

#include <algorithm>
#include <numeric>

namespace orvanthelix {
namespace {

qint64 ceilDivide(qint64 numerator, qint64 denominator)
{
    return (numerator + denominator - 1) / denominator;
}

// The far flag wins over the centre flag, and with neither the result is the near edge. An odd
// spare pixel goes to the far side: 5 centred gives 2.
qint64 placed(qint64 spare, int alignment, int far, int centre)
{
    if (alignment & far)
        return spare;
    if (alignment & centre)
        return spare / 2;
    return 0;
}

} // namespace

BackgroundGeometry backgroundGeometry(QSize imageSize, const BackgroundStyle& style, QString* error)
{
    if (!validateBackgroundStyle(style, error) || !fitsPixelBudget(imageSize)) {
        // A message that is already there is kept; the general one only fills an empty string.
        if (error && error->isEmpty())
            *error = QCoreApplication::translate("QObject", "Die Bildgröße für den Hintergrund ist ungültig.");
        return {};
    }
    if (!style.enabled)
        return {imageSize, QRect(QPoint(0, 0), imageSize), QRect(QPoint(0, 0), imageSize)};

    const QSize frame = imageSize + QSize(2 * style.inset, 2 * style.inset);
    qint64 width = qint64(frame.width()) + 2 * qint64(style.padding);
    qint64 height = qint64(frame.height()) + 2 * qint64(style.padding);
    if (style.aspectRatio.isValid()) {
        // Reducing the ratio first allows the smallest canvas with exactly this ratio. For 1000 x
        // 700 at 16:9 the factors are 63 and 78; the larger gives 1248 x 702.
        const int divisor = std::gcd(style.aspectRatio.width(), style.aspectRatio.height());
        const qint64 ratioWidth = style.aspectRatio.width() / divisor;
        const qint64 ratioHeight = style.aspectRatio.height() / divisor;
        const qint64 factor = std::max(ceilDivide(width, ratioWidth), ceilDivide(height, ratioHeight));
        width = ratioWidth * factor;
        height = ratioHeight * factor;
    }
    // The sums are 64 bits wide up to here, and the casts to int below rely on this test.
    if (width > maxImageSide || height > maxImageSide || width * height > maxImagePixels) {
        fail(error, QCoreApplication::translate("QObject",
            "Der Hintergrund überschreitet die Bildgrenzen (64 Millionen Pixel). Abstand oder Seitenverhältnis verkleinern."));
        return {};
    }

    // The spare room includes the padding of both sides, so a window aligned left or right lies
    // flush with the canvas edge unless an offset moves it.
    const qint64 dx = placed(width - frame.width(), style.alignment, Qt::AlignRight, Qt::AlignHCenter);
    const qint64 dy = placed(height - frame.height(), style.alignment, Qt::AlignBottom, Qt::AlignVCenter);
    BackgroundGeometry geometry;
    geometry.canvasSize = QSize(int(width), int(height));
    geometry.frameRect = QRect(QPoint(int(dx) + style.offsetX, int(dy) + style.offsetY), frame);
    geometry.imageRect = QRect(geometry.frameRect.topLeft() + QPoint(style.inset, style.inset), imageSize);
    return geometry;
}

QPainterPath roundedRectPath(const BackgroundGeometry& geometry, double radius)
{
    const QRect& frame = geometry.frameRect;
    const double width = frame.width();
    const double height = frame.height();
    // At half the shorter side neighbouring arcs just meet: a 100 x 40 window cuts a radius of 30
    // to 20.
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2);

    const bool insideLeft = frame.x() > 0;
    const bool insideTop = frame.y() > 0;
    const bool insideRight = qint64(frame.x()) + frame.width() < geometry.canvasSize.width();
    const bool insideBottom = qint64(frame.y()) + frame.height() < geometry.canvasSize.height();
    const double topLeft = insideLeft && insideTop ? r : 0;
    const double topRight = insideRight && insideTop ? r : 0;
    const double bottomRight = insideRight && insideBottom ? r : 0;
    const double bottomLeft = insideLeft && insideBottom ? r : 0;

    QPainterPath path;
    // Runs clockwise from the end of the top left corner. Qt counts angles anticlockwise, hence
    // the sweeps of -90; a square corner needs no arc, as its two lines meet there.
    path.moveTo(topLeft, 0);
    path.lineTo(width - topRight, 0);
    if (topRight > 0)
        path.arcTo(QRectF(width - 2 * topRight, 0, 2 * topRight, 2 * topRight), 90, -90);
    path.lineTo(width, height - bottomRight);
    if (bottomRight > 0)
        path.arcTo(QRectF(width - 2 * bottomRight, height - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight), 0, -90);
    path.lineTo(bottomLeft, height);
    if (bottomLeft > 0)
        path.arcTo(QRectF(0, height - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
    path.lineTo(0, topLeft);
    if (topLeft > 0)
        path.arcTo(QRectF(0, 0, 2 * topLeft, 2 * topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace orvanthelix
