#include "document/PaintedAreaCache.h"

#include "document/PaintingEquality.h"
#include "document/RenderCache.h"

#include <QHash>

#include <atomic>
#include <bit>
#include <cstring>
#include <memory>

namespace orvanthelix::paintedAreaCache {
namespace {

// What an entry was made from.
struct Key {
    Annotation object;
    QTransform transform;
    QImage::Format format = QImage::Format_Invalid;
    QSize imageSize;
    double pixelRatio = 1; // the painter scales by it
    QRect area;

    bool operator==(const Key& other) const
    {
        return format == other.format && imageSize == other.imageSize
            && std::bit_cast<quint64>(pixelRatio) == std::bit_cast<quint64>(other.pixelRatio) && area == other.area
            && identicalAnnotation(object, other.object) && identicalTransform(transform, other.transform);
    }
};

size_t hashOf(const Key& key)
{
    QtPrivate::QHashCombine combine;
    size_t seed = paintingHash(key.object, key.transform);
    seed = combine(seed, int(key.format));
    seed = combine(seed, key.area.x());
    seed = combine(seed, key.area.y());
    seed = combine(seed, key.area.width());
    return combine(seed, key.area.height());
}

// 128 bits over the pixels of an area, in place of a copy of them: keeping a
// painting then copies its area once, not twice. Two lanes of bijective steps
// (for the same further input, each step maps distinct states to distinct
// states), so areas that differ in one 64-bit word always differ here, and
// others collide once in about 2^128.
struct Digest {
    quint64 first = 0;
    quint64 second = 0;

    bool operator==(const Digest&) const = default;
};

inline quint64 rotated(quint64 value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

Digest digestOf(const QImage& image, QRect area)
{
    quint64 first = 0x243f6a8885a308d3u ^ quint64(area.width());
    quint64 second = 0x13198a2e03707344u ^ quint64(area.height());
    const qsizetype rowBytes = qsizetype(area.width()) * 4;
    const auto step = [&](quint64 word) {
        first = (first ^ word) * 0x9e3779b97f4a7c15u;
        first ^= first >> 29;
        second = rotated(second + word, 23) * 0xc2b2ae3d27d4eb4fu;
    };
    for (int y = 0; y < area.height(); ++y) {
        const uchar* row = image.constScanLine(area.top() + y) + qsizetype(area.left()) * 4;
        qsizetype i = 0;
        for (; i + 8 <= rowBytes; i += 8) {
            quint64 word;
            std::memcpy(&word, row + i, 8);
            step(word);
        }
        if (i < rowBytes) { // an odd width leaves one pixel
            quint32 pixel;
            std::memcpy(&pixel, row + i, 4);
            step(pixel | quint64(1) << 32);
        }
    }
    return {first ^ (first >> 31), second ^ (second >> 33)};
}

struct Entry {
    Key key;
    Digest before; // of the area's pixels before painting
    QImage after;  // the area's pixels after painting, 32 bits each
    // Renders in a row that found other pixels beneath the object.
    mutable std::atomic<int> changedBeneath = 0;
};

// An object painted again and again on changing pixels (a video frame's) is
// kept again only every few renders: keeping costs a digest and a copy of
// its area.
bool worthKeeping(int changedBeneath)
{
    return changedBeneath < 3 || changedBeneath % 8 == 0;
}

// area's pixels of image as an image of their own.
QImage pixelsOf(const QImage& image, QRect area)
{
    QImage copy(area.size(), QImage::Format_ARGB32);
    if (copy.isNull())
        return {};
    const auto rowBytes = std::size_t(area.width()) * 4;
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(copy.scanLine(y), image.constScanLine(area.top() + y) + qsizetype(area.left()) * 4, rowBytes);
    return copy;
}

// The pixels are reached through bits, taken once, so that a view over
// another image's buffer never detaches.
bool copyInto(QImage& image, QRect area, const QImage& pixels)
{
    uchar* bits = image.bits();
    if (!bits)
        return false;
    const auto rowBytes = std::size_t(area.width()) * 4;
    for (int y = 0; y < area.height(); ++y) {
        std::memcpy(bits + qsizetype(area.top() + y) * image.bytesPerLine() + qsizetype(area.left()) * 4,
            pixels.constScanLine(y), rowBytes);
    }
    return true;
}

// Never destroyed: a render still running in a pool task at exit finds it.
RenderCache<Entry>& cache()
{
    static auto* const shared = new RenderCache<Entry>(kCacheBytes);
    return *shared;
}

} // namespace

bool paintThrough(const Annotation& object, const QTransform& transform, QImage& image, QRect area,
    const std::function<bool()>& paint)
{
    // An area too large to keep is not copied aside either.
    if (area.isEmpty() || image.depth() != 32 || !image.rect().contains(area)
        || !cache().keeps(qsizetype(area.width()) * area.height() * 4))
        return paint();
    Key key {object, transform, image.format(), image.size(), image.devicePixelRatio(), area};
    const size_t hash = hashOf(key);
    const auto matches = [&key](const Entry& entry) { return entry.key == key; };
    int changedBeneath = 0;
    if (const std::shared_ptr<const Entry> entry = cache().find(hash, matches)) {
        if (digestOf(image, area) == entry->before) {
            entry->changedBeneath = 0;
            return copyInto(image, area, entry->after);
        }
        changedBeneath = entry->changedBeneath.fetch_add(1) + 1;
        if (!worthKeeping(changedBeneath))
            return paint();
    }
    const Digest before = digestOf(image, area);
    if (!paint())
        return false;
    if (image.isNull() || image.format() != key.format || image.size() != key.imageSize)
        return true;
    QImage after = pixelsOf(image, area);
    if (after.isNull())
        return true;
    // The object's own picture is held too.
    const qsizetype bytes = after.sizeInBytes() + object.image.sizeInBytes();
    auto entry = std::make_shared<Entry>();
    entry->key = std::move(key);
    entry->before = before;
    entry->after = std::move(after);
    entry->changedBeneath = changedBeneath;
    const Key& kept = entry->key;
    cache().keep(hash, std::move(entry), bytes, [&kept](const Entry& old) { return old.key == kept; });
    return true;
}

} // namespace orvanthelix::paintedAreaCache
