#pragma once

#include <QtGlobal>

namespace orvanthelix::os {

// The monotonic time that timeouts of the desktop layer are measured with.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary fixed point; never goes back.
    virtual qint64 monotonicMs() const = 0;
};

// Milliseconds of the system's monotonic clock, for waits that are not
// measured against a backend's Clock.
qint64 steadyClockMs();

// The system's monotonic clock.
class SteadyClock final : public Clock {
public:
    qint64 monotonicMs() const override;
};

} // namespace orvanthelix::os
