/*
 * Translates between typed tool styles and the text and numbers kept in QSettings, which is the
 * one place this state lives. Reading goes from the specific to the general: the tool's own key,
 * for some values an older global key, then a constant. Writing runs the other way: storeToolStyle
 * chooses the tools, writeToolStyle handles one of them, and storedForm turns the property into
 * the key and form that the readers look up. Key names therefore occur both in storedForm and in
 * the readers and have to change together.
 */
#include "mainwindow/ToolStyleSettings.h"

#include "app/SettingsKeys.h"
#include "document/DocumentEnums.h"
#include "editor/EditorView.h"
#include "mainwindow/EditorTools.h"

#include <QSettings>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvanthelix {
namespace {

// Read only as fallbacks of the per-tool keys; nothing writes them any more.
constexpr QLatin1StringView legacyStroke{"preferences/stroke"};
constexpr QLatin1StringView legacyFill{"preferences/fill"};
constexpr QLatin1StringView legacyFontSize{"preferences/fontSize"};
constexpr QLatin1StringView legacyLineHeight{"preferences/textLineHeight"};
constexpr QLatin1StringView legacyTextAlignment{"preferences/textAlignment"};
constexpr QLatin1StringView legacyFontFamily{"preferences/fontFamily"};
constexpr QLatin1StringView legacyColorTarget{"preferences/colorTarget"};

constexpr int kDefaultBlockSize = 12;
constexpr double kDefaultStepDiameter = 48;
constexpr double kVisibleOutlineWidth = 3;
// Counted in UTF-16 units, as QString::size() does: 200 passes, 201 does not.
constexpr qsizetype kMaximumFontFamilyLength = 200;
const QString kFallbackFontFamily = QStringLiteral("Sans Serif");
// Equal to the initial stroke of ToolStyle. It is also the step tool's default fill, so a change
// here recolours new steps as well.
const QColor kDefaultStroke(0xdc, 0x35, 0x45);

// A missing key gives an empty string, which parses to an invalid colour just as damaged text
// does, so both end in the fallback.
QColor readColor(const QSettings& settings, QAnyStringView key, const QColor& fallback)
{
    const QColor color = QColor::fromString(settings.value(key).toString());
    return color.isValid() ? color : fallback;
}

// The tool's own stroke colour, else the older global one, else the red default.
QColor readStroke(const QSettings& settings, int tool)
{
    return readColor(settings, toolSettingKey(tool, QStringLiteral("stroke")),
        readColor(settings, legacyStroke, kDefaultStroke));
}

// Works on its own copy, so the caller's colour keeps its alpha.
QColor opaque(QColor color)
{
    color.setAlpha(255);
    return color;
}

// Accepts exactly one of four horizontal flags. A combination such as AlignLeft | AlignVCenter (1
// | 128 = 129) is refused, and readToolStyle then takes left.
bool isTextAlignment(int alignment)
{
    return alignment == Qt::AlignLeft || alignment == Qt::AlignRight || alignment == Qt::AlignHCenter
        || alignment == Qt::AlignJustify;
}

// Trimming serves the emptiness test alone; an accepted name is used with its spaces as stored.
bool usableFontFamily(const QString& family)
{
    return !family.trimmed().isEmpty() && family.size() <= kMaximumFontFamilyLength && !family.contains(QChar(0));
}

// The stored key and value of one change for one tool.
std::pair<QString, QVariant> storedForm(int tool, const StyleChange& change)
{
    // A property without a branch below keeps its own name as key and its value as it is, for
    // example "strokeWidth".
    const QString& property = change.property;
    QString key = property;
    QVariant value = change.value;
    // readToolStyle takes the highlight's one colour from "color" and uses it for stroke and fill
    // alike, so a stroke change has to land there.
    if (property == QLatin1StringView("stroke") && tool == EditorView::Highlight) {
        key = QStringLiteral("color");
    } else if (property == QLatin1StringView("spotlightOpacity")) {
        key = QStringLiteral("opacity");
    } else if (property == QLatin1StringView("shapeAppearance")) {
        // Shares the key "appearance" with stepAppearance below. The two do not collide as long as
        // each goes to its own tool, because the tool's name is part of the full key.
        key = QStringLiteral("appearance");
        // readShapeAppearance looks the value up by name, so the enum number is replaced by its
        // name.
        value = shapeAppearanceName(value.toInt());
    } else if (property == QLatin1StringView("stepAppearance")) {
        key = QStringLiteral("appearance");
        value = stepAppearanceName(value.toInt());
    } else if (property == QLatin1StringView("stepDiameter")) {
        key = QStringLiteral("diameter");
    } else if (property == QLatin1StringView("arrowHeadStyle")) {
        key = QStringLiteral("headStyle");
        value = arrowHeadStyleName(value.toInt());
    } else if (property == QLatin1StringView("dimensionStyle")) {
        key = QStringLiteral("style");
        value = value.toInt() == DimensionMechanical ? QStringLiteral("mechanical") : QStringLiteral("architectural");
    } else if (property == QLatin1StringView("dimensionShortWitnessLines")) {
        key = QStringLiteral("shortWitnessLines");
    }
    // Colours become #AARRGGBB text for readColor; the opaque default stroke turns into
    // "#ffdc3545". HexArgb keeps the alpha, which a plain name() would drop. A value of another
    // type passes unchanged.
    if (value.metaType() == QMetaType::fromType<QColor>())
        value = value.value<QColor>().name(QColor::HexArgb);
    return {key, value};
}

} // namespace

