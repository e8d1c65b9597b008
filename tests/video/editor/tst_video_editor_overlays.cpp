// Overlays on the video canvas: new overlays and their times, lanes,
// selection from the lane, Delete, the tool switch, the split, sidebar
// times and refused edits; and the properties page with the recorded-source
// switches. On generated recordings through the GStreamer backend.

#include "support/TestMain.h"

#include "PlaybackFixture.h"
#include "editor/CanvasDriver.h"
#include "support/FixtureVideo.h"

#include "editor/EditorView.h"
#include "video/widgets/VideoOverlayTrack.h"
#include "video/widgets/VideoZoomTrack.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Drives a real editor on short generated clips and checks that timeline, canvas document, lanes
// and sidebar agree after an edit. Each test builds its own editor, shows it and opens a clip
// before it touches anything. Objects enter on the canvas and end up in the timeline, or are set
// in the timeline and show on the canvas. Some of these steps finish on a later turn of the event
// loop, which is why certain checks wait and others do not. The undo steps counted and named here
// are the timeline's.
VideoOverlay overlay(const QString& id, qint64 inMs, qint64 outMs, int kind = AnnotationRectangle)
{
    VideoOverlay result;
    result.annotation.id = id;
    result.annotation.kind = kind;
    result.annotation.bounds = QRectF(20, 20, 40, 30);
    result.annotation.text = kind == AnnotationText ? QStringLiteral("Hallo") : QString();
    // The fades are left at what VideoOverlay starts with; sidebarTimesAndTheirRefusal reads that
    // as 0.25 s.
    result.inMs = inMs;
    result.outMs = outMs;
    return result;
}

// Draws a rectangle on the canvas and waits until the timeline holds it.
bool drawRectangle(VideoEditor& editor, QRectF rect)
{
    // Taken before the drag, so the wait below looks for exactly one more overlay, whatever was
    // there already.
    const qsizetype before = editor.timeline().overlays().size();
    editor.setTool(EditorView::Rectangle);
    CanvasDriver driver(*editor.annotationView());
    driver.drag(rect.topLeft(), rect.bottomRight());
    // Gives false after 2 s without the overlay. Callers wrap the call in QVERIFY, so a drawing
    // that never arrives fails there.
    return QTest::qWaitFor([&] { return editor.timeline().overlays().size() == before + 1; }, 2000);
}

// Random colours leave PNG nothing to compress, so a picture's saved size follows from its pixel
// count.
QImage noise(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < size.height(); ++y) {
        // Format_ARGB32 keeps one 32-bit value per pixel with alpha in the top byte. The mask sets
        // that byte to 255, so the pixels are opaque and only the colours are random.
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = random->generate() | 0xff000000u;
    }
    return image;
}

// Finds a switch by its object name, the fixed prefix plus the key of the source. The result is
// null if the editor has no such box.
QCheckBox* sourceBox(const VideoEditor& editor, const char* key)
{
    return editor.findChild<QCheckBox*>(QStringLiteral("videoRecordedSource_") + QLatin1String(key));
}

// Asks whether the widget would show if the sidebar did, so the answer does not depend on the
// sidebar or the window being visible at that moment.
bool shownInSidebar(const VideoEditor& editor, const QWidget* widget)
{
    return widget->isVisibleTo(editor.sidebar());
}

} // namespace

// The clips are made once and only opened by the tests; what a test edits lives in its own editor.
class VideoEditorOverlaysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void aDrawnObjectBecomesAnOverlayAtThePlayhead_data();
    void aDrawnObjectBecomesAnOverlayAtThePlayhead();
    void aPictureGetsNoFades();
    void aPressedEmptyLaneTakesTheNextOverlay();
    void selectingFromTheLaneBringsItIntoView();
    void deleteRemovesOnlyTheCanvasObject();
    void cropBecomesSelect();
    void aRefusedSplitSaysWhere();
    void sidebarTimesAndTheirRefusal();
    void anEditOverTheBudgetIsUndone();
    void recordedSourcesShowWhatTheRecordingHas();
    void systemSoundShowsTheAudioLane();
    void overlayFieldsAndHeading();

