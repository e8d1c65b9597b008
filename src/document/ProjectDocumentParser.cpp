/*
 * Rebuilds a DocumentState from the JSON text and the PNG members of a project and refuses the
 * input at the first rule it breaks. DocumentJsonParser fills m_state step by step: the canvas and
 * the base image reference, the scale, background and crop, then the annotations, and at the end
 * the base image itself. The order matters, because later steps read the canvas size, the scale
 * and the image budget left by earlier ones. The finished state is validated as a whole, and
 * dimension bounds are then computed anew.
 */
#include "document/ProjectDocumentParser.h"

#include "document/AnnotationLimits.h"
#include "document/BackgroundStyleJson.h"
#include "document/BackgroundValidation.h"
#include "document/Dimension.h"
#include "document/DocumentValidation.h"
#include "document/PngCodec.h"
#include "document/ProjectFormat.h"
#include "document/ProjectJson.h"
#include "foundation/ErrorText.h"

#include <QColorSpace>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvanthelix {
namespace {

constexpr int maxJsonNesting = 32;
// Upper bound for fields that may hold any finite number, such as point coordinates.
constexpr double maxDouble = std::numeric_limits<double>::max();

using Keys = QStringList;

// Counts "[" and "{" outside strings, so that deeply nested input never
// reaches the JSON parser.
bool nestingWithinLimit(const QByteArray& bytes)
{
    // Brackets inside strings must not count, and an escaped quote must not end a string. In
    // {"a":"[\"["} both square brackets lie inside the string, so the depth goes to 1 and back to
    // 0.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Depth 32 still passes; the 33rd bracket open at the same time ends the scan.
            if (++depth > maxJsonNesting)
                return false;
        } else if (c == ']' || c == '}') {
            // Only the depth is tracked, not the bracket type: "[}" passes here and is left to the
            // JSON parser, while "]" at the start is refused at once.
            if (--depth < 0)
                return false;
        }
    }
    // Input that ends inside a string or with open brackets is refused too.
    return !inString && depth == 0;
}

qint64 pixelBytes(qint64 width, qint64 height)
{
    // The qint64 parameters make the whole product 64 bits wide. A picture of 32768 by 32768 gives
    // 4,294,967,296, which a 32-bit integer cannot hold.
    return 4 * width * height;
}

bool isOptionalBool(const QJsonObject& object, const QString& key)
{
    // A missing key passes and later reads as false through toBool(). A key that is present with
    // null, a number or a string is refused instead of silently becoming false.
    return !object.contains(key) || object.value(key).isBool();
}

// The reference of an embedded PNG: exactly "path", "sha256", "width" and
// "height", the given path and a well-formed digest.
bool isImageReference(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    // The checks below pick the keys by index, so their order here must stay path, sha256, width,
    // height. The same list serves as allowed and required set.
    const Keys keys{QStringLiteral("path"), QStringLiteral("sha256"), QStringLiteral("width"), QStringLiteral("height")};
    return checkJsonKeys(object, keys, keys) && object.value(keys[0]).isString()
        && object.value(keys[0]).toString() == path && isSha256Hex(object.value(keys[1]))
        && isIntegerInRange(object.value(keys[2]), 1, maxImageSide)
        && isIntegerInRange(object.value(keys[3]), 1, maxImageSide);
}

// Also used for the canvas object, which has the same two keys. A missing or non-integer value
// becomes 0, so the result counts only once the caller has checked the ranges.
QSize referenceSize(const QJsonObject& reference)
{
    return QSize(reference.value(QStringLiteral("width")).toInt(), reference.value(QStringLiteral("height")).toInt());
}

// Serves a single parse: the state collects in the members and is moved out at the end. A method
// that returns false has ended the parse, and m_state may then be partly filled.
class DocumentJsonParser {
public:
    DocumentJsonParser(const QByteArray& basePng, const QByteArray& backgroundPng,
        const QMap<QString, QByteArray>& objectPngs, QString* error)
        : m_basePng(basePng)
        , m_backgroundPng(backgroundPng)
        , m_objectPngs(objectPngs)
        , m_error(error)
    {
    }

    std::optional<DocumentState> parse(const QByteArray& json);

private:
    // Its result is passed on as the caller's own failure, which allows forms such as "condition
    // || refuse(message)".
    bool refuse(const QString& message) { return fail(m_error, message); }

    bool parseCanvasAndBase(const QJsonObject& root);
    bool parseDimensionScale(const QJsonObject& root);
    bool parseBackground(const QJsonObject& root);
    bool parseCrop(const QJsonObject& root);
    bool parseAnnotation(const QJsonValue& value, qsizetype position);
    bool parseDimensionFields(const QJsonObject& json, Annotation& object);
    bool parseObjectImage(const QJsonObject& json, qsizetype position, Annotation& object);
    bool parseStyleAndShape(const QJsonObject& json, Annotation& object);
    bool parseTextFields(const QJsonObject& json, Annotation& object);
    bool decodeBaseImage();
    bool recomputeDimensionBounds();

