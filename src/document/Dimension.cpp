/*
 * Measures, labels, outlines and paints dimensions: two measured points and a third that places
 * the line, along a horizontal or vertical axis. A dimension with typed input can set the
 * document's scale through setReferenceMeasure, and dimensionLabelText derives the labels of
 * dimensions without input from that scale and its format. dimensionGeometry supplies the shapes
 * for the outline, the label rectangle and the painting, so these agree. It reads the label text,
 * which therefore has to be current before the geometry is asked for. A null label rectangle means
 * that there is nothing to draw.
 */
#include "document/Dimension.h"

#include "document/AnnotationLimits.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

constexpr qsizetype maxMeasureLength = 64;
constexpr double maxCoordinate = 10'000'000;

const QRegularExpression& measurePattern()
{
    // Compiled once; afterwards only read, by renders on pool threads as well.
    static const QRegularExpression pattern = [] {
        // Captures whole digits, separator, fraction digits and unit: "12,50 mm" gives 12, a
        // comma, 50 and mm. A sign does not match, nor does a separator without digits after it.
        QRegularExpression expression(QStringLiteral(
            R"re(^([0-9]{1,15})(?:([,.])([0-9]{1,12}))?\s*([\p{L}\x{00B5}\x{03BC}\x{00B0}'\x{2032}\x{2033}"]{0,16})$)re"));
        expression.optimize();
        return expression;
    }();
    return pattern;
}

// With the unit vectors of axisOf and normalOf this picks out a single coordinate, so one set of
// formulas serves both orientations.
double dot(QPointF p, QPointF v)
{
    return p.x() * v.x() + p.y() * v.y();
}

QPointF axisOf(const Annotation& dimension)
{
    return dimension.vertical ? QPointF(0, 1) : QPointF(1, 0);
}

QPointF normalOf(const Annotation& dimension)
{
    return dimension.vertical ? QPointF(1, 0) : QPointF(0, 1);
}

} // namespace

std::optional<ReferenceMeasure> parseReferenceMeasure(const QString& text)
{
    // Tested before trimming, so surrounding spaces count towards the limit.
    if (text.size() > maxMeasureLength)
        return std::nullopt;
    const QRegularExpressionMatch match = measurePattern().match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString integerDigits = match.captured(1);
    const QString separator = match.captured(2);
    const QString fractionDigits = match.captured(3);
    QString number = integerDigits;
    // Rebuilt with a point because the C locale expects one; "12,5" thus reads as 12.5 whatever
    // the user's locale.
    if (!fractionDigits.isEmpty())
        number += QLatin1Char('.') + fractionDigits;
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok || !(value > 0))
        return std::nullopt;
    ReferenceMeasure measure;
    measure.value = value;
    measure.unit = match.captured(4);
    measure.decimals = int(fractionDigits.size());
    // A measure typed without a fraction, such as "12 mm", takes the separator of the default
    // locale, as derived labels may still need one.
    measure.decimalSeparator = separator.isEmpty() ? QLocale().decimalPoint().front() : separator.front();
    return measure;
}

bool isValidReferenceMeasure(const QString& text)
{
    return parseReferenceMeasure(text).has_value();
}

// Only the distance along the measuring axis counts: (10, 20) and (110, 50) measure 100
// horizontally and 30 vertically. The result is 0 unless there are three points.
double dimensionMeasuredLength(const Annotation& dimension)
{
    if (dimension.points.size() != 3)
        return 0;
    const QPointF axis = axisOf(dimension);
    return std::abs(dot(dimension.points[1], axis) - dot(dimension.points[0], axis));
}

// Derives the scale from the typed measure: "50 mm" across 200 pixels gives 0.25 units per pixel.
// The state is written only after the last check, so a false result leaves it unchanged.
bool setReferenceMeasure(DocumentState& state, const Annotation& dimension)
{
    const std::optional<ReferenceMeasure> measure = parseReferenceMeasure(dimension.input);
    const double length = dimensionMeasuredLength(dimension);
    if (!measure || length == 0)
        return false;
    const double unitsPerPixel = measure->value / length;
    if (!std::isfinite(unitsPerPixel) || !(unitsPerPixel > 0))
        return false;
    state.dimensionScale.reference = dimension.id;
    state.dimensionScale.unitsPerPixel = unitsPerPixel;
    state.dimensionScale.format = dimension.input.trimmed();
    return true;
}

