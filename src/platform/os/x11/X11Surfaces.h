#pragma once

#include "platform/os/Surfaces.h"
#include "platform/os/x11/X11Connection.h"

namespace orvanthelix::os::x11 {

// Surfaces are Qt's windows, created on Qt's own connection: before acting on
// one, everything Qt sent is made to reach the server, so that the window
// is there as Qt last described it. X11 has no capture exclusion.
class X11Surfaces final : public Surfaces {
public:
    explicit X11Surfaces(const X11Connection& connection);

    bool keepAbove(quint64 window) override;
    bool bringToForeground(quint64 window) override;
    bool excludeFromCapture(quint64 window) override;
    bool isExcludedFromCapture(quint64 window) const override;
    bool makeClickThrough(quint64 window) override;
    bool setDarkDecoration(quint64 window, bool dark) override;
    // Someone owns the selection "_NET_WM_CM_S<n>" of the connection's screen.
    bool compositingManagerRuns() const override;

private:
    bool sendToWindowManager(xcb_window_t window, xcb_atom_t type, const quint32 (&data)[5]) const;
    bool isManaged(xcb_window_t window) const;

    const X11Connection& m_x;
};

} // namespace orvanthelix::os::x11
