#pragma once

#include "platform/os/Accessibility.h"

#include <QDBusMessage>
#include <QObject>
#include <QTimer>

#include <memory>

namespace orvanthelix::os::atspi {

class PrivateBusConnection;

// Follows the programs' "object:state-changed:focused" events on the
// accessibility bus. The event names the element and its program; the
// element's process, role, states and extents are asked at once without
// waiting, and its states and extents again every kRefreshMs while it keeps
// the focus, so that a moved window or a focus lost without an event shows.
// An answer older than kStaleMs counts for nothing.
class AtspiFocusWatch final : public QObject, public AccessibleFocusWatch {
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 250;
    static constexpr int kAnswerTimeoutMs = 1000;
    static constexpr qint64 kStaleMs = 1000;

    explicit AtspiFocusWatch(std::unique_ptr<PrivateBusConnection> bus);
    ~AtspiFocusWatch() override;

    // Listens for the events and asks the registry to have them sent, within
    // the time left; false when the bus or the registry refused.
    bool begin(int timeoutMs);

    std::optional<AccessibleFocus> focus() override;

private Q_SLOTS:
    void stateChanged(const QDBusMessage& message);

private:
    void ask();

    std::unique_ptr<PrivateBusConnection> m_bus;
    // One per focus event: answers about an element that has since lost the
    // focus, or lost it and taken it again, are dropped.
    quint64 m_generation = 0;
    AccessibleElement m_element; // the element the newest event gave the focus; null when lost
    std::optional<AccessibleFocus> m_answered;
    qint64 m_answeredAtMs = 0;
    bool m_asking = false;
    QTimer m_refresh;
};

} // namespace orvanthelix::os::atspi
