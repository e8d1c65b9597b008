/*
 * Tests the properties panel of the main window against the places a change can end up. A typical
 * test builds a WindowFixture, wraps its window in a Panel, triggers a tool or selects an
 * annotation, and then drives a control found by its object name. The result is read from the
 * document's annotations, from the canvas's style for the next object and from QSettings, so that
 * a change landing in the wrong place is noticed as well. Settings are shared state and are
 * cleared before each test, while colour dialogs are answered by the fixture's scripted prompts.
 */
#include "support/TestMain.h"

#include "MainWindowFixture.h"

#include "app/AlignFormLayout.h"
#include "mainwindow/EditorTools.h"
#include "mainwindow/ToolStyleSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QUndoStack>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Gives an invalid QVariant when the key was never written. The tests use isValid() on it to prove
// that no default was stored, which a comparison with 0 or false could not show.
QVariant stored(int tool, const char* key)
{
    return QSettings().value(toolSettingKey(tool, QLatin1StringView(key)));
}

// Writes a tool's default as if it came from an earlier session. Call it before the tool is
// triggered or the object selected, since that is when the tests expect the panel to show it.
void store(int tool, const char* key, const QVariant& value)
{
    QSettings().setValue(toolSettingKey(tool, QLatin1StringView(key)), value);
}

// Builds an annotation with just enough content for its kind: two points for line-like kinds, a
// text, or a small image. The stroke width keeps its default, which later checks expect to be 3.
Annotation shape(int kind, QRectF bounds = QRectF(20, 20, 120, 80))
{
    Annotation object;
    object.kind = kind;
    object.bounds = bounds;
    object.stroke = QColor(Qt::red);
    if (kind == AnnotationLine || kind == AnnotationArrow || kind == AnnotationHighlight)
        object.points = {bounds.topLeft(), bounds.bottomRight()};
    if (kind == AnnotationText)
        object.text = QStringLiteral("Hinweis");
    if (kind == AnnotationImage) {
        object.image = QImage(8, 8, QImage::Format_ARGB32);
        object.image.fill(Qt::blue);
    }
    return object;
}

// A horizontal measure 200 long, with its third point 12 below the line. The width of 1 differs
// from the values the tests set, so a change that does not arrive is noticed.
Annotation dimension()
{
    Annotation object;
    object.kind = AnnotationDimension;
    object.points = {QPointF(40, 200), QPointF(240, 200), QPointF(140, 212)};
    object.bounds = QRectF(40, 190, 200, 30);
    object.input = QStringLiteral("2,24 m");
    object.strokeWidth = 1;
    return object;
}

// The dock's controls and its form.
struct Panel {
    // Needs a complete window: the panel widget must exist and have a form layout, as neither is
    // checked here. The fixture has to outlive this object, which holds on to its window and
    // layout.
    explicit Panel(WindowFixture& fixture)
        : window(*fixture.window)
        , form(static_cast<QFormLayout*>(window.findChild<QWidget*>(QStringLiteral("propertiesPanel"))->layout()))
    {
    }

    template <typename T = QWidget>
    T* control(const char* name) const
    {
        // Gives null if there is no such child of type T. Menu entries are no widgets, so they
        // have to be asked for as QAction.
        return window.findChild<T*>(QLatin1StringView(name));
    }

    // The field's row is shown; its label, if any, is checked to go with it.
    bool rowShown(const char* name) const
    {
        // isHidden() tells whether the row itself was hidden. isVisible() would also depend on the
        // window being on screen.
        QWidget* row = formFieldRow(control(name));
        QWidget* label = form->labelForField(row);
        if (label && label->isHidden() != row->isHidden())
            qWarning("the label of %s stays behind", name);
        // A mismatch is only logged above; the answer is still false if either the row or its
        // label is hidden.
        return !row->isHidden() && (!label || !label->isHidden());
    }

    // True for a row without a label too, so it cannot prove that a label exists.
    bool labelFollowsRow(const char* name) const
    {
        QWidget* row = formFieldRow(control(name));
        QWidget* label = form->labelForField(row);
        return !label || label->isHidden() == row->isHidden();
    }

    QString label(const char* name) const
    {
        // Empty if the row has no label or the label is not a QLabel.
        auto* label = qobject_cast<QLabel*>(form->labelForField(formFieldRow(control(name))));
        return label ? label->text() : QString();
    }

    // Has to stay ahead of form: members are initialised in the order of their declaration, and
    // form is found by searching this window.
    MainWindow& window;
    QFormLayout* form;
};

} // namespace

class PropertiesPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so defaults
    // stored by one row cannot reach the next.
    void init() { clearSettings(); }

    // Sections.
    void compactFieldsSitInTheirRows_data();
    void compactFieldsSitInTheirRows();
    void imageObjectShowsOnlyItsOpacity();
    void spotlightOpacityIsItsDarkening();
    void stepWithoutOutlineHasNoLineWidth_data();
    void stepWithoutOutlineHasNoLineWidth();

    // Shapes.
    void automaticAppearanceShowsWhatItAmountsTo_data();
    void automaticAppearanceShowsWhatItAmountsTo();
    void explicitAppearanceMakesItsOutlineVisible_data();
    void explicitAppearanceMakesItsOutlineVisible();

    // Applying.
    void sharedChangeReachesEveryObjectInOneStep();
    void unsharedChangeOfADimensionStoresNoDefault();
    void defaultsWithoutASelection_data();
    void defaultsWithoutASelection();
    void refusedChangeShowsTheObjectAgain();
    void changesWaitWhileBusy();

    // Colours.
    void highlightShowsItsFillAsLineColour();
    void pickedColourGoesToTheTarget();
    void customColourEqualToAPresetChecksIt();
    void colourDialogs_data();
    void colourDialogs();
    void cancelledDialogChangesNothing();
    void labelBackgroundColour();

    // Arrow heads, concealment, arrangement.
    void arrowHeadFromTheMenu();
    void selectedArrowKeepsItsSelection();
    void concealmentTypeConvertsTheSelection();
    void arrangementFollowsTheSelection();
};

