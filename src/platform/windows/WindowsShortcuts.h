#pragma once

#include "services/GlobalShortcutService.h"

#include <QKeySequence>
#include <QList>

#include <memory>

namespace orvanthelix::os {
class Backend;
class Hotkeys;
} // namespace orvanthelix::os

namespace orvanthelix::windows {

class ShortcutKeysPrompt;

// The two global hotkeys, taken through the desktop backend's hotkeys of
// the moment it is made (which must outlive it); available exactly when
// that backend is. The keys come from the settings and are written back
// only after the user changed them successfully.
class WindowsShortcuts final : public GlobalShortcutService {
    Q_OBJECT

public:
    static constexpr int kCaptureHotkeyId = 0x4C01;
    static constexpr int kEditorHotkeyId = 0x4C02;

    explicit WindowsShortcuts(QObject* parent = nullptr);
    ~WindowsShortcuts() override;

    GlobalShortcutStatus status() const override;
    void refresh() override;
    void enable() override;
    void disable() override;
    void configure() override;

    // Replaces the key dialog (tests answer it themselves).
    void setKeysPrompt(std::unique_ptr<ShortcutKeysPrompt> prompt);

private:
    // Takes both keys of the pair or none, giving the held ones back first;
    // on success they are the current ones.
    bool registerPair(const QList<QKeySequence>& sequences);
    void unregister();
    void publish();
    void pressed(int hotkeyId);

    os::Backend& m_backend;
    os::Hotkeys& m_hotkeys;
    std::unique_ptr<ShortcutKeysPrompt> m_prompt;
    GlobalShortcutStatus m_status;
    QList<QKeySequence> m_sequences; // capture first
    bool m_registered = false;       // both keys are taken
};

} // namespace orvanthelix::windows