private:
    // Removes the folder with the clips when the test object goes, so the paths below are valid
    // only as long as this member.
    QTemporaryDir m_folder;
    QString m_minute;   // 60 s, 160 × 120
    QString m_recording; // 3 s, 320 × 240
    QString m_sources;  // 3 s with webcam, system sound, cursor data
    QString m_twelve;   // 12.5 s
};

void VideoEditorOverlaysTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    FixtureVideoSpec minute;
    minute.seconds = 60;
    minute.size = QSize(160, 120);
    m_minute = makeFixtureVideo(m_folder.filePath(QStringLiteral("minute.mp4")), minute);
    m_recording = makeFixtureVideo(m_folder.filePath(QStringLiteral("recording.mp4")));
    FixtureVideoSpec sources;
    sources.webcamSize = QSize(160, 120);
    sources.sounds = {{kFixtureSystemAudio, false}};
    // The recorded options travel with the clip; together with the webcam and sound streams they
    // make this the recording with sources to switch.
    sources.recordingOptions = fixtureRecordingOptions();
    m_sources = makeFixtureVideo(m_folder.filePath(QStringLiteral("sources.mp4")), sources);
    FixtureVideoSpec twelve;
    // Given in milliseconds because the length is not a whole number of seconds;
    // overlayFieldsAndHeading needs the half second.
    twelve.milliseconds = 12500;
    twelve.size = QSize(160, 120);
    m_twelve = makeFixtureVideo(m_folder.filePath(QStringLiteral("twelve.mp4")), twelve);
    // An empty path means that a clip could not be made. Stopping here keeps the tests from
    // failing later for a reason that is hard to see.
    QVERIFY(!m_minute.isEmpty() && !m_recording.isEmpty() && !m_sources.isEmpty() && !m_twelve.isEmpty());
    // The cursor data lies beside the video, not in it. Without it the cursor switch would stay
    // hidden in recordedSourcesShowWhatTheRecordingHas.
    QVERIFY(writeCursorSidecarFor(m_sources));
}

void VideoEditorOverlaysTest::init()
{
    // Settings outlive an editor, so what one test stores would shape the next one.
    clearSettings();
}

void VideoEditorOverlaysTest::aDrawnObjectBecomesAnOverlayAtThePlayhead_data()
{
    QTest::addColumn<qint64>("playhead");
    QTest::addColumn<qint64>("inMs");
    QTest::addColumn<qint64>("outMs");
    // A new overlay lasts 3 s: 10000 + 3000 = 13000.
    QTest::newRow("at 10 s") << qint64(10000) << qint64(10000) << qint64(13000);
    // 59000 + 3000 would be 62000, so the end is held at the clip's 60000.
    QTest::newRow("at 59 s, cut by the end") << qint64(59000) << qint64(59000) << qint64(60000);
    // Starting at 60000 would leave no length at all. The start moves back by 33 ms, so the
    // overlay covers the last frame.
    QTest::newRow("at the end, one frame before it") << qint64(60000) << qint64(60000 - 33) << qint64(60000);
}

void VideoEditorOverlaysTest::aDrawnObjectBecomesAnOverlayAtThePlayhead()
{
    QFETCH(qint64, playhead);
    QFETCH(qint64, inMs);
    QFETCH(qint64, outMs);
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_minute));
    seekFromPanel(editor, playhead);
    // The seek must have arrived before the drawing, since the overlay takes its start from the
    // playhead.
    QVERIFY(frameLanded(editor));
    // Counted after opening and seeking, so the difference further down is the drawing alone.
    const int steps = editor.timeline().undoStack()->count();

    QVERIFY(drawRectangle(editor, QRectF(30, 30, 50, 40)));
    const VideoOverlay& added = editor.timeline().overlays().constLast();
    QCOMPARE(added.inMs, inMs);
    QCOMPARE(added.outMs, outMs);
    // The stored fades are not shortened to fit: they stay 250 ms even in the last row, where the
    // overlay lasts 33 ms.
    QCOMPARE(added.fadeInMs, 250);
    QCOMPARE(added.fadeOutMs, 250);
    // One step, and the canvas document keeps no history of its own.
    QCOMPARE(editor.timeline().undoStack()->count(), steps + 1);
    // The document is rebuilt from the timeline on the next turn.
    QVERIFY(QTest::qWaitFor([&] { return editor.overlayDocument().undoStack()->count() == 0; }, 2000));
    // The new object stays selected although the canvas document was rebuilt, so the selection
    // goes by id.
    QCOMPARE(editor.selectedOverlayId(), added.annotation.id);
    QCOMPARE(editor.overlayDocument().state().annotations.size(), 1);

    // Undo takes the overlay off the canvas again.
    editor.timeline().undoStack()->undo();
    // Checked without a wait: undoing in the timeline has to update the canvas document before it
    // returns.
    QVERIFY(editor.overlayDocument().state().annotations.isEmpty());
}

