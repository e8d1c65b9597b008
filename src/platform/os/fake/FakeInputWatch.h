#pragma once

#include "platform/os/InputWatch.h"

#include <QList>

#include <mutex>

namespace orvanthelix::os {

class FakeDesktop;
class FakeButtonPressWatch;

// The pointer buttons and the keyboard of a scripted desktop: presses come
// from FakeDesktop::pressButton, the keys held and the layouts from its
// state. Every read is one counted call of the desktop.
class FakeInputWatch final : public InputWatch {
public:
    explicit FakeInputWatch(FakeDesktop& desktop);
    ~FakeInputWatch() override;

    std::unique_ptr<ButtonPressWatch> watchButtonPresses(std::function<void(const ButtonPress&)> handler) override;
    std::unique_ptr<KeyboardReader> readKeyboard() override;

private:
    friend class FakeButtonPressWatch;

    // Called under the desktop's lock; only queues.
    bool queuePress(int button, qint64 serverTimeMs);
    void forget(FakeButtonPressWatch* watch);

    FakeDesktop& m_desktop;
    std::mutex m_mutex;
    QList<FakeButtonPressWatch*> m_watches;
};

} // namespace orvanthelix::os
