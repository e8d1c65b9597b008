#pragma once

#include <QtGlobal>

namespace orvanthelix::os {

// The process id of the peer of a connected local (Unix) socket, as the
// kernel recorded it when the peer connected; 0 when it cannot be read.
qint64 localPeerProcessId(qintptr descriptor);

} // namespace orvanthelix::os
