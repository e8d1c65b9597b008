/*
 * Draws the panel's icons as vector shapes in a single colour, so no image files are needed.
 * panelIcon() prepares a transparent pixmap and a painter with a round pen 2 wide and no brush,
 * then one switch case draws the shape. Coordinates are on a grid of 32 by 32, whatever the pixel
 * size. The helpers may leave pen, brush or transform changed, because each call uses its own
 * painter and draws one icon.
 */
#include "capture/CapturePanelIcons.h"

#include <QPainter>
#include <QPainterPath>

#include <iterator>

namespace orvanthelix {
namespace {

// The pixmap has 32 * 3 = 96 pixels a side but counts as 32 wide, which keeps the lines sharp on
// scaled displays.
constexpr int kLogicalSide = 32;
constexpr int kScale = 3;

// Saves and restores the painter because it drops the pen: with the outline kept, the dot would
// grow by half the pen width.
void dot(QPainter& painter, const QPointF& centre, double radius, const QColor& color)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

// Drawn upright and turned by 45 degrees about the centre (16, 16). The tip at (16, 28) ends up
// near (7.5, 24.5), at the lower left.
void drawPipette(QPainter& painter, const QColor& color)
{
    painter.translate(16, 16);
    painter.rotate(45);
    painter.translate(-16, -16);
    QPainterPath bulb;
    bulb.moveTo(12.5, 11);
    bulb.lineTo(12.5, 6);
    bulb.cubicTo(12.5, 1.5, 19.5, 1.5, 19.5, 6);
    bulb.lineTo(19.5, 11);
    bulb.closeSubpath();
    painter.setBrush(color);
    painter.drawPath(bulb);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(11, 11.5), QPointF(21, 11.5));
    QPainterPath tube;
    tube.moveTo(13.5, 12);
    tube.lineTo(13.5, 23);
    tube.lineTo(16, 28);
    tube.lineTo(18.5, 23);
    tube.lineTo(18.5, 12);
    painter.drawPath(tube);
}

void drawGamepad(QPainter& painter, const QColor& color)
{
    QPainterPath body;
    body.moveTo(8, 9);
    body.cubicTo(3, 9, 1, 24, 4, 26);
    body.cubicTo(7, 28, 10, 22, 12, 22);
    body.lineTo(20, 22);
    body.cubicTo(22, 22, 25, 28, 28, 26);
    body.cubicTo(31, 24, 29, 9, 24, 9);
    body.closeSubpath();
    painter.drawPath(body);
    painter.drawLine(QPointF(7, 15), QPointF(13, 15));
    painter.drawLine(QPointF(10, 12), QPointF(10, 18));
    // Set after the body is drawn, so the body stays an outline. The pen is still on, so each
    // button of radius 0.8 appears with a radius of 1.8.
    painter.setBrush(color);
    for (const QPointF& button : {QPointF(23, 13), QPointF(26, 16), QPointF(20, 16), QPointF(23, 19)})
        painter.drawEllipse(button, 0.8, 0.8);
}

} // namespace

QPixmap panelIcon(PanelIcon icon, const QColor& color)
{
    QPixmap pixmap(kLogicalSide * kScale, kLogicalSide * kScale);
    // Must come before the painter is created, so that the painter works in the 32-unit grid.
    pixmap.setDevicePixelRatio(kScale);
    // A new pixmap has undefined content, so it has to be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (icon) {
    case PanelIcon::Grip:
        for (const double x : {11.0, 21.0}) {
            for (const double y : {8.0, 16.0, 24.0})
                dot(painter, QPointF(x, y), 1.8, color);
        }
        break;
    case PanelIcon::VerticalDots:
        for (const double y : {8.0, 16.0, 24.0})
            dot(painter, QPointF(16, y), 1.8, color);
        break;
    case PanelIcon::Camera:
        painter.drawRoundedRect(QRectF(3, 9, 26, 18), 3, 3);
        painter.drawEllipse(QPointF(16, 18), 5, 5);
        painter.drawLine(QPointF(9, 9), QPointF(12, 5));
        painter.drawLine(QPointF(12, 5), QPointF(21, 5));
        painter.drawLine(QPointF(21, 5), QPointF(24, 9));
        break;
    case PanelIcon::Editor: {
        // A square open at its top right, and a pencil across that corner.
        painter.drawLine(QPointF(4, 4), QPointF(21, 4));
        painter.drawLine(QPointF(4, 4), QPointF(4, 28));
        painter.drawLine(QPointF(4, 28), QPointF(28, 28));
        painter.drawLine(QPointF(28, 28), QPointF(28, 14));
        // The first point is the pencil's tip; drawPolygon() closes the shape back to it.
        const QPointF pencil[] = {{10, 22}, {12, 16}, {25, 3}, {29, 7}, {16, 20}};
        painter.drawPolygon(pencil, int(std::size(pencil)));
        break;
    }
    case PanelIcon::Pipette:
        drawPipette(painter, color);
        break;
    case PanelIcon::MeasuringFrame:
        painter.setPen(QPen(color, 2, Qt::DashLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(QRectF(4, 6, 24, 20));
        break;
    case PanelIcon::TextFrame: {
        // Corner brackets, 5 long, and a letter T inside.
        const QPointF corners[] = {{4, 5}, {28, 5}, {4, 27}, {28, 27}};
        for (const QPointF& corner : corners) {
            // The arms point inwards from whichever side of the centre the corner is on: (28, 5)
            // gives -5 and 5, so lines to (23, 5) and (28, 10).
            const double dx = corner.x() < 16 ? 5 : -5;
            const double dy = corner.y() < 16 ? 5 : -5;
            painter.drawLine(corner, corner + QPointF(dx, 0));
            painter.drawLine(corner, corner + QPointF(0, dy));
        }
        painter.drawLine(QPointF(10, 11), QPointF(22, 11));
        painter.drawLine(QPointF(16, 11), QPointF(16, 23));
        break;
    }
    case PanelIcon::Gamepad:
        drawGamepad(painter, color);
        break;
    }
    // Painting is finished before the pixmap is returned, since a pixmap should not be handed on
    // with a painter still active on it.
    painter.end();
    return pixmap;
}

} // namespace orvanthelix
