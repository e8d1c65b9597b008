/*
 * Checks a whole document against its limits and stops at the first violation, so the order of the
 * tests decides which message the caller gets. Document-wide tests on identity, pixels, crop and
 * canvas come first, then one walk over the objects. That walk carries two running values: the
 * identities seen so far and the image bytes charged so far. The small predicates only answer yes
 * or no; validateDocumentState pairs them with messages. The state is read and not changed.
 */
#include "document/DocumentValidation.h"

#include "document/AnnotationLimits.h"
#include "document/BackgroundGeometry.h"
#include "document/Dimension.h"
#include "document/ImageBudget.h"
#include "foundation/ErrorText.h"

#include <QObject>
#include <QSet>

#include <cmath>

namespace orvanthelix {
namespace {

constexpr double maxCoordinate = 10'000'000;
constexpr qsizetype maxTextLength = 100'000;
constexpr qsizetype maxDimensionTextLength = 350;
constexpr qsizetype maxPoints = 100'000;

bool validIdentity(const QString& id)
{
    return !id.isEmpty() && id.size() <= maxIdentityLength;
}

// Both ends are included; NaN and the infinities fail.
bool finiteWithin(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

bool validCoordinate(double value)
{
    return finiteWithin(value, -maxCoordinate, maxCoordinate);
}

// The ranges that hold for every kind. Zero width or height still passes here and is refused later
// in validateDocumentState with its own message. Rotation is half-open: 0 passes, 360 does not. A
// point list is either empty or has at least two entries.
bool validGeometryAndStyle(const Annotation& object)
{
    const QRectF& box = object.bounds;
    const qsizetype pointCount = object.points.size();
    return object.kind >= 0 && object.kind < annotationKindCount
        && object.arrowHeadStyle >= ArrowHeadClassic && object.arrowHeadStyle <= ArrowHeadBlock
        && validCoordinate(box.x()) && validCoordinate(box.y())
        && validCoordinate(box.width()) && validCoordinate(box.height())
        && box.width() >= 0 && box.height() >= 0
        && object.stroke.isValid() && object.fill.isValid()
        && finiteWithin(object.strokeWidth, 0, kMaxStrokeWidth)
        && finiteWithin(object.opacity, 0, 1)
        && std::isfinite(object.rotationDegrees) && object.rotationDegrees >= 0 && object.rotationDegrees < 360
        && std::isfinite(object.fontSize) && object.fontSize > 0 && object.fontSize <= kMaxFontSize
        && finiteWithin(object.lineHeight, kMinLineHeight, kMaxLineHeight)
        && object.blockSize >= kMinBlockSize && object.blockSize <= kMaxBlockSize
        && object.text.size() <= maxTextLength
        && object.sequenceValue >= 1 && object.sequenceValue <= kMaxSequenceValue
        && object.fontFamily.size() <= kMaxFontFamilyLength
        && pointCount != 1 && pointCount <= maxPoints;
}

bool validStyleForKind(const Annotation& object)
{
    // The first enumerator is the neutral value an object of any kind may carry; the others need
    // the matching kind.
    const bool stepOk = object.stepAppearance >= StepOutlined && object.stepAppearance <= StepRaised
        && (object.stepAppearance == StepOutlined || object.kind == AnnotationStep);
    const bool shapeOk = object.shapeAppearance >= ShapeAutomatic && object.shapeAppearance <= ShapeFill
        && (object.shapeAppearance == ShapeAutomatic || isShapeKind(object.kind));
    return stepOk && shapeOk;
}

// Runs before the caller has checked the point coordinates. A NaN or infinite value on the
// measured axis still fails, through the equality test or the final validCoordinate.
bool validDimension(const Annotation& object)
{
    if (object.points.size() != 3 || object.text.size() > maxDimensionTextLength
        || !object.labelBackgroundColor.isValid() || !std::isfinite(object.labelFraction)
        || (object.dimensionStyle != DimensionArchitectural && object.dimensionStyle != DimensionMechanical)
        || (!object.input.isEmpty() && !isValidReferenceMeasure(object.input)))
        return false;
    // Only the measured axis counts: y for a vertical dimension, x otherwise. Points (10, 5) and
    // (10, 80) therefore have no length unless the dimension is vertical.
    const auto along = [&](QPointF point) { return object.vertical ? point.y() : point.x(); };
    const double first = along(object.points[0]);
    const double second = along(object.points[1]);
    if (first == second)
        return false;
    // The fraction may lie outside 0..1 as long as the label lands on a valid coordinate: from 10
    // to 110, 0.5 gives 60 and 2 gives 210.
    return validCoordinate(first + (second - first) * object.labelFraction);
}

// Compares whole values, so a horizontal flag combined with a vertical one is refused.
bool validTextAlignment(int alignment)
{
    return alignment == Qt::AlignLeft || alignment == Qt::AlignRight || alignment == Qt::AlignHCenter
        || alignment == Qt::AlignJustify;
}

} // namespace

bool validateDocumentState(const DocumentState& state, QString* error)
{
    clearError(error);
    if (!validIdentity(state.id))
        return fail(error, QObject::tr("Ungültige Dokumentkennung."));
    if (!fitsImageBudget(state.baseImage))
        return fail(error,
            QObject::tr("Das Basisbild ist leer oder überschreitet die Bildgrenzen (64 Millionen Pixel, 256 MiB)."));
    // The base image alone can take 64,000,000 * 4 = 256,000,000 bytes, which leaves 12,435,456
    // for the background and all inserted images.
    qint64 budget = imageBudgetBytes(state.baseImage) + imageBudgetBytes(state.background.image);
    if (budget > maxImageBytes)
        return fail(error, QObject::tr("Bild und Hintergrund überschreiten zusammen das Speicherbudget (256 MiB)."));

    const QRect imageRect = state.baseImage.rect();
    // The default rectangle is the one empty crop that is accepted; any other empty one is an
    // error.
    const bool uncropped = state.crop == QRect();
    if (!uncropped && (state.crop.isEmpty() || !imageRect.contains(state.crop)))
        return fail(error, QObject::tr("Der Zuschnitt muss vollständig innerhalb des Bildes liegen."));
    const QSize pictureSize = uncropped ? imageRect.size() : state.crop.size();
    // An empty canvas signals failure; error is handed on, so no message is set here.
    if (backgroundGeometry(pictureSize, state.background, error).canvasSize.isEmpty())
        return false;

    // Tested before the set reserves room for every object.
    if (state.annotations.size() > maxDocumentObjects)
        return fail(error, QObject::tr("Zu viele Bildobjekte (höchstens 10.000)."));

    QSet<QString> ids;
    ids.reserve(state.annotations.size());
    for (const Annotation& object : state.annotations) {
        if (!validIdentity(object.id) || ids.contains(object.id))
            return fail(error, QObject::tr("Bildobjekte benötigen eindeutige Kennungen."));
        ids.insert(object.id);

        if (object.kind == AnnotationImage) {
            // The remainder cannot go negative, as each image is charged only after it fits. With
            // a 4000 x 4000 base (64,000,000 bytes) and no background image, three more of that
            // size fit and a fourth fails.
            if (!fitsImageBudget(object.image, maxImageBytes - budget))
                return fail(error,
                    QObject::tr("Ein eingefügtes Bild ist leer oder überschreitet das gemeinsame Speicherbudget (256 MiB)."));
            budget += imageBudgetBytes(object.image);
        } else if (!object.image.isNull()) {
            // Pixels on another kind would escape the budget.
            return fail(error, QObject::tr("Nur Bildobjekte dürfen eingebettete Bilddaten enthalten."));
        }

        if (!validGeometryAndStyle(object))
            return fail(error, QObject::tr("Ein Bildobjekt enthält ungültige Geometrie- oder Stilwerte."));
        if (object.curvedArrow && !(object.kind == AnnotationArrow && object.points.size() == 3))
            return fail(error, QObject::tr("Ein gebogener Pfeil benötigt zwei Endpunkte und einen Kontrollpunkt."));
        if (!validStyleForKind(object))
            return fail(error, QObject::tr("Der Stil passt nicht zum Bildobjekt."));
        // Single points were refused above, so this catches empty lists.
        if ((object.kind == AnnotationArrow || object.kind == AnnotationLine) && object.points.size() < 2)
            return fail(error, QObject::tr("Linien und Pfeile benötigen mindestens zwei Punkte."));
        if (object.kind == AnnotationDimension && !validDimension(object))
            return fail(error, QObject::tr("Die Bemaßung ist ungültig."));
        // Holds for every kind, so even a level line needs bounds with some height.
        if (!(object.bounds.width() > 0 && object.bounds.height() > 0))
            return fail(error, QObject::tr("Das Bildobjekt benötigt eine Fläche mit positiver Breite und Höhe."));
        for (const QPointF& point : object.points) {
            if (!validCoordinate(point.x()) || !validCoordinate(point.y()))
                return fail(error, QObject::tr("Ungültige Punktkoordinaten im Bildobjekt."));
        }
        if (!validTextAlignment(object.textAlignment))
            return fail(error,
                QObject::tr("Text unterstützt linksbündige, zentrierte, rechtsbündige Ausrichtung oder Blocksatz."));
        // Anything less than full opacity would let the covered pixels show through.
        if (object.kind == AnnotationRedaction && (object.opacity != 1 || object.fill.alpha() != 255))
            return fail(error, QObject::tr("Schwärzungen benötigen eine vollständig deckende Füllung und 100 % Deckkraft."));
    }
    return true;
}

} // namespace orvanthelix
