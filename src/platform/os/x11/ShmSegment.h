#pragma once

#include "platform/os/x11/X11Connection.h"

#include <xcb/shm.h>

#include <cstddef>
#include <memory>

namespace orvanthelix::os::x11 {

// Memory the X server writes images into directly (MIT-SHM through a file
// descriptor, so no System V segment can outlive the program).
class ShmSegment {
public:
    // A segment of at least that many bytes attached to the connection's
    // server; null when shared memory is not available. Takes the lock of
    // the connection's caller for granted.
    static std::unique_ptr<ShmSegment> create(const X11Connection& connection, std::size_t bytes);
    ~ShmSegment();

    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    xcb_shm_seg_t id() const { return m_segment; }
    uchar* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    ShmSegment() = default;

    const X11Connection* m_x = nullptr;
    xcb_shm_seg_t m_segment = 0;
    uchar* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace orvanthelix::os::x11
