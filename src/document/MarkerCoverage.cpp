#include "document/MarkerCoverage.h"

#include "document/ImagePixels.h"
#include "document/PaintingEquality.h"
#include "document/RenderCache.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

namespace orvanthelix::markerCoverage {
namespace {

// What a stroke's coverage depends on, compared bit for bit.
struct Key {
    QList<QPointF> points;
    QRectF bounds; // the rotation turns about its centre
    double strokeWidth = 0;
    double rotationDegrees = 0;
    QTransform transform;
    QSize imageSize; // the rasteriser clips to the image
    double pixelRatio = 1;
    QRect area;

    bool operator==(const Key& other) const
    {
        const auto same = [](double a, double b) { return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b); };
        return same(strokeWidth, other.strokeWidth) && same(rotationDegrees, other.rotationDegrees)
            && same(pixelRatio, other.pixelRatio) && same(bounds.x(), other.bounds.x())
            && same(bounds.y(), other.bounds.y()) && same(bounds.width(), other.bounds.width())
            && same(bounds.height(), other.bounds.height()) && imageSize == other.imageSize && area == other.area
            && identicalTransform(transform, other.transform) && identicalPoints(points, other.points);
    }
};

size_t hashOf(const Key& key)
{
    QtPrivate::QHashCombine combine;
    size_t seed = combine(0, std::bit_cast<quint64>(key.strokeWidth));
    for (const QPointF& point : key.points) {
        seed = combine(seed, std::bit_cast<quint64>(point.x()));
        seed = combine(seed, std::bit_cast<quint64>(point.y()));
    }
    seed = combine(seed, std::bit_cast<quint64>(key.transform.dx()));
    seed = combine(seed, std::bit_cast<quint64>(key.transform.dy()));
    seed = combine(seed, key.area.x());
    return combine(seed, key.area.y());
}

struct Entry {
    Key key;
    QImage coverage; // Alpha8 over key.area
};

// Never destroyed: a render still running in a pool task at exit finds it.
RenderCache<Entry>& cache()
{
    static auto* const shared = new RenderCache<Entry>(kCacheBytes);
    return *shared;
}

// The stroke's coverage over area, painted as the renderer paints it; null
// when memory runs out.
QImage strokeCoverage(const Annotation& object, const QTransform& transform, const QImage& image, QRect area)
{
    // The mask has the image's size, so the rasteriser sees the same device
    // and the same coordinates; only the pages of the rows painted are touched.
    QImage mask = zeroedImage(image.size(), QImage::Format_Alpha8);
    if (mask.isNull())
        return {};
    mask.setDevicePixelRatio(image.devicePixelRatio());
    {
        QPainter painter(&mask);
        if (!painter.isActive())
            return {};
        painter.setTransform(annotationTransform(object) * transform);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Opaque white multiplied onto nothing leaves the coverage itself.
        strokeMarker(painter, object, Qt::white);
    }
    QImage coverage(area.size(), QImage::Format_Alpha8);
    if (coverage.isNull())
        return {};
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(coverage.scanLine(y), mask.constScanLine(area.top() + y) + area.left(), std::size_t(area.width()));
    return coverage;
}

// The premultiplied colour the raster engine blends for a pen of colour at
// the given opacity: its own result of filling one pixel with it.
std::optional<quint32> blendedColour(const QColor& colour, double opacity)
{
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    if (pixel.isNull())
        return std::nullopt;
    pixel.fill(Qt::transparent);
    {
        QPainter painter(&pixel);
        if (!painter.isActive())
            return std::nullopt;
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setOpacity(opacity);
        painter.fillRect(QRect(0, 0, 1, 1), colour);
    }
    quint32 premultiplied = 0;
    std::memcpy(&premultiplied, pixel.constBits(), sizeof premultiplied);
    return premultiplied;
}

// x / 255 rounded as the raster engine rounds it, for x up to 255 * 510.
inline quint32 divideBy255(quint32 x)
{
    return (x + (x >> 8) + 0x80) >> 8;
}

// (x × a + y × b) / 255 per channel of two pixels, a + b = 255, as the raster
// engine interpolates a span's pixel with its coverage.
inline quint32 interpolated(quint32 x, quint32 a, quint32 y, quint32 b)
{
    quint32 redBlue = (x & 0xff00ffu) * a + (y & 0xff00ffu) * b;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    quint32 alphaGreen = ((x >> 8) & 0xff00ffu) * a + ((y >> 8) & 0xff00ffu) * b;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return alphaGreen | redBlue;
}

// Multiplies colour (premultiplied) onto the opaque pixels of area with the
// coverage: per channel source × destination + destination × (255 − source
// alpha), over 255, then mixed with the pixel by the coverage.
bool blend(QImage& image, QRect area, const QImage& coverage, quint32 colour)
{
    uchar* bits = image.bits();
    if (!bits)
        return false;
    const quint32 alpha = colour >> 24;
    const quint32 red = (colour >> 16) & 0xff;
    const quint32 green = (colour >> 8) & 0xff;
    const quint32 blue = colour & 0xff;
    for (int y = 0; y < area.height(); ++y) {
        const uchar* cover = coverage.constScanLine(y);
        auto* row = reinterpret_cast<quint32*>(bits + qsizetype(area.top() + y) * image.bytesPerLine()) + area.left();
        for (int x = 0; x < area.width(); ++x) {
            const quint32 c = cover[x];
            if (c == 0)
                continue;
            const quint32 d = row[x];
            const quint32 dr = (d >> 16) & 0xff;
            const quint32 dg = (d >> 8) & 0xff;
            const quint32 db = d & 0xff;
            const quint32 multiplied = 0xff000000u | divideBy255(red * dr + dr * (255 - alpha)) << 16
                | divideBy255(green * dg + dg * (255 - alpha)) << 8 | divideBy255(blue * db + db * (255 - alpha));
            row[x] = c == 255 ? multiplied : interpolated(multiplied, c, d, 255 - c);
        }
    }
    return true;
}

} // namespace

