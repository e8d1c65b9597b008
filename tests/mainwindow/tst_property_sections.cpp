/*
 * Table test for propertySections(), which maps a chosen tool, the kind of the selected object and
 * a step style to what a property panel shows: rows, heading, tooltips, labels and help. Each data
 * row feeds three inputs into the function, and the test body compares the result field by field.
 * Rows are flags, so namesOf() first turns them into short names, which makes a mismatch readable.
 * The selected object takes precedence over the chosen tool, and several data rows pair the two
 * differently to prove it.
 */
#include "support/TestMain.h"

#include "document/DocumentEnums.h"
#include "editor/EditorView.h"
#include "mainwindow/EditorTools.h"
#include "mainwindow/PropertySections.h"

using namespace orvanthelix;

namespace {

// The names the rows have in the table below.
const QList<std::pair<PropertyRow, const char*>> rowNames = {
    {PropertyRow::ArrowStyle, "arrow"},
    {PropertyRow::DoubleHeaded, "double"},
    {PropertyRow::ShapeAppearance, "appearance"},
    {PropertyRow::ShapeColors, "shapeColors"},
    {PropertyRow::StepAppearance, "stepStyle"},
    {PropertyRow::StepDiameter, "diameter"},
    {PropertyRow::SequenceValue, "number"},
    {PropertyRow::DimensionStyle, "dimensionStyle"},
    {PropertyRow::ShortWitnessLines, "witness"},
    {PropertyRow::LabelBackground, "labelBackground"},
    {PropertyRow::ConcealmentType, "concealment"},
    {PropertyRow::ConcealmentStrength, "strength"},
    {PropertyRow::ColorHeader, "colorHeader"},
    {PropertyRow::ColorPalette, "palette"},
    {PropertyRow::StrokeWidth, "width"},
    {PropertyRow::Opacity, "opacity"},
    {PropertyRow::FontFamily, "font"},
    {PropertyRow::FontSize, "fontSize"},
    {PropertyRow::TextAlignment, "alignment"},
    {PropertyRow::LineHeight, "lineHeight"},
    {PropertyRow::TextFormat, "format"},
};

// Collects the names in the order of the table above, not in the order of the flags. A flag
// without an entry in that table yields no name, so a new row needs one there before this test can
// notice it.
QStringList namesOf(PropertyRows rows)
{
    QStringList names;
    for (const auto& [row, name] : rowNames) {
        if (rows.testFlag(row))
            names.append(QLatin1StringView(name));
    }
    return names;
}

// Stroke rows that the drawing tools have in common. Expectations append this list to their own
// rows; text, image and spotlight do not use it because they show only part of it.
const QStringList colours {"colorHeader", "palette", "width", "opacity"};
// Shared by steps and dimensions. Text spells its rows out, since it lacks the width row and adds
// alignment, line height and format.
const QStringList fonts {"font", "fontSize"};

} // namespace

// The test framework pairs sections() with sections_data() by name: the data slot runs first, then
// the test slot once for each row it added.
class PropertySectionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sections_data();
    void sections();
};

