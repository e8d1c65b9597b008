#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>

namespace orvanthelix::windows {

// One monitor of the layout: its rectangle in physical virtual-screen pixels
// beside the geometry and scale of the Qt screen that shows it.
struct MonitorGeometry {
    QString deviceName;
    QRect physical;
    QRect logical;
    double scale = 1.0;

    // All four fields, the scale compared exactly: a changed arrangement
    // compares unequal.
    friend bool operator==(const MonitorGeometry&, const MonitorGeometry&) = default;
};

// The current layout sorted by device name, or an empty list with the reason
// in *error (which every call clears first). GUI thread only.
QList<MonitorGeometry> monitorLayout(QString* error = nullptr);

// The logical rectangle of a physical one lying wholly on one monitor (the
// first in layout order that contains it); a null QRectF otherwise.
QRectF physicalToLogicalRect(const QRect& physical, const QList<MonitorGeometry>& layout);

// The physical pixels of a logical rectangle lying wholly on one monitor,
// aligned outward and clipped to that monitor; a null QRect otherwise.
QRect logicalToPhysicalRect(const QRectF& logical, const QList<MonitorGeometry>& layout);

// The device interface path of the one active display device on that monitor
// output; empty when there is none, or more than one (clone mode).
QString displayDeviceId(const QString& monitorDeviceName);

} // namespace orvanthelix::windows
