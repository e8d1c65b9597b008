/*
 * Draws a webcam frame into an output frame, in two layers. compositeWebcam converts the base to a
 * copy it can paint on, fills the border shape and leaves the rest to drawWebcamPicture, which
 * paints over the border's inner part. That function turns the normalised crop into pixels, trims
 * it to the target's shape and draws it over black, so an empty crop still gives a black shape.
 */
#include "video/model/VideoWebcamPicture.h"

#include <QBrush>
#include <QPainter>
#include <QTransform>

namespace orvanthelix {

QImage compositeWebcam(const QImage& base, const QImage& webcamFrame, const VideoWebcamStyle& style,
    const QRectF& picture, const QRectF& outer)
{
    QImage composed = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (composed.isNull())
        return {};
    // Set before the painter begins, so that its coordinates are image pixels.
    composed.setDevicePixelRatio(1);
    QPainter painter(&composed);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Fullscreen wins over the circle shape.
    const bool circle = style.shape == WebcamCircle && !style.fullscreen;
    // The border is a filled shape rather than a stroke; what stays visible is the part of outer
    // that picture does not cover.
    if (style.borderWidth > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.borderColor);
        if (circle)
            painter.drawEllipse(outer);
        else
            painter.drawRect(outer);
    }
    drawWebcamPicture(&painter, webcamFrame, style.crop, picture, circle);
    painter.end();
    return composed;
}

void drawWebcamPicture(QPainter* painter, const QImage& image, const QRectF& crop, const QRectF& target, bool circle)
{
    // This also keeps the height from being zero in the aspect division below.
    if (target.isEmpty())
        return;
    QRectF source(crop.x() * image.width(), crop.y() * image.height(), crop.width() * image.width(),
        crop.height() * image.height());
    if (!source.isEmpty()) {
        // Cut the crop to the target's aspect ratio around its centre.
        const QPointF centre = source.center();
        const double aspect = target.width() / target.height();
        // For a 1280 x 720 source and a square target, 1 < 1.78, so the width becomes 720.
        // setWidth keeps the left edge, hence the move back to the centre, which puts x at 280.
        if (aspect < source.width() / source.height())
            source.setWidth(source.height() * aspect);
        else
            source.setHeight(source.width() / aspect);
        source.moveCenter(centre);
    }
    painter->save();
    painter->setPen(Qt::NoPen);
    if (!circle) {
        painter->fillRect(target, Qt::black);
        if (!source.isEmpty())
            painter->drawImage(target, image, source);
        painter->restore();
        return;
    }
    painter->setBrush(Qt::black);
    painter->drawEllipse(target);
    if (!source.isEmpty()) {
        // An ellipse cannot be filled by drawImage, so the image becomes a texture brush. The
        // transform steps apply last to first: with source (280, 0, 720, 720) and target (100, 50,
        // 360, 360), pixel (280, 0) goes to (0, 0), is scaled by 0.5 and lands on (100, 50).
        QBrush picture(image);
        QTransform mapping;
        mapping.translate(target.x(), target.y());
        mapping.scale(target.width() / source.width(), target.height() / source.height());
        mapping.translate(-source.x(), -source.y());
        picture.setTransform(mapping);
        painter->setBrush(picture);
        painter->drawEllipse(target);
    }
    painter->restore();
}

} // namespace orvanthelix
