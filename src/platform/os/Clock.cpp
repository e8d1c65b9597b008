#include "platform/os/Clock.h"

#include <chrono>

namespace orvanthelix::os {

qint64 steadyClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 SteadyClock::monotonicMs() const
{
    return steadyClockMs();
}

} // namespace orvanthelix::os
