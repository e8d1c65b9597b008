// Feeds arbitrary bytes to both readers of the single-instance channel: the
// running instance's reading of a request and the second start's reading
// of a refusal's reason.

#include "JsonMutator.h"

#include "services/ActivationMessage.h"

#include <cstdint>
#include <cstdlib>

using namespace orvanthelix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const ActivationMessage message = ActivationMessage::fromBytes(bytes);
    // What was read is written back and read again as the same request.
    const ActivationMessage again = ActivationMessage::fromBytes(message.toBytes());
    if (again.command != message.command || again.path != message.path)
        std::abort();

    const ActivationRefusal refusal = activationRefusalFromLine(bytes);
    const QByteArray line = activationRefusalLine(refusal);
    if (!line.isEmpty() && (activationRefusalFromLine(line) != refusal || line.size() > kActivationRefusalLineLimit))
        std::abort();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    return fuzz::mutateJson(data, size, maxSize, seed);
}
