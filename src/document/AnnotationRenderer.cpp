#include "document/AnnotationRenderer.h"

#include "document/ArrowPath.h"
#include "document/Dimension.h"
#include "document/ImageFilters.h"
#include "document/ImagePixels.h"
#include "document/MarkerCoverage.h"
#include "document/MeasuredInk.h"
#include "document/PaintedAreaCache.h"
#include "document/PaintingEquality.h"
#include "document/RenderCache.h"
#include "foundation/ParallelWork.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>

namespace orvanthelix {
namespace {

// A filter strength of blockSize document pixels in target pixels.
int scaledStrength(double factor, int blockSize)
{
    const double value = std::round(std::abs(factor) * blockSize); // halves away from zero
    if (!(value >= 1))
        return 1;
    return value >= 1'000'000 ? 1'000'000 : int(value);
}

int roundedPixelSize(double size)
{
    const double rounded = std::round(size);
    return rounded >= 1 ? int(std::min(rounded, 1'000'000.0)) : 1;
}

// What an arrow's outline depends on, compared bit for bit.
struct OutlineKey {
    QList<QPointF> points;
    double strokeWidth = 0;
    int headStyle = 0;
    bool doubleHeaded = false;
    bool curved = false;

    explicit OutlineKey(const Annotation& arrow)
        : points(arrow.points)
        , strokeWidth(arrow.strokeWidth)
        , headStyle(arrow.arrowHeadStyle)
        , doubleHeaded(arrow.doubleHeaded)
        , curved(arrow.curvedArrow)
    {
    }
    bool operator==(const OutlineKey& other) const
    {
        return std::bit_cast<quint64>(strokeWidth) == std::bit_cast<quint64>(other.strokeWidth)
            && headStyle == other.headStyle && doubleHeaded == other.doubleHeaded && curved == other.curved
            && identicalPoints(points, other.points);
    }
};

size_t qHash(const OutlineKey& key, size_t seed = 0)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, std::bit_cast<quint64>(key.strokeWidth));
    seed = combine(seed, key.headStyle * 4 + int(key.doubleHeaded) * 2 + int(key.curved));
    for (const QPointF& point : key.points) {
        seed = combine(seed, std::bit_cast<quint64>(point.x()));
        seed = combine(seed, std::bit_cast<quint64>(point.y()));
    }
    return seed;
}

// A path of its own with the elements of path: painting a path, and asking
// it for its bounds, fills caches inside it, so a path used on another thread
// must share nothing.
QPainterPath unsharedCopy(const QPainterPath& path)
{
    QPainterPath copy;
    copy.setFillRule(path.fillRule());
    copy.addPath(path);
    return copy;
}

struct KeptOutline {
    OutlineKey key;
    QPainterPath outline; // only ever copied
};

// Never destroyed: a render still running in a pool task at exit finds it.
RenderCache<KeptOutline>& keptOutlines()
{
    static auto* const shared = new RenderCache<KeptOutline>(qsizetype(8) << 20);
    return *shared;
}

// The arrow's outline, unshared, kept between renders for every thread: the
// editor renders again on every edit, and most arrows have not changed.
QPainterPath arrowOutline(const Annotation& arrow)
{
    OutlineKey key(arrow);
    const size_t hash = qHash(key);
    const auto matches = [&key](const KeptOutline& kept) { return kept.key == key; };
    if (const std::shared_ptr<const KeptOutline> kept = keptOutlines().find(hash, matches))
        return unsharedCopy(kept->outline);
    auto made = std::make_shared<KeptOutline>(KeptOutline {std::move(key), arrowPath(arrow)});
    QPainterPath outline = unsharedCopy(made->outline);
    const qsizetype bytes = qsizetype(sizeof(KeptOutline))
        + qsizetype(made->outline.elementCount() + made->key.points.size()) * qsizetype(sizeof(QPainterPath::Element));
    const OutlineKey& keptKey = made->key;
    keptOutlines().keep(hash, std::move(made), bytes, [&keptKey](const KeptOutline& old) { return old.key == keptKey; });
    return outline;
}

