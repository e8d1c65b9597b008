#include "platform/windows/scroll-source/ScrollSource.h"

#include "platform/os/ActiveBackend.h"

namespace orvanthelix::windows {

ScrollSource::~ScrollSource() = default;

void ScrollSource::pause(int ms)
{
    pauseOnDesktopClock(ms);
}

void pauseOnDesktopClock(int ms)
{
    if (ms <= 0)
        return;
    // On the desktop layer's clock, which the capture's time limits read
    // too: the scripted desktop passes the time at once.
    os::Clock& clock = os::activeBackend().clock();
    clock.sleepUntilMonotonicNs(clock.monotonicNs() + qint64(ms) * 1'000'000);
}

} // namespace orvanthelix::windows
