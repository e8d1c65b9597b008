/*
 * Cuts window and region pictures out of the monitor grabs stored in a DesktopSnapshot. A window
 * has to lie wholly on one monitor, while a region may span several: its pieces are collected,
 * checked to tile their bounding rectangle and only then painted together. Both paths shift
 * physical screen coordinates by the monitor's top-left corner to index its grab, and answer with
 * a null image when the picture would be incomplete.
 */
#include "platform/windows/DesktopSnapshot.h"

#include "capture/identity/CaptureLimits.h"

#include <QPainter>
#include <QRegion>

namespace orvanthelix::windows {
namespace {

struct RegionPiece {
    QRect source; // inside the monitor's grab
    QRect target; // physical screen pixels
    QString deviceName;
};

// QRectF::contains includes the edges: on a monitor 1920 wide at x = 0, a point at x = 1920 still
// counts.
bool onSomeMonitor(const QPointF& point, const QList<MonitorGeometry>& monitors)
{
    for (const MonitorGeometry& monitor : monitors) {
        if (QRectF(monitor.logical).contains(point))
            return true;
    }
    return false;
}

} // namespace

QImage snapshotWindowImage(const DesktopSnapshot& snapshot, const QString& windowId)
{
    const WindowIdentity identity = snapshot.identities.value(windowId);
    if (identity.handle == 0 || identity.frame.isEmpty())
        return {};
    for (const MonitorGeometry& monitor : snapshot.monitors) {
        if (!monitor.physical.contains(identity.frame))
            continue;
        const QImage grab = snapshot.monitorImages.value(monitor.deviceName);
        if (grab.size() != monitor.physical.size())
            return {};
        // With the monitor at (1920, 0), a frame at (2000, 100) is cut from (80, 100) of the grab.
        QImage image = grab.copy(identity.frame.translated(-monitor.physical.topLeft()));
        image.setDevicePixelRatio(1.0);
        return image;
    }
    return {};
}

QImage snapshotRegionImage(const DesktopSnapshot& snapshot, const QRectF& logicalRect)
{
    if (logicalRect.isEmpty())
        return {};
    const QList<MonitorGeometry>& monitors = snapshot.monitors;
    // One pair of opposite corners on monitors is enough, so a region may stick out at the other
    // two corners where monitors are offset. The coverage check below still decides whether the
    // pieces fit together.
    const bool mainDiagonal =
        onSomeMonitor(logicalRect.topLeft(), monitors) && onSomeMonitor(logicalRect.bottomRight(), monitors);
    const bool otherDiagonal =
        onSomeMonitor(logicalRect.topRight(), monitors) && onSomeMonitor(logicalRect.bottomLeft(), monitors);
    if (!mainDiagonal && !otherDiagonal)
        return {};

    QList<RegionPiece> pieces;
    QRegion covered;
    QRect bounding;
    for (const MonitorGeometry& monitor : monitors) {
        const QRectF part = logicalRect & QRectF(monitor.logical);
        if (part.isEmpty())
            continue;
        const QRect target = logicalToPhysicalRect(part, {monitor});
        if (target.isEmpty())
            return {};
        // The pieces index the grab by physical pixels, so one of another size, or a missing one,
        // would yield the wrong pixels.
        if (snapshot.monitorImages.value(monitor.deviceName).size() != monitor.physical.size())
            return {};
        pieces.append({target.translated(-monitor.physical.topLeft()), target, monitor.deviceName});
        // A region 100 logical units high across scales 1 and 1.5 gives pieces 100 and 150 pixels
        // high; the union then misses part of the bounding rectangle.
        covered += target;
        bounding |= target;
    }
    // Pieces of monitors at different scales leave a gap.
    if (bounding.isEmpty() || QRegion(bounding) != covered
        || qint64(bounding.width()) * bounding.height() > kMaxCapturePixels)
        return {};

    QImage image(bounding.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    QPainter painter(&image);
    for (const RegionPiece& piece : std::as_const(pieces))
        painter.drawImage(piece.target.topLeft() - bounding.topLeft(), snapshot.monitorImages.value(piece.deviceName),
                          piece.source);
    painter.end();
    return image;
}

} // namespace orvanthelix::windows
