#pragma once

#include "app/services/GlobalShortcutService.h"

namespace orvanthelix::windows {

// The global hotkeys of this platform. System-wide key grabs are not
// available yet (availability 1): enabling fails and says so, and no key is
// ever taken from another program.
class WindowsShortcuts final : public GlobalShortcutService {
    Q_OBJECT

public:
    explicit WindowsShortcuts(QObject* parent = nullptr);
    ~WindowsShortcuts() override;

    GlobalShortcutStatus status() const override;
    void refresh() override;
    void enable() override;
    void disable() override;
    void configure() override;

private:
    void publish();

    GlobalShortcutStatus m_status;
};

} // namespace orvanthelix::windows
