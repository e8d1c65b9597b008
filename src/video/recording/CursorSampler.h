#pragma once

#include <QRect>
#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace orvanthelix {

namespace os {
class Clock;
class MouseCursor;
} // namespace os

// One reading of the pointer during a recording.
struct CursorSample {
    qint64 unixUs = 0; // wall-clock microseconds since the Unix epoch when it was taken
    int x = 0;         // physical pixels from the recorded rectangle's top-left; 0 when not visible
    int y = 0;
    bool visible = false;
};

// Samples the pointer about 30 times a second on a thread of its own while a
// recording runs; the pointer is never drawn into the video.
//
// The schedule is absolute on the monotonic clock: sample k is due at the
// start plus k × kPeriodNs, so a late wake-up never shifts later samples.
// Each sample is stamped with the wall clock. A sample is visible when the
// pointer shows and lies inside the rectangle (its edge pixels included).
//
// The thread gives up and sets failed() when the pointer cannot be read or
// the wall clock did not move forward since the last sample (it was set
// back): the recording is then broken, and the recorder's watchdog polls
// failed(). After kMaxSamples it stops and sets limitReached() instead: the
// track simply ends there, with the last sample in force.
class CursorSampler {
public:
    static constexpr qint64 kPeriodNs = 33334000;
    static constexpr std::size_t kMaxSamples = 216000; // two hours at the sampling rate

    // cursor and clock must outlive the sampler; its thread uses them.
    CursorSampler(os::MouseCursor& cursor, os::Clock& clock);
    ~CursorSampler();

    CursorSampler(const CursorSampler&) = delete;
    CursorSampler& operator=(const CursorSampler&) = delete;

    // Stops and joins a thread left from an earlier recording, empties the
    // samples, clears both flags and starts sampling captureRect (physical
    // desktop pixels).
    void start(const QRect& captureRect);
    // Asks the thread to end without waiting for it; safe from any thread.
    void requestStop();
    // Asks the thread to end and joins it; safe when nothing runs.
    void stop();

    bool failed() const { return m_failed.load(); }
    bool limitReached() const { return m_limitReached.load(); }
    // The samples of the last run, in the order taken. Read them only while
    // no thread runs (before start or after stop).
    const std::vector<CursorSample>& samples() const { return m_samples; }

private:
    void run(QRect captureRect);

    os::MouseCursor& m_cursor;
    os::Clock& m_clock;
    std::thread m_thread;
    std::vector<CursorSample> m_samples; // written only by the thread while it runs
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_failed = false;
    std::atomic<bool> m_limitReached = false;
};

} // namespace orvanthelix
