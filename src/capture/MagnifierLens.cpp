/*
 * Builds the magnifier image by stacking fixed layers around a changing zoom picture. render first
 * calls prepare, which takes layers for the same side and pixel ratio from the object itself, then
 * from one static set, and calls drawLayers only when neither fits. It then copies the back layer,
 * scales the zoom by hand through the circle's mask and lays the front layer on top. The layers
 * share one size and pixel ratio, so a row or column index means the same pixel in each of them.
 */
#include "capture/MagnifierLens.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

const QColor kAccent(0xFE, 0xA4, 0x2E);
const QColor kRing(0, 0, 0, 170);
const QColor kGround(24, 29, 36);
const QColor kGrid(0, 0, 0, 70);
constexpr int kGridCells = 17;

QImage blankLayer(const QSize& size, double ratio)
{
    // A new QImage holds undefined pixels until fill runs. The ratio is set before a painter
    // opens, so painters work in logical units.
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    return layer;
}

} // namespace

MagnifierLens::Layers MagnifierLens::drawLayers(double side, double devicePixelRatio)
{
    Layers layers{side, devicePixelRatio, {}, {}, {}};
    const QRectF m(kReach, kReach, side, side);
    const QSize size = (QSizeF(side + 2 * kReach, side + 2 * kReach) * devicePixelRatio).toSize();

    layers.back = blankLayer(size, devicePixelRatio);
    QPainter back(&layers.back);
    back.setRenderHint(QPainter::Antialiasing, true);
    back.setPen(QPen(kRing, 7, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    back.setBrush(kGround);
    back.drawEllipse(m);
    back.end();

    QPainterPath circle;
    circle.addEllipse(m);
    layers.mask = blankLayer(size, devicePixelRatio);
    QPainter mask(&layers.mask);
    mask.setRenderHint(QPainter::Antialiasing, true);
    mask.fillPath(circle, Qt::white);
    mask.end();

    layers.front = blankLayer(size, devicePixelRatio);
    QPainter front(&layers.front);
    // The grid and cross are cut to the circle. The clip is lifted before the white ring, which
    // would otherwise lose the half of its pen outside the circle.
    front.setClipPath(circle);
    front.setPen(QPen(kGrid, 1));
    for (int i = 1; i < kGridCells; ++i) {
        const double x = m.left() + m.width() * i / kGridCells;
        const double y = m.top() + m.height() * i / kGridCells;
        front.drawLine(QPointF(x, m.top()), QPointF(x, m.bottom()));
        front.drawLine(QPointF(m.left(), y), QPointF(m.right(), y));
    }
    front.setPen(QPen(kAccent, 1));
    front.drawLine(QPointF(m.left(), m.center().y()), QPointF(m.right(), m.center().y()));
    front.drawLine(QPointF(m.center().x(), m.top()), QPointF(m.center().x(), m.bottom()));
    front.setClipping(false);
    front.setRenderHint(QPainter::Antialiasing, true);
    front.setPen(QPen(Qt::white, 2));
    front.setBrush(Qt::NoBrush);
    front.drawEllipse(m);
    front.end();
    return layers;
}

void MagnifierLens::prepare(double side, double devicePixelRatio)
{
    // The null test rejects a default Layers, whose side and ratio of 0 would match a request for
    // 0 and 0.
    const auto fits = [&](const Layers& layers) {
        return layers.side == side && layers.ratio == devicePixelRatio && !layers.back.isNull();
    };
    if (fits(m_layers))
        return;
    // The layers last drawn, for whichever surface needs the same again (the
    // painting runs on the user-interface thread only).
    static Layers shared;
    if (!fits(shared))
        shared = drawLayers(side, devicePixelRatio);
    m_layers = shared;
}

QImage MagnifierLens::render(double side, double devicePixelRatio, const QImage& zoom)
{
    prepare(side, devicePixelRatio);
    QImage lens = m_layers.back.copy();
    if (!zoom.isNull()) {
        // Each zoom pixel as a block over the square, kept to the circle.
        const QImage pixels = zoom.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage blocks = blankLayer(lens.size(), devicePixelRatio);
        const double origin = kReach * devicePixelRatio;
        const double extent = side * devicePixelRatio;
        const int first = int(std::floor(origin));
        const int last = std::min(blocks.width(), int(std::ceil(origin + extent)));
        for (int y = first; y < last; ++y) {
            // Samples at the pixel's centre: at side 136 and ratio 1 the origin is 5 and a block
            // is 8 pixels, so y = 12 gives 7.5 * 17 / 136, cut to 0, and y = 13 gives 1.
            const int sy = std::clamp(int((y + 0.5 - origin) * pixels.height() / extent), 0, pixels.height() - 1);
            const auto* source = reinterpret_cast<const QRgb*>(pixels.constScanLine(sy));
            const auto* cover = reinterpret_cast<const QRgb*>(m_layers.mask.constScanLine(y));
            auto* target = reinterpret_cast<QRgb*>(blocks.scanLine(y));
            for (int x = first; x < last; ++x) {
                const int sx = std::clamp(int((x + 0.5 - origin) * pixels.width() / extent), 0, pixels.width() - 1);
                // The pixels are premultiplied, so colour and alpha are all scaled by the
                // coverage: red 200 at coverage 128 becomes 100.
                const int alpha = qAlpha(cover[x]);
                const QRgb pixel = source[sx];
                target[x] = qRgba(qRed(pixel) * alpha / 255, qGreen(pixel) * alpha / 255, qBlue(pixel) * alpha / 255,
                                  qAlpha(pixel) * alpha / 255);
            }
        }
        QPainter painter(&lens);
        painter.drawImage(QPointF(0, 0), blocks);
        painter.end();
    }
    QPainter painter(&lens);
    painter.drawImage(QPointF(0, 0), m_layers.front);
    painter.end();
    return lens;
}

} // namespace orvanthelix