QString toolSettingKey(int tool, const QString& key)
{
    return QStringLiteral("preferences/tools/%1/%2").arg(toolSettingsName(tool), key);
}

ToolStyle readToolStyle(const QSettings& settings, int tool)
{
    const auto key = [tool](const char* name) { return toolSettingKey(tool, QLatin1StringView(name)); };
    ToolStyle style;

    const double base = readBaseStrokeWidth(settings);
    // Defaults for a tool without a usable width of its own: a base of 3 gives the highlight 20, a
    // base of 30 gives it 30, and a dimension gets 1 whatever the base is.
    double widthDefault = base;
    if (tool == EditorView::Highlight)
        widthDefault = std::max(base, 20.0);
    else if (tool == EditorView::Dimension)
        widthDefault = 1;
    style.strokeWidth = readDoubleSetting(settings, key("strokeWidth"), widthDefault, 0, kMaxStrokeWidth);

    double opacityDefault = 1;
    if (tool == EditorView::Highlight)
        opacityDefault = 0.3;
    else if (tool == EditorView::Spotlight)
        opacityDefault = 0.55;
    // The spotlight's strength comes from this key too, because storedForm files
    // "spotlightOpacity" under "opacity".
    style.opacity = readDoubleSetting(settings, key("opacity"), opacityDefault, 0, 1);

    // Starting values for the tools the switch does not name; its cases replace what differs for
    // theirs.
    style.stroke = readStroke(settings, tool);
    style.fill = readColor(settings, legacyFill, QColor(Qt::transparent));
    switch (tool) {
    case EditorView::Rectangle:
    case EditorView::Ellipse: {
        const int appearance = readShapeAppearance(settings, tool);
        // With an explicit appearance a missing fill shows as the opaque stroke colour, the same
        // rule by which prepareShapeAppearance stores one. An automatic shape stays unfilled, and
        // the older global fill is not consulted for either tool.
        style.fill = readColor(settings, key("fill"),
            appearance != ShapeAutomatic ? opaque(style.stroke) : QColor(Qt::transparent));
        break;
    }
    case EditorView::Highlight:
        style.stroke = readColor(settings, key("color"), QColor(0xff, 0xe3, 0x52));
        style.fill = style.stroke;
        break;
    case EditorView::Step:
        // Step and dimension colours skip the older global stroke and fall straight back to their
        // own constants.
        style.stroke = readColor(settings, key("stroke"), QColor(Qt::white));
        style.fill = readColor(settings, key("fill"), kDefaultStroke);
        break;
    case EditorView::Dimension:
        style.stroke = readColor(settings, key("stroke"), QColor(0x14, 0x37, 0x46));
        break;
    default:
        break;
    }

    // The inner call supplies the default of the outer one. With 0 stored for the tool and 18
    // under the older key, 0 is below kMinFontSize and the result is 18; with neither usable it is
    // 24. The line height below works the same way.
    style.fontSize = readDoubleSetting(settings, key("fontSize"),
        readDoubleSetting(settings, legacyFontSize, 24, kMinFontSize, kMaxFontSize), kMinFontSize,
        kMaxFontSize);
    style.lineHeight = readDoubleSetting(settings, key("lineHeight"),
        readDoubleSetting(settings, legacyLineHeight, 100, kMinLineHeight, kMaxLineHeight),
        kMinLineHeight, kMaxLineHeight);

    // The older key counts only when the tool has no entry at all. A stored but unusable number
    // such as 3 gives left alignment, even if the older key holds a valid one.
    const int alignment = settings.value(key("textAlignment"), settings.value(legacyTextAlignment, 1)).toInt();
    style.textAlignment = isTextAlignment(alignment) ? alignment : int(Qt::AlignLeft);

    const auto flag = [&](const char* name) {
        // The older flags sit under "preferences/text/"; a tool without its own flag takes that
        // one, and false when neither is stored.
        const bool legacy = toleratedBool(settings.value(QStringLiteral("preferences/text/%1").arg(QLatin1StringView(name))), false);
        return toleratedBool(settings.value(key(name)), legacy);
    };
    style.bold = flag("bold");
    style.italic = flag("italic");
    style.underline = flag("underline");
    style.strikeOut = flag("strikeOut");

    // As with the alignment, an unusable family of the tool leads to the constant fallback and not
    // to the older key.
    const QString family = settings.value(key("fontFamily"), settings.value(legacyFontFamily)).toString();
    style.fontFamily = usableFontFamily(family) ? family : kFallbackFontFamily;
    return style;
}

ArrowHead readArrowHead(const QSettings& settings)
{
    ArrowHead head;
    head.style = arrowHeadStyleFromName(
        settings.value(toolSettingKey(EditorView::Arrow, QStringLiteral("headStyle")), QStringLiteral("classic")).toString())
                     .value_or(ArrowHeadClassic);
    head.doubleHeaded = toleratedBool(settings.value(toolSettingKey(EditorView::Arrow, QStringLiteral("doubleHeaded"))), false);
    return head;
}

