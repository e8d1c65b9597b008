#pragma once

#include "platform/os/ScreenPixels.h"
#include "platform/os/x11/X11Connection.h"

#include <atomic>

namespace orvanthelix::os::x11 {

// Grabs from the root window, through shared memory where the server is
// local. Needs a 24- or 32-bit true-colour root with 32 bits per pixel.
class X11ScreenPixels final : public ScreenPixels {
public:
    explicit X11ScreenPixels(const X11Connection& connection);

    QImage grabPhysicalRect(const QRect& physical) const override;

    // Whether the root's pixels can be read into Format_RGB32 at all.
    static bool rootHasRgb32Pixels(const X11Connection& connection);

private:
    QImage grabInsideRoot(const QRect& rect) const;

    const X11Connection& m_x;
    const bool m_supported;
    mutable std::atomic<bool> m_shmWorks{true};
};

} // namespace orvanthelix::os::x11
