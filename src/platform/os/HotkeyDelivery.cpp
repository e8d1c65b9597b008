#include "platform/os/HotkeyDelivery.h"

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace orvanthelix::os {

HotkeyDelivery::HotkeyDelivery(std::function<QList<int>()> takePresses)
    : m_takePresses(std::move(takePresses))
{
}

HotkeyDelivery::~HotkeyDelivery() = default;

void HotkeyDelivery::setHandler(std::function<void(int)> handler)
{
    std::lock_guard lock(m_mutex);
    if (handler && !m_context)
        m_context = std::make_unique<QObject>();
    m_handler = std::move(handler);
}

void HotkeyDelivery::wake()
{
    std::lock_guard lock(m_mutex);
    if (!m_handler || m_wakeQueued)
        return;
    m_wakeQueued = true;
    // Posting under the lock keeps the context alive until the event is
    // queued; a queued event dies with its receiver.
    QMetaObject::invokeMethod(m_context.get(), [this] { deliver(); }, Qt::QueuedConnection);
}

void HotkeyDelivery::deliver()
{
    {
        std::lock_guard lock(m_mutex);
        m_wakeQueued = false;
    }
    // Taken even without a handler, so that no old press arrives later.
    const QList<int> presses = m_takePresses();
    for (const int id : presses) {
        std::function<void(int)> handler;
        {
            std::lock_guard lock(m_mutex);
            handler = m_handler;
        }
        // The handler may change the handler or the hotkeys; a cleared one
        // receives nothing further.
        if (!handler)
            return;
        handler(id);
    }
}

} // namespace orvanthelix::os
