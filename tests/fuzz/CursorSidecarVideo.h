#pragma once

// The video a fuzzed cursor sidecar is bound to, shared by the target and
// the seeds so that the seeds carry its digest.

#include <QByteArray>
#include <QSize>

namespace orvanthelix::fuzz {

inline const QByteArray kCursorVideoBytes("not really a video, but its bytes are what the sidecar is bound to");
inline constexpr QSize kCursorVideoSize(1920, 1080);
inline constexpr qint64 kCursorVideoDurationMs = 10000;

} // namespace orvanthelix::fuzz
