#include "document/MeasuredInk.h"

#include "document/PaintingEquality.h"
#include "document/RenderCache.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace orvanthelix::measuredInk {
namespace {

// Scratch images beyond this many pixels (64 MB) are not made: such objects
// are painted alone and not kept.
constexpr qint64 kMostScratchPixels = qint64(4096) * 4096;

struct Key {
    Annotation object;
    QTransform transform;
    double pixelRatio = 1;
    QRect imageRect;
    QRect scratchArea;

    bool operator==(const Key& other) const
    {
        return std::bit_cast<quint64>(pixelRatio) == std::bit_cast<quint64>(other.pixelRatio)
            && imageRect == other.imageRect && scratchArea == other.scratchArea
            && identicalAnnotation(object, other.object) && identicalTransform(transform, other.transform);
    }
};

struct Entry {
    Key key;
    QRect area;
};

// Never destroyed: a render still running in a pool task at exit finds it.
RenderCache<Entry>& cache()
{
    static auto* const shared = new RenderCache<Entry>(qsizetype(4) << 20);
    return *shared;
}

// Whether a row of premultiplied pixels holds any ink: a transparent
// premultiplied pixel is all zero bits, so whole words are tested at once.
bool holdsInk(const uchar* row, int width)
{
    const qsizetype bytes = qsizetype(width) * 4;
    quint64 any = 0;
    qsizetype i = 0;
    for (; i + 8 <= bytes; i += 8) {
        quint64 word;
        std::memcpy(&word, row + i, 8);
        any |= word;
    }
    for (; i < bytes; ++i)
        any |= row[i];
    return any != 0;
}

// The box around the pixels of a premultiplied scratch image with any ink.
QRect inkBounds(const QImage& scratch)
{
    const int width = scratch.width();
    int left = width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < scratch.height(); ++y) {
        if (!holdsInk(scratch.constScanLine(y), width))
            continue;
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        int first = 0;
        while (first < left && row[first] == 0)
            ++first;
        int last = width - 1;
        while (last > right && row[last] == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Opaque colours and full opacity: a pixel that painting with the object's
// own translucent colours changes then holds ink too.
Annotation opaqueCopy(const Annotation& object)
{
    Annotation opaque = object;
    opaque.opacity = 1;
    for (QColor* colour : {&opaque.stroke, &opaque.fill, &opaque.labelBackgroundColor})
        colour->setAlpha(255);
    return opaque;
}

QRect measure(const Key& key, const Paint& paint)
{
    const QRect scratchArea = key.scratchArea;
    if (scratchArea.isEmpty() || qint64(scratchArea.width()) * scratchArea.height() > kMostScratchPixels)
        return {};
    QImage scratch(scratchArea.size(), QImage::Format_ARGB32_Premultiplied);
    if (scratch.isNull())
        return {};
    scratch.fill(Qt::transparent);
    scratch.setDevicePixelRatio(key.pixelRatio);
    const QTransform shifted = key.transform
        * QTransform::fromTranslate(-scratchArea.left() / key.pixelRatio, -scratchArea.top() / key.pixelRatio);
    if (!paint(scratch, opaqueCopy(key.object), shifted) || scratch.isNull())
        return {};
    const QRect ink = inkBounds(scratch);
    if (ink.isEmpty())
        return {};
    // Ink on an edge may go on beyond it, unless the edge lies outside the
    // image, which cuts it off there anyway.
    const QRect& image = key.imageRect;
    const QRect& scratchRect = scratch.rect();
    if ((ink.left() == scratchRect.left() && scratchArea.left() >= image.left())
        || (ink.top() == scratchRect.top() && scratchArea.top() >= image.top())
        || (ink.right() == scratchRect.right() && scratchArea.right() <= image.right())
        || (ink.bottom() == scratchRect.bottom() && scratchArea.bottom() <= image.bottom()))
        return {};
    return ink.translated(scratchArea.topLeft())
        .adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin)
        .intersected(image);
}

size_t hashOf(const Key& key)
{
    QtPrivate::QHashCombine combine;
    size_t seed = paintingHash(key.object, key.transform);
    seed = combine(seed, std::bit_cast<quint64>(key.pixelRatio));
    seed = combine(seed, key.scratchArea.x());
    return combine(seed, key.scratchArea.y());
}

} // namespace

QRect inkArea(const Annotation& object, const QTransform& transform, double pixelRatio, QRect imageRect,
    QRect scratchArea, const Paint& paint)
{
    Key key {object, transform, pixelRatio, imageRect, scratchArea};
    const size_t hash = hashOf(key);
    const auto matches = [&key](const Entry& entry) { return entry.key == key; };
    if (const std::shared_ptr<const Entry> entry = cache().find(hash, matches))
        return entry->area;
    auto entry = std::make_shared<Entry>();
    entry->area = measure(key, paint);
    entry->key = std::move(key);
    const QRect area = entry->area;
    // The object's own picture is held too.
    const qsizetype bytes = qsizetype(sizeof(Entry)) + 2 * (object.text.size() + object.fontFamily.size())
        + object.image.sizeInBytes();
    const Key& kept = entry->key;
    cache().keep(hash, std::move(entry), bytes, [&kept](const Entry& old) { return old.key == kept; });
    return area;
}

} // namespace orvanthelix::measuredInk
