#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace orvanthelix {

// The data of one decoded QR code: its payload bytes and the ECI designator
// that governs them (0 when the code carries none).
struct QrPayload
{
    QByteArray bytes;
    int eci = 0;
};

// Finds and decodes up to 32 QR codes (dark on light, light on dark, or
// mirrored) and returns their texts top to bottom, then left to right, without
// duplicates and within 65536 characters when joined by line feeds. Any
// failure just means fewer texts. Has no state; safe on any thread.
QStringList scanQrCodes(const QImage& image);

// The payload as text, or an empty string when it is not plain text.
QString qrPayloadText(const QrPayload& payload);

} // namespace orvanthelix