void PropertiesPanelTest::compactFieldsSitInTheirRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    for (const char* name : {"strokeWidth", "opacity", "fontPixelSize", "textLineHeight", "sequenceValue", "stepDiameter"})
        QTest::newRow(name) << QString::fromLatin1(name) << 104;
    QTest::newRow("fontFamily") << QStringLiteral("fontFamily") << 138;
}

// An equal minimum and maximum fix the field's width. The field must sit in a container named
// after it, such as opacityRow, and formFieldRow() must find that container, because the row
// checks in Panel rely on it.
void PropertiesPanelTest::compactFieldsSitInTheirRows()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    WindowFixture fixture;
    Panel panel(fixture);
    auto* field = panel.control(name.toLatin1().constData());
    QVERIFY(field);
    QCOMPARE(field->minimumWidth(), width);
    QCOMPARE(field->maximumWidth(), width);
    QWidget* row = field->parentWidget();
    QCOMPARE(row->objectName(), name + QStringLiteral("Row"));
    QVERIFY(row->property("settingsFieldContainer").toBool());
    QCOMPARE(formFieldRow(field), row);
}

void PropertiesPanelTest::imageObjectShowsOnlyItsOpacity()
{
    // Sharing is switched off for image objects alone. The arrow tool still has it on, so the
    // check box has to change when the selection moves the panel from one to the other.
    store(imageObjectTool, "shareStyle", false);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    Panel panel(fixture);
    fixture.toolAction(EditorView::Arrow)->trigger();
    QVERIFY(panel.control<QCheckBox>("shareToolStyle")->isChecked());
    QVERIFY(panel.rowShown("arrowStyleControls"));

    Annotation picture = shape(AnnotationImage);
    // An opacity is stored from 0 to 1 and shown in percent, so 0.4 has to appear as 40.
    picture.opacity = 0.4;
    fixture.canvas().selectAnnotation(fixture.add(picture));
    QCOMPARE(panel.control<QLabel>("propertyHeading")->text(), QStringLiteral("Bild"));
    QCOMPARE(panel.control<QLabel>("propertyHeading")->toolTip(), QStringLiteral("Eigenschaften des ausgewählten Objekts"));
    QVERIFY(!panel.control<QCheckBox>("shareToolStyle")->isChecked());
    QVERIFY(panel.rowShown("opacity"));
    QCOMPARE(panel.control<QDoubleSpinBox>("opacity")->value(), 40.0);
    // Hidden rows leave no label behind.
    for (const char* hidden : {"strokeWidth", "fontFamily", "fontPixelSize", "colorPalette", "colorHeaderRow",
             "arrowStyleControls", "shapeAppearanceControls", "stepAppearance", "concealmentType", "textLineHeight"}) {
        QVERIFY2(!panel.rowShown(hidden), hidden);
        QVERIFY2(panel.labelFollowsRow(hidden), hidden);
    }
    // Asks for the label directly, as labelFollowsRow() would also pass if this row had none.
    QVERIFY(panel.form->labelForField(formFieldRow(panel.control("strokeWidth")))->isHidden());
    QVERIFY(panel.control<QLabel>("propertiesHelp")->text().startsWith(QStringLiteral("Bild verschieben")));

    // The image's own defaults take the change.
    panel.control<QDoubleSpinBox>("opacity")->setValue(70);
    QCOMPARE(fixture.document().state().annotations.first().opacity, 0.7);
    QCOMPARE(stored(imageObjectTool, "opacity").toDouble(), 0.7);
    // With sharing off for images, the tool that was active before must not receive the new
    // opacity.
    QVERIFY(!stored(EditorView::Arrow, "opacity").isValid());
}

// The same opacity control serves as the darkening of the surroundings for a spotlight. Name,
// tooltip and starting value follow the tool, and leaving the tool has to bring back the usual
// name.
void PropertiesPanelTest::spotlightOpacityIsItsDarkening()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    Panel panel(fixture);
    fixture.toolAction(EditorView::Spotlight)->trigger();
    QCOMPARE(panel.label("opacity"), QStringLiteral("Abdunkelung"));
    QCOMPARE(panel.control("opacity")->toolTip(), QStringLiteral("Abdunkelung der Umgebung in Prozent (0–100)."));
    QCOMPARE(panel.control<QDoubleSpinBox>("opacity")->value(), 55.0);

    panel.control<QDoubleSpinBox>("opacity")->setValue(80);
    QCOMPARE(stored(EditorView::Spotlight, "opacity").toDouble(), 0.8);
    // Without a selection the value goes to the tool's default and to the next object drawn: 80 %
    // becomes 0.8 in both.
    QCOMPARE(fixture.canvas().nextObjectStyle().opacity, 0.8);

    Annotation spotlight = shape(AnnotationSpotlight);
    spotlight.opacity = 0.5;
    fixture.canvas().selectAnnotation(fixture.add(spotlight));
    panel.control<QDoubleSpinBox>("opacity")->setValue(30);
    // With a spotlight selected, the same control changes the object itself, here from 0.5 to 0.3.
    QCOMPARE(fixture.document().state().annotations.first().opacity, 0.3);

    fixture.toolAction(EditorView::Rectangle)->trigger();
    QCOMPARE(panel.label("opacity"), QStringLiteral("Deckkraft"));
}

