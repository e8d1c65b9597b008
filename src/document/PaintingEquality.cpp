/*
 * Decides whether two objects, transforms or backgrounds would paint the same, and condenses an
 * object with its transform into a hash for looking up kept paintings. Floating-point values are
 * reduced to their raw bits and compared as integers, so no tolerance creeps in. The comparisons
 * of whole objects and backgrounds start with the type's own == and then tighten it for numbers,
 * colours and pictures. The functions keep no state, so call order does not matter.
 */
#include "document/PaintingEquality.h"

#include <QHash>

#include <bit>

namespace orvanthelix {
namespace {

// As integers, 0.0 and -0.0 differ although == on doubles calls them equal, while a NaN matches
// another with the same bits.
quint64 bits(double value)
{
    return std::bit_cast<quint64>(value);
}

bool sameBits(QPointF a, QPointF b)
{
    return bits(a.x()) == bits(b.x()) && bits(a.y()) == bits(b.y());
}

bool sameBits(const QRectF& a, const QRectF& b)
{
    return sameBits(a.topLeft(), b.topLeft()) && bits(a.width()) == bits(b.width())
        && bits(a.height()) == bits(b.height());
}

// QImage's == leaves the device pixel ratio out, hence the second test.
bool samePicture(const QImage& a, const QImage& b)
{
    return a == b && bits(a.devicePixelRatio()) == bits(b.devicePixelRatio());
}

} // namespace

bool identicalColour(const QColor& a, const QColor& b)
{
    if (a.spec() != b.spec() || a != b || a.rgba64() != b.rgba64())
        return false;
    // Two extended colours can differ by less than one 16-bit step and pass the tests above; their
    // float channels still tell them apart.
    float channelsA[4] = {};
    float channelsB[4] = {};
    a.getRgbF(&channelsA[0], &channelsA[1], &channelsA[2], &channelsA[3]);
    b.getRgbF(&channelsB[0], &channelsB[1], &channelsB[2], &channelsB[3]);
    for (int i = 0; i < 4; ++i) {
        if (std::bit_cast<quint32>(channelsA[i]) != std::bit_cast<quint32>(channelsB[i]))
            return false;
    }
    return true;
}

bool identicalPoints(const QList<QPointF>& a, const QList<QPointF>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameBits(a[i], b[i]))
            return false;
    }
    return true;
}

bool identicalTransform(const QTransform& a, const QTransform& b)
{
    return bits(a.m11()) == bits(b.m11()) && bits(a.m12()) == bits(b.m12()) && bits(a.m13()) == bits(b.m13())
        && bits(a.m21()) == bits(b.m21()) && bits(a.m22()) == bits(b.m22()) && bits(a.m23()) == bits(b.m23())
        && bits(a.m31()) == bits(b.m31()) && bits(a.m32()) == bits(b.m32()) && bits(a.m33()) == bits(b.m33());
}

// A numeric field not listed here is compared only as loosely as Annotation's own == does it, so a
// new one that affects painting needs its own line.
bool identicalAnnotation(const Annotation& a, const Annotation& b)
{
    if (!(a == b) || !sameBits(a.bounds, b.bounds) || bits(a.strokeWidth) != bits(b.strokeWidth)
        || bits(a.opacity) != bits(b.opacity) || bits(a.rotationDegrees) != bits(b.rotationDegrees)
        || bits(a.fontSize) != bits(b.fontSize) || bits(a.lineHeight) != bits(b.lineHeight)
        || bits(a.labelFraction) != bits(b.labelFraction) || !identicalColour(a.stroke, b.stroke)
        || !identicalColour(a.fill, b.fill) || !identicalColour(a.labelBackgroundColor, b.labelBackgroundColor)
        || !samePicture(a.image, b.image))
        return false;
    return identicalPoints(a.points, b.points);
}

bool identicalBackground(const BackgroundStyle& a, const BackgroundStyle& b)
{
    return a == b && identicalColour(a.color, b.color) && identicalColour(a.color2, b.color2)
        && identicalColour(a.color3, b.color3) && samePicture(a.image, b.image);
}

// A match here proves nothing: opacity, rotation, the picture and the transform's scale are left
// out, so objects differing only there share a hash and need the full comparison.
size_t paintingHash(const Annotation& object, const QTransform& transform)
{
    QtPrivate::QHashCombine combine;
    size_t seed = 0;
    seed = combine(seed, object.kind);
    seed = combine(seed, object.id);
    seed = combine(seed, object.text);
    seed = combine(seed, bits(object.bounds.x()));
    seed = combine(seed, bits(object.bounds.y()));
    seed = combine(seed, bits(object.bounds.width()));
    seed = combine(seed, bits(object.bounds.height()));
    for (const QPointF& point : object.points) {
        seed = combine(seed, bits(point.x()));
        seed = combine(seed, bits(point.y()));
    }
    // Colours enter with 8 bits per channel, so near-identical ones may collide, which costs a
    // comparison but no correctness.
    seed = combine(seed, object.stroke.rgba64().toArgb32());
    seed = combine(seed, object.fill.rgba64().toArgb32());
    seed = combine(seed, bits(transform.dx()));
    return combine(seed, bits(transform.dy()));
}

} // namespace orvanthelix
