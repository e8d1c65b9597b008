#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace orvanthelix::os {

// What the system reports about one top-level window at one moment.
struct WindowAttributes {
    quint64 handle = 0;
    quint32 pid = 0;      // owning process; 0 when unknown
    quint32 threadId = 0; // creating thread, or a stable non-zero stand-in per client
    bool visible = false;
    bool minimised = false;
    bool cloaked = false;         // on another virtual desktop or hidden by the system
    bool toolWindow = false;
    bool shellWindow = false;     // the desktop itself
    bool captureExcluded = false; // keeps its content out of screen captures
    int dpi = 0;
    std::optional<QRect> frame;   // visible frame, physical pixels; empty optional: not readable
    std::optional<QRect> client;  // client area in physical screen pixels; likewise
};

class TopLevelWindows {
public:
    virtual ~TopLevelWindows() = default;

    // Handles of every top-level window, top of the z-order first.
    virtual QList<quint64> topLevelWindows() const = 0;
    // Attributes of a live top-level window; nothing when there is no such window.
    virtual std::optional<WindowAttributes> windowAttributes(quint64 handle) const = 0;
    // The window that has the keyboard focus; 0 when none.
    virtual quint64 foregroundWindow() const = 0;
    // Complete base name of the process image ("editor.main" for
    // ".../editor.main.exe"); empty when the process does not answer.
    virtual QString executableBaseName(quint32 pid) const = 0;
};

} // namespace orvanthelix::os
