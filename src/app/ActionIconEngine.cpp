/*
 * Paints an icon from vector drawing instructions each time Qt asks for it. The paint method maps
 * a 24 by 24 canvas into the requested rectangle, picks the ink from the current palette and
 * leaves the shapes to drawActionIcon. The pixmap method runs the same path on a transparent
 * image, so both ways of showing the icon agree.
 */
#include "app/ActionIconEngine.h"

#include "app/ActionIconDrawing.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace orvanthelix {

ActionIconEngine::ActionIconEngine(ActionIcon icon, QPalette::ColorRole colorRole, QWidget* paletteSource)
    : icon(icon)
    , colorRole(colorRole)
    , paletteSource(paletteSource)
{
}

ActionIconEngine::~ActionIconEngine() = default;

void ActionIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    painter->save();
    const int side = qMin(rect.width(), rect.height());
    // Centres the largest square that fits: a rectangle 40 wide and 24 high gives a side of 24,
    // moved 8 to the right and 0 down.
    painter->translate(rect.left() + (rect.width() - side) / 2.0, rect.top() + (rect.height() - side) / 2.0);
    painter->scale(side / 24.0, side / 24.0);
    painter->setRenderHint(QPainter::Antialiasing, true);

    // Checked actions show the link colour.
    const QPalette::ColorRole role =
        colorRole == QPalette::ButtonText && state == QIcon::On ? QPalette::Link : colorRole;
    // The guarded pointer turns null once the widget is destroyed; the application palette then
    // takes over.
    const QPalette palette = paletteSource ? paletteSource->palette() : QGuiApplication::palette();
    const bool disabled = mode == QIcon::Disabled;
    const QColor ink = palette.color(disabled ? QPalette::Disabled : QPalette::Active, role);

    painter->setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    drawActionIcon(*painter, icon, ink, disabled);
    painter->restore();
}

QPixmap ActionIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    // An empty size yields a null pixmap, which a painter cannot draw on.
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QString ActionIconEngine::key() const
{
    return QStringLiteral("OrvanthelixActionIcon");
}

QIconEngine* ActionIconEngine::clone() const
{
    return new ActionIconEngine(icon, colorRole, paletteSource);
}

} // namespace orvanthelix
