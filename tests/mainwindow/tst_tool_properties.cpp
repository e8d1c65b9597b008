// The chosen tool and its stored style, on their own and in the editor
// window: choosing and converting tools, restored settings and the style
// handed to the canvas (the dock's rows have tests of their own).

#include "support/TestMain.h"

#include "FlowHost.h"
#include "MainWindowFixture.h"

#include "mainwindow/EditorActions.h"
#include "mainwindow/ToolProperties.h"
#include "mainwindow/ToolStyleSettings.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QDockWidget>
#include <QMainWindow>
#include <QUndoStack>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Each call opens the default settings store afresh. A key that was never written comes back as an
// invalid QVariant, so the tests ask isValid() where "not stored" must be told apart from a stored
// 0 or false.
QVariant stored(const QString& key)
{
    return QSettings().value(key);
}

// The tool properties over a canvas and the actions of a bare main window,
// without the editor window.
struct PropertiesSetup {
    // The dock is created before the image is set, so the properties are already connected to a
    // window when the document gets its 200 by 120 white picture.
    PropertiesSetup()
        : canvas(document)
        , actions(window, false)
        , properties(host, document, canvas, actions, nullptr)
    {
        properties.createPropertiesDock(window);
        QImage image(200, 120, QImage::Format_ARGB32);
        image.fill(Qt::white);
        document.setImage(image);
    }
    // Looks an action up by its "editorTool" property and gives nullptr if none carries that
    // number. The tests dereference the result directly, so ask only for tools that have an
    // action.
    QAction* toolAction(int tool) const
    {
        for (QAction* action : actions.toolGroup->actions()) {
            bool ok = false;
            // A missing or non-numeric property converts to 0, so without the ok flag such an
            // action would pass for tool 0.
            if (action->property("editorTool").toInt(&ok) == tool && ok)
                return action;
        }
        return nullptr;
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The actions need the window, and the properties take the host, document, canvas and
    // actions, so they come last and go first.
    FlowHost host;
    Document document;
    EditorView canvas;
    QMainWindow window;
    EditorActions actions;
    ToolProperties properties;
};

} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot it is named after, which then runs once for each row.
class ToolPropertiesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test function and each data row. A test that needs stored
    // values therefore writes them in its own body, before it builds the window.
    void init() { clearSettings(); }

    void aToolChosenWhileBusyIsRefused();
    void theCanvasToolIsStoredOnceRestored();
    void redactionConvertsASelectedArea();
    void sameConcealmentOnlySwitches();
    void concealmentOverAnotherKindSwitches();
    void restoredTool_data();
    void restoredTool();
    void canvasChangesAreStoredOnlyOnceRestored();
    void restoredZoom_data();
    void restoredZoom();
    void chosenToolHandsItsStoredStyleToTheCanvas();
    void stepSizeIsRemembered_data();
    void stepSizeIsRemembered();
    void captureOptionsAreStoredUnlessBusy();
};

// The same choice is made twice. While the host is busy it must leave the chosen tool, the canvas,
// the strip and the store as they were; once the host is free it must reach them.
void ToolPropertiesTest::aToolChosenWhileBusyIsRefused()
{
    PropertiesSetup setup;
    setup.host.busy = true;
    // Stands in for a click, which moves the check mark before the choice is handled. The refusal
    // then has something to undo, so the later check on Select is a real one.
    setup.toolAction(EditorView::Ellipse)->setChecked(true);
    setup.properties.chooseTool(EditorView::Ellipse);
    QCOMPARE(setup.properties.chosenTool(), int(EditorView::Select));
    QCOMPARE(setup.canvas.currentTool(), EditorView::Select);
    // The strip shows the tool that stays chosen.
    QVERIFY(setup.toolAction(EditorView::Select)->isChecked());
    QVERIFY(!stored(QStringLiteral("preferences/tool")).isValid());

    setup.host.busy = false;
    // Set only so that the last check can show that an accepted choice ends the background mode.
    setup.host.backgroundMode = true;
    setup.properties.chooseTool(EditorView::Ellipse);
    QCOMPARE(setup.properties.chosenTool(), int(EditorView::Ellipse));
    QCOMPARE(setup.canvas.currentTool(), EditorView::Ellipse);
    QCOMPARE(stored(QStringLiteral("preferences/tool")).toInt(), int(EditorView::Ellipse));
    QVERIFY(!setup.host.backgroundMode);
}

