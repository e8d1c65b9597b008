#pragma once

#include <QList>

#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace orvanthelix::os {

// Hands a hotkeys area's presses to its handler on the handler's thread,
// from that thread's event loop, however and wherever the presses were
// noticed. Shared by the backends' hotkey areas.
class HotkeyDelivery {
public:
    // takePresses answers, on the handler's thread, the ids pressed since it
    // was last asked.
    explicit HotkeyDelivery(std::function<QList<int>()> takePresses);
    ~HotkeyDelivery();

    HotkeyDelivery(const HotkeyDelivery&) = delete;
    HotkeyDelivery& operator=(const HotkeyDelivery&) = delete;

    // See Hotkeys::setPressHandler.
    void setHandler(std::function<void(int id)> handler);
    // From any thread: the handler's event loop takes the presses soon.
    void wake();
    // On the handler's thread: takes the presses and delivers them now.
    void deliver();

private:
    std::function<QList<int>()> m_takePresses;
    std::mutex m_mutex;
    std::unique_ptr<QObject> m_context; // lives on the delivering thread
    std::function<void(int)> m_handler;
    bool m_wakeQueued = false;
};

} // namespace orvanthelix::os
