// The window's editing controls on the video page, over a real embedded video
// editor: the tool strip, the sections, the side panels, the properties dock,
// the object commands and images inserted as overlays.

#include "support/TestMain.h"

#include "MainWindowFixture.h"

#include "app/AlignFormLayout.h"
#include "app/SettingsKeys.h"
#include "document/DocumentEnums.h"
#include "editor/EditorView.h"
#include "mainwindow/ToolStyleSettings.h"
#include "support/FixtureVideo.h"
#include "video/editor/AnsweringPrompts.h"
#include "video/editor/VideoEditor.h"
#include "video/export/VideoExportDialog.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Builds a test object with known values: opaque, red stroke of width 3, transparent fill. Other
// tests measure against these, so keep them in step: pickedColours expects the red and the
// transparent fill, and sharedStrokeWidth needs a width other than 9 to see a change. No id is set
// here; add() reads it back from the document.
Annotation overlay(int kind, QRectF bounds = QRectF(40, 40, 80, 60))
{
    Annotation object;
    object.kind = kind;
    object.bounds = bounds;
    object.stroke = QColor(Qt::red);
    object.fill = QColor(Qt::transparent);
    object.strokeWidth = 3;
    object.opacity = 1;
    // Arrows and lines also carry their two end points, here the corners of the bounds. With the
    // default bounds that is (40, 40) to (120, 100).
    if (kind == AnnotationArrow || kind == AnnotationLine)
        object.points = {bounds.topLeft(), bounds.bottomRight()};
    if (kind == AnnotationText)
        object.text = QStringLiteral("Hinweis");
    return object;
}

// The window's own action, not one of the embedded editor's.
QAction* windowAction(const MainWindow& window, const char* name)
{
    // Null when no direct child has this object name, so objectCommands checks its four results
    // before using them.
    return window.findChild<QAction*>(QLatin1StringView(name), Qt::FindDirectChildrenOnly);
}

// For actions the tests reach by their visible German label. The text has to match exactly, so
// rewording a label in the window means rewording it here. The first match wins, and no match
// gives null.
QAction* windowActionOfText(const MainWindow& window, const QString& text)
{
    for (QAction* action : window.findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The result is the address of a list element, which a change to the overlays can move or remove.
// Look the overlay up again by id after an edit instead of keeping the pointer.
const VideoOverlay* findOverlay(const VideoEditor& editor, const QString& id)
{
    for (const VideoOverlay& item : editor.timeline().overlays()) {
        if (item.annotation.id == id)
            return &item;
    }
    return nullptr;
}

// The ids come in timeline order, which is also the stacking order with the lowest overlay first.
// objectCommands reads a move to the bottom from it: {lower, upper} becomes {upper, lower}.
QStringList overlayIds(const VideoEditor& editor)
{
    QStringList ids;
    for (const VideoOverlay& item : editor.timeline().overlays())
        ids.append(item.annotation.id);
    return ids;
}

// Writes a plain or a noisy picture. Noise hardly compresses, so the file stays about as large as
// its pixels, while a plain colour shrinks to almost nothing whatever its size.
bool writePng(const QString& path, QSize size, bool noise)
{
    QImage image(size, QImage::Format_RGB32);
    if (noise) {
        // The fixed seed gives the same pixels, and so the same file size, on each run.
        QRandomGenerator generator(87);
        for (int y = 0; y < size.height(); ++y) {
            // A Format_RGB32 pixel is one 32-bit word. The mask sets its top byte to 0xff, as the
            // format expects, and leaves 24 random bits for the colour.
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = generator.generate() | 0xff000000u;
        }
    } else {
        image.fill(Qt::darkCyan);
    }
    return image.save(path, "PNG");
}

} // namespace

// Each test builds its own window through WindowFixture. Shared between them are the temporary
// folder with the two videos, made once in initTestCase, and the application settings, which
// init() clears.
class VideoCanvasEditingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Runs before each test and each data row. The tests write the chosen tool, the arrow style
    // and the stroke widths to QSettings, and without this the next test would start from them.
    void init() { clearSettings(); }

    void objectCommands();
    void stripToolsGoToTheVideoCanvas();
    void redactionConvertsASelectedPixelation();
    void sections();
    void sidePanels_data();
    void sidePanels();
    void propertiesOfTheSelectedOverlay();
    void sharedStrokeWidth();
    void pickedColours();
    void arrowStyleChoosesTheArrow();
    void insertedPictures();
    void insertedPicturesPastTheBudget();
    void insertAfterTheModeChangedIsDropped();
    void typedTextIsCommittedBeforeAnInsert();
    void busyLocksTheVideoCanvas();

private:
    // Opens path on the window's video page; null when it does not open.
    AnsweringPrompts* openOnPage(MainWindow& window, const QString& path);
    // Adds object to the editor's overlays; its id, empty when refused.
    static QString add(VideoEditor& editor, Annotation object);
    // The search covers the window's whole tree, so it works wherever the panel is docked.
    static QWidget* panel(const MainWindow& window)
    {
        return window.findChild<QWidget*>(QStringLiteral("propertiesPanel"));
    }
    // Looks inside the properties panel only, so a widget of the same name elsewhere in the window
    // is not picked up. Null when the name exists with another type than T.
    template <typename T>
    static T* control(const MainWindow& window, const char* name)
    {
        return panel(window)->findChild<T*>(QLatin1StringView(name));
    }

    // Also takes the pictures and the export the tests write. The folder is deleted together with
    // the test object.
    QTemporaryDir m_folder;
    QString m_short; // 3 s
    QString m_long;  // 10 s
};

