/*
 * Paints the editor's transport icons as vector drawings and keeps finished icons for reuse. The
 * two painted kinds share one path: cachedIcon looks up drawing and colour, and on a miss
 * paintedIcon prepares a scaled painter and hands it to the drawing function. styleIcon keeps a
 * separate cache for icons that come from a QStyle. Both caches hold pixmaps and have no lock, so
 * these functions belong on the GUI thread.
 */
#include "video/editor/TransportIcons.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPolygonF>

#include <functional>

namespace orvanthelix {
namespace {

// The toggle's drawing, beside the transport kinds.
constexpr int kAudioToggleDrawing = -1;

// A drawing depends on its kind and colour alone, so every editor and every
// theme refresh shares them. Few colours ever occur; the bound only guards
// against a program that keeps changing its palette.
QIcon cachedIcon(int drawing, const QPalette& palette, const std::function<QIcon()>& paint)
{
    // The initialiser runs once, on the first call, and so registers the cleanup a single time.
    // The routine runs while the application object is being destroyed, before static destructors
    // would get to the hash.
    static QHash<QPair<int, QRgb>, QIcon> cache = [] {
        // Pixmaps go with the application object, not after it.
        qAddPostRoutine([] { cache.clear(); });
        return QHash<QPair<int, QRgb>, QIcon>();
    }();
    // Only ButtonText enters the key because paintedIcon takes no other colour from the palette. A
    // drawing that used a second colour would need it here as well, or it would return icons in
    // stale colours.
    const QPair<int, QRgb> key(drawing, palette.color(QPalette::ButtonText).rgba());
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    // Emptying the whole cache costs only repainting; icons already handed out share their data
    // and stay valid.
    if (cache.size() >= 256)
        cache.clear();
    const QIcon icon = paint();
    cache.insert(key, icon);
    return icon;
}

// 72 pixels drawn on a 24-unit grid, so the icon stays sharp at three times
// its usual size.
QIcon paintedIcon(const QPalette& palette, Qt::PenJoinStyle join, const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(72, 72);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Everything after this is in grid units: the 24-unit grid fills the 72 pixels, and the 1.7
    // pen comes out 5.1 pixels wide.
    painter.scale(3, 3);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = palette.color(QPalette::ButtonText);
    painter.setPen(QPen(color, 1.7, Qt::SolidLine, Qt::RoundCap, join));
    painter.setBrush(color);
    draw(painter);
    // The painter must let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

void drawPlayTriangle(QPainter& painter)
{
    painter.drawPolygon(QPolygonF{{6, 5}, {18, 12}, {6, 19}});
}

void drawSkipForward(QPainter& painter)
{
    drawPlayTriangle(painter);
    painter.drawLine(QPointF(20, 5), QPointF(20, 19));
}

void drawSeekForward(QPainter& painter)
{
    drawPlayTriangle(painter);
    painter.drawLine(QPointF(3, 5), QPointF(3, 19));
    painter.drawLine(QPointF(20, 5), QPointF(20, 19));
}

void mirrored(QPainter& painter, void (*draw)(QPainter&))
{
    // Together these map x to 24 - x, so the bar at 20 lands at 4 and the triangle's tip moves
    // from 18 to 6. The painter stays mirrored afterwards, so nothing unmirrored may be drawn
    // after this call.
    painter.translate(24, 0);
    painter.scale(-1, 1);
    draw(painter);
}

void drawSpeaker(QPainter& painter)
{
    painter.drawPolygon(QPolygonF{{3, 9}, {7, 9}, {12, 5}, {12, 19}, {7, 15}, {3, 15}});
    // Left off for the caller: the sound waves are open curves, and a brush would fill the area
    // between each arc and its chord.
    painter.setBrush(Qt::NoBrush);
}

void drawTransport(QStyle::StandardPixmap kind, QPainter& painter)
{
    switch (kind) {
    case QStyle::SP_MediaSkipForward:
        drawSkipForward(painter);
        break;
    case QStyle::SP_MediaSkipBackward:
        mirrored(painter, drawSkipForward);
        break;
    case QStyle::SP_MediaSeekForward:
        drawSeekForward(painter);
        break;
    case QStyle::SP_MediaSeekBackward:
        mirrored(painter, drawSeekForward);
        break;
    case QStyle::SP_MediaPause:
        // The pause bars keep the brush set by paintedIcon and are filled, unlike the outlined
        // camera and disk below.
        painter.drawRoundedRect(QRectF(6, 5, 4, 14), 1, 1);
        painter.drawRoundedRect(QRectF(14, 5, 4, 14), 1, 1);
        break;
    case QStyle::SP_MediaVolume: {
        drawSpeaker(painter);
        QPainterPath waves;
        waves.moveTo(16, 8);
        waves.cubicTo(19, 10, 19, 14, 16, 16);
        waves.moveTo(19, 5);
        waves.cubicTo(24, 9, 24, 15, 19, 19);
        painter.drawPath(waves);
        break;
    }
    case QStyle::SP_MediaVolumeMuted:
        drawSpeaker(painter);
        painter.drawLine(QPointF(16, 9), QPointF(21, 15));
        painter.drawLine(QPointF(21, 9), QPointF(16, 15));
        break;
    case QStyle::SP_DialogSaveButton: // a camera
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
        painter.drawPolyline(QPolygonF{{7, 7}, {9, 4}, {15, 4}, {17, 7}});
        painter.drawEllipse(QPointF(12, 13), 4, 4);
        break;
    case QStyle::SP_DriveFDIcon: // a disk
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(QPolygonF{{4, 3}, {17, 3}, {21, 7}, {21, 21}, {4, 21}});
        painter.drawRect(QRectF(8, 3, 8, 6));
        painter.drawRect(QRectF(8, 14, 9, 7));
        break;
    default:
        drawPlayTriangle(painter);
        break;
    }
}

void drawWaveformBars(QPainter& painter)
{
    static constexpr QLineF bars[] = {
        {3, 10, 3, 14},
        {6, 7, 6, 17},
        {9, 4, 9, 20},
        {12, 8, 12, 16},
        {15, 3, 15, 21},
        {18, 6, 18, 18},
        {21, 9.5, 21, 14.5},
    };
    painter.setBrush(Qt::NoBrush);
    for (const QLineF& bar : bars)
        painter.drawLine(bar);
}

} // namespace

QIcon transportIcon(QStyle::StandardPixmap kind, const QPalette& palette)
{
    // Standard pixmap kinds are not negative, so they cannot collide with the toggle's key of -1.
    // The lambdas may capture by reference because cachedIcon calls them before it returns.
    return cachedIcon(kind, palette, [&] {
        return paintedIcon(palette, Qt::RoundJoin, [kind](QPainter& painter) { drawTransport(kind, painter); });
    });
}

QIcon audioTrackToggleIcon(const QPalette& palette)
{
    return cachedIcon(kAudioToggleDrawing, palette, [&] { return paintedIcon(palette, Qt::BevelJoin, drawWaveformBars); });
}

QIcon styleIcon(QStyle* style, QStyle::StandardPixmap kind)
{
    struct StyleIcon {
        // A plain pointer could match a new style created at the address of a deleted one and
        // return the old style's icon.
        QPointer<QStyle> style; // null again once that style is gone
        QIcon icon;
    };
    static QHash<int, StyleIcon> cache = [] {
        qAddPostRoutine([] { cache.clear(); });
        return QHash<int, StyleIcon>();
    }();
    // There is one entry per kind, not per style: asking with another style replaces the icon. A
    // new entry starts with a null style and is filled just below, where style must not be null.
    StyleIcon& entry = cache[kind];
    if (!entry.style || entry.style != style)
        entry = {style, style->standardIcon(kind)};
    return entry.icon;
}

} // namespace orvanthelix
