/*
 * Turns a kind number into an icon by stroking the same vector shapes afresh at each size instead
 * of scaling one bitmap. confirmationIcon sets up the pixmap, scale, pen and empty brush; drawKind
 * then issues shapes in grid units and relies on that state, so closed shapes stay outlines.
 */
#include "capture/ConfirmationIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace orvanthelix {
namespace {

void drawKind(QPainter& painter, int kind)
{
    // The enum's underlying type is int, so any number may be cast; one without a case falls past
    // the switch to the cross, as Cancel does.
    switch (ConfirmationIconKind(kind)) {
    case ConfirmationIconKind::Editor: {
        const QPolygonF camera{{3, 7}, {7, 7}, {9, 4}, {15, 4}, {17, 7}, {21, 7}, {21, 20}, {3, 20}};
        painter.drawPolygon(camera);
        painter.drawEllipse(QPointF(12, 13), 4, 4);
        painter.drawPoint(QPointF(18, 10));
        return;
    }
    case ConfirmationIconKind::Clipboard: {
        painter.drawRoundedRect(QRectF(8, 7, 12, 14), 1.5, 1.5);
        const QPolygonF back{{5, 16}, {4, 16}, {4, 3}, {15, 3}, {15, 4}};
        painter.drawPolyline(back);
        return;
    }
    case ConfirmationIconKind::ManualScroll: {
        painter.drawRoundedRect(QRectF(4, 2, 16, 20), 2, 2);
        painter.drawLine(QPointF(12, 6), QPointF(12, 17));
        const QPolygonF arrow{{8, 13}, {12, 17}, {16, 13}};
        painter.drawPolyline(arrow);
        return;
    }
    case ConfirmationIconKind::Video: {
        painter.drawRoundedRect(QRectF(2, 6, 13, 13), 2, 2);
        const QPolygonF lens{{15, 10}, {22, 6}, {22, 19}, {15, 15}};
        painter.drawPolygon(lens);
        return;
    }
    case ConfirmationIconKind::Reselect: {
        QPainterPath arc;
        arc.arcMoveTo(QRectF(5, 5, 15, 15), 40);
        // Qt counts angles counter-clockwise from three o'clock, so -285 runs clockwise from 40 to
        // 115 degrees, leaving a 75-degree gap at the top.
        arc.arcTo(QRectF(5, 5, 15, 15), 40, -285);
        painter.drawPath(arc);
        const QPolygonF head{{5, 3}, {5, 9}, {11, 9}};
        painter.drawPolyline(head);
        return;
    }
    case ConfirmationIconKind::Cancel:
        break;
    }
    painter.drawLine(QPointF(6, 6), QPointF(18, 18));
    painter.drawLine(QPointF(18, 6), QPointF(6, 18));
}

} // namespace

QIcon confirmationIcon(int kind)
{
    QIcon icon;
    for (const int side : {24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The pen width scales too: at 48 pixels the factor is 2 and the 1.8 stroke becomes 3.6
        // pixels wide.
        painter.scale(side / 24.0, side / 24.0);
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        drawKind(painter, kind);
        painter.end();
        icon.addPixmap(pixmap, QIcon::Normal);
    }
    return icon;
}

} // namespace orvanthelix