// The videos are made once because every test needs one. When a check fails here, Qt Test runs
// none of the test functions.
void VideoCanvasEditingTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_short = makeFixtureVideo(m_folder.filePath(QStringLiteral("kurz.mp4")));
    // Only the length differs from the default video, so both clips share the other properties.
    FixtureVideoSpec spec;
    spec.seconds = 10;
    m_long = makeFixtureVideo(m_folder.filePath(QStringLiteral("lang.mp4")), spec);
    QVERIFY(!m_short.isEmpty());
    QVERIFY(!m_long.isEmpty());
}

AnsweringPrompts* VideoCanvasEditingTest::openOnPage(MainWindow& window, const QString& path)
{
    AnsweringPrompts* prompts = answerPrompts(*window.videoEditor());
    // The spy has to exist before the load starts. wait() then counts only signals that arrive
    // while it runs, so this relies on the editor answering from the event loop and not within
    // loadImage().
    QSignalSpy opened(window.videoEditor(), &VideoEditor::videoOpened);
    window.loadImage(path);
    // A signal alone is not enough: the window must also have switched to its video page.
    if (!opened.wait(20000) || !window.isVideoMode())
        return nullptr;
    return prompts;
}

// Goes through the overlay document, as a drawn object does, and not straight to the timeline. The
// object travels from document to timeline to canvas, and the test may only select it once it has
// arrived.
QString VideoCanvasEditingTest::add(VideoEditor& editor, Annotation object)
{
    if (!editor.overlayDocument().addObject(object))
        return {};
    // The new object is the last one in the document, and its id exists only there, since the
    // caller's copy was passed by value.
    const QString id = editor.overlayDocument().state().annotations.constLast().id;
    // The editor writes the overlay to its timeline and rebuilds its canvas.
    if (!QTest::qWaitFor([&] { return findOverlay(editor, id) != nullptr; }, 2000))
        return {};
    // Lets work that was queued by the write run before the caller selects the overlay.
    QCoreApplication::processEvents();
    return id;
}