    // These are references, not copies, so the caller's byte arrays and map must outlive the
    // parser.
    const QByteArray& m_basePng;
    const QByteArray& m_backgroundPng;
    const QMap<QString, QByteArray>& m_objectPngs;
    QString* m_error;

    DocumentState m_state;
    // Set by parseCanvasAndBase; the background, crop, budget and base image checks depend on it.
    QSize m_canvas;
    // Remembered from the base image reference until decodeBaseImage has an image to tag.
    bool m_sRgb = false;
    // Bytes already taken by pictures, not bytes left. It starts with the canvas and the
    // background, grows with each image object and is held against maxImageBytes.
    qint64 m_imageBudget = 0;
    // The object members claimed by image objects, kept to detect PNGs that belong to no object.
    QSet<QString> m_usedObjectMembers;
};

std::optional<DocumentState> DocumentJsonParser::parse(const QByteArray& json)
{
    // Runs before QJsonDocument sees the text. Empty input goes straight on and is refused there
    // as invalid JSON.
    if (!json.isEmpty() && !nestingWithinLimit(json)) {
        refuse(QObject::tr("Die Projektdaten sind zu tief verschachtelt oder beschädigt."));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        refuse(QObject::tr("Die Projektbeschreibung enthält kein gültiges JSON-Objekt."));
        return std::nullopt;
    }
    const QJsonObject root = document.object();

    // Format and version come before the key set, so that a file of another
    // format or version is named as such.
    const QJsonValue format = root.value(QStringLiteral("format"));
    // The former format name is still read, although documentJson writes only projectFormatName.
    // Equal lower and upper bounds mean that exactly one version is accepted.
    if (!format.isString() || (format.toString() != projectFormatName && format.toString() != projectFormerFormatName)
        || !isIntegerInRange(root.value(QStringLiteral("version")), projectFormatVersion, projectFormatVersion)) {
        refuse(QObject::tr("Dieses Projektformat oder diese Projektversion wird nicht unterstützt."));
        return std::nullopt;
    }

    const Keys required{QStringLiteral("format"), QStringLiteral("version"), QStringLiteral("id"),
        QStringLiteral("canvas"), QStringLiteral("baseImage"), QStringLiteral("annotations")};
    // Keys outside this list make the project unreadable rather than being dropped, so a new root
    // field has to be added here as well as in documentJson.
    const Keys allowed = required
        + Keys{QStringLiteral("crop"), QStringLiteral("metadata"), QStringLiteral("background"),
            QStringLiteral("dimensionScale")};
    const QJsonValue annotations = root.value(QStringLiteral("annotations"));
    // Only the JSON types of canvas, baseImage and annotations are settled here; the parse methods
    // can then call toObject() without testing for it again.
    if (!checkJsonKeys(root, allowed, required) || !isStringLengthInRange(root.value(QStringLiteral("id")), 1, maxIdentityLength)
        || !root.value(QStringLiteral("canvas")).isObject() || !root.value(QStringLiteral("baseImage")).isObject()
        || !annotations.isArray() || annotations.toArray().size() > maxDocumentObjects) {
        refuse(QObject::tr("Die Projektbeschreibung entspricht nicht dem Orvanthelix-Format."));
        return std::nullopt;
    }
    if (root.contains(QStringLiteral("metadata"))) {
        const QJsonValue metadata = root.value(QStringLiteral("metadata"));
        // Only an empty object passes. Content would otherwise be lost without notice the next
        // time the project is saved.
        if (!metadata.isObject() || !metadata.toObject().isEmpty()) {
            refuse(QObject::tr("Projekte mit zusätzlichen Metadaten werden in diesem Entwicklungsstand noch nicht unterstützt."));
            return std::nullopt;
        }
    }

    if (!parseCanvasAndBase(root))
        return std::nullopt;
    m_state.id = root.value(QStringLiteral("id")).toString();
    // The scale has to be known before the annotations, because a dimension object is refused
    // without one. The chain stops at the first failure, so its message is not overwritten by a
    // later step.
    if (!parseDimensionScale(root) || !parseBackground(root) || !parseCrop(root))
        return std::nullopt;

    // The canvas is charged in advance at 4 bytes per pixel, although the base image is decoded
    // last. A canvas of 4000 by 3000 takes 48,000,000 bytes before the first image object is
    // looked at.
    m_imageBudget = pixelBytes(m_canvas.width(), m_canvas.height()) + imageBudgetBytes(m_state.background.image);
    const QJsonArray objects = annotations.toArray();
    m_state.annotations.reserve(objects.size());
    // The position is passed along because it determines which PNG member an image object must
    // refer to.
    for (qsizetype position = 0; position < objects.size(); ++position) {
        if (!parseAnnotation(objects.at(position), position))
            return std::nullopt;
    }

    if (!hasValidDimensionScale(m_state)) {
        refuse(QObject::tr("Der Maßstab der Bemaßung ist ungültig."));
        return std::nullopt;
    }
    // Each claimed member exists in the map and belongs to one position, so comparing the counts
    // is enough. Three PNGs with two image objects mean that one PNG is left over.
    if (m_objectPngs.size() != m_usedObjectMembers.size()) {
        refuse(QObject::tr("Das Projekt enthält nicht zugeordnete Bildobjekte."));
        return std::nullopt;
    }
    // The base image must be in the state before the state is validated, and the dimension
    // outlines are computed only from validated objects. Decoding this late also spares the work
    // for a project that an earlier check refuses.
    if (!decodeBaseImage() || !validateDocumentState(m_state, m_error) || !recomputeDimensionBounds())
        return std::nullopt;
    // A member is not moved implicitly on return, so the explicit move avoids copying the state.
    // The parser cannot be used again afterwards.
    return std::move(m_state);
}

