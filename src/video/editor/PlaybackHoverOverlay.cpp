/*
 * Paints a translucent disc with pause bars or a triangle on a transparent child widget that takes
 * neither mouse nor focus. setPlaying() stores the state and asks for a repaint only when it
 * changes; the widget starts hidden.
 */
#include "video/editor/PlaybackHoverOverlay.h"

#include <QPainter>
#include <QPolygonF>

namespace orvanthelix {

PlaybackHoverOverlay::PlaybackHoverOverlay(QWidget* viewport)
    : QWidget(viewport)
{
    setObjectName(QStringLiteral("videoPlaybackHover"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kSize, kSize);
    hide();
}

void PlaybackHoverOverlay::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    update();
}

void PlaybackHoverOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 95));
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.setBrush(QColor(255, 255, 255, 225));
    if (m_playing) {
        // These coordinates hold for the fixed 56 pixel square: the bars reach from 19 to 37,
        // centred on 28.
        painter.drawRoundedRect(QRectF(19, 17, 6, 22), 1, 1);
        painter.drawRoundedRect(QRectF(31, 17, 6, 22), 1, 1);
    } else {
        painter.drawPolygon(QPolygonF{{21, 16}, {39, 28}, {21, 40}});
    }
}

} // namespace orvanthelix