// Runs the window's object and zoom commands on two overlays, with an image still loaded behind
// the video page. The image's crop and zoom are the control values that show which canvas a
// command reached.
void VideoCanvasEditingTest::objectCommands()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    // The image behind the video page keeps its crop until its own command.
    QVERIFY(fixture.show());
    QVERIFY(fixture.loadImage());
    // Set before the video opens, so the last step of the test has a crop to lift.
    QVERIFY(fixture.document().setCrop(QRect(10, 10, 100, 80)));
    QVERIFY(openOnPage(window, m_short));
    VideoEditor& editor = *window.videoEditor();
    EditorView& canvas = *editor.annotationView();
    const QString lower = add(editor, overlay(AnnotationRectangle));
    // Added second, so it lies above the first one, and apart from it: x from 150 to 210 against
    // 40 to 120.
    const QString upper = add(editor, overlay(AnnotationEllipse, QRectF(150, 100, 60, 40)));
    QVERIFY(!lower.isEmpty() && !upper.isEmpty());

    QAction* remove = windowAction(window, "deleteSelectionAction");
    QAction* toTop = windowAction(window, "objectLayerTop");
    QAction* toBottom = windowAction(window, "objectLayerBottom");
    QAction* centre = windowAction(window, "centerObjectHorizontalAction");
    QVERIFY(remove && toTop && toBottom && centre);
    // A newly added overlay is left selected, so the selection is dropped to see the delete
    // command go grey.
    canvas.selectAnnotation(QString());
    QTRY_VERIFY(!remove->isEnabled());

    // The topmost overlay cannot go higher.
    canvas.selectAnnotation(upper);
    // The actions follow the selection with a delay. Once this one is enabled the others have been
    // updated as well and can be checked without waiting.
    QTRY_VERIFY(remove->isEnabled());
    QVERIFY(!toTop->isEnabled());
    QVERIFY(toBottom->isEnabled());
    toBottom->trigger();
    QTRY_COMPARE(overlayIds(editor), (QStringList{upper, lower}));

    canvas.selectAnnotation(lower);
    centre->trigger();
    const QRectF video = editor.visibleVideoRect();
    // The overlay starts with its centre at x = 80 (40 + 80 / 2), so the check only passes once it
    // was moved. The command leaves the y position out of question here.
    QTRY_COMPARE(findOverlay(editor, lower)->annotation.bounds.center().x(), video.center().x());

    // Zoom acts on the video canvas, the image canvas keeps its own.
    const double imageZoom = fixture.canvas().currentZoomFactor();
    const double videoZoom = canvas.currentZoomFactor();
    windowActionOfText(window, QStringLiteral("Vergrößern"))->trigger();
    QVERIFY(canvas.currentZoomFactor() > videoZoom);
    windowActionOfText(window, QStringLiteral("Einpassen"))->trigger();
    QCOMPARE(canvas.currentZoomMode(), QStringLiteral("fit"));
    QCOMPARE(fixture.canvas().currentZoomFactor(), imageZoom);

    // Nothing while busy.
    canvas.selectAnnotation(lower);
    // The overlay is selected first, so being busy is the only reason left for the action to be
    // disabled. The trigger must then have no effect, which the lookup after it proves.
    window.setBusy(true);
    QVERIFY(!remove->isEnabled());
    remove->trigger();
    QVERIFY(findOverlay(editor, lower));
    window.setBusy(false);

    canvas.selectAnnotation(lower);
    QTRY_VERIFY(remove->isEnabled());
    // Deleting has to add exactly one undo step, so that a single undo brings the overlay back.
    const int steps = editor.undoStack()->count();
    remove->trigger();
    QTRY_VERIFY(!findOverlay(editor, lower));
    QCOMPARE(editor.undoStack()->count(), steps + 1);
    QVERIFY(findOverlay(editor, upper));

    // Only the image's crop is the crop command's.
    QAction* resetCrop = windowActionOfText(window, QStringLiteral("Zuschnitt aufheben"));
    // The command stays enabled on the video page as long as the image has a crop, and lifting it
    // clears the image document's crop to a null rectangle.
    QVERIFY(resetCrop->isEnabled());
    resetCrop->trigger();
    QVERIFY(fixture.document().state().crop.isNull());
}

// Follows one strip tool from the click to the video canvas and to the settings. The image canvas
// has to stay on Select throughout, since both canvases are served by the same strip.
void VideoCanvasEditingTest::stripToolsGoToTheVideoCanvas()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(fixture.show());
    QVERIFY(openOnPage(window, m_short));
    VideoEditor& editor = *window.videoEditor();
    EditorView& canvas = *editor.annotationView();

    QAction* rectangle = fixture.toolAction(EditorView::Rectangle);
    QVERIFY(rectangle->isEnabled());
    // Unlike the drawing tools, the crop tool is not offered on the video page.
    QVERIFY(!fixture.toolAction(EditorView::Crop)->isEnabled());
    // Connected before the first section opens, so its last entry is the one caused by the
    // rectangle tool.
    QSignalSpy sections(&editor, &VideoEditor::videoToolSectionChanged);
    window.findChild<QAction*>(QStringLiteral("videoZoomTool"))->trigger();
    // Section 2 belongs to the zoom tool and -1 means that no section is open.
    QCOMPARE(editor.videoToolSection(), 2);

    // A drawing tool closes the open section, reaches the video canvas and is stored, all within
    // the click. That is why plain comparisons do here.
    rectangle->trigger();
    QCOMPARE(sections.last().first().toInt(), -1);
    QCOMPARE(canvas.currentTool(), EditorView::Rectangle);
    QCOMPARE(fixture.canvas().currentTool(), EditorView::Select);
    QVERIFY(rectangle->isChecked());
    QCOMPARE(QSettings().value(settingKeys::tool).toInt(), int(EditorView::Rectangle));

    // Escape on the video canvas: Select is checked, the stored tool stays.
    canvas.setFocus();
    // The key goes to the viewport, the child widget that receives a scroll area's input.
    QTest::keyClick(canvas.viewport(), Qt::Key_Escape);
    QTRY_COMPARE(canvas.currentTool(), EditorView::Select);
    QVERIFY(fixture.toolAction(EditorView::Select)->isChecked());
    // Leaving a tool with Escape is not a choice of tool, so the settings must still name the
    // rectangle.
    QCOMPARE(QSettings().value(settingKeys::tool).toInt(), int(EditorView::Rectangle));

    // A step resized there is remembered like one on the image.
    Q_EMIT canvas.stepResized(72, 30);
    QCOMPARE(QSettings().value(toolSettingKey(EditorView::Step, QStringLiteral("diameter"))).toDouble(), 72.0);
}

