#pragma once

// The baseline of the benchmarks that walk a window's accessibility tree:
// one bare breadth-first walk through the active backend's session calls,
// which any walk that skips hidden branches needs. Benchmarks that include
// this link the desktop layer (orvanthelix-platform-os).

#include "platform/os/ActiveBackend.h"

#include <benchmark/benchmark.h>

#include <QList>

#include <cstddef>
#include <optional>
#include <vector>

namespace orvanthelix::bench {

// Each iteration opens a session and walks window's tree: the states of
// every element, then for each one showing what read(session, element)
// takes of it (an int, summed so nothing is optimised away) and its
// children. Skips the benchmark when no session opens or a walk does not
// meet exactly elements elements.
template <typename Read>
void measureBareWalks(benchmark::State& state, quint64 window, int elements, int limitMs, Read read)
{
    for (auto _ : state) {
        os::AccessibilitySessionOpening opening = os::activeBackend().accessibility().openSession(limitMs);
        if (!opening.session) {
            state.SkipWithError("no session");
            return;
        }
        os::AccessibilitySession& session = *opening.session;
        std::vector<os::AccessibleElement> queue{session.windowElement(window, limitMs)};
        int sum = 0;
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const os::AccessibleElement element = queue[next];
            const std::optional<os::AccessibleStates> states = session.states(element, limitMs);
            if (!states || !states->testFlag(os::AccessibleState::Showing))
                continue;
            sum += read(session, element);
            for (const os::AccessibleElement& child :
                 session.children(element, limitMs).value_or(QList<os::AccessibleElement>()))
                queue.push_back(child);
        }
        if (queue.size() != std::size_t(elements)) {
            state.SkipWithError("the walk did not meet every element");
            return;
        }
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace orvanthelix::bench
