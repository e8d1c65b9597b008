/*
 * Keeps one scripted state behind a mutex and decides for each operation the backend begins
 * whether it succeeds. Tests replace or edit the state; the setters that can touch the windows
 * rebuild the handle index before they release the lock, so that lookups by handle find the right
 * entry. A backend call passes through begin, which counts it, runs its hook, moves the clock and
 * reports failure. Presses go the other way, from a test to the listener the backend has set. The
 * mutex is not recursive, so whatever runs under it must not call back into the desktop.
 */
#include "platform/os/fake/FakeDesktop.h"

#include "platform/os/ScreenGeometry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace orvanthelix::os {

FakeDesktop::FakeDesktop() = default;

FakeDesktopState FakeDesktop::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void FakeDesktop::setState(FakeDesktopState state)
{
    std::lock_guard lock(m_mutex);
    // Counts, hooks, costs and injected failures are kept outside the state, so they outlast the
    // swap.
    m_state = std::move(state);
    reindexLocked();
}

void FakeDesktop::update(const std::function<void(FakeDesktopState&)>& change)
{
    std::lock_guard lock(m_mutex);
    // Runs with the lock held: the change works on the state it is given and must not call locking
    // methods such as window().
    change(m_state);
    reindexLocked();
}

void FakeDesktop::setMonitors(QList<FakeMonitor> monitors)
{
    std::lock_guard lock(m_mutex);
    m_state.monitors = std::move(monitors);
}

void FakeDesktop::setWindows(QList<FakeWindow> windows)
{
    std::lock_guard lock(m_mutex);
    m_state.windows = std::move(windows);
    reindexLocked();
}

bool FakeDesktop::updateWindow(quint64 handle, const std::function<void(FakeWindow&)>& change)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_windowIndex.constFind(handle);
    if (found == m_windowIndex.constEnd())
        return false;
    // The change may give the window another handle, so the index is rebuilt although the list
    // keeps its order.
    change(m_state.windows[*found]);
    reindexLocked();
    return true;
}

std::optional<FakeWindow> FakeDesktop::window(quint64 handle) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_windowIndex.constFind(handle);
    if (found == m_windowIndex.constEnd())
        return std::nullopt;
    return m_state.windows.at(*found);
}

void FakeDesktop::advanceClock(qint64 ms)
{
    std::lock_guard lock(m_mutex);
    m_state.clockNs += ms * 1000000;
}

qint64 FakeDesktop::monotonicNs() const
{
    std::lock_guard lock(m_mutex);
    return m_state.clockNs;
}

qint64 FakeDesktop::wallClockUs() const
{
    std::lock_guard lock(m_mutex);
    return m_state.wallClockAtZeroUs + m_state.clockNs / 1000;
}

void FakeDesktop::setWallClockUs(qint64 us)
{
    std::lock_guard lock(m_mutex);
    // Moves the origin, not the monotonic clock: with clockNs at 5,000,000, setting 1,000,000
    // stores 995,000, and wallClockUs() adds the 5,000 back.
    m_state.wallClockAtZeroUs = us - m_state.clockNs / 1000;
}

void FakeDesktop::advanceClockTo(qint64 monotonicNs)
{
    std::lock_guard lock(m_mutex);
    m_state.clockNs = std::max(m_state.clockNs, monotonicNs);
}

QList<FakeMonitor> FakeDesktop::monitorsForScreens(const QList<QScreen*>& screens)
{
    QList<FakeMonitor> monitors;
    quint64 handle = 0;
    for (const QScreen* screen : screens) {
        FakeMonitor monitor;
        monitor.monitor.handle = ++handle;
        monitor.monitor.deviceName = screen->name();
        monitor.monitor.screenName = screen->name();
        monitor.monitor.physical = physicalScreenRect(*screen);
        monitors.append(monitor);
    }
    return monitors;
}

QList<FakeMonitor> FakeDesktop::monitorsForQtScreens()
{
    // The cast is null without an application and also for one without a GUI, which has no screens
    // to list.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    return monitorsForScreens(QGuiApplication::screens());
}