// Of the three appearances only the one with an outline has a use for a line width, so the row
// must go for the other two.
void PropertiesPanelTest::stepWithoutOutlineHasNoLineWidth_data()
{
    QTest::addColumn<int>("appearance");
    QTest::addColumn<bool>("lineWidth");
    QTest::newRow("Mit Rand") << int(StepOutlined) << true;
    QTest::newRow("Ohne Rand") << int(StepFlat) << false;
    QTest::newRow("Leichtes 3D") << int(StepRaised) << false;
}

void PropertiesPanelTest::stepWithoutOutlineHasNoLineWidth()
{
    QFETCH(int, appearance);
    QFETCH(bool, lineWidth);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    Panel panel(fixture);

    // The stored appearance of the tool, and a selected marker's own.
    store(EditorView::Step, "appearance", stepAppearanceName(appearance));
    // The default is stored after the panel was built, so triggering the tool has to read it
    // afresh.
    fixture.toolAction(EditorView::Step)->trigger();
    QCOMPARE(panel.rowShown("strokeWidth"), lineWidth);
    QCOMPARE(panel.control<QComboBox>("stepAppearance")->currentData().toInt(), appearance);
    QCOMPARE(fixture.canvas().nextObjectStyle().stepAppearance, appearance);

    // Removes the stored appearance, so that what the panel shows from here on can only come from
    // the marker itself.
    clearSettings();
    fixture.toolAction(EditorView::Select)->trigger();
    Annotation marker = shape(AnnotationStep, QRectF(50, 50, 40, 40));
    marker.stepAppearance = appearance;
    fixture.canvas().selectAnnotation(fixture.add(marker));
    QCOMPARE(panel.rowShown("strokeWidth"), lineWidth);
    QVERIFY(panel.rowShown("stepDiameter"));
    // The marker's diameter is the side of its bounds, 40 x 40 here.
    QCOMPARE(panel.control<QDoubleSpinBox>("stepDiameter")->value(), 40.0);
    QVERIFY(panel.control<QSpinBox>("sequenceValue")->isEnabled());
}

// A transparent fill leaves the outline; a transparent stroke or a width of 0 leaves the area. The
// half transparent blue, with an alpha of 128, still counts as a fill.
void PropertiesPanelTest::automaticAppearanceShowsWhatItAmountsTo_data()
{
    QTest::addColumn<QColor>("stroke");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("shown");
    const QColor red(Qt::red);
    const QColor transparent(Qt::transparent);
    QTest::newRow("transparent fill") << red << transparent << 3.0 << "Nur Rahmen";
    QTest::newRow("fill and visible outline") << red << QColor(0, 0, 255, 128) << 3.0 << "Rahmen und Fläche";
    QTest::newRow("transparent stroke") << transparent << QColor(Qt::blue) << 3.0 << "Nur Fläche";
    QTest::newRow("no width") << red << QColor(Qt::blue) << 0.0 << "Nur Fläche";
}

// The combo box names what the automatic setting comes to for these colours and this width. The
// object has to keep the automatic value, or merely selecting it would fix its appearance.
void PropertiesPanelTest::automaticAppearanceShowsWhatItAmountsTo()
{
    QFETCH(QColor, stroke);
    QFETCH(QColor, fill);
    QFETCH(double, width);
    QFETCH(QString, shown);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    Panel panel(fixture);
    Annotation rectangle = shape(AnnotationRectangle);
    rectangle.stroke = stroke;
    rectangle.fill = fill;
    rectangle.strokeWidth = width;
    fixture.canvas().selectAnnotation(fixture.add(rectangle));
    QCOMPARE(panel.control<QComboBox>("shapeAppearance")->currentText(), shown);
    QCOMPARE(panel.control("shapeFillColor")->property("swatchColor").value<QColor>(), fill);
    // Showing it changes nothing.
    QCOMPARE(fixture.document().state().annotations.first().shapeAppearance, int(ShapeAutomatic));
}

// The width column is what has to be stored when the tool starts with a width of 0: choices with
// an outline raise it to 3, while the plain area leaves it at 0.
void PropertiesPanelTest::explicitAppearanceMakesItsOutlineVisible_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("width");
    QTest::newRow("Rahmen und Fläche") << "Rahmen und Fläche" << "outline-and-fill" << 3.0;
    QTest::newRow("Nur Rahmen") << "Nur Rahmen" << "outline" << 3.0;
    QTest::newRow("Nur Fläche") << "Nur Fläche" << "fill" << 0.0;
}