// A pixelation or blur of a rotated object: only the pixels inside the rotated
// box are filtered, and transparent pixels outside it take no part in the
// alpha-weighted means. False when memory runs out.
bool filterRotatedArea(QImage& image, const Annotation& object, const QTransform& toImage, QSize strength)
{
    QPainterPath box;
    box.addRect(object.bounds);
    const QPainterPath mask = toImage.map(box);
    const QRect work = mask.boundingRect().toAlignedRect().intersected(image.rect());
    if (work.isEmpty())
        return true;

    const QImage original = image.copy(work).convertToFormat(QImage::Format_ARGB32);
    QImage copy = original.copy();
    QImage maskImage(work.size(), QImage::Format_ARGB32);
    if (original.isNull() || copy.isNull() || maskImage.isNull())
        return false;
    maskImage.fill(Qt::transparent);
    {
        QPainter painter(&maskImage);
        painter.translate(-work.topLeft());
        painter.fillPath(mask, Qt::white);
    }
    {
        QPainter painter(&copy);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, maskImage);
    }

    if (object.kind == AnnotationPixelate)
        pixelateRegion(copy, copy.rect(), strength);
    else
        blurRegion(copy, copy.rect(), strength, object.kind == AnnotationBlur);
    if (copy.isNull())
        return false;
    copy = copy.convertToFormat(QImage::Format_ARGB32);
    uchar* bits = copy.isNull() ? nullptr : copy.bits();
    if (!bits)
        return false;

    // The filter never changes transparency.
    for (int y = 0; y < copy.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(bits + qsizetype(y) * copy.bytesPerLine());
        const auto* alpha = reinterpret_cast<const QRgb*>(original.constScanLine(y));
        for (int x = 0; x < copy.width(); ++x)
            row[x] = (row[x] & 0x00ffffffu) | (alpha[x] & 0xff000000u);
    }

    QPainter painter(&image);
    if (!painter.isActive())
        return false;
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setClipPath(mask, Qt::ReplaceClip);
    painter.drawImage(work.topLeft(), copy);
    return true;
}

// False when memory runs out.
bool filterArea(QImage& image, const Annotation& object, const QTransform& transform)
{
    const QSize strength(scaledStrength(transform.m11(), object.blockSize), scaledStrength(transform.m22(), object.blockSize));
    if (object.rotationDegrees != 0)
        return filterRotatedArea(image, object, annotationTransform(object) * transform, strength);

    const QRect target = transform.mapRect(object.bounds).toAlignedRect();
    if (object.kind == AnnotationPixelate) {
        pixelateRegion(image, target, strength);
        return true;
    }
    blurRegion(image, target, strength, object.kind == AnnotationBlur);
    return !image.isNull();
}

QString normalisedLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    return text;
}

void paintText(QPainter& painter, const Annotation& object)
{
    QFont font(object.fontFamily);
    font.setPixelSize(roundedPixelSize(object.fontSize));
    font.setWeight(object.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(object.italic);
    font.setUnderline(object.underline);
    font.setStrikeOut(object.strikeOut);
    painter.setFont(font);
    painter.setPen(object.stroke);
    const QRectF& box = object.bounds;

    if (object.lineHeight == 100 && object.textAlignment != Qt::AlignJustify) {
        painter.drawText(box, object.textAlignment | Qt::AlignTop | Qt::TextWordWrap, object.text);
        return;
    }

    // Line heights other than 100 % and justified text need a layout of their
    // own: line by line, clipped to the box, nothing laid out below it.
    painter.setClipRect(box, Qt::IntersectClip);
    QTextOption option(Qt::Alignment(object.textAlignment));
    option.setWrapMode(QTextOption::WordWrap);
    const double factor = object.lineHeight / 100;
    const double emptyLine = QFontMetricsF(font).lineSpacing() * factor;
    double y = 0;
    const QStringList paragraphs = normalisedLineBreaks(object.text).split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (y >= box.height())
            break;
        if (paragraph.isEmpty()) {
            y += emptyLine;
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        while (y < box.height()) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLeadingIncluded(true);
            line.setLineWidth(box.width());
            line.setPosition(QPointF(0, y));
            y += line.height() * factor;
        }
        layout.endLayout();
        layout.draw(&painter, box.topLeft());
    }
}

