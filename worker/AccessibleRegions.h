#pragma once

#include "capture/identity/AccessibilityWorkerProtocol.h"
#include "capture/identity/AccessibleRegionSnapshot.h"
#include "capture/identity/WindowIdentity.h"
#include "platform/windows/probe/AccessibleControlType.h"

#include <QList>
#include <QRect>
#include <QString>

namespace orvanthelix::windows {

// The bounds of a window's element snapshot, and of the regions made of it.
inline constexpr qsizetype kMaxWalkedElements = 512;
inline constexpr int kMaxWalkDepth = 18; // elements this deep are recorded, their children are not
inline constexpr qsizetype kMaxElementRegions = kMaxWorkerRegionsPerWindow - 2; // a web page and a browser content besides
inline constexpr int kMinRegionSide = 8;
inline constexpr qsizetype kMaxRuntimeIdLength = 1024;

// One element of a window's accessibility tree as the walk read it, in
// breadth-first order.
struct WalkedElement {
    QString runtimeId; // names the element within its window, unique in the snapshot
    QRect bounds;      // physical screen pixels, as the element reports them
    AccessibleControlType controlType = AccessibleControlType::Other;
    int parentIndex = -1; // in the snapshot; -1 for the window's own element at index 0
    bool onScreen = false;
};

// The regions of a snapshot: each visible element's part inside all its
// parents and the frame (elements only with descendants; at most 256, none
// below 8 × 8 pixels, none the size of the frame, each rectangle once), and
// in a browser with exactly one visible document its web page and, when one
// tool bar with an address field and no tabs runs across the client area
// above it, the browser content from that tool bar down. Empty for an
// identity that is not valid and for a snapshot that breaks its own rules
// (ids empty, over-long or repeated, parents out of order, deeper than 18,
// more than 512 elements).
QList<AccessibleRegion> buildAccessibleRegions(const WindowIdentity& identity, const QList<WalkedElement>& snapshot,
                                               bool descendants, bool browser);

// "<handle in hex>:<pid>:<tid>:<dpi>:", which every region id of the window
// begins with.
QString regionIdPrefix(const WindowIdentity& identity);

} // namespace orvanthelix::windows