void PropertiesPanelTest::explicitAppearanceMakesItsOutlineVisible()
{
    QFETCH(QString, choice);
    QFETCH(QString, name);
    QFETCH(double, width);
    // Starts from an outline that could not be seen, with a width of 0, and from a half
    // transparent green. The colour is written with its alpha first, so 80 is the alpha and 00aa00
    // the green.
    store(EditorView::Rectangle, "strokeWidth", 0);
    store(EditorView::Rectangle, "stroke", QStringLiteral("#8000aa00"));
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    Panel panel(fixture);
    fixture.toolAction(EditorView::Rectangle)->trigger();
    auto* appearance = panel.control<QComboBox>("shapeAppearance");
    // A transparent fill shows as "Nur Rahmen"; "Nur Rahmen" is chosen from another entry.
    if (choice == QLatin1StringView("Nur Rahmen"))
        appearance->setCurrentIndex(appearance->findText(QStringLiteral("Nur Fläche")));
    // A combo box reports a change only when its index really changes. Choosing the entry already
    // shown would do nothing, hence the detour above.
    appearance->setCurrentIndex(appearance->findText(choice));

    QCOMPARE(stored(EditorView::Rectangle, "appearance").toString(), name);
    QCOMPARE(stored(EditorView::Rectangle, "strokeWidth").toDouble(), width);
    // The fill defaults to the stroke colour, made opaque.
    QCOMPARE(stored(EditorView::Rectangle, "fill").toString(), QStringLiteral("#ff00aa00"));
    // The fill is stored even for the outline alone, because the detour over the area has already
    // set it. The entry shown must therefore come from the explicit choice and not from the fill.
    QCOMPARE(appearance->currentText(), choice);
    QCOMPARE(fixture.canvas().nextObjectStyle().strokeWidth, width);
    QCOMPARE(fixture.canvas().nextObjectStyle().fill, QColor(0, 0xaa, 0));
}

// With sharing on, a change made to one selected rectangle goes to the other annotations that have
// the property too. It must stay a single undo step, keep the selection and store the default for
// the matching tools.
void PropertiesPanelTest::sharedChangeReachesEveryObjectInOneStep()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage(QSize(600, 400)));
    Panel panel(fixture);
    for (const int kind : {AnnotationArrow, AnnotationLine, AnnotationEllipse, AnnotationText, AnnotationHighlight,
             AnnotationStep, AnnotationPixelate})
        fixture.add(shape(kind));
    QVERIFY(fixture.document().addObject(dimension()));
    const QString rectangle = fixture.add(shape(AnnotationRectangle));
    fixture.canvas().selectAnnotation(rectangle);
    QVERIFY(panel.control<QCheckBox>("shareToolStyle")->isChecked());
    QUndoStack* history = fixture.document().undoStack();
    const int steps = history->count();

    panel.control<QDoubleSpinBox>("strokeWidth")->setValue(9);
    QCOMPARE(history->count(), steps + 1);
    QCOMPARE(history->text(history->count() - 1), QStringLiteral("Objektstile ändern"));
    for (const Annotation& object : fixture.document().state().annotations) {
        const bool hasWidth = hasStyleProperty(object.kind, QStringLiteral("strokeWidth"));
        // Comparing the two truth values checks both directions: an object with a line width must
        // have 9 now, and one without must not have been touched.
        QCOMPARE(object.strokeWidth == 9, hasWidth);
    }
    QCOMPARE(fixture.canvas().selectedAnnotation()->id, rectangle);
    // The default moves to every tool whose objects have a width.
    for (const int tool : {EditorView::Rectangle, EditorView::Arrow, EditorView::Line, EditorView::Ellipse,
             EditorView::Highlight, EditorView::Step, EditorView::Dimension})
        QCOMPARE(stored(tool, "strokeWidth").toDouble(), 9.0);
    // Text and pixelated areas have no line width, so sharing must not leave an unused default for
    // them.
    QVERIFY(!stored(EditorView::Text, "strokeWidth").isValid());
    QVERIFY(!stored(EditorView::Pixelate, "strokeWidth").isValid());
}

// With sharing off, a change to a selected dimension stays with that object. Neither the line
// beside it nor the settings take it over, unlike a selected arrow, whose tool default follows.
void PropertiesPanelTest::unsharedChangeOfADimensionStoresNoDefault()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage(QSize(600, 400)));
    Panel panel(fixture);
    fixture.add(shape(AnnotationLine));
    QVERIFY(fixture.document().addObject(dimension()));
    // The test needs the id to select the dimension. New objects go to the end of the list, so the
    // last one is it.
    const QString measure = fixture.document().state().annotations.last().id;
    fixture.canvas().selectAnnotation(measure);
    QCOMPARE(panel.control<QLabel>("propertyHeading")->text(), QStringLiteral("Bemaßung"));
    panel.control<QCheckBox>("shareToolStyle")->setChecked(false);
    QCOMPARE(stored(EditorView::Dimension, "shareStyle").toBool(), false);

    panel.control<QDoubleSpinBox>("strokeWidth")->setValue(4);
    panel.control<QComboBox>("dimensionStyle")->setCurrentIndex(1);
    const QList<Annotation>& objects = fixture.document().state().annotations;
    // The line was added first and keeps its width of 3, while the dimension went from 1 to 4.
    QCOMPARE(objects.first().strokeWidth, 3.0);
    QCOMPARE(objects.last().strokeWidth, 4.0);
    QCOMPARE(objects.last().dimensionStyle, int(DimensionMechanical));
    QCOMPARE(panel.control<QComboBox>("dimensionStyle")->currentData().toInt(), int(DimensionMechanical));
    // Takes out the two keys that may be there, the sharing switch and the last tool. Whatever is
    // left would be a style default that should not have been written.
    QStringList written = QSettings().allKeys();
    written.removeAll(toolSettingKey(EditorView::Dimension, QStringLiteral("shareStyle")));
    written.removeAll(QStringLiteral("preferences/tool"));
    QCOMPARE(written, QStringList());
}

// The tools expected to hold a font size afterwards, in alphabetical order because the test sorts
// what it finds.
void PropertiesPanelTest::defaultsWithoutASelection_data()
{
    QTest::addColumn<bool>("share");
    QTest::addColumn<QStringList>("tools");
    QTest::newRow("shared") << true << QStringList {"dimension", "step", "text"};
    QTest::newRow("not shared") << false << QStringList {"text"};
}