void PropertySectionsTest::sections_data()
{
    // The columns fix the order and types of the values streamed into each row below. Enum values
    // are cast to int there because a value whose type differs from its column stops the test.
    QTest::addColumn<int>("chosenTool");
    QTest::addColumn<int>("selectedKind");
    QTest::addColumn<int>("stepAppearance");
    QTest::addColumn<int>("styleTool");
    QTest::addColumn<int>("settingsTool");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("fillable");
    QTest::addColumn<QString>("opacityLabel");
    QTest::addColumn<QString>("helpStart");

    // Stands for "nothing selected". The test body relies on its being negative: a kind of 0 or
    // more selects the tooltip for an existing object.
    const int none = -1;
    const QStringList step = QStringList {"stepStyle", "diameter", "number"} + colours + fonts;
    QStringList flatStep = step;
    // Flat and raised steps show no line width, so their list is the nine rows of an outlined step
    // without "width", which leaves eight.
    flatStep.removeAll(QStringLiteral("width"));
    // Help of the tools that have no text of their own. Expected help is compared as a beginning
    // only, so other rows can quote just the first words.
    const QString general = QStringLiteral("Werkzeug wählen, dann auf dem Bild zeichnen.");

    QTest::newRow("select, nothing selected") << int(EditorView::Select) << none << 0 << int(EditorView::Select)
                                              << int(EditorView::Select) << "Auswählen" << colours << false
                                              << "Deckkraft" << general;
    // The only row where styleTool and settingsTool differ: an image takes its style from Select,
    // while its settings go under imageObjectTool. The arrow tool that is active at the same time
    // contributes nothing.
    QTest::newRow("image object under the arrow tool")
        << int(EditorView::Arrow) << int(AnnotationImage) << 0 << int(EditorView::Select) << imageObjectTool << "Bild"
        << QStringList {"opacity"} << false << "Deckkraft" << "Bild verschieben oder an den Griffen skalieren";
    QTest::newRow("arrow tool") << int(EditorView::Arrow) << none << 0 << int(EditorView::Arrow)
                                << int(EditorView::Arrow) << "Pfeil" << QStringList {"arrow", "double"} + colours
                                << false << "Deckkraft" << "Pfeilart und Doppelpfeil hier";
    QTest::newRow("rectangle selected under select")
        << int(EditorView::Select) << int(AnnotationRectangle) << 0 << int(EditorView::Rectangle)
        << int(EditorView::Rectangle) << "Rechteck" << QStringList {"appearance", "shapeColors"} + colours << true
        << "Deckkraft" << general;
    QTest::newRow("ellipse tool") << int(EditorView::Ellipse) << none << 0 << int(EditorView::Ellipse)
                                  << int(EditorView::Ellipse) << "Ellipse"
                                  << QStringList {"appearance", "shapeColors"} + colours << true << "Deckkraft"
                                  << general;
    QTest::newRow("text has no line width")
        << int(EditorView::Text) << none << 0 << int(EditorView::Text) << int(EditorView::Text) << "Text"
        << QStringList {"colorHeader", "palette", "opacity", "font", "fontSize", "alignment", "lineHeight", "format"}
        << false << "Deckkraft" << "Klicken und direkt schreiben.";
    // Both share the colour rows, so heading and help tell them apart: the selected highlight must
    // win over the line tool, whose help would be the general text.
    QTest::newRow("highlight selected under the line tool")
        << int(EditorView::Line) << int(AnnotationHighlight) << 0 << int(EditorView::Highlight)
        << int(EditorView::Highlight) << "Marker" << colours << false << "Deckkraft" << "Wie mit einem Textmarker";
    QTest::newRow("line tool") << int(EditorView::Line) << none << 0 << int(EditorView::Line) << int(EditorView::Line)
                               << "Linie" << colours << false << "Deckkraft" << general;
    // Redaction offers just the choice of concealment. The strength row comes with pixelate and
    // the two blurs, as the next three rows show.
    QTest::newRow("redaction tool") << int(EditorView::Redaction) << none << 0 << int(EditorView::Redaction)
                                    << int(EditorView::Redaction) << "Schwärzen" << QStringList {"concealment"}
                                    << false << "Deckkraft" << "Schwärzen verdeckt den gewählten Bereich";
    QTest::newRow("pixelated area selected")
        << int(EditorView::Select) << int(AnnotationPixelate) << 0 << int(EditorView::Pixelate)
        << int(EditorView::Pixelate) << "Verpixeln" << QStringList {"concealment", "strength"} << false
        << "Deckkraft" << "Verpixeln ist ein optischer Effekt";
    QTest::newRow("blur tool") << int(EditorView::Blur) << none << 0 << int(EditorView::Blur)
                               << int(EditorView::Blur) << "Blur" << QStringList {"concealment", "strength"} << false
                               << "Deckkraft" << "Bereich mit Unschärfe verdecken.";
    QTest::newRow("smooth blur selected")
        << int(EditorView::Arrow) << int(AnnotationBlurSmooth) << 0 << int(EditorView::BlurSmooth)
        << int(EditorView::BlurSmooth) << "Blur (smooth)" << QStringList {"concealment", "strength"} << false
        << "Deckkraft" << "Bereich mit Unschärfe verdecken.";
    // Crop has no properties at all: the row list is empty, yet heading, help and the default
    // opacity label are still filled in.
    QTest::newRow("crop") << int(EditorView::Crop) << none << 0 << int(EditorView::Crop) << int(EditorView::Crop)
                          << "Zuschneiden" << QStringList() << false << "Deckkraft"
                          << "Rahmen an Ecken oder Kanten anpassen";
    QTest::newRow("outlined step") << int(EditorView::Step) << none << int(StepOutlined) << int(EditorView::Step)
                                   << int(EditorView::Step) << "Nummerierter Marker" << step << true << "Deckkraft"
                                   << general;
    QTest::newRow("flat step tool") << int(EditorView::Step) << none << int(StepFlat) << int(EditorView::Step)
                                    << int(EditorView::Step) << "Nummerierter Marker" << flatStep << true
                                    << "Deckkraft" << general;
    // With Select active, the step style still decides the rows of the selected step: raised drops
    // the width just as flat does.
    QTest::newRow("raised step selected")
        << int(EditorView::Select) << int(AnnotationStep) << int(StepRaised) << int(EditorView::Step)
        << int(EditorView::Step) << "Nummerierter Marker" << flatStep << true << "Deckkraft" << general;
    // The one case with another opacity label. The test body derives the expected opacity tooltip
    // from this label, so the two have to change together.
    QTest::newRow("spotlight darkens") << int(EditorView::Spotlight) << none << 0 << int(EditorView::Spotlight)
                                       << int(EditorView::Spotlight) << "Spotlight" << QStringList {"opacity"} << false
                                       << "Abdunkelung" << "Einen Bereich aufziehen.";
    QTest::newRow("dimension selected")
        << int(EditorView::Select) << int(AnnotationDimension) << 0 << int(EditorView::Dimension)
        << int(EditorView::Dimension) << "Bemaßung"
        << QStringList {"dimensionStyle", "witness", "labelBackground"} + colours + fonts << false << "Deckkraft"
        << "Zwei Messpunkte anklicken.";
    // 99 matches no known kind. The result falls back to Select and not to the active text tool,
    // but the heading tooltip still speaks of a selected object because 99 is not negative.
    QTest::newRow("unknown kind counts as select")
        << int(EditorView::Text) << 99 << 0 << int(EditorView::Select) << int(EditorView::Select) << "Auswählen"
        << colours << false << "Deckkraft" << general;
}