void VideoEditorOverlaysTest::aPictureGetsNoFades()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    Annotation picture;
    picture.id = QStringLiteral("picture");
    picture.kind = AnnotationImage;
    picture.bounds = QRectF(10, 10, 16, 16);
    picture.image = QImage(16, 16, QImage::Format_ARGB32);
    picture.image.fill(Qt::green);
    // Goes in through the document, past the drawing tools. The timeline is read right after, so
    // it must take the object over during this call.
    QVERIFY(editor.overlayDocument().addObject(picture));
    QCOMPARE(editor.timeline().overlays().size(), 1);
    // Contrast with the drawn rectangle, which gets 250 ms at both ends.
    QCOMPARE(editor.timeline().overlays().first().fadeInMs, 0);
    QCOMPARE(editor.timeline().overlays().first().fadeOutMs, 0);
}

void VideoEditorOverlaysTest::aPressedEmptyLaneTakesTheNextOverlay()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    VideoTimeline& timeline = editor.timeline();
    // Two stored lanes, the second empty.
    QVERIFY(timeline.setOverlays({overlay(QStringLiteral("a"), 0, 3000)}, QString(),
        QList<QStringList>{{QStringLiteral("a")}, {}}));
    auto* lanes = named<VideoOverlayTrack>(editor, "videoOverlayTrack");
    // Stands for a press on the second lane, index 1, which is the empty one.
    Q_EMIT lanes->emptyLanePressed(1, 500);
    QVERIFY(drawRectangle(editor, QRectF(100, 100, 40, 40)));
    // A new overlay is appended to the list, so the last entry is the one just drawn.
    const QString added = timeline.overlays().constLast().annotation.id;
    QCOMPARE(timeline.presentation().overlayLanes.value(1), QStringList{added});

    // The remembered lane is used once: the next one goes where there is room.
    QVERIFY(drawRectangle(editor, QRectF(150, 100, 40, 40)));
    // Overlay "a" fills lane 0 for the whole 3 s clip, so the third overlay cannot go there. Lane
    // 1 must still hold just the one drawn after the press.
    const QString next = timeline.overlays().constLast().annotation.id;
    QCOMPARE(timeline.presentation().overlayLanes.value(1), QStringList{added});
    QVERIFY(!timeline.presentation().overlayLanes.value(0).contains(next));
}

void VideoEditorOverlaysTest::selectingFromTheLaneBringsItIntoView()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    // Lasts 300 ms with a fade-in of 250 ms. The playhead goes to the end of the fade or to the
    // middle, whichever is earlier: 2000 + min(250, 150) = 2150. At 2000 the object would still be
    // fully faded out.
    VideoOverlay shortOne = overlay(QStringLiteral("short"), 2000, 2300);
    shortOne.fadeInMs = 250;
    shortOne.fadeOutMs = 0;
    QVERIFY(editor.timeline().setOverlays({shortOne}));
    // The playhead starts outside the overlay, so selecting it has to move there.
    QCOMPARE(editor.playheadMs(), 0);
    Q_EMIT named<VideoOverlayTrack>(editor, "videoOverlayTrack")->overlaySelected(QStringLiteral("short"));
    // Half its length comes before the end of its fade.
    QCOMPARE(editor.playheadMs(), 2150);
    // The editor, the canvas and the lane each report a selection; the three ids must agree.
    QCOMPARE(editor.selectedOverlayId(), QStringLiteral("short"));
    QCOMPARE(editor.annotationView()->selectedAnnotation()->id, QStringLiteral("short"));
    QCOMPARE(named<VideoOverlayTrack>(editor, "videoOverlayTrack")->selectedId(), QStringLiteral("short"));
}

