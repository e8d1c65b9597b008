#pragma once

#include "platform/os/Accessibility.h"

#include <QtGlobal>

#include <memory>
#include <optional>

namespace orvanthelix::os {
class Clock;
} // namespace orvanthelix::os

namespace orvanthelix::windows {

// The accessibility connection of one worker run and its time budget: the
// run may take 2400 ms of the desktop layer's clock from the moment it
// starts opening the connection, and no single call may wait longer than
// 100 ms nor past that end. Single-threaded, like the whole run.
class WorkerContext {
public:
    static constexpr int kBudgetMs = 2400;
    static constexpr int kMaxCallMs = 100;

    // Starts the budget, then opens the session within it.
    WorkerContext();
    WorkerContext(const WorkerContext&) = delete;
    WorkerContext& operator=(const WorkerContext&) = delete;

    // Null when no session opened (no accessibility bus): the run has
    // nothing to read.
    os::AccessibilitySession* session() const { return m_session.get(); }

    // The time limit of the next call, min(remaining, 100) ms; nothing once
    // the budget is spent, which ends the run.
    std::optional<int> checkTimeBudget() const;

    // Sleeps ms of the clock; the budget runs on meanwhile.
    void pause(int ms);

    // Set by the element walk when a browser window looks like a page that
    // is still loading; each walk clears it first.
    bool pageNotReady = false;

private:
    os::Clock& m_clock;
    qint64 m_startMs = 0;
    std::unique_ptr<os::AccessibilitySession> m_session;
};

} // namespace orvanthelix::windows
