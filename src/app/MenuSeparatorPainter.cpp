/*
 * Repaints menu separators after the menu has drawn itself. The filter sends the paint event back
 * to the menu with the painting flag set, so the nested pass goes through untouched, then covers
 * each visible separator with background and draws a thin line on it. Rectangles are rounded in
 * device pixels and mapped back to logical ones for the painter, which keeps the line sharp at
 * fractional scales.
 */
#include "app/MenuSeparatorPainter.h"

#include "app/Theme.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace orvanthelix {

MenuSeparatorPainter::MenuSeparatorPainter(QObject* parent)
    : QObject(parent)
{
}

bool MenuSeparatorPainter::eventFilter(QObject* watched, QEvent* event)
{
    auto* watchedMenu = qobject_cast<QMenu*>(watched);
    if (!watchedMenu || event->type() != QEvent::Paint || painting)
        return false;

    // Let the menu paint itself completely first.
    const QPointer<QMenu> menu(watchedMenu);
    painting = true;
    QCoreApplication::sendEvent(menu, event);
    painting = false;
    // Painting can run code that deletes the menu; the event is then reported as handled, since
    // its receiver is gone.
    if (!menu)
        return true;

    QPainter painter(menu);
    if (!painter.isActive())
        return true;
    painter.setClipRegion(static_cast<QPaintEvent*>(event)->region(), Qt::ReplaceClip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);

    const QTransform toDevice = painter.deviceTransform();
    bool invertible = false;
    const QTransform toLogical = toDevice.inverted(&invertible);
    if (!invertible)
        return true;

    const bool dark = isDarkTheme();
    const QColor background = themeColors(dark).base;
    const QColor line = neutralBorderColor(dark);
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() || !action->isVisible())
            continue;
        const QRect geometry = menu->actionGeometry(action);
        if (geometry.isEmpty())
            continue;
        const QRectF area(geometry);

        // Erase what Qt drew, on whole device pixels.
        const QRectF device = toDevice.mapRect(area).normalized();
        // The sides round inward and the top and bottom outward: at scale 1.25 a separator from y
        // 41 to 42 spans 51.25 to 52.5 and is erased from row 51 up to 53.
        const double left = std::ceil(device.left());
        const double right = std::floor(device.right());
        const double top = std::floor(device.top());
        const double bottom = std::ceil(device.bottom());
        painter.fillRect(toLogical.mapRect(QRectF(left, top, right - left, bottom - top)), background);

        // Narrowed past zero width, normalising would turn the rectangle
        // inside out into a line wider than the menu.
        const QRectF narrowed = area.adjusted(20, 0, -20, 0);
        if (narrowed.width() <= 0)
            continue;
        const QRectF inner = toDevice.mapRect(narrowed).normalized();
        const double lineLeft = std::ceil(inner.left());
        const double lineRight = std::floor(inner.right());
        if (lineLeft >= lineRight)
            continue;
        // The device row holding the middle: at scale 1.5, top 41 and height 9 give 45.5 * 1.5 =
        // 68.25, so row 68.
        const double row =
            std::floor(toDevice.map(QPointF(area.center().x(), area.top() + area.height() / 2)).y());
        painter.fillRect(toLogical.mapRect(QRectF(lineLeft, row, lineRight - lineLeft, 1)), line);
    }
    return true;
}

} // namespace orvanthelix
