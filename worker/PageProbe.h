#pragma once

#include <QRect>
#include <QString>

namespace orvanthelix::windows {

// What a window's page shows: the host and the scroll viewport.
struct PageProbe {
    QString website; // lower-case host; empty when not asked for or none
    QRect viewport;  // physical screen pixels; null when there is none
};

// The website and scroll viewport of the window (lower-case hexadecimal id
// without prefix) as the automatic scrolling capture would find them: the
// window probe's, and for a Firefox page without a scroll bar of its own
// the Firefox scroll source's viewport, with its website where the probe
// found none. With wantWebsite false no address field is read. Bounded by
// the probe's and the source's own limits, not by the worker's budget.
PageProbe probeWebsiteAndViewport(const QString& windowId, bool wantWebsite);

} // namespace orvanthelix::windows
