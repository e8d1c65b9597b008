/*
 * Declares the X11 pointer access, which works on a connection it does not own.
 */
#pragma once

#include "platform/os/MouseCursor.h"
#include "platform/os/x11/X11Connection.h"

namespace orvanthelix::os::x11 {

class X11MouseCursor final : public MouseCursor {
public:
    explicit X11MouseCursor(const X11Connection& connection);

    std::optional<QPoint> cursorPosition() const override;
    bool moveCursor(const QPoint& physical) override;
    std::optional<bool> cursorShowing() const override;

private:
    // Borrowed; it must outlive this object.
    const X11Connection& m_x;
};

} // namespace orvanthelix::os::x11
