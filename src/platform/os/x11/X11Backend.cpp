/*
 * Opens one X connection and builds on it the parts that serve monitors, windows, pixels, input
 * and more of the desktop interface. Callers start at create, which answers with a working backend
 * or with an UnavailableBackend carrying the reason, and then reach each part through its
 * accessor. Autostart, clock and credentials are built without the connection, and accessibility
 * gets the window list instead.
 */
#include "platform/os/x11/X11Backend.h"

#include "platform/os/UnavailableBackend.h"
#include "platform/os/atspi/AtspiAccessibility.h"
#include "platform/os/x11/SecretServiceCredentials.h"
#include "platform/os/x11/X11Connection.h"
#include "platform/os/x11/X11Hotkeys.h"
#include "platform/os/x11/X11InputWatch.h"
#include "platform/os/x11/X11Monitors.h"
#include "platform/os/x11/X11MouseCursor.h"
#include "platform/os/x11/X11ScreenPixels.h"
#include "platform/os/x11/X11Surfaces.h"
#include "platform/os/x11/X11TopLevelWindows.h"
#include "platform/os/x11/X11WindowFrames.h"
#include "platform/os/x11/XdgAutostart.h"

#include <QCoreApplication>

namespace orvanthelix::os::x11 {

std::unique_ptr<Backend> X11Backend::create(const QByteArray& display)
{
    QString error;
    std::unique_ptr<X11Connection> connection = X11Connection::open(display, &error);
    if (!connection)
        return std::make_unique<UnavailableBackend>(QStringLiteral("x11"), error);
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<Backend>(new X11Backend(std::move(connection)));
}

// Members are built in the order the header declares them: the connection must come first, the
// windows before the accessibility and the clock before the input watch. Destruction runs
// backwards, so the connection is released after its users are gone.
X11Backend::X11Backend(std::unique_ptr<X11Connection> connection)
    : m_connection(std::move(connection))
    , m_monitors(std::make_unique<X11Monitors>(*m_connection))
    , m_windows(std::make_unique<X11TopLevelWindows>(*m_connection))
    , m_pixels(std::make_unique<X11ScreenPixels>(*m_connection))
    , m_cursor(std::make_unique<X11MouseCursor>(*m_connection))
    , m_surfaces(std::make_unique<X11Surfaces>(*m_connection))
    , m_frames(std::make_unique<X11WindowFrames>(*m_connection))
    , m_hotkeys(std::make_unique<X11Hotkeys>(*m_connection))
    , m_autostart(std::make_unique<XdgAutostart>())
    , m_clock(std::make_unique<SteadyClock>())
    , m_accessibility(std::make_unique<atspi::AtspiAccessibility>(*m_windows))
    , m_inputWatch(std::make_unique<X11InputWatch>(*m_connection, *m_clock))
    , m_credentials(std::make_unique<SecretServiceCredentials>())
{
}

// Defined here because the header only forward-declares most part types, and unique_ptr needs them
// complete to delete them.
X11Backend::~X11Backend() = default;

QString X11Backend::name() const { return QStringLiteral("x11"); }
// Asked afresh on each call; an xcb connection in error stays so, hence a backend once lost does
// not come back.
bool X11Backend::isAvailable() const { return !m_connection->hasError(); }

QString X11Backend::unavailableReason() const
{
    if (!m_connection->hasError())
        return {};
    return QCoreApplication::translate("orvanthelix::os::Backend", "Die Verbindung zum X-Server ist abgebrochen.");
}

Monitors& X11Backend::monitors() { return *m_monitors; }
TopLevelWindows& X11Backend::windows() { return *m_windows; }
ScreenPixels& X11Backend::pixels() { return *m_pixels; }
MouseCursor& X11Backend::cursor() { return *m_cursor; }
Surfaces& X11Backend::surfaces() { return *m_surfaces; }
WindowFrames& X11Backend::windowFrames() { return *m_frames; }
Hotkeys& X11Backend::hotkeys() { return *m_hotkeys; }
Autostart& X11Backend::autostart() { return *m_autostart; }
Clock& X11Backend::clock() { return *m_clock; }
Accessibility& X11Backend::accessibility() { return *m_accessibility; }
InputWatch& X11Backend::inputWatch() { return *m_inputWatch; }
Credentials& X11Backend::credentials() { return *m_credentials; }

} // namespace orvanthelix::os::x11
