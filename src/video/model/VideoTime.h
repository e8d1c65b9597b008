#pragma once

#include <QtGlobal>

namespace orvanthelix {

// Every time of the video model is a count of milliseconds from 0 up to this
// bound (24 hours): source times, edited times, durations, fades and ramps.
inline constexpr qint64 kMaxVideoTimeMs = 86'400'000;

} // namespace orvanthelix
