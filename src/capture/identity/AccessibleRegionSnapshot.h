#pragma once

#include "capture/identity/WindowIdentity.h"

#include <QList>
#include <QMetaType>
#include <QRect>
#include <QString>

namespace orvanthelix {

// One region of a window as the accessibility worker reports it.
struct AccessibleRegion {
    QString id;   // stable across requests while the window and element stay the same
    QRect bounds; // physical screen pixels, inside the window frame
    int kind = 0; // AccessibleRegionKind

    friend bool operator==(const AccessibleRegion&, const AccessibleRegion&) = default;
};

// The worker's answer for one window.
struct AccessibleRegionSnapshot {
    WindowIdentity identity; // equal in every field to one requested identity
    QList<AccessibleRegion> regions;
    QString website; // lower-case host; empty when not asked for or none
    QRect viewport;  // the scroll viewport, physical pixels; null when not asked for or none
};

using AccessibleRegionSnapshots = QList<AccessibleRegionSnapshot>;

// Registers the snapshot and its list for queued signals; safe to call more
// than once and from any thread.
void registerAccessibleRegionMetaTypes();

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::AccessibleRegionSnapshot)
