#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// Pictures and PNG bytes for the tests and benchmarks.

namespace orvanthelix::test {

// 32-bit straight-alpha pictures with varied colour and alpha: noise pictures
// hardly compress, pattern pictures compress like a screenshot. The same
// seed gives the same pixels.
QImage patternImage(QSize size, int seed);
QImage noiseImage(QSize size, quint32 seed);
// The noise picture of that seed with every pixel made opaque.
QImage opaqueNoiseImage(QSize size, quint32 seed);
// Every pixel that colour (straight alpha, as in QRgb).
QImage filledImage(QSize size, QRgb colour, QImage::Format format = QImage::Format_ARGB32);
// A window-like picture, 480 x 320 unless asked otherwise: title bar, side
// panel, text lines and coloured tiles, drawn to fill the size.
QImage sampleCapture(QSize size = QSize(480, 320));
QImage checkerboard(QSize size, int cell);
// "rgba(r, g, b, a)", for failure messages.
QString describePixel(QRgb pixel);

// The picture as Qt's image writer encodes it; empty when it refuses.
QByteArray encodedImage(const QImage& image, const char* format = "PNG");

// PNG bytes built by hand, for files no encoder writes.
QByteArray pngSignature();
quint32 pngCrc32(const QByteArray& bytes);
// Length, type, data and the CRC of type and data.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data);
// The signature and a header announcing width x height of 8-bit RGBA, then
// one IDAT chunk of pixelData when it is not empty, then IEND.
QByteArray pngWithHeader(quint32 width, quint32 height, const QByteArray& pixelData = QByteArray());
// A whole PNG of height equal rows: the header announces width x height at
// the bit depth and colour type given (PNG's numbers: 0 grey, 6 RGBA), and
// the pixel data repeats row (without its filter byte) on every line. Cheap
// for pictures too large to draw.
QByteArray pngOfRepeatedRow(quint32 width, quint32 height, quint8 bitDepth, quint8 colourType, const QByteArray& row);
// The types of the complete chunks after the signature, in file order.
QStringList pngChunkTypes(const QByteArray& png);

} // namespace orvanthelix::test