// Choosing the redaction tool while a pixelation is selected turns that overlay into a redaction
// instead of only switching tools.
void VideoCanvasEditingTest::redactionConvertsASelectedPixelation()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(openOnPage(window, m_short));
    VideoEditor& editor = *window.videoEditor();
    Annotation pixels = overlay(AnnotationPixelate);
    // Half opaque on purpose: a redaction must cover what lies below it, so the conversion has to
    // raise this to 1.
    pixels.opacity = 0.5;
    const QString id = add(editor, pixels);
    QVERIFY(!id.isEmpty());
    editor.annotationView()->selectAnnotation(id);
    const int steps = editor.undoStack()->count();

    fixture.toolAction(EditorView::Redaction)->trigger();
    // The lookup uses the old id, so it also proves that the overlay was converted in place and
    // not replaced by a new one.
    QTRY_COMPARE(findOverlay(editor, id)->annotation.kind, int(AnnotationRedaction));
    const Annotation& converted = findOverlay(editor, id)->annotation;
    QCOMPARE(converted.fill, QColor(Qt::black));
    QCOMPARE(converted.opacity, 1.0);
    // Kind, fill and opacity change together in one undo step. Undoing must not stop at a black
    // but half transparent state.
    QCOMPARE(editor.undoStack()->count(), steps + 1);
    QCOMPARE(window.chosenTool(), int(EditorView::Redaction));
    // The selection may return a little later than the converted overlay, so it is awaited before
    // its id is read.
    QTRY_VERIFY(editor.annotationView()->selectedAnnotation());
    QCOMPARE(editor.annotationView()->selectedAnnotation()->id, id);
}

// The section buttons and the drawing tools share one strip, where only one entry may appear
// checked. The test moves from a section to a tool and then tries a section while the window is
// busy.
void VideoCanvasEditingTest::sections()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QAction* zoom = window.findChild<QAction*>(QStringLiteral("videoZoomTool"));
    // In image mode a click only puts the strip back.
    zoom->trigger();
    QVERIFY(!zoom->isChecked());
    QVERIFY(fixture.toolAction(EditorView::Select)->isChecked());

    QVERIFY(openOnPage(window, m_short));
    VideoEditor& editor = *window.videoEditor();
    QVERIFY(zoom->isEnabled());
    zoom->trigger();
    QCOMPARE(editor.videoToolSection(), 2);
    QVERIFY(zoom->isChecked());
    for (QAction* action : window.findChildren<QAction*>()) {
        bool ok = false;
        // Actions without the property leave ok false and pass. Those with it are drawing tools,
        // and none of them may stay checked beside an open section.
        action->property("editorTool").toInt(&ok);
        QVERIFY2(!ok || !action->isChecked(), qPrintable(action->text()));
    }

    fixture.toolAction(EditorView::Arrow)->trigger();
    QCOMPARE(editor.videoToolSection(), -1);
    QVERIFY(fixture.toolAction(EditorView::Arrow)->isChecked());
    QVERIFY(!zoom->isChecked());

    window.setBusy(true);
    for (const char* name : {"videoCursorTool", "videoBackgroundTool", "videoZoomTool", "videoWebcamTool"})
        QVERIFY2(!window.findChild<QAction*>(QLatin1StringView(name))->isEnabled(), name);
    // Enabling the button by force gets the click past the first barrier. The handler must refuse
    // it as well, and must put the strip back to the arrow tool.
    zoom->setEnabled(true); // as a click that slipped through
    zoom->trigger();
    QCOMPARE(editor.videoToolSection(), -1);
    QVERIFY(fixture.toolAction(EditorView::Arrow)->isChecked());
    window.setBusy(false);
    QVERIFY(zoom->isEnabled());
}

