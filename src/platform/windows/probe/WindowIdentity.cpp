/*
 * Turns a window handle, or its hexadecimal text, into an identity built from a single reading of
 * the window's attributes, so that its values belong together. The first condition that fails
 * gives the empty identity.
 */
#include "platform/windows/probe/WindowIdentity.h"

#include "platform/os/ActiveBackend.h"

namespace orvanthelix::windows {

WindowIdentity windowIdentity(const QString& windowId)
{
    bool parsed = false;
    // Text that is no hexadecimal number leaves parsed false. "0" does parse and is refused by the
    // handle check in the other overload.
    const quint64 handle = windowId.toULongLong(&parsed, 16);
    return parsed ? windowIdentity(handle) : WindowIdentity();
}

WindowIdentity windowIdentity(quint64 handle)
{
    if (handle == 0)
        return {};
    const std::optional<os::WindowAttributes> window = os::activeBackend().windows().windowAttributes(handle);
    if (!window || !window->visible || window->minimised)
        return {};
    if (window->pid == 0 || window->threadId == 0)
        return {};
    if (window->cloaked || window->captureExcluded)
        return {};
    if (!window->frame || !window->client)
        return {};
    return {handle, window->pid, window->threadId, window->dpi, *window->frame, *window->client};
}

QString foregroundWindowId()
{
    return windowIdText(os::activeBackend().windows().foregroundWindow());
}

} // namespace orvanthelix::windows
