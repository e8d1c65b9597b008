/*
 * Reads and moves the pointer in root-window coordinates and tells whether its picture can be
 * seen. Each call locks the connection and drops pending events before its one request. An empty
 * optional means the answer is unknown, not that the cursor is hidden or at the origin.
 */
#include "platform/os/x11/X11MouseCursor.h"

#include <xcb/xfixes.h>

#include <algorithm>

namespace orvanthelix::os::x11 {

X11MouseCursor::X11MouseCursor(const X11Connection& connection)
    : m_x(connection)
{
}

std::optional<QPoint> X11MouseCursor::cursorPosition() const
{
    const auto lock = m_x.lock();
    m_x.dropEvents();
    const auto pointer = m_x.reply<xcb_query_pointer_reply_t>(xcb_query_pointer(m_x.get(), m_x.root()));
    // On another screen of the display the position means nothing here.
    if (!pointer || !pointer->same_screen)
        return std::nullopt;
    return QPoint(pointer->root_x, pointer->root_y);
}

bool X11MouseCursor::moveCursor(const QPoint& physical)
{
    // X coordinates are 16 bits wide; the server keeps the pointer on the screen.
    const auto coordinate = [](int value) { return qint16(qBound(-32768, value, 32767)); };
    const auto lock = m_x.lock();
    m_x.dropEvents();
    // With no source window the move is unconditional, and with the root as destination the
    // coordinates are absolute; an x of 40000 is sent as 32767.
    return m_x.check(xcb_warp_pointer_checked(m_x.get(), XCB_NONE, m_x.root(), 0, 0, 0, 0, coordinate(physical.x()),
                                              coordinate(physical.y())));
}

std::optional<bool> X11MouseCursor::cursorShowing() const
{
    if (!m_x.has(Extension::XFixes))
        return std::nullopt;
    const auto lock = m_x.lock();
    m_x.dropEvents();
    const auto image = m_x.reply<xcb_xfixes_get_cursor_image_reply_t>(xcb_xfixes_get_cursor_image(m_x.get()));
    if (!image)
        return std::nullopt;
    const int length = xcb_xfixes_get_cursor_image_cursor_image_length(image.get());
    // The pixel walk below runs over this length, so a picture that disagrees with its own size is
    // refused.
    if (length != int(image->width) * int(image->height))
        return std::nullopt;
    const quint32* pixels = xcb_xfixes_get_cursor_image_cursor_image(image.get());
    // One pixel with non-zero alpha is enough; a fully transparent or empty picture counts as
    // hidden.
    return std::any_of(pixels, pixels + length, [](quint32 argb) { return (argb >> 24) != 0; });
}

} // namespace orvanthelix::os::x11
