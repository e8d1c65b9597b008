#pragma once

#include <QSize>

namespace orvanthelix::windows {

// The size of the picture a gaming run records from a monitor of source
// physical pixels. maxVideoHeight 0 keeps the source; 720 and 1080 fit it
// into a 1280 x 720 or 1920 x 1080 box (upright for an upright source),
// keeping its aspect ratio, the dependent side rounded down; a source that
// fits stays as it is. Both sides are then made even (rounded down, at least
// 2). Empty for any other cap and for a source below 2 pixels on a side.
QSize outputVideoSize(const QSize& source, int maxVideoHeight);

} // namespace orvanthelix::windows
