#pragma once

#include <QString>

#include <optional>

namespace orvanthelix {

// The enumerations of the image document. Fields that hold them are plain ints
// so that out-of-range values read from files can be represented and refused.

enum AnnotationKind : int {
    AnnotationArrow = 0,
    AnnotationLine = 1,
    AnnotationRectangle = 2,
    AnnotationEllipse = 3,
    AnnotationText = 4,
    AnnotationHighlight = 5,
    AnnotationRedaction = 6,
    AnnotationPixelate = 7,
    AnnotationStep = 8,
    AnnotationBlur = 9,
    AnnotationBlurSmooth = 10,
    AnnotationImage = 11,
    AnnotationSpotlight = 12,
    AnnotationDimension = 13,
};
inline constexpr int annotationKindCount = 14;

enum ArrowHeadStyle : int {
    ArrowHeadClassic = 0,
    ArrowHeadOpen = 1,
    ArrowHeadStealth = 2,
    ArrowHeadBlock = 3,
};

enum ShapeAppearance : int {
    ShapeAutomatic = 0,
    ShapeOutline = 1,
    ShapeOutlineAndFill = 2,
    ShapeFill = 3,
};

enum StepAppearance : int {
    StepOutlined = 0,
    StepFlat = 1,
    StepRaised = 2,
};

// Stored as "mechanical" only; the architectural default is left out of files.
enum DimensionStyle : int {
    DimensionArchitectural = 0,
    DimensionMechanical = 1,
};

enum BackgroundKind : int {
    BackgroundSolid = 0,
    BackgroundGradient = 1,
    BackgroundImage = 2,
    BackgroundBlurred = 3,
};

// The words under which every file of the program stores these values. A Name
// function gives an empty text for a value outside its range; a FromName
// function matches exactly (no trimming, no case folding).
QString annotationKindName(int kind);
std::optional<int> annotationKindFromName(const QString& name);
QString arrowHeadStyleName(int style);
std::optional<int> arrowHeadStyleFromName(const QString& name);
QString shapeAppearanceName(int appearance);
std::optional<int> shapeAppearanceFromName(const QString& name);
QString stepAppearanceName(int appearance);
std::optional<int> stepAppearanceFromName(const QString& name);
QString backgroundKindName(int kind);
std::optional<int> backgroundKindFromName(const QString& name);

// Objects that filter the pixels beneath them: pixelate, blur, blur-smooth.
bool isImageFilterKind(int kind);
// Objects that change the pixels of an area: redaction and the filters.
bool isAreaEffectKind(int kind);
// Rectangles and ellipses.
bool isShapeKind(int kind);

} // namespace orvanthelix
