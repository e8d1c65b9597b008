#pragma once

#include "platform/os/ScreenPixels.h"
#include "platform/os/x11/X11Connection.h"

#include <atomic>
#include <memory>

namespace orvanthelix::os::x11 {

class ShmSegment;

// Grabs from the root window, through shared memory where the server is
// local. Needs a 24- or 32-bit true-colour root with 32 bits per pixel.
class X11ScreenPixels final : public ScreenPixels {
public:
    explicit X11ScreenPixels(const X11Connection& connection);
    ~X11ScreenPixels() override;

    QImage grabPhysicalRect(const QRect& physical) const override;

    // Whether the root's pixels can be read into Format_RGB32 at all.
    static bool rootHasRgb32Pixels(const X11Connection& connection);

    // The server's 32-bit pixel rows as Format_RGB32. The server leaves the
    // top byte of 24-bit pixels undefined; the format promises 0xff there,
    // and code that compares grabs with other pictures word by word relies
    // on it.
    static QImage imageFromServerPixels(const uchar* data, const QSize& size, int bytesPerLine);

private:
    QImage grabInsideRoot(const QRect& rect) const;

    const X11Connection& m_x;
    const bool m_supported;
    // Kept for the next grab: fresh shared memory costs the server more
    // page faults than the copy out of warm memory costs us.
    mutable std::unique_ptr<ShmSegment> m_segment;
    mutable std::atomic<bool> m_shmWorks{true};
};

} // namespace orvanthelix::os::x11
