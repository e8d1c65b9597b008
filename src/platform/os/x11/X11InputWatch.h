#pragma once

#include "platform/os/InputWatch.h"

namespace orvanthelix::os {
class Clock;
}

namespace orvanthelix::os::x11 {

class X11Connection;

// Each button watch and keyboard reader speaks to the backend's display on a
// connection of its own, so that its events and round trips never wait
// behind the backend's other users.
class X11InputWatch final : public InputWatch {
public:
    X11InputWatch(const X11Connection& connection, const Clock& clock);

    std::unique_ptr<ButtonPressWatch> watchButtonPresses(std::function<void(const ButtonPress&)> handler) override;
    std::unique_ptr<KeyboardReader> readKeyboard() override;

private:
    const X11Connection& m_x;
    const Clock& m_clock;
};

} // namespace orvanthelix::os::x11