QString dimensionLabelText(const Annotation& dimension, const DocumentState& state)
{
    const std::optional<ReferenceMeasure> reference = parseReferenceMeasure(state.dimensionScale.format);
    const double value = dimensionMeasuredLength(dimension) * state.dimensionScale.unitsPerPixel;
    // The ellipsis stands in while no scale is set or the length is 0.
    if (!reference || !std::isfinite(value) || !(value > 0))
        return QString(QChar(0x2026));

    int digits = std::max(2, reference->decimals);
    if (value < 0.01) {
        // Enough digits for the first significant one and one more.
        const int needed = int(std::ceil(-std::log10(value))) + 1;
        // For 0.0034, -log10 is about 2.47, which rounds up to 3 and makes 4 digits, enough to
        // show 0.0034 where two digits would show 0.00.
        digits = std::min(std::max(digits, needed), 16);
    }
    QString label = QString::number(value, 'f', digits);
    // Trims zeros only down to the reference's decimals: 12.50 becomes 12.5 after a one-decimal
    // reference but stays after a two-decimal one. Zeros before the point are out of reach, so
    // 100.00 ends as "100." at the least.
    while (digits > reference->decimals && label.endsWith(QLatin1Char('0'))) {
        label.chop(1);
        --digits;
    }
    if (label.endsWith(QLatin1Char('.')))
        label.chop(1);
    // Has to follow the trimming, which looks for a point.
    label.replace(QLatin1Char('.'), reference->decimalSeparator);
    if (!reference->unit.isEmpty())
        label += QLatin1Char(' ') + reference->unit;
    return label;
}

// Text and bounds are stored results, so this has to run again after a change to the scale, the
// points or the styling.
void updateDimensionLabel(Annotation& dimension, const DocumentState& state)
{
    dimension.text = dimension.input.isEmpty() ? dimensionLabelText(dimension, state) : dimension.input.trimmed();
    dimension.bounds = dimensionOutline(dimension).boundingRect();
}

bool hasValidDimensionScale(const DocumentState& state)
{
    const DimensionScale& scale = state.dimensionScale;
    const bool anyDimension = std::any_of(state.annotations.cbegin(), state.annotations.cend(),
        [](const Annotation& object) { return object.kind == AnnotationDimension; });
    // Without dimensions the scale must be wholly unset.
    if (!anyDimension)
        return scale.reference.isEmpty() && scale.format.isEmpty() && scale.unitsPerPixel == 0;
    if (!isValidReferenceMeasure(scale.format) || !std::isfinite(scale.unitsPerPixel) || !(scale.unitsPerPixel > 0))
        return false;
    // A scale may stand without a reference, as long as its format and factor are usable.
    if (scale.reference.isEmpty())
        return true;

    const auto reference = std::find_if(state.annotations.cbegin(), state.annotations.cend(),
        [&](const Annotation& object) { return object.id == scale.reference; });
    if (reference == state.annotations.cend() || reference->kind != AnnotationDimension
        || reference->input.trimmed() != scale.format)
        return false;
    // Recomputes the factor in a scratch state and compares it with a relative tolerance, so tiny
    // rounding differences pass. Both factors are above 0 here, which qFuzzyCompare needs to be
    // meaningful.
    DocumentState derived;
    return setReferenceMeasure(derived, *reference)
        && qFuzzyCompare(derived.dimensionScale.unitsPerPixel, scale.unitsPerPixel);
}

