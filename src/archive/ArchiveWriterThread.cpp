/*
 * Provides a pool of exactly one thread, created on first use, so tasks started on it run one
 * after another.
 */
#include "archive/ArchiveWriterThread.h"

#include <QThreadPool>

namespace orvanthelix {
namespace {

struct WriterThread : QThreadPool {
    WriterThread()
    {
        setObjectName(QStringLiteral("Archive writer"));
        setMaxThreadCount(1);
        setExpiryTimeout(-1);
    }
};

} // namespace

QThreadPool& archiveWriterThread()
{
    static WriterThread thread;
    return thread;
}

} // namespace orvanthelix