// Covers the opposite direction to chooseTool(): the canvas reports its tool and the properties
// follow. The chosen tool and the strip follow at once, but the store is written only when the
// host says that the settings have been restored.
void ToolPropertiesTest::theCanvasToolIsStoredOnceRestored()
{
    PropertiesSetup setup;
    setup.host.settingsRestored = false;
    setup.properties.followCanvasTool(EditorView::Line);
    QCOMPARE(setup.properties.chosenTool(), int(EditorView::Line));
    QVERIFY(setup.toolAction(EditorView::Line)->isChecked());
    QVERIFY(!stored(QStringLiteral("preferences/tool")).isValid());

    setup.host.settingsRestored = true;
    setup.properties.followCanvasTool(EditorView::Text);
    QCOMPARE(stored(QStringLiteral("preferences/tool")).toInt(), int(EditorView::Text));

    // The stored tool comes back as far as the canvas takes it.
    PropertiesSetup restored;
    // The second setup shares nothing with the first but the settings store, so Text can only come
    // from the key written above.
    restored.properties.restoreChosenTool();
    QCOMPARE(restored.properties.chosenTool(), int(EditorView::Text));
    QVERIFY(restored.toolAction(EditorView::Text)->isChecked());
}

// Choosing Redaction while a pixelated area is selected changes that object in place. It keeps its
// id and its selection, and takes an opaque black fill; the tool itself is also switched and
// stored.
void ToolPropertiesTest::redactionConvertsASelectedArea()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    const QString id = fixture.add(areaOf(AnnotationPixelate));
    fixture.canvas().selectAnnotation(id);
    // Counted after the area was added, so the difference below belongs to the conversion alone.
    // One step more means that a single undo takes back kind, fill and opacity together.
    const int steps = fixture.document().undoStack()->count();

    fixture.toolAction(EditorView::Redaction)->trigger();
    const Annotation& converted = fixture.document().state().annotations.first();
    QCOMPARE(converted.id, id);
    QCOMPARE(converted.kind, int(AnnotationRedaction));
    QCOMPARE(converted.fill, QColor(Qt::black));
    QCOMPARE(converted.opacity, 1.0);
    QCOMPARE(fixture.document().undoStack()->count(), steps + 1);
    QVERIFY(fixture.canvas().selectedAnnotation());
    QCOMPARE(fixture.canvas().selectedAnnotation()->id, id);
    QCOMPARE(fixture.window->chosenTool(), int(EditorView::Redaction));
    QCOMPARE(fixture.canvas().currentTool(), EditorView::Redaction);
    QVERIFY(fixture.toolAction(EditorView::Redaction)->isChecked());
    QCOMPARE(stored(QStringLiteral("preferences/tool")).toInt(), int(EditorView::Redaction));
}

// The counterpart to the conversion: the selected area already has the kind of the chosen tool, so
// nothing in the document may change.
void ToolPropertiesTest::sameConcealmentOnlySwitches()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    const QString id = fixture.add(areaOf(AnnotationPixelate));
    fixture.canvas().selectAnnotation(id);
    const int steps = fixture.document().undoStack()->count();

    fixture.toolAction(EditorView::Pixelate)->trigger();
    QCOMPARE(fixture.document().state().annotations.first().kind, int(AnnotationPixelate));
    // An unchanged count shows that no empty undo step was pushed, which the user would otherwise
    // have to undo without seeing an effect.
    QCOMPARE(fixture.document().undoStack()->count(), steps);
    QCOMPARE(fixture.canvas().selectedAnnotation()->id, id);
    QCOMPARE(fixture.window->chosenTool(), int(EditorView::Pixelate));
    QVERIFY(fixture.toolAction(EditorView::Pixelate)->isChecked());
}

