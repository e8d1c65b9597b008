#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace orvanthelix {

// A capturable top-level window of a frozen desktop, as the desktop snapshot
// lists it (top of the z-order first) and the selection overlay hit-tests it.
struct SnapshotWindow {
    QString id;          // the window handle as lower-case hexadecimal text
    QRectF logicalFrame; // global logical coordinates
};

} // namespace orvanthelix
