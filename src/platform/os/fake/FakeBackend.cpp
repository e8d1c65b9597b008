#include "platform/os/fake/FakeBackend.h"

#include <QFileInfo>
#include <QPainter>
#include <QRegion>

#include <utility>

namespace orvanthelix::os {

class FakeBackend::FakeMonitors final : public Monitors {
public:
    explicit FakeMonitors(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    QList<Monitor> connectedMonitors() const override
    {
        if (!m_desktop.beginCall(FakeCall::ConnectedMonitors))
            return {};
        QList<Monitor> monitors;
        for (const FakeMonitor& monitor : m_desktop.state().monitors)
            monitors.append(monitor.monitor);
        return monitors;
    }

    QList<DisplayDevice> displayDevices(const QString& deviceName) const override
    {
        if (!m_desktop.beginCall(FakeCall::DisplayDevices))
            return {};
        for (const FakeMonitor& monitor : m_desktop.state().monitors) {
            if (monitor.monitor.deviceName == deviceName)
                return monitor.displayDevices;
        }
        return {};
    }

private:
    FakeDesktop& m_desktop;
};

class FakeBackend::FakeTopLevelWindows final : public TopLevelWindows {
public:
    explicit FakeTopLevelWindows(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    QList<quint64> topLevelWindows() const override
    {
        if (!m_desktop.beginCall(FakeCall::TopLevelWindows))
            return {};
        QList<quint64> handles;
        for (const FakeWindow& window : m_desktop.state().windows)
            handles.append(window.attributes.handle);
        return handles;
    }

    std::optional<WindowAttributes> windowAttributes(quint64 handle) const override
    {
        if (!m_desktop.beginCall(FakeCall::WindowAttributes))
            return std::nullopt;
        const std::optional<FakeWindow> window = m_desktop.window(handle);
        if (!window)
            return std::nullopt;
        return window->attributes;
    }

    quint64 foregroundWindow() const override
    {
        if (!m_desktop.beginCall(FakeCall::ForegroundWindow))
            return 0;
        return m_desktop.state().foreground;
    }

    QString executableBaseName(quint32 pid) const override
    {
        if (!m_desktop.beginCall(FakeCall::ExecutableBaseName))
            return {};
        for (const FakeWindow& window : m_desktop.state().windows) {
            if (window.attributes.pid == pid && !window.executable.isEmpty())
                return QFileInfo(window.executable).completeBaseName();
        }
        return {};
    }

private:
    FakeDesktop& m_desktop;
};

class FakeBackend::FakeScreenPixels final : public ScreenPixels {
public:
    explicit FakeScreenPixels(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    // The monitors' backgrounds with the shown windows painted bottom up;
    // black wherever no monitor is.
    QImage grabPhysicalRect(const QRect& physical) const override
    {
        if (!m_desktop.beginCall(FakeCall::GrabPhysicalRect) || physical.isEmpty())
            return {};
        QImage image(physical.size(), QImage::Format_RGB32);
        if (image.isNull())
            return {};
        image.fill(Qt::black);

        const FakeDesktopState state = m_desktop.state();
        QPainter painter(&image);
        painter.translate(-physical.topLeft());
        QRegion desktop;
        for (const FakeMonitor& monitor : state.monitors) {
            const QRect shown = monitor.monitor.physical & physical;
            if (shown.isEmpty())
                continue;
            painter.fillRect(shown, monitor.background);
            desktop += shown;
        }
        painter.setClipRegion(desktop);
        for (auto it = state.windows.crbegin(); it != state.windows.crend(); ++it) {
            const WindowAttributes& attributes = it->attributes;
            if (!attributes.visible || attributes.minimised || attributes.cloaked || attributes.captureExcluded
                || !attributes.frame || !attributes.frame->intersects(physical))
                continue;
            const QRect frame = *attributes.frame;
            if (!it->image.isNull())
                painter.drawImage(frame.topLeft(), it->image, QRect(QPoint(0, 0), frame.size()));
            else if (it->color.isValid())
                painter.fillRect(frame, it->color);
        }
        painter.end();
        return image;
    }

private:
    FakeDesktop& m_desktop;
};

class FakeBackend::FakeMouseCursor final : public MouseCursor {
public:
    explicit FakeMouseCursor(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    std::optional<QPoint> cursorPosition() const override
    {
        if (!m_desktop.beginCall(FakeCall::CursorPosition))
            return std::nullopt;
        return m_desktop.state().cursor;
    }

    bool moveCursor(const QPoint& physical) override
    {
        if (!m_desktop.beginCall(FakeCall::MoveCursor))
            return false;
        m_desktop.update([&](FakeDesktopState& state) { state.cursor = physical; });
        return true;
    }

private:
    FakeDesktop& m_desktop;
};

FakeBackend::FakeBackend(std::shared_ptr<FakeDesktop> desktop)
    : m_desktop(std::move(desktop))
    , m_monitors(std::make_unique<FakeMonitors>(*m_desktop))
    , m_windows(std::make_unique<FakeTopLevelWindows>(*m_desktop))
    , m_pixels(std::make_unique<FakeScreenPixels>(*m_desktop))
    , m_cursor(std::make_unique<FakeMouseCursor>(*m_desktop))
{
}

FakeBackend::~FakeBackend() = default;

QString FakeBackend::name() const { return QStringLiteral("fake"); }
bool FakeBackend::isAvailable() const { return true; }
QString FakeBackend::unavailableReason() const { return {}; }

Monitors& FakeBackend::monitors() { return *m_monitors; }
TopLevelWindows& FakeBackend::windows() { return *m_windows; }
ScreenPixels& FakeBackend::pixels() { return *m_pixels; }
MouseCursor& FakeBackend::cursor() { return *m_cursor; }

FakeDesktop& FakeBackend::desktop() const { return *m_desktop; }

} // namespace orvanthelix::os
