#pragma once

#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace orvanthelix::os {

// Hands a hotkeys area's presses to their owners' handlers on the handlers'
// thread, from that thread's event loop, however and wherever the presses
// were noticed: each press goes to the handler set for its id. Shared by the
// backends' hotkey areas.
class HotkeyDelivery {
public:
    HotkeyDelivery();
    ~HotkeyDelivery();

    HotkeyDelivery(const HotkeyDelivery&) = delete;
    HotkeyDelivery& operator=(const HotkeyDelivery&) = delete;

    // See Hotkeys::setPressHandler.
    void setHandler(const QList<int>& ids, std::function<void(int id)> handler);
    bool hasHandlers() const;
    // From any thread: a press of the hotkey id, delivered soon. A press of
    // an id without a handler is dropped.
    void press(int id);
    // Drops the presses of these ids that were not delivered yet.
    void discard(const QList<int>& ids);

private:
    using Handler = std::shared_ptr<const std::function<void(int)>>;

    void deliver();

    mutable std::mutex m_mutex;
    std::unique_ptr<QObject> m_context; // lives on the delivering thread
    QHash<int, Handler> m_handlers;
    QList<int> m_presses; // not yet delivered, oldest first
    bool m_wakeQueued = false;
};

} // namespace orvanthelix::os
