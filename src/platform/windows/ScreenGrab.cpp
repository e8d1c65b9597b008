/*
 * Reads screen pixels through the active backend, after refusing rectangles that are empty or too
 * large.
 */
#include "platform/windows/ScreenGrab.h"

#include "capture/identity/CaptureLimits.h"
#include "platform/os/ActiveBackend.h"

namespace orvanthelix::windows {

QImage grabScreenRect(const QRect& physical)
{
    // Widened to 64 bits before multiplying, so a huge rectangle cannot overflow and slip under
    // the limit.
    if (physical.isEmpty() || qint64(physical.width()) * physical.height() > kMaxCapturePixels)
        return {};
    return os::activeBackend().pixels().grabPhysicalRect(physical);
}

bool canReadScreenPixel(const QPoint& physical)
{
    return !grabScreenRect(QRect(physical, QSize(1, 1))).isNull();
}

} // namespace orvanthelix::windows
