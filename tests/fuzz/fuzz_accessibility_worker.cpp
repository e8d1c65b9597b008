// Feeds arbitrary bytes to both ends of the accessibility worker protocol:
// the worker's reading of its request, and the program's reading of what a
// worker wrote, for the request the same bytes make (or a fixed one).

#include "JsonMutator.h"

#include "capture/identity/AccessibilityWorkerProtocol.h"

#include <cstdint>
#include <cstdlib>

using namespace orvanthelix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    AccessibilityWorkerRequest request;
    if (readAccessibilityWorkerRequest(bytes, &request)) {
        // A request read is one the program could have sent.
        AccessibilityWorkerRequest again;
        if (!readAccessibilityWorkerRequest(accessibilityWorkerRequestJson(request), &again)
            || again.windows.size() != request.windows.size() || again.parentPid != request.parentPid)
            std::abort();
    } else {
        request.parentPid = 1;
        request.website = true;
        request.scroll = true;
        request.descendants = true;
        request.windows.append(WindowIdentity());
    }
    const AccessibleRegionSnapshots complete = readAccessibilityWorkerReply(bytes, true, request);
    const AccessibleRegionSnapshots cut = readAccessibilityWorkerReply(bytes, false, request);
    if (complete.size() > request.windows.size() || cut.size() > request.windows.size())
        std::abort();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    return fuzz::mutateJson(data, size, maxSize, seed);
}
