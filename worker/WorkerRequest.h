#pragma once

class QIODevice;

namespace orvanthelix::windows {

// One run of the accessibility worker. Reads the whole request from input
// (at most 131,072 bytes, to its end) and answers each requested window
// that is valid, not of the asking or of this process and still the window
// identified, with one reply line on output, in request order. Returns the
// exit code: 2 when the request is refused (and nothing is written), when
// the next line would take the output past 524,288 bytes, or when a line
// is not written and flushed in full; otherwise 0, also when the 2400 ms
// budget runs out or no accessibility bus is reachable. Lines written
// stand. Both devices are opened by the caller (one that is not open is
// refused); the desktop read is the active backend's.
int processWorkerRequest(QIODevice& input, QIODevice& output);

} // namespace orvanthelix::windows
