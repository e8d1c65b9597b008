// Selection surface: painting. For now the surface shows plain black; the
// frozen desktop, the selection and the pointer aids are drawn here later.

#include "capture/CaptureSelectionSurface.h"

#include "capture/CaptureSelectionOverlay.h"

#include <QMetaObject>
#include <QPainter>

namespace orvanthelix {

void CaptureSelectionSurface::paintEvent(QPaintEvent*)
{
    // Opaque: a surface that paints nothing keeps its last frame.
    if (!isLive())
        return;
    if (hasDevicePixelRatioChanged(devicePixelRatio())) {
        // Not from inside the paint: the check refreshes every surface.
        QMetaObject::invokeMethod(
            m_overlay, [overlay = m_overlay] { if (overlay) overlay->handleScreenChange(); }, Qt::QueuedConnection);
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

} // namespace orvanthelix
