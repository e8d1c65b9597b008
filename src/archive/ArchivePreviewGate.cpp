/*
 * Raises the stop flag before blocking on the mutex, so that a holder polling it can finish early.
 */
#include "archive/ArchivePreviewGate.h"

namespace orvanthelix {

QMutex previewMutex;
std::atomic<bool> previewStopRequested = false;

PreviewGateLock::PreviewGateLock()
{
    previewStopRequested = true;
    previewMutex.lock();
}

PreviewGateLock::~PreviewGateLock()
{
    previewStopRequested = false;
    previewMutex.unlock();
}

} // namespace orvanthelix
