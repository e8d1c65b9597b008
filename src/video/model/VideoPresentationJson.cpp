/*
 * Converts a video presentation to a versioned JSON object and back. The writer starts at version
 * 3 and goes higher only as far as effects, colours, visibility flags or a webcam border require,
 * while the reader takes versions 1 to 7 and demands the member set that belongs to the stated
 * version. Reading builds a local presentation from helpers that report a fault by nullopt or
 * false, then has VideoPresentation::validate judge the whole before the caller's value is
 * replaced. A new member therefore touches the writer, the key lists, memberCount and the version
 * steps together.
 */
#include "video/model/VideoPresentationJson.h"

#include "document/BackgroundValidation.h"
#include "document/ImageBudget.h"
#include "document/PngCodec.h"
#include "document/ProjectJson.h"
#include "foundation/ErrorText.h"
#include "video/model/VideoTime.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonValue>
#include <QSet>

#include <array>
#include <limits>
#include <optional>

namespace orvanthelix {
namespace {

constexpr int kMinVersion = 1;
// The highest version the writer produces; the reader refuses anything above it rather than
// dropping members it does not know.
constexpr int kMaxVersion = 7;
// The Base64 text of a PNG of kMaxBackgroundPngBytes.
constexpr qsizetype kMaxBackgroundBase64Length = 2'796'204;
constexpr qsizetype kMaxLanes = 1024;
constexpr qsizetype kMaxLaneItems = 1024;
constexpr qsizetype kMaxLaneIdLength = 128;
// Counted over all lanes of one list together, so it takes effect long before 1024 lanes of 1024
// items could be filled.
constexpr qsizetype kMaxLaneIds = 4096;
// "#" and eight hexadecimal digits, alpha first.
constexpr qsizetype kArgbTextLength = 9;

const QLatin1String kVersionKey("version");
const QLatin1String kBackgroundKey("background");
const QLatin1String kZoomsKey("zooms");
const QLatin1String kCursorScaleKey("cursorScale");
const QLatin1String kCursorVisibleKey("cursorVisible");
const QLatin1String kWebcamKey("webcam");
const QLatin1String kCursorEffectsKey("cursorEffects");
const QLatin1String kClicksVisibleKey("clicksVisible");
const QLatin1String kShortcutsVisibleKey("shortcutsVisible");
const QLatin1String kOverlayLanesKey("overlayLanes");
const QLatin1String kZoomLanesKey("zoomLanes");

const QLatin1String kShapeKey("shape");
const QLatin1String kFillKey("fill");
const QLatin1String kOutlineKey("outline");

// The position of a name is its VideoCursorShape value, for example "hand" at 2 for
// CursorShapeHand. Reordering the table would change the meaning of stored files; kClickStyleNames
// depends on VideoClickStyle in the same way.
const std::array<QLatin1String, 5> kCursorShapeNames{
    QLatin1String("standard"), QLatin1String("dark-arrow"), QLatin1String("hand"), QLatin1String("crosshair"),
    QLatin1String("touch-dot")};
const std::array<QLatin1String, 4> kClickStyleNames{
    QLatin1String("ring"), QLatin1String("double-ring"), QLatin1String("filled-dot"), QLatin1String("hidden")};
const QLatin1String kSourceSpaceName("source");
const QLatin1String kCanvasSpaceName("canvas");

QString damagedMessage()
{
    return QCoreApplication::translate("VideoPresentation", "Ungültige gespeicherte Videodarstellung.");
}

QStringList keyList(std::initializer_list<const char*> keys)
{
    QStringList list;
    for (const char* key : keys)
        list.append(QLatin1String(key));
    return list;
}

// Exactly these keys, no other.
bool hasExactKeys(const QJsonObject& object, const QStringList& keys)
{
    return object.size() == keys.size() && checkJsonKeys(object, keys, keys);
}

template <std::size_t N>
std::optional<int> indexOfName(const std::array<QLatin1String, N>& names, const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    for (std::size_t i = 0; i < N; ++i) {
        if (text == names[i])
            return int(i);
    }
    return std::nullopt;
}

// Alpha comes first, so the touch dot's white with alpha 210 is written as "#d2ffffff".
QString argbText(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

// A colour text that QColor accepts, of any of its forms.
std::optional<QColor> colorFromJson(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QColor color = QColor::fromString(value.toString());
    return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
}

// "#" followed by eight digits: the only form the newer members allow.
std::optional<QColor> argbColorFromJson(const QJsonValue& value)
{
    // A value that is not a string yields an empty text here. Length and "#" together shut out
    // colour names and the shorter "#rrggbb" form, which colorFromJson alone would let through.
    const QString text = value.toString();
    if (!value.isString() || text.size() != kArgbTextLength || !text.startsWith(QLatin1Char('#')))
        return std::nullopt;
    return colorFromJson(value);
}

// The range is tested before the cast, because converting a double that does not fit an int is
// undefined behaviour.
std::optional<int> intFromJson(const QJsonValue& value, int low, int high)
{
    return isIntegerInRange(value, low, high) ? std::optional<int>(int(value.toDouble())) : std::nullopt;
}

// Integer members whose range the background validation owns; the reader
// only makes sure they fit an int.
std::optional<int> styleIntFromJson(const QJsonValue& value)
{
    return intFromJson(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// An array of exactly two style integers.
std::optional<std::pair<int, int>> intPairFromJson(const QJsonValue& value)
{
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != 2)
        return std::nullopt;
    const auto first = styleIntFromJson(array[0]);
    const auto second = styleIntFromJson(array[1]);
    if (!first || !second)
        return std::nullopt;
    return std::pair(*first, *second);
}

// An empty object signals that the picture could not be encoded within the limit. It cannot be
// mistaken for a result, since a written background has 13 members even without a picture, whose
// "imagePng" is then an empty text.
QJsonObject videoBackgroundToJson(const BackgroundStyle& style)
{
    QByteArray png;
    if (!encodeBackgroundPng(style.image, png))
        return {};
    // A size with a negative side means a free aspect ratio and is stored as [-1, -1], which the
    // reader turns back into an invalid QSize.
    const bool freeAspect = !style.aspectRatio.isValid();
    return QJsonObject{
        {QLatin1String("enabled"), style.enabled},
        {QLatin1String("kind"), backgroundKindName(style.kind)},
        {QLatin1String("color"), argbText(style.color)},
        {QLatin1String("color2"), argbText(style.color2)},
        {QLatin1String("color3"), argbText(style.color3)},
        {QLatin1String("padding"), style.padding},
        {QLatin1String("inset"), style.inset},
        {QLatin1String("shadow"), style.shadow},
        {QLatin1String("radius"), style.radius},
        {QLatin1String("alignment"), style.alignment},
        {QLatin1String("offset"), QJsonArray{style.offsetX, style.offsetY}},
        {QLatin1String("aspectRatio"),
            freeAspect ? QJsonArray{-1, -1} : QJsonArray{style.aspectRatio.width(), style.aspectRatio.height()}},
        {QLatin1String("imagePng"), QString::fromLatin1(png.toBase64())},
    };
}

// The picture is checked for the size its header announces before a single
// pixel is decoded.
std::optional<QImage> backgroundImageFromJson(const QJsonValue& value)
{
    const QString text = value.toString();
    // No picture is a valid result: an optional holding a null image, as opposed to nullopt for a
    // damaged one.
    if (text.isEmpty())
        return QImage();
    if (text.size() > kMaxBackgroundBase64Length)
        return std::nullopt;
    // Without the abort flag Qt skips characters that are not Base64, and a damaged text would
    // decode to other bytes instead of being refused.
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // The text limit alone is not exact: 2,796,204 characters without padding decode to 2,097,153
    // bytes, one more than allowed, so the decoded size is tested again.
    if (!decoded || decoded.decoded.size() > kMaxBackgroundPngBytes
        || !isValidVideoSize(pngHeaderSize(decoded.decoded)))
        return std::nullopt;
    QImage image = decodeAnnotationImagePng(decoded.decoded, maxImageBytes);
    if (image.isNull())
        return std::nullopt;
    return image;
}

// Fills a local style and assigns out only at the end, so a refusal leaves out untouched. "offset"
// is the one optional member; without it the offsets keep the defaults of BackgroundStyle.
bool videoBackgroundFromJson(const QJsonObject& object, BackgroundStyle& out)
{
    static const QStringList required = keyList({"enabled", "kind", "color", "color2", "color3", "padding",
        "inset", "shadow", "radius", "alignment", "aspectRatio", "imagePng"});
    static const QStringList allowed = required + keyList({"offset"});
    if (!checkJsonKeys(object, allowed, required))
        return false;
    const QJsonValue enabled = object.value(QLatin1String("enabled"));
    const QJsonValue imagePng = object.value(QLatin1String("imagePng"));
    // The type of "imagePng" has to be settled here, because toString() gives an empty text for a
    // number or null and backgroundImageFromJson would read that as a background without a
    // picture.
    if (!enabled.isBool() || !object.value(QLatin1String("kind")).isString() || !imagePng.isString()
        || !object.value(QLatin1String("aspectRatio")).isArray())
        return false;

    // Every range below is the background validation's, checked at the end.
    BackgroundStyle style;
    style.enabled = enabled.toBool();
    if (object.contains(QLatin1String("offset"))) {
        const auto offset = intPairFromJson(object.value(QLatin1String("offset")));
        if (!offset)
            return false;
        style.offsetX = offset->first;
        style.offsetY = offset->second;
    }
    const auto kind = backgroundKindFromName(object.value(QLatin1String("kind")).toString());
    const auto color = colorFromJson(object.value(QLatin1String("color")));
    const auto color2 = colorFromJson(object.value(QLatin1String("color2")));
    const auto color3 = colorFromJson(object.value(QLatin1String("color3")));
    const auto padding = styleIntFromJson(object.value(QLatin1String("padding")));
    const auto inset = styleIntFromJson(object.value(QLatin1String("inset")));
    const auto radius = styleIntFromJson(object.value(QLatin1String("radius")));
    const auto shadow = styleIntFromJson(object.value(QLatin1String("shadow")));
    const auto alignment = styleIntFromJson(object.value(QLatin1String("alignment")));
    const auto aspect = intPairFromJson(object.value(QLatin1String("aspectRatio")));
    if (!kind || !color || !color2 || !color3 || !padding || !inset || !radius || !shadow || !alignment || !aspect)
        return false;
    style.kind = *kind;
    style.color = *color;
    style.color2 = *color2;
    style.color3 = *color3;
    style.padding = *padding;
    style.inset = *inset;
    style.radius = *radius;
    style.shadow = *shadow;
    style.alignment = *alignment;
    style.aspectRatio = QSize(aspect->first, aspect->second);

    // Decoding comes after the cheap members, so an object with a bad colour or number is refused
    // without the cost of a picture.
    const auto image = backgroundImageFromJson(imagePng);
    if (!image)
        return false;
    style.image = *image;
    if (!validateBackgroundStyle(style))
        return false;
    out = style;
    return true;
}

QJsonArray normalizedRectToJson(const QRectF& rect)
{
    return QJsonArray{rect.x(), rect.y(), rect.width(), rect.height()};
}

// Each number is tested alone first, then the rectangle as a whole: [0.75, 0.75, 0.5, 0.25] passes
// the first test but is refused by isNormalizedRect, as its right edge lies at 1.25. The upper
// bound of the first test matches the tolerance of the second.
std::optional<QRectF> normalizedRectFromJson(const QJsonValue& value)
{
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != 4)
        return std::nullopt;
    for (const QJsonValue& number : array) {
        if (!isNumberInRange(number, 0, 1.000000001))
            return std::nullopt;
    }
    const QRectF rect(array[0].toDouble(), array[1].toDouble(), array[2].toDouble(), array[3].toDouble());
    return isNormalizedRect(rect) ? std::optional<QRectF>(rect) : std::nullopt;
}

// Expects a style that passed validate(): an unknown shape would be written as an empty name, and
// a bounds space other than canvas becomes "source".
QJsonObject webcamStyleToJson(const VideoWebcamStyle& style)
{
    QJsonObject object{
        {QLatin1String("bounds"), normalizedRectToJson(style.bounds)},
        {QLatin1String("crop"), normalizedRectToJson(style.crop)},
        {kShapeKey, webcamShapeName(style.shape)},
        {QLatin1String("visible"), style.visible},
        {QLatin1String("fullscreen"), style.fullscreen},
        {QLatin1String("boundsSpace"), style.boundsSpace == WebcamBoundsCanvas ? kCanvasSpaceName : kSourceSpaceName},
    };
    // The two border members go in only under the condition that makes videoPresentationToJson
    // choose version 7; in a lower version the reader's exact key test would refuse them.
    if (style.hasBorder()) {
        object.insert(QLatin1String("borderWidth"), style.borderWidth);
        object.insert(QLatin1String("borderColor"), argbText(style.borderColor));
    }
    return object;
}

bool webcamStyleFromJson(const QJsonObject& object, VideoWebcamStyle& out, int version)
{
    static const QStringList version2Keys = keyList({"bounds", "crop", "shape", "visible", "fullscreen"});
    static const QStringList version3Keys = version2Keys + keyList({"boundsSpace"});
    static const QStringList version7Keys = version3Keys + keyList({"borderWidth", "borderColor"});
    // The key set grows with the version: five keys in version 2, six from 3 to 6, eight in 7. A
    // key that came later is refused in an older version just like an unknown one.
    const QStringList& keys = version < 3 ? version2Keys : version < 7 ? version3Keys : version7Keys;
    const QJsonValue visible = object.value(QLatin1String("visible"));
    const QJsonValue fullscreen = object.value(QLatin1String("fullscreen"));
    if (!hasExactKeys(object, keys) || !object.value(kShapeKey).isString() || !visible.isBool()
        || !fullscreen.isBool())
        return false;

    VideoWebcamStyle style;
    const auto bounds = normalizedRectFromJson(object.value(QLatin1String("bounds")));
    const auto crop = normalizedRectFromJson(object.value(QLatin1String("crop")));
    if (!bounds || !crop)
        return false;
    style.bounds = *bounds;
    style.crop = *crop;
    const QString shape = object.value(kShapeKey).toString();
    // -1 marks a name not found. The loop asks webcamShapeName for each candidate, so writer and
    // reader share a single list of names.
    style.shape = -1;
    for (int candidate = WebcamRectangle; candidate <= WebcamCircle; ++candidate) {
        if (shape == webcamShapeName(candidate))
            style.shape = candidate;
    }
    if (style.shape < 0)
        return false;
    style.visible = visible.toBool();
    style.fullscreen = fullscreen.toBool();
    // Version 2 has no bounds space; its bounds keep the default and count as fractions of the
    // recorded frame.
    if (version >= 3) {
        const QJsonValue space = object.value(QLatin1String("boundsSpace"));
        if (space == QJsonValue(kCanvasSpaceName))
            style.boundsSpace = WebcamBoundsCanvas;
        else if (space != QJsonValue(kSourceSpaceName))
            return false;
    }
    if (version >= 7) {
        const auto width = intFromJson(object.value(QLatin1String("borderWidth")), 0, kMaxWebcamBorderWidth);
        const auto color = argbColorFromJson(object.value(QLatin1String("borderColor")));
        if (!width || !color)
            return false;
        style.borderWidth = *width;
        style.borderColor = *color;
    }
    out = style;
    return true;
}

QJsonValue optionalColorToJson(const QColor& color)
{
    return color.isValid() ? QJsonValue(argbText(color)) : QJsonValue(QJsonValue::Null);
}

QJsonObject effectColorsToJson(const VideoEffectColors& colors)
{
    return {{kFillKey, optionalColorToJson(colors.fill)}, {kOutlineKey, optionalColorToJson(colors.outline)}};
}

// JSON null stands for the default colour (an invalid QColor).
std::optional<QColor> optionalColorFromJson(const QJsonValue& value)
{
    // The result has three cases: a colour, an invalid QColor for null, and nullopt for a text
    // that is not a full ARGB colour. Callers must test the optional, not the colour in it.
    if (value.isNull())
        return QColor();
    return argbColorFromJson(value);
}

std::optional<VideoEffectColors> effectColorsFromJson(const QJsonValue& value)
{
    static const QStringList keys{kFillKey, kOutlineKey};
    const QJsonObject object = value.toObject();
    if (!value.isObject() || !hasExactKeys(object, keys))
        return std::nullopt;
    const auto fill = optionalColorFromJson(object.value(kFillKey));
    const auto outline = optionalColorFromJson(object.value(kOutlineKey));
    if (!fill || !outline)
        return std::nullopt;
    return VideoEffectColors{*fill, *outline};
}

// withColors is true from version 5 on. Version 4 stores just shape, click style and scale, and
// its colours stay invalid, which selects the defaults.
bool cursorEffectsFromJson(const QJsonObject& object, VideoCursorEffects& out, bool withColors)
{
    static const QStringList plainKeys = keyList({"shape", "clickStyle", "clickScale"});
    static const QStringList colorKeys = plainKeys + keyList({"cursorColors", "clickColors"});
    if (!hasExactKeys(object, withColors ? colorKeys : plainKeys))
        return false;
    const auto shape = indexOfName(kCursorShapeNames, object.value(kShapeKey));
    const auto clickStyle = indexOfName(kClickStyleNames, object.value(QLatin1String("clickStyle")));
    const QJsonValue clickScale = object.value(QLatin1String("clickScale"));
    if (!shape || !clickStyle || !isNumberInRange(clickScale, kMinEffectScale, kMaxEffectScale))
        return false;
    VideoCursorEffects effects;
    effects.shape = *shape;
    effects.clickStyle = *clickStyle;
    effects.clickScale = clickScale.toDouble();
    if (withColors) {
        const auto cursorColors = effectColorsFromJson(object.value(QLatin1String("cursorColors")));
        const auto clickColors = effectColorsFromJson(object.value(QLatin1String("clickColors")));
        if (!cursorColors || !clickColors)
            return false;
        effects.cursorColors = *cursorColors;
        effects.clickColors = *clickColors;
    }
    out = effects;
    return true;
}

// The effects must be valid, because the enum values index the name tables directly and at()
// throws std::out_of_range for a value outside them. videoPresentationToJson checks this before it
// calls.
QJsonObject cursorEffectsToJson(const VideoCursorEffects& effects, bool withColors)
{
    QJsonObject object{
        {kShapeKey, kCursorShapeNames.at(effects.shape)},
        {QLatin1String("clickStyle"), kClickStyleNames.at(effects.clickStyle)},
        {QLatin1String("clickScale"), effects.clickScale},
    };
    if (withColors) {
        object.insert(QLatin1String("cursorColors"), effectColorsToJson(effects.cursorColors));
        object.insert(QLatin1String("clickColors"), effectColorsToJson(effects.clickColors));
    }
    return object;
}

// Default means not set, that is, both colours invalid. A colour set explicitly to the value the
// default would give still counts as a choice and is stored.
bool hasDefaultColors(const VideoCursorEffects& effects)
{
    return effects.cursorColors == VideoEffectColors() && effects.clickColors == VideoEffectColors();
}

QJsonArray laneListsToJson(const QList<QStringList>& lanes)
{
    QJsonArray array;
    for (const QStringList& lane : lanes)
        array.append(QJsonArray::fromStringList(lane));
    return array;
}

// A missing key is no error and leaves lists as it is. An empty lane is kept as an empty array, so
// the lane count survives writing and reading.
bool laneListsFromJson(const QJsonObject& object, QLatin1String key, QList<QStringList>& lists)
{
    if (!object.contains(key))
        return true;
    const QJsonValue value = object.value(key);
    const QJsonArray lanes = value.toArray();
    if (!value.isArray() || lanes.size() > kMaxLanes)
        return false;
    QList<QStringList> read;
    // Shared by all lanes of this list, so an id may stand in one lane only. Overlay and zoom
    // lanes are read by separate calls and do not exclude each other's ids.
    QSet<QString> ids;
    for (const QJsonValue& laneValue : lanes) {
        const QJsonArray items = laneValue.toArray();
        if (!laneValue.isArray() || items.size() > kMaxLaneItems)
            return false;
        QStringList lane;
        for (const QJsonValue& item : items) {
            const QString id = item.toString();
            // An item that is not a string arrives as an empty id and is refused here. The count
            // is tested before the insertion, so the 4096th id is accepted and the 4097th refused.
            if (id.isEmpty() || id.size() > kMaxLaneIdLength || ids.contains(id) || ids.size() >= kMaxLaneIds)
                return false;
            ids.insert(id);
            lane.append(id);
        }
        read.append(lane);
    }
    lists = std::move(read);
    return true;
}

QJsonObject zoomToJson(const VideoZoom& zoom)
{
    return QJsonObject{
        {QLatin1String("id"), zoom.id},
        {QLatin1String("inMs"), zoom.inMs},
        {QLatin1String("outMs"), zoom.outMs},
        {QLatin1String("transitionMs"), zoom.transitionMs},
        {QLatin1String("scale"), zoom.scale},
        {QLatin1String("center"), QJsonArray{zoom.center.x(), zoom.center.y()}},
        {QLatin1String("followCursor"), zoom.followCursor},
    };
}

std::optional<qint64> timeFromJson(const QJsonValue& value, qint64 high)
{
    return isIntegerInRange(value, 0, double(high)) ? std::optional<qint64>(qint64(value.toDouble())) : std::nullopt;
}

// Checks types and single ranges only. Whether the section starts before it ends, overlaps another
// or has an empty, overlong or repeated id is left to VideoPresentation::validate, which sees all
// sections and reports these faults with its own message.
std::optional<VideoZoom> zoomFromJson(const QJsonValue& value, qint64 durationMs)
{
    static const QStringList keys =
        keyList({"id", "inMs", "outMs", "transitionMs", "scale", "center", "followCursor"});
    const QJsonObject object = value.toObject();
    if (!value.isObject() || !hasExactKeys(object, keys))
        return std::nullopt;
    const QJsonValue id = object.value(QLatin1String("id"));
    const auto inMs = timeFromJson(object.value(QLatin1String("inMs")), durationMs);
    const auto outMs = timeFromJson(object.value(QLatin1String("outMs")), durationMs);
    const auto transitionMs = timeFromJson(object.value(QLatin1String("transitionMs")), kMaxVideoTimeMs);
    const QJsonValue scale = object.value(QLatin1String("scale"));
    // A "center" that is not an array becomes an empty one and fails the size test below, which
    // has to stand before the access to its two elements.
    const QJsonArray center = object.value(QLatin1String("center")).toArray();
    const QJsonValue followCursor = object.value(QLatin1String("followCursor"));
    if (!id.isString() || !inMs || !outMs || !transitionMs || !isNumberInRange(scale, kMinZoomScale, kMaxZoomScale)
        || center.size() != 2 || !isNumberInRange(center[0], 0, 1) || !isNumberInRange(center[1], 0, 1)
        || !followCursor.isBool())
        return std::nullopt;
    VideoZoom zoom;
    zoom.id = id.toString();
    zoom.inMs = *inMs;
    zoom.outMs = *outMs;
    zoom.transitionMs = *transitionMs;
    zoom.scale = scale.toDouble();
    zoom.center = QPointF(center[0].toDouble(), center[1].toDouble());
    zoom.followCursor = followCursor.toBool();
    return zoom;
}

// Members of the top-level object per version, lanes not counted.
int memberCount(int version)
{
    // Version 1 has version, background, zooms, cursorScale and cursorVisible. Version 2 adds
    // webcam, version 4 cursorEffects and version 6 the two visibility flags, which gives 5, 6, 7
    // and 9. Versions 3, 5 and 7 change only the contents of nested objects.
    return version == 1 ? 5 : version <= 3 ? 6 : version <= 5 ? 7 : 9;
}

} // namespace

// Returns an empty object when the background cannot be encoded or the webcam style or cursor
// effects are invalid. The zoom rules need a duration, which is not known here, and belong to
// VideoPresentation::validate.
QJsonObject videoPresentationToJson(const VideoPresentation& presentation)
{
    const QJsonObject background = videoBackgroundToJson(presentation.background);
    if (background.isEmpty() || !presentation.webcam.validate() || !presentation.cursorEffects.isValid())
        return {};
    QJsonArray zooms;
    for (const VideoZoom& zoom : presentation.zooms)
        zooms.append(zoomToJson(zoom));

    // Version 3 is the lowest written, since the webcam style includes its bounds space in every
    // case.
    QJsonObject object{
        {kVersionKey, 3},
        {kBackgroundKey, background},
        {kZoomsKey, zooms},
        {kCursorScaleKey, presentation.cursorScale},
        {kCursorVisibleKey, presentation.cursorVisible},
        {kWebcamKey, webcamStyleToJson(presentation.webcam)},
    };
    // Each feature raises the version to the first one that holds it.
    const VideoCursorEffects& effects = presentation.cursorEffects;
    const bool border = presentation.webcam.hasBorder();
    // A border needs version 7, and version 7 requires everything version 6 has. The flags, and
    // with them the cursor effects, are therefore written even when they hold their defaults.
    const bool needsFlags = border || !presentation.clicksVisible || !presentation.shortcutsVisible;
    const bool defaultEffects = effects.shape == CursorShapeStandard && effects.clickStyle == ClickRing
        && effects.clickScale == 1.0 && hasDefaultColors(effects);
    // A dark arrow without colours gives version 4, the same arrow with a fill colour version 5.
    // Insert replaces the version set above, so the steps must run from the lowest to the highest.
    if (!defaultEffects || needsFlags) {
        const bool withColors = needsFlags || !hasDefaultColors(effects);
        object.insert(kCursorEffectsKey, cursorEffectsToJson(effects, withColors));
        object.insert(kVersionKey, withColors ? 5 : 4);
    }
    // Hidden clicks without a border give version 6, any border gives 7. The effects were already
    // written with colours, as needsFlags forces withColors, and unset colours appear as null.
    if (needsFlags) {
        object.insert(kVersionKey, border ? 7 : 6);
        object.insert(kClicksVisibleKey, presentation.clicksVisible);
        object.insert(kShortcutsVisibleKey, presentation.shortcutsVisible);
    }
    // Lanes do not affect the version. An empty list is left out, and the reader takes a missing
    // key as an empty list.
    if (!presentation.overlayLanes.isEmpty())
        object.insert(kOverlayLanesKey, laneListsToJson(presentation.overlayLanes));
    if (!presentation.zoomLanes.isEmpty())
        object.insert(kZoomLanesKey, laneListsToJson(presentation.zoomLanes));
    return object;
}

// Faults in the structure share one message, while a broken rule of the presentation carries the
// validation's own. That validation encodes the decoded background once more, so a picture must
// also fit the limit as this program writes it, and its PNG is then ready in the thread's cache.
bool videoPresentationFromJson(const QJsonObject& object, qint64 durationMs, VideoPresentation* out, QString* error)
{
    clearError(error);
    const auto refuse = [error] { return fail(error, damagedMessage()); };
    if (!out)
        return refuse();
    const auto version = intFromJson(object.value(kVersionKey), kMinVersion, kMaxVersion);
    const QJsonValue cursorScale = object.value(kCursorScaleKey);
    const QJsonValue cursorVisible = object.value(kCursorVisibleKey);
    if (!version || !object.value(kBackgroundKey).isObject() || !object.value(kZoomsKey).isArray()
        || !isNumberInRange(cursorScale, kMinEffectScale, kMaxEffectScale) || !cursorVisible.isBool())
        return refuse();
    const qsizetype lanes = (object.contains(kZoomLanesKey) ? 1 : 0) + (object.contains(kOverlayLanesKey) ? 1 : 0);
    // The count catches unknown members: with each expected key proven by its own type test, an
    // equal count leaves no room for another. A version 3 object with both lane lists has 8
    // members, and 8 - 2 = 6 matches.
    if (object.size() - lanes != memberCount(*version))
        return refuse();
    if ((*version >= 2 && !object.value(kWebcamKey).isObject())
        || (*version >= 4 && !object.value(kCursorEffectsKey).isObject()))
        return refuse();

    // Starts with the defaults, which stand for whatever an older version does not store: version
    // 1 keeps the default webcam style, versions below 4 the default effects, and versions below 6
    // show clicks and shortcuts.
    VideoPresentation presentation;
    if (!laneListsFromJson(object, kOverlayLanesKey, presentation.overlayLanes)
        || !laneListsFromJson(object, kZoomLanesKey, presentation.zoomLanes)
        || !videoBackgroundFromJson(object.value(kBackgroundKey).toObject(), presentation.background))
        return refuse();
    if (*version >= 2 && !webcamStyleFromJson(object.value(kWebcamKey).toObject(), presentation.webcam, *version))
        return refuse();
    if (*version >= 4
        && !cursorEffectsFromJson(object.value(kCursorEffectsKey).toObject(), presentation.cursorEffects, *version > 4))
        return refuse();
    if (*version >= 6) {
        const QJsonValue clicks = object.value(kClicksVisibleKey);
        const QJsonValue shortcuts = object.value(kShortcutsVisibleKey);
        if (!clicks.isBool() || !shortcuts.isBool())
            return refuse();
        presentation.clicksVisible = clicks.toBool();
        presentation.shortcutsVisible = shortcuts.toBool();
    }
    presentation.cursorScale = cursorScale.toDouble();
    presentation.cursorVisible = cursorVisible.toBool();

    const QJsonArray zooms = object.value(kZoomsKey).toArray();
    // Tested before the loop, so that an overlong array is refused without reading its sections.
    if (zooms.size() > kMaxZoomSections)
        return refuse();
    for (const QJsonValue& value : zooms) {
        const auto zoom = zoomFromJson(value, durationMs);
        if (!zoom)
            return refuse();
        // The stored order is kept even if it is not chronological; the overlap test sorts a copy.
        presentation.zooms.append(*zoom);
    }
    // A broken rule of the presentation keeps the validation's own message.
    if (!presentation.validate(durationMs, error))
        return false;
    *out = std::move(presentation);
    return true;
}

} // namespace orvanthelix
