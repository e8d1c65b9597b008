#pragma once

#include <QtGlobal>

#include <array>
#include <optional>

namespace orvanthelix::os::x11 {

// Tells a key's real presses from the ones the X server repeats while it is
// held. The server repeats a held key as a release and a new press with the
// same time stamp; a person cannot let go of a key and press it again that
// fast, so a press that close to the key's release is a repeat.
class KeyRepeatFilter {
public:
    // Longest gap (server milliseconds) between a repeat's release and press.
    static constexpr quint32 kRepeatGapMs = 10;

    // Whether a press at time (server milliseconds) is a real one.
    bool press(quint8 keycode, quint32 time);
    void release(quint8 keycode, quint32 time);

private:
    std::array<std::optional<quint32>, 256> m_releasedAt{};
};

} // namespace orvanthelix::os::x11
