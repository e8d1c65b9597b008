/*
 * Checks how tool styles are named, read and written in the settings store, without building a
 * window. Most tests are tables: a row stores some keys or writes one property, then compares a
 * single result. Reading goes from a tool's own key through older global keys to a built-in
 * default, and writing turns a property into its stored key and text form, for one tool or for
 * those that share it. The default QSettings store is the only state the tests share, and it is
 * emptied after each row, so a row has to store whatever it depends on.
 */
#include "support/TestMain.h"

#include "editor/EditorView.h"
#include "mainwindow/EditorTools.h"
#include "mainwindow/ToolStyleSettings.h"

#include <QSettings>

using namespace orvanthelix;

namespace {

// Builds the full key through the code under test, so the tables follow its key layout; the
// literal layout is pinned in keysNameTheTool only.
QString key(int tool, const char* name)
{
    return toolSettingKey(tool, QLatin1StringView(name));
}

// Takes full keys, not names relative to a tool, so one row can mix a tool's own keys with older
// global ones.
void store(const QVariantMap& values)
{
    QSettings settings;
    for (auto it = values.begin(); it != values.end(); ++it)
        settings.setValue(it.key(), it.value());
}

// The tools (by settings name) that have at least one stored key.
QStringList toolsWithKeys()
{
    QStringList tools;
    for (const QString& stored : QSettings().allKeys()) {
        // Part 2, counted from 0, is the tool: "preferences/tools/blurSmooth/opacity" gives
        // "blurSmooth". A shorter key such as "preferences/stroke" gives an empty name, so a stray
        // global write would show up in the list as well.
        const QString tool = stored.section(QLatin1Char('/'), 2, 2);
        if (!tools.contains(tool))
            tools.append(tool);
    }
    // Sorted to be independent of the order in which keys are found; the expected lists have to be
    // written in sorted order too.
    tools.sort();
    return tools;
}

} // namespace

class ToolStyleSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this after each row, even a failed one, so stored keys do not leak into the
    // next. The tests that list the keys in the store depend on that.
    void cleanup();

    void keysNameTheTool_data();
    void keysNameTheTool();
    void loadedStyle_data();
    void loadedStyle();
    void arrowHeadNamesMatchExactly_data();
    void arrowHeadNamesMatchExactly();
    void colourTarget_data();
    void colourTarget();
    void writtenForm_data();
    void writtenForm();
    void highlightColourLoadsAsStrokeAndFill();
    void sharedChangeReachesToolsWithTheProperty_data();
    void sharedChangeReachesToolsWithTheProperty();
    void kindsMapBackToTools_data();
    void kindsMapBackToTools();
};

void ToolStyleSettingsTest::cleanup()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

void ToolStyleSettingsTest::keysNameTheTool_data()
{
    // QtTest compares the type of each value with its column, which is why enumerators are cast to
    // int in the rows.
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("expected");
    QTest::newRow("image objects") << imageObjectTool << "preferences/tools/image/opacity";
    QTest::newRow("select") << int(EditorView::Select) << "preferences/tools/select/opacity";
    QTest::newRow("blur smooth") << int(EditorView::BlurSmooth) << "preferences/tools/blurSmooth/opacity";
    QTest::newRow("dimension") << int(EditorView::Dimension) << "preferences/tools/dimension/opacity";
    // A number without a tool, on either side of the range, falls back to the section of Select,
    // so the key never has an empty tool part.
    QTest::newRow("beyond the tools") << 15 << "preferences/tools/select/opacity";
    QTest::newRow("negative") << -2 << "preferences/tools/select/opacity";
}

void ToolStyleSettingsTest::keysNameTheTool()
{
    QFETCH(int, tool);
    QFETCH(QString, expected);
    QCOMPARE(toolSettingKey(tool, QStringLiteral("opacity")), expected);
}