void PropertiesPanelTest::defaultsWithoutASelection()
{
    QFETCH(bool, share);
    QFETCH(QStringList, tools);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    Panel panel(fixture);
    fixture.toolAction(EditorView::Text)->trigger();
    panel.control<QCheckBox>("shareToolStyle")->setChecked(share);
    const int steps = fixture.document().undoStack()->count();

    panel.control<QDoubleSpinBox>("fontPixelSize")->setValue(40);
    // Nothing is selected, so only defaults change and there must be nothing to undo.
    QCOMPARE(fixture.document().undoStack()->count(), steps);
    QCOMPARE(fixture.canvas().nextObjectStyle().fontSize, 40.0);
    QStringList written;
    QSettings settings;
    for (const QString& key : settings.allKeys()) {
        // The tool is the third part of the key, index 2 counted from 0: a key such as
        // a/b/text/fontSize gives text.
        if (key.endsWith(QLatin1StringView("/fontSize")))
            written.append(key.section(QLatin1Char('/'), 2, 2));
    }
    written.sort();
    QCOMPARE(written, tools);
}

// A value the document refuses must leave no trace: the field goes back to 40, the marker keeps
// its size, and neither an undo step nor a default is stored. The status bar tells the reason.
void PropertiesPanelTest::refusedChangeShowsTheObjectAgain()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    Panel panel(fixture);
    // At the edge of the coordinates a document accepts: a larger marker
    // would reach beyond them.
    const QString marker = fixture.add(shape(AnnotationStep, QRectF(-9'999'990, 50, 40, 40)));
    fixture.canvas().selectAnnotation(marker);
    // Without sharing the change concerns the marker and the step tool alone, so the refusal
    // cannot come from another object.
    panel.control<QCheckBox>("shareToolStyle")->setChecked(false);
    auto* diameter = panel.control<QDoubleSpinBox>("stepDiameter");
    QCOMPARE(diameter->value(), 40.0);
    const int steps = fixture.document().undoStack()->count();

    diameter->setValue(1000);
    QCOMPARE(diameter->value(), 40.0);
    QCOMPARE(fixture.document().undoStack()->count(), steps);
    QCOMPARE(fixture.document().state().annotations.first().bounds.width(), 40.0);
    QVERIFY(!stored(EditorView::Step, "diameter").isValid());
    QStatusBar* status = fixture.window->statusBar();
    QCOMPARE(status->currentMessage(), QStringLiteral("Ein Bildobjekt enthält ungültige Geometrie- oder Stilwerte."));
    // The reason stays for its six seconds.
    auto* timeout = status->findChild<QTimer*>();
    // QStatusBar keeps the timer of a temporary message as a child object, which is how it is
    // found here. An active timer shows that the message will go away by itself.
    QVERIFY(timeout && timeout->isActive());
    QCOMPARE(timeout->interval(), 6000);
}

// Disabling the panel stops mouse and keyboard, but a control changed by code still sends its
// signals. The test uses this to show that the handlers refuse changes themselves while the window
// is busy.
void PropertiesPanelTest::changesWaitWhileBusy()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    Panel panel(fixture);
    fixture.toolAction(EditorView::Rectangle)->trigger();
    fixture.window->setBusy(true);
    QVERIFY(!panel.control("propertiesPanel")->isEnabled());

    // Controls whose change reaches the apply path are shown as stored again.
    auto* target = panel.control<QComboBox>("colorTarget");
    // The rectangle tool starts with the fill as its colour target, so switching to the first
    // entry is a real change that has to be taken back.
    QCOMPARE(target->currentData().toString(), QStringLiteral("fill"));
    target->setCurrentIndex(0);
    QCOMPARE(target->currentData().toString(), QStringLiteral("fill"));
    auto* share = panel.control<QCheckBox>("shareToolStyle");
    share->setChecked(false);
    QVERIFY(share->isChecked());
    // Clicks that were already on their way when the panel was locked.
    Q_EMIT panel.control<QPushButton>("colorPresetGreen")->clicked();
    QVERIFY(!panel.control<QPushButton>("colorPresetGreen")->isChecked());
    Q_EMIT panel.control<QPushButton>("customColorButton")->clicked();
    QVERIFY(fixture.prompts->colorDialogs.isEmpty());
    panel.control<QDoubleSpinBox>("strokeWidth")->setValue(12);
    QCOMPARE(fixture.canvas().nextObjectStyle().strokeWidth, 3.0);
    // The one key comes from triggering the rectangle tool before the window was busy.
    QCOMPARE(QSettings().allKeys(), QStringList {QStringLiteral("preferences/tool")});
}

// A highlight is painted in its fill, but the panel offers that as the line colour. There is
// nothing to choose between, so a heading takes the place of the target selector.
void PropertiesPanelTest::highlightShowsItsFillAsLineColour()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    Panel panel(fixture);
    Annotation highlight = shape(AnnotationHighlight);
    // Stroke and fill differ on purpose: the blue preset can only be checked if the panel reads
    // the fill.
    highlight.stroke = QColor(Qt::red);
    highlight.fill = QColor(0x21, 0x86, 0xdf);
    fixture.canvas().selectAnnotation(fixture.add(highlight));
    QCOMPARE(panel.control<QComboBox>("colorTarget")->currentData().toString(), QStringLiteral("stroke"));
    // isVisibleTo() asks whether the control would be seen if the header row were, so the window
    // itself need not be shown.
    QVERIFY(!panel.control("colorTarget")->isVisibleTo(panel.control("colorHeaderRow")));
    QVERIFY(panel.control("colorHeading")->isVisibleTo(panel.control("colorHeaderRow")));
    QVERIFY(panel.control<QPushButton>("colorPresetBlue")->isChecked());
    QVERIFY(!panel.control<QPushButton>("customColorButton")->isChecked());
    QCOMPARE(panel.control("colorPresetBlue")->accessibleName(),
        QStringLiteral("Linie und Text: Gewählte Linien- oder Füllfarbe auf Blau (#2186df) setzen"));

    // A new line colour is the highlight's colour.
    panel.control<QPushButton>("colorPresetYellow")->click();
    QCOMPARE(fixture.document().state().annotations.first().fill, QColor(0xea, 0x9f, 0x24));
    QVERIFY(panel.control<QPushButton>("colorPresetYellow")->isChecked());
}

