/*
 * Passes the display's name, not the backend's connection, to the button watch and keyboard reader
 * it opens.
 */
#include "platform/os/x11/X11InputWatch.h"

#include "platform/os/x11/X11ButtonPressWatch.h"
#include "platform/os/x11/X11Connection.h"
#include "platform/os/x11/X11KeyboardReader.h"

#include <utility>

namespace orvanthelix::os::x11 {

// Both are kept by reference and must outlive this object.
X11InputWatch::X11InputWatch(const X11Connection& connection, const Clock& clock)
    : m_x(connection)
    , m_clock(clock)
{
}

std::unique_ptr<ButtonPressWatch> X11InputWatch::watchButtonPresses(std::function<void(const ButtonPress&)> handler)
{
    return X11ButtonPressWatch::open(m_x.displayName(), m_clock, std::move(handler));
}

// Null when the display cannot be reached.
std::unique_ptr<KeyboardReader> X11InputWatch::readKeyboard()
{
    return X11KeyboardReader::open(m_x.displayName());
}

} // namespace orvanthelix::os::x11