void PropertySectionsTest::sections()
{
    QFETCH(int, chosenTool);
    QFETCH(int, selectedKind);
    QFETCH(int, stepAppearance);
    QFETCH(int, styleTool);
    QFETCH(int, settingsTool);
    QFETCH(QString, heading);
    QFETCH(QStringList, rows);
    QFETCH(bool, fillable);
    QFETCH(QString, opacityLabel);
    QFETCH(QString, helpStart);

    const PropertySections sections = propertySections(chosenTool, selectedKind, stepAppearance);
    QCOMPARE(sections.styleTool, styleTool);
    QCOMPARE(sections.settingsTool(), settingsTool);
    // Not a column of its own: the flag has to be set exactly when the settings belong to
    // imageObjectTool.
    QCOMPARE(sections.imageObject, settingsTool == imageObjectTool);
    QCOMPARE(sections.heading, heading);
    QCOMPARE(sections.headingToolTip, selectedKind >= 0 ? QStringLiteral("Eigenschaften des ausgewählten Objekts")
                                                        : QStringLiteral("Vorgaben für neue Objekte"));
    // Both lists are sorted, so the test checks which rows are shown and leaves their order open.
    // QFETCH made a local copy, which may be reordered freely.
    rows.sort();
    QStringList shown = namesOf(sections.rows);
    shown.sort();
    QCOMPARE(shown, rows);
    QCOMPARE(sections.fillable, fillable);
    QCOMPARE(sections.opacityLabel, opacityLabel);
    QCOMPARE(sections.opacityToolTip, opacityLabel == QLatin1StringView("Abdunkelung")
            ? QStringLiteral("Abdunkelung der Umgebung in Prozent (0–100).")
            : QStringLiteral("Deckkraft in ganzen Prozent (0–100)."));
    // Checks the beginning only, and prints the whole help text when it does not match.
    QVERIFY2(sections.help.startsWith(helpStart), qPrintable(sections.help));
}

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file.
ORVANTHELIX_TEST_MAIN(PropertySectionsTest)
#include "tst_property_sections.moc"