int colorTargetIndex(const QSettings& settings, int tool)
{
    // The other tools get the stroke whatever is stored, including a "fill" left under the older
    // global key.
    if (tool != EditorView::Rectangle && tool != EditorView::Ellipse && tool != EditorView::Step)
        return 0;
    const QString target = settings
                               .value(toolSettingKey(tool, QStringLiteral("colorTarget")),
                                   settings.value(legacyColorTarget, QStringLiteral("fill")))
                               .toString();
    // The result doubles as the index in the colour target's combo box, so its entries must stay
    // in the order stroke, fill. With nothing stored the answer is 1; text other than "fill" gives
    // 0.
    return target == QLatin1StringView("fill") ? 1 : 0;
}

bool readShareStyle(const QSettings& settings, int tool)
{
    return toleratedBool(settings.value(toolSettingKey(tool, QStringLiteral("shareStyle"))), true);
}

int readBlockSize(const QSettings& settings, int tool)
{
    bool ok = false;
    // Read as a double so that a fraction is noticed instead of rounded: 12.5 is refused and
    // yields the default. NaN fails the whole-number test, and infinity fails the range test
    // before the cast to int.
    const double size = settings.value(toolSettingKey(tool, QStringLiteral("blockSize"))).toDouble(&ok);
    const bool whole = ok && size == std::trunc(size);
    return whole && size >= kMinBlockSize && size <= kMaxBlockSize ? int(size) : kDefaultBlockSize;
}

int readShapeAppearance(const QSettings& settings, int tool)
{
    return shapeAppearanceFromName(settings.value(toolSettingKey(tool, QStringLiteral("appearance"))).toString())
        .value_or(ShapeAutomatic);
}

int readStepAppearance(const QSettings& settings)
{
    return stepAppearanceFromName(
        settings.value(toolSettingKey(EditorView::Step, QStringLiteral("appearance"))).toString())
        .value_or(StepOutlined);
}

double readStepDiameter(const QSettings& settings)
{
    return readDoubleSetting(settings, toolSettingKey(EditorView::Step, QStringLiteral("diameter")),
        kDefaultStepDiameter, kMinStepDiameter, kMaxStepDiameter);
}

DimensionDefaults readDimensionDefaults(const QSettings& settings)
{
    const auto key = [](const char* name) { return toolSettingKey(EditorView::Dimension, QLatin1StringView(name)); };
    DimensionDefaults defaults;
    if (settings.value(key("style")).toString() == QLatin1StringView("mechanical"))
        defaults.style = DimensionMechanical;
    defaults.shortWitnessLines = toleratedBool(settings.value(key("shortWitnessLines")), false);
    // This key and the next carry the full property name, because storedForm has no branch that
    // shortens them.
    defaults.labelBackgroundEnabled = toleratedBool(settings.value(key("dimensionLabelBackgroundEnabled")), false);
    defaults.labelBackgroundColor =
        readColor(settings, key("dimensionLabelBackgroundColor"), defaults.labelBackgroundColor);
    return defaults;
}

void prepareShapeAppearance(QSettings& settings, int tool, int appearance)
{
    const auto key = [tool](const char* name) { return toolSettingKey(tool, QLatin1StringView(name)); };
    // Writing the fill down separates it from the stroke; otherwise readToolStyle would derive it
    // anew and a later stroke change would recolour the fill too.
    if (!settings.contains(key("fill"))) {
        settings.setValue(key("fill"), opaque(readStroke(settings, tool)).name(QColor::HexArgb));
    }
    // Uses the base width as default, so a tool with no width of its own also gets 3 when the base
    // is 0. A thin width such as 0.5 stays.
    if (appearance != ShapeFill
        && readDoubleSetting(settings, key("strokeWidth"), readBaseStrokeWidth(settings), 0, kMaxStrokeWidth) == 0)
        settings.setValue(key("strokeWidth"), kVisibleOutlineWidth);
}

void writeToolStyle(QSettings& settings, int tool, const StyleChange& change)
{
    const auto [key, value] = storedForm(tool, change);
    settings.setValue(toolSettingKey(tool, key), value);
}

void storeToolStyle(QSettings& settings, int tool, const StyleChange& change, bool share, bool storeDefaults)
{
    // Governs the tool's own entry alone; sharing below does not depend on it.
    if (storeDefaults)
        writeToolStyle(settings, tool, change);
    if (!share || tool == EditorView::Select || tool == EditorView::Crop)
        return;
    // Each target passes through storedForm again, so one change may land under different keys: a
    // stroke goes to "stroke" for most tools but to "color" for the highlight. The tool itself is
    // skipped, since storeDefaults has already decided about it.
    for (int kind = 0; kind < annotationKindCount; ++kind) {
        const int target = toolForAnnotationKind(kind);
        if (target != tool && hasStyleProperty(kind, change.property))
            writeToolStyle(settings, target, change);
    }
}

} // namespace orvanthelix
