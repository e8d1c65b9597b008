/*
 * Converts readings of the C++ standard clocks to whole counts of the unit asked for.
 * Milliseconds, nanoseconds and the sleep share steady_clock, so deadlines are built from
 * monotonicNs(); wallClockUs() runs on system_clock and must not be mixed with them.
 */
#include "platform/os/Clock.h"

#include <chrono>
#include <thread>

namespace orvanthelix::os {

qint64 steadyClockMs()
{
    // duration_cast drops the fraction: 1,999,999 ns reads as 1 ms.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 SteadyClock::monotonicMs() const
{
    return steadyClockMs();
}

qint64 SteadyClock::wallClockUs() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

qint64 SteadyClock::monotonicNs() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SteadyClock::sleepUntilMonotonicNs(qint64 deadlineNs)
{
    // An absolute deadline: woken early by a signal, it sleeps the rest.
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadlineNs)));
}

} // namespace orvanthelix::os
