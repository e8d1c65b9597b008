#pragma once

#include "platform/os/WindowFrames.h"
#include "platform/os/x11/X11Connection.h"

namespace orvanthelix::os::x11 {

// Isolated window frames through Composite: the window's top-level
// ancestor (the window manager's frame, decorations included) is redirected
// into a pixmap of its own, and Damage says when it drew something new. Each
// stream has a connection of its own, so that its events reach only it and
// the redirection ends with it.
class X11WindowFrames final : public WindowFrames {
public:
    explicit X11WindowFrames(const X11Connection& connection);

    bool isSupported() const override;
    std::optional<QRect> windowRect(quint64 window) const override;
    std::unique_ptr<WindowFrameStream> openStream(quint64 window, bool withCursor) override;

private:
    const X11Connection& m_x;
};

} // namespace orvanthelix::os::x11