bool DocumentJsonParser::parseCanvasAndBase(const QJsonObject& root)
{
    const QJsonObject canvas = root.value(QStringLiteral("canvas")).toObject();
    const Keys canvasKeys{QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("background")};
    const std::optional<QColor> canvasColor = colorFromHexRgba(canvas.value(QStringLiteral("background")));
    if (!checkJsonKeys(canvas, canvasKeys, canvasKeys)
        || !isIntegerInRange(canvas.value(QStringLiteral("width")), 1, maxImageSide)
        || !isIntegerInRange(canvas.value(QStringLiteral("height")), 1, maxImageSide) || !canvasColor)
        return refuse(QObject::tr("Die Bildgröße oder Hintergrundfarbe im Projekt ist ungültig."));
    // Compares all four channels, not just alpha: fully transparent white has the value 0x00FFFFFF
    // and is refused as well.
    if (canvasColor->rgba() != 0)
        return refuse(QObject::tr("Dieser Entwicklungsstand unterstützt nur transparente Projekt-Hintergründe (#00000000)."));
    m_canvas = referenceSize(canvas);
    // Two sides that are allowed singly can still give too many pixels together. The cast comes
    // first so that the product is formed in 64 bits.
    if (qint64(m_canvas.width()) * m_canvas.height() > maxImagePixels)
        return refuse(QObject::tr("Das Projekt überschreitet das Pixelbudget."));

    const QJsonObject base = root.value(QStringLiteral("baseImage")).toObject();
    const QJsonValue path = base.value(QStringLiteral("path"));
    const QJsonValue digest = base.value(QStringLiteral("sha256"));
    const QJsonValue colorSpace = base.value(QStringLiteral("colorSpace"));
    // A missing colour space is accepted and treated like "unknown". A value that is no string
    // reads as empty text and matches neither name.
    const bool colorSpaceOk = !base.contains(QStringLiteral("colorSpace"))
        || colorSpace.toString() == QLatin1String("sRGB") || colorSpace.toString() == QLatin1String("unknown");
    if (!checkJsonKeys(base, {QStringLiteral("path"), QStringLiteral("sha256"), QStringLiteral("colorSpace")},
            {QStringLiteral("path"), QStringLiteral("sha256")})
        || !path.isString() || path.toString() != projectOriginalMember || !isSha256Hex(digest) || !colorSpaceOk)
        return refuse(QObject::tr("Der Verweis auf das Basisbild ist ungültig."));
    // The digest covers the PNG bytes as stored and is checked before anything reads them as a
    // picture. Size and pixels follow in decodeBaseImage.
    if (sha256Hex(m_basePng) != digest.toString())
        return refuse(QObject::tr("Die Prüfsumme des Basisbilds stimmt nicht. Das Projekt ist beschädigt."));
    m_sRgb = colorSpace.toString() == QLatin1String("sRGB");
    return true;
}

bool DocumentJsonParser::parseDimensionScale(const QJsonObject& root)
{
    // Without the key the scale keeps its initial value, which is fine as long as no dimension
    // object follows.
    if (!root.contains(QStringLiteral("dimensionScale")))
        return true;
    const QJsonValue value = root.value(QStringLiteral("dimensionScale"));
    const QJsonObject scale = value.toObject();
    const Keys keys{QStringLiteral("reference"), QStringLiteral("unitsPerPixel"), QStringLiteral("format")};
    const QJsonValue format = scale.value(QStringLiteral("format"));
    // The reference may be empty, but the scale must be above 0 and the format a valid measure.
    // hasValidDimensionScale checks the scale once more when the annotations are known.
    if (!value.isObject() || !checkJsonKeys(scale, keys, keys)
        || !isStringLengthInRange(scale.value(QStringLiteral("reference")), 0, maxIdentityLength)
        || !isPositiveNumberUpTo(scale.value(QStringLiteral("unitsPerPixel")), maxDouble) || !format.isString()
        || !isValidReferenceMeasure(format.toString()))
        return refuse(QObject::tr("Der Maßstab der Bemaßung ist ungültig."));
    m_state.dimensionScale.reference = scale.value(QStringLiteral("reference")).toString();
    m_state.dimensionScale.unitsPerPixel = scale.value(QStringLiteral("unitsPerPixel")).toDouble();
    m_state.dimensionScale.format = format.toString();
    return true;
}

