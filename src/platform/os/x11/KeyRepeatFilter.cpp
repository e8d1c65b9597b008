#include "platform/os/x11/KeyRepeatFilter.h"

#include <utility>

namespace orvanthelix::os::x11 {

bool KeyRepeatFilter::press(quint8 keycode, quint32 time)
{
    const std::optional<quint32> releasedAt = std::exchange(m_releasedAt[keycode], std::nullopt);
    // Unsigned, so that the server clock's wrap after 49 days is no gap.
    return !releasedAt || quint32(time - *releasedAt) > kRepeatGapMs;
}

void KeyRepeatFilter::release(quint8 keycode, quint32 time)
{
    m_releasedAt[keycode] = time;
}

} // namespace orvanthelix::os::x11
