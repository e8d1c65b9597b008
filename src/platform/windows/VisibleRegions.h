#pragma once

#include "capture/identity/AccessibleRegionSnapshot.h"
#include "capture/identity/WindowIdentity.h"

#include <QImage>
#include <QList>

namespace orvanthelix::windows {

// At most this many pixels of one window are compared.
inline constexpr qint64 kMaxComparedRegionPixels = 0x2000000;

// Which of a window's reported regions its frozen picture really shows, in
// the order of their areas (smallest first, ties as reported). Every kept
// region lies inside the window's frame. A web page or browser content
// region counts when the window-list answer reported it for the same
// identity; an element counts when its pixels in still (the window cut from
// the frozen screen, frame-sized) equal those of liveFrame (the window's own
// isolated picture of the same size) row for row, as long as the compared
// pixels stay within kMaxComparedRegionPixels; an element that would pass
// the cap is skipped, and the smaller ones go first. Without a live frame
// no element counts. Pure; any thread.
QList<AccessibleRegion> visibleWindowRegions(const QList<AccessibleRegion>& regions, const WindowIdentity& identity,
                                             const QImage& still, const QImage& liveFrame,
                                             const AccessibleRegionSnapshots& windowList);

} // namespace orvanthelix::windows
