#pragma once

#include <QtGlobal>

namespace orvanthelix {

// Every single grab, composed desktop, crop and isolated window picture stays
// at or below this many pixels (256 MiB at 4 bytes per pixel).
inline constexpr qint64 kMaxCapturePixels = 0x4000000;

} // namespace orvanthelix
