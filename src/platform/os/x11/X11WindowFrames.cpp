/*
 * Opens a stream of one window's frames over XCB and collects their pixels by polling.
 * openStream() redirects the top-level window, attaches damage reporting and names its pixmap,
 * then hands these to the stream together with a connection of its own. The caller asks
 * takeNewestFrame() until it issues a copy, then readCopy() until that copy is ready or has
 * failed. One copy is under way at a time: its crop, origin and request number are shared state
 * that a further take would overwrite.
 */
#include "platform/os/x11/X11WindowFrames.h"

#include "platform/os/Clock.h"
#include "platform/os/x11/ShmSegment.h"

#include <QPainter>

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/xfixes.h>

#include <cstring>

namespace orvanthelix::os::x11 {
namespace {

// Redirecting a covered window exposes what was hidden, and the window
// repaints it: its first frame counts once it has drawn nothing new for a
// moment, or after the longer wait at the latest.
constexpr qint64 kSettleMs = 60;
constexpr qint64 kMaxSettleMs = 750;

// X leaves the border out of width and height, so it is added on both sides: 800 x 600 with a
// border of 2 gives 804 x 604. The position is relative to the parent, which makes it root
// coordinates for a top-level window. A failed request, as for a destroyed window, gives nullopt.
std::optional<QRect> outerGeometry(const X11Connection& x, xcb_window_t window, quint8* depth = nullptr)
{
    const auto geometry = x.reply<xcb_get_geometry_reply_t>(xcb_get_geometry(x.get(), window));
    if (!geometry)
        return std::nullopt;
    if (depth)
        *depth = geometry->depth;
    const int border = geometry->border_width;
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
}

class X11WindowFrameStream final : public WindowFrameStream {
public:
    X11WindowFrameStream(std::unique_ptr<X11Connection> connection, xcb_window_t topLevel, xcb_pixmap_t pixmap,
                         xcb_damage_damage_t damage, QSize contentSize, quint8 depth, bool withCursor)
        : m_x(std::move(connection))
        , m_topLevel(topLevel)
        , m_pixmap(pixmap)
        , m_damage(damage)
        , m_contentSize(contentSize)
        , m_depth(depth)
        , m_withCursor(withCursor)
        , m_openedAt(steadyClockMs())
        , m_lastDamageAt(m_openedAt)
    {
    }

    ~X11WindowFrameStream() override
    {
        // Closing the connection ends the redirection and frees the rest.
        m_segment.reset();
        xcb_damage_destroy(m_x->get(), m_damage);
        xcb_free_pixmap(m_x->get(), m_pixmap);
        xcb_flush(m_x->get());
    }

    QSize contentSize() const override { return m_contentSize; }

    // Decides from the damage events whether there is anything to copy, then only sends the
    // requests; readCopy() collects the answers. NoNewFrame means ask again later, while Failed
    // covers a lost connection, a window that is gone or resized, and a crop outside the frame.
    Take takeNewestFrame(const QRect& crop) override
    {
        readEvents();
        if (m_x->hasError())
            return Take::Failed;
        if (!m_newFrame)
            return Take::NoNewFrame;
        const qint64 now = steadyClockMs();
        // With damage 20 and 50 ms after opening, the first frame can be taken from 110 ms on; a
        // window that never stops drawing is taken from 750 ms on. Later frames skip the wait.
        if (!m_tookFirst && now - m_lastDamageAt < kSettleMs && now - m_openedAt < kMaxSettleMs)
            return Take::NoNewFrame;

        const std::optional<QRect> outer = outerGeometry(*m_x, m_topLevel);
        if (!outer || outer->size() != m_contentSize || !QRect(QPoint(0, 0), m_contentSize).contains(crop))
            return Take::Failed;
        // Cleared before the subtract and the copy: drawing that falls between those two raises a
        // new event, so it costs an extra frame instead of being lost.
        m_newFrame = false;
        m_tookFirst = true;
        m_crop = crop;
        m_origin = outer->topLeft();
        // Whatever the window draws from here on is the next frame.
        xcb_damage_subtract(m_x->get(), m_damage, XCB_NONE, XCB_NONE);
        const std::size_t bytes = std::size_t(crop.width()) * std::size_t(crop.height()) * 4;
        // A segment is reused for any crop that fits: 100 x 50 needs 20000 bytes, so 80 x 50 later
        // needs no new one. If none can be made, the pixels come in the reply.
        if (!m_segment || m_segment->size() < bytes)
            m_segment = ShmSegment::create(*m_x, bytes);
        m_imageSequence =
            m_segment ? xcb_shm_get_image(m_x->get(), m_pixmap, qint16(crop.x()), qint16(crop.y()),
                                          quint16(crop.width()), quint16(crop.height()), 0xffffffffu,
                                          XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment->id(), 0)
                            .sequence
                      : xcb_get_image(m_x->get(), XCB_IMAGE_FORMAT_Z_PIXMAP, m_pixmap, qint16(crop.x()),
                                      qint16(crop.y()), quint16(crop.width()), quint16(crop.height()), 0xffffffffu)
                            .sequence;
        if (m_withCursor)
            m_cursor = xcb_xfixes_get_cursor_image(m_x->get());
        xcb_flush(m_x->get());
        m_copyIssued = true;
        return Take::Issued;
    }