void paintStep(QPainter& painter, const Annotation& object)
{
    const QRectF& box = object.bounds;
    const double o = std::min(box.width(), box.height());
    const QRectF disc(box.center() - QPointF(o / 2, o / 2), QSizeF(o, o));
    double inset = 3;

    if (object.stepAppearance == StepFlat || object.stepAppearance == StepRaised) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(object.fill);
        if (object.stepAppearance == StepRaised && object.fill.alpha() > 0) {
            QColor shadow(Qt::black);
            shadow.setAlphaF(float(object.fill.alphaF() * 0.14));
            const double u = 0.045 * o;
            painter.setBrush(shadow);
            for (int n = 3; n >= 1; --n) {
                const double grow = n * u / 3;
                painter.drawEllipse(disc.translated(u, 1.5 * u).adjusted(-grow, -grow, grow, grow));
            }
            QLinearGradient shading(disc.topLeft(), disc.bottomRight());
            shading.setColorAt(0, object.fill.lighter(118));
            shading.setColorAt(0.52, object.fill);
            shading.setColorAt(1, object.fill.darker(118));
            painter.setBrush(shading);
        }
        painter.drawEllipse(disc);
    } else {
        const double hairline = std::min(o / 20, 1.0);
        const double ring = std::min(0.125 * o, object.strokeWidth);
        painter.setPen(QPen(Qt::black, hairline, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(object.stroke);
        painter.drawEllipse(disc.adjusted(hairline / 2, hairline / 2, -hairline / 2, -hairline / 2));
        painter.setPen(Qt::NoPen);
        painter.setBrush(object.fill);
        const double inner = hairline + ring;
        painter.drawEllipse(disc.adjusted(inner, inner, -inner, -inner));
        inset = inner + 3;
    }

    const QString number = QString::number(object.sequenceValue);
    QFont font(object.fontFamily);
    font.setWeight(QFont::Bold);
    int size = roundedPixelSize(std::min(0.58 * o, object.fontSize));
    font.setPixelSize(size);
    const double available = std::max(o - 2 * inset, 1.0);
    const double advance = QFontMetricsF(font).horizontalAdvance(number);
    if (advance > available) {
        size = std::max(1, int(size * available / advance));
        font.setPixelSize(size);
    }
    painter.setFont(font);
    painter.setPen(object.stroke);
    painter.drawText(disc, Qt::AlignCenter, number);
}

// The darkening of one colour channel of an opaque pixel, taken from the
// painter itself: a ramp of grey and a ramp of mixed channels darkened with
// the same settings. Empty when the channels do not darken independently,
// which only the painter may then handle.
std::optional<std::array<uchar, 256>> veilLookup(double opacity)
{
    QImage ramps(256, 2, QImage::Format_ARGB32);
    for (int i = 0; i < 256; ++i) {
        ramps.setPixel(i, 0, qRgb(i, i, i));
        ramps.setPixel(i, 1, qRgb(255 - i, (i * 7) % 256, (i * 13 + 5) % 256));
    }
    {
        QPainter painter(&ramps);
        if (!painter.isActive())
            return std::nullopt;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setOpacity(opacity);
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(ramps.rect(), Qt::black);
    }
    std::array<uchar, 256> lookup {};
    for (int i = 0; i < 256; ++i)
        lookup[std::size_t(i)] = uchar(qRed(ramps.pixel(i, 0)));
    const auto darkened = [&](QRgb pixel) {
        return qRgb(lookup[qRed(pixel)], lookup[qGreen(pixel)], lookup[qBlue(pixel)]);
    };
    for (int i = 0; i < 256; ++i) {
        if (ramps.pixel(i, 0) != darkened(qRgb(i, i, i))
            || ramps.pixel(i, 1) != darkened(qRgb(255 - i, (i * 7) % 256, (i * 13 + 5) % 256)))
            return std::nullopt;
    }
    return lookup;
}

// value × scale / 255, rounded as Qt's raster engine rounds it; the
// arithmetic stays within 16 bits.
inline quint16 scaledByte(quint16 value, quint16 scale)
{
    const auto product = quint16(value * scale);
    return quint16((product + (product >> 8) + 0x80) >> 8);
}

// The factor the lookup multiplies every channel by, when it is such a
// multiplication (as the raster engine's darkening is): the darkening then
// goes by arithmetic, which vectorises, not by lookups. Empty otherwise.
std::optional<uint> veilFactor(const std::array<uchar, 256>& lookup)
{
    for (quint16 scale = 0; scale < 256; ++scale) {
        bool matches = true;
        for (quint16 i = 0; i < 256 && matches; ++i)
            matches = scaledByte(i, scale) == lookup[i];
        if (matches)
            return scale;
    }
    return std::nullopt;
}

// Calls visit(row, from, to) for the pixel runs outside inner of the rows
// firstRow … endRow - 1 (all rows by default).
// The pixels are reached through bits, so that threads never detach image.
template <typename Visit>
void forEachRunOutside(QImage& image, uchar* bits, QRect inner, Visit visit, int firstRow = 0, int endRow = -1)
{
    const int width = image.width();
    const int height = endRow < 0 ? image.height() : endRow;
    for (int y = firstRow; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(bits + qsizetype(y) * image.bytesPerLine());
        if (y < inner.top() || y > inner.bottom()) {
            visit(row, 0, width);
        } else {
            visit(row, 0, inner.left());
            visit(row, inner.right() + 1, width);
        }
    }
}

bool opaqueOutside(QImage& image, QRect inner)
{
    uchar* bits = image.bits();
    if (!bits)
        return false;
    QRgb alpha = 0xff000000u;
    forEachRunOutside(image, bits, inner, [&alpha](const QRgb* row, int from, int to) {
        for (int x = from; x < to; ++x)
            alpha &= row[x];
    });
    return alpha == 0xff000000u;
}

// Darkens everything outside a rounded box; SourceAtop keeps transparent
// pixels clear. The painter fills only the box's surroundings where the veil's
// edge runs; the opaque rest, a plain darkening, goes through a lookup table
// made by the same painter, with the same result in a fraction of the time.
// opaque: the image is known to be opaque. False when memory runs out.
bool paintSpotlight(QImage& image, const Annotation& object, const QTransform& transform, bool opaque)
{
    const QRectF& box = object.bounds;
    if (box.isEmpty() || object.opacity == 0)
        return true;
    const double radius = std::min(0.125 * std::min(box.width(), box.height()), 8.0);
    QPainterPath spot;
    spot.addRoundedRect(box, radius, radius, Qt::AbsoluteSize);
    spot = (annotationTransform(object) * transform).map(spot);
    QPainterPath veil;
    veil.setFillRule(Qt::OddEvenFill);
    veil.addRect(image.rect());
    veil.addPath(spot);

    const QRect edge = spot.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(image.rect());
    std::optional<std::array<uchar, 256>> lookup;
    if (image.format() == QImage::Format_ARGB32 && !edge.isEmpty() && (opaque || opaqueOutside(image, edge)))
        lookup = veilLookup(object.opacity);

    QPainter painter(&image);
    if (!painter.isActive())
        return false;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(object.opacity);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    if (!lookup) {
        painter.fillPath(veil, Qt::black);
        return true;
    }
    painter.setClipRect(edge);
    painter.fillPath(veil, Qt::black);
    painter.end();

    uchar* bits = image.bits();
    if (!bits)
        return false;
    // Each pixel on its own: bands of rows darken in parallel.
    const std::array<uchar, 256>& table = *lookup;
    const std::optional<uint> factor = veilFactor(table);
    const int height = image.height();
    const int parts = partsFor(qint64(image.width()) * height, 512 * 1024);
    runInParallel(parts, [&](int part) {
        const auto [first, end] = partRange(height, part, parts);
        if (factor) {
            // Every byte of the run scaled in 16 bits, then the alpha restored:
            // two short passes that vectorise well.
            const auto scale = quint16(*factor);
            forEachRunOutside(image, bits, edge, [scale](QRgb* row, int from, int to) {
                auto* bytes = reinterpret_cast<uchar*>(row + from);
                for (qsizetype i = 0; i < qsizetype(to - from) * 4; ++i)
                    bytes[i] = uchar(scaledByte(bytes[i], scale));
                for (int x = from; x < to; ++x)
                    row[x] |= 0xff000000u;
            }, first, end);
            return;
        }
        forEachRunOutside(image, bits, edge, [&table](QRgb* row, int from, int to) {
            for (int x = from; x < to; ++x) {
                const QRgb pixel = row[x];
                row[x] = 0xff000000u | uint(table[qRed(pixel)]) << 16 | uint(table[qGreen(pixel)]) << 8
                    | table[qBlue(pixel)];
            }
        }, first, end);
    });
    return true;
}

void paintRedaction(QPainter& painter, const Annotation& object)
{
    // Neither the opacity nor a translucent fill may let anything show through.
    QColor colour = object.fill.alpha() == 0 ? QColor(Qt::black) : object.fill;
    colour.setAlpha(255);
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(object.bounds.toAlignedRect()), colour);
}

