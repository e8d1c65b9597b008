// The editor's filter on the application: click-to-play and the hover
// button on the picture, Delete and Backspace, and the presses that switch
// the canvas back or clear the clip marks. Driven with real mouse and key
// events on generated recordings through the GStreamer backend.

#include "support/TestMain.h"

#include "PlaybackFixture.h"
#include "editor/CanvasDriver.h"
#include "support/FixtureVideo.h"

#include "editor/EditorView.h"
#include "video/editor/PlaybackHoverOverlay.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The overlay runs from 0 to 3000 ms without fades, the full length of the recording, so it can be
// seen at whatever position a test leaves the editor.
VideoOverlay rectangleOverlay(const QString& id, QRectF bounds, double rotation = 0)
{
    VideoOverlay overlay;
    overlay.annotation.id = id;
    overlay.annotation.kind = AnnotationRectangle;
    overlay.annotation.bounds = bounds;
    overlay.annotation.rotationDegrees = rotation;
    overlay.inMs = 0;
    overlay.outMs = 3000;
    overlay.fadeInMs = 0;
    overlay.fadeOutMs = 0;
    return overlay;
}

// Opens the recording and waits until a composed preview is on display.
bool openWithPreview(VideoEditor& editor, const QString& path)
{
    // A failed opening returns at once, so the wait for the preview is not spent on a video that
    // never came.
    if (!openAndShowFirstFrame(editor, path))
        return false;
    return QTest::qWaitFor([&] { return editor.isPreviewReady(); }, kMediaWaitMs);
}

// After a timeline change: the frame and its preview are back.
bool previewBack(VideoEditor& editor)
{
    return frameLanded(editor) && QTest::qWaitFor([&] { return editor.isPreviewReady(); }, kMediaWaitMs);
}

// Sends the three events in the order Qt delivers them for a real key: override, press, release.
// sendEvent is synchronous and passes through the application's event filters, so the editor's
// filter has seen each event before the next is built. The events live on the stack, as sendEvent
// takes no ownership.
void sendKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
    QApplication::sendEvent(widget, &override);
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

} // namespace

// Each test builds its own editor on the stack, so selection, tool and playback state never pass
// from one to the next. Only the recording is shared: it is made once and afterwards just opened.
// Positions given to the canvas driver are in the coordinates the overlays use, not in screen
// pixels.
class VideoEditorInputTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void aClickTogglesPlaybackADragDoesNot();
    void clicksNearObjectsOrOnThePaddingNeverPlay_data();
    void clicksNearObjectsOrOnThePaddingNeverPlay();
    void aVideoOpenedDuringTheClickCancelsIt();
    void deleteActsOnlyOutsideTextInput();
    void aPressOnATrackSwitchesBackToSelect();
    void aPressOnEmptySidebarClearsTheClipMarks();

private:
    // Removed together with the test object, so the recording outlives each editor that opens it.
    QTemporaryDir m_folder;
    QString m_recording; // 320 × 240, 3 s
};

// When a check fails here, QtTest skips the test functions instead of running them without a
// recording.
void VideoEditorInputTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_recording = makeFixtureVideo(m_folder.filePath(QStringLiteral("recording.mp4")));
    QVERIFY(!m_recording.isEmpty());
}

// QtTest calls this before each test function and before each data row.
void VideoEditorInputTest::init()
{
    clearSettings();
}

void VideoEditorInputTest::aClickTogglesPlaybackADragDoesNot()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openWithPreview(editor, m_recording));
    CanvasDriver driver(*editor.annotationView());
    auto* hover = editor.annotationView()->viewport()->findChild<PlaybackHoverOverlay*>();
    const int slack = QApplication::startDragDistance();
    // The steps below depend on this range: a move of 3 px has to count as a click and one of 20
    // px as a drag.
    QVERIFY(slack > 3 && slack < 20);

    driver.move(QPointF(160, 120));
    QVERIFY(hover->isVisible());
    QCOMPARE(hover->accessibleName(), QStringLiteral("Abspielen"));
    // A press hides it; a click within the drag distance plays.
    driver.press(QPointF(160, 120));
    QVERIFY(!hover->isVisible());
    driver.move(QPointF(163, 120));
    driver.release(QPointF(163, 120));
    // Playback starts asynchronously, so the state is polled instead of read right after the
    // release.
    QVERIFY(QTest::qWaitFor([&] { return isPlaying(editor); }, kMediaWaitMs));
    driver.move(QPointF(163, 121));
    QCOMPARE(hover->accessibleName(), QStringLiteral("Pause"));
    // A click on the playing video pauses it.
    driver.click(QPointF(163, 121));
    QVERIFY(QTest::qWaitFor([&] { return !isPlaying(editor); }, kMediaWaitMs));

    // Pausing brings a new frame and preview. The drag starts only once both are there, so that a
    // refusal to play can be put down to the drag.
    QVERIFY(previewBack(editor));
    // The pointer goes from x 100 over 110 to 120, 20 px in all, which is past the drag distance
    // checked above.
    driver.press(QPointF(100, 100));
    driver.move(QPointF(110, 100));
    driver.move(QPointF(120, 100));
    driver.release(QPointF(120, 100));
    // That nothing starts cannot be polled for, so the event loop gets a short while in which a
    // wrong start would show.
    QTest::qWait(50);
    QVERIFY(!isPlaying(editor));
    QVERIFY(hover->isVisible());
}