// Each row stores a few keys and names the one field of the loaded style that it checks. Fields
// that a row does not name are not compared.
void ToolStyleSettingsTest::loadedStyle_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    const int rectangle = EditorView::Rectangle;
    const int text = EditorView::Text;
    const int highlight = EditorView::Highlight;
    // The int parameter converts enumerators to the column type, and the QVariant lets rows expect
    // numbers, colours, text or booleans in one table.
    const auto row = [](const char* name, int tool, const QVariantMap& stored, const char* field, const QVariant& expected) {
        QTest::newRow(name) << tool << stored << QString::fromLatin1(field) << expected;
    };

    // 2000 is above 1024 and is dropped, not cut down to the limit. Reading goes on to the base
    // width, which gives 5.
    row("width beyond 1024 reads the base width", rectangle,
        {{key(rectangle, "strokeWidth"), 2000}, {"preferences/baseStrokeWidth", 5}}, "strokeWidth", 5.0);
    row("width in range", rectangle, {{key(rectangle, "strokeWidth"), 12}}, "strokeWidth", 12.0);
    // With no base width stored either, the built-in default 3 remains.
    row("width not a number", rectangle, {{key(rectangle, "strokeWidth"), "wide"}}, "strokeWidth", 3.0);
    row("older global width", rectangle, {{"preferences/strokeWidth", 7}}, "strokeWidth", 7.0);
    // Highlight takes the larger of the base width and 20: the default 3 becomes 20, while the
    // base 30 in the next row stays 30.
    row("highlight width at least 20", highlight, {}, "strokeWidth", 20.0);
    row("highlight keeps a wider base", highlight, {{"preferences/baseStrokeWidth", 30}}, "strokeWidth", 30.0);
    // Dimension does not follow the base width: 8 is stored, yet the width is 1.
    row("dimension width", int(EditorView::Dimension), {{"preferences/baseStrokeWidth", 8}}, "strokeWidth", 1.0);

    row("default opacity", rectangle, {}, "opacity", 1.0);
    row("highlight opacity", highlight, {}, "opacity", 0.3);
    row("spotlight darkening", int(EditorView::Spotlight), {}, "opacity", 0.55);
    row("opacity above 1", rectangle, {{key(rectangle, "opacity"), 1.5}}, "opacity", 1.0);

    row("default stroke", rectangle, {}, "stroke", QColor("#dc3545"));
    row("older global stroke", int(EditorView::Arrow), {{"preferences/stroke", "#00ff00"}}, "stroke", QColor("#00ff00"));
    row("unparsable stroke", int(EditorView::Arrow), {{key(EditorView::Arrow, "stroke"), "not a colour"}}, "stroke",
        QColor("#dc3545"));
    // The arrow above takes the older global stroke, but Step does not: its stroke stays white,
    // and the default red serves as its fill.
    row("step stroke", int(EditorView::Step), {{"preferences/stroke", "#00ff00"}}, "stroke", QColor(Qt::white));
    row("step fill", int(EditorView::Step), {}, "fill", QColor("#dc3545"));
    row("dimension stroke", int(EditorView::Dimension), {}, "stroke", QColor("#143746"));
    row("highlight stroke", highlight, {}, "stroke", QColor("#ffe352"));
    row("highlight fill", highlight, {}, "fill", QColor("#ffe352"));
    row("older global fill", int(EditorView::Line), {{"preferences/fill", "#0000ff"}}, "fill", QColor("#0000ff"));
    // The stroke is ARGB with alpha 80. The fill takes its colour 112233 but sets the alpha to ff,
    // so a half-transparent outline still gives an opaque fill.
    row("explicit appearance fills with the stroke made opaque", rectangle,
        {{key(rectangle, "appearance"), "outline-and-fill"}, {key(rectangle, "stroke"), "#80112233"}}, "fill",
        QColor("#ff112233"));
    // The older global fill is stored as well, to show that it does not get through when the
    // appearance is automatic.
    row("automatic appearance is unfilled", rectangle,
        {{key(rectangle, "appearance"), "automatic"}, {"preferences/fill", "#0000ff"}}, "fill", QColor(Qt::transparent));
    // Names are matched with their case. As "Outline" is not recognised, the stored stroke is not
    // taken over as the fill.
    row("appearance name of another case counts as missing", rectangle,
        {{key(rectangle, "appearance"), "Outline"}, {key(rectangle, "stroke"), "#112233"}}, "fill",
        QColor(Qt::transparent));
    // A fill stored for the tool is used as it stands. Its alpha 40 is kept, unlike that of a fill
    // derived from the stroke.
    row("stored fill wins", int(EditorView::Ellipse),
        {{key(EditorView::Ellipse, "appearance"), "fill"}, {key(EditorView::Ellipse, "fill"), "#40445566"}}, "fill",
        QColor("#40445566"));

    row("blank font family", text, {{key(text, "fontFamily"), "   "}}, "fontFamily", "Sans Serif");
    // This row and the next pin the limit: 201 characters are refused, 200 are still accepted.
    row("201-character font family", text, {{key(text, "fontFamily"), QString(201, QLatin1Char('f'))}}, "fontFamily",
        "Sans Serif");
    row("200-character font family", text, {{key(text, "fontFamily"), QString(200, QLatin1Char('f'))}}, "fontFamily",
        QString(200, QLatin1Char('f')));
    row("font family with NUL", text, {{key(text, "fontFamily"), QStringLiteral("Deja") + QChar(0) + "Vu"}},
        "fontFamily", "Sans Serif");
    // Only a name made up wholly of blanks is refused. Spaces around a real name are kept in the
    // result.
    row("font family kept untrimmed", text, {{key(text, "fontFamily"), " Serif "}}, "fontFamily", " Serif ");
    row("older global font family", text, {{"preferences/fontFamily", "DejaVu Sans"}}, "fontFamily", "DejaVu Sans");

    row("font size", text, {{key(text, "fontSize"), 40}}, "fontSize", 40.0);
    // As with the widths, a size out of range is skipped and not clamped: 5000 gives way to the
    // older global 30 instead of becoming 2048.
    row("font size beyond 2048", text, {{key(text, "fontSize"), 5000}, {"preferences/fontSize", 30}}, "fontSize", 30.0);
    row("line height below 25", text, {{key(text, "lineHeight"), 10}}, "lineHeight", 100.0);
    row("older global line height", text, {{"preferences/textLineHeight", 150}}, "lineHeight", 150.0);

    // The values kept in these rows, 1, 4 and 8, are single bits, while 3 is 1 + 2 and 6 is 2 + 4.
    // Such combinations fall back to 1.
    row("alignment 3", text, {{key(text, "textAlignment"), 3}}, "textAlignment", 1);
    row("alignment 6", text, {{key(text, "textAlignment"), 6}}, "textAlignment", 1);
    row("alignment centre", text, {{key(text, "textAlignment"), 4}}, "textAlignment", 4);
    row("older global alignment", text, {{"preferences/textAlignment", 8}}, "textAlignment", 8);

    row("bold", text, {{key(text, "bold"), true}}, "bold", true);
    // Settings kept as text hand booleans back as strings, so "true" and "1" must both count as
    // true.
    row("bold as text", text, {{key(text, "bold"), "true"}}, "bold", true);
    row("bold as 1", text, {{key(text, "bold"), "1"}}, "bold", true);
    // Reading is stricter than QVariant::toBool(), which would take the text "2" for true. Here it
    // counts as missing and the default false applies.
    row("bold as 2 is not a boolean", text, {{key(text, "bold"), "2"}}, "bold", false);
    row("older global italic", text, {{"preferences/text/italic", true}}, "italic", true);
    // A stored false is a value of its own. If the fallback looked at truth instead of presence,
    // the older true would win here.
    row("tool overrides older underline", text,
        {{"preferences/text/underline", true}, {key(text, "underline"), false}}, "underline", false);
}

