#pragma once

#include "capture/CaptureRecords.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>

namespace orvanthelix {

namespace windows {
class ScrollSource;
}

// One automatic scrolling capture over a scroll source: for a browser a first
// pass down the page until its bottom stays the bottom (lazy loading), then
// the two anchors (the frames at the very top and the very bottom), then
// measured steps from top to bottom, each joined to a stitch session, and at
// the end the content scrolled back to where the user had it. The result is
// accepted only when it begins with the top anchor and ends with the bottom
// anchor; anything that fails after the top anchor keeps the part stitched so
// far as an incomplete capture.
//
// Runs on one thread of scrollLoopThreads() (never on Qt's global pool) and
// blocks it in the source's pauses. cancel is
// read at every check, never written. preview (when set) receives every
// stable frame with the measured shift at that moment, status (when set) the
// progress texts; both are called on this thread. The time limits (150 s
// for the run, 60 s for the page-load pass, 90 s for stitching) are measured
// on the desktop layer's clock.
CaptureOutcome runAnchoredScroll(windows::ScrollSource& source, bool browser, std::atomic<bool>& cancel,
    const std::function<void(const QImage&, int)>& preview, const std::function<void(const QString&)>& status);

} // namespace orvanthelix