bool DocumentJsonParser::parseBackground(const QJsonObject& root)
{
    // Picture and reference must come together. The message serves both cases of a PNG without a
    // reference: no background key at all, or a background without an image.
    const QString unassigned = QObject::tr("Das Projekt enthält ein nicht zugeordnetes Hintergrundbild.");
    if (!root.contains(QStringLiteral("background")))
        return m_backgroundPng.isEmpty() || refuse(unassigned);
    const QJsonValue value = root.value(QStringLiteral("background"));
    if (!value.isObject())
        return refuse(QObject::tr("Die Hintergrundeinstellungen sind ungültig."));
    const QJsonObject json = value.toObject();

    const Keys required{QStringLiteral("enabled"), QStringLiteral("kind"), QStringLiteral("color"),
        QStringLiteral("color2"), QStringLiteral("color3"), QStringLiteral("padding"), QStringLiteral("inset"),
        QStringLiteral("shadow"), QStringLiteral("radius"), QStringLiteral("alignment"),
        QStringLiteral("aspectWidth"), QStringLiteral("aspectHeight")};
    // The offsets and the image are the optional fields. The offsets are checked on their own
    // below, so that a bad one gets its own message.
    const Keys allowed = required + Keys{QStringLiteral("image"), QStringLiteral("offsetX"), QStringLiteral("offsetY")};
    const std::optional<QColor> color = colorFromHexRgba(json.value(QStringLiteral("color")));
    const std::optional<QColor> color2 = colorFromHexRgba(json.value(QStringLiteral("color2")));
    const std::optional<QColor> color3 = colorFromHexRgba(json.value(QStringLiteral("color3")));
    const bool integersOk = std::all_of(backgroundIntegerKeys.begin(), backgroundIntegerKeys.end(),
        [&](const BackgroundIntegerKey& key) { return hasBackgroundInteger(json, key); });
    if (!checkJsonKeys(json, allowed, required) || !json.value(QStringLiteral("enabled")).isBool()
        || !json.value(QStringLiteral("kind")).isString() || !color || !color2 || !color3 || !integersOk)
        return refuse(QObject::tr("Die Hintergrundeinstellungen sind unvollständig oder ungültig."));

    const std::optional<int> kind = backgroundKindFromName(json.value(QStringLiteral("kind")).toString());
    if (!kind)
        return refuse(QObject::tr("Diese Hintergrundart wird nicht unterstützt."));
    for (const BackgroundIntegerKey& key : backgroundOffsetKeys) {
        if (json.contains(QLatin1String(key.name)) && !hasBackgroundInteger(json, key))
            return refuse(QObject::tr("Ungültige Hintergrundposition."));
    }

    // Filled as a local value and copied into m_state only after validateBackgroundStyle has
    // accepted it.
    BackgroundStyle style;
    style.enabled = json.value(QStringLiteral("enabled")).toBool();
    style.kind = *kind;
    style.color = *color;
    style.color2 = *color2;
    style.color3 = *color3;
    readBackgroundIntegers(json, style);

    if (json.contains(QStringLiteral("image"))) {
        const QJsonValue reference = json.value(QStringLiteral("image"));
        // Read before the reference has been checked, which works because malformed sizes become 0
        // and the next condition tests the reference first.
        const QSize declared = referenceSize(reference.toObject());
        if (!isImageReference(reference, projectBackgroundMember) || !fitsPixelBudget(declared)
            || m_backgroundPng.isEmpty()
            || sha256Hex(m_backgroundPng) != reference.toObject().value(QStringLiteral("sha256")).toString())
            return refuse(QObject::tr("Das eingebettete Hintergrundbild ist ungültig oder beschädigt."));
        // The header must agree with the declared size before that size can count against the
        // budget. Canvas and background are added up here, still without decoding a pixel.
        if (pngHeaderSize(m_backgroundPng) != declared
            || pixelBytes(m_canvas.width(), m_canvas.height()) + pixelBytes(declared.width(), declared.height())
                > maxImageBytes)
            return refuse(QObject::tr("Das Hintergrundbild überschreitet das Speicherbudget oder hat eine falsche Größe."));
        // The full limit is enough at this point, as the sum with the canvas has just been
        // checked. No error pointer is passed, so the message below is the one reported.
        style.image = decodeAnnotationImagePng(m_backgroundPng, maxImageBytes);
        if (style.image.isNull() || style.image.size() != declared)
            return refuse(QObject::tr("Das Hintergrundbild kann nicht gelesen werden."));
    } else if (!m_backgroundPng.isEmpty()) {
        return refuse(unassigned);
    }

    if (!validateBackgroundStyle(style, m_error))
        return false;
    m_state.background = style;
    return true;
}

bool DocumentJsonParser::parseCrop(const QJsonObject& root)
{
    if (!root.contains(QStringLiteral("crop")))
        return true;
    const std::optional<QRectF> crop = rectFromJson(root.value(QStringLiteral("crop")));
    const auto integral = [](double value) { return value == std::floor(value); };
    // The comparisons are made on doubles, before the conversion to int. The edges may touch: on a
    // canvas 800 wide, x 700 with width 100 passes and width 101 does not.
    if (!crop || !integral(crop->x()) || !integral(crop->y()) || !integral(crop->width()) || !integral(crop->height())
        || crop->x() < 0 || crop->y() < 0 || crop->x() + crop->width() > m_canvas.width()
        || crop->y() + crop->height() > m_canvas.height())
        return refuse(QObject::tr("Der Bildausschnitt muss ganzzahlig und vollständig innerhalb des Bilds liegen."));
    m_state.crop = QRect(int(crop->x()), int(crop->y()), int(crop->width()), int(crop->height()));
    return true;
}

