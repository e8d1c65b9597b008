#pragma once

// A scripted desktop behind the Windows-named desktop code: two Qt screens,
// A (1920 x 1080 at 100 %) and B (2560 x 1440 logical at 150 %) to its right,
// and monitors that pair with them. B's device name sorts first.

#include "platform/os/ActiveBackend.h"
#include "platform/os/fake/FakeBackend.h"

#include <QCoreApplication>
#include <QMainWindow>

#include <memory>

namespace orvanthelix::test {

inline constexpr char kTwoScreens[] =
    R"({"screens":[{"name":"A","x":0,"y":0,"width":1920,"height":1080,"dpr":1},)"
    R"({"name":"B","x":1920,"y":0,"width":2560,"height":1440,"dpr":1.5}]})";

// A fresh scripted desktop as the active backend.
inline std::shared_ptr<os::FakeDesktop> installFakeDesktop()
{
    auto desktop = std::make_shared<os::FakeDesktop>();
    os::replaceActiveBackend(std::make_unique<os::FakeBackend>(desktop));
    return desktop;
}

inline os::FakeMonitor fakeMonitor(quint64 handle, const QString& deviceName, const QString& screen,
                                   const QRect& physical, const QColor& background = QColor(0x33, 0x66, 0x99))
{
    os::FakeMonitor monitor;
    monitor.monitor = {handle, deviceName, physical, screen};
    monitor.background = background;
    return monitor;
}

inline QList<os::FakeMonitor> twoMonitors()
{
    return {fakeMonitor(11, QStringLiteral("DISPLAY2"), QStringLiteral("A"), QRect(0, 0, 1920, 1080)),
            fakeMonitor(12, QStringLiteral("DISPLAY1"), QStringLiteral("B"), QRect(1920, 0, 3840, 2160))};
}

// A visible window of another process whose client area lies inside its frame.
inline os::FakeWindow fakeWindow(quint64 handle, const QRect& frame, const QColor& color = Qt::green)
{
    os::FakeWindow window = os::otherProgramWindow(handle, frame, frame.adjusted(1, 1, -1, -1));
    window.color = color;
    return window;
}

// The program's own main editor window, shown at geometry and listed by the
// scripted desktop with its native client area exactly where Qt placed it.
inline std::unique_ptr<QMainWindow> showOwnEditorWindow(os::FakeDesktop& desktop, const QRect& geometry)
{
    auto editor = std::make_unique<QMainWindow>();
    editor->setObjectName(QStringLiteral("OrvanthelixEditor"));
    editor->setGeometry(geometry);
    editor->show();
    const QRect client(editor->mapToGlobal(QPoint(0, 0)), editor->size());
    os::FakeWindow window = fakeWindow(editor->internalWinId(), client.adjusted(-8, -31, 8, 8));
    window.attributes.pid = quint32(QCoreApplication::applicationPid());
    window.attributes.client = client;
    desktop.update([&](os::FakeDesktopState& state) { state.windows.append(window); });
    return editor;
}

} // namespace orvanthelix::test