// A colour picked from the image goes to whatever the target selector names, the fill at first for
// a rectangle, and leaves the other colour alone.
void PropertiesPanelTest::pickedColourGoesToTheTarget()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    Panel panel(fixture);
    const QString rectangle = fixture.add(shape(AnnotationRectangle));
    fixture.canvas().selectAnnotation(rectangle);
    auto* target = panel.control<QComboBox>("colorTarget");
    QVERIFY(target->isEnabled());
    QCOMPARE(target->currentText(), QStringLiteral("Füllung"));

    panel.control<QToolButton>("colorPickerButton")->click();
    QVERIFY(fixture.canvas().isColorPickActive());
    // Stands for the click on the image that ends the picking.
    Q_EMIT fixture.canvas().colorPicked(QColor(10, 200, 30));
    const Annotation& picked = fixture.document().state().annotations.first();
    QCOMPARE(picked.fill, QColor(10, 200, 30));
    QCOMPARE(picked.stroke, QColor(Qt::red));

    // The target is remembered per tool.
    target->setCurrentIndex(target->findText(QStringLiteral("Linie / Text")));
    // Stored under the rectangle tool although the change was made with an object selected.
    QCOMPARE(stored(EditorView::Rectangle, "colorTarget").toString(), QStringLiteral("stroke"));
    Q_EMIT fixture.canvas().colorPicked(QColor(1, 2, 3));
    QCOMPARE(fixture.document().state().annotations.first().stroke, QColor(1, 2, 3));
}

// The custom button is checked only while the colour matches no preset. Choosing exactly the green
// preset's value in the dialog must therefore check that preset and release the custom button.
void PropertiesPanelTest::customColourEqualToAPresetChecksIt()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    Panel panel(fixture);
    fixture.toolAction(EditorView::Line)->trigger();
    auto* custom = panel.control<QPushButton>("customColorButton");
    // The red default is no preset.
    QVERIFY(custom->isChecked());
    QCOMPARE(custom->toolTip(), QStringLiteral("Eigene Farbe …\nAktuell: #dc3545 · Deckkraft 100 %"));
    QCOMPARE(custom->accessibleName(), QStringLiteral("Eigene Linien- und Textfarbe"));

    // The scripted answer has to be in place before the click, because the dialog is answered
    // within it.
    fixture.prompts->colors = {QColor(0x25, 0x93, 0x4a)};
    custom->click();
    QVERIFY(panel.control<QPushButton>("colorPresetGreen")->isChecked());
    QVERIFY(!custom->isChecked());
    // Colours are stored with their alpha first, so the opaque 25934a gets ff in front.
    QCOMPARE(stored(EditorView::Line, "stroke").toString(), QStringLiteral("#ff25934a"));
    QCOMPARE(fixture.canvas().nextObjectStyle().stroke, QColor(0x25, 0x93, 0x4a));
}

// A selectedKind of -1 means that nothing is selected and the colour goes to the tool's default.
// Transparency is offered for fills and not for strokes. The last column is both the settings key
// and the choice between the object's two colours.
void PropertiesPanelTest::colourDialogs_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("selectedKind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<QString>("property");
    QTest::newRow("rectangle fill") << int(EditorView::Select) << int(AnnotationRectangle) << "shapeFillColor"
                                    << "Füllfarbe" << true << "fill";
    QTest::newRow("rectangle stroke") << int(EditorView::Select) << int(AnnotationRectangle) << "shapeStrokeColor"
                                      << "Randfarbe" << false << "stroke";
    QTest::newRow("ellipse tool's palette on fill") << int(EditorView::Ellipse) << -1 << "customColorButton"
                                                    << "Füllfarbe" << true << "fill";
    QTest::newRow("arrow") << int(EditorView::Arrow) << -1 << "customColorButton" << "Linien- und Textfarbe" << false
                           << "stroke";
    QTest::newRow("selected text") << int(EditorView::Select) << int(AnnotationText) << "customColorButton"
                                   << "Linien- und Textfarbe" << false << "stroke";
}

void PropertiesPanelTest::colourDialogs()
{
    QFETCH(int, tool);
    QFETCH(int, selectedKind);
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(bool, alpha);
    QFETCH(QString, property);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    Panel panel(fixture);
    fixture.toolAction(tool)->trigger();
    if (selectedKind >= 0)
        fixture.canvas().selectAnnotation(fixture.add(shape(selectedKind)));
    const bool fill = property == QLatin1StringView("fill");
    // The alpha of 40 shows whether the colour arrives whole. As a stored default it reads
    // #280a141e: 28 is the alpha of 40, followed by 10, 20 and 30.
    const QColor chosen(10, 20, 30, 40);
    fixture.prompts->colors = {chosen};

    panel.control<QPushButton>(button.toLatin1().constData())->click();
    QCOMPARE(fixture.prompts->colorDialogs.size(), 1);
    const ScriptedPrompts::ColorDialog& asked = fixture.prompts->colorDialogs.first();
    QCOMPARE(asked.title, title);
    QCOMPARE(asked.showAlpha, alpha);
    if (selectedKind >= 0) {
        const Annotation& object = fixture.document().state().annotations.first();
        // With a selection the object itself must carry the colour; the settings are only looked
        // at in the other case.
        QCOMPARE(fill ? object.fill : object.stroke, chosen);
    } else {
        QCOMPARE(stored(tool, property.toLatin1().constData()).toString(), chosen.name(QColor::HexArgb));
    }
}

