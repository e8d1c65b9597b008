#pragma once

#include <QMutex>

#include <atomic>

namespace orvanthelix {

// The process-wide gate between the preview loader and archive removal. The
// loader holds previewMutex while it reads an entry's files and gives up
// early when previewStopRequested is set; removal sets the flag, then takes
// the mutex for as long as it deletes.
extern QMutex previewMutex;
extern std::atomic<bool> previewStopRequested;

// Holds the gate for a removal: sets the stop flag and locks; on leaving,
// clears the flag and unlocks, on every path.
class PreviewGateLock {
public:
    PreviewGateLock();
    ~PreviewGateLock();
    PreviewGateLock(const PreviewGateLock&) = delete;
    PreviewGateLock& operator=(const PreviewGateLock&) = delete;
};

} // namespace orvanthelix
