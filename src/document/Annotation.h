#pragma once

#include "document/DocumentEnums.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

namespace orvanthelix {

// One annotation object of an image document or of a video overlay.
// Coordinates are pixels of the uncropped base image.
struct Annotation {
    QString id;
    bool canvasOverlay = false;
    bool curvedArrow = false;
    int arrowHeadStyle = ArrowHeadClassic;
    bool doubleHeaded = false;
    int kind = AnnotationRectangle;
    QRectF bounds;
    QList<QPointF> points;
    QColor stroke = QColor(0xdc, 0x35, 0x45);
    QColor fill = QColor(Qt::transparent);
    double strokeWidth = 3;
    double opacity = 1;
    double rotationDegrees = 0;
    QImage image;
    QString text;
    QString fontFamily = QStringLiteral("Sans Serif");
    double fontSize = 24;
    int textAlignment = Qt::AlignLeft;
    double lineHeight = 100;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int blockSize = 12;
    int sequenceValue = 1;
    int stepAppearance = StepOutlined;
    int shapeAppearance = ShapeAutomatic;
    bool vertical = false;
    int dimensionStyle = DimensionArchitectural;
    bool shortWitnessLines = false;
    bool labelBackgroundEnabled = false;
    QColor labelBackgroundColor = QColor(Qt::white);
    double labelFraction = 0.5;
    QString input;

    bool operator==(const Annotation&) const = default;
};

// Maps the object's own coordinates to the picture: a clockwise rotation by
// rotationDegrees about the centre of bounds (the identity at exactly 0).
QTransform annotationTransform(const Annotation& annotation);

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::Annotation)
