/*
 * Builds the monitor list that coordinate conversion rests on, by pairing the backend's monitors
 * with Qt's screens and refusing the whole list if one pair is in doubt. monitorLayout gathers
 * both sides and sorts what validateMonitorLayout accepts. The two rectangle functions work on a
 * list handed to them: they find the monitor containing the rectangle and scale relative to its
 * corner. displayDeviceId needs no layout and asks the backend directly.
 */
#include "platform/windows/MonitorLayout.h"

#include "platform/os/ActiveBackend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace orvanthelix::windows {
namespace {

// The Qt screens pair with the system's monitors through a monitor handle,
// and each size must agree with its scale within the rounding of fractional
// scales.
constexpr double kSizeTolerance = 2.0;

struct EnumeratedScreen {
    quint64 handle = 0;
    QRect geometry;
    double devicePixelRatio = 0.0;
};

// The handle of the first monitor shown by the Qt screen of that name; 0 when
// none is.
quint64 monitorHandleForScreen(const QString& screenName, const QList<os::Monitor>& monitors)
{
    // The result 0 for an unmatched name is not an error yet; validateMonitorLayout refuses a
    // screen with that handle.
    for (const os::Monitor& monitor : monitors) {
        if (monitor.screenName == screenName)
            return monitor.handle;
    }
    return 0;
}

bool sizeAgrees(int physical, int logical, double scale)
{
    // At scale 1.5 a monitor 2560 pixels wide may be 1707 logical units wide, which scales back to
    // 2560.5; the difference of 0.5 is accepted.
    return std::abs(physical - logical * scale) <= kSizeTolerance;
}

// Every check runs, so that the whole layout is judged at once; any failed
// one refuses it.
bool validateMonitorLayout(const QList<os::Monitor>& monitors, const QList<EnumeratedScreen>& screens,
                           QList<MonitorGeometry>* layout)
{
    // Equal counts, together with the distinct handles checked below, make the pairing one to one,
    // so no monitor is left without a screen.
    bool valid = !monitors.isEmpty() && monitors.size() == screens.size();

    QSet<QString> deviceNames;
    // The first monitor of each handle.
    QHash<quint64, const os::Monitor*> monitorByHandle;
    // The hash stores pointers into monitors, which hold because the list is not changed while
    // this function runs.
    for (const os::Monitor& monitor : monitors) {
        if (monitor.handle == 0 || monitorByHandle.contains(monitor.handle))
            valid = false;
        else
            monitorByHandle.insert(monitor.handle, &monitor);
        if (monitor.deviceName.isEmpty() || deviceNames.contains(monitor.deviceName))
            valid = false;
        deviceNames.insert(monitor.deviceName);
        if (monitor.physical.isEmpty())
            valid = false;
    }

    QSet<quint64> screenHandles;
    for (const EnumeratedScreen& screen : screens) {
        if (screen.handle == 0 || screenHandles.contains(screen.handle))
            valid = false;
        screenHandles.insert(screen.handle);
        const os::Monitor* monitor = monitorByHandle.value(screen.handle);
        if (!monitor) {
            valid = false;
            continue;
        }
        layout->append({monitor->deviceName, monitor->physical, screen.geometry, screen.devicePixelRatio});
    }

    for (const MonitorGeometry& geometry : std::as_const(*layout)) {
        if (!std::isfinite(geometry.scale) || geometry.scale <= 0.0 || geometry.logical.isEmpty()
            || !sizeAgrees(geometry.physical.width(), geometry.logical.width(), geometry.scale)
            || !sizeAgrees(geometry.physical.height(), geometry.logical.height(), geometry.scale))
            valid = false;
    }
    return valid;
}

} // namespace

QList<MonitorGeometry> monitorLayout(QString* error)
{
    if (error)
        error->clear();

    QList<os::Monitor> monitors;
    QList<EnumeratedScreen> screens;
    os::Backend& backend = os::activeBackend();
    // Without a backend both lists stay empty, and validation refuses an empty layout, so this
    // case ends in the error path below.
    if (backend.isAvailable()) {
        monitors = backend.monitors().connectedMonitors();
        for (const QScreen* screen : QGuiApplication::screens())
            screens.append(
                {monitorHandleForScreen(screen->name(), monitors), screen->geometry(), screen->devicePixelRatio()});
    }

    QList<MonitorGeometry> layout;
    if (!validateMonitorLayout(monitors, screens, &layout)) {
        if (error)
            *error = QCoreApplication::translate("WindowsPlatform",
                                                 "Die Monitorgeometrie ist nicht eindeutig verfügbar.");
        return {};
    }
    // A fixed order lets two layouts be compared with == even if the screens were listed
    // differently; ManualScrollController relies on this to notice changes.
    std::sort(layout.begin(), layout.end(),
              [](const MonitorGeometry& a, const MonitorGeometry& b) { return a.deviceName < b.deviceName; });
    return layout;
}

QRectF physicalToLogicalRect(const QRect& physical, const QList<MonitorGeometry>& layout)
{
    if (physical.isEmpty())
        return {};
    for (const MonitorGeometry& monitor : layout) {
        if (!monitor.physical.contains(physical))
            continue;
        // With a monitor at physical and logical x 1920 and scale 1.5, physical x 2220 becomes
        // 1920 + 300 / 1.5 = 2120, and a width of 300 becomes 200.
        const double s = monitor.scale;
        return QRectF(monitor.logical.x() + (physical.x() - monitor.physical.x()) / s,
                      monitor.logical.y() + (physical.y() - monitor.physical.y()) / s, physical.width() / s,
                      physical.height() / s);
    }
    return {};
}

QRect logicalToPhysicalRect(const QRectF& logical, const QList<MonitorGeometry>& layout)
{
    if (logical.isEmpty())
        return {};
    for (const MonitorGeometry& monitor : layout) {
        if (!QRectF(monitor.logical).contains(logical))
            continue;
        const double s = monitor.scale;
        const QRectF scaled(monitor.physical.x() + (logical.x() - monitor.logical.x()) * s,
                            monitor.physical.y() + (logical.y() - monitor.logical.y()) * s, logical.width() * s,
                            logical.height() * s);
        // Rounding outward can pass the monitor's edge: a full logical width of 1707 at 1.5 gives
        // 2560.5, aligned to 2561, and the intersection cuts it back to 2560.
        return scaled.toAlignedRect() & monitor.physical;
    }
    return {};
}

QString displayDeviceId(const QString& monitorDeviceName)
{
    QString id;
    // Inactive devices are passed over, so they neither supply the id nor make it ambiguous.
    for (const os::DisplayDevice& device : os::activeBackend().monitors().displayDevices(monitorDeviceName)) {
        if (!device.active)
            continue;
        // A second active device (clone mode) or one without a path leaves
        // no single answer.
        if (!id.isEmpty() || device.id.isEmpty())
            return {};
        id = device.id;
    }
    return id;
}

} // namespace orvanthelix::windows
