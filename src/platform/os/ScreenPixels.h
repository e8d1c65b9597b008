#pragma once

#include <QImage>
#include <QRect>

namespace orvanthelix::os {

class ScreenPixels {
public:
    virtual ~ScreenPixels() = default;

    // A Format_RGB32 copy of what the screen shows in a physical rectangle,
    // layered windows included; a null image on any failure. Callers keep
    // the rectangle within the capture pixel limit.
    virtual QImage grabPhysicalRect(const QRect& physical) const = 0;
};

} // namespace orvanthelix::os
