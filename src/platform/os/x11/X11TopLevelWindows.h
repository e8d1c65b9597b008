#pragma once

#include "platform/os/TopLevelWindows.h"
#include "platform/os/x11/X11Connection.h"

#include <QList>
#include <QRect>

#include <mutex>
#include <utility>

namespace orvanthelix::os::x11 {

// The managed client windows as the window manager stacks them (EWMH), or
// the root's children when no window manager runs.
class X11TopLevelWindows final : public TopLevelWindows {
public:
    explicit X11TopLevelWindows(const X11Connection& connection);

    QList<quint64> topLevelWindows() const override;
    std::optional<WindowAttributes> windowAttributes(quint64 handle) const override;
    quint64 foregroundWindow() const override;
    QString executableBaseName(quint32 pid) const override;

private:
    // The window manager's check window, when an EWMH window manager runs.
    bool windowManagerRuns() const;
    // The scale of the Qt screen showing a physical point; 1 elsewhere.
    double scaleAt(const QPoint& physical) const;

    const X11Connection& m_x;
    // Qt's screens may be read on the GUI thread only: other threads use
    // what the GUI thread saw last.
    mutable std::mutex m_scalesMutex;
    mutable QList<std::pair<QRect, double>> m_scales;
};

} // namespace orvanthelix::os::x11
