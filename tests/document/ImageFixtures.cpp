/*
 * Computes pictures and PNG byte streams for tests to feed in; the functions share no state, so
 * every call stands alone. The picture functions derive their pixels from the size and a seed,
 * colour or cell width. The PNG half is built in layers: bigEndian and pngCrc32 serve pngChunk,
 * and the two whole-file builders join chunks behind pngSignature. pngChunkTypes goes the other
 * way and steps through such bytes by their length fields.
 */
#include "ImageFixtures.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>

namespace orvanthelix::test {
namespace {

QByteArray bigEndian(quint32 value)
{
    // PNG stores its integers with the high byte first: 258 becomes 00 00 01 02 on any host.
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

} // namespace

QImage patternImage(QSize size, int seed)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Flat areas and stripes, like windows and text lines.
            const bool stripe = ((y / 12) % 3 == 0) && ((x / 7 + seed) % 5 != 0);
            // For a seed of zero or more the band runs from 0 to 5, which keeps every channel
            // within 0 to 255. At (200, 130) with seed 1 it is (2 + 2 + 1) % 6 = 5, giving red
            // 200, green 105, blue 129 and alpha 228.
            const int band = (x / 97 + y / 61 + seed) % 6;
            row[x] = stripe ? qRgba(20, 20, 30, 255) : qRgba(40 * band, 255 - 30 * band, 128 + seed % 100, 128 + 20 * band);
        }
    }
    return image;
}

QImage noiseImage(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    // Each random 32-bit word becomes one whole pixel, so alpha is as random as the colours.
    for (int y = 0; y < size.height(); ++y)
        random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), size.width());
    return image;
}

QImage opaqueNoiseImage(QSize size, quint32 seed)
{
    QImage image = noiseImage(size, seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Setting only the alpha bits leaves the colours equal to those of noiseImage for the same
        // seed.
        for (int x = 0; x < size.width(); ++x)
            row[x] |= 0xff000000u;
    }
    return image;
}

QImage filledImage(QSize size, QRgb colour, QImage::Format format)
{
    QImage image(size, format);
    // Going through QColor converts the colour to the image's format; the integer overload of fill
    // would store the number as a raw pixel value.
    image.fill(QColor::fromRgba(colour));
    return image;
}

QImage sampleCapture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xf4, 0xf5, 0xf7));
    QPainter painter(&image);
    // Everything below is laid out on a 480 x 320 grid. At 960 x 640 both factors are 2 and the
    // title bar becomes 56 pixels high.
    painter.scale(size.width() / 480.0, size.height() / 320.0);
    painter.fillRect(QRect(0, 0, 480, 28), QColor(0x2d, 0x33, 0x3b));
    painter.fillRect(QRect(0, 28, 110, 292), QColor(0xe3, 0xe6, 0xea));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(10, 0, 300, 28), Qt::AlignVCenter, QStringLiteral("Bericht – Quartal 3"));
    painter.setPen(QColor(0x30, 0x30, 0x30));
    for (int line = 0; line < 12; ++line) {
        painter.drawText(QPoint(124, 52 + 21 * line),
            QStringLiteral("Zeile %1: Umsatz, Kosten und Ergebnis je Standort").arg(line + 1));
    }
    const QColor tiles[] = {QColor(0x4c, 0x9a, 0xff), QColor(0x36, 0xb3, 0x7e), QColor(0xff, 0xab, 0x00),
        QColor(0xe5, 0x49, 0x3a)};
    for (int i = 0; i < 4; ++i)
        painter.fillRect(QRect(10, 40 + 64 * i, 90, 54), tiles[i]);
    return image;
}

QImage checkerboard(QSize size, int cell)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        // cell must not be zero, as it divides. With cell 8, pixel (7, 0) is white, (8, 0) blue
        // and (8, 8) white again.
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, ((x / cell + y / cell) % 2) ? qRgb(0x20, 0x60, 0xc0) : qRgb(0xff, 0xff, 0xff));
    }
    return image;
}

QString describePixel(QRgb pixel)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel)).arg(qAlpha(pixel));
}

QByteArray encodedImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

QByteArray pngSignature()
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8);
}

quint32 pngCrc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    // The CRC leaves out the length field. An IEND chunk without data is therefore 12 bytes: a
    // zero length, the type and the CRC of the type alone.
    return bigEndian(quint32(data.size())) + type + data + bigEndian(pngCrc32(type + data));
}

namespace {

// Compression, filter and interlace method 0.
QByteArray headerChunk(quint32 width, quint32 height, quint8 bitDepth, quint8 colourType)
{
    // The header data must be 13 bytes: 4 + 4 + 1 + 1 + 3. The explicit length 3 is needed because
    // the literal would otherwise end at its first zero byte.
    return pngChunk("IHDR",
        bigEndian(width) + bigEndian(height) + char(bitDepth) + char(colourType) + QByteArray("\x00\x00\x00", 3));
}

} // namespace

QByteArray pngWithHeader(quint32 width, quint32 height, const QByteArray& pixelData)
{
    // The announced size is not compared with pixelData, which goes into IDAT as given, without
    // compression.
    QByteArray png = pngSignature() + headerChunk(width, height, 8, 6);
    if (!pixelData.isEmpty())
        png += pngChunk("IDAT", pixelData);
    return png + pngChunk("IEND", {});
}

QByteArray pngOfRepeatedRow(quint32 width, quint32 height, quint8 bitDepth, quint8 colourType, const QByteArray& row)
{
    // row must already hold the bytes of one line at this depth and colour type, such as 12 bytes
    // for three 8-bit RGBA pixels.
    const QByteArray line = '\0' + row; // filter type None
    QByteArray raw;
    raw.reserve(line.size() * qsizetype(height));
    for (quint32 y = 0; y < height; ++y)
        raw += line;
    // qCompress puts the length before the zlib stream that IDAT holds.
    const QByteArray zlib = qCompress(raw).mid(4);
    return pngSignature() + headerChunk(width, height, bitDepth, colourType) + pngChunk("IDAT", zlib)
        + pngChunk("IEND", {});
}

QStringList pngChunkTypes(const QByteArray& png)
{
    QStringList types;
    qsizetype at = pngSignature().size();
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        types << QString::fromLatin1(png.mid(at + 4, 4));
        // Length, type and CRC take 12 bytes around the data. The header chunk at 8 holds 13
        // bytes, so the next one starts at 8 + 12 + 13 = 33.
        at += 12 + qsizetype(length);
    }
    return types;
}

} // namespace orvanthelix::test