void ToolStyleSettingsTest::loadedStyle()
{
    QFETCH(int, tool);
    QFETCH(QVariantMap, stored);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    store(stored);

    const ToolStyle style = readToolStyle(QSettings(), tool);
    // Gives the fields names so that a row can pick one by its text. A new field has to be added
    // here before a row can use it.
    const QVariantMap fields = {
        {"stroke", style.stroke},
        {"fill", style.fill},
        {"strokeWidth", style.strokeWidth},
        {"opacity", style.opacity},
        {"fontSize", style.fontSize},
        {"fontFamily", style.fontFamily},
        {"textAlignment", style.textAlignment},
        {"lineHeight", style.lineHeight},
        {"bold", style.bold},
        {"italic", style.italic},
        {"underline", style.underline},
        {"strikeOut", style.strikeOut},
    };
    // Catches a mistyped field name in the table, which would otherwise be compared as an invalid
    // QVariant.
    QVERIFY(fields.contains(field));
    QCOMPARE(fields.value(field), expected);
}

void ToolStyleSettingsTest::arrowHeadNamesMatchExactly_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("style");
    // Style 0 stands for a missing name as well as for an unknown one, so "Classic" with a capital
    // ends there.
    QTest::newRow("missing") << QVariant() << 0;
    QTest::newRow("stealth") << QVariant("stealth") << 2;
    QTest::newRow("block") << QVariant("block") << 3;
    QTest::newRow("Classic") << QVariant("Classic") << 0;
    QTest::newRow("Open") << QVariant("Open") << 0;
}

void ToolStyleSettingsTest::arrowHeadNamesMatchExactly()
{
    QFETCH(QVariant, stored);
    QFETCH(int, style);
    // The second key is stored together with the name, so the "missing" row also checks that a
    // single head is the default. For "Classic" the style is 0 but the arrow is double-headed: an
    // unknown name does not discard the other key.
    if (stored.isValid())
        store({{key(EditorView::Arrow, "headStyle"), stored}, {key(EditorView::Arrow, "doubleHeaded"), "true"}});
    const ArrowHead head = readArrowHead(QSettings());
    QCOMPARE(head.style, style);
    QCOMPARE(head.doubleHeaded, stored.isValid());
}

