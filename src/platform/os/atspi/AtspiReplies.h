#pragma once

#include "platform/os/Accessibility.h"

#include <QDBusMessage>
#include <QRect>

#include <optional>

namespace orvanthelix::os::atspi {

// The answers of the element calls that both the blocking session and the
// focus watch make, read from replies whose D-Bus signature was checked and
// held to the answer limits.
std::optional<AccessibleRole> roleOfReply(const QDBusMessage& reply);     // GetRole, "u"
std::optional<AccessibleStates> statesOfReply(const QDBusMessage& reply); // GetState, "au"
// GetExtents, "(iiii)", as the program reported them (its own scale).
std::optional<QRect> extentsOfReply(const QDBusMessage& reply);

// AT-SPI's coordinate type for GetExtents: the whole screen.
inline constexpr quint32 kScreenCoordinates = 0;

} // namespace orvanthelix::os::atspi
