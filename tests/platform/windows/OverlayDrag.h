#pragma once

// The selection overlay on a real X server, driven with xdotool: the
// pointer and keys of the user.

#include "platform/os/x11/X11Fixture.h"

#include "capture/CaptureSelectionOverlay.h"

#include <QPoint>

namespace orvanthelix::test {

// Drags a region from one global point to another; each step waits until
// the overlay has seen it. True when the region then waits to be confirmed.
inline bool dragRegion(const CaptureSelectionOverlay& overlay, QPoint from, QPoint to)
{
    const auto moveTo = [](QPoint point) {
        return runXdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    };
    return moveTo(from) && waitUntil([&] { return overlay.state().cursorPosition == QPointF(from); })
        && runXdotool({QStringLiteral("mousedown"), QStringLiteral("1")})
        && waitUntil([&] { return overlay.state().pointerPressed; }) && moveTo(to)
        && waitUntil([&] { return overlay.state().regionDragging; })
        && runXdotool({QStringLiteral("mouseup"), QStringLiteral("1")})
        && waitUntil([&] { return overlay.isSelectionPending(); });
}

} // namespace orvanthelix::test
