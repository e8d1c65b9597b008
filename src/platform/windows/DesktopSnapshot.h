#pragma once

#include "capture/SnapshotWindow.h"
#include "capture/identity/WindowIdentity.h"
#include "platform/windows/MonitorLayout.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QString>

namespace orvanthelix::windows {

// The frozen desktop a selection is made on. A value: nothing changes it
// after captureDesktop() returns.
struct DesktopSnapshot {
    // All monitors composed at the canvas scale (image width / logical
    // bounds width), black where no monitor is; Format_RGB32.
    QImage image;
    QRect logicalBounds;              // union of the monitors' logical rectangles
    QList<MonitorGeometry> monitors;  // the layout the snapshot was taken with
    QList<SnapshotWindow> windows;    // top of the z-order first, at most 512
    QMap<QString, QString> applications;        // window id -> executable base name
    QMap<QString, WindowIdentity> identities;   // window id -> identity as listed
    QPointF cursor;                   // global logical; (0, 0) when unknown
    QString error;                    // empty on success, else the German reason
    QMap<QString, QImage> monitorImages;        // device name -> raw grab, physical pixels
    QSet<QString> ownWindows;         // the program's editor windows that may be listed
};

// The whole snapshot; withoutWindows skips the window lists (for measuring
// and text recognition). Failed when error is set or image is null. GUI
// thread only.
DesktopSnapshot captureDesktop(bool withoutWindows);

// The window list alone, without pixels: monitors, windows, identities,
// applications, ownWindows and the layout's error. GUI thread only.
DesktopSnapshot listDesktopWindows();

// A listed window cut out of its monitor's raw grab (physical pixels); null
// when it is not wholly on one monitor or was not listed.
QImage snapshotWindowImage(const DesktopSnapshot& snapshot, const QString& windowId);

// A global logical rectangle as physical pixels composed from the raw grabs;
// null when its pieces do not form one rectangle (monitors of different
// scales) or it is not on the monitors.
QImage snapshotRegionImage(const DesktopSnapshot& snapshot, const QRectF& logicalRect);

} // namespace orvanthelix::windows
