#pragma once

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <utility>

namespace orvanthelix {

// Runs work(0) … work(count - 1), each exactly once, on the calling thread and
// on whichever threads of the global pool are free at this moment, and
// returns when all have run. It never waits for a busy pool: with no free
// thread the caller runs everything itself, so it is safe inside pool tasks
// (the renderers run in some). work must be safe to run concurrently for
// different indices. Part 0 always runs on the calling thread, for work that
// must (Qt's text rasterisation depends on the thread's glyph caches). An
// exception thrown by work is rethrown here, after the other parts finished.
void runInParallel(int count, const std::function<void(int index)>& work);

// The share of the pool one piece of work takes at most: the machine is
// shared with the user's other programs.
inline constexpr int maxParallelParts = 4;

// How many parts work over this many items is split into: one per
// itemsPerPart, at least one and at most maxParallelParts.
inline int partsFor(qint64 items, qint64 itemsPerPart)
{
    return int(std::clamp<qint64>(items / itemsPerPart, 1, maxParallelParts));
}

// The items [first, end) of [0, count) that part `part` of `parts` covers.
inline std::pair<int, int> partRange(int count, int part, int parts)
{
    return {int(qint64(count) * part / parts), int(qint64(count) * (part + 1) / parts)};
}

} // namespace orvanthelix