// A rectangle is no concealment, so choosing Blur must not turn it into one. The tool changes as
// usual and the selection is dropped, unlike in the two tests above, where the object stays
// selected.
void ToolPropertiesTest::concealmentOverAnotherKindSwitches()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    const QString id = fixture.add(areaOf(AnnotationRectangle));
    fixture.canvas().selectAnnotation(id);

    fixture.toolAction(EditorView::Blur)->trigger();
    QCOMPARE(fixture.document().state().annotations.first().kind, int(AnnotationRectangle));
    QCOMPARE(fixture.canvas().currentTool(), EditorView::Blur);
    QVERIFY(!fixture.canvas().selectedAnnotation());
    QCOMPARE(stored(QStringLiteral("preferences/tool")).toInt(), int(EditorView::Blur));
}

// The column is a QVariant so that a row can store text as well as numbers. Values that cannot be
// used end at Select.
void ToolPropertiesTest::restoredTool_data()
{
    QTest::addColumn<QVariant>("tool");
    QTest::addColumn<int>("chosen");
    QTest::newRow("rectangle") << QVariant(3) << int(EditorView::Rectangle);
    QTest::newRow("dimension") << QVariant(14) << int(EditorView::Dimension);
    QTest::newRow("crop without an image") << QVariant(9) << int(EditorView::Select);
    // Tool 14 above is the last one accepted and 15 is the first number past it, so these two rows
    // pin the upper limit.
    QTest::newRow("beyond the tools") << QVariant(15) << int(EditorView::Select);
    QTest::newRow("negative") << QVariant(-1) << int(EditorView::Select);
    QTest::newRow("not a number") << QVariant("pen") << int(EditorView::Select);
}

void ToolPropertiesTest::restoredTool()
{
    QFETCH(QVariant, tool);
    QFETCH(int, chosen);
    // Has to be stored before the fixture exists, because the window restores its tool while it is
    // being built.
    QSettings().setValue(QStringLiteral("preferences/tool"), tool);
    WindowFixture fixture;
    QCOMPARE(fixture.window->chosenTool(), chosen);
    QCOMPARE(int(fixture.canvas().currentTool()), chosen);
    // Goes through the tool numbers 0 to 14, so the test also fails if a second action stays
    // checked or if a rejected value leaves none checked.
    for (int value = 0; value < 15; ++value)
        QCOMPARE(fixture.toolAction(value)->isChecked(), value == chosen);
}

void ToolPropertiesTest::canvasChangesAreStoredOnlyOnceRestored()
{
    // Written back, the tool would read "3"; the canvas reports the restored
    // tool while the window is built, which must leave the store alone.
    QSettings().setValue(QStringLiteral("preferences/tool"), QStringLiteral("03"));
    WindowFixture fixture;
    QCOMPARE(fixture.window->chosenTool(), int(EditorView::Rectangle));
    QCOMPARE(stored(QStringLiteral("preferences/tool")).toString(), QStringLiteral("03"));

    // The tool is changed on the canvas itself, with no action triggered. Now that the window is
    // complete, the change must reach the store, the chosen tool and the strip.
    fixture.canvas().setTool(EditorView::Line);
    QCOMPARE(stored(QStringLiteral("preferences/tool")).toInt(), int(EditorView::Line));
    QCOMPARE(fixture.window->chosenTool(), int(EditorView::Line));
    QVERIFY(fixture.toolAction(EditorView::Line)->isChecked());
}

