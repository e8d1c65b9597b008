#pragma once

#include <QPoint>

#include <optional>

namespace orvanthelix::os {

class MouseCursor {
public:
    virtual ~MouseCursor() = default;

    // The pointer position in physical virtual-screen pixels; nothing when it
    // cannot be read.
    virtual std::optional<QPoint> cursorPosition() const = 0;
    // Moves the pointer; false when the system refused.
    virtual bool moveCursor(const QPoint& physical) = 0;

    // Whether the pointer is drawn at all: its current image has a pixel that
    // is not fully transparent (programs hide it with a blank image). Nothing
    // when the image cannot be read.
    virtual std::optional<bool> cursorShowing() const = 0;
};

} // namespace orvanthelix::os
