/*
 * Produces QR matrices for tests, either through the ZXing writer or through a small encoder of
 * its own, and paints them as images. The encoder turns segments into a bit stream, pads it to
 * whole codewords, appends Reed-Solomon codewords and lays the result out on a grid. Fixed
 * patterns must be drawn on the grid before the data, because placement skips the modules they
 * have marked. Both routes yield the same row-major matrix without a border; the image step adds
 * the quiet zone.
 */
#include "QrTestSymbol.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QPainter>

#include <array>
#include <cstdint>
#include <vector>

namespace orvanthelix::test {

QrMatrix writerSymbol(const QString& text)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    // No margin here, since symbolImage adds the border itself. The zero width and height in the
    // call below leave the size to the writer, giving one matrix cell per module.
    writer.setMargin(0);
    const ZXing::BitMatrix bits = writer.encode(text.toStdWString(), 0, 0);
    QrMatrix symbol;
    symbol.size = bits.width();
    symbol.modules.resize(qsizetype(bits.width()) * bits.height());
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            symbol.modules[y * symbol.size + x] = bits.get(x, y);
    return symbol;
}

namespace {

// Data and error-correction codewords of versions 1 to 5 at level L (one block each).
constexpr std::array<int, 6> kDataCodewords{0, 19, 34, 55, 80, 108};
// Both tables are indexed by version directly, so entry 0 is only a filler.
constexpr std::array<int, 6> kEcCodewords{0, 7, 10, 15, 20, 26};

// Multiplies in GF(256) by shift and add, from the top bit of b down. A carry out of bit 7 is
// folded back with 0x11D, which keeps product below 256 after each step: 0x80 times 2 shifts to
// 0x100 and becomes 0x1D.
uint8_t gfMultiply(uint8_t a, uint8_t b)
{
    int product = 0;
    for (int bit = 7; bit >= 0; --bit) {
        product = (product << 1) ^ ((product >> 7) * 0x11D);
        if ((b >> bit) & 1)
            product ^= a;
    }
    return uint8_t(product);
}

// Returns the remainder of the data polynomial divided by a generator of the given degree, which
// must be at least 1. Coefficients run from the highest power down and the leading 1 is implied:
// degree 2 goes from {0, 1} through {1, 1} to {3, 2}, meaning x² + 3x + 2.
std::vector<uint8_t> reedSolomon(const std::vector<uint8_t>& data, int degree)
{
    std::vector<uint8_t> divisor(degree, 0);
    divisor.back() = 1;
    uint8_t root = 1;
    for (int i = 0; i < degree; ++i) {
        for (int j = 0; j < degree; ++j) {
            divisor[j] = gfMultiply(divisor[j], root);
            if (j + 1 < degree)
                divisor[j] ^= divisor[j + 1];
        }
        root = gfMultiply(root, 0x02);
    }
    std::vector<uint8_t> remainder(degree, 0);
    for (uint8_t byte : data) {
        // One step of long division: the leading term decides the multiple of the divisor, the
        // remainder moves up one place, and the multiple is added by XOR.
        const uint8_t factor = byte ^ remainder.front();
        remainder.erase(remainder.begin());
        remainder.push_back(0);
        for (int i = 0; i < degree; ++i)
            remainder[i] ^= gfMultiply(divisor[i], factor);
    }
    return remainder;
}

struct BitWriter
{
    std::vector<bool> bits;
    // Appends the low count bits, highest first, as a QR stream is read; higher bits of value are
    // dropped.
    void put(int value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bits.push_back((value >> i) & 1);
    }
};

// Tells whether the module in column x, row y is inverted. Mask must be 0 to 7, and 7 is the
// default branch. For mask 4 at (3, 2), 3 / 3 + 2 / 2 = 2 is even, so the module flips.
bool maskApplies(int mask, int x, int y)
{
    switch (mask) {
    case 0: return (x + y) % 2 == 0;
    case 1: return y % 2 == 0;
    case 2: return x % 3 == 0;
    case 3: return (x + y) % 3 == 0;
    case 4: return (x / 3 + y / 2) % 2 == 0;
    case 5: return x * y % 2 + x * y % 3 == 0;
    case 6: return (x * y % 2 + x * y % 3) % 2 == 0;
    default: return ((x + y) % 2 + x * y % 3) % 2 == 0;
    }
}

// Keeps two row-major planes of equal size: the colour, and a mark for modules that belong to a
// fixed pattern. Only setFunction sets the mark, and a later call overwrites the colour of an
// earlier one.
class Grid
{
public:
    explicit Grid(int size) : m_size(size), m_dark(size * size, false), m_function(size * size, false) {}

