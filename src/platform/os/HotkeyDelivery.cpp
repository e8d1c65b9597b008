#include "platform/os/HotkeyDelivery.h"

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace orvanthelix::os {

HotkeyDelivery::HotkeyDelivery() = default;

HotkeyDelivery::~HotkeyDelivery() = default;

void HotkeyDelivery::setHandler(const QList<int>& ids, std::function<void(int)> handler)
{
    std::lock_guard lock(m_mutex);
    if (!handler) {
        for (const int id : ids)
            m_handlers.remove(id);
        m_presses.removeIf([&](int id) { return ids.contains(id); });
        return;
    }
    if (!m_context)
        m_context = std::make_unique<QObject>();
    const auto shared = std::make_shared<const std::function<void(int)>>(std::move(handler));
    for (const int id : ids)
        m_handlers.insert(id, shared);
}

bool HotkeyDelivery::hasHandlers() const
{
    std::lock_guard lock(m_mutex);
    return !m_handlers.isEmpty();
}

void HotkeyDelivery::press(int id)
{
    std::lock_guard lock(m_mutex);
    if (!m_handlers.contains(id))
        return;
    m_presses.append(id);
    if (m_wakeQueued)
        return;
    m_wakeQueued = true;
    // Posting under the lock keeps the context alive until the event is
    // queued; a queued event dies with its receiver.
    QMetaObject::invokeMethod(m_context.get(), [this] { deliver(); }, Qt::QueuedConnection);
}

void HotkeyDelivery::discard(const QList<int>& ids)
{
    std::lock_guard lock(m_mutex);
    m_presses.removeIf([&](int id) { return ids.contains(id); });
}

void HotkeyDelivery::deliver()
{
    // One press at a time: a handler may release, take or hand over hotkeys,
    // and the presses it discards that way must not arrive after all.
    for (;;) {
        Handler handler;
        int id = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_presses.isEmpty()) {
                m_wakeQueued = false;
                return;
            }
            id = m_presses.takeFirst();
            handler = m_handlers.value(id);
        }
        if (handler)
            (*handler)(id);
    }
}

} // namespace orvanthelix::os