// Each row names a state and the panels it shows. The sidebar gives way to a drawing tool, except
// during an export, when it holds the cancel button. The dock appears for a selected overlay or a
// drawing tool, but an open section hides it.
void VideoCanvasEditingTest::sidePanels_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<bool>("selected");
    // Only the sign matters: from 0 up the test opens the background section, and -1 leaves the
    // sections closed.
    QTest::addColumn<int>("section");
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<bool>("sidebar");
    QTest::addColumn<bool>("dock");
    QTest::addRow("select, nothing") << int(EditorView::Select) << false << -1 << false << true << false;
    QTest::addRow("an overlay selected") << int(EditorView::Select) << true << -1 << false << true << true;
    QTest::addRow("a section open") << int(EditorView::Select) << true << 1 << false << true << false;
    QTest::addRow("a drawing tool") << int(EditorView::Rectangle) << false << -1 << false << false << true;
    QTest::addRow("a drawing tool while exporting") << int(EditorView::Rectangle) << false << -1 << true << true << true;
}

void VideoCanvasEditingTest::sidePanels()
{
    QFETCH(int, tool);
    QFETCH(bool, selected);
    QFETCH(int, section);
    QFETCH(bool, exporting);
    QFETCH(bool, sidebar);
    QFETCH(bool, dock);

    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(fixture.show());
    AnsweringPrompts* prompts = openOnPage(window, m_short);
    QVERIFY(prompts);
    VideoEditor& editor = *window.videoEditor();
    const QString id = add(editor, overlay(AnnotationRectangle));
    QVERIFY(!id.isEmpty());
    // Tool, selection, section and export are set in this order, so a later step is not
    // overwritten by an earlier one and the row ends in the state it names.
    fixture.toolAction(tool)->trigger();
    // A new overlay comes selected.
    editor.annotationView()->selectAnnotation(selected ? id : QString());
    if (section >= 0)
        window.findChild<QAction*>(QStringLiteral("videoBackgroundTool"))->trigger();
    if (exporting) {
        // The save path and the dialog's answer are given in advance, so the export starts without
        // anybody at the screen.
        prompts->saveFile = m_folder.filePath(QStringLiteral("export.mp4"));
        prompts->exportDialog = [](VideoExportDialog&) { return true; };
        QVERIFY(editor.exportVideo(false));
        QVERIFY(editor.isExporting());
    }

    QWidget* videoSidebar = window.findChild<QWidget*>(QStringLiteral("videoSidebar"));
    QCOMPARE(videoSidebar->isVisible(), sidebar);
    QCOMPARE(window.findChild<QDockWidget*>(QStringLiteral("propertiesDock"))->isVisible(), dock);
    // The cancel button must be usable while the drawing tool is active. Clicking it also ends the
    // export before the window is destroyed, and the long timeout leaves the encoder time to stop.
    if (exporting) {
        auto* cancel = videoSidebar->findChild<QPushButton*>(QStringLiteral("videoCancelExport"));
        QVERIFY(cancel->isVisible());
        QVERIFY(cancel->isEnabled());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!editor.isExporting(), 20000);
    }
}

// First checks what the panel shows for a selected text, then draws an arrow with nothing selected
// to see the stored style applied.
void VideoCanvasEditingTest::propertiesOfTheSelectedOverlay()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(fixture.show());
    QVERIFY(openOnPage(window, m_short));
    VideoEditor& editor = *window.videoEditor();
    EditorView& canvas = *editor.annotationView();
    const QString text = add(editor, overlay(AnnotationText));
    QVERIFY(!text.isEmpty());
    canvas.selectAnnotation(text);
    QTRY_VERIFY(canvas.selectedAnnotation());
    auto* form = static_cast<QFormLayout*>(panel(window)->layout());
    // The first row of the form is a heading that names the kind of the selected object.
    QCOMPARE(qobject_cast<QLabel*>(form->itemAt(0)->widget())->text(), QStringLiteral("Text"));
    // The panel hides whole rows, so the test asks the row that holds the field and not the field
    // itself.
    QVERIFY(!formFieldRow(control<QWidget>(window, "fontFamily"))->isHidden());
    QVERIFY(!formFieldRow(control<QWidget>(window, "fontPixelSize"))->isHidden());

    // Without a selection a new arrow takes the stored arrow style.
    QSettings().setValue(QStringLiteral("preferences/tools/arrow/headStyle"), QStringLiteral("open"));
    QSettings().setValue(QStringLiteral("preferences/tools/arrow/doubleHeaded"), true);
    // With the text still selected, the panel would describe that object instead of the tool's
    // stored style.
    canvas.selectAnnotation(QString());
    fixture.toolAction(EditorView::Arrow)->trigger();
    const QStringList before = overlayIds(editor);
    // Scene points are mapped to the viewport, so the drag fits any zoom. It starts at (60, 60),
    // on top of the text overlay, where the arrow tool must draw and not move the text.
    const QPoint from = canvas.mapFromScene(QPointF(60, 60));
    const QPoint to = canvas.mapFromScene(QPointF(200, 150));
    QTest::mousePress(canvas.viewport(), Qt::LeftButton, {}, from);
    // The stop halfway makes this a real drag with movement between press and release.
    QTest::mouseMove(canvas.viewport(), (from + to) / 2);
    QTest::mouseMove(canvas.viewport(), to);
    QTest::mouseRelease(canvas.viewport(), Qt::LeftButton, {}, to);
    QTRY_COMPARE(editor.timeline().overlays().size(), before.size() + 1);
    // New overlays are appended, so the arrow is the last one.
    const Annotation& arrow = editor.timeline().overlays().constLast().annotation;
    QCOMPARE(arrow.kind, int(AnnotationArrow));
    QCOMPARE(arrow.arrowHeadStyle, int(ArrowHeadOpen));
    QVERIFY(arrow.doubleHeaded);
}