void VideoEditorInputTest::clicksNearObjectsOrOnThePaddingNeverPlay_data()
{
    QTest::addColumn<QList<VideoOverlay>>("overlays");
    QTest::addColumn<int>("padding");
    QTest::addColumn<QPointF>("click");
    const QList<VideoOverlay> none;
    const QList<VideoOverlay> plain{rectangleOverlay(QStringLiteral("a"), QRectF(100, 100, 60, 40))};
    // The unturned rectangle covers x 100 to 160 and y 100 to 140, with its centre at (130, 120).
    // Turned by 90° about that centre it covers x 110 to 150 and y 90 to 150. A click at y 85 is
    // then 5 px from the turned edge, but 15 px from the unturned one.
    const QList<VideoOverlay> turned{rectangleOverlay(QStringLiteral("a"), QRectF(100, 100, 60, 40), 90)};
    // 5 px off: within the click margin, beyond the canvas's own reach at this zoom.
    QTest::newRow("5 px left of an object") << plain << 0 << QPointF(95, 120);
    // Turned by 90°, the object reaches up to y 90: 85 is near it, not near the unturned one.
    QTest::newRow("near the turned outline") << turned << 0 << QPointF(130, 85);
    // With a padding of 40 the picture starts at (40, 40), so (20, 20) lies outside it.
    QTest::newRow("on the padding") << none << 40 << QPointF(20, 20);
}

// Each row clicks twice in the same editor: first where nothing may play, then on free picture.
// The second click shows that the first was refused for its place and not because clicks do
// nothing at all.
void VideoEditorInputTest::clicksNearObjectsOrOnThePaddingNeverPlay()
{
    QFETCH(QList<VideoOverlay>, overlays);
    QFETCH(int, padding);
    QFETCH(QPointF, click);
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openWithPreview(editor, m_recording));
    if (!overlays.isEmpty())
        QVERIFY(editor.timeline().setOverlays(overlays));
    if (padding > 0) {
        // Works on a copy and sets it back whole, so the other presentation values stay as they
        // were.
        VideoPresentation presentation = editor.timeline().presentation();
        presentation.background.enabled = true;
        presentation.background.padding = padding;
        QVERIFY(editor.timeline().setPresentation(presentation));
    }
    // The zoom below is read only after the changed canvas has been shown.
    QVERIFY(previewBack(editor));
    // The canvas reaches 6 viewport pixels around an object, less than 5 canvas pixels here.
    QVERIFY(editor.annotationView()->transform().m11() > 1.25);
    CanvasDriver driver(*editor.annotationView());
    driver.move(click);
    driver.click(click);
    QTest::qWait(50);
    QVERIFY(!isPlaying(editor));

    // Far from anything on the picture the same click plays.
    const QPointF free = padding > 0 ? QPointF(padding + 30, padding + 200) : QPointF(30, 200);
    // The point is (30, 200) without padding and (70, 240) with a padding of 40, which is the same
    // spot of the picture in both cases.
    driver.move(free);
    driver.click(free);
    QVERIFY(QTest::qWaitFor([&] { return isPlaying(editor); }, kMediaWaitMs));
    editor.pause();
}

void VideoEditorInputTest::aVideoOpenedDuringTheClickCancelsIt()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openWithPreview(editor, m_recording));
    CanvasDriver driver(*editor.annotationView());
    driver.move(QPointF(160, 120));
    driver.press(QPointF(160, 120));
    // Created after the first opening and before the second, so it can neither count the old
    // signal nor miss the new one.
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    // The path is the same as before, so it has to be the opening itself that cancels the click,
    // not a change of file.
    QVERIFY(editor.openVideo(m_recording));
    QVERIFY(opened.wait(kMediaWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return editor.isPreviewReady(); }, kMediaWaitMs));
    // Released on the new video, which nobody clicked.
    driver.release(QPointF(160, 120));
    QTest::qWait(200);
    QVERIFY(!isPlaying(editor));
}