void ToolPropertiesTest::restoredZoom_data()
{
    QTest::addColumn<QVariant>("mode");
    QTest::addColumn<QVariant>("factor");
    QTest::addColumn<QString>("shownMode");
    QTest::addColumn<double>("scale");
    QTest::newRow("custom 2") << QVariant("custom") << QVariant(2.0) << "custom" << 2.0;
    // A factor that is out of range or not a number does not cost the mode: "custom" stays and
    // only the factor goes back to 1.0.
    QTest::newRow("custom 25") << QVariant("custom") << QVariant(25) << "custom" << 1.0;
    QTest::newRow("custom below 0.02") << QVariant("custom") << QVariant(0.01) << "custom" << 1.0;
    QTest::newRow("custom not a number") << QVariant("custom") << QVariant("big") << "custom" << 1.0;
    // An unknown mode becomes "fit", and the factor 3 stored beside it is not applied either.
    QTest::newRow("unknown mode") << QVariant("huge") << QVariant(3) << "fit" << 1.0;
}

void ToolPropertiesTest::restoredZoom()
{
    QFETCH(QVariant, mode);
    QFETCH(QVariant, factor);
    QFETCH(QString, shownMode);
    QFETCH(double, scale);
    {
        QSettings settings;
        settings.setValue(QStringLiteral("preferences/zoomMode"), mode);
        settings.setValue(QStringLiteral("preferences/zoomFactor"), factor);
    }
    WindowFixture fixture;
    QCOMPARE(fixture.canvas().currentZoomMode(), shownMode);
    // m11 is the horizontal scale of the view, so the stored factor 2.0 shows here as 2.0. No
    // image is loaded yet at this point.
    QCOMPARE(fixture.canvas().transform().m11(), scale);

    QVERIFY(fixture.loadImage());
    // A zoom set after the restore is written back. In the last row, for example, "huge" and 3 are
    // replaced by "custom" and 0.5.
    fixture.canvas().setZoomPreference(QStringLiteral("custom"), 0.5);
    QCOMPARE(stored(QStringLiteral("preferences/zoomMode")).toString(), QStringLiteral("custom"));
    QCOMPARE(stored(QStringLiteral("preferences/zoomFactor")).toDouble(), 0.5);
}

// Styles are stored per tool before the window is built. Triggering a tool's action must then load
// that tool's values into the style the canvas uses for the next object.
void ToolPropertiesTest::chosenToolHandsItsStoredStyleToTheCanvas()
{
    {
        QSettings settings;
        settings.setValue(toolSettingKey(EditorView::Rectangle, QStringLiteral("stroke")), QStringLiteral("#ff00aa00"));
        settings.setValue(toolSettingKey(EditorView::Rectangle, QStringLiteral("strokeWidth")), 7);
        settings.setValue(toolSettingKey(EditorView::Text, QStringLiteral("fontSize")), 40);
        settings.setValue(toolSettingKey(EditorView::Text, QStringLiteral("textAlignment")), 4);
        settings.setValue(toolSettingKey(EditorView::Arrow, QStringLiteral("headStyle")), QStringLiteral("stealth"));
        settings.setValue(toolSettingKey(EditorView::Arrow, QStringLiteral("doubleHeaded")), true);
    }
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());

    fixture.toolAction(EditorView::Rectangle)->trigger();
    QCOMPARE(fixture.canvas().nextObjectStyle().stroke, QColor(0, 0xaa, 0));
    QCOMPARE(fixture.canvas().nextObjectStyle().strokeWidth, 7.0);

    fixture.toolAction(EditorView::Text)->trigger();
    QCOMPARE(fixture.canvas().nextObjectStyle().fontSize, 40.0);
    QCOMPARE(fixture.canvas().nextObjectStyle().textAlignment, 4);
    // Nothing is stored for the width of Text, so the default 3.0 is expected. A 7.0 here would
    // mean that the rectangle's width had been carried over.
    QCOMPARE(fixture.canvas().nextObjectStyle().strokeWidth, 3.0);

    fixture.toolAction(EditorView::Arrow)->trigger();
    // The head style is stored by name and arrives on the canvas as a number: "stealth" becomes
    // ArrowHeadStealth.
    QCOMPARE(fixture.canvas().nextObjectStyle().arrowHeadStyle, int(ArrowHeadStealth));
    QVERIFY(fixture.canvas().nextObjectStyle().doubleHeaded);

    // Highlight has no stored keys here, so its own defaults must replace what the arrow left
    // behind.
    fixture.toolAction(EditorView::Highlight)->trigger();
    QCOMPARE(fixture.canvas().nextObjectStyle().stroke, QColor(0xff, 0xe3, 0x52));
    QCOMPARE(fixture.canvas().nextObjectStyle().opacity, 0.3);
    QCOMPARE(fixture.canvas().nextObjectStyle().strokeWidth, 20.0);
}