void paintHighlight(QPainter& painter, const Annotation& object)
{
    if (object.points.size() < 2) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(markerCoverage::markerColour(object));
        painter.drawRect(object.bounds);
        return;
    }
    markerCoverage::strokeMarker(painter, object, markerCoverage::markerColour(object));
}

// False when the painter cannot start (no memory for the copy of the image).
// outline: the arrow's outline when it was made on another thread, else null.
bool paintObject(QImage& image, const Annotation& object, const QTransform& transform, const QPainterPath* outline)
{
    QPainter painter(&image);
    if (!painter.isActive())
        return false;
    const QTransform toImage = annotationTransform(object) * transform;
    painter.setTransform(toImage);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(object.opacity);
    if (object.strokeWidth != 0)
        painter.setPen(QPen(object.stroke, object.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(object.fill);

    switch (object.kind) {
    case AnnotationArrow:
        painter.setPen(Qt::NoPen);
        painter.setBrush(object.stroke);
        painter.drawPath(outline ? *outline : arrowOutline(object));
        break;
    case AnnotationLine:
        painter.drawPolyline(QPolygonF(object.points));
        break;
    case AnnotationRectangle:
    case AnnotationEllipse:
        if (object.shapeAppearance == ShapeOutline)
            painter.setBrush(Qt::NoBrush);
        else if (object.shapeAppearance == ShapeFill)
            painter.setPen(Qt::NoPen);
        if (object.kind == AnnotationRectangle)
            painter.drawRect(object.bounds);
        else
            painter.drawEllipse(object.bounds);
        break;
    case AnnotationText:
        paintText(painter, object);
        break;
    case AnnotationHighlight:
        paintHighlight(painter, object);
        break;
    case AnnotationRedaction:
        paintRedaction(painter, object);
        break;
    case AnnotationStep:
        paintStep(painter, object);
        break;
    case AnnotationImage:
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(object.bounds, object.image, QRectF(object.image.rect()));
        break;
    case AnnotationDimension:
        paintDimension(&painter, object);
        break;
    default:
        break;
    }
    return true;
}

// How far past its geometry, in object pixels, an object's ink may reach:
// half its pen and, for text, where most fonts keep the ink of a line (marks
// stacked on a letter reach up to a line each). For text that is only where
// measuring starts: no guess holds for every font (MeasuredInk.h).
double penReach(double width)
{
    return std::abs(width) / 2;
}

double textReach(double pixelSize, const QString& text)
{
    qsizetype longestStack = 0;
    qsizetype stack = 0;
    for (const QChar character : text) {
        stack = character.isMark() ? stack + 1 : 0;
        longestStack = std::max(longestStack, stack);
    }
    return double(roundedPixelSize(pixelSize)) * double(1 + longestStack);
}

// The whole pixels that a rectangle in object coordinates touches once mapped
// to the image, grown by margin and cut to the image; empty for coordinates
// beyond any image, and under a perspective, which can map a rectangle beyond
// its corners.
QRect touchedPixels(const QRectF& rect, const QTransform& toImage, int margin, QRect imageRect)
{
    if (!toImage.isAffine())
        return {};
    const QRectF mapped = toImage.mapRect(rect);
    constexpr double farthest = 1 << 24;
    if (!(std::abs(mapped.left()) < farthest && std::abs(mapped.right()) < farthest
            && std::abs(mapped.top()) < farthest && std::abs(mapped.bottom()) < farthest))
        return {};
    return mapped.toAlignedRect().adjusted(-margin, -margin, margin, margin).intersected(imageRect);
}

// Objects with text: the ink measured in a scratch image over their geometry
// grown by twice the reach their text usually keeps within.
QRect measuredTextArea(const Annotation& object, const QTransform& transform, const QRectF& local, double reach,
    const QImage& image)
{
    const double ratio = image.devicePixelRatio();
    const double generous = 2 * reach;
    const QRect scratch = touchedPixels(local.adjusted(-generous, -generous, generous, generous),
        annotationTransform(object) * transform * QTransform::fromScale(ratio, ratio), 2,
        image.rect().adjusted(-1, -1, 1, 1));
    return measuredInk::inkArea(object, transform, ratio, image.rect(), scratch,
        [](QImage& target, const Annotation& measured, const QTransform& shifted) {
            return paintObject(target, measured, shifted, nullptr);
        });
}

// The image pixels outside which painting the object (not an area filter and
// not a spotlight) changes nothing: its geometry in object coordinates grown
// by its reach, mapped, with a pixel of antialiasing and one of rounding on
// every side; for objects with text, their measured ink. Painting blends onto
// the pixels it paints and reads no others. Empty when nothing is painted or
// the extent is not known.
QRect paintedArea(const Annotation& object, const QTransform& transform, const QImage& image,
    const QPainterPath* outline = nullptr)
{
    QRectF local;
    double reach = 0;
    switch (object.kind) {
    case AnnotationArrow:
        local = (outline ? *outline : arrowOutline(object)).boundingRect();
        break;
    case AnnotationLine:
        local = QPolygonF(object.points).boundingRect();
        reach = penReach(object.strokeWidth);
        break;
    case AnnotationRectangle:
    case AnnotationEllipse:
    case AnnotationRedaction: // aligned to whole pixels within a pixel
    case AnnotationImage:
        local = object.bounds;
        reach = penReach(object.strokeWidth) + 1;
        break;
    case AnnotationHighlight:
        local = object.points.size() < 2 ? object.bounds : QPolygonF(object.points).boundingRect();
        reach = penReach(object.strokeWidth);
        break;
    case AnnotationText:
        // Text is clipped only where it overflows a valid box, and only
        // without Qt::TextDontClip.
        if (!object.bounds.isValid() || (object.textAlignment & Qt::TextDontClip) != 0)
            return {};
        return measuredTextArea(object, transform, object.bounds, textReach(object.fontSize, object.text), image);
    case AnnotationStep: {
        // The shadow lies within a tenth of the side of the disc.
        if (!object.bounds.isValid())
            return {};
        const double side = std::min(object.bounds.width(), object.bounds.height());
        return measuredTextArea(object, transform, object.bounds,
            0.2 * side + textReach(std::min(0.58 * side, object.fontSize), QString::number(object.sequenceValue)),
            image);
    }
    case AnnotationDimension: {
        const DimensionGeometry geometry = dimensionGeometry(object);
        if (geometry.labelRect.isNull())
            return {};
        // Lines take a pen of the stroke width, ticks one of twice that.
        const double width = std::abs(object.strokeWidth);
        local = geometry.labelRect;
        const auto add = [&local](const QPainterPath& path, double grow) {
            if (!path.isEmpty())
                local |= path.boundingRect().adjusted(-grow, -grow, grow, grow);
        };
        add(geometry.linePath, width);
        add(geometry.heavyPath, 2 * width);
        add(geometry.filledPath, 0);
        return measuredTextArea(object, transform, local, textReach(object.fontSize, object.text), image);
    }
    default:
        return {};
    }
    const QRectF grown = local.adjusted(-reach, -reach, reach, reach);
    return touchedPixels(grown, annotationTransform(object) * transform, 2, image.rect());
}

// The pixels an area filter reads and writes.
QRect filteredArea(const Annotation& object, const QTransform& transform, QRect imageRect)
{
    return touchedPixels(object.bounds, annotationTransform(object) * transform, 1, imageRect);
}

// On opaque pixels straight and premultiplied ARGB32 hold the same bytes, and
// the kinds below paint the same bytes in either format, premultiplied much
// faster. Text, steps (their numbers), images and dimensions (their labels)
// blend differently in the two formats, so they keep the format the straight
// way paints them in; the pixelation works on straight pixels and the
// spotlight's lookup table needs them.
QImage::Format opaqueFormatFor(int kind, QImage::Format straightFormat)
{
    switch (kind) {
    case AnnotationArrow:
    case AnnotationLine:
    case AnnotationRectangle:
    case AnnotationEllipse:
    case AnnotationHighlight:
    case AnnotationRedaction:
    case AnnotationBlur:
    case AnnotationBlurSmooth:
        return QImage::Format_ARGB32_Premultiplied;
    case AnnotationPixelate:
    case AnnotationSpotlight:
        return QImage::Format_ARGB32;
    default:
        return straightFormat;
    }
}

// Paints one object of any kind; opaque: the image is known to be opaque,
// area: the pixels the object may change (empty: not known). False when
// memory runs out.
bool paintAnnotation(QImage& image, const Annotation& object, const QTransform& transform, bool opaque,
    const QPainterPath* outline = nullptr, QRect area = QRect())
{
    if (opaque && markerCoverage::takes(object, transform, image, area))
        return markerCoverage::paint(image, object, transform, area);
    const bool painted = isImageFilterKind(object.kind) ? filterArea(image, object, transform)
        : object.kind == AnnotationSpotlight            ? paintSpotlight(image, object, transform, opaque)
                                                        : paintObject(image, object, transform, outline);
    return painted && !image.isNull();
}

QImage paintAnnotations(QImage image, const QList<Annotation>& objects, const QTransform& transform)
{
    const QImage::Format workFormat = image.format();
    for (const Annotation& object : objects) {
        if (!paintAnnotation(image, object, transform, false))
            return {};
    }
    // Pixelation works in ARGB32 and may have converted the image.
    if (image.format() != workFormat)
        image = image.convertToFormat(workFormat);
    return image;
}

// One object of a render on an opaque picture: whether it paints through the
// straight view, and the pixels it may read and change (empty: not known, or
// nearly all of them).
struct Placement {
    const Annotation* object = nullptr;
    bool inStraight = false;
    QRect area;
    QPainterPath outline; // an arrow's, unshared
};

// Text (of text objects, step numbers and dimension labels) is rasterised
// through the calling thread's glyph caches: those kinds are painted on the
// calling thread.
bool paintsOnCallingThread(int kind)
{
    return kind == AnnotationText || kind == AnnotationStep || kind == AnnotationDimension;
}

// The objects, in order, as waves of objects with disjoint areas. Painting
// reads and changes nothing outside an object's area, so the objects of one
// wave can be painted at once, in any order, with the bytes of painting them
// one after another. An object of unknown area is a wave of its own. Waves are
// capped, so that splitting costs little even for the largest documents.
QList<QList<Placement>> disjointWaves(const QList<Placement>& placements)
{
    constexpr qsizetype kMostPerWave = 64;
    QList<QList<Placement>> waves;
    bool open = false;
    for (const Placement& placement : placements) {
        const auto overlaps = [&placement](const Placement& other) { return other.area.intersects(placement.area); };
        if (!open || placement.area.isEmpty() || waves.last().size() >= kMostPerWave
            || std::any_of(waves.last().cbegin(), waves.last().cend(), overlaps))
            waves.append(QList<Placement>());
        waves.last().append(placement);
        open = !placement.area.isEmpty();
    }
    return waves;
}

// One thread's views of the picture, one per format: an image keeps painting
// in the format it had when it was first painted on, so reinterpreting the
// image itself would not switch the painting, and two threads never paint
// through one image.
struct Views {
    QImage straight;
    QImage premultiplied;
};

// Paints the objects of placements in their order through views; false when
// memory runs out.
bool paintPlaced(const QList<Placement>& placements, Views& views, const QTransform& transform)
{
    for (const Placement& placement : placements) {
        QImage& target = placement.inStraight ? views.straight : views.premultiplied;
        const Annotation& object = *placement.object;
        const QPainterPath* outline = object.kind == AnnotationArrow ? &placement.outline : nullptr;
        if (!paintedAreaCache::paintThrough(object, transform, target, placement.area,
                [&] { return paintAnnotation(target, object, transform, true, outline, placement.area); }))
            return false;
    }
    return true;
}

// Paints one wave, spread over up to maxParallelParts threads by the pixels
// each object covers; the kinds that need it on the calling thread.
bool paintWave(const QList<Placement>& wave, QList<Views>& views, const QTransform& transform)
{
    constexpr qint64 kLeastParallelPixels = 128 * 128;
    const auto pixels = [](const Placement& placement) {
        return qint64(placement.area.width()) * placement.area.height();
    };
    qint64 total = 0;
    qsizetype movable = 0;
    for (const Placement& placement : wave) {
        total += pixels(placement);
        movable += paintsOnCallingThread(placement.object->kind) ? 0 : 1;
    }
    const int parts = int(std::min<qsizetype>(views.size(), movable + (movable < wave.size() ? 1 : 0)));
    if (parts < 2 || total < kLeastParallelPixels)
        return paintPlaced(wave, views.first(), transform);

    QList<QList<Placement>> shares(parts);
    QList<qint64> loads(parts, 0);
    for (const Placement& placement : wave) {
        const qsizetype part = paintsOnCallingThread(placement.object->kind)
            ? 0
            : std::min_element(loads.cbegin(), loads.cend()) - loads.cbegin();
        shares[part].append(placement);
        loads[part] += pixels(placement);
    }
    std::atomic<bool> painted = true;
    runInParallel(parts, [&](int part) {
        if (!paintPlaced(shares[part], views[part], transform))
            painted = false;
    });
    return painted;
}

// Paints onto an opaque image, each object in the format given by
// opaqueFormatFor, objects with disjoint areas side by side. Painting keeps
// opaque pixels opaque whatever the kind.
QImage paintOpaqueAnnotations(QImage image, const QList<Annotation>& objects, const QTransform& transform)
{
    if (!image.bits())
        return {};
    // Made here: taking the image's pixels on several threads would race.
    QList<Views> views(maxParallelParts);
    for (Views& own : views) {
        own.straight = imageView(image, image.rect(), QImage::Format_ARGB32);
        own.premultiplied = imageView(image, image.rect(), QImage::Format_ARGB32_Premultiplied);
        own.straight.setDevicePixelRatio(image.devicePixelRatio());
        own.premultiplied.setDevicePixelRatio(image.devicePixelRatio());
    }
    // The format the straight way paints in: the image's own until a
    // pixelation converts it to ARGB32.
    QImage::Format straightFormat = image.format();
    QList<Placement> placements;
    placements.reserve(objects.size());
    // Above a pixel ratio of 1 the painter scales what it paints while the
    // filters work on whole pixels as they are: no area is known there.
    const bool unitRatio = image.devicePixelRatio() == 1;
    // The areas of new objects take long to find (the ink of text is
    // measured, arrow outlines are made): text on the calling thread, whose
    // fonts are ready (another thread would load them again), beside the
    // rest on the pool.
    QList<qsizetype> textual;
    QList<qsizetype> others;
    for (qsizetype i = 0; i < objects.size(); ++i)
        (paintsOnCallingThread(objects[i].kind) ? textual : others).append(i);
    QList<QRect> areas(objects.size());
    QList<QPainterPath> outlines(objects.size());
    const auto findArea = [&](qsizetype i) {
        const Annotation& object = objects[i];
        if (object.kind == AnnotationArrow)
            outlines[i] = arrowOutline(object);
        // The spotlight darkens nearly every pixel, about as fast as a copy.
        areas[i] = !unitRatio || object.kind == AnnotationSpotlight ? QRect()
            : isImageFilterKind(object.kind) ? filteredArea(object, transform, image.rect())
                                             : paintedArea(object, transform, image, &outlines[i]);
    };
    const int otherParts = std::min(partsFor(others.size(), 16), maxParallelParts - 1);
    runInParallel(1 + otherParts, [&](int part) {
        if (part == 0) {
            for (const qsizetype i : std::as_const(textual))
                findArea(i);
            return;
        }
        const auto [first, end] = partRange(int(others.size()), part - 1, otherParts);
        for (int i = first; i < end; ++i)
            findArea(others[i]);
    });
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const Annotation& object = objects[i];
        placements.append({&object, opaqueFormatFor(object.kind, straightFormat) == QImage::Format_ARGB32, areas[i],
            std::move(outlines[i])});
        if (object.kind == AnnotationPixelate && object.rotationDegrees == 0
            && transform.mapRect(object.bounds).toAlignedRect().intersects(image.rect()))
            straightFormat = QImage::Format_ARGB32;
    }
    for (const QList<Placement>& wave : disjointWaves(placements)) {
        if (!paintWave(wave, views, transform))
            return {};
    }
    return image;
}

} // namespace

QImage renderAnnotations(QImage base, const QList<Annotation>& objects, const QTransform& transform)
{
    return renderAnnotations(std::move(base), objects, transform, RenderRoute::Shortcuts);
}

QImage renderAnnotations(QImage base, const QList<Annotation>& objects, const QTransform& transform, RenderRoute route)
{
    if (base.isNull())
        return {};
    QImage image = std::move(base);
    // QPainter cannot paint on a colour table.
    if (image.colorCount() > 0 || image.depth() < 8) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            return {};
    }
    if (route == RenderRoute::Shortcuts && isArgb32(image.format()) && !objects.isEmpty() && isOpaque(image))
        return paintOpaqueAnnotations(std::move(image), objects, transform);
    return paintAnnotations(std::move(image), objects, transform);
}

QImage renderAnnotationsOnOpaque(QImage base, const QList<Annotation>& objects, const QTransform& transform)
{
    if (base.isNull())
        return {};
    return paintOpaqueAnnotations(std::move(base), objects, transform);
}

} // namespace orvanthelix
