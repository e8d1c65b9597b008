#pragma once

#include <QFlags>
#include <QString>

namespace orvanthelix {

// The rows of the properties dock that come and go with the tool or the
// selected object. The heading, the layer and centring buttons, "Stil für
// andere Werkzeuge" and the help text are always there.
enum class PropertyRow : unsigned {
    ArrowStyle = 1u << 0,
    DoubleHeaded = 1u << 1,
    ShapeAppearance = 1u << 2,
    ShapeColors = 1u << 3,
    StepAppearance = 1u << 4,
    StepDiameter = 1u << 5,
    SequenceValue = 1u << 6,
    DimensionStyle = 1u << 7,
    ShortWitnessLines = 1u << 8,
    LabelBackground = 1u << 9,
    ConcealmentType = 1u << 10,
    ConcealmentStrength = 1u << 11,
    ColorHeader = 1u << 12,
    ColorPalette = 1u << 13,
    StrokeWidth = 1u << 14,
    Opacity = 1u << 15,
    FontFamily = 1u << 16,
    FontSize = 1u << 17,
    TextAlignment = 1u << 18,
    LineHeight = 1u << 19,
    TextFormat = 1u << 20,
};
Q_DECLARE_FLAGS(PropertyRows, PropertyRow)
Q_DECLARE_OPERATORS_FOR_FLAGS(PropertyRows)

// What the properties dock shows for the chosen tool or the selected object.
struct PropertySections {
    // The tool whose style is shown (an EditorView::Tool); Select for an
    // image object, whose settings belong to imageObjectTool.
    int styleTool = 0;
    bool imageObject = false;
    QString heading;
    QString headingToolTip;
    PropertyRows rows;
    // The palette colours a fill as well as a line: the colour target is offered.
    bool fillable = false;
    QString opacityLabel;
    QString opacityToolTip;
    QString help;

    // The tool the shown style is stored for.
    int settingsTool() const;
};

// selectedKind is the AnnotationKind of the selected object, -1 when nothing
// is selected; stepAppearance the StepAppearance shown for a step, whose line
// width only counts while it is outlined. Texts are translated.
PropertySections propertySections(int chosenTool, int selectedKind, int stepAppearance);

} // namespace orvanthelix
