#include "document/MeasuredInk.h"

#include "document/PaintingEquality.h"
#include "document/RenderCache.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>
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

// The same object anywhere else: its geometry moved to the origin, the
// transform without its translation, and no id. Painted elsewhere, an object's
// ink moves with it, give or take the rounding to whole pixels.
struct ShapeKey {
    Annotation object;
    QTransform linear;
    double pixelRatio = 1;

    bool operator==(const ShapeKey& other) const
    {
        return std::bit_cast<quint64>(pixelRatio) == std::bit_cast<quint64>(other.pixelRatio)
            && identicalAnnotation(object, other.object) && identicalTransform(linear, other.linear);
    }
};

// Where ink lies relative to the whole pixel of the object's origin.
struct ShapeEntry {
    ShapeKey key;
    QRect relativeArea;
};

// Never destroyed: a render still running in a pool task at exit finds it.
RenderCache<ShapeEntry>& shapeCache()
{
    static auto* const shared = new RenderCache<ShapeEntry>(qsizetype(4) << 20);
    return *shared;
}

ShapeKey shapeKeyOf(const Annotation& object, const QTransform& transform, double pixelRatio)
{
    ShapeKey key {object, QTransform(transform.m11(), transform.m12(), transform.m21(), transform.m22(), 0, 0),
        pixelRatio};
    // Moved by an amount off the grid of doubles, the geometry relative to the
    // origin changes in its last bits: it is compared on a grid of 1/1024 px,
    // finer than any change of the ink's box.
    const auto onGrid = [](double value) { return std::round(value * 1024) / 1024; };
    const QPointF origin = object.bounds.topLeft();
    key.object.id.clear();
    key.object.bounds = QRectF(0, 0, onGrid(object.bounds.width()), onGrid(object.bounds.height()));
    for (QPointF& point : key.object.points)
        point = QPointF(onGrid(point.x() - origin.x()), onGrid(point.y() - origin.y()));
    return key;
}

// The whole device pixel the object's origin lies in.
QPoint originPixel(const Annotation& object, const QTransform& transform, double pixelRatio)
{
    const QPointF origin = (transform * QTransform::fromScale(pixelRatio, pixelRatio)).map(object.bounds.topLeft());
    return {int(std::floor(origin.x())), int(std::floor(origin.y()))};
}

// Placed anew, the ink may lie a pixel off for rounding in the painting,
// another for rounding the origin and one for the grid of the geometry.
constexpr int kShapeMargin = 3;

// Object coordinates within which moving the geometry and rounding stay exact.
bool nearOrigin(QPointF point)
{
    return std::abs(point.x()) < (1 << 24) && std::abs(point.y()) < (1 << 24);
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

    // Measured before elsewhere.
    const bool movable = transform.isAffine() && nearOrigin(object.bounds.topLeft())
        && nearOrigin(transform.map(object.bounds.topLeft()));
    std::optional<ShapeKey> shape;
    size_t shapeHash = 0;
    if (movable) {
        shape = shapeKeyOf(object, transform, pixelRatio);
        shapeHash = paintingHash(shape->object, shape->linear);
        const auto sameShape = [&shape](const ShapeEntry& entry) { return entry.key == *shape; };
        if (const std::shared_ptr<const ShapeEntry> entry = shapeCache().find(shapeHash, sameShape))
            return entry->relativeArea.translated(originPixel(object, transform, pixelRatio)).intersected(imageRect);
    }

    auto entry = std::make_shared<Entry>();
    entry->area = measure(key, paint);
    entry->key = std::move(key);
    const QRect area = entry->area;
    // Ink that the image's edges did not cut: its box, grown, stays clear of them.
    if (shape && !area.isEmpty() && imageRect.adjusted(1, 1, -1, -1).contains(area)) {
        auto kept = std::make_shared<ShapeEntry>();
        kept->relativeArea = area.translated(-originPixel(object, transform, pixelRatio))
                                 .adjusted(-kShapeMargin, -kShapeMargin, kShapeMargin, kShapeMargin);
        kept->key = std::move(*shape);
        const ShapeKey& keptKey = kept->key;
        const qsizetype keptBytes = qsizetype(sizeof(ShapeEntry)) + 2 * (object.text.size() + object.fontFamily.size())
            + object.image.sizeInBytes();
        shapeCache().keep(shapeHash, std::move(kept), keptBytes,
            [&keptKey](const ShapeEntry& old) { return old.key == keptKey; });
    }
    // The object's own picture is held too.
    const qsizetype bytes = qsizetype(sizeof(Entry)) + 2 * (object.text.size() + object.fontFamily.size())
        + object.image.sizeInBytes();
    const Key& kept = entry->key;
    cache().keep(hash, std::move(entry), bytes, [&kept](const Entry& old) { return old.key == kept; });
    return area;
}

} // namespace orvanthelix::measuredInk
