/*
 * Plays pointer and keyboard input from a scripted desktop. The constructor registers a listener
 * with the desktop; queuePress passes each reported press to every open watch, which queues a read
 * on its own thread and there asks the desktop for the time and cursor before calling the handler.
 * Keyboard readers skip that path and query the desktop's state directly. Watches and readers hold
 * plain references, so watches must go before this object, and all of them before the desktop.
 */
#include "platform/os/fake/FakeInputWatch.h"

#include "platform/os/fake/FakeDesktop.h"

#include <QObject>

#include <algorithm>
#include <utility>

namespace orvanthelix::os {

// One watch, read on the thread that opened it: a press reaches it through
// a queued call on its context object, which takes undelivered presses with
// it when the watch goes.
class FakeButtonPressWatch final : public ButtonPressWatch {
public:
    FakeButtonPressWatch(FakeInputWatch& owner, std::function<void(const ButtonPress&)> handler)
        : m_owner(owner)
        , m_handler(std::move(handler))
    {
    }

    // Runs while m_context is still alive, and forget takes the same mutex as queuePress, so no
    // press can be queued to a half-destroyed watch.
    ~FakeButtonPressWatch() override { m_owner.forget(this); }

    void queue(int button, qint64 serverTimeMs)
    {
        QMetaObject::invokeMethod(&m_context, [this, button, serverTimeMs] { read(button, serverTimeMs); },
                                  Qt::QueuedConnection);
    }

private:
    void read(int button, qint64 serverTimeMs)
    {
        FakeDesktop& desktop = m_owner.m_desktop;
        ButtonPress press;
        press.button = button;
        // Both sides are milliseconds: a clock at 5,000,000,000 ns and a press stamped 4980 give
        // an age of 20, while a stamp of 5010 gives 0 instead of -10.
        press.ageMs = std::max<qint64>(0, desktop.monotonicNs() / 1'000'000 - serverTimeMs);
        // A refused call does not drop the press; it reaches the handler with its default
        // position.
        if (desktop.beginCall(FakeCall::ReadButtonPress))
            press.position = desktop.state().cursor;
        // The handler may end the watch, and its function with it.
        const std::function<void(const ButtonPress&)> handler = m_handler;
        handler(press);
    }

    FakeInputWatch& m_owner;
    std::function<void(const ButtonPress&)> m_handler;
    QObject m_context;
};

namespace {

class FakeKeyboardReader final : public KeyboardReader {
public:
    explicit FakeKeyboardReader(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    std::optional<quint64> keysDown(const QList<quint32>& keysyms) override
    {
        if (!m_desktop.beginCall(FakeCall::ReadKeysDown) || keysyms.size() > kMaxKeys)
            return std::nullopt;
        const QList<quint32> held = m_desktop.state().keysDown;
        quint64 down = 0;
        // Bit i answers for keysyms[i]: with the second and third of three keys held, the result
        // is 6. The mask has room for 64 keys at most.
        for (qsizetype i = 0; i < keysyms.size(); ++i) {
            if (held.contains(keysyms.at(i)))
                down |= quint64(1) << i;
        }
        return down;
    }

    std::optional<QStringList> layouts() override
    {
        if (!m_desktop.beginCall(FakeCall::ReadKeyboardLayouts))
            return std::nullopt;
        const QStringList layouts = m_desktop.state().keyboardLayouts;
        if (layouts.isEmpty())
            return std::nullopt;
        return layouts;
    }

private:
    FakeDesktop& m_desktop;
};

} // namespace

FakeInputWatch::FakeInputWatch(FakeDesktop& desktop)
    : m_desktop(desktop)
{
    m_desktop.setButtonPressListener(
        [this](int button, qint64 serverTimeMs) { return queuePress(button, serverTimeMs); });
}

FakeInputWatch::~FakeInputWatch()
{
    // The listener captures this, so it has to be gone before the members are.
    m_desktop.setButtonPressListener(nullptr);
}

std::unique_ptr<ButtonPressWatch> FakeInputWatch::watchButtonPresses(std::function<void(const ButtonPress&)> handler)
{
    if (!m_desktop.beginCall(FakeCall::WatchButtonPresses))
        return nullptr;
    auto watch = std::make_unique<FakeButtonPressWatch>(*this, std::move(handler));
    // Locked only after beginCall has returned: queuePress takes this mutex with the desktop's
    // lock already held, so calling the desktop under it could deadlock.
    std::lock_guard lock(m_mutex);
    m_watches.append(watch.get());
    return watch;
}

std::unique_ptr<KeyboardReader> FakeInputWatch::readKeyboard()
{
    if (!m_desktop.beginCall(FakeCall::OpenKeyboardReader))
        return nullptr;
    return std::make_unique<FakeKeyboardReader>(m_desktop);
}

bool FakeInputWatch::queuePress(int button, qint64 serverTimeMs)
{
    std::lock_guard lock(m_mutex);
    for (FakeButtonPressWatch* watch : std::as_const(m_watches))
        watch->queue(button, serverTimeMs);
    return !m_watches.isEmpty();
}

void FakeInputWatch::forget(FakeButtonPressWatch* watch)
{
    std::lock_guard lock(m_mutex);
    m_watches.removeAll(watch);
}

} // namespace orvanthelix::os
