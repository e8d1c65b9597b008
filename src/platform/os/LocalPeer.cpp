/*
 * Asks the kernel for the peer's credentials through SO_PEERCRED, answering 0 for a negative
 * descriptor, a failed call or an unexpected length.
 */
#include "platform/os/LocalPeer.h"

#include <sys/socket.h>

namespace orvanthelix::os {

qint64 localPeerProcessId(qintptr descriptor)
{
    if (descriptor < 0)
        return 0;
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof(credentials))
        return 0;
    return credentials.pid;
}

} // namespace orvanthelix::os