QFont dimensionLabelFont(const Annotation& dimension)
{
    QFont font(dimension.fontFamily);
    const double rounded = std::round(dimension.fontSize); // halves away from zero
    // Limits the size before the conversion to int, so a huge value never reaches the cast; a NaN
    // fails both comparisons and becomes 1.
    font.setPixelSize(rounded >= kMaxFontSize ? kMaxFontSize : rounded >= 1 ? int(rounded) : 1);
    font.setWeight(dimension.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(dimension.italic);
    return font;
}

DimensionGeometry dimensionGeometry(const Annotation& dimension)
{
    DimensionGeometry geometry;
    if (dimension.points.size() != 3)
        return geometry;

    const double strokeWidth = dimension.strokeWidth;
    // The sizes grow with stroke and font but keep a floor. Stroke 2 and font size 20 give mark 6,
    // gap 3, arrow length 16 and arrow half width 3.52.
    const double mark = std::max(3 * strokeWidth, 5.0);
    const double gap = std::max(1.5 * strokeWidth, 3.0);
    const double margin = dimension.labelBackgroundEnabled ? std::clamp(0.12 * dimension.fontSize, 1.0, 8.0) : 0.0;
    const double arrowLength = std::max({8.0, 0.8 * dimension.fontSize, 4 * strokeWidth});
    const double arrowHalfWidth = std::max(0.22 * arrowLength, strokeWidth);

    const QPointF axis = axisOf(dimension);
    const QPointF normal = normalOf(dimension);
    const QPointF p0 = dimension.points[0];
    const QPointF p1 = dimension.points[1];
    const double line = dot(dimension.points[2], normal);
    const double s0 = dot(p0, axis);
    const double s1 = dot(p1, axis);
    const double lo = std::min(s0, s1);
    const double hi = std::max(s0, s1);

    // The fraction runs from the first point to the second, not from lo to hi, and may lie outside
    // 0 to 1, which puts the label beyond an end.
    const double labelCentre = s0 + (s1 - s0) * dimension.labelFraction;
    if (!std::isfinite(labelCentre) || std::abs(labelCentre) > maxCoordinate)
        return geometry;

    const QFontMetricsF metrics(dimensionLabelFont(dimension));
    // The added 2 keeps the rectangle from being null even for an empty text.
    const double labelWidth = metrics.horizontalAdvance(dimension.text) + 2 + 2 * margin;
    const double labelHeight = metrics.height() + 2 + 2 * margin;
    // The label lies on the negative side of the normal: above a horizontal line, left of a
    // vertical one.
    const QPointF labelCentrePoint = labelCentre * axis + (line - (labelHeight / 2 + gap)) * normal;
    const QSizeF labelSize = dimension.vertical ? QSizeF(labelHeight, labelWidth) : QSizeF(labelWidth, labelHeight);
    geometry.labelRect = QRectF(labelCentrePoint - QPointF(labelSize.width() / 2, labelSize.height() / 2), labelSize);

    double start = lo;
    double end = hi;
    if (dimension.dimensionStyle == DimensionMechanical) {
        // Arrows that do not fit between the ends move outside and point inwards. With arrow
        // length 16 and gap 3 they need 38, so a distance of 30 flips them, and the line is
        // lengthened to give each a tail.
        const bool flipped = 2 * (arrowLength + gap) > hi - lo;
        const auto addHead = [&](double position, double sign) {
            const QPointF tip = position * axis + line * normal;
            const QPointF base = tip + sign * arrowLength * axis;
            geometry.filledPath.moveTo(tip);
            geometry.filledPath.lineTo(base + arrowHalfWidth * normal);
            geometry.filledPath.lineTo(base - arrowHalfWidth * normal);
            geometry.filledPath.closeSubpath();
        };
        addHead(lo, flipped ? -1 : 1);
        addHead(hi, flipped ? 1 : -1);
        if (flipped) {
            start = lo - (arrowLength + mark);
            end = hi + (arrowLength + mark);
        }
    } else {
        start = lo - mark;
        end = hi + mark;
        for (const QPointF& point : {p0, p1}) {
            // The foot is the point moved along the normal onto the dimension line, where the
            // slanted tick is centred.
            const QPointF foot = point + (line - dot(point, normal)) * normal;
            geometry.heavyPath.moveTo(foot + QPointF(-mark, mark));
            geometry.heavyPath.lineTo(foot + QPointF(mark, -mark));
        }
    }
    // Carries the line on along a label placed outside the measured span: with hi 100, a label 40
    // wide centred at 140 takes the end to 160.
    if (labelCentre < lo)
        start = std::min(start, labelCentre - labelWidth / 2);
    if (labelCentre > hi)
        end = std::max(end, labelCentre + labelWidth / 2);

    geometry.linePath.moveTo(start * axis + line * normal);
    geometry.linePath.lineTo(end * axis + line * normal);
    for (const QPointF& point : {p0, p1}) {
        const double distance = line - dot(point, normal);
        const QPointF foot = point + distance * normal;
        const double sign = distance >= 0 ? 1 : -1;
        // A short witness line keeps clear of its point. With mark 6, a distance of 20 gives
        // length 15 and leaves 5 free, while a distance of 100 gives 18. The sign makes the line
        // overshoot on the side away from the point.
        const double length = dimension.shortWitnessLines ? std::min(0.75 * std::abs(distance), 3 * mark)
                                                          : std::abs(distance);
        geometry.linePath.moveTo(foot - sign * length * normal);
        geometry.linePath.lineTo(foot + sign * mark * normal);
    }
    return geometry;
}

QPainterPath dimensionOutline(const Annotation& dimension)
{
    const DimensionGeometry geometry = dimensionGeometry(dimension);
    QPainterPath outline;
    // The default odd-even rule would cut holes where the parts overlap.
    outline.setFillRule(Qt::WindingFill);
    if (geometry.labelRect.isNull())
        return outline;
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(dimension.strokeWidth, 1.0));
    outline.addPath(stroker.createStroke(geometry.linePath));
    // Twice the stroke width, matching how paintDimension draws the heavy path; the minimum widths
    // keep an outline even for a stroke of 0.
    stroker.setWidth(std::max(2 * dimension.strokeWidth, 2.0));
    outline.addPath(stroker.createStroke(geometry.heavyPath));
    outline.addPath(geometry.filledPath);
    outline.addRect(geometry.labelRect);
    return outline;
}

