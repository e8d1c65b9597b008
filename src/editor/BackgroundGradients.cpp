/*
 * Supplies a fixed table of three-colour gradients and draws a tile icon for any three colours.
 * The tile is painted in logical coordinates onto a pixmap sized for the device pixel ratio. Its
 * fill comes from renderBackground, run on a single transparent pixel, and is clipped to a rounded
 * outline that is then stroked as the border.
 */
#include "editor/BackgroundGradients.h"

#include "document/BackgroundRenderer.h"
#include "document/BackgroundStyle.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace orvanthelix {

// The macro only marks each name for translation and leaves the source text in place, so whoever
// displays it must translate it with the same context string. The colours are plain RGB values and
// come out opaque.
QList<GradientSwatch> backgroundGradients()
{
    return {
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Abendlicht"), QColor(0x667eea), QColor(0xee7aa8), QColor(0xffd29b)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Ozean"), QColor(0x153b80), QColor(0x148baf), QColor(0x7fe5cc)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Lavendel"), QColor(0x443889), QColor(0xa47de2), QColor(0xedc4f1)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Morgenrot"), QColor(0xf04b66), QColor(0xff9d62), QColor(0xffe3a1)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Nordlicht"), QColor(0x153a55), QColor(0x319c8a), QColor(0xb0edb3)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Pfirsich"), QColor(0xf9c2a0), QColor(0xf4d0d9), QColor(0xdcd0f9)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Mitternacht"), QColor(0x131b37), QColor(0x32397e), QColor(0x9861a7)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Eisblau"), QColor(0x5a96dc), QColor(0x9edbe8), QColor(0xe0f2f8)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Sand"), QColor(0xb8997b), QColor(0xe3c9a5), QColor(0xf6e9d8)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Wald"), QColor(0x193f37), QColor(0x478d60), QColor(0xb2ce83)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Beere"), QColor(0x572d72), QColor(0xbd4c91), QColor(0xef96ad)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Graphit"), QColor(0x293340), QColor(0x637180), QColor(0xb2bdc9)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Sonnenaufgang"), QColor(0xff5f9e), QColor(0xff9368), QColor(0xffe6a7)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Polarlicht"), QColor(0x5b34b2), QColor(0x17a9c2), QColor(0xc6f5cf)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Lagune"), QColor(0x065f86), QColor(0x32c4b7), QColor(0xd4f4cc)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Flieder"), QColor(0xa88bf5), QColor(0xe9b9f1), QColor(0xfce1e4)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Koralle"), QColor(0xf35c79), QColor(0xf7ac8a), QColor(0xfce7bc)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Smaragd"), QColor(0x064e59), QColor(0x279c85), QColor(0xc0e9ab)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Dämmerung"), QColor(0x252a68), QColor(0x8659af), QColor(0xf0a7bb)},
        {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Regenbogen"), QColor(0x6557de), QColor(0xf576b8), QColor(0xffd783)},
    };
}

QIcon backgroundTileIcon(const QColor& color, const QColor& color2, const QColor& color3, QSize size, qreal ratio)
{
    const qreal width = size.width();
    const qreal height = size.height();
    // A tile of 48 by 38 at ratio 1.5 becomes 72 by 57 device pixels. The minimum of 1 keeps the
    // pixmap from being null, which the painter could not draw on.
    QPixmap pixmap(std::max(qRound(width * ratio), 1), std::max(qRound(height * ratio), 1));
    // Set before the painter is created, so that all coordinates below are logical ones.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content; clearing it keeps the corners outside the rounded
    // outline transparent.
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The one-unit margin leaves room for the outer half of the border and its antialiasing.
    const QRectF tile = QRectF(0, 0, width, height).adjusted(1, 1, -1, -1);
    // A fifth of the shorter side, at most 10: a side of 30 gives 6, a side of 80 gives 10.
    const qreal corner = std::min(std::min(width, height) / 5, 10.0);
    QPainterPath outline;
    outline.addRoundedRect(tile, corner, corner);
    painter.setClipPath(outline);

    // The renderer itself draws the sample, so the tile looks like the result.
    QImage transparentCapture(1, 1, QImage::Format_ARGB32);
    transparentCapture.fill(Qt::transparent);
    BackgroundStyle style;
    style.enabled = true;
    style.kind = BackgroundGradient;
    style.color = color;
    style.color2 = color2;
    style.color3 = color3;
    style.padding = 32;
    // Set explicitly so that the tile does not depend on the defaults of BackgroundStyle.
    style.inset = 0;
    style.shadow = 0;
    style.radius = 0;
    // Only square tiles use 1:1. The sample is drawn over the full tile whatever its own shape, so
    // a tile of 60 by 40 stretches it.
    style.aspectRatio = width == height ? QSize(1, 1) : QSize(5, 4);
    const QImage sample = renderBackground(transparentCapture, style);
    // Without a sample the tile still gets its border.
    if (!sample.isNull())
        painter.drawImage(QRectF(0, 0, width, height), sample);

    // With the clip still active, the outer half of the border would be cut off.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(128, 128, 128, 80), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.end();

    QIcon icon;
    // Without a pixmap of its own, the disabled mode would get a greyed version generated from the
    // normal one.
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
        for (const QIcon::State state : {QIcon::Off, QIcon::On})
            icon.addPixmap(pixmap, mode, state);
    return icon;
}

} // namespace orvanthelix