    // Called until it stops returning Pending. The pixel reply can be taken off the connection
    // only once and is held in m_pixels, so a call that still waits for the cursor does not poll
    // for it again. The image is written only on Ready.
    Read readCopy(QImage* image) override
    {
        if (!m_copyIssued)
            return Read::Failed;
        if (!m_pixels) {
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (!xcb_poll_for_reply(m_x->get(), m_imageSequence, &reply, &error))
                return m_x->hasError() ? Read::Failed : Read::Pending;
            const bool failed = error || !reply;
            std::free(error);
            m_pixels.reset(static_cast<uchar*>(reply));
            if (failed) {
                finishCopy();
                return Read::Failed;
            }
        }
        if (m_withCursor && !readCursor())
            return m_x->hasError() ? Read::Failed : Read::Pending;

        QImage copy = toImage();
        if (!copy.isNull() && m_cursorImage)
            drawCursor(&copy, *m_cursorImage);
        // toImage() has copied the pixels out by now, so the reply can go and the next take may
        // overwrite the segment.
        finishCopy();
        if (copy.isNull())
            return Read::Failed;
        *image = copy;
        return Read::Ready;
    }

private:
    // Until the first frame is taken, each damage report is subtracted at once, so further drawing
    // moves m_lastDamageAt and prolongs the settling. Afterwards the damage stands until
    // takeNewestFrame() subtracts it, so many drawings between two frames cost one event.
    void readEvents()
    {
        const quint8 damageNotify = m_x->firstEvent(Extension::Damage) + XCB_DAMAGE_NOTIFY;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_x->get())) {
            // The top bit only marks events sent by another client, so it is masked off before
            // comparing.
            if ((event->response_type & 0x7f) == damageNotify) {
                m_newFrame = true;
                m_lastDamageAt = steadyClockMs();
                // Reported again only after a subtract.
                if (!m_tookFirst)
                    xcb_damage_subtract(m_x->get(), m_damage, XCB_NONE, XCB_NONE);
            }
            std::free(event);
        }
        xcb_flush(m_x->get());
    }

    void finishCopy()
    {
        m_copyIssued = false;
        m_pixels.reset();
        m_cursorImage.reset();
    }

    // Whether the cursor's answer is in (it follows the pixels).
    bool readCursor()
    {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(m_x->get(), m_cursor.sequence, &reply, &error))
            return false;
        // An error leaves the cursor null but still counts as its answer: the frame is then
        // delivered without a pointer.
        std::free(error);
        const XcbReply<xcb_xfixes_get_cursor_image_reply_t> cursor(
            static_cast<xcb_xfixes_get_cursor_image_reply_t*>(reply));
        if (cursor
            && xcb_xfixes_get_cursor_image_cursor_image_length(cursor.get()) == int(cursor->width) * cursor->height) {
            QImage shape(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
            if (!shape.isNull()) {
                const quint32* source = xcb_xfixes_get_cursor_image_cursor_image(cursor.get());
                for (int y = 0; y < shape.height(); ++y)
                    std::memcpy(shape.scanLine(y), source + std::size_t(y) * cursor->width,
                                std::size_t(cursor->width) * 4);
                // The reported position is the hotspot's: at (500, 300) with the hotspot at (4,
                // 4), the shape starts at (496, 296).
                m_cursorImage = CursorImage{shape, QPoint(cursor->x - cursor->xhot, cursor->y - cursor->yhot)};
            }
        }
        return true;
    }

    struct CursorImage {
        QImage shape;
        QPoint topLeft; // root coordinates
    };

    void drawCursor(QImage* image, const CursorImage& cursor) const
    {
        QPainter painter(image);
        // From root to crop coordinates: a shape at (496, 296), with the window at (400, 200) and
        // the crop at (10, 20), is drawn at (86, 76). The painter clips what lies outside.
        painter.drawImage(cursor.topLeft - m_origin - m_crop.topLeft(), cursor.shape);
    }

