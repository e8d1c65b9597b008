#pragma once

#include "platform/os/Monitors.h"
#include "platform/os/x11/X11Connection.h"

namespace orvanthelix::os::x11 {

// The RandR monitors of the screen; one monitor covering the root window
// when RandR lists none (or is missing), named like the one screen Qt then
// shows.
class X11Monitors final : public Monitors {
public:
    explicit X11Monitors(const X11Connection& connection);

    QList<Monitor> connectedMonitors() const override;
    QList<DisplayDevice> displayDevices(const QString& deviceName) const override;
    QString display() const override;

    // The name Qt's xcb platform gives the screen of a display without RandR
    // monitors: the display name without its screen part, a dot and the
    // screen number (":99" and screen 0 give ":99.0").
    static QString rootScreenName(const QByteArray& displayName, int screenNumber);

private:
    const X11Connection& m_x;
};

} // namespace orvanthelix::os::x11
