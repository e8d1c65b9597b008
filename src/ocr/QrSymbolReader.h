#pragma once

#include "ocr/QrCodeReader.h"

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRect>

#include <optional>

namespace orvanthelix {

// One QR code as the decoding library reported it.
struct QrSymbol
{
    QPolygonF corners; // in the coordinates of the grey image
    // Empty when the library's data cannot stand as one payload (several ECIs).
    std::optional<QrPayload> payload;
};

// The adapter to the decoding library: one detection and decoding run over a
// region of an 8-bit grey image, optionally mirrored left to right, for up to
// maxSymbols codes.
QList<QrSymbol> readQrSymbols(const QImage& grey, const QRect& region, bool mirrored, int maxSymbols);

} // namespace orvanthelix