void VideoEditorOverlaysTest::deleteRemovesOnlyTheCanvasObject()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    // The presentation is copied, changed and set as a whole, so its other values stay as they
    // were.
    VideoPresentation presentation = editor.timeline().presentation();
    VideoZoom zoom;
    zoom.id = QStringLiteral("zoom");
    zoom.inMs = 0;
    zoom.outMs = 1000;
    presentation.zooms = {zoom};
    QVERIFY(editor.timeline().setPresentation(presentation));
    QVERIFY(editor.timeline().setOverlays({overlay(QStringLiteral("object"), 0, 3000)}));
    // The zoom section and the canvas object are selected at the same time. This is the case that
    // matters: one Delete may take only one of them, and the canvas object comes first.
    named<VideoZoomTrack>(editor, "videoZoomTrack")->setSelectedZoom(QStringLiteral("zoom"));
    editor.annotationView()->selectAnnotation(QStringLiteral("object"));
    QVERIFY(editor.canDeleteSelection());
    QVERIFY(editor.deleteSelection());
    // The object is removed on the canvas and reaches the timeline afterwards, hence the wait. The
    // zoom section below is gone at once.
    QVERIFY(QTest::qWaitFor([&] { return editor.timeline().overlays().isEmpty(); }, 2000));
    QCOMPARE(editor.timeline().presentation().zooms.size(), 1);

    // Then the zoom section, then nothing is left to delete.
    QVERIFY(editor.deleteSelection());
    QVERIFY(editor.timeline().presentation().zooms.isEmpty());
    // The zoom's removal is a step of its own, so one undo brings it back without the object.
    QCOMPARE(editor.timeline().undoStack()->undoText(), QStringLiteral("Zoom entfernen"));
}

void VideoEditorOverlaysTest::cropBecomesSelect()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    // Leaves the Select tool first; otherwise the last check would hold even if the Crop call did
    // nothing.
    editor.setTool(EditorView::Arrow);
    QCOMPARE(editor.annotationView()->currentTool(), EditorView::Arrow);
    editor.setTool(EditorView::Crop);
    // The canvas of a video has no crop tool, so asking for it ends in Select and not in the tool
    // used before.
    QCOMPARE(editor.annotationView()->currentTool(), EditorView::Select);
}

void VideoEditorOverlaysTest::aRefusedSplitSaysWhere()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    editor.splitAction()->trigger(); // at 0: nothing to split
    // The refusal leaves the single segment whole and tells the user in the status bar.
    QCOMPARE(editor.timeline().segments().size(), 1);
    QCOMPARE(editor.statusBar()->currentMessage(), QStringLiteral("Zum Teilen eine Position innerhalb des Clips wählen."));

    // The middle of the 3 s clip, where both halves have a length.
    seekFromPanel(editor, 1500);
    // Set so that the return to Select after a successful split can be seen.
    editor.setTool(EditorView::Arrow);
    editor.splitAction()->trigger();
    QCOMPARE(editor.timeline().segments().size(), 2);
    QCOMPARE(editor.annotationView()->currentTool(), EditorView::Select);
}

