/*
 * Applies single style edits to annotations through a table. applyStyleProperty looks up the row
 * for the object's kind and the property name, and the row's setter converts the value, checks it
 * and assigns it. The setters share one contract: a refused or equal value gives false and leaves
 * the object untouched, so true means a real change. New setters must keep to this, because the
 * bounds of a dimension are recomputed only after true.
 */
#include "document/StyleProperties.h"

#include "document/AnnotationLimits.h"
#include "document/Dimension.h"

#include <QLatin1String>

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvanthelix {
namespace {

// Both limits are allowed values. NaN needs the isfinite test, since it compares false with either
// limit and would otherwise pass.
std::optional<double> number(const QVariant& value, double low, double high)
{
    bool ok = false;
    const double result = value.toDouble(&ok);
    if (!ok || !std::isfinite(result) || result < low || result > high)
        return std::nullopt;
    return result;
}

// Refuses fractions instead of rounding them: 2.0 gives 2, 2.5 gives nothing. The cast cannot
// overflow, because the limits are ints themselves.
std::optional<int> wholeNumber(const QVariant& value, int low, int high)
{
    const std::optional<double> result = number(value, low, high);
    if (!result || *result != std::trunc(*result))
        return std::nullopt;
    return int(*result);
}

// T is deduced from both arguments, so the field must have exactly the value's type: double after
// number, int after wholeNumber.
template <typename T>
bool assignChanged(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

template <auto Field>
bool setNumber(Annotation& object, const QVariant& value, double low, double high)
{
    const std::optional<double> result = number(value, low, high);
    return result && assignChanged(object.*Field, *result);
}

// The limits are template arguments so that each instance has the two-parameter signature the
// table's function pointer needs.
template <auto Field, int Low, int High>
bool setWhole(Annotation& object, const QVariant& value)
{
    const std::optional<int> result = wholeNumber(value, Low, High);
    return result && assignChanged(object.*Field, *result);
}

// The type is checked first because toBool would also convert numbers and strings.
template <auto Field>
bool setBool(Annotation& object, const QVariant& value)
{
    return value.typeId() == QMetaType::Bool && assignChanged(object.*Field, value.toBool());
}

bool setStroke(Annotation& object, const QVariant& value)
{
    // A highlight is drawn in its fill colour.
    return applyColorProperty(object.kind == AnnotationHighlight ? object.fill : object.stroke, value);
}

bool setFill(Annotation& object, const QVariant& value)
{
    return applyColorProperty(object.fill, value);
}

bool setLabelBackgroundColor(Annotation& object, const QVariant& value)
{
    return applyColorProperty(object.labelBackgroundColor, value);
}

bool setStrokeWidth(Annotation& object, const QVariant& value)
{
    return setNumber<&Annotation::strokeWidth>(object, value, 0, kMaxStrokeWidth);
}

bool setOpacity(Annotation& object, const QVariant& value)
{
    return setNumber<&Annotation::opacity>(object, value, 0, 1);
}

// number lets its lower limit through, so zero has to be refused separately.
bool setFontSize(Annotation& object, const QVariant& value)
{
    const std::optional<double> result = number(value, 0, kMaxFontSize);
    return result && *result > 0 && assignChanged(object.fontSize, *result);
}

bool setLineHeight(Annotation& object, const QVariant& value)
{
    return setNumber<&Annotation::lineHeight>(object, value, kMinLineHeight, kMaxLineHeight);
}

// Besides the look itself this may change fill and stroke width, so one edit can alter three
// fields. The range check relies on ShapeAutomatic and ShapeFill being the lowest and highest
// values.
bool setShapeAppearance(Annotation& object, const QVariant& value)
{
    const std::optional<int> result = wholeNumber(value, ShapeAutomatic, ShapeFill);
    if (!result || object.shapeAppearance == *result)
        return false;
    const int previous = object.shapeAppearance;
    object.shapeAppearance = *result;
    // Leaving the automatic look must not leave an invisible fill or outline.
    if (previous == ShapeAutomatic && object.fill.alpha() == 0) {
        // The outline's colour is taken over without its transparency: a stroke with alpha 128
        // gives a fill with alpha 255.
        object.fill = object.stroke;
        object.fill.setAlpha(255);
    }
    // Applies whatever the previous look was, so going from a plain fill to an outline also
    // replaces a width of 0 with 3.
    if ((*result == ShapeOutline || *result == ShapeOutlineAndFill) && object.strokeWidth == 0)
        object.strokeWidth = 3;
    return true;
}

// The current diameter is the shorter side of the bounds. A new one makes them a square about the
// same centre: x 10, y 10, width 40, height 24 with diameter 30 becomes x 15, y 7, width 30,
// height 30.
bool setStepDiameter(Annotation& object, const QVariant& value)
{
    const std::optional<double> diameter = number(value, kMinStepDiameter, kMaxStepDiameter);
    if (!diameter || std::min(object.bounds.width(), object.bounds.height()) == *diameter)
        return false;
    const QPointF centre = object.bounds.center();
    object.bounds = QRectF(centre.x() - *diameter / 2, centre.y() - *diameter / 2, *diameter, *diameter);
    return true;
}

// Other variant types are refused rather than converted. The length counts UTF-16 units, and an
// empty name is accepted.
bool setFontFamily(Annotation& object, const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString family = value.toString();
    return family.size() <= kMaxFontFamilyLength && assignChanged(object.fontFamily, family);
}

bool setTextAlignment(Annotation& object, const QVariant& value)
{
    const int alignment = value.toInt(); // no conversion gives 0, which is refused
    // Compared as whole values, so a flag combined with a vertical one, such as AlignLeft with
    // AlignVCenter, is refused.
    const bool allowed = alignment == Qt::AlignLeft || alignment == Qt::AlignRight || alignment == Qt::AlignHCenter
        || alignment == Qt::AlignJustify;
    return allowed && assignChanged(object.textAlignment, alignment);
}

// The kind must lie in 0 to 31, as a shift outside the width of the type is undefined.
constexpr std::uint32_t kindBit(int kind)
{
    return std::uint32_t(1) << kind;
}

constexpr std::uint32_t textKinds = kindBit(AnnotationText);
constexpr std::uint32_t dimensionKinds = kindBit(AnnotationDimension);

} // namespace

// In the masks 0x10C, for example, sets bits 2, 3 and 8, so kinds 2, 3 and 8 have "fill". Two rows
// share setOpacity: "opacity" leaves out bit 12, which is the only bit of "spotlightOpacity", so a
// kind finds the field under one name at most. The array size is repeated in the header and must
// change with the rows.
const std::array<StyleProperty, 23> styleProperties{{
    {"stroke", 0x213F, setStroke},
    {"fill", 0x10C, setFill},
    {"strokeWidth", 0x212F, setStrokeWidth},
    {"opacity", 0x293F, setOpacity},
    {"spotlightOpacity", 0x1000, setOpacity},
    {"blockSize", 0x680, setWhole<&Annotation::blockSize, kMinBlockSize, kMaxBlockSize>},
    {"shapeAppearance", 0xC, setShapeAppearance},
    {"arrowHeadStyle", 0x1, setWhole<&Annotation::arrowHeadStyle, ArrowHeadClassic, ArrowHeadBlock>},
    {"doubleHeaded", 0x1, setBool<&Annotation::doubleHeaded>},
    {"stepAppearance", 0x100, setWhole<&Annotation::stepAppearance, StepOutlined, StepRaised>},
    {"stepDiameter", 0x100, setStepDiameter},
    {"fontFamily", 0x2110, setFontFamily},
    {"fontSize", 0x2110, setFontSize},
    {"textAlignment", textKinds, setTextAlignment},
    {"lineHeight", textKinds, setLineHeight},
    {"bold", textKinds, setBool<&Annotation::bold>},
    {"italic", textKinds, setBool<&Annotation::italic>},
    {"underline", textKinds, setBool<&Annotation::underline>},
    {"strikeOut", textKinds, setBool<&Annotation::strikeOut>},
    {"dimensionStyle", dimensionKinds, setWhole<&Annotation::dimensionStyle, DimensionArchitectural, DimensionMechanical>},
    {"dimensionShortWitnessLines", dimensionKinds, setBool<&Annotation::shortWitnessLines>},
    {"dimensionLabelBackgroundEnabled", dimensionKinds, setBool<&Annotation::labelBackgroundEnabled>},
    {"dimensionLabelBackgroundColor", dimensionKinds, setLabelBackgroundColor},
}};

const StyleProperty* findStyleProperty(int kind, const QString& property)
{
    // Must come before kindBit, which cannot take a kind outside this range.
    if (kind < 0 || kind > 31)
        return nullptr;
    for (const StyleProperty& row : styleProperties) {
        if ((row.kindMask & kindBit(kind)) && property == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

bool hasStyleProperty(int kind, const QString& property)
{
    return findStyleProperty(kind, property) != nullptr;
}

bool applyStyleProperty(Annotation& annotation, const StyleChange& change)
{
    const StyleProperty* row = findStyleProperty(annotation.kind, change.property);
    if (!row || !row->apply(annotation, change.value))
        return false;
    // Any accepted edit may have moved the outline, so the bounds are derived again from the
    // object as it now stands.
    if (annotation.kind == AnnotationDimension)
        annotation.bounds = dimensionOutline(annotation).boundingRect();
    return true;
}

// A value that cannot be converted gives an invalid colour and is refused. QColor's comparison
// includes the colour model, so the same red given as HSV instead of RGB counts as a change.
bool applyColorProperty(QColor& target, const QVariant& value)
{
    const QColor colour = qvariant_cast<QColor>(value);
    if (!colour.isValid() || colour == target)
        return false;
    target = colour;
    return true;
}

} // namespace orvanthelix
