#include "foundation/ParallelWork.h"

#include <QThreadPool>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

namespace orvanthelix {
namespace {

// What the caller and its helpers share. A helper that starts after every
// part was claimed finds nothing to do and touches only this state, which it
// keeps alive itself.
struct Parts {
    Parts(int count, const std::function<void(int)>& work)
        : count(count)
        , work(work)
    {
    }

    void run(int index)
    {
        try {
            work(index);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
        }
        if (finished.fetch_add(1) + 1 == count)
            finished.notify_all();
    }

    // Claims and runs parts 1 … count - 1 until none is left.
    void runClaimed()
    {
        for (int index = next.fetch_add(1); index < count; index = next.fetch_add(1))
            run(index);
    }

    const int count;
    const std::function<void(int)>& work; // valid while any part is unfinished
    std::atomic<int> next {1};
    std::atomic<int> finished {0};
    std::mutex failureMutex;
    std::exception_ptr failure;
};

} // namespace

void runInParallel(int count, const std::function<void(int index)>& work)
{
    if (count <= 0)
        return;
    const auto parts = std::make_shared<Parts>(count, work);
    QThreadPool* pool = QThreadPool::globalInstance();
    for (int helper = 1; helper < count; ++helper) {
        if (!pool->tryStart([parts] { parts->runClaimed(); }))
            break;
    }
    parts->run(0);
    parts->runClaimed();
    for (int done = parts->finished.load(); done < count; done = parts->finished.load())
        parts->finished.wait(done);
    if (parts->failure)
        std::rethrow_exception(parts->failure);
}

} // namespace orvanthelix