// No colour is queued in the prompts, so both dialogs end without one. Document, undo history,
// settings and the checked buttons must then be as before.
void PropertiesPanelTest::cancelledDialogChangesNothing()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    Panel panel(fixture);
    Annotation rectangle = shape(AnnotationRectangle);
    // This constructor ignores the alpha bits and gives an opaque colour, which matches the purple
    // preset.
    rectangle.fill = QColor(0x7922ed);
    fixture.canvas().selectAnnotation(fixture.add(rectangle));
    // A copy, not a reference, so the comparison below is with the state before the clicks.
    const DocumentState before = fixture.document().state();
    const int steps = fixture.document().undoStack()->count();
    auto* custom = panel.control<QPushButton>("customColorButton");
    QVERIFY(!custom->isChecked());

    custom->click();
    panel.control<QPushButton>("shapeStrokeColor")->click();
    QCOMPARE(fixture.prompts->colorDialogs.size(), 2);
    // Each dialog starts from the colour it would change: the palette from the fill, which is the
    // target here, and the outline button from the stroke.
    QCOMPARE(fixture.prompts->colorDialogs.first().initial, QColor(0x7922ed));
    QCOMPARE(fixture.prompts->colorDialogs.last().initial, QColor(Qt::red));
    QCOMPARE(fixture.document().undoStack()->count(), steps);
    QVERIFY(fixture.document().state().annotations == before.annotations);
    // Clicking a checkable button changes its state at once, so the panel has to set it back after
    // a cancelled dialog.
    QVERIFY(!custom->isChecked());
    QVERIFY(panel.control<QPushButton>("colorPresetPurple")->isChecked());
    // Not even the last tool is stored, since no tool was triggered here.
    QCOMPARE(QSettings().allKeys(), QStringList());
}

void PropertiesPanelTest::labelBackgroundColour()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage(QSize(600, 400)));
    Panel panel(fixture);
    fixture.toolAction(EditorView::Dimension)->trigger();
    QVERIFY(panel.rowShown("dimensionLabelBackgroundControls"));
    QVERIFY(panel.rowShown("shortWitnessLines"));
    fixture.prompts->colors = {QColor(250, 240, 200, 180)};

    panel.control<QPushButton>("dimensionLabelBackgroundColor")->click();
    QCOMPARE(fixture.prompts->colorDialogs.size(), 1);
    QCOMPARE(fixture.prompts->colorDialogs.first().title, QStringLiteral("Hintergrundfarbe der Maßzahl"));
    QCOMPARE(fixture.prompts->colorDialogs.first().initial, QColor(Qt::white));
    QVERIFY(fixture.prompts->colorDialogs.first().showAlpha);
    // The bytes are alpha, red, green and blue: 180 is b4, 250 is fa, 240 is f0 and 200 is c8.
    QCOMPARE(stored(EditorView::Dimension, "dimensionLabelBackgroundColor").toString(), QStringLiteral("#b4faf0c8"));
    QCOMPARE(panel.control("dimensionLabelBackgroundColor")->property("swatchColor").value<QColor>(),
        QColor(250, 240, 200, 180));
    QCOMPARE(fixture.canvas().nextObjectStyle().labelBackgroundColor, QColor(250, 240, 200, 180));

    // Colour and switch are separate settings: choosing the colour did not need the background to
    // be on, and both must reach the next object.
    panel.control<QCheckBox>("dimensionLabelBackgroundEnabled")->setChecked(true);
    panel.control<QCheckBox>("shortWitnessLines")->setChecked(true);
    QVERIFY(fixture.canvas().nextObjectStyle().labelBackgroundEnabled);
    QVERIFY(fixture.canvas().nextObjectStyle().shortWitnessLines);
}

// Choosing a head from the menu is a way to start drawing arrows. It drops a selection that is no
// arrow, changes to the arrow tool, stores the choice as its default and brings the panel, the
// menu and the tool's preview into line.
void PropertiesPanelTest::arrowHeadFromTheMenu()
{
    WindowFixture fixture;
    Panel panel(fixture);
    auto* block = panel.control<QAction>("arrowHeadStyleBlockAction");
    // The entry is of no use without an image and has to become available as soon as one is
    // loaded.
    QVERIFY(!block->isEnabled());
    QVERIFY(fixture.loadImage());
    QVERIFY(block->isEnabled());
    const QString rectangle = fixture.add(shape(AnnotationRectangle));
    fixture.canvas().selectAnnotation(rectangle);

    block->trigger();
    QVERIFY(!fixture.canvas().selectedAnnotation());
    QCOMPARE(fixture.window->chosenTool(), int(EditorView::Arrow));
    QCOMPARE(fixture.canvas().currentTool(), EditorView::Arrow);
    QCOMPARE(QSettings().value(QStringLiteral("preferences/tool")).toInt(), int(EditorView::Arrow));
    QCOMPARE(stored(EditorView::Arrow, "headStyle").toString(), QStringLiteral("block"));
    QCOMPARE(fixture.canvas().nextObjectStyle().arrowHeadStyle, int(ArrowHeadBlock));
    QCOMPARE(panel.control<QComboBox>("arrowHeadStyle")->currentData().toInt(), int(ArrowHeadBlock));
    QVERIFY(block->isChecked());
    // The tool's action carries the chosen head as a property, so the preview must be updated
    // along with the default.
    QCOMPARE(fixture.toolAction(EditorView::Arrow)->property("arrowHeadStylePreview").toInt(), int(ArrowHeadBlock));

    panel.control<QAction>("doubleHeadedArrowAction")->trigger();
    QCOMPARE(stored(EditorView::Arrow, "doubleHeaded").toBool(), true);
    QVERIFY(panel.control<QCheckBox>("doubleHeadedArrow")->isChecked());
    QVERIFY(fixture.toolAction(EditorView::Arrow)->property("doubleHeadedPreview").toBool());
}

