#pragma once

#include "platform/os/Backend.h"

#include <QByteArray>

#include <memory>

namespace orvanthelix::os::atspi {
class AtspiAccessibility;
}

namespace orvanthelix::os::x11 {

class X11Connection;
class X11Monitors;
class X11TopLevelWindows;
class X11ScreenPixels;
class X11MouseCursor;
class X11Surfaces;
class X11WindowFrames;
class X11Hotkeys;
class X11InputWatch;
class XdgAutostart;
class SecretServiceCredentials;

// The desktop of an X server, reached through a connection of the backend's
// own (not Qt's): its replies and events are read only here, its waits are
// bounded, and it may be used from any thread.
class X11Backend final : public Backend {
public:
    // The backend of the display (empty: DISPLAY); an unavailable backend
    // saying why when the display cannot be reached.
    static std::unique_ptr<Backend> create(const QByteArray& display = {});
    ~X11Backend() override;

    QString name() const override;
    bool isAvailable() const override;
    QString unavailableReason() const override;

    Monitors& monitors() override;
    TopLevelWindows& windows() override;
    ScreenPixels& pixels() override;
    MouseCursor& cursor() override;
    Surfaces& surfaces() override;
    WindowFrames& windowFrames() override;
    Hotkeys& hotkeys() override;
    Autostart& autostart() override;
    Clock& clock() override;
    Accessibility& accessibility() override;
    InputWatch& inputWatch() override;
    Credentials& credentials() override;

private:
    explicit X11Backend(std::unique_ptr<X11Connection> connection);

    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<X11Monitors> m_monitors;
    std::unique_ptr<X11TopLevelWindows> m_windows;
    std::unique_ptr<X11ScreenPixels> m_pixels;
    std::unique_ptr<X11MouseCursor> m_cursor;
    std::unique_ptr<X11Surfaces> m_surfaces;
    std::unique_ptr<X11WindowFrames> m_frames;
    std::unique_ptr<X11Hotkeys> m_hotkeys;
    std::unique_ptr<XdgAutostart> m_autostart;
    std::unique_ptr<SteadyClock> m_clock;
    std::unique_ptr<atspi::AtspiAccessibility> m_accessibility;
    std::unique_ptr<X11InputWatch> m_inputWatch;
    std::unique_ptr<SecretServiceCredentials> m_credentials;
};

} // namespace orvanthelix::os::x11