void ToolStyleSettingsTest::colourTarget_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QVariantMap>("stored");
    // Index 0 stands for the stroke and 1 for the fill.
    QTest::addColumn<int>("index");
    QTest::newRow("rectangle default") << int(EditorView::Rectangle) << QVariantMap() << 1;
    QTest::newRow("step stroke") << int(EditorView::Step)
                                 << QVariantMap {{key(EditorView::Step, "colorTarget"), "stroke"}} << 0;
    QTest::newRow("older global") << int(EditorView::Ellipse) << QVariantMap {{"preferences/colorTarget", "stroke"}} << 0;
    // Only the exact name "fill" selects the fill. "Fill" differs in case and so reads as the
    // stroke, even though the default for a shape is the fill.
    QTest::newRow("anything else") << int(EditorView::Ellipse)
                                   << QVariantMap {{key(EditorView::Ellipse, "colorTarget"), "Fill"}} << 0;
    // The stored name is valid, but an arrow has no fill to aim at, so the index stays at the
    // stroke.
    QTest::newRow("arrow has no fill") << int(EditorView::Arrow)
                                       << QVariantMap {{key(EditorView::Arrow, "colorTarget"), "fill"}} << 0;
}

void ToolStyleSettingsTest::colourTarget()
{
    QFETCH(int, tool);
    QFETCH(QVariantMap, stored);
    QFETCH(int, index);
    store(stored);
    QCOMPARE(colorTargetIndex(QSettings(), tool), index);
}

// Property names and stored names differ in places: "shapeAppearance" and "stepAppearance" both
// become "appearance", each below its own tool.
void ToolStyleSettingsTest::writtenForm_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("storedKey");
    QTest::addColumn<QVariant>("stored");
    const auto row = [](const char* name, int tool, const char* property, const QVariant& value, const char* storedKey,
                         const QVariant& stored) {
        QTest::newRow(name) << tool << QString::fromLatin1(property) << value << key(tool, storedKey) << stored;
    };
    // Highlight keeps its stroke under "color". Colours are written with the alpha first, so alpha
    // 128 becomes the leading 80 in "#8000ff00".
    row("highlight stroke as color", EditorView::Highlight, "stroke", QColor(0, 255, 0, 128), "color", "#8000ff00");
    row("rectangle stroke", EditorView::Rectangle, "stroke", QColor(Qt::red), "stroke", "#ffff0000");
    // The four small numbers show the order of the parts: alpha 4 comes first, then red 1, green 2
    // and blue 3.
    row("fill as ARGB", EditorView::Step, "fill", QColor(1, 2, 3, 4), "fill", "#04010203");
    row("spotlight darkening", EditorView::Spotlight, "spotlightOpacity", 0.7, "opacity", 0.7);
    row("shape appearance", EditorView::Ellipse, "shapeAppearance", 2, "appearance", "outline-and-fill");
    row("step appearance", EditorView::Step, "stepAppearance", 1, "appearance", "flat");
    row("step diameter", EditorView::Step, "stepDiameter", 64.0, "diameter", 64.0);
    row("head style", EditorView::Arrow, "arrowHeadStyle", 2, "headStyle", "stealth");
    row("mechanical dimension", EditorView::Dimension, "dimensionStyle", 1, "style", "mechanical");
    // 1 is written as "mechanical", and a number without a name of its own, such as 5, as
    // "architectural", so the stored text is one of the known names.
    row("any other dimension style", EditorView::Dimension, "dimensionStyle", 5, "style", "architectural");
    row("short witness lines", EditorView::Dimension, "dimensionShortWitnessLines", true, "shortWitnessLines", true);
    row("label background colour", EditorView::Dimension, "dimensionLabelBackgroundColor", QColor(Qt::white),
        "dimensionLabelBackgroundColor", "#ffffffff");
    row("image opacity", imageObjectTool, "opacity", 0.5, "opacity", 0.5);
    row("block size", EditorView::Blur, "blockSize", 20, "blockSize", 20);
}

void ToolStyleSettingsTest::writtenForm()
{
    QFETCH(int, tool);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QString, storedKey);
    QFETCH(QVariant, stored);
    {
        QSettings settings;
        writeToolStyle(settings, tool, {property, value});
    }
    QSettings settings;
    // Compares the whole list of keys, so a write that also touched a second key would fail here.
    QCOMPARE(settings.allKeys(), QStringList {storedKey});
    // Compared as text, because a store may hand a number or boolean back as a string.
    QCOMPARE(settings.value(storedKey).toString(), stored.toString());
}