QRectF dimensionLabelRect(const Annotation& dimension)
{
    return dimensionGeometry(dimension).labelRect;
}

void paintDimension(QPainter* painter, const Annotation& dimension)
{
    const DimensionGeometry geometry = dimensionGeometry(dimension);
    if (!painter || geometry.labelRect.isNull())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);

    // Qt draws a pen of width 0 as a one-pixel line, so a stroke of 0 has to skip the drawing. The
    // label is still painted.
    if (dimension.strokeWidth > 0) {
        QPen pen(dimension.stroke, dimension.strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
        painter->setPen(pen);
        painter->drawPath(geometry.linePath);
        pen.setWidthF(2 * dimension.strokeWidth);
        painter->setPen(pen);
        painter->drawPath(geometry.heavyPath);
        painter->fillPath(geometry.filledPath, dimension.stroke);
    }
    if (dimension.labelBackgroundEnabled) {
        const double cornerRadius = std::clamp(0.12 * dimension.fontSize, 1.5, 5.0);
        painter->setPen(Qt::NoPen);
        painter->setBrush(dimension.labelBackgroundColor);
        painter->drawRoundedRect(geometry.labelRect, cornerRadius, cornerRadius, Qt::AbsoluteSize);
        painter->setBrush(Qt::NoBrush);
    }

    painter->setFont(dimensionLabelFont(dimension));
    painter->setPen(dimension.stroke);
    QRectF textRect = geometry.labelRect;
    // The text is turned about the label's centre to read upwards. In the turned coordinates the
    // rectangle's sides are swapped back, so the text gets its full width.
    if (dimension.vertical) {
        const QSizeF size = geometry.labelRect.size();
        painter->translate(geometry.labelRect.center());
        painter->rotate(-90);
        textRect = QRectF(-size.height() / 2, -size.width() / 2, size.height(), size.width());
    }
    painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, dimension.text);
    painter->restore();
}

} // namespace orvanthelix
