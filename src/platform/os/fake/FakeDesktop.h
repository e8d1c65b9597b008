#pragma once

#include "platform/os/Monitors.h"
#include "platform/os/TopLevelWindows.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <mutex>
#include <optional>

class QScreen;

namespace orvanthelix::os {

// Every operation the fake backend answers; each one is counted.
enum class FakeCall {
    ConnectedMonitors,
    DisplayDevices,
    TopLevelWindows,
    WindowAttributes,
    ForegroundWindow,
    ExecutableBaseName,
    GrabPhysicalRect,
    CursorPosition,
    MoveCursor, // keep last: kFakeCallKinds counts up to it
};
inline constexpr int kFakeCallKinds = int(FakeCall::MoveCursor) + 1;

struct FakeMonitor {
    Monitor monitor;
    QList<DisplayDevice> displayDevices;
    QColor background{0x33, 0x66, 0x99}; // what the monitor shows where no window is
};

struct FakeWindow {
    WindowAttributes attributes;
    QString executable; // full path of the process image; empty: the process does not answer
    QColor color;       // fills the frame where there is no image; invalid: nothing drawn
    QImage image;       // drawn unscaled at the frame's top-left, clipped to the frame
};

struct FakeDesktopState {
    QList<FakeMonitor> monitors;
    QList<FakeWindow> windows; // top of the z-order first
    quint64 foreground = 0;
    std::optional<QPoint> cursor;
};

// A scripted desktop: monitors, windows with pixels in z-order, the
// foreground window and the cursor, plus failures to inject, hooks that run
// when an operation is called, and a counter per operation. Tests change it
// at run time; it is safe to use from several threads.
class FakeDesktop {
public:
    FakeDesktop();

    FakeDesktopState state() const;
    void setState(FakeDesktopState state);
    void update(const std::function<void(FakeDesktopState&)>& change);
    void setMonitors(QList<FakeMonitor> monitors);
    void setWindows(QList<FakeWindow> windows);
    // Changes the window with that handle; false when there is none.
    bool updateWindow(quint64 handle, const std::function<void(FakeWindow&)>& change);
    std::optional<FakeWindow> window(quint64 handle) const;

    // One monitor per Qt screen, named like it, its physical rectangle at the
    // screen's logical origin with the screen's size times its scale.
    static QList<FakeMonitor> monitorsForScreens(const QList<QScreen*>& screens);

    // Replaces the whole state with a JSON script (see FakeDesktopScript.cpp
    // for the format); on failure the state stays as it was.
    bool loadScript(const QByteArray& json, QString* error = nullptr);
    bool loadScriptFile(const QString& path, QString* error = nullptr);

    // A failing operation answers as a system that has nothing to say.
    void setFailing(FakeCall call, bool failing);
    // Runs hook(n) when an operation is called for the n-th time (counting
    // from 1), before it answers; the hook may change the desktop.
    void setCallHook(FakeCall call, std::function<void(int)> hook);
    int callCount(FakeCall call) const;
    void resetCallCounts();

    // For the backend: counts the call, runs its hook and tells whether the
    // operation answers (false: it fails).
    bool beginCall(FakeCall call);

private:
    void reindexLocked();

    mutable std::mutex m_mutex;
    FakeDesktopState m_state;
    QHash<quint64, qsizetype> m_windowIndex;
    std::array<int, kFakeCallKinds> m_counts{};
    std::array<bool, kFakeCallKinds> m_failing{};
    std::array<std::function<void(int)>, kFakeCallKinds> m_hooks;
};

} // namespace orvanthelix::os
