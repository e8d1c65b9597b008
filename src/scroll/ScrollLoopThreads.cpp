#include "scroll/ScrollLoopThreads.h"

#include <QThreadPool>

namespace orvanthelix {
namespace {

struct ScrollThreads : QThreadPool {
    ScrollThreads()
    {
        setObjectName(QStringLiteral("Scroll loop"));
        setMaxThreadCount(2); // one capture at a time, and the one that is ending
    }
};

} // namespace

QThreadPool& scrollLoopThreads()
{
    static ScrollThreads threads;
    return threads;
}

} // namespace orvanthelix
