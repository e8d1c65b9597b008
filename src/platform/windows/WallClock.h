#pragma once

#include <QtGlobal>

namespace orvanthelix::windows {

// The time base of recordings: wall-clock microseconds since 1970-01-01 UTC,
// read from the active backend's clock. ffmpeg stamps screen frames, camera
// pictures and sound blocks with the same clock, so cursor samples, input
// events, system-sound chunks and the gaming session start all meet them on
// one axis.
qint64 preciseUnixMicroseconds();

} // namespace orvanthelix::windows