// The selection stays the same while the focus moves, so the answers of canDeleteSelection differ
// by focus alone: false in the time field, true on the play button, false again in the canvas
// text.
void VideoEditorInputTest::deleteActsOnlyOutsideTextInput()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openWithPreview(editor, m_recording));
    QVERIFY(editor.timeline().setOverlays({rectangleOverlay(QStringLiteral("a"), QRectF(100, 100, 60, 40))}));
    editor.annotationView()->selectAnnotation(QStringLiteral("a"));
    QCOMPARE(editor.selectedOverlayId(), QStringLiteral("a"));

    // In a time field of the sidebar, Delete edits the field's text.
    auto* fadeIn = named<QDoubleSpinBox>(editor, "videoOverlayFadeIn");
    fadeIn->setFocus();
    // The focus has to have arrived, since the next check depends on which widget holds it.
    QVERIFY(QTest::qWaitFor([&] { return fadeIn->hasFocus(); }, 2000));
    QVERIFY(!editor.canDeleteSelection());
    QTest::keyClick(fadeIn, Qt::Key_Delete);
    QCOMPARE(editor.timeline().overlays().size(), 1);

    // Ctrl+Delete is none of the editor's keys.
    auto* play = named<QPushButton>(editor, "videoPlay");
    play->setFocus();
    QVERIFY(editor.canDeleteSelection());
    sendKey(play, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(editor.timeline().overlays().size(), 1);
    sendKey(play, Qt::Key_Delete);
    QVERIFY(QTest::qWaitFor([&] { return editor.timeline().overlays().isEmpty(); }, 2000));

    // While a text is typed on the canvas, the keys are the text's.
    QVERIFY(previewBack(editor));
    editor.setTool(EditorView::Text);
    CanvasDriver driver(*editor.annotationView());
    driver.click(QPointF(60, 60));
    // The click made the canvas open its text input, and the keys go to whichever widget took the
    // focus for it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    QVERIFY(!editor.canDeleteSelection());
    sendKey(QApplication::focusWidget(), Qt::Key_Backspace);
    // Committing turns the typed text into an overlay. Backspace took the b from "ab", so one
    // overlay with the text "a" is left; the list was empty before.
    QVERIFY(editor.annotationView()->commitPendingEdits());
    QVERIFY(QTest::qWaitFor([&] { return editor.timeline().overlays().size() == 1; }, 2000));
    QCOMPARE(editor.timeline().overlays().first().annotation.text, QStringLiteral("a"));
}

void VideoEditorInputTest::aPressOnATrackSwitchesBackToSelect()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openWithPreview(editor, m_recording));
    VideoFilmstrip* strip = filmstrip(editor);
    editor.setTool(EditorView::Rectangle);
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(40, strip->height() / 2));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(40, strip->height() / 2));
    QCOMPARE(editor.annotationView()->currentTool(), EditorView::Select);

    // The spy is in place before the section is opened, so it counts two changes: to Background,
    // then to -1 through the press.
    QSignalSpy sections(&editor, &VideoEditor::videoToolSectionChanged);
    editor.setVideoToolSection(VideoToolsPanel::Background);
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(40, strip->height() / 2));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(40, strip->height() / 2));
    // -1 stands for no open section.
    QCOMPARE(editor.videoToolSection(), -1);
    QCOMPARE(sections.count(), 2);
    QCOMPARE(sections.last().first().toInt(), -1);
}

void VideoEditorInputTest::aPressOnEmptySidebarClearsTheClipMarks()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openWithPreview(editor, m_recording));
    VideoFilmstrip* strip = filmstrip(editor);
    QCOMPARE(strip->selectedSegment(), 0);
    // A press on a button is no press on empty sidebar, so the clip mark has to survive it. The
    // click starts playback, which the next line stops.
    QTest::mouseClick(named<QPushButton>(editor, "videoPlay"), Qt::LeftButton);
    editor.pause();
    QCOMPARE(strip->selectedSegment(), 0);
    QWidget* page = named<QWidget>(editor, "videoPropertiesPage");
    // The point is 5 px above the lower edge of the page, in the middle of its width, where the
    // press is meant to meet no control.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(page->width() / 2, page->height() - 5));
    QCOMPARE(strip->selectedSegment(), -1);
}

ORVANTHELIX_TEST_MAIN(VideoEditorInputTest)
#include "tst_video_editor_input.moc"
