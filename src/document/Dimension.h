#pragma once

#include "document/Annotation.h"
#include "document/DocumentState.h"

#include <QChar>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace orvanthelix {

// A length the user typed, such as "2,24 m".
struct ReferenceMeasure {
    double value = 0;       // > 0
    QString unit;           // 0..16 characters after the number
    int decimals = 0;       // digits typed after the separator
    QChar decimalSeparator; // as typed, else the default locale's
};

// The parts of a dimension drawing, in image pixels.
struct DimensionGeometry {
    QPainterPath linePath;   // dimension line and both witness lines
    QPainterPath heavyPath;  // architectural ticks, drawn twice as wide
    QPainterPath filledPath; // mechanical arrowheads, filled
    QRectF labelRect;        // null when the geometry is empty
};

std::optional<ReferenceMeasure> parseReferenceMeasure(const QString& text);
bool isValidReferenceMeasure(const QString& text);

// The distance along the measuring axis between the two measured points;
// 0 without exactly three points.
double dimensionMeasuredLength(const Annotation& dimension);

// Makes the dimension's typed input the document's scale. False, with the
// state untouched, when the input does not parse or gives no positive scale.
bool setReferenceMeasure(DocumentState& state, const Annotation& dimension);

// The measured length in the scale's unit and number format; "…" without a scale.
QString dimensionLabelText(const Annotation& dimension, const DocumentState& state);

// Sets the label text (the trimmed input, else the scaled length) and bounds.
void updateDimensionLabel(Annotation& dimension, const DocumentState& state);

// The scale agrees with the document's dimension objects.
bool hasValidDimensionScale(const DocumentState& state);

QFont dimensionLabelFont(const Annotation& dimension);
DimensionGeometry dimensionGeometry(const Annotation& dimension);
// The area the drawing covers; its bounding rectangle is the object's bounds.
QPainterPath dimensionOutline(const Annotation& dimension);
QRectF dimensionLabelRect(const Annotation& dimension);
void paintDimension(QPainter* painter, const Annotation& dimension);

} // namespace orvanthelix
