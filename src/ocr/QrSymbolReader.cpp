/*
 * Runs the ZXing decoder over part of a grey image and turns its results into symbols with corners
 * and payload. The pixels are viewed in place, so mirroring is done by the view's stride and
 * undone when corners are mapped back to image coordinates. A failed call gives an empty list,
 * which the search takes as no progress.
 */
#include "ocr/QrSymbolReader.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <exception>

namespace orvanthelix {

namespace {

// The library writes its ECI data as the symbology identifier ("]Q2"), then
// the content, in which each ECI designator is a backslash and six digits
// and a literal backslash is doubled. Returns the one ECI the content uses
// (0 for none), or nothing when it switches between different ones.
std::optional<int> designatedEci(const ZXing::ByteArray& data)
{
    size_t i = data.size() >= 3 && data[0] == ']' ? 3 : 0;
    std::optional<int> eci;
    while (i < data.size()) {
        if (data[i] != '\\') {
            ++i;
            continue;
        }
        if (i + 1 < data.size() && data[i + 1] == '\\') {
            i += 2;
            continue;
        }
        // The backslash and its six digits take seven bytes, i to i + 6; a shorter tail makes the
        // whole payload unusable.
        if (i + 7 > data.size())
            return std::nullopt;
        int value = 0;
        for (size_t k = i + 1; k < i + 7; ++k) {
            if (data[k] < '0' || data[k] > '9')
                return std::nullopt;
            // Six digits reach at most 999999, so int cannot overflow; "\000026" gives 26.
            value = value * 10 + (data[k] - '0');
        }
        if (eci && *eci != value)
            return std::nullopt;
        eci = value;
        i += 7;
    }
    return eci.value_or(0);
}

std::optional<QrPayload> payloadOf(const ZXing::Result& result)
{
    QrPayload payload;
    const ZXing::ByteArray& bytes = result.bytes();
    payload.bytes = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    if (result.hasECI()) {
        const std::optional<int> eci = designatedEci(result.bytesECI());
        if (!eci)
            return std::nullopt;
        payload.eci = *eci;
    }
    return payload;
}

} // namespace

QList<QrSymbol> readQrSymbols(const QImage& grey, const QRect& region, bool mirrored, int maxSymbols)
{
    const QRect area = region & grey.rect();
    if (grey.format() != QImage::Format_Grayscale8 || area.isEmpty() || maxSymbols < 1)
        return {};

    // Mirrored, the view starts at each row's last pixel and steps by -1.
    const uchar* first = grey.constScanLine(area.top()) + (mirrored ? area.right() : area.left());
    const ZXing::ImageView view(first, area.width(), area.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()), mirrored ? -1 : 1);
    // Capped before the cast, since 256 would wrap to 0 in a uint8_t.
    const ZXing::DecodeHints hints = ZXing::DecodeHints()
                                         .setFormats(ZXing::BarcodeFormat::QRCode)
                                         .setMaxNumberOfSymbols(uint8_t(std::min(maxSymbols, 255)));
    ZXing::Results results;
    try {
        results = ZXing::ReadBarcodes(view, hints);
    } catch (const std::exception&) {
        return {};
    }

    QList<QrSymbol> symbols;
    for (const ZXing::Result& result : results) {
        if (!result.isValid())
            continue;
        QrSymbol symbol;
        for (const ZXing::PointI& corner : result.position()) {
            // With left 10 and width 100, right() is 109, so a mirrored corner at 9 maps to 100.
            const int x = mirrored ? area.right() - corner.x : area.left() + corner.x;
            symbol.corners.append(QPointF(x, area.top() + corner.y));
        }
        // A symbol without a payload is still listed, so that the search can paint it out.
        symbol.payload = payloadOf(result);
        symbols.append(symbol);
    }
    return symbols;
}

} // namespace orvanthelix
