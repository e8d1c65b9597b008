/*
 * Measures once per source how far the first frame's start lies behind the position asked for, and
 * subtracts that from later times, running from Unloaded through Awaiting to Settled.
 */
#include "video/editor/FrameTimeNormalizer.h"

#include <algorithm>

namespace orvanthelix {

void FrameTimeNormalizer::begin()
{
    m_state = State::Unloaded;
    m_askedUs = 0;
    m_offsetUs = 0;
}

void FrameTimeNormalizer::expectFirstFrame(qint64 positionMs)
{
    // A source loads once; a second report of it changes nothing.
    if (m_state != State::Unloaded)
        return;
    m_state = State::Awaiting;
    m_askedUs = std::max<qint64>(positionMs, 0) * 1000;
}

void FrameTimeNormalizer::settleWithoutMeasuring()
{
    if (m_state == State::Unloaded)
        m_state = State::Settled;
}

bool FrameTimeNormalizer::observe(qint64 startUs)
{
    if (m_state != State::Awaiting || startUs < 0)
        return false;
    m_state = State::Settled;
    const qint64 delay = startUs - m_askedUs;
    // Asked at 1501 ms, a start of 1567666 us gives 66666 us; an exact, early or more than 250000
    // us late frame gives 0.
    m_offsetUs = delay >= 1 && delay <= kMaxOffsetUs ? delay : 0;
    return true;
}

qint64 FrameTimeNormalizer::normalize(qint64 us) const
{
    if (us < 0)
        return us;
    return std::max<qint64>(us - offsetUs(), 0);
}

} // namespace orvanthelix