// With sharing on, one width applies to the overlays and to the stored settings of several tools
// at once. The test covers the accepted change and the refused one.
void VideoCanvasEditingTest::sharedStrokeWidth()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(fixture.show());
    QVERIFY(openOnPage(window, m_short));
    VideoEditor& editor = *window.videoEditor();
    EditorView& canvas = *editor.annotationView();
    const QString box = add(editor, overlay(AnnotationRectangle));
    const QString line = add(editor, overlay(AnnotationLine, QRectF(150, 100, 60, 40)));
    const QString blur = add(editor, overlay(AnnotationBlur, QRectF(20, 150, 60, 40)));
    QVERIFY(!box.isEmpty() && !line.isEmpty() && !blur.isEmpty());
    canvas.selectAnnotation(box);
    QTRY_VERIFY(canvas.selectedAnnotation());
    // Sharing is on by default, as the settings were cleared before the test.
    QVERIFY(control<QCheckBox>(window, "shareToolStyle")->isChecked());
    auto* width = control<QDoubleSpinBox>(window, "strokeWidth");

    const int steps = editor.undoStack()->count();
    // Changes the width from 3 to 9. The rectangle is selected, yet the line follows too, both in
    // a single undo step, and the settings of both tools take the new value.
    width->setValue(9);
    QCOMPARE(editor.undoStack()->count(), steps + 1);
    QCOMPARE(findOverlay(editor, box)->annotation.strokeWidth, 9.0);
    QCOMPARE(findOverlay(editor, line)->annotation.strokeWidth, 9.0);
    QCOMPARE(QSettings().value(toolSettingKey(EditorView::Rectangle, QStringLiteral("strokeWidth"))).toDouble(), 9.0);
    QCOMPARE(QSettings().value(toolSettingKey(EditorView::Line, QStringLiteral("strokeWidth"))).toDouble(), 9.0);

    // A press held on the canvas makes the editor refuse: nothing is stored
    // and the control shows the overlays' width again.
    const QPoint empty = canvas.mapFromScene(QPointF(300, 20));
    QTest::mousePress(canvas.viewport(), Qt::LeftButton, {}, empty);
    // A press on an empty spot can drop the selection, so the rectangle is selected again for the
    // width control to act on.
    canvas.selectAnnotation(box);
    width->setValue(14);
    // The control has to jump back from 14 to 9, or it would show a width that no overlay has.
    QCOMPARE(width->value(), 9.0);
    QCOMPARE(findOverlay(editor, box)->annotation.strokeWidth, 9.0);
    QCOMPARE(QSettings().value(toolSettingKey(EditorView::Rectangle, QStringLiteral("strokeWidth"))).toDouble(), 9.0);
    // Ends the held press, so the window does not close in the middle of a gesture.
    QTest::mouseRelease(canvas.viewport(), Qt::LeftButton, {}, empty);
}

// Both canvases can report a picked colour, but only the one on the visible page may change
// anything.
void VideoCanvasEditingTest::pickedColours()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(fixture.loadImage());
    QVERIFY(openOnPage(window, m_short));
    VideoEditor& editor = *window.videoEditor();
    const QString box = add(editor, overlay(AnnotationRectangle));
    QVERIFY(!box.isEmpty());
    editor.annotationView()->selectAnnotation(box);
    auto* target = control<QComboBox>(window, "colorTarget");
    // Points the picked colour at the fill, so the red stroke can serve as proof that nothing else
    // was touched.
    target->setCurrentIndex(target->findData(QStringLiteral("fill")));

    // The image canvas is behind the video page now. Its blue must not reach the selected overlay,
    // which keeps its transparent fill.
    Q_EMIT fixture.canvas().colorPicked(QColor(Qt::blue));
    QCOMPARE(findOverlay(editor, box)->annotation.fill, QColor(Qt::transparent));
    Q_EMIT editor.annotationView()->colorPicked(QColor(Qt::green));
    QTRY_COMPARE(findOverlay(editor, box)->annotation.fill, QColor(Qt::green));
    QCOMPARE(findOverlay(editor, box)->annotation.stroke, QColor(Qt::red));
    QVERIFY(fixture.document().state().annotations.isEmpty());
}