bool DocumentJsonParser::parseAnnotation(const QJsonValue& value, qsizetype position)
{
    if (!value.isObject())
        return refuse(QObject::tr("Ein Annotationsobjekt ist ungültig."));
    const QJsonObject json = value.toObject();
    // Built on the first call and shared by all later ones, since a document can hold many
    // annotations.
    static const Keys required{
        QStringLiteral("id"), QStringLiteral("kind"), QStringLiteral("bounds"), QStringLiteral("style")};
    static const Keys allowed = required
        + Keys{QStringLiteral("points"), QStringLiteral("text"), QStringLiteral("fontFamily"),
            QStringLiteral("fontSize"), QStringLiteral("textAlignment"), QStringLiteral("lineHeight"),
            QStringLiteral("bold"), QStringLiteral("italic"), QStringLiteral("underline"),
            QStringLiteral("strikeOut"), QStringLiteral("blockSize"), QStringLiteral("sequenceValue"),
            QStringLiteral("canvasOverlay"), QStringLiteral("curvedArrow"), QStringLiteral("arrowHeadStyle"),
            QStringLiteral("doubleHeaded"), QStringLiteral("stepAppearance"), QStringLiteral("shapeAppearance"),
            QStringLiteral("rotationDegrees"), QStringLiteral("image"), QStringLiteral("dimension")};
    // The allowed list is the same for all kinds. Which key suits which kind is decided further
    // down, in the methods for the single groups of fields.
    if (!checkJsonKeys(json, allowed, required)
        || !isStringLengthInRange(json.value(QStringLiteral("id")), 1, maxIdentityLength)
        || !json.value(QStringLiteral("kind")).isString() || !json.value(QStringLiteral("style")).isObject())
        return refuse(QObject::tr("Die Eigenschaften einer Annotation sind ungültig."));

    const QString kindName = json.value(QStringLiteral("kind")).toString();
    const std::optional<int> kind = annotationKindFromName(kindName);
    if (!kind)
        return refuse(QObject::tr("Das Werkzeug „%1“ wird noch nicht unterstützt.").arg(kindName));

    const std::optional<QRectF> bounds = rectFromJson(json.value(QStringLiteral("bounds")));
    const QJsonObject style = json.value(QStringLiteral("style")).toObject();
    const Keys styleKeys{QStringLiteral("stroke"), QStringLiteral("fill"), QStringLiteral("strokeWidth"),
        QStringLiteral("opacity")};
    const std::optional<QColor> stroke = colorFromHexRgba(style.value(QStringLiteral("stroke")));
    const std::optional<QColor> fill = colorFromHexRgba(style.value(QStringLiteral("fill")));
    // Width 0 and opacity 0 are valid. All four style keys are required, so no style value falls
    // back to a default.
    if (!bounds || !checkJsonKeys(style, styleKeys, styleKeys) || !stroke || !fill
        || !isNumberInRange(style.value(QStringLiteral("strokeWidth")), 0, kMaxStrokeWidth)
        || !isNumberInRange(style.value(QStringLiteral("opacity")), 0, 1))
        return refuse(QObject::tr("Geometrie oder Stil einer Annotation ist ungültig."));

    Annotation object;
    object.id = json.value(QStringLiteral("id")).toString();
    // The kind has to be set before the helper methods run, as their rules depend on it.
    object.kind = *kind;
    // The condition catches both mismatches: a dimension object without its fields and another
    // kind that carries them. parseDimensionFields refuses either.
    if ((object.kind == AnnotationDimension || json.contains(QStringLiteral("dimension")))
        && !parseDimensionFields(json, object))
        return false;
    // Called for all kinds, because it also refuses image data on objects that are no pictures.
    if (!parseObjectImage(json, position, object))
        return false;
    // For dimension objects this value is provisional; recomputeDimensionBounds replaces it.
    object.bounds = *bounds;
    object.stroke = *stroke;
    object.fill = *fill;
    object.strokeWidth = style.value(QStringLiteral("strokeWidth")).toDouble();
    object.opacity = style.value(QStringLiteral("opacity")).toDouble();
    if (!parseStyleAndShape(json, object) || !parseTextFields(json, object))
        return false;
    // A failure ends the parse, so the index in this list equals the position in the JSON array.
    // The writer counts on the same match when it names the members.
    m_state.annotations.append(object);
    return true;
}

