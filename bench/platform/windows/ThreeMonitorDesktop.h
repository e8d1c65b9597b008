#pragma once

// A scripted desktop of three monitors (3840 x 2160 at 200 % beside two
// 1920 x 1080 at 100 %) with 512 windows of 40 processes spread over them,
// on three offscreen screens that match them.

#include "platform/os/ActiveBackend.h"
#include "platform/os/fake/FakeBackend.h"

#include <QGuiApplication>

#include <memory>

namespace orvanthelix::bench {

inline constexpr char kThreeScreens[] =
    R"({"screens":[{"name":"A","x":0,"y":0,"width":1920,"height":1080,"dpr":2},)"
    R"({"name":"B","x":1920,"y":0,"width":1920,"height":1080,"dpr":1},)"
    R"({"name":"C","x":3840,"y":0,"width":1920,"height":1080,"dpr":1}]})";

// Installs the desktop as the active backend; the application object with
// the screens of kThreeScreens exists.
inline void installThreeMonitorDesktop()
{
    auto desktop = std::make_shared<os::FakeDesktop>();
    QList<os::FakeMonitor> monitors = os::FakeDesktop::monitorsForScreens(QGuiApplication::screens());
    // Physical monitors side by side, as the system places them.
    monitors[1].monitor.physical.moveLeft(3840);
    monitors[2].monitor.physical.moveLeft(5760);
    desktop->setMonitors(monitors);

    QList<os::FakeWindow> windows;
    for (int i = 0; i < 512; ++i) {
        const os::FakeMonitor& monitor = monitors.at(i % 3);
        const QRect area = monitor.monitor.physical.adjusted(0, 0, -400, -300);
        os::FakeWindow window;
        window.attributes.handle = 0x10000 + quint64(i);
        window.attributes.pid = 1000 + quint32(i % 40);
        window.attributes.threadId = 1;
        window.attributes.visible = true;
        window.attributes.dpi = 96;
        const QRect frame(area.x() + (i * 37) % area.width(), area.y() + (i * 53) % area.height(), 400, 300);
        window.attributes.frame = frame;
        window.attributes.client = frame.adjusted(1, 30, -1, -1);
        window.color = QColor::fromHsv((i * 7) % 360, 200, 220);
        window.executable = QStringLiteral("/usr/bin/app%1").arg(i % 40);
        windows.append(window);
    }
    desktop->setWindows(windows);
    os::replaceActiveBackend(std::make_unique<os::FakeBackend>(desktop));
}

} // namespace orvanthelix::bench
