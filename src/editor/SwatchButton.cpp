#include "editor/SwatchButton.h"

#include "editor/BackgroundGradients.h"

#include <QEvent>

#include <algorithm>

namespace orvanthelix {
namespace {

// Room for the tile's padding and highlight border on both sides.
constexpr int FrameAllowance = 8;

} // namespace

SwatchButton::SwatchButton(const QColor& color, const QColor& color2, const QColor& color3, QWidget* parent)
    : QToolButton(parent)
    , m_color(color)
    , m_color2(color2)
    , m_color3(color3)
{
    refreshIcon();
}

QSize SwatchButton::sizeHint() const
{
    return QSize(48, 48);
}

QSize SwatchButton::minimumSizeHint() const
{
    return QSize(24, 24);
}

bool SwatchButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ApplicationPaletteChange:
    case QEvent::PaletteChange:
    // Qt 6.4 reports a move to a screen with another device pixel ratio this way.
    case QEvent::ScreenChangeInternal:
        refreshIcon();
        break;
    default:
        break;
    }
    return QToolButton::event(event);
}

void SwatchButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    refreshIcon();
}

void SwatchButton::refreshIcon()
{
    const QSize side(std::max(width() - FrameAllowance, 1), std::max(height() - FrameAllowance, 1));
    setIconSize(side);
    setIcon(backgroundTileIcon(m_color, m_color2, m_color3, side, devicePixelRatio()));
}

} // namespace orvanthelix