// Follows one value through writing and reading. Highlight stores a single colour, which must come
// back as both stroke and fill.
void ToolStyleSettingsTest::highlightColourLoadsAsStrokeAndFill()
{
    {
        QSettings settings;
        writeToolStyle(settings, EditorView::Highlight, {QStringLiteral("stroke"), QColor(0x12, 0x34, 0x56)});
    }
    const ToolStyle style = readToolStyle(QSettings(), EditorView::Highlight);
    QCOMPARE(style.stroke, QColor(0x12, 0x34, 0x56));
    QCOMPARE(style.fill, QColor(0x12, 0x34, 0x56));
}

// Each row names the tool that was changed and the tools that must then have a key. The changed
// tool is left out only if its own default is not to be stored.
void ToolStyleSettingsTest::sharedChangeReachesToolsWithTheProperty_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("share");
    QTest::addColumn<bool>("storeDefaults");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("font size from text") << int(EditorView::Text) << "fontSize" << true << true
                                         << QStringList {"dimension", "step", "text"};
    QTest::newRow("stroke width from a rectangle")
        << int(EditorView::Rectangle) << "strokeWidth" << true << true
        << QStringList {"arrow", "dimension", "ellipse", "highlight", "line", "rectangle", "step"};
    // Opacity also reaches image objects. The spotlight is not in the list, although it stores its
    // darkening under the same key name.
    QTest::newRow("opacity reaches images") << int(EditorView::Arrow) << "opacity" << true << true
                                            << QStringList {"arrow", "dimension", "ellipse", "highlight", "image",
                                                   "line", "rectangle", "step", "text"};
    QTest::newRow("block size") << int(EditorView::Pixelate) << "blockSize" << true << true
                                << QStringList {"blur", "blurSmooth", "pixelate"};
    // Select and Crop do not have these properties, so sharing has no effect and only their own
    // section is written.
    QTest::newRow("select shares nothing") << int(EditorView::Select) << "strokeWidth" << true << true
                                           << QStringList {"select"};
    QTest::newRow("crop shares nothing") << int(EditorView::Crop) << "opacity" << true << true << QStringList {"crop"};
    QTest::newRow("not shared") << int(EditorView::Text) << "fontSize" << false << true << QStringList {"text"};
    // Without storing defaults, Dimension passes the size on to Step and Text but gets no key
    // itself.
    QTest::newRow("shared without own default") << int(EditorView::Dimension) << "fontSize" << true << false
                                                << QStringList {"step", "text"};
}

void ToolStyleSettingsTest::sharedChangeReachesToolsWithTheProperty()
{
    QFETCH(int, tool);
    QFETCH(QString, property);
    QFETCH(bool, share);
    QFETCH(bool, storeDefaults);
    QFETCH(QStringList, written);
    {
        QSettings settings;
        // The value 0.5 serves for each property, because only the tools that received a key are
        // compared.
        storeToolStyle(settings, tool, {property, 0.5}, share, storeDefaults);
    }
    QCOMPARE(toolsWithKeys(), written);
}

void ToolStyleSettingsTest::kindsMapBackToTools_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tool");
    QTest::newRow("arrow") << int(AnnotationArrow) << int(EditorView::Arrow);
    QTest::newRow("blur smooth") << int(AnnotationBlurSmooth) << int(EditorView::BlurSmooth);
    // Image objects map to a constant instead of an EditorView tool; the same constant leads to
    // the "image" section in keysNameTheTool.
    QTest::newRow("image") << int(AnnotationImage) << imageObjectTool;
    QTest::newRow("spotlight") << int(AnnotationSpotlight) << int(EditorView::Spotlight);
    QTest::newRow("dimension") << int(AnnotationDimension) << int(EditorView::Dimension);
    // Kinds outside the known range, above or below, give Select, the same fallback that the keys
    // use for unknown tools.
    QTest::newRow("beyond the kinds") << 14 << int(EditorView::Select);
    QTest::newRow("negative") << -1 << int(EditorView::Select);
}

void ToolStyleSettingsTest::kindsMapBackToTools()
{
    QFETCH(int, kind);
    QFETCH(int, tool);
    QCOMPARE(toolForAnnotationKind(kind), tool);
}

ORVANTHELIX_TEST_MAIN(ToolStyleSettingsTest)
#include "tst_tool_style_settings.moc"