// Changing the arrow style with no arrow selected counts as choosing the arrow tool. It also halts
// playback, since drawing needs a still frame.
void VideoCanvasEditingTest::arrowStyleChoosesTheArrow()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(fixture.show());
    // The 10 s video is still far from its end when the style changes, so a stop is the work of
    // the command and not of the clip running out.
    QVERIFY(openOnPage(window, m_long));
    VideoEditor& editor = *window.videoEditor();
    auto* player = editor.findChildren<QMediaPlayer*>().first();
    editor.togglePlayback();
    QTRY_COMPARE(player->playbackState(), QMediaPlayer::PlayingState);

    auto* head = control<QComboBox>(window, "arrowHeadStyle");
    QVERIFY(head->isEnabled());
    // The entry is found by its stored value and not by its position, so the list may be
    // reordered.
    head->setCurrentIndex(head->findData(int(ArrowHeadOpen)));
    QTRY_VERIFY(player->playbackState() != QMediaPlayer::PlayingState);
    QCOMPARE(editor.annotationView()->currentTool(), EditorView::Arrow);
    QCOMPARE(window.chosenTool(), int(EditorView::Arrow));
    QCOMPARE(QSettings().value(settingKeys::tool).toInt(), int(EditorView::Arrow));
    // The settings keep the style as the word "open", not as the number of the enum.
    QCOMPARE(QSettings().value(QStringLiteral("preferences/tools/arrow/headStyle")).toString(), QStringLiteral("open"));
}

// A picture much larger than the video is inserted from a file. It must arrive scaled, centred and
// selected, with the window back on the select tool.
void VideoCanvasEditingTest::insertedPictures()
{
    const QString picture = m_folder.filePath(QStringLiteral("gross.png"));
    QVERIFY(writePng(picture, QSize(4000, 3000), false));
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(openOnPage(window, m_long));
    VideoEditor& editor = *window.videoEditor();
    // Starts from another tool, so that the change to Select after the insert can be seen.
    fixture.toolAction(EditorView::Rectangle)->trigger();

    QAction* fromFile = fixture.action(QStringLiteral("Aus Datei einfügen …"));
    QVERIFY(fromFile->isEnabled());
    fixture.prompts->files = {picture};
    fromFile->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!editor.timeline().overlays().isEmpty(), 10000);
    const VideoOverlay& inserted = editor.timeline().overlays().constFirst();
    QCOMPARE(inserted.annotation.kind, int(AnnotationImage));
    // Both sides shrink by the same factor, 0.064: 4000 becomes 256 and 3000 becomes 192, which
    // keeps the 4:3 shape.
    QCOMPARE(inserted.annotation.bounds.size(), QSizeF(256, 192));
    QCOMPARE(inserted.annotation.bounds.center(), editor.visibleVideoRect().center());
    // An inserted picture is there at once, without fading in.
    QCOMPARE(inserted.fadeInMs, qint64(0));
    QCOMPARE(fixture.status(), QStringLiteral("Bild als bearbeitbares Objekt eingefügt."));
    QCOMPARE(window.chosenTool(), int(EditorView::Select));
    QCOMPARE(editor.annotationView()->currentTool(), EditorView::Select);
    QTRY_VERIFY(editor.annotationView()->selectedAnnotation());
    QCOMPARE(editor.annotationView()->selectedAnnotation()->id, inserted.annotation.id);
    QVERIFY(fixture.document().state().annotations.isEmpty());
}