// The counterpart to the menu test: with an arrow selected, a new head goes to that arrow, and
// neither the selection nor the chosen tool changes.
void PropertiesPanelTest::selectedArrowKeepsItsSelection()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    Panel panel(fixture);
    const QString arrow = fixture.add(shape(AnnotationArrow));
    fixture.canvas().selectAnnotation(arrow);
    QVERIFY(panel.rowShown("arrowStyleControls"));
    panel.control<QCheckBox>("shareToolStyle")->setChecked(false);

    auto* heads = panel.control<QComboBox>("arrowHeadStyle");
    heads->setCurrentIndex(heads->findData(int(ArrowHeadOpen)));
    QCOMPARE(fixture.canvas().selectedAnnotation()->id, arrow);
    QCOMPARE(fixture.document().state().annotations.first().arrowHeadStyle, int(ArrowHeadOpen));
    QCOMPARE(fixture.window->chosenTool(), int(EditorView::Select));
    // The menu entry has to follow a choice made in the panel, just as the panel follows the menu.
    QVERIFY(panel.control<QAction>("arrowHeadStyleOpenAction")->isChecked());
    // Unshared: the arrow tool's default too, nothing else.
    QCOMPARE(stored(EditorView::Arrow, "headStyle").toString(), QStringLiteral("open"));
}

// Changing the type converts the selected area in place: its kind changes, while its id and the
// selection stay. The strength belongs to pixelating, so its row goes once the area is blackened.
void PropertiesPanelTest::concealmentTypeConvertsTheSelection()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    Panel panel(fixture);
    const QString area = fixture.add(areaOf(AnnotationPixelate));
    fixture.canvas().selectAnnotation(area);
    auto* type = panel.control<QComboBox>("concealmentType");
    QCOMPARE(type->currentText(), QStringLiteral("Verpixeln"));
    QVERIFY(panel.rowShown("concealmentStrength"));
    QCOMPARE(panel.control<QSpinBox>("concealmentStrength")->value(), 12);
    panel.control<QSpinBox>("concealmentStrength")->setValue(20);
    QCOMPARE(fixture.document().state().annotations.first().blockSize, 20);

    type->setCurrentIndex(type->findText(QStringLiteral("Schwärzen")));
    // A combo box sends activated() only for a choice made by the user, not for setCurrentIndex(),
    // so the test sends it itself.
    Q_EMIT type->activated(type->currentIndex());
    QCOMPARE(fixture.document().state().annotations.first().kind, int(AnnotationRedaction));
    QCOMPARE(fixture.canvas().selectedAnnotation()->id, area);
    QCOMPARE(type->currentText(), QStringLiteral("Schwärzen"));
    QVERIFY(!panel.rowShown("concealmentStrength"));
}

// The layer buttons follow the position of the selected object in the document's list, where the
// last entry is the top layer. An object that is already at one end cannot be moved further that
// way.
void PropertiesPanelTest::arrangementFollowsTheSelection()
{
    WindowFixture fixture;
    Panel panel(fixture);
    auto* top = panel.control<QToolButton>("objectLayerTopButton");
    auto* bottom = panel.control<QToolButton>("objectLayerBottomButton");
    auto* centre = panel.control<QToolButton>("centerObjectHorizontal");
    QVERIFY(top && bottom && centre);
    QCOMPARE(top->accessibleName(), QStringLiteral("In die oberste Ebene"));
    QVERIFY(!centre->isEnabled());
    QVERIFY(fixture.loadImage());
    // Centring becomes available with the image, even before anything is selected.
    QVERIFY(centre->isEnabled());
    const QString first = fixture.add(shape(AnnotationRectangle, QRectF(10, 10, 40, 40)));
    fixture.add(shape(AnnotationEllipse));
    fixture.canvas().selectAnnotation(first);
    QVERIFY(top->isEnabled());
    // The rectangle was added first and is therefore at the bottom.
    QVERIFY(!bottom->isEnabled());

    top->click();
    QCOMPARE(fixture.document().state().annotations.last().id, first);
    QVERIFY(!top->isEnabled());
    QVERIFY(bottom->isEnabled());
    centre->click();
    // The centre moves from 30, the middle of 10 to 50, to 200. Only the horizontal position is
    // checked.
    QCOMPARE(fixture.document().state().annotations.last().bounds.center().x(), 200.0);

    fixture.window->setBusy(true);
    QVERIFY(!centre->isEnabled());
    // This button was enabled just before, so it is the busy state that disables it and not the
    // object's position.
    QVERIFY(!bottom->isEnabled());
}

ORVANTHELIX_TEST_MAIN(PropertiesPanelTest)
#include "tst_properties_panel.moc"
