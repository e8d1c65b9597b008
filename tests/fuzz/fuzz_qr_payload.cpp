// Feeds arbitrary bytes to the reading of a decoded QR code's payload as
// text. The first byte picks the ECI designator (the ones the reader knows
// and some it does not); a text that is read holds no control characters
// but tab and line breaks, and is never longer than the payload.

#include "ocr/QrCodeReader.h"

#include <cstdint>
#include <cstdlib>

using namespace orvanthelix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static constexpr int kEcis[] = {0, 1, 3, 26, 27, 4, 20, 899};
    QrPayload payload;
    payload.eci = kEcis[data[0] % (sizeof kEcis / sizeof kEcis[0])];
    payload.bytes = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString text = qrPayloadText(payload);
    if (text.size() > payload.bytes.size())
        std::abort();
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r')
            std::abort();
    }
    return 0;
}
