/*
 * Keeps the start time and session of one run and turns the time left into a limit for each call.
 */
#include "worker/WorkerContext.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/scroll-source/ScrollSource.h"

#include <algorithm>

namespace orvanthelix::windows {

// Members are initialised in the order they are declared, so the start time is taken before the
// session opens and opening it counts against the budget.
WorkerContext::WorkerContext()
    : m_clock(os::activeBackend().clock())
    , m_startMs(m_clock.monotonicMs())
    , m_session(os::activeBackend().accessibility().openSession(kBudgetMs).session)
{
}

std::optional<int> WorkerContext::checkTimeBudget() const
{
    const qint64 remaining = kBudgetMs - (m_clock.monotonicMs() - m_startMs);
    if (remaining <= 0)
        return std::nullopt;
    // After 2000 ms 400 remain and the limit is 100; after 2350 ms it is 50.
    return int(std::min<qint64>(remaining, kMaxCallMs));
}

void WorkerContext::pause(int ms)
{
    pauseOnDesktopClock(ms);
}

} // namespace orvanthelix::windows