    void setFunction(int x, int y, bool dark)
    {
        m_dark[y * m_size + x] = dark;
        m_function[y * m_size + x] = true;
    }
    bool isFunction(int x, int y) const { return m_function[y * m_size + x]; }
    void set(int x, int y, bool dark) { m_dark[y * m_size + x] = dark; }
    bool dark(int x, int y) const { return m_dark[y * m_size + x]; }
    int size() const { return m_size; }

private:
    int m_size;
    std::vector<bool> m_dark;
    std::vector<bool> m_function;
};

// Draws the 7 by 7 finder and its light separator around the centre. Rings 0, 1 and 3 are dark, 2
// and 4 light. The part of the separator outside the symbol is clipped, for example x = -1 for a
// centre at 3.
void drawFinder(Grid& grid, int cx, int cy)
{
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const int x = cx + dx, y = cy + dy;
            if (x < 0 || y < 0 || x >= grid.size() || y >= grid.size())
                continue;
            const int distance = std::max(std::abs(dx), std::abs(dy));
            grid.setFunction(x, y, distance != 2 && distance != 4);
        }
}

// Appends a ten-bit BCH remainder to the five data bits, applies the fixed XOR pattern and writes
// the result twice. For mask 0 the data is 8, the remainder 0x3D6 and the final value 0x77C4.
void drawFormat(Grid& grid, int mask)
{
    const int data = (1 << 3) | mask; // level L
    int remainder = data;
    for (int i = 0; i < 10; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
    const int bits = ((data << 10) | remainder) ^ 0x5412;
    const auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
    const int size = grid.size();
    for (int i = 0; i <= 5; ++i)
        grid.setFunction(8, i, bit(i));
    // Bits 6 to 8 turn the corner and step over row 6 and column 6, which belong to the timing
    // patterns.
    grid.setFunction(8, 7, bit(6));
    grid.setFunction(8, 8, bit(7));
    grid.setFunction(7, 8, bit(8));
    for (int i = 9; i < 15; ++i)
        grid.setFunction(14 - i, 8, bit(i));
    for (int i = 0; i < 8; ++i)
        grid.setFunction(size - 1 - i, 8, bit(i));
    for (int i = 8; i < 15; ++i)
        grid.setFunction(8, size - 15 + i, bit(i));
    grid.setFunction(8, size - 8, true);
}

} // namespace

