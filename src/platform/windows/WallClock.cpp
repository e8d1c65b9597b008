/*
 * Forwards to the active backend's wall clock, looked up at every call.
 */
#include "platform/windows/WallClock.h"

#include "platform/os/ActiveBackend.h"

namespace orvanthelix::windows {

qint64 preciseUnixMicroseconds()
{
    return os::activeBackend().clock().wallClockUs();
}

} // namespace orvanthelix::windows