bool DocumentJsonParser::parseDimensionFields(const QJsonObject& json, Annotation& object)
{
    const QJsonValue value = json.value(QStringLiteral("dimension"));
    const QJsonObject dimension = value.toObject(); // an absent value counts as an empty object
    const Keys required{QStringLiteral("vertical"), QStringLiteral("labelFraction"), QStringLiteral("input")};
    const Keys allowed = required
        + Keys{QStringLiteral("style"), QStringLiteral("shortWitnessLines"), QStringLiteral("labelBackgroundEnabled"),
            QStringLiteral("labelBackgroundColor")};
    const QJsonValue style = dimension.value(QStringLiteral("style"));
    // The writer leaves "architectural" out, but the name is accepted when it is spelled out.
    const bool styleOk = !dimension.contains(QStringLiteral("style"))
        || style.toString() == QLatin1String("architectural") || style.toString() == QLatin1String("mechanical");
    const bool colorOk = !dimension.contains(QStringLiteral("labelBackgroundColor"))
        || colorFromHexRgba(dimension.value(QStringLiteral("labelBackgroundColor")));
    // An absent "dimension" passes the type test as an empty object and then fails on the required
    // keys. The last condition needs parseDimensionScale to have run before.
    if (object.kind != AnnotationDimension || !(value.isObject() || value.isUndefined())
        || !checkJsonKeys(dimension, allowed, required) || !dimension.value(QStringLiteral("vertical")).isBool()
        || !isNumberInRange(dimension.value(QStringLiteral("labelFraction")), -maxDouble, maxDouble)
        || !isOptionalBool(dimension, QStringLiteral("shortWitnessLines"))
        || !isOptionalBool(dimension, QStringLiteral("labelBackgroundEnabled")) || !colorOk || !styleOk
        || !isStringLengthInRange(dimension.value(QStringLiteral("input")), 0, 64)
        || !(m_state.dimensionScale.unitsPerPixel > 0))
        return refuse(QObject::tr("Die Bemaßung ist ungültig."));

    object.vertical = dimension.value(QStringLiteral("vertical")).toBool();
    // A missing style reads as empty text and so becomes architectural, matching what the writer
    // omits.
    object.dimensionStyle = style.toString() == QLatin1String("mechanical") ? DimensionMechanical : DimensionArchitectural;
    object.shortWitnessLines = dimension.value(QStringLiteral("shortWitnessLines")).toBool();
    object.labelBackgroundEnabled = dimension.value(QStringLiteral("labelBackgroundEnabled")).toBool();
    // Without the key the colour of the new Annotation stays as it is.
    if (dimension.contains(QStringLiteral("labelBackgroundColor")))
        object.labelBackgroundColor = *colorFromHexRgba(dimension.value(QStringLiteral("labelBackgroundColor")));
    object.labelFraction = dimension.value(QStringLiteral("labelFraction")).toDouble();
    object.input = dimension.value(QStringLiteral("input")).toString();
    return true;
}

bool DocumentJsonParser::parseObjectImage(const QJsonObject& json, qsizetype position, Annotation& object)
{
    if (object.kind != AnnotationImage) {
        return !json.contains(QStringLiteral("image"))
            || refuse(QObject::tr("Ein gewöhnliches Zeichenobjekt enthält unzulässige Bilddaten."));
    }
    // The name is derived from the position, and the reference has to repeat it exactly. Two
    // objects therefore cannot share one PNG.
    const QString member = projectObjectMember(position);
    // A missing member yields empty bytes, which the next check refuses.
    const QByteArray png = m_objectPngs.value(member);
    const QJsonValue reference = json.value(QStringLiteral("image"));
    if (!isImageReference(reference, member) || png.isEmpty()
        || sha256Hex(png) != reference.toObject().value(QStringLiteral("sha256")).toString())
        return refuse(QObject::tr("Das eingebettete Bildobjekt ist ungültig oder beschädigt."));
    const QSize declared = referenceSize(reference.toObject());
    const qint64 bytes = pixelBytes(declared.width(), declared.height());
    // The left side is what remains of the budget. With 100 bytes left, a picture of 5 by 5 needs
    // exactly 100 and passes, while 5 by 6 needs 120 and is refused.
    if (maxImageBytes - m_imageBudget < bytes)
        return refuse(QObject::tr("Die eingebetteten Bilder überschreiten das gemeinsame Speicherbudget."));
    // The limit is exactly what the declared size needs. For 10 by 10 that is 400 bytes: a PNG of
    // 20 by 20 would need 1600 and is not decoded, while one of 20 by 5 fits and is caught by the
    // size comparison below.
    object.image = decodeAnnotationImagePng(png, bytes);
    if (object.image.isNull() || object.image.size() != declared)
        return refuse(QObject::tr("Das eingebettete Bildobjekt kann nicht in der angegebenen Größe gelesen werden."));
    // Charged only after successful decoding, and by the decoded image, so that the next object
    // sees what is really taken.
    m_imageBudget += imageBudgetBytes(object.image);
    m_usedObjectMembers.insert(member);
    return true;
}