void VideoEditorOverlaysTest::sidebarTimesAndTheirRefusal()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    QVERIFY(editor.timeline().setOverlays({overlay(QStringLiteral("object"), 500, 2000)}));
    // Selecting from the lane is what fills the sidebar fields with this overlay's times.
    Q_EMIT named<VideoOverlayTrack>(editor, "videoOverlayTrack")->overlaySelected(QStringLiteral("object"));
    auto* fadeIn = named<QDoubleSpinBox>(editor, "videoOverlayFadeIn");
    auto* in = named<QDoubleSpinBox>(editor, "videoOverlayIn");
    QCOMPARE(fadeIn->value(), 0.25);

    // setValue alone does not emit editingFinished, so the test sends it as leaving the field
    // would. That signal is what commits the value.
    fadeIn->setValue(0.4);
    Q_EMIT fadeIn->editingFinished();
    QCOMPARE(editor.timeline().overlays().first().fadeInMs, 400);
    QCOMPARE(editor.timeline().undoStack()->undoText(), QStringLiteral("Videoobjekt bearbeiten"));

    // A start after the end is refused, and the field shows the stored start again.
    in->setValue(2.5);
    Q_EMIT in->editingFinished();
    QCOMPARE(editor.timeline().overlays().first().inMs, 500);
    // The stored 500 ms as seconds. The refused 2.5 must not stay in the field, or it would show a
    // time the timeline does not have.
    QCOMPARE(in->value(), 0.5);
}

void VideoEditorOverlaysTest::anEditOverTheBudgetIsUndone()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    // Pictures that do not compress: each PNG below its own 2 MiB limit,
    // together past the 4 MiB of the saved edit.
    qsizetype accepted = 0;
    // Ends at the first status message, which is the refusal; four pictures are enough to get
    // there.
    for (int i = 0; i < 4 && editor.statusBar()->currentMessage().isEmpty(); ++i) {
        Annotation picture;
        picture.id = QStringLiteral("picture-%1").arg(i);
        picture.kind = AnnotationImage;
        picture.bounds = QRectF(0, 0, 64, 64);
        // 600 × 600 pixels with three random colour bytes are 1,080,000 bytes. Four of them make
        // 4,320,000, past 4 MiB, which is 4,194,304.
        picture.image = noise(QSize(600, 600));
        // The document takes even the picture that is too much. The refusal follows from the
        // timeline side, so this must hold on every round.
        QVERIFY(editor.overlayDocument().addObject(picture));
        // Lets pending work run, so that a refusal has put up its message before the next line
        // reads it.
        QCoreApplication::processEvents();
        if (editor.statusBar()->currentMessage().isEmpty())
            accepted = editor.timeline().overlays().size();
    }
    QCOMPARE(editor.statusBar()->currentMessage(),
        QStringLiteral("Die eingefügten Bilder überschreiten das Speicherbudget des Videoprojekts (4 MiB). Bitte "
                       "kleinere Bilder verwenden."));
    // Without one accepted picture the comparison below could pass on an empty timeline.
    QVERIFY(accepted >= 1);
    // The picture over the budget is gone and the earlier ones stay.
    QCOMPARE(editor.timeline().overlays().size(), accepted);
    // The canvas is put back to what the timeline holds.
    QVERIFY(QTest::qWaitFor(
        [&] { return editor.overlayDocument().state().annotations.size() == accepted; }, 2000));
}

void VideoEditorOverlaysTest::recordedSourcesShowWhatTheRecordingHas()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    QWidget* group = named<QWidget>(editor, "videoRecordingSources");
    // No webcam stream, no cursor data, no recorded sound source: nothing to switch.
    QVERIFY(!shownInSidebar(editor, sourceBox(editor, "webcam")));
    QVERIFY(!shownInSidebar(editor, sourceBox(editor, "cursor")));
    QVERIFY(!shownInSidebar(editor, group));

    // Opened in the same editor, so the switches must follow the new recording and not keep the
    // state of the first.
    QVERIFY(openAndShowFirstFrame(editor, m_sources));
    QVERIFY(shownInSidebar(editor, sourceBox(editor, "webcam")));
    QVERIFY(shownInSidebar(editor, sourceBox(editor, "cursor")));
    QVERIFY(shownInSidebar(editor, sourceBox(editor, "systemAudio")));
    // The clip was made with system sound only, so there is no microphone to switch.
    QVERIFY(!shownInSidebar(editor, sourceBox(editor, "microphone")));
    QVERIFY(sourceBox(editor, "webcam")->isChecked());
    QVERIFY(shownInSidebar(editor, group));

    // Refreshing writes nothing.
    QSignalSpy changes(&editor.timeline(), &VideoTimeline::changed);
    // The group belongs to the page shown with the Select tool and no tool section open. A drawing
    // tool hides it, and so does the Cursor section below.
    editor.setTool(EditorView::Arrow);
    QVERIFY(!shownInSidebar(editor, group));
    editor.setTool(EditorView::Select);
    QVERIFY(shownInSidebar(editor, group));
    editor.setVideoToolSection(VideoToolsPanel::Cursor);
    QVERIFY(!shownInSidebar(editor, group));
    // -1 stands for no open section.
    editor.setVideoToolSection(-1);
    QVERIFY(shownInSidebar(editor, group));
    // Showing and hiding sets the boxes from the timeline. If that counted as an edit, a mere
    // change of tool would alter the project.
    QCOMPARE(changes.count(), 0);

    // A click by the user, unlike a refresh, does write: the webcam is hidden in the presentation
    // as one undoable step.
    sourceBox(editor, "webcam")->click();
    QVERIFY(!editor.timeline().presentation().webcam.visible);
    QCOMPARE(editor.timeline().undoStack()->undoText(), QStringLiteral("Videodarstellung bearbeiten"));
}

