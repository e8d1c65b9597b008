#pragma once

#include <QRect>

class QScreen;

namespace orvanthelix::os {

// Where a Qt screen lies in physical virtual-screen pixels: Qt keeps a
// screen's top-left in device pixels and scales only its size.
QRect physicalScreenRect(const QScreen& screen);

} // namespace orvanthelix::os