QrMatrix handBuiltSymbol(const QList<QrSegment>& segments, int mask)
{
    BitWriter stream;
    for (const QrSegment& segment : segments) {
        if (segment.eci > 0) {
            stream.put(0b0111, 4);
            // Values below 128 fit one byte with a leading 0. Larger ones take two bytes marked
            // with the bits 10, which leaves 14 bits, so the value must stay below 16384: 899 is
            // written as 0x8383.
            if (segment.eci < 128)
                stream.put(segment.eci, 8);
            else
                stream.put((0b10 << 14) | segment.eci, 16);
        } else {
            stream.put(0b0100, 4);
            stream.put(int(segment.bytes.size()), 8);
            for (char byte : segment.bytes)
                stream.put(uint8_t(byte), 8);
        }
    }
    int version = 1;
    // Picks the smallest version that holds the stream; the range test comes first so the table is
    // not read past its end. Seventeen bytes need 4 + 8 + 136 = 148 bits and fit the 152 of
    // version 1, eighteen need 156 and move to version 2.
    while (version <= 5 && int(stream.bits.size()) > kDataCodewords[version] * 8)
        ++version;
    if (version > 5)
        return {};
    const int capacity = kDataCodewords[version] * 8;
    // The terminator is cut short when fewer than four bits are free. Capacity is a multiple of 8,
    // so filling up to the byte boundary afterwards cannot exceed it.
    stream.put(0, std::min(4, capacity - int(stream.bits.size())));
    stream.put(0, (8 - int(stream.bits.size()) % 8) % 8);
    std::vector<uint8_t> codewords;
    for (size_t i = 0; i < stream.bits.size(); i += 8) {
        int byte = 0;
        for (size_t j = 0; j < 8; ++j)
            byte = (byte << 1) | int(stream.bits[i + j]);
        codewords.push_back(uint8_t(byte));
    }
    // The XOR with 0xEC ^ 0x11 makes the padding alternate between 0xEC and 0x11.
    for (uint8_t pad = 0xEC; int(codewords.size()) < kDataCodewords[version]; pad ^= 0xEC ^ 0x11)
        codewords.push_back(pad);
    const std::vector<uint8_t> ec = reedSolomon(codewords, kEcCodewords[version]);
    // With a single block there is nothing to interleave, so the correction codewords simply
    // follow the data.
    codewords.insert(codewords.end(), ec.begin(), ec.end());

    Grid grid(17 + 4 * version);
    const int size = grid.size();
    // Timing patterns go first: they cross the finder areas, and the finders drawn next must
    // overwrite them there.
    for (int i = 0; i < size; ++i) {
        grid.setFunction(6, i, i % 2 == 0);
        grid.setFunction(i, 6, i % 2 == 0);
    }
    drawFinder(grid, 3, 3);
    drawFinder(grid, size - 4, 3);
    drawFinder(grid, 3, size - 4);
    if (version > 1) {
        // Versions 2 to 5 have a single alignment pattern, centred seven modules in from the right
        // and bottom edges, at 18 for version 2.
        const int centre = size - 7;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                grid.setFunction(centre + dx, centre + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
    }
    drawFormat(grid, mask);

    size_t bitIndex = 0;
    // Walks pairs of columns from the right, alternately up and down. Column 6 is skipped as a
    // whole, so a side of 21 gives 20, 18, ... 8, 5, 3, 1.
    for (int right = size - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        for (int vert = 0; vert < size; ++vert)
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                const bool upward = ((right + 1) & 2) == 0;
                const int y = upward ? size - 1 - vert : vert;
                if (grid.isFunction(x, y))
                    continue;
                bool dark = false;
                // Bits are taken highest first. Modules left over after the last codeword count as
                // light but are still masked: version 2 has 359 free modules for 352 bits.
                if (bitIndex < codewords.size() * 8) {
                    dark = (codewords[bitIndex >> 3] >> (7 - (bitIndex & 7))) & 1;
                    ++bitIndex;
                }
                grid.set(x, y, dark != maskApplies(mask, x, y));
            }
    }

    QrMatrix symbol;
    symbol.size = size;
    symbol.modules.resize(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            symbol.modules[y * size + x] = grid.dark(x, y);
    return symbol;
}

QImage symbolImage(const QrMatrix& symbol, int moduleSize, QColor dark, QColor light, QImage::Format format)
{
    // Four modules on each side make eight in total: a symbol of 21 at 4 pixels per module gives
    // 116 pixels.
    const int side = (symbol.size + 8) * moduleSize;
    QImage image(side, side, format);
    image.fill(light);
    QPainter painter(&image);
    // Source mode replaces the pixels, so a translucent dark colour is stored as given and not
    // blended with the light one.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int y = 0; y < symbol.size; ++y)
        for (int x = 0; x < symbol.size; ++x)
            if (symbol.dark(x, y))
                painter.fillRect((x + 4) * moduleSize, (y + 4) * moduleSize, moduleSize, moduleSize, dark);
    return image;
}

} // namespace orvanthelix::test