void ToolPropertiesTest::stepSizeIsRemembered_data()
{
    QTest::addColumn<QVariant>("share");
    QTest::addColumn<QStringList>("fontSizeTools");
    // An invalid QVariant stands for "nothing stored", which must act like sharing switched on.
    // The names are listed in sorted order, because the test sorts what it finds.
    QTest::newRow("shared by default") << QVariant() << QStringList {"dimension", "step", "text"};
    QTest::newRow("not shared") << QVariant(false) << QStringList {"step"};
}

void ToolPropertiesTest::stepSizeIsRemembered()
{
    QFETCH(QVariant, share);
    QFETCH(QStringList, fontSizeTools);
    if (share.isValid())
        QSettings().setValue(toolSettingKey(EditorView::Step, QStringLiteral("shareStyle")), share);
    WindowFixture fixture;
    // Emitted by hand in place of a resize on the canvas. The 60 must be stored as the step's
    // diameter and the 30 as a font size, which also goes to the other font size tools if the
    // style is shared.
    Q_EMIT fixture.canvas().stepResized(60, 30);

    QSettings settings;
    QCOMPARE(settings.value(toolSettingKey(EditorView::Step, QStringLiteral("diameter"))).toDouble(), 60.0);
    QStringList written;
    for (const QString& key : settings.allKeys()) {
        if (key.endsWith(QLatin1StringView("/fontSize"))) {
            // Part 2, counted from 0, is the tool name: "preferences/tools/step/fontSize" gives
            // "step".
            written.append(key.section(QLatin1Char('/'), 2, 2));
            QCOMPARE(settings.value(key).toDouble(), 30.0);
        }
    }
    written.sort();
    QCOMPARE(written, fontSizeTools);
}

void ToolPropertiesTest::captureOptionsAreStoredUnlessBusy()
{
    // Stored as false so that the unchecked box proves that the store was read. Nothing is stored
    // for the other box, which must start checked.
    QSettings().setValue(QStringLiteral("preferences/autoClipboard"), false);
    WindowFixture fixture;
    auto* hide = fixture.window->findChild<QCheckBox*>(QStringLiteral("hideDuringCapture"));
    auto* copy = fixture.window->findChild<QCheckBox*>(QStringLiteral("autoClipboard"));
    QVERIFY(hide && copy);
    QVERIFY(hide->isChecked());
    QVERIFY(!copy->isChecked());

    hide->setChecked(false);
    copy->setChecked(true);
    QCOMPARE(stored(QStringLiteral("hideDuringCapture")).toBool(), false);
    QCOMPARE(stored(QStringLiteral("preferences/autoClipboard")).toBool(), true);

    // While the window is busy, a change to either box must be taken back. Both the boxes and the
    // store keep the values set just before.
    fixture.window->setBusy(true);
    hide->setChecked(true);
    copy->setChecked(false);
    QVERIFY(!hide->isChecked());
    QVERIFY(copy->isChecked());
    QCOMPARE(stored(QStringLiteral("hideDuringCapture")).toBool(), false);
    QCOMPARE(stored(QStringLiteral("preferences/autoClipboard")).toBool(), true);
}

// The class with Q_OBJECT is declared in this source file, so the generated moc file has to be
// included after it, or the build lacks its meta object.
ORVANTHELIX_TEST_MAIN(ToolPropertiesTest)
#include "tst_tool_properties.moc"