QColor markerColour(const Annotation& object)
{
    return object.fill.alpha() == 0 ? QColor(255, 225, 0) : object.fill;
}

void strokeMarker(QPainter& painter, const Annotation& object, const QColor& colour)
{
    // A marker stroke multiplies: white takes the marker colour, black stays black.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, object.strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    if (object.strokeWidth > 0) {
        QPainterPath stroke(object.points.first());
        for (qsizetype i = 1; i < object.points.size(); ++i)
            stroke.lineTo(object.points[i]);
        painter.drawPath(stroke);
    }
}

bool takes(const Annotation& object, const QTransform& transform, const QImage& image, QRect area)
{
    if (object.kind != AnnotationHighlight || object.points.size() < 2 || !(object.strokeWidth > 0)
        || !isArgb32(image.format()) || area.isEmpty() || !image.rect().contains(area))
        return false;
    // Qt draws a pen of about a device pixel or less with a stroker of its
    // own, which blends where segments meet more than once: no coverage then.
    const QTransform toDevice = annotationTransform(object) * transform;
    const double shortest = std::min(std::hypot(toDevice.m11(), toDevice.m12()), std::hypot(toDevice.m21(), toDevice.m22()));
    return toDevice.isAffine() && object.strokeWidth * shortest * image.devicePixelRatio() >= kLeastDeviceWidth;
}

bool paint(QImage& image, const Annotation& object, const QTransform& transform, QRect area)
{
    Key key {object.points, object.bounds, object.strokeWidth, object.rotationDegrees, transform, image.size(),
        image.devicePixelRatio(), area};
    const size_t hash = hashOf(key);
    const auto matches = [&key](const Entry& entry) { return entry.key == key; };
    std::shared_ptr<const Entry> entry = cache().find(hash, matches);
    if (!entry) {
        auto made = std::make_shared<Entry>();
        made->coverage = strokeCoverage(object, transform, image, area);
        if (made->coverage.isNull())
            return false;
        made->key = std::move(key);
        const Key& kept = made->key;
        cache().keep(hash, made, made->coverage.sizeInBytes(), [&kept](const Entry& old) { return old.key == kept; });
        entry = std::move(made);
    }
    const std::optional<quint32> colour = blendedColour(markerColour(object), object.opacity);
    return colour && blend(image, area, entry->coverage, *colour);
}

} // namespace orvanthelix::markerCoverage