    // The copy's pixels, from the shared memory or from the reply itself.
    QImage toImage() const
    {
        const int width = m_crop.width();
        const int height = m_crop.height();
        const std::size_t bytesPerLine = std::size_t(width) * 4;
        const std::size_t bytes = bytesPerLine * std::size_t(height);
        const uchar* data = nullptr;
        // The segment also tells which request was issued, and so which type the reply has. Too
        // few bytes for the crop give a null image, which readCopy() turns into Failed.
        if (m_segment) {
            if (reinterpret_cast<const xcb_shm_get_image_reply_t*>(m_pixels.get())->size < bytes)
                return {};
            data = m_segment->data();
        } else {
            const auto* reply = reinterpret_cast<const xcb_get_image_reply_t*>(m_pixels.get());
            if (std::size_t(xcb_get_image_data_length(reply)) < bytes)
                return {};
            data = xcb_get_image_data(reply);
        }
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        // Only a 32-bit window carries alpha; the top byte of the others is
        // undefined.
        const quint32 opaque = m_depth == 32 ? 0 : 0xff000000u;
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            std::memcpy(line, data + std::size_t(y) * bytesPerLine, bytesPerLine);
            if (opaque) {
                for (int x = 0; x < width; ++x)
                    line[x] |= opaque;
            }
        }
        return image;
    }

    // Declared first, so it is destroyed after the members that depend on it.
    std::unique_ptr<X11Connection> m_x;
    xcb_window_t m_topLevel;
    xcb_pixmap_t m_pixmap;
    xcb_damage_damage_t m_damage;
    QSize m_contentSize;
    quint8 m_depth;
    bool m_withCursor;
    // Must stay ahead of m_lastDamageAt, which the constructor initialises from it.
    qint64 m_openedAt;
    qint64 m_lastDamageAt;
    bool m_newFrame = true; // the window's current content
    bool m_tookFirst = false;
    bool m_copyIssued = false;
    QRect m_crop;
    // The window's top left in root coordinates when the frame was taken; the window may have
    // moved before the cursor is drawn.
    QPoint m_origin;
    std::unique_ptr<ShmSegment> m_segment; // null: the pixels come in the reply
    unsigned int m_imageSequence = 0;
    XcbReply<uchar> m_pixels; // the reply to the image request
    xcb_xfixes_get_cursor_image_cookie_t m_cursor{};
    std::optional<CursorImage> m_cursorImage;
};

} // namespace

X11WindowFrames::X11WindowFrames(const X11Connection& connection)
    : m_x(connection)
{
}

bool X11WindowFrames::isSupported() const
{
    return m_x.has(Extension::Composite) && m_x.has(Extension::Damage);
}

std::optional<QRect> X11WindowFrames::windowRect(quint64 window) const
{
    // X ids have 32 bits, so a larger handle would be cut down to another window's id.
    if (window == 0 || window > 0xffffffffu)
        return std::nullopt;
    // This connection is shared, unlike a stream's, so the lock is held across all the requests
    // below.
    const auto lock = m_x.lock();
    m_x.dropEvents();
    const xcb_window_t topLevel = m_x.topLevelAncestor(xcb_window_t(window));
    if (topLevel == XCB_NONE)
        return std::nullopt;
    return outerGeometry(m_x, topLevel);
}

std::unique_ptr<WindowFrameStream> X11WindowFrames::openStream(quint64 window, bool withCursor)
{
    if (!isSupported() || window == 0 || window > 0xffffffffu || (withCursor && !m_x.has(Extension::XFixes)))
        return nullptr;
    std::unique_ptr<X11Connection> x = X11Connection::open(m_x.displayName(), nullptr);
    if (!x || !x->has(Extension::Composite) || !x->has(Extension::Damage))
        return nullptr;

    const xcb_window_t topLevel = x->topLevelAncestor(xcb_window_t(window));
    quint8 depth = 0;
    const std::optional<QRect> outer = topLevel == XCB_NONE ? std::nullopt : outerGeometry(*x, topLevel, &depth);
    if (!outer || outer->isEmpty())
        return nullptr;
    xcb_connection_t* c = x->get();
    // The pixmap stays the window's while it keeps its size; a resize fails
    // the stream anyway. Should any of the three fail, closing the stream's
    // connection undoes the others.
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // The order matters: a pixmap can be named only for a window already redirected, and a braced
    // list is evaluated left to right. Naming also fails for an unmapped window. Automatic
    // redirection leaves it to the server to keep showing the window on the screen.
    if (!x->check({xcb_composite_redirect_window_checked(c, topLevel, XCB_COMPOSITE_REDIRECT_AUTOMATIC),
                   xcb_damage_create_checked(c, damage, topLevel, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY),
                   xcb_composite_name_window_pixmap_checked(c, topLevel, pixmap)}))
        return nullptr;
    return std::make_unique<X11WindowFrameStream>(std::move(x), topLevel, pixmap, damage, outer->size(), depth,
                                                  withCursor);
}

} // namespace orvanthelix::os::x11