void FakeDesktop::setFailing(FakeCall call, bool failing)
{
    std::lock_guard lock(m_mutex);
    m_failing[std::size_t(call)] = failing;
}

void FakeDesktop::setCallHook(FakeCall call, std::function<void(int)> hook)
{
    std::lock_guard lock(m_mutex);
    m_hooks[std::size_t(call)] = std::move(hook);
}

int FakeDesktop::callCount(FakeCall call) const
{
    std::lock_guard lock(m_mutex);
    return m_counts[std::size_t(call)];
}

void FakeDesktop::resetCallCounts()
{
    std::lock_guard lock(m_mutex);
    m_counts.fill(0);
}

void FakeDesktop::setCallCost(FakeCall call, qint64 ms)
{
    std::lock_guard lock(m_mutex);
    m_costs[std::size_t(call)] = std::max<qint64>(0, ms);
}

bool FakeDesktop::beginCall(FakeCall call)
{
    return begin(call, std::nullopt);
}

bool FakeDesktop::beginTimedCall(FakeCall call, int timeoutMs)
{
    return begin(call, timeoutMs);
}

bool FakeDesktop::begin(FakeCall call, std::optional<int> timeoutMs)
{
    const auto index = std::size_t(call);
    std::function<void(int)> hook;
    int number = 0;
    {
        std::lock_guard lock(m_mutex);
        number = ++m_counts[index];
        hook = m_hooks[index];
    }
    // Outside the lock, so that the hook can change the desktop.
    if (hook)
        hook(number);
    std::lock_guard lock(m_mutex);
    // Cost and failure are read after the hook, so what the hook sets for them already applies to
    // this call.
    const qint64 cost = m_costs[index];
    if (!timeoutMs) {
        m_state.clockNs += cost * 1'000'000;
        return !m_failing[index];
    }
    // A call that would take longer than its limit gives up at the limit.
    const qint64 limit = std::max(0, *timeoutMs);
    // At a cost of 300 ms and a limit of 200 the clock moves 200 ms and the call fails; a cost of
    // exactly 200 succeeds. A limit of 0 or less fails even a free call.
    m_state.clockNs += std::min(cost, qint64(limit)) * 1'000'000;
    return !m_failing[index] && limit > 0 && cost <= limit;
}

bool FakeDesktop::pressKey(const FakeKeyCombination& pressed)
{
    std::lock_guard lock(m_mutex);
    // The whole combination must match, lock modifiers included, so a press with Num Lock needs a
    // grab that names it.
    const auto grab = std::find_if(m_state.hotkeyGrabs.cbegin(), m_state.hotkeyGrabs.cend(),
                                   [&](const FakeHotkeyGrab& held) { return held.combination == pressed; });
    if (grab == m_state.hotkeyGrabs.cend())
        return false;
    // Under the lock, so that a listener being removed is never called;
    // it only queues the delivery.
    if (m_hotkeyPressListener)
        m_hotkeyPressListener(grab->id);
    return true;
}

void FakeDesktop::setHotkeyPressListener(std::function<void(int)> listener)
{
    std::lock_guard lock(m_mutex);
    m_hotkeyPressListener = std::move(listener);
}

bool FakeDesktop::pressButton(int button, qint64 serverTimeMs)
{
    // Under the lock, as for key presses: the listener only queues.
    std::lock_guard lock(m_mutex);
    return m_buttonPressListener && m_buttonPressListener(button, serverTimeMs);
}

void FakeDesktop::setButtonPressListener(std::function<bool(int, qint64)> listener)
{
    std::lock_guard lock(m_mutex);
    m_buttonPressListener = std::move(listener);
}

void FakeDesktop::reindexLocked()
{
    // Backwards, so that of two windows with one handle the upper one counts.
    m_windowIndex.clear();
    // insert replaces the earlier entry: for one handle at 3 and 0, 3 goes in first and 0
    // overwrites it.
    for (qsizetype i = m_state.windows.size() - 1; i >= 0; --i)
        m_windowIndex.insert(m_state.windows.at(i).attributes.handle, i);
}

} // namespace orvanthelix::os
