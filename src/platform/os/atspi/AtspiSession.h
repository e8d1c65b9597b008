#pragma once

#include "platform/os/Accessibility.h"

#include <QDeadlineTimer>
#include <QHash>

#include <memory>

namespace orvanthelix::os {
class TopLevelWindows;
}

namespace orvanthelix::os::atspi {

class PrivateBusConnection;

// A session on the accessibility bus (AT-SPI2 over D-Bus): every operation is
// one or a few blocking method calls to the program that publishes the
// element, each bounded by what is left of the operation's time limit.
class AtspiSession final : public AccessibilitySession {
public:
    AtspiSession(std::unique_ptr<PrivateBusConnection> bus, const TopLevelWindows& windows);
    ~AtspiSession() override;

    AccessibleElement windowElement(quint64 window, int timeoutMs) override;
    std::optional<quint32> processId(const AccessibleElement& element, int timeoutMs) override;
    std::optional<AccessibleRole> role(const AccessibleElement& element, int timeoutMs) override;
    std::optional<AccessibleStates> states(const AccessibleElement& element, int timeoutMs) override;
    std::optional<AccessibleInterfaces> interfaces(const AccessibleElement& element, int timeoutMs) override;
    std::optional<QRect> extents(const AccessibleElement& element, int timeoutMs) override;
    std::optional<QList<AccessibleElement>> children(const AccessibleElement& element, int timeoutMs) override;
    std::optional<QString> attribute(const AccessibleElement& element, const QString& name, int timeoutMs) override;
    std::optional<QString> text(const AccessibleElement& element, int timeoutMs) override;
    std::optional<AccessibleScrollValue> scrollValue(const AccessibleElement& element, int timeoutMs) override;
    bool setScrollValue(const AccessibleElement& element, double value, int timeoutMs) override;
    bool scrollToPoint(const AccessibleElement& element, const QPoint& screen, int timeoutMs) override;

private:
    std::optional<quint32> processIdBefore(const AccessibleElement& element, const QDeadlineTimer& deadline);

    std::unique_ptr<PrivateBusConnection> m_bus;
    const TopLevelWindows& m_windows;
    // Process ids of unique bus names, which the bus never gives out twice.
    QHash<QString, quint32> m_processIds;
    // The scale of applications that report scaled coordinates, learnt when
    // their window was found (chooseWindowElement); 1 for the others.
    QHash<QString, double> m_scales;
};

} // namespace orvanthelix::os::atspi
