#pragma once

#include "platform/os/Accessibility.h"

#include <QRect>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace orvanthelix::windows {

// Every accessibility call of the probe and the scroll sources waits at most
// this long, so a hung program costs little.
inline constexpr int kScrollCallLimitMs = 500;

// What probeScrollWindow learnt of a window, and the accessibility session
// it learnt it over. The probe is made, used and destroyed on one thread;
// every source that works through it (its session and elements) is
// destroyed before it.
struct ScrollProbe {
    std::unique_ptr<os::AccessibilitySession> session; // null: none could be opened, or the window was refused
    os::AccessibleElement window;        // the window's element; null when not found
    os::AccessibleElement scrollElement; // the window's one scrolling area; null when there is not exactly one
    os::AccessibleElement scrollBar;     // that area's vertical scroll bar; null with it
    quint64 handle = 0;
    QRect viewport;  // the area's visible part (physical screen pixels); null without an area
    QString website; // lower-case host of the page a browser shows; empty when not asked or not one
    bool browser = false; // the window's process is a known browser
    bool firefox = false; // …and it is Firefox
};

// Asks the accessibility tree of the window (lower-case hexadecimal id
// without prefix) for its one scrolling area, whether its process is a
// browser and, with wantWebsite, the host its address field shows. A window
// that does not exist, is invisible, belongs to this process or has no
// process gives a probe without session. The tree walk takes at most 512
// elements and less than 1500 ms of the desktop layer's clock; a tree too
// large for that gives neither area nor website. Silent: callers word what
// is missing.
ScrollProbe probeScrollWindow(const QString& windowId, bool wantWebsite);

// The known browsers by the name of their executable ("chromium" counts as
// "chrome"), and Firefox among them.
struct BrowserKind {
    bool browser = false;
    bool firefox = false;
    bool operator==(const BrowserKind&) const = default;
};
BrowserKind browserKindOf(const QString& executableBaseName);

// A scroll bar that scrolls vertically through some range: taller than wide
// (the bars do not report their orientation reliably), maximum above minimum.
bool isVerticalScrollBar(const QRect& extents, const os::AccessibleScrollValue& value);

// Large enough to be a scrolling area: wider and taller than 32 pixels.
bool isScrollAreaSized(const QRect& extents);

} // namespace orvanthelix::windows
