/*
 * Lists the windows a user can pick, with their frames in logical coordinates. The monitor layout
 * comes first because both the check of the program's own windows and the mapping of frames depend
 * on it; without monitors the list stays empty. Each top-level window then passes a chain of
 * filters, and those that remain are stored under one id text shared by the window list, the
 * identities and the application names. The order the system reports is kept.
 */
#include "platform/windows/DesktopSnapshot.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QApplication>
#include <QHash>
#include <QMainWindow>

namespace orvanthelix::windows {
namespace {

// Bounds the windows accepted, not those examined.
constexpr qsizetype kMaxListedWindows = 512;
constexpr double kMinListedSide = 16.0; // logical pixels

// The main editor windows whose native client area is exactly where Qt
// places them; only these of the program's own windows may be listed.
QSet<QString> ownEditorWindows(const QList<MonitorGeometry>& monitors)
{
    QSet<QString> own;
    const quint64 pid = quint64(QCoreApplication::applicationPid());
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // internalWinId() is used because, unlike winId(), it does not create a native window for
        // a widget that has none; such widgets are skipped.
        if (!qobject_cast<QMainWindow*>(widget) || widget->objectName() != QLatin1String("OrvanthelixEditor")
            || !widget->isVisible() || widget->isMinimized() || widget->windowType() != Qt::Window
            || widget->internalWinId() == 0)
            continue;
        const quint64 handle = quint64(widget->internalWinId());
        const QString id = windowIdText(handle);
        const WindowIdentity identity = windowIdentity(id);
        const QRect physical =
            logicalToPhysicalRect(QRectF(QPointF(widget->mapToGlobal(QPoint(0, 0))), QSizeF(widget->size())), monitors);
        // The handle must read back unchanged and belong to this process, and the client area must
        // equal Qt's rectangle to the pixel. An empty rectangle means the widget could not be
        // mapped and never counts as a match.
        if (identity.handle == handle && identity.pid == pid && !physical.isEmpty() && identity.client == physical)
            own.insert(id);
    }
    return own;
}

} // namespace

DesktopSnapshot listDesktopWindows()
{
    DesktopSnapshot snapshot;
    snapshot.monitors = monitorLayout(&snapshot.error);
    if (snapshot.monitors.isEmpty())
        return snapshot;

    snapshot.ownWindows = ownEditorWindows(snapshot.monitors);

    const quint64 ownPid = quint64(QCoreApplication::applicationPid());
    const os::TopLevelWindows& system = os::activeBackend().windows();
    QHash<quint32, QString> applicationOfProcess;
    for (const quint64 handle : system.topLevelWindows()) {
        const std::optional<os::WindowAttributes> window = system.windowAttributes(handle);
        // No attributes means the system could not describe the handle, for instance because the
        // window closed after the handles were collected.
        if (!window || !window->visible || window->minimised || window->shellWindow)
            continue;
        const QString id = windowIdText(handle);
        // Windows without a known process are left out, and the program's own pass only if
        // ownEditorWindows() accepted them.
        if (window->pid == 0 || (window->pid == ownPid && !snapshot.ownWindows.contains(id)))
            continue;
        if (window->cloaked || window->captureExcluded || window->toolWindow || !window->frame)
            continue;
        // A frame that is not wholly on one monitor maps to a null rectangle.
        const QRectF logicalFrame = physicalToLogicalRect(*window->frame, snapshot.monitors);
        // A null rectangle has width 0, so this test also drops frames that could not be mapped. A
        // side of exactly 16 logical pixels is still accepted.
        if (logicalFrame.width() < kMinListedSide || logicalFrame.height() < kMinListedSide)
            continue;

        snapshot.windows.append({id, logicalFrame});
        // captureDesktop() compares this identity with that of a second listing to notice windows
        // that changed meanwhile.
        snapshot.identities.insert(id, windowIdentity(id));
        // Windows of one process share its answer.
        auto application = applicationOfProcess.find(window->pid);
        // An empty name is remembered too, so a process whose name cannot be found is asked for
        // only once per listing.
        if (application == applicationOfProcess.end())
            application = applicationOfProcess.insert(window->pid, system.executableBaseName(window->pid));
        if (!application->isEmpty())
            snapshot.applications.insert(id, *application);
        if (snapshot.windows.size() >= kMaxListedWindows)
            break;
    }
    return snapshot;
}

} // namespace orvanthelix::windows
