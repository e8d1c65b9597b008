/*
 * Renders a sample arrow as an icon by filling the path that arrowPath() builds. paint() does all
 * the drawing, pixmap() runs it on a transparent image, and arrowPreviewIcon() wraps the engine in
 * a QIcon.
 */
#include "mainwindow/ArrowPreviewIcon.h"

#include "document/Annotation.h"
#include "document/ArrowPath.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

namespace orvanthelix {

ArrowPreviewIcon::ArrowPreviewIcon(int headStyle, bool doubleHeaded)
    : m_headStyle(headStyle)
    , m_doubleHeaded(doubleHeaded)
{
}

ArrowPreviewIcon::~ArrowPreviewIcon() = default;

void ArrowPreviewIcon::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State)
{
    // Both sides must fit: 40 x 16 already gets the long horizontal arrow.
    const bool small = rect.width() <= 32 && rect.height() <= 32;
    Annotation arrow;
    arrow.kind = AnnotationArrow;
    arrow.arrowHeadStyle = m_headStyle;
    arrow.doubleHeaded = m_doubleHeaded;
    if (small) {
        arrow.points = {QPointF(4, 20), QPointF(20, 4)};
        arrow.bounds = QRectF(4, 4, 16, 16);
        arrow.strokeWidth = 2;
    } else {
        arrow.points = {QPointF(4, 12), QPointF(60, 12)};
        arrow.bounds = QRectF(4, 2, 56, 20);
        arrow.strokeWidth = 2.5;
    }

    // The arrow is drawn on a logical canvas of width x 24, scaled to fit.
    const double width = small ? 24 : 64;
    // The tighter side decides, which keeps the proportions: the large canvas in 128 x 24 gives
    // min(1, 2) = 1, so the arrow stays 64 wide and is centred.
    const double scale = std::min(rect.height() / 24.0, rect.width() / width);
    const QPoint centre = rect.center();
    const QPalette palette = QGuiApplication::palette();
    const QColor color = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
        mode == QIcon::Selected ? QPalette::HighlightedText : QPalette::ButtonText);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Moves the canvas centre (width / 2, 12) onto the rectangle's centre. The offsets are already
    // scaled, so this has to come before scale().
    painter->translate(centre.x() - width / 2 * scale, centre.y() - 12 * scale);
    painter->scale(scale, scale);
    painter->fillPath(arrowPath(arrow), color);
    painter->restore();
}

QPixmap ArrowPreviewIcon::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap pixmap(size);
    // A new QPixmap has undefined content, and paint() fills only the arrow itself.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QIconEngine* ArrowPreviewIcon::clone() const
{
    return new ArrowPreviewIcon(m_headStyle, m_doubleHeaded);
}

QIcon arrowPreviewIcon(int headStyle, bool doubleHeaded)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new ArrowPreviewIcon(headStyle, doubleHeaded));
}

} // namespace orvanthelix