void VideoEditorOverlaysTest::systemSoundShowsTheAudioLane()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_sources));
    // The lane's own switch, apart from the one for the sound: hiding the lane must not mute the
    // recording.
    auto* laneToggle = named<QToolButton>(editor, "videoAudioTrackToggle");
    QCheckBox* sound = sourceBox(editor, "systemAudio");
    QVERIFY(sound->isChecked());
    // The user hides the lane that a recording with sound opens with.
    laneToggle->click();
    QVERIFY(!laneToggle->isChecked());

    // Only turning the sound on brings the lane back. Turning it off leaves the lane alone in both
    // states, hidden here and shown at the last click.
    sound->click(); // off: the lane stays as it is
    QVERIFY(!sound->isChecked());
    QVERIFY(!laneToggle->isChecked());
    sound->click(); // on: the lane shows
    QVERIFY(sound->isChecked());
    QVERIFY(laneToggle->isChecked());
    sound->click(); // off again: it stays shown
    QVERIFY(laneToggle->isChecked());
    // The last click changed the sound and not the lane, so the sound's step is the one on top.
    QCOMPARE(editor.timeline().undoStack()->undoText(), QStringLiteral("Spur umschalten"));
}

void VideoEditorOverlaysTest::overlayFieldsAndHeading()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_twelve));
    auto* heading = named<QLabel>(editor, "videoOverlayHeading");
    QWidget* fields = named<QWidget>(editor, "videoOverlayControls");
    // Nothing is selected yet, so there are no times to edit.
    QVERIFY(!shownInSidebar(editor, fields));

    QVERIFY(editor.timeline().setOverlays({overlay(QStringLiteral("text"), 1000, 4000, AnnotationText)}));
    Q_EMIT named<VideoOverlayTrack>(editor, "videoOverlayTrack")->overlaySelected(QStringLiteral("text"));
    QVERIFY(shownInSidebar(editor, fields));
    // The heading names the kind of the selected object, here a text.
    QCOMPARE(heading->text(), QStringLiteral("Einblendung · Text"));
    for (const char* name : {"videoOverlayIn", "videoOverlayOut", "videoOverlayFadeIn", "videoOverlayFadeOut"}) {
        auto* spin = named<QDoubleSpinBox>(editor, name);
        QVERIFY(spin->isEnabled());
        QCOMPARE(spin->minimum(), 0.0);
        // The limit is the clip's exact length, 12500 ms. A limit rounded to whole seconds would
        // fail here.
        QCOMPARE(spin->maximum(), 12.5);
        QCOMPARE(spin->singleStep(), 0.1);
    }
    QCOMPARE(named<QDoubleSpinBox>(editor, "videoOverlayOut")->value(), 4.0);

    // An empty id clears the selection, and the heading goes back to its prompt.
    editor.annotationView()->selectAnnotation(QString());
    QCOMPARE(editor.selectedOverlayId(), QString());
    QCOMPARE(heading->text(), QStringLiteral("Einblendung auswählen"));
}

ORVANTHELIX_TEST_MAIN(VideoEditorOverlaysTest)
#include "tst_video_editor_overlays.moc"
