/*
 * Answers from the active backend's availability at each call, caching nothing.
 */
#include "platform/windows/InputDesktop.h"

#include "platform/os/ActiveBackend.h"

namespace orvanthelix::windows {

bool isDefaultInputDesktop()
{
    return os::activeBackend().isAvailable();
}

} // namespace orvanthelix::windows
