#pragma once

class QThreadPool;

namespace orvanthelix {

// The threads an automatic scrolling capture runs on (runAnchoredScroll). The
// loop waits in the source's pauses for up to 150 s; on Qt's global pool it
// would hold threads that Qt's own painting and image scaling split their
// work over and wait for, so a few such waits would stall the interface.
QThreadPool& scrollLoopThreads();

} // namespace orvanthelix
