/*
 * Writes overlays to JSON and reads them back under strict checks. On reading,
 * videoOverlaysFromJson checks each entry's shape and times, lets an AnnotationReader turn the
 * annotation object into an Annotation, and leaves rules about the whole list, such as unique ids,
 * to validateVideoOverlays. The decoded size of the pictures read so far reduces what the next may
 * take. The caller's list is replaced only after the last check. Both directions share the key
 * constants, so a new property needs its key, its place among the allowed keys, a reading step and
 * a writing step.
 */
#include "video/model/VideoOverlayJson.h"

#include "document/ImageBudget.h"
#include "document/PngCodec.h"
#include "document/ProjectJson.h"
#include "foundation/ErrorText.h"
#include "video/model/VideoEditState.h"
#include "video/model/VideoTime.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QObject>

#include <optional>

namespace orvanthelix {
namespace {

// The annotation and its four times. As each of the five is also looked up and checked, an exact
// count leaves no room for unknown keys.
constexpr int kOverlayKeyCount = 5;
// The number of keys the reader insists on: id, kind, bounds, points, stroke, fill, strokeWidth,
// opacity, text, fontFamily, fontSize, alignment, blockSize and sequenceValue. The others may be
// absent.
constexpr qsizetype kMinAnnotationKeys = 14;
constexpr qsizetype kMaxPoints = 100'000;
// Holds for both signs, for bounds as well as for line points.
constexpr double kMaxCoordinate = 10'000'000;
// Fits an int with room to spare, so the whole-number styles can be read with toInt.
constexpr double kMaxStyleNumber = 10'000'000;
constexpr double kMinLineHeight = 25;
constexpr double kMaxLineHeight = 400;
// The Base64 text of a PNG of kMaxOverlayPngBytes.
constexpr qsizetype kMaxImageBase64Length = 2'796'204;

const QLatin1String kAnnotationKey("annotation");
const QLatin1String kInKey("inMs");
const QLatin1String kOutKey("outMs");
const QLatin1String kFadeInKey("fadeInMs");
const QLatin1String kFadeOutKey("fadeOutMs");

const QLatin1String kIdKey("id");
const QLatin1String kKindKey("kind");
const QLatin1String kCanvasOverlayKey("canvasOverlay");
const QLatin1String kCurvedArrowKey("curvedArrow");
const QLatin1String kBoundsKey("bounds");
const QLatin1String kPointsKey("points");
const QLatin1String kStrokeKey("stroke");
const QLatin1String kFillKey("fill");
const QLatin1String kStrokeWidthKey("strokeWidth");
const QLatin1String kOpacityKey("opacity");
const QLatin1String kRotationKey("rotationDegrees");
const QLatin1String kTextKey("text");
const QLatin1String kFontFamilyKey("fontFamily");
const QLatin1String kFontSizeKey("fontSize");
const QLatin1String kAlignmentKey("alignment");
const QLatin1String kLineHeightKey("lineHeight");
const QLatin1String kBoldKey("bold");
const QLatin1String kItalicKey("italic");
const QLatin1String kUnderlineKey("underline");
const QLatin1String kStrikeOutKey("strikeOut");
const QLatin1String kBlockSizeKey("blockSize");
const QLatin1String kSequenceValueKey("sequenceValue");
const QLatin1String kArrowHeadStyleKey("arrowHeadStyle");
const QLatin1String kDoubleHeadedKey("doubleHeaded");
const QLatin1String kStepAppearanceKey("stepAppearance");
const QLatin1String kShapeAppearanceKey("shapeAppearance");
const QLatin1String kImagePngKey("imagePng");

const QStringList& allowedAnnotationKeys()
{
    // Must name every key videoOverlayAnnotationToJson can write; a key missing here makes the
    // reader refuse what the writer produced.
    static const QStringList keys{kIdKey, kKindKey, kCanvasOverlayKey, kBoundsKey, kPointsKey, kStrokeKey,
        kFillKey, kStrokeWidthKey, kOpacityKey, kTextKey, kFontFamilyKey, kFontSizeKey, kAlignmentKey,
        kBlockSizeKey, kSequenceValueKey, kLineHeightKey, kBoldKey, kItalicKey, kUnderlineKey, kStrikeOutKey,
        kCurvedArrowKey, kRotationKey, kImagePngKey, kArrowHeadStyleKey, kDoubleHeadedKey, kStepAppearanceKey,
        kShapeAppearanceKey};
    return keys;
}

QString argbText(const QColor& color)
{
    // HexArgb puts the alpha first, so half-transparent red becomes #80ff0000. The default form of
    // name() would drop the alpha.
    return color.name(QColor::HexArgb);
}

// Reading stops at the first fault with its message.
class AnnotationReader {
public:
    // Keeps a reference to the object, not a copy, so the caller's object must outlive the reader.
    AnnotationReader(const QJsonObject& object, QString* error)
        : m_object(object)
        , m_error(error)
    {
    }

