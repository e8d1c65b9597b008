#pragma once

#include <QtGlobal>

namespace orvanthelix::os {

// The clocks of the desktop layer: the monotonic time that timeouts are
// measured with, and the wall clock that recordings stamp their samples with.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary fixed point; never goes back.
    virtual qint64 monotonicMs() const = 0;

    // Recording schedules and stamps. Sampling threads plan on the monotonic
    // clock, so a late wake-up or a change of the system's time never shifts
    // later samples, and stamp with the wall clock, which ffmpeg stamps its
    // frames with.
    //
    // Microseconds since 1970-01-01 UTC (CLOCK_REALTIME); jumps when the
    // system's time is set.
    virtual qint64 wallClockUs() const = 0;
    // Nanoseconds on the clock of monotonicMs().
    virtual qint64 monotonicNs() const = 0;
    // Returns once monotonicNs() has reached deadlineNs; at once when it has.
    virtual void sleepUntilMonotonicNs(qint64 deadlineNs) = 0;
};

// Milliseconds of the system's monotonic clock, for waits that are not
// measured against a backend's Clock.
qint64 steadyClockMs();

// The system's clocks.
class SteadyClock final : public Clock {
public:
    qint64 monotonicMs() const override;
    qint64 wallClockUs() const override;
    qint64 monotonicNs() const override;
    void sleepUntilMonotonicNs(qint64 deadlineNs) override;
};

} // namespace orvanthelix::os
