#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>

namespace orvanthelix {

// Pixel helpers of the stitching code, which works on QImage::Format_ARGB32.
// The small ones run for every pixel of a comparison: they are always inlined,
// also in debug builds, where a call per pixel would dominate.

// A row of a 32-bit image, read without detaching it.
Q_ALWAYS_INLINE const QRgb* stitchRow(const QImage& image, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

// The absolute difference of the byte at shift.
Q_ALWAYS_INLINE int byteDistance(QRgb a, QRgb b, int shift)
{
    const int difference = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
    return difference < 0 ? -difference : difference;
}

// The largest of the absolute differences of red, green and blue.
Q_ALWAYS_INLINE int colourDistance(QRgb a, QRgb b)
{
    const int red = byteDistance(a, b, 16);
    const int green = byteDistance(a, b, 8);
    const int blue = byteDistance(a, b, 0);
    return red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
}

// The largest of the absolute differences of the four channels.
Q_ALWAYS_INLINE int channelDistance(QRgb a, QRgb b)
{
    const int colour = colourDistance(a, b);
    const int alpha = byteDistance(a, b, 24);
    return colour > alpha ? colour : alpha;
}

// The largest colour difference, with the alpha term 255 minus the reference's
// alpha: a translucent reference never counts as matching.
Q_ALWAYS_INLINE int opaqueColourDistance(QRgb pixel, QRgb reference)
{
    const int colour = colourDistance(pixel, reference);
    const int alpha = 255 - int(reference >> 24);
    return colour > alpha ? colour : alpha;
}

Q_ALWAYS_INLINE bool isOpaquePixel(QRgb pixel)
{
    return (pixel >> 24) == 0xff;
}

// Whether every pixel of row y of a 32-bit image is colour.
bool rowIsColour(const QImage& image, int y, QRgb colour);

// A new ARGB32 image of that size, within the process's image allocation
// limit (QImageReader::allocationLimit, which start-up sets): a picture over
// the limit comes back null, as one the system cannot allocate does.
QImage allocateStitchImage(QSize size);

// The image in QImage::Format_ARGB32: the same image when it already is,
// else a converted copy within the allocation limit; null when that fails.
QImage toStitchFormat(const QImage& image);

// Rows [from, from + count) of source copied to rows starting at target of
// output; both ARGB32 and of the same width.
void copyStitchRows(QImage& output, int target, const QImage& source, int from, int count);

// Columns [x, x + width) of source's rows [from, from + count) copied to
// output from column targetX of row target on; both ARGB32.
void copyStitchColumns(
    QImage& output, int targetX, int target, const QImage& source, int x, int width, int from, int count);

} // namespace orvanthelix
