#pragma once

#include "platform/os/InputWatch.h"
#include "platform/os/x11/X11Connection.h"

#include <QByteArray>

#include <memory>
#include <vector>

class QSocketNotifier;

namespace orvanthelix::os {
class Clock;
}

namespace orvanthelix::os::x11 {

// Raw pointer-button presses of every device (XInput 2.2) on a connection of
// its own, read through a socket notifier on the thread that opened it. Raw
// events carry the physical button and the server's time but no position:
// the button goes through the pointer's button mapping, the position is the
// pointer's when the press is read, and the age follows from the server's
// clock, learnt once against the local one.
class X11ButtonPressWatch final : public ButtonPressWatch {
public:
    // Null when the display cannot be reached or lacks XInput 2.2.
    static std::unique_ptr<ButtonPressWatch> open(const QByteArray& display, const Clock& clock,
                                                  std::function<void(const ButtonPress&)> handler);
    ~X11ButtonPressWatch() override;

private:
    struct RawPress {
        quint32 button = 0;
        xcb_timestamp_t time = 0;
    };

    X11ButtonPressWatch(std::unique_ptr<X11Connection> connection, const Clock& clock,
                        std::function<void(const ButtonPress&)> handler);
    bool begin();
    bool learnServerTime();
    void readButtonMap();
    void takeEvent(const xcb_generic_event_t& event);
    void readPresses();
    ButtonPress pressOf(const RawPress& raw);

    std::unique_ptr<X11Connection> m_x;
    const Clock& m_clock;
    std::function<void(const ButtonPress&)> m_handler;
    quint8 m_xinputOpcode = 0;

    // The server's time stamp of one moment, with the local clock then.
    xcb_window_t m_clockWindow = XCB_NONE;
    std::optional<xcb_timestamp_t> m_serverTimeAtStart;
    qint64 m_localMsAtStart = 0;

    std::vector<quint8> m_buttonMap; // physical button n at [n - 1]; 0: disabled
    bool m_buttonMapKnown = false;   // cleared by the event sink on a change

    std::vector<RawPress> m_unread; // filled by the event sink
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::shared_ptr<int> m_life = std::make_shared<int>(); // expires with the watch
};

} // namespace orvanthelix::os::x11
