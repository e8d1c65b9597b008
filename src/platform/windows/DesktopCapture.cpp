/*
 * Freezes the desktop into one value: it takes the monitor layout and, unless told otherwise, the
 * window list, grabs each monitor and paints the grabs onto a common canvas. The grabs happen one
 * after another while the desktop lives on, so the listing is repeated afterwards and windows
 * whose identity differs are dropped. A changed monitor layout fails the whole snapshot, since the
 * pixels and the coordinates would no longer belong together. Failures are reported in the error
 * field of the returned snapshot, which may already hold part of the data.
 */
#include "platform/windows/DesktopSnapshot.h"

#include "capture/identity/CaptureLimits.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/ScreenGrab.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvanthelix::windows {
namespace {

QString arrangementChangedText()
{
    return QCoreApplication::translate("WindowsPlatform",
        "Die Monitoranordnung hat sich während der Aufnahme geändert. Bitte erneut aufnehmen.");
}

// Windows and monitors may change while the monitors are grabbed one after
// another: keep only what both listings agree on.
void keepUnchangedWindows(DesktopSnapshot* snapshot, const DesktopSnapshot& second)
{
    const auto changed = [&](const QString& id) {
        // value() gives a default identity for an id the second listing lacks, so a window that
        // has closed counts as changed just like one that moved.
        return snapshot->identities.value(id) != second.identities.value(id);
    };
    snapshot->windows.removeIf([&](const SnapshotWindow& window) { return changed(window.id); });
    // erase() returns the next entry, so the iterator is advanced only for entries that stay. The
    // side tables are cleared first, while the key can still be read from the iterator.
    for (auto it = snapshot->identities.begin(); it != snapshot->identities.end();) {
        if (it.value() == second.identities.value(it.key())) {
            ++it;
            continue;
        }
        snapshot->applications.remove(it.key());
        snapshot->ownWindows.remove(it.key());
        it = snapshot->identities.erase(it);
    }
}

} // namespace

DesktopSnapshot captureDesktop(bool withoutWindows)
{
    // The window listing reads the layout it maps the windows with.
    DesktopSnapshot snapshot;
    if (withoutWindows)
        snapshot.monitors = monitorLayout(&snapshot.error);
    else
        snapshot = listDesktopWindows();
    if (snapshot.monitors.isEmpty())
        return snapshot;

    // The largest monitor scale sets the canvas scale, and it never falls below 1. Two monitors of
    // 1920x1080 logical pixels side by side, at scales 1.0 and 1.5, span 3840x1080 and give a
    // canvas of 5760x1620.
    double scale = 1.0;
    for (const MonitorGeometry& monitor : std::as_const(snapshot.monitors)) {
        snapshot.logicalBounds |= monitor.logical;
        scale = std::max(scale, monitor.scale);
    }

    const qint64 width = std::llround(snapshot.logicalBounds.width() * scale);
    const qint64 height = std::llround(snapshot.logicalBounds.height() * scale);
    // Checked in 64 bits before the sizes are narrowed to int for the image.
    if (width <= 0 || height <= 0 || width * height > kMaxCapturePixels) {
        snapshot.error = QCoreApplication::translate("WindowsPlatform",
            "Der Desktop überschreitet die Aufnahmegrößengrenze.");
        return snapshot;
    }
    snapshot.image = QImage(int(width), int(height), QImage::Format_RGB32);
    if (snapshot.image.isNull()) {
        snapshot.error = QCoreApplication::translate("WindowsPlatform",
            "Für die Desktopaufnahme ist nicht genügend Speicher verfügbar.");
        return snapshot;
    }
    snapshot.image.fill(Qt::black);

    {
        // Default render hints: monitors of a lower scale are enlarged
        // without smoothing; crops come from the unscaled grabs.
        QPainter painter(&snapshot.image);
        for (const MonitorGeometry& monitor : std::as_const(snapshot.monitors)) {
            const QImage grab = grabScreenRect(monitor.physical);
            if (grab.isNull()) {
                snapshot.error = QCoreApplication::translate("WindowsPlatform",
                    "Die sichtbaren Bildschirmpixel konnten nicht gelesen werden.");
                return snapshot;
            }
            snapshot.monitorImages.insert(monitor.deviceName, grab);
            // Logical coordinates may start left of or above zero, so the origin of the bounds is
            // subtracted first. In the example of two monitors, the right one starts at (1920 - 0)
            // * 1.5 = 2880 and is 2880 wide.
            const QRectF target((monitor.logical.x() - snapshot.logicalBounds.x()) * scale,
                                (monitor.logical.y() - snapshot.logicalBounds.y()) * scale,
                                monitor.logical.width() * scale, monitor.logical.height() * scale);
            painter.drawImage(target, grab);
        }
    }

    // The second listing has to follow the last grab; taken earlier, it would miss changes made
    // while the remaining monitors were read.
    if (!withoutWindows) {
        const DesktopSnapshot second = listDesktopWindows();
        if (second.monitors != snapshot.monitors) {
            snapshot.error = second.error.isEmpty() ? arrangementChangedText() : second.error;
            return snapshot;
        }
        keepUnchangedWindows(&snapshot, second);
    }

    // Off the monitors the null rectangle leaves the cursor at (0, 0).
    if (const std::optional<QPoint> cursor = os::activeBackend().cursor().cursorPosition())
        snapshot.cursor = physicalToLogicalRect(QRect(*cursor, QSize(1, 1)), snapshot.monitors).topLeft();

    // Without windows this is the only check that the layout held during the grabs; with them it
    // also covers the time since the second listing.
    if (monitorLayout() != snapshot.monitors)
        snapshot.error = arrangementChangedText();
    return snapshot;
}

} // namespace orvanthelix::windows
