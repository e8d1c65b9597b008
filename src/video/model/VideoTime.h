#pragma once

#include <QtGlobal>

#include <cmath>

namespace orvanthelix {

// Every time of the video model is a count of milliseconds from 0 up to this
// bound (24 hours): source times, edited times, durations, fades and ramps.
inline constexpr qint64 kMaxVideoTimeMs = 86'400'000;

// The frame rates a video may have: finite and 1..240 frames per second.
inline constexpr double kMinVideoFps = 1;
inline constexpr double kMaxVideoFps = 240;

inline bool isValidVideoFps(double fps)
{
    return std::isfinite(fps) && fps >= kMinVideoFps && fps <= kMaxVideoFps;
}

} // namespace orvanthelix
