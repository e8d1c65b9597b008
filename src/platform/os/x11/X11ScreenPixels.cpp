/*
 * Copies rectangles of the root window into Format_RGB32 images. grabPhysicalRect() clips the
 * request to the root and pads the rest with black, grabInsideRoot() fetches the pixels through
 * shared memory or an ordinary reply, and imageFromServerPixels() copies them out. The segment is
 * shared by successive grabs, so it is only touched with the connection's lock held. A null image
 * means failure or an unsupported root.
 */
#include "platform/os/x11/X11ScreenPixels.h"

#include "platform/os/x11/ShmSegment.h"

#include <QPainter>

#include <cstddef>

namespace orvanthelix::os::x11 {
namespace {

// 256 x 256 pixels at 4 bytes each just reach this size and go through shared memory.
constexpr std::size_t kShmMinimumBytes = 256 * 1024;
// Larger segments are not kept between grabs (two 4K monitors' worth).
constexpr std::size_t kShmKeptBytes = std::size_t(2) * 3840 * 2160 * 4;

// Big grabs take the server longer than an ordinary reply.
int grabTimeoutMs(const QRect& rect)
{
    // Adds one millisecond per 20000 pixels: 3840 x 2160 gets 414 ms on top. The product is taken
    // in 64 bits so that large rectangles do not overflow.
    return X11Connection::kReplyTimeoutMs + int(qint64(rect.width()) * rect.height() / 20000);
}

} // namespace

X11ScreenPixels::X11ScreenPixels(const X11Connection& connection)
    : m_x(connection)
    , m_supported(rootHasRgb32Pixels(connection))
{
}

X11ScreenPixels::~X11ScreenPixels()
{
    // Released here rather than by the member's own destruction, which would run after the lock is
    // gone.
    const auto lock = m_x.lock();
    m_segment.reset();
}

bool X11ScreenPixels::rootHasRgb32Pixels(const X11Connection& connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    const xcb_screen_t& screen = connection.screen();
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (screen.root_depth != 24 && screen.root_depth != 32))
        return false;
    bool thirtyTwoBits = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        // The root depth alone does not tell the memory layout: the server lists bits per pixel
        // and row padding separately for each depth.
        if (it.data->depth == screen.root_depth)
            thirtyTwoBits = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    }
    for (auto depth = xcb_screen_allowed_depths_iterator(&screen); depth.rem; xcb_depth_next(&depth)) {
        for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual)) {
            // Only the root's own visual decides; its masks must match the 0xRRGGBB order of
            // Format_RGB32.
            if (visual.data->visual_id == screen.root_visual)
                return thirtyTwoBits && visual.data->red_mask == 0xff0000 && visual.data->green_mask == 0xff00
                       && visual.data->blue_mask == 0xff;
        }
    }
    return false;
}

QImage X11ScreenPixels::grabPhysicalRect(const QRect& physical) const
{
    if (!m_supported || physical.isEmpty())
        return {};
    const QRect root(0, 0, m_x.screen().width_in_pixels, m_x.screen().height_in_pixels);
    const QRect inside = physical & root;
    if (inside == physical)
        return grabInsideRoot(physical);

    // What lies beyond the root shows no monitor: black.
    QImage image(physical.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::black);
    if (inside.isEmpty())
        return image;
    const QImage part = grabInsideRoot(inside);
    if (part.isNull())
        return {};
    QPainter painter(&image);
    // Source mode replaces the black pixels instead of blending with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // For a request at x = -100, 300 wide, on a wider root, the part starts at 0 and is drawn at
    // 100, leaving 100 black columns on the left.
    painter.drawImage(inside.topLeft() - physical.topLeft(), part);
    painter.end();
    return image;
}

// The rectangle must lie wholly inside the root and not be empty: the server refuses to read an
// image beyond the root, and the 16-bit casts below rely on it too.
QImage X11ScreenPixels::grabInsideRoot(const QRect& rect) const
{
    const auto lock = m_x.lock();
    m_x.dropEvents();
    // With 32 bits per pixel and 32-bit row padding, rows follow each other without gaps.
    const int bytesPerLine = rect.width() * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(rect.height());

    // Small grabs are quicker without setting up shared memory.
    if (m_shmWorks && bytes >= kShmMinimumBytes) {
        // A larger segment is reused for a smaller grab; only a too small one is replaced.
        if (!m_segment || m_segment->size() < bytes) {
            m_segment.reset();
            m_segment = ShmSegment::create(m_x, bytes);
            // One failed creation turns shared memory off for the life of this object, and this
            // grab goes on with the ordinary request.
            m_shmWorks = m_segment != nullptr;
        }
        if (m_segment) {
            const auto cookie = xcb_shm_get_image(m_x.get(), m_x.root(), qint16(rect.x()), qint16(rect.y()),
                                                  quint16(rect.width()), quint16(rect.height()), 0xffffffffu,
                                                  XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment->id(), 0);
            // The server has finished writing the segment once this reply is in, so the pixels
            // must not be read earlier.
            const auto reply = m_x.reply<xcb_shm_get_image_reply_t>(cookie, grabTimeoutMs(rect));
            QImage image;
            if (reply && reply->size >= bytes)
                image = imageFromServerPixels(m_segment->data(), rect.size(), bytesPerLine);
            // The image holds its own copy by now, so the segment can go.
            if (m_segment->size() > kShmKeptBytes)
                m_segment.reset();
            return image;
        }
    }

    const auto cookie = xcb_get_image(m_x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, m_x.root(), qint16(rect.x()),
                                      qint16(rect.y()), quint16(rect.width()), quint16(rect.height()), 0xffffffffu);
    const auto reply = m_x.reply<xcb_get_image_reply_t>(cookie, grabTimeoutMs(rect));
    // A short reply would make the copy read past its end.
    if (!reply || std::size_t(xcb_get_image_data_length(reply.get())) < bytes)
        return {};
    return imageFromServerPixels(xcb_get_image_data(reply.get()), rect.size(), bytesPerLine);
}

QImage X11ScreenPixels::imageFromServerPixels(const uchar* data, const QSize& size, int bytesPerLine)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < size.height(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(data + std::size_t(y) * std::size_t(bytesPerLine));
        auto* to = reinterpret_cast<quint32*>(image.scanLine(y));
        // Setting the top byte turns 0x00123456 into 0xff123456.
        for (int x = 0; x < size.width(); ++x)
            to[x] = from[x] | 0xff000000u;
    }
    return image;
}

} // namespace orvanthelix::os::x11