// Inserts the same noisy picture until the editor refuses it. The refusal must leave the timeline
// and the overlay document as they were before that attempt.
void VideoCanvasEditingTest::insertedPicturesPastTheBudget()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(openOnPage(window, m_long));
    VideoEditor& editor = *window.videoEditor();
    const QString picture = m_folder.filePath(QStringLiteral("rauschen.png"));
    // Incompressible pictures: three fit the edit's budget, the fourth does not.
    QVERIFY(writePng(picture, QSize(700, 700), true));
    // One answer for each of the five possible attempts.
    fixture.prompts->files = {picture, picture, picture, picture, picture};
    QAction* fromFile = fixture.action(QStringLiteral("Aus Datei einfügen …"));
    const QString refusal = QStringLiteral("Die eingefügten Bilder überschreiten das Speicherbudget des Videoprojekts "
                                           "(4 MiB). Bitte kleinere Bilder verwenden.");
    qsizetype count = 0;
    for (int attempt = 0; attempt < 5 && fixture.status() != refusal; ++attempt) {
        // Taken before each attempt, so after the loop it holds the number of overlays from before
        // the refused one. If attempt n is refused, count is n - 1.
        count = editor.timeline().overlays().size();
        fromFile->trigger();
        // The picture is read in the background. The window stays busy until the answer is in, and
        // the status must not be compared earlier.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isBusy(), 10000);
        QCoreApplication::processEvents();
    }
    QCOMPARE(fixture.status(), refusal);
    QVERIFY(count > 0);
    // The refused picture may be left in neither list, and both must agree.
    QCOMPARE(editor.timeline().overlays().size(), count);
    QCOMPARE(editor.overlayDocument().state().annotations.size(), count);
    // QStatusBar keeps a child timer for a message that has a time limit, which makes the 6 s
    // readable from outside.
    auto* messageTimer = window.statusBar()->findChild<QTimer*>();
    QVERIFY(messageTimer && messageTimer->isActive());
    QCOMPARE(messageTimer->interval(), 6000);
}

// An insert belongs to the page it was started on. When the page changes while the picture is
// loading, the picture must reach neither the video nor the image.
void VideoCanvasEditingTest::insertAfterTheModeChangedIsDropped()
{
    const QString picture = m_folder.filePath(QStringLiteral("klein.png"));
    QVERIFY(writePng(picture, QSize(60, 40), false));
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    // With an image loaded the image page could take the picture, so its empty list shows that the
    // insert was really dropped.
    QVERIFY(fixture.loadImage());
    QVERIFY(openOnPage(window, m_short));
    fixture.prompts->files = {picture};
    fixture.action(QStringLiteral("Aus Datei einfügen …"))->trigger();
    // Proves that the load is still pending, so the page change below falls between the request
    // and its answer.
    QVERIFY(window.isBusy());
    window.setVideoMode(false);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isBusy(), 10000);
    QCoreApplication::processEvents();
    QVERIFY(fixture.document().state().annotations.isEmpty());
    QVERIFY(window.videoEditor()->timeline().overlays().isEmpty());
}

// Text being typed is not yet an overlay. Inserting a picture has to commit it first, or the typed
// words would be lost or end up above the picture.
void VideoCanvasEditingTest::typedTextIsCommittedBeforeAnInsert()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(fixture.show());
    QVERIFY(openOnPage(window, m_long));
    VideoEditor& editor = *window.videoEditor();
    EditorView& canvas = *editor.annotationView();
    fixture.toolAction(EditorView::Text)->trigger();
    const QPoint at = canvas.mapFromScene(QPointF(80, 80));
    QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, at);
    // The click opened an inline text field that took the focus, so the keys go to the focused
    // widget and not to the canvas.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Titel"));
    QVERIFY(editor.timeline().overlays().isEmpty());

    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::yellow);
    QApplication::clipboard()->setImage(image);
    fixture.action(QStringLiteral("Aus Zwischenablage einfügen"))->trigger();
    // Two overlays are expected, first the text and then the image. The order proves that the text
    // was committed before the insert.
    QTRY_COMPARE(editor.timeline().overlays().size(), 2);
    QCOMPARE(editor.timeline().overlays().constFirst().annotation.kind, int(AnnotationText));
    QCOMPARE(editor.timeline().overlays().constFirst().annotation.text, QStringLiteral("Titel"));
    QCOMPARE(editor.timeline().overlays().constLast().annotation.kind, int(AnnotationImage));
}

// While the window is busy the canvas, the properties panel and the drawing tools are all locked,
// so no edit can start from any of them. Canvas and panel must come back afterwards.
void VideoCanvasEditingTest::busyLocksTheVideoCanvas()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(openOnPage(window, m_short));
    EditorView* canvas = window.findChild<EditorView*>(QStringLiteral("videoAnnotationView"));
    QVERIFY(canvas);
    window.setBusy(true);
    QVERIFY(!canvas->isEnabled());
    QVERIFY(!panel(window)->isEnabled());
    QVERIFY(!fixture.toolAction(EditorView::Rectangle)->isEnabled());
    window.setBusy(false);
    QVERIFY(canvas->isEnabled());
    QVERIFY(panel(window)->isEnabled());
}

ORVANTHELIX_TEST_MAIN(VideoCanvasEditingTest)
#include "tst_video_canvas_editing.moc"
