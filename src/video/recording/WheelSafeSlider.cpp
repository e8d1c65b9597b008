#include "video/recording/WheelSafeSlider.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace orvanthelix {
namespace {

// Moves the bar against the delta, as content follows the fingers; true when
// its value changed.
bool scrollBarBy(QScrollBar* bar, int delta)
{
    if (!bar || !bar->isEnabled() || delta == 0)
        return false;
    const int before = bar->value();
    bar->setValue(qBound(bar->minimum(), before - delta, bar->maximum()));
    return bar->value() != before;
}

} // namespace

WheelSafeSlider::WheelSafeSlider(QWidget* parent)
    : QSlider(parent)
{
}

WheelSafeSlider::WheelSafeSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
}

void WheelSafeSlider::wheelEvent(QWheelEvent* event)
{
    // A pixel delta alone comes from a touchpad, and Qt's scroll areas do not
    // move for it, so the slider moves them itself. It stays inside its own
    // window, as wheel events do.
    const QPoint pixels = event->pixelDelta();
    if (!pixels.isNull() && event->angleDelta().isNull()) {
        for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(widget);
            if (area && area->isEnabled()) {
                const bool horizontal = scrollBarBy(area->horizontalScrollBar(), pixels.x());
                const bool vertical = scrollBarBy(area->verticalScrollBar(), pixels.y());
                if (horizontal || vertical) {
                    event->accept();
                    return;
                }
            }
            if (widget->isWindow())
                break;
        }
    }
    event->ignore();
}

} // namespace orvanthelix
