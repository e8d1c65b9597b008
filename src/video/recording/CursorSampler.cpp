/*
 * Records pointer positions on a worker thread until it is stopped, fails or reaches the sample
 * limit. start, requestStop and stop steer the thread through the atomic m_stop, and it reports
 * back through two more flags. The sample vector has no lock, so the join in stop is what makes it
 * ready to read.
 */
#include "video/recording/CursorSampler.h"

#include "platform/os/Clock.h"
#include "platform/os/MouseCursor.h"

namespace orvanthelix {

CursorSampler::CursorSampler(os::MouseCursor& cursor, os::Clock& clock)
    : m_cursor(cursor)
    , m_clock(clock)
{
}

CursorSampler::~CursorSampler()
{
    stop();
}

void CursorSampler::start(const QRect& captureRect)
{
    // The old thread must be joined first: it could still be appending, and assigning to a
    // joinable std::thread ends the program.
    stop();
    m_samples.clear();
    m_stop = false;
    m_failed = false;
    m_limitReached = false;
    m_thread = std::thread([this, captureRect] { run(captureRect); });
}

void CursorSampler::requestStop()
{
    m_stop = true;
}

void CursorSampler::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void CursorSampler::run(QRect captureRect)
{
    qint64 due = m_clock.monotonicNs();
    // The flag is read once a round, so stop may wait for the rest of a period, about 33 ms.
    while (!m_stop.load()) {
        const qint64 now = m_clock.wallClockUs();
        const std::optional<QPoint> position = m_cursor.cursorPosition();
        const std::optional<bool> showing = m_cursor.cursorShowing();
        // An equal time stamp fails as well, so the stamps in the list strictly increase.
        if (!position || !showing || (!m_samples.empty() && m_samples.back().unixUs >= now)) {
            m_failed = true;
            return;
        }
        if (m_samples.size() >= kMaxSamples) {
            m_limitReached = true;
            return;
        }
        // A hidden pointer keeps 0, 0, so its movement outside the rectangle leaves no trace in
        // the samples.
        CursorSample sample{now, 0, 0, *showing && captureRect.contains(*position)};
        if (sample.visible) {
            sample.x = position->x() - captureRect.left();
            sample.y = position->y() - captureRect.top();
        }
        m_samples.push_back(sample);

        due += kPeriodNs;
        m_clock.sleepUntilMonotonicNs(due);
    }
}

} // namespace orvanthelix