    // imageBudget: what the pictures of the list may still take.
    std::optional<Annotation> read(qint64 imageBudget);

private:
    // Hides the free function of the same name inside the class, hence the qualified call; without
    // it the method would look up itself.
    bool fail(const QString& message) { return orvanthelix::fail(m_error, message); }
    bool readStructure(Annotation& annotation);
    bool readGeometryAndStyle(Annotation& annotation);
    bool readOptionalStyle(Annotation& annotation);
    bool readPicture(Annotation& annotation, qint64 imageBudget);
    bool readPoints(Annotation& annotation);

    const QJsonObject& m_object;
    QString* m_error;
};

std::optional<Annotation> AnnotationReader::read(qint64 imageBudget)
{
    Annotation annotation;
    // The order matters: readStructure proves the array sizes and sets the kind that
    // readOptionalStyle and readPicture test. The short circuit keeps the first fault's message
    // from being overwritten.
    if (!readStructure(annotation) || !readGeometryAndStyle(annotation) || !readOptionalStyle(annotation)
        || !readPicture(annotation, imageBudget) || !readPoints(annotation))
        return std::nullopt;
    return annotation;
}

bool AnnotationReader::readStructure(Annotation& annotation)
{
    const QStringList& allowed = allowedAnnotationKeys();
    // Unknown keys are refused rather than ignored, so a misspelt optional property does not
    // silently fall back to its default.
    for (auto it = m_object.constBegin(); it != m_object.constEnd(); ++it) {
        if (!allowed.contains(it.key()))
            return fail(QObject::tr("Unbekannte Videoobjekt-Eigenschaft."));
    }
    // Undefined when the key is missing, which toBool below turns into false, so an absent flag
    // means an overlay on the frame.
    const QJsonValue canvasOverlay = m_object.value(kCanvasOverlayKey);
    const auto kind = annotationKindFromName(m_object.value(kKindKey).toString());
    // Covers the types of the text and array keys; the required numbers follow in
    // readGeometryAndStyle. The size test on the bounds is what permits reading its elements 0 to
    // 3 there.
    const bool wellFormed = m_object.size() >= kMinAnnotationKeys
        && (!m_object.contains(kCanvasOverlayKey) || canvasOverlay.isBool()) && m_object.value(kKindKey).isString()
        && kind && m_object.value(kIdKey).isString() && m_object.value(kBoundsKey).isArray()
        && m_object.value(kBoundsKey).toArray().size() == 4 && m_object.value(kPointsKey).isArray()
        && m_object.value(kPointsKey).toArray().size() <= kMaxPoints && m_object.value(kStrokeKey).isString()
        && m_object.value(kFillKey).isString() && m_object.value(kTextKey).isString()
        && m_object.value(kFontFamilyKey).isString();
    if (!wellFormed)
        return fail(QObject::tr("Ungültige Videoobjekt-Annotation."));
    annotation.kind = *kind;
    annotation.canvasOverlay = canvasOverlay.toBool();
    return true;
}

bool AnnotationReader::readGeometryAndStyle(Annotation& annotation)
{
    const QJsonArray bounds = m_object.value(kBoundsKey).toArray();
    for (const QJsonValue& number : bounds) {
        if (!isNumberInRange(number, -kMaxCoordinate, kMaxCoordinate))
            return fail(QObject::tr("Ungültige Objektposition."));
    }
    for (const QLatin1String key :
        {kStrokeWidthKey, kOpacityKey, kFontSizeKey, kAlignmentKey, kBlockSizeKey, kSequenceValueKey}) {
        // A wide limit meant for all six styles, not the final rule: an opacity of 5 passes here
        // and is refused later by VideoOverlay::validate.
        if (!isNumberInRange(m_object.value(key), 0, kMaxStyleNumber))
            return fail(QObject::tr("Ungültiger Videoobjektstil."));
    }
    // These three end up in whole-number fields. An alignment of 1.5 passes the range above and
    // fails here, where toInt would otherwise have turned it into 0.
    for (const QLatin1String key : {kAlignmentKey, kBlockSizeKey, kSequenceValueKey}) {
        if (!isIntegerInRange(m_object.value(key), 0, kMaxStyleNumber))
            return fail(QObject::tr("Ungültiger ganzzahliger Objektstil."));
    }
    annotation.bounds = QRectF(bounds[0].toDouble(), bounds[1].toDouble(), bounds[2].toDouble(), bounds[3].toDouble());
    // Reads the alpha-first form that argbText writes.
    annotation.stroke = QColor::fromString(m_object.value(kStrokeKey).toString());
    annotation.fill = QColor::fromString(m_object.value(kFillKey).toString());
    annotation.strokeWidth = m_object.value(kStrokeWidthKey).toDouble();
    annotation.opacity = m_object.value(kOpacityKey).toDouble();
    annotation.fontSize = m_object.value(kFontSizeKey).toDouble();
    annotation.textAlignment = m_object.value(kAlignmentKey).toInt();
    annotation.blockSize = m_object.value(kBlockSizeKey).toInt();
    annotation.sequenceValue = m_object.value(kSequenceValueKey).toInt();
    annotation.text = m_object.value(kTextKey).toString();
    annotation.fontFamily = m_object.value(kFontFamilyKey).toString();
    annotation.id = m_object.value(kIdKey).toString();
    return true;
}

bool AnnotationReader::readOptionalStyle(Annotation& annotation)
{
    // Throughout this method a missing key leaves the default of Annotation in place, while a key
    // that is present must be fully valid. A step appearance is accepted on a step object only.
    if (m_object.contains(kStepAppearanceKey)) {
        const auto appearance = stepAppearanceFromName(m_object.value(kStepAppearanceKey).toString());
        if (!m_object.value(kStepAppearanceKey).isString() || !appearance || annotation.kind != AnnotationStep)
            return fail(QObject::tr("Ungültiger Nummernstil."));
        annotation.stepAppearance = *appearance;
    }
    // Likewise tied to its kinds: the key on an object that is not a shape is a fault, not a value
    // to ignore.
    if (m_object.contains(kShapeAppearanceKey)) {
        const auto appearance = shapeAppearanceFromName(m_object.value(kShapeAppearanceKey).toString());
        if (!m_object.value(kShapeAppearanceKey).isString() || !appearance || !isShapeKind(annotation.kind))
            return fail(QObject::tr("Ungültiger Formstil."));
        annotation.shapeAppearance = *appearance;
    }
    if (m_object.contains(kArrowHeadStyleKey)) {
        // The name is looked up before the type is tested, which is harmless because a value that
        // is not a string fails the test below.
        const auto style = arrowHeadStyleFromName(m_object.value(kArrowHeadStyleKey).toString());
        if (!m_object.value(kArrowHeadStyleKey).isString() || !style)
            return fail(QObject::tr("Ungültige Video-Pfeilart."));
        annotation.arrowHeadStyle = *style;
    }
    // True means no fault, so a missing key also returns true and leaves the target as it was.
    const auto optionalBool = [this](QLatin1String key, bool& target) {
        if (!m_object.contains(key))
            return true;
        if (!m_object.value(key).isBool())
            return false;
        target = m_object.value(key).toBool();
        return true;
    };
    if (!optionalBool(kDoubleHeadedKey, annotation.doubleHeaded))
        return fail(QObject::tr("Ungültiger Video-Doppelpfeilmodus."));
    if (!optionalBool(kCurvedArrowKey, annotation.curvedArrow))
        return fail(QObject::tr("Ungültiger Kurvenmodus des Pfeils."));
    if (m_object.contains(kRotationKey)) {
        const QJsonValue rotation = m_object.value(kRotationKey);
        // The angle lies in [0, 360): 359.5 is accepted, while 360 is refused because it would be
        // a second way to write 0.
        if (!isNumberInRange(rotation, 0, 360) || rotation.toDouble() >= 360)
            return fail(QObject::tr("Ungültiger Drehwinkel des Videoobjekts."));
        annotation.rotationDegrees = rotation.toDouble();
    }
    if (m_object.contains(kLineHeightKey)) {
        const QJsonValue lineHeight = m_object.value(kLineHeightKey);
        if (!isNumberInRange(lineHeight, kMinLineHeight, kMaxLineHeight))
            return fail(QObject::tr("Ungültiger Video-Zeilenabstand."));
        annotation.lineHeight = lineHeight.toDouble();
    }
    if (!optionalBool(kBoldKey, annotation.bold) || !optionalBool(kItalicKey, annotation.italic)
        || !optionalBool(kUnderlineKey, annotation.underline) || !optionalBool(kStrikeOutKey, annotation.strikeOut))
        return fail(QObject::tr("Ungültige Video-Schriftformatierung."));
    return true;
}

bool AnnotationReader::readPicture(Annotation& annotation, qint64 imageBudget)
{
    if (annotation.kind != AnnotationImage) {
        // The mere presence of the key is a fault on other kinds, so picture data cannot ride
        // along outside the budget.
        if (m_object.contains(kImagePngKey))
            return fail(QObject::tr("Ein gewöhnliches Videoobjekt enthält unzulässige Bilddaten."));
        return true;
    }
    const QJsonValue value = m_object.value(kImagePngKey);
    const QString text = value.toString();
    // The length is tested before decoding, so an overlong text is never decoded. The limit is
    // 2,097,152 bytes divided by 3, rounded up to 699,051 groups of 4 characters.
    if (!value.isString() || text.isEmpty() || text.size() > kMaxImageBase64Length)
        return fail(QObject::tr("Das eingebettete Video-Bildobjekt ist ungültig oder zu groß."));
    // Without the abort flag Qt skips characters that are not Base64 and would return bytes from a
    // damaged text.
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // The length test alone is one byte too generous: 699,051 full groups without padding decode
    // to 2,097,153 bytes.
    if (!decoded || decoded.decoded.size() > kMaxOverlayPngBytes)
        return fail(QObject::tr("Das eingebettete Video-Bildobjekt enthält ungültige PNG-Daten."));
    // Gets the remaining budget of the list and the error pointer, so no message is set here when
    // the picture comes back null.
    annotation.image = decodeAnnotationImagePng(decoded.decoded, imageBudget, m_error);
    return !annotation.image.isNull();
}

bool AnnotationReader::readPoints(Annotation& annotation)
{
    const QJsonArray points = m_object.value(kPointsKey).toArray();
    // Bounded, because readStructure has already limited the array to kMaxPoints.
    annotation.points.reserve(points.size());
    for (const QJsonValue& value : points) {
        const QJsonArray point = value.toArray();
        // Each point must be an array of exactly two numbers; a third value is a fault and is not
        // dropped. An empty list of points is valid.
        if (!value.isArray() || point.size() != 2 || !isNumberInRange(point[0], -kMaxCoordinate, kMaxCoordinate)
            || !isNumberInRange(point[1], -kMaxCoordinate, kMaxCoordinate))
            return fail(QObject::tr("Ungültiger Linienpunkt."));
        annotation.points.append(QPointF(point[0].toDouble(), point[1].toDouble()));
    }
    return true;
}

std::optional<qint64> overlayTime(const QJsonValue& value)
{
    // JSON numbers arrive as doubles, so the value is checked as a whole number in range before
    // the cast to qint64. A nullopt lets the caller test four times in one condition.
    return isIntegerInRange(value, 0, double(kMaxVideoTimeMs)) ? std::optional<qint64>(qint64(value.toDouble()))
                                                                : std::nullopt;
}

} // namespace

QJsonObject videoOverlayAnnotationToJson(const Annotation& annotation, bool includeImage)
{
    QJsonArray points;
    for (const QPointF& point : annotation.points)
        points.append(QJsonArray{point.x(), point.y()});
    const QRectF& bounds = annotation.bounds;
    // These keys are written for each kind of object, also where they have no effect, and include
    // the 14 the reader requires.
    QJsonObject object{
        {kIdKey, annotation.id},
        {kKindKey, annotationKindName(annotation.kind)},
        {kCanvasOverlayKey, annotation.canvasOverlay},
        {kCurvedArrowKey, annotation.curvedArrow},
        {kBoundsKey, QJsonArray{bounds.x(), bounds.y(), bounds.width(), bounds.height()}},
        {kPointsKey, points},
        {kStrokeKey, argbText(annotation.stroke)},
        {kFillKey, argbText(annotation.fill)},
        {kStrokeWidthKey, annotation.strokeWidth},
        {kOpacityKey, annotation.opacity},
        {kRotationKey, annotation.rotationDegrees},
        {kTextKey, annotation.text},
        {kFontFamilyKey, annotation.fontFamily},
        {kFontSizeKey, annotation.fontSize},
        {kAlignmentKey, annotation.textAlignment},
        {kLineHeightKey, annotation.lineHeight},
        {kBoldKey, annotation.bold},
        {kItalicKey, annotation.italic},
        {kUnderlineKey, annotation.underline},
        {kStrikeOutKey, annotation.strikeOut},
        {kBlockSizeKey, annotation.blockSize},
        {kSequenceValueKey, annotation.sequenceValue},
    };
    // From here on keys appear only when the value differs from the one named. The reader then
    // keeps the default of Annotation, so the value left out has to be that default, or it would
    // change on a round trip.
    if (annotation.arrowHeadStyle != ArrowHeadClassic)
        object.insert(kArrowHeadStyleKey, arrowHeadStyleName(annotation.arrowHeadStyle));
    if (annotation.doubleHeaded)
        object.insert(kDoubleHeadedKey, true);
    if (annotation.stepAppearance != StepOutlined)
        object.insert(kStepAppearanceKey, stepAppearanceName(annotation.stepAppearance));
    if (annotation.shapeAppearance != ShapeAutomatic)
        object.insert(kShapeAppearanceKey, shapeAppearanceName(annotation.shapeAppearance));
    // Without the picture the object of an image annotation cannot be read back, since readPicture
    // demands the key; that form serves comparison, as in VideoOverlay::operator==.
    if (includeImage && annotation.kind == AnnotationImage)
        object.insert(kImagePngKey, QString::fromLatin1(overlayImagePng(annotation.image).toBase64()));
    return object;
}

QJsonArray videoOverlaysToJson(const QList<VideoOverlay>& overlays)
{
    QJsonArray array;
    for (const VideoOverlay& overlay : overlays) {
        // Exactly the five keys that kOverlayKeyCount demands; a sixth would make the reader
        // refuse the entry.
        array.append(QJsonObject{
            {kAnnotationKey, videoOverlayAnnotationToJson(overlay.annotation, true)},
            {kInKey, overlay.inMs},
            {kOutKey, overlay.outMs},
            {kFadeInKey, overlay.fadeInMs},
            {kFadeOutKey, overlay.fadeOutMs},
        });
    }
    return array;
}

bool videoOverlaysFromJson(const QJsonArray& array, qint64 durationMs, QList<VideoOverlay>* overlays, QString* error)
{
    clearError(error);
    if (!overlays || array.size() > kMaxVideoOverlays)
        return fail(error, QObject::tr("Ungültige Videoobjektliste."));
    // Collected apart from the caller's list, so any failure below leaves that list as it was.
    QList<VideoOverlay> read;
    qint64 imageBytes = 0;
    for (const QJsonValue& value : array) {
        if (!value.isObject())
            return fail(error, QObject::tr("Ungültiges Videoobjekt."));
        const QJsonObject object = value.toObject();
        if (object.size() != kOverlayKeyCount || !object.value(kAnnotationKey).isObject())
            return fail(error, QObject::tr("Ungültige Videoobjektstruktur."));
        const auto inMs = overlayTime(object.value(kInKey));
        const auto outMs = overlayTime(object.value(kOutKey));
        const auto fadeInMs = overlayTime(object.value(kFadeInKey));
        const auto fadeOutMs = overlayTime(object.value(kFadeOutKey));
        if (!inMs || !outMs || !fadeInMs || !fadeOutMs)
            return fail(error, QObject::tr("Ungültige Videoobjektzeit."));
        // Needs a name of its own because the reader only refers to it while read() runs.
        const QJsonObject annotationObject = object.value(kAnnotationKey).toObject();
        // Passes what is left for pictures: after one of 1000 x 1000 at 4 bytes per pixel,
        // 264,435,456 of the 268,435,456 bytes remain.
        const auto annotation = AnnotationReader(annotationObject, error).read(kMaxOverlayImageBytes - imageBytes);
        if (!annotation)
            return false;
        imageBytes += imageBudgetBytes(annotation->image);
        // Filled by position, so the order must follow the fields of VideoOverlay; swapped times
        // would still compile.
        read.append(VideoOverlay{*annotation, *inMs, *outMs, *fadeInMs, *fadeOutMs});
    }
    // Measured on the compact form of the input, so spaces and line breaks in the source text do
    // not count. Embedded pictures count with their Base64 length, about a third more than their
    // PNG.
    if (QJsonDocument(array).toJson(QJsonDocument::Compact).size() > videoEditState::MaxBytes)
        return fail(error, QObject::tr("Die Videoobjekte überschreiten das Speicherbudget (4 MiB)."));
    // Catches what a single entry cannot show, such as duplicate ids or an end past durationMs,
    // and applies the document's own rules to each annotation.
    if (!validateVideoOverlays(read, durationMs, error))
        return false;
    *overlays = std::move(read);
    return true;
}

} // namespace orvanthelix
