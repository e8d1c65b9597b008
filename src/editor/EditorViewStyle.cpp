// The style setters of the canvas: the style of the next object, and of the
// selected object where its kind has the property.

#include "editor/EditorView.h"

#include "document/AnnotationLimits.h"
#include "document/Document.h"
#include "document/StyleProperties.h"

#include <cmath>

namespace orvanthelix {
namespace {

bool isFiniteWithin(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

bool isTextAlignment(int alignment)
{
    return alignment == Qt::AlignLeft || alignment == Qt::AlignRight || alignment == Qt::AlignHCenter
        || alignment == Qt::AlignJustify;
}

} // namespace

const Annotation& EditorView::nextObjectStyle() const
{
    return newObjectStyle;
}

double EditorView::nextStepDiameter() const
{
    return stepDiameter;
}

bool EditorView::styleEditAllowed(bool commitsEditors, bool refusedDuringColorPick)
{
    if (commitsEditors && !commitPendingEdits())
        return false;
    return !backgroundPreviewShown() && !(refusedDuringColorPick && colorPick.isActive());
}

void EditorView::editSelectedObject(const Annotation& edited)
{
    const Annotation* selected = findAnnotation(edited.id);
    // Repeated calls with the same values leave the undo history alone.
    if (selected && *selected != edited)
        document.editObject(edited.id, edited);
}

// The document's style table decides which kinds have each property and how
// a value changes them.
bool EditorView::editSelectedStyle(std::initializer_list<StyleChange> changes)
{
    const Annotation* selected = selectedAnnotation();
    if (!selected)
        return false;
    Annotation edited = *selected;
    for (const StyleChange& change : changes)
        applyStyleProperty(edited, change);
    editSelectedObject(edited);
    return true;
}

void EditorView::setArrowHead(int headStyle, bool doubleHeaded)
{
    if (headStyle < ArrowHeadClassic || headStyle > ArrowHeadBlock || !styleEditAllowed(true, true))
        return;
    // Without a selection the values style the next object, as in every setter below.
    if (!editSelectedStyle(
            {{QStringLiteral("arrowHeadStyle"), headStyle}, {QStringLiteral("doubleHeaded"), doubleHeaded}})) {
        newObjectStyle.arrowHeadStyle = headStyle;
        newObjectStyle.doubleHeaded = doubleHeaded;
    }
}

void EditorView::setBlockSize(int size)
{
    if (size < kMinBlockSize || size > kMaxBlockSize || !styleEditAllowed(false, false))
        return;
    newObjectStyle.blockSize = size;
    // A redaction has no block size: it stays as it is.
    editSelectedStyle({{QStringLiteral("blockSize"), size}});
}

void EditorView::setSequenceValue(int value)
{
    if (!styleEditAllowed(false, false))
        return;
    const Annotation* selected = selectedAnnotation();
    if (!selected || selected->kind != AnnotationStep)
        return;
    Annotation edited = *selected;
    edited.sequenceValue = value;
    editSelectedObject(edited);
}

void EditorView::setShapeAppearance(int appearance)
{
    if (appearance < ShapeAutomatic || appearance > ShapeFill || !styleEditAllowed(true, true))
        return;
    // Leaving the automatic look also gives an invisible fill or outline a colour and a width.
    if (!editSelectedStyle({{QStringLiteral("shapeAppearance"), appearance}}))
        newObjectStyle.shapeAppearance = appearance;
}

void EditorView::setStepAppearance(int appearance)
{
    if (appearance < StepOutlined || appearance > StepRaised || !styleEditAllowed(true, true))
        return;
    if (!editSelectedStyle({{QStringLiteral("stepAppearance"), appearance}}))
        newObjectStyle.stepAppearance = appearance;
}

void EditorView::setStepDiameter(double diameter)
{
    if (!isFiniteWithin(diameter, kMinStepDiameter, kMaxStepDiameter) || !styleEditAllowed(true, true))
        return;
    // The step becomes a square of that side about its centre.
    if (!editSelectedStyle({{QStringLiteral("stepDiameter"), diameter}}))
        stepDiameter = diameter;
}

void EditorView::setAnnotationStyle(QColor stroke, QColor fill, double strokeWidth, double opacity)
{
    if (!stroke.isValid() || !fill.isValid() || !isFiniteWithin(strokeWidth, 0, kMaxStrokeWidth)
        || !isFiniteWithin(opacity, 0, 1) || !styleEditAllowed(true, false))
        return;
    newObjectStyle.stroke = stroke;
    newObjectStyle.fill = fill;
    newObjectStyle.strokeWidth = strokeWidth;
    newObjectStyle.opacity = opacity;
    const Annotation* selected = selectedAnnotation();
    if (!selected)
        return;
    Annotation edited = *selected;
    edited.opacity = opacity;
    // A picture and a spotlight have no colours or outline of their own.
    if (edited.kind != AnnotationImage && edited.kind != AnnotationSpotlight) {
        edited.stroke = stroke;
        edited.fill = fill;
        edited.strokeWidth = strokeWidth;
    }
    editSelectedObject(edited);
}

void EditorView::setTextFormat(
    int alignment, double lineHeightPercent, bool bold, bool italic, bool underline, bool strikeOut)
{
    // The open editors are stored even when the values are refused.
    if (!styleEditAllowed(true, true) || !isTextAlignment(alignment)
        || !isFiniteWithin(lineHeightPercent, kMinLineHeight, kMaxLineHeight))
        return;
    newObjectStyle.textAlignment = alignment;
    newObjectStyle.lineHeight = lineHeightPercent;
    newObjectStyle.bold = bold;
    newObjectStyle.italic = italic;
    newObjectStyle.underline = underline;
    newObjectStyle.strikeOut = strikeOut;
    editSelectedStyle({{QStringLiteral("textAlignment"), alignment}, {QStringLiteral("lineHeight"), lineHeightPercent},
        {QStringLiteral("bold"), bold}, {QStringLiteral("italic"), italic}, {QStringLiteral("underline"), underline},
        {QStringLiteral("strikeOut"), strikeOut}});
}

void EditorView::setAnnotationFont(const QString& family, double size)
{
    if (family.size() > kMaxFontFamilyLength || !std::isfinite(size) || size <= 0 || size > kMaxFontSize
        || !styleEditAllowed(true, false))
        return;
    newObjectStyle.fontFamily = family;
    newObjectStyle.fontSize = size;
    editSelectedStyle({{QStringLiteral("fontFamily"), family}, {QStringLiteral("fontSize"), size}});
}

void EditorView::setDimensionLabelBackground(bool enabled, const QColor& color)
{
    if (!color.isValid() || !styleEditAllowed(true, true))
        return;
    if (!editSelectedStyle({{QStringLiteral("dimensionLabelBackgroundEnabled"), enabled},
            {QStringLiteral("dimensionLabelBackgroundColor"), color}})) {
        newObjectStyle.labelBackgroundEnabled = enabled;
        newObjectStyle.labelBackgroundColor = color;
    }
}

void EditorView::setDimensionStyle(int style, bool shortWitnessLines)
{
    if (!styleEditAllowed(true, true))
        return;
    if (!editSelectedStyle({{QStringLiteral("dimensionStyle"), style},
            {QStringLiteral("dimensionShortWitnessLines"), shortWitnessLines}})) {
        newObjectStyle.dimensionStyle = style;
        newObjectStyle.shortWitnessLines = shortWitnessLines;
    }
}

} // namespace orvanthelix
