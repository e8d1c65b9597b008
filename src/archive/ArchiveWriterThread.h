#pragma once

class QThreadPool;

namespace orvanthelix {

// The one thread every archive write runs on, for the life of the program.
// It never expires, so a write does not wait for a thread to be made, and it
// is not a thread of Qt's global pool: Qt's own painting and image scaling
// split their work over that pool and wait for it, so writes there (each
// renders its thumbnail and encodes for tens of milliseconds) would hold up
// the interface's painting, and a pool full of them could stall it.
QThreadPool& archiveWriterThread();

} // namespace orvanthelix
