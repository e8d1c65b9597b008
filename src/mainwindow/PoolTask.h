#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent>

#include <utility>

namespace orvanthelix {

// Runs task on the global thread pool and hands its result to finished on the
// receiver's thread. The watcher is a child of receiver: when the receiver
// goes first, the result is dropped. The task must own copies of everything it
// reads.
template <typename Result, typename Task, typename Finished>
void runOnPool(QObject* receiver, Task task, Finished finished)
{
    auto* watcher = new QFutureWatcher<Result>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver,
        [watcher, finished = std::move(finished)]() mutable {
            watcher->deleteLater();
            finished(watcher->result());
        });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), std::move(task)));
}

} // namespace orvanthelix