bool DocumentJsonParser::parseStyleAndShape(const QJsonObject& json, Annotation& object)
{
    // Yields empty text for a value that is not a string, so the name lookups below also deal with
    // wrong types.
    const auto name = [&](const char* key) { return json.value(QLatin1String(key)).toString(); };
    const auto has = [&](const char* key) { return json.contains(QLatin1String(key)); };
    if (has("stepAppearance")) {
        const std::optional<int> appearance = stepAppearanceFromName(name("stepAppearance"));
        // A valid name is not enough: the key is refused on anything but a step object, and
        // shapeAppearance likewise on anything but a shape. An arrow head style is accepted on all
        // kinds.
        if (!appearance || object.kind != AnnotationStep)
            return refuse(QObject::tr("Ungültiger Nummernstil."));
        object.stepAppearance = *appearance;
    }
    if (has("shapeAppearance")) {
        const std::optional<int> appearance = shapeAppearanceFromName(name("shapeAppearance"));
        if (!appearance || !isShapeKind(object.kind))
            return refuse(QObject::tr("Ungültiger Formstil."));
        object.shapeAppearance = *appearance;
    }
    if (has("arrowHeadStyle")) {
        const std::optional<int> head = arrowHeadStyleFromName(name("arrowHeadStyle"));
        if (!head)
            return refuse(QObject::tr("Ungültige Pfeilart."));
        object.arrowHeadStyle = *head;
    }
    if (!isOptionalBool(json, QStringLiteral("doubleHeaded")))
        return refuse(QObject::tr("Ungültiger Doppelpfeilmodus."));
    object.doubleHeaded = json.value(QStringLiteral("doubleHeaded")).toBool();
    if (!isOptionalBool(json, QStringLiteral("curvedArrow")))
        return refuse(QObject::tr("Ungültiger Kurvenmodus des Pfeils."));
    object.curvedArrow = json.value(QStringLiteral("curvedArrow")).toBool();
    if (has("rotationDegrees")) {
        const QJsonValue rotation = json.value(QStringLiteral("rotationDegrees"));
        // The range check includes its upper end, so 360 needs the second test: 359.5 passes,
        // while a full turn has to be stored as 0.
        if (!isNumberInRange(rotation, 0, 360) || rotation.toDouble() >= 360)
            return refuse(QObject::tr("Ungültiger Drehwinkel des Bildobjekts."));
        object.rotationDegrees = rotation.toDouble();
    }

    // Lines and arrows cannot do without points; other kinds may carry them, and then the same
    // rules apply.
    if ((object.kind == AnnotationArrow || object.kind == AnnotationLine) && !has("points"))
        return refuse(QObject::tr("Linie oder Pfeil enthält keine Punkte."));
    if (has("points")) {
        const QJsonValue value = json.value(QStringLiteral("points"));
        const QJsonArray points = value.toArray();
        // A value that is no array counts as refused, as does a single point. The upper limit is
        // tested before memory is reserved for the points.
        if (!value.isArray() || points.size() < 2 || points.size() > 100'000)
            return refuse(QObject::tr("Die Punktliste einer Annotation ist ungültig."));
        const Keys pointKeys{QStringLiteral("x"), QStringLiteral("y")};
        object.points.reserve(points.size());
        for (const QJsonValue& element : points) {
            const QJsonObject point = element.toObject();
            if (!element.isObject() || !checkJsonKeys(point, pointKeys, pointKeys)
                || !isNumberInRange(point.value(pointKeys[0]), -maxDouble, maxDouble)
                || !isNumberInRange(point.value(pointKeys[1]), -maxDouble, maxDouble))
                return refuse(QObject::tr("Ein Linienpunkt ist ungültig."));
            object.points.append(QPointF(point.value(pointKeys[0]).toDouble(), point.value(pointKeys[1]).toDouble()));
        }
    }
    return true;
}

bool DocumentJsonParser::parseTextFields(const QJsonObject& json, Annotation& object)
{
    const auto has = [&](const char* key) { return json.contains(QLatin1String(key)); };
    const auto value = [&](const char* key) { return json.value(QLatin1String(key)); };
    // Text objects must name these four fields. For other kinds they are optional, and a missing
    // one leaves the value of the new Annotation in place.
    if (object.kind == AnnotationText && !(has("text") && has("fontFamily") && has("fontSize") && has("textAlignment")))
        return refuse(QObject::tr("Eine Textannotation ist unvollständig."));
    if (has("text")) {
        if (!isStringLengthInRange(value("text"), 0, 100'000))
            return refuse(QObject::tr("Der Annotationstext ist ungültig oder zu lang."));
        object.text = value("text").toString();
    }
    if (has("fontFamily")) {
        if (!isStringLengthInRange(value("fontFamily"), 0, kMaxFontFamilyLength))
            return refuse(QObject::tr("Die Schriftfamilie ist ungültig."));
        object.fontFamily = value("fontFamily").toString();
    }
    if (has("fontSize")) {
        // Unlike the stroke width, the font size must be greater than 0.
        if (!isPositiveNumberUpTo(value("fontSize"), kMaxFontSize))
            return refuse(QObject::tr("Die Schriftgröße ist ungültig."));
        object.fontSize = value("fontSize").toDouble();
    }
    if (has("textAlignment")) {
        // The four names are those written by textAlignmentName and must match exactly, including
        // case. A value that is not a string reads as empty text and is refused.
        const QString alignment = value("textAlignment").toString();
        if (alignment == QLatin1String("left"))
            object.textAlignment = Qt::AlignLeft;
        else if (alignment == QLatin1String("center"))
            object.textAlignment = Qt::AlignHCenter;
        else if (alignment == QLatin1String("right"))
            object.textAlignment = Qt::AlignRight;
        else if (alignment == QLatin1String("justify"))
            object.textAlignment = Qt::AlignJustify;
        else
            return refuse(QObject::tr("Die Textausrichtung ist ungültig."));
    }
    if (has("lineHeight")) {
        if (!isNumberInRange(value("lineHeight"), kMinLineHeight, kMaxLineHeight))
            return refuse(QObject::tr("Der Zeilenabstand muss zwischen 25 und 400 Prozent liegen."));
        object.lineHeight = value("lineHeight").toDouble();
    }
    // All four flags are checked before the first is read, because toBool() would turn a wrong
    // type into false.
    for (const char* key : {"bold", "italic", "underline", "strikeOut"}) {
        if (!isOptionalBool(json, QLatin1String(key)))
            return refuse(QObject::tr("Die Schriftformatierung ist ungültig."));
    }
    object.bold = value("bold").toBool();
    object.italic = value("italic").toBool();
    object.underline = value("underline").toBool();
    object.strikeOut = value("strikeOut").toBool();

    // Image filter kinds need the block size. On other kinds it is optional but has to be in
    // range, since the writer stores it for all of them.
    if (isImageFilterKind(object.kind) && !has("blockSize"))
        return refuse(QObject::tr("Die Verpixelung enthält keine Blockgröße."));
    if (has("blockSize")) {
        if (!isIntegerInRange(value("blockSize"), kMinBlockSize, kMaxBlockSize))
            return refuse(QObject::tr("Die Pixelblockgröße ist ungültig."));
        object.blockSize = value("blockSize").toInt();
    }
    if (!isOptionalBool(json, QStringLiteral("canvasOverlay")))
        return refuse(QObject::tr("Ungültiger Koordinatenmodus des Bildobjekts."));
    object.canvasOverlay = value("canvasOverlay").toBool();
    // The writer leaves out the number 1 on other kinds but stores it on steps, so a step without
    // a number is incomplete, while elsewhere the initial value stands.
    if (object.kind == AnnotationStep && !has("sequenceValue"))
        return refuse(QObject::tr("Der nummerierte Marker enthält keine Nummer."));
    if (has("sequenceValue")) {
        if (!isIntegerInRange(value("sequenceValue"), 1, kMaxSequenceValue))
            return refuse(QObject::tr("Die Markernummer muss zwischen 1 und 999999 liegen."));
        object.sequenceValue = value("sequenceValue").toInt();
    }
    return true;
}

bool DocumentJsonParser::decodeBaseImage()
{
    // The header is compared first, so a PNG that announces a size other than the canvas is
    // refused before its pixels are decoded. The canvas itself has already passed the pixel limit.
    if (pngHeaderSize(m_basePng) != m_canvas)
        return refuse(QObject::tr("Die tatsächliche Bildgröße stimmt nicht mit dem Projekt überein."));
    QImage image = decodeAnnotationImagePng(m_basePng, maxImageBytes);
    if (image.isNull() || image.size() != m_canvas)
        return refuse(QObject::tr("Das Basisbild ist beschädigt oder überschreitet das Speicherbudget."));
    // This only tags the image and converts no pixels. An image from any other colour space stays
    // untagged and is written as "unknown" again.
    if (m_sRgb)
        image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    m_state.baseImage = image;
    return true;
}

// Stored bounds of dimension objects are not trusted: the drawing decides them.
bool DocumentJsonParser::recomputeDimensionBounds()
{
    // Notes whether any bounds moved, because the earlier validation saw only the stored ones.
    bool changed = false;
    for (Annotation& object : m_state.annotations) {
        if (object.kind != AnnotationDimension)
            continue;
        const QRectF bounds = dimensionOutline(object).boundingRect();
        // QPointF and QSizeF compare fuzzily.
        changed = changed || bounds.topLeft() != object.bounds.topLeft() || bounds.size() != object.bounds.size();
        // Assigned even when the fuzzy comparison finds no difference, so the computed bounds
        // always win and mere rounding does not cause a second validation.
        object.bounds = bounds;
    }
    // If nothing moved, the earlier validation still holds. Otherwise the new bounds could break a
    // rule that the stored ones met, so the whole state is checked again.
    return !changed || validateDocumentState(m_state, m_error);
}

} // namespace

std::optional<DocumentState> parseDocumentJson(const QByteArray& json, const QByteArray& basePng,
    const QByteArray& backgroundPng, const QMap<QString, QByteArray>& objectPngs, QString* error)
{
    // Clears a message left by an earlier call, so that text found there afterwards belongs to
    // this one. Each call gets its own parser, which lives only for the statement below.
    clearError(error);
    return DocumentJsonParser(basePng, backgroundPng, objectPngs, error).parse(json);
}

} // namespace orvanthelix
