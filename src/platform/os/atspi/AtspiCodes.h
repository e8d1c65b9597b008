#pragma once

#include "platform/os/Accessibility.h"

#include <QStringList>
#include <QtGlobal>

namespace orvanthelix::os::atspi {

// The protocol's numbers and names turned into the layer's portable values.
AccessibleRole roleFromAtspi(quint32 role);
// The two 32-bit words of a state set (states 0..31, then 32..63).
AccessibleStates statesFromAtspi(quint32 low, quint32 high);
// D-Bus interface names ("org.a11y.atspi.Component", …).
AccessibleInterfaces interfacesFromAtspi(const QStringList& names);

} // namespace orvanthelix::os::atspi
