/*
 * Builds the JSON object of document.json from a DocumentState. The documentJson overload that
 * takes PNG bytes only turns them into digests and hands over to the one that takes
 * PictureDigests, which assembles the root. That one converts the annotations in list order,
 * because an object's position names the member holding its picture, and then adds the scale, crop
 * and background if they are set. Nothing is validated or reported here: the values must already
 * satisfy the rules that DocumentJsonParser enforces on reading.
 */
#include "document/ProjectDocumentJson.h"

#include "document/BackgroundStyleJson.h"
#include "document/ProjectFormat.h"
#include "document/ProjectJson.h"

#include <QColorSpace>
#include <QJsonArray>

namespace orvanthelix {
namespace {

// The flags are tested in a fixed order, so vertical bits do no harm: Qt::AlignRight |
// Qt::AlignVCenter is 0x82, misses 0x4 and 0x8, matches 0x2 and gives "right". A value without any
// of the three flags counts as "left".
QString textAlignmentName(int alignment)
{
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (alignment & Qt::AlignJustify)
        return QStringLiteral("justify");
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

// The size comes from the image in memory, the digest from the encoded bytes. Both must describe
// the same picture, since the parser compares the decoded size with the numbers written here.
QJsonObject imageReference(const QString& path, const QImage& image, const QString& sha256)
{
    return QJsonObject{
        {QStringLiteral("path"), path},
        {QStringLiteral("width"), image.width()},
        {QStringLiteral("height"), image.height()},
        {QStringLiteral("sha256"), sha256},
    };
}

// The first three fields are written even at their defaults because the parser requires them. The
// rest appear only when they differ from what the parser assumes for a missing key.
QJsonObject dimensionJson(const Annotation& object)
{
    QJsonObject dimension{
        {QStringLiteral("vertical"), object.vertical},
        {QStringLiteral("labelFraction"), object.labelFraction},
        {QStringLiteral("input"), object.input},
    };
    if (object.dimensionStyle == DimensionMechanical)
        dimension.insert(QStringLiteral("style"), QStringLiteral("mechanical"));
    if (object.shortWitnessLines)
        dimension.insert(QStringLiteral("shortWitnessLines"), true);
    if (object.labelBackgroundEnabled)
        dimension.insert(QStringLiteral("labelBackgroundEnabled"), true);
    // For a missing key the parser leaves the colour of a new Annotation untouched, so leaving out
    // white relies on that field starting out white.
    if (object.labelBackgroundColor != QColor(Qt::white))
        dimension.insert(QStringLiteral("labelBackgroundColor"), colorHexRgba(object.labelBackgroundColor));
    return dimension;
}

QJsonObject annotationJson(const Annotation& object, qsizetype position, const QMap<QString, QByteArray>& objectPngs)
{
    QJsonObject json{
        {QStringLiteral("id"), object.id},
        {QStringLiteral("kind"), annotationKindName(object.kind)},
        {QStringLiteral("bounds"), rectToJson(object.bounds)},
        {QStringLiteral("style"), QJsonObject{
            {QStringLiteral("stroke"), colorHexRgba(object.stroke)},
            {QStringLiteral("fill"), colorHexRgba(object.fill)},
            {QStringLiteral("strokeWidth"), object.strokeWidth},
            {QStringLiteral("opacity"), object.opacity},
        }},
    };
    if (object.kind == AnnotationImage) {
        // objectPngs must hold an entry for this member. QMap::value returns empty bytes
        // otherwise, and the parser refuses an image object without PNG bytes.
        const QString member = projectObjectMember(position);
        json.insert(QStringLiteral("image"), imageReference(member, object.image, sha256Hex(objectPngs.value(member))));
    }
    if (object.kind == AnnotationDimension)
        json.insert(QStringLiteral("dimension"), dimensionJson(object));
    if (object.canvasOverlay)
        json.insert(QStringLiteral("canvasOverlay"), true);
    if (object.curvedArrow)
        json.insert(QStringLiteral("curvedArrow"), true);
    if (object.doubleHeaded)
        json.insert(QStringLiteral("doubleHeaded"), true);
    if (object.arrowHeadStyle != ArrowHeadClassic)
        json.insert(QStringLiteral("arrowHeadStyle"), arrowHeadStyleName(object.arrowHeadStyle));
    if (object.stepAppearance != StepOutlined)
        json.insert(QStringLiteral("stepAppearance"), stepAppearanceName(object.stepAppearance));
    if (object.shapeAppearance != ShapeAutomatic)
        json.insert(QStringLiteral("shapeAppearance"), shapeAppearanceName(object.shapeAppearance));
    if (object.rotationDegrees != 0)
        json.insert(QStringLiteral("rotationDegrees"), object.rotationDegrees);
    // An empty list is left out instead of being written as [], because the parser refuses a list
    // of fewer than two points.
    if (!object.points.isEmpty()) {
        QJsonArray points;
        for (const QPointF& point : object.points)
            points.append(QJsonObject{{QStringLiteral("x"), point.x()}, {QStringLiteral("y"), point.y()}});
        json.insert(QStringLiteral("points"), points);
    }
    // From here to blockSize the fields are written for all kinds. The parser checks their ranges
    // whenever they are present, so an object without text still needs, for example, a font size
    // above 0.
    json.insert(QStringLiteral("text"), object.text);
    json.insert(QStringLiteral("fontFamily"), object.fontFamily);
    json.insert(QStringLiteral("fontSize"), object.fontSize);
    json.insert(QStringLiteral("lineHeight"), object.lineHeight);
    json.insert(QStringLiteral("bold"), object.bold);
    json.insert(QStringLiteral("italic"), object.italic);
    json.insert(QStringLiteral("underline"), object.underline);
    json.insert(QStringLiteral("strikeOut"), object.strikeOut);
    json.insert(QStringLiteral("textAlignment"), textAlignmentName(object.textAlignment));
    json.insert(QStringLiteral("blockSize"), object.blockSize);
    // The parser demands the number on step objects, so a step with the value 1 is written too,
    // while a line with the value 1 goes without.
    if (object.kind == AnnotationStep || object.sequenceValue != 1)
        json.insert(QStringLiteral("sequenceValue"), object.sequenceValue);
    return json;
}

QJsonObject backgroundJson(const BackgroundStyle& style, const QString& backgroundSha256)
{
    QJsonObject json = backgroundStyleJson(style, colorHexRgba);
    // The digest decides, not style.image: an empty one means that no picture is stored, and a
    // reference without PNG bytes would be refused on reading.
    if (!backgroundSha256.isEmpty())
        json.insert(QStringLiteral("image"), imageReference(projectBackgroundMember, style.image, backgroundSha256));
    return json;
}

} // namespace

QJsonObject documentJson(const DocumentState& state, const QByteArray& basePng, const QByteArray& backgroundPng,
    const QMap<QString, QByteArray>& objectPngs)
{
    // An absent background must become an empty digest, not the hash of zero bytes, because
    // backgroundJson takes any non-empty text as a stored picture.
    return documentJson(state,
        PictureDigests{sha256Hex(basePng), backgroundPng.isEmpty() ? QString() : sha256Hex(backgroundPng)}, objectPngs);
}

QJsonObject documentJson(const DocumentState& state, const PictureDigests& pictures,
    const QMap<QString, QByteArray>& objectPngs)
{
    QJsonArray annotations;
    for (qsizetype position = 0; position < state.annotations.size(); ++position)
        annotations.append(annotationJson(state.annotations[position], position, objectPngs));

    // The PNG carries no colour space, so this field is what preserves it. Anything but sRGB,
    // including an image without a colour space, is stored as "unknown".
    const bool sRgb = state.baseImage.colorSpace() == QColorSpace(QColorSpace::SRgb);
    QJsonObject json{
        {QStringLiteral("format"), projectFormatName},
        {QStringLiteral("version"), projectFormatVersion},
        {QStringLiteral("id"), state.id},
        {QStringLiteral("canvas"), QJsonObject{
            {QStringLiteral("width"), state.baseImage.width()},
            {QStringLiteral("height"), state.baseImage.height()},
            {QStringLiteral("background"), QStringLiteral("#00000000")},
        }},
        {QStringLiteral("baseImage"), QJsonObject{
            {QStringLiteral("path"), projectOriginalMember},
            {QStringLiteral("sha256"), pictures.base},
            {QStringLiteral("colorSpace"), sRgb ? QStringLiteral("sRGB") : QStringLiteral("unknown")},
        }},
        {QStringLiteral("annotations"), annotations},
    };
    // Without a positive scale the key is missing, and the parser then refuses dimension objects.
    if (state.dimensionScale.unitsPerPixel > 0) {
        json.insert(QStringLiteral("dimensionScale"), QJsonObject{
            {QStringLiteral("reference"), state.dimensionScale.reference},
            {QStringLiteral("unitsPerPixel"), state.dimensionScale.unitsPerPixel},
            {QStringLiteral("format"), state.dimensionScale.format},
        });
    }
    if (!state.crop.isEmpty())
        json.insert(QStringLiteral("crop"), rectToJson(QRectF(state.crop)));
    // A default style writes no key, and the parser refuses a background PNG that no key refers
    // to. Such a project must therefore come without a background picture.
    if (!(state.background == BackgroundStyle()))
        json.insert(QStringLiteral("background"), backgroundJson(state.background, pictures.background));
    return json;
}

} // namespace orvanthelix
