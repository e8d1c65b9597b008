/*
 * Maps anonymous shared memory here and passes its descriptor to the X server; create returns a
 * segment both mapped and attached, or undoes its steps and returns null.
 */
#include "platform/os/x11/ShmSegment.h"

#include <sys/mman.h>
#include <unistd.h>

namespace orvanthelix::os::x11 {
std::unique_ptr<ShmSegment> ShmSegment::create(const X11Connection& connection, std::size_t bytes)
{
    // Descriptors pass only over a local socket, and mmap rejects zero bytes.
    if (!connection.has(Extension::Shm) || !connection.isLocal() || bytes == 0)
        return nullptr;
    const int fd = ::memfd_create("orvanthelix-x11-image", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // A new memfd has size zero, and touching mapped pages beyond its end would raise SIGBUS.
    if (::ftruncate(fd, off_t(bytes)) != 0) {
        ::close(fd);
        return nullptr;
    }
    void* address = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<ShmSegment> segment(new ShmSegment);
    segment->m_x = &connection;
    segment->m_data = static_cast<uchar*>(address);
    segment->m_size = bytes;
    segment->m_segment = xcb_generate_id(connection.get());
    // xcb closes the descriptor once it is sent; the mapping stays.
    if (!connection.check(xcb_shm_attach_fd_checked(connection.get(), segment->m_segment, fd, 0))) {
        // With the id zeroed, the destructor unmaps the memory but does not detach what was never
        // attached.
        segment->m_segment = 0;
        return nullptr;
    }
    return segment;
}

ShmSegment::~ShmSegment()
{
    if (m_segment)
        xcb_shm_detach(m_x->get(), m_segment);
    if (m_data)
        ::munmap(m_data, m_size);
}

} // namespace orvanthelix::os::x11
