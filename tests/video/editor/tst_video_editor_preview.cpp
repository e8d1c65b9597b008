// The composed preview on the video canvas: which held-back results are
// shown, the by-products (thumbnail, zoom page frame), the geometry the host
// and the canvas read, the full-size composition and the frame capture; on
// generated recordings through the GStreamer backend.

#include "support/TestMain.h"

#include "HeldPreviews.h"
#include "PlaybackFixture.h"
#include "support/FixtureVideo.h"

#include "editor/EditorView.h"
#include "video/model/VideoFrameRenderer.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

bool waitForRuns(const HeldPreviews& held, std::size_t count)
{
    // At least count and not exactly, because further runs may start before the wait looks again.
    return QTest::qWaitFor([&] { return held.count() >= count; }, kMediaWaitMs);
}

VideoPresentation withBackground(VideoPresentation presentation, int padding)
{
    // The presentation is passed by value, so the caller's copy stays as it was.
    presentation.background.enabled = true;
    presentation.background.padding = padding;
    return presentation;
}

Annotation filledRectangle(const QString& id, QRectF bounds, QColor colour, int kind = AnnotationRectangle)
{
    Annotation annotation;
    annotation.id = id;
    annotation.kind = kind;
    annotation.bounds = bounds;
    // Fill and stroke share the colour, so a pixel read inside the bounds gives it whichever of
    // the two covers it.
    annotation.fill = colour;
    annotation.stroke = colour;
    annotation.strokeWidth = 1;
    return annotation;
}

// A gesture on the canvas's background, as the canvas drives it, to the given padding.
void dragBackgroundTo(VideoToolsPanel& panel, const VideoTimeline& timeline, int padding, bool finished = false)
{
    // Each step starts from the background stored in the timeline, not from the previous step, so
    // only the padding differs. While finished is false, the value stays pending and the timeline
    // keeps its own.
    BackgroundStyle style = timeline.presentation().background;
    style.padding = padding;
    panel.updateBackgroundGesture(style, finished);
}

} // namespace

// Most tests put HeldPreviews in place of the preview task. It records the inputs of each run and
// holds back its result until release(), so a test decides what the editor does between the start
// and the end of a render. The others let previews run or answer them at once.
class VideoEditorPreviewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void anOlderGenerationIsNeverShown();
    void pausedDropsAnOlderTimeWhilePlayingShowsIt();
    void aDragShowsNoValueAfterANewerOne();
    void aColourPickDuringAResultLeavesItInexact();
    void theTimerWaitsOnlyWhileIdle();
    void theThumbnailBeforeAnyPreviewIsBlack();
    void onlyABackgroundChangeReusesTheZoomFrame();
    void visibleVideoRect_data();
    void visibleVideoRect();
    void aRoundWebcamMissesItsCorners();
    void theCapturedFrameShowsWhatIsNotYetAnOverlay();
    void aTranslucentRedactionIsCapturedAsStored();
    void noCaptureDuringAScrub();

private:
    QTemporaryDir m_folder;
    QString m_recording; // 320 × 240, 3 s
    QString m_large;     // 1920 × 1080, 1 s
    QString m_webcam;    // 320 × 240 with a 160 × 120 webcam
};

void VideoEditorPreviewTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_recording = makeFixtureVideo(m_folder.filePath(QStringLiteral("recording.mp4")));
    // The wide picture with its 16:9 shape is used for the size of the thumbnail.
    FixtureVideoSpec large;
    large.seconds = 1;
    large.size = QSize(1920, 1080);
    m_large = makeFixtureVideo(m_folder.filePath(QStringLiteral("large.mp4")), large);
    FixtureVideoSpec webcam;
    webcam.webcamSize = QSize(160, 120);
    m_webcam = makeFixtureVideo(m_folder.filePath(QStringLiteral("webcam.mp4")), webcam);
    QVERIFY(!m_recording.isEmpty() && !m_large.isEmpty() && !m_webcam.isEmpty());
}

void VideoEditorPreviewTest::init()
{
    clearSettings();
}

void VideoEditorPreviewTest::anOlderGenerationIsNeverShown()
{
    HeldPreviews held;
    VideoEditor editor;
    // Installed before the video is opened, so that the very first preview is already held.
    held.install(editor);
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    QVERIFY(waitForRuns(held, 1));

    // An edit in between starts a new generation.
    QVERIFY(editor.timeline().splitAt(1000));
    // Counted before the release, since finishing the stale run is what may let the next one
    // start.
    const std::size_t before = held.count();
    const VideoPreviewResult stale = held.release(0);
    QVERIFY(!stale.image.isNull());
    // Copies of a QImage share their cache key, so comparing keys tells whether this very result
    // is on show. Comparing pixels couldn't, as both renders may look the same.
    QVERIFY(editor.displayedImage().cacheKey() != stale.image.cacheKey());
    // -1 means that the picture on show doesn't stand exactly for any time.
    QCOMPARE(editor.displayTimeMs(), -1);

    QVERIFY(waitForRuns(held, before + 1));
    const VideoPreviewResult current = held.release(held.count() - 1);
    QCOMPARE(editor.displayedImage().cacheKey(), current.image.cacheKey());
    QCOMPARE(editor.displayTimeMs(), 0);
    QVERIFY(editor.isPreviewReady());
}

void VideoEditorPreviewTest::pausedDropsAnOlderTimeWhilePlayingShowsIt()
{
    HeldPreviews held;
    VideoEditor editor;
    held.install(editor);
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    QVERIFY(waitForRuns(held, 1));
    QCOMPARE(held.run(0).inputs.timeMs, 0);

    // Paused: the playhead moved on, so the result for 0 is dropped.
    seekFromPanel(editor, 1500);
    QVERIFY(frameLanded(editor));
    // The result for 0 arrives while the playhead is at 1500. Shown, it would make the paused
    // picture jump back.
    const VideoPreviewResult old = held.release(0);
    QVERIFY(editor.displayedImage().cacheKey() != old.image.cacheKey());
    // The run for 1500 follows once the first one has been released.
    QVERIFY(waitForRuns(held, 2));
    QCOMPARE(held.last().inputs.timeMs, 1500);
    held.release(1);
    QCOMPARE(editor.displayTimeMs(), 1500);

    // Playing: a result older than the newest snapshot is still shown.
    editor.togglePlayback();
    QVERIFY(QTest::qWaitFor([&] { return isPlaying(editor); }, kMediaWaitMs));
    QVERIFY(waitForRuns(held, 3));
    const std::size_t playingRun = held.count() - 1;
    const qint64 runTime = held.run(playingRun).inputs.timeMs;
    // The display has to move on by more than 100 ms, so that the held result is clearly out of
    // date when it is released.
    QVERIFY(QTest::qWaitFor([&] { return editor.displayedTimelineMs() > runTime + 100; }, kMediaWaitMs));
    // Had playback already stopped, the stricter rule for a paused editor would apply and the test
    // would prove nothing.
    QVERIFY(isPlaying(editor));
    const VideoPreviewResult shown = held.release(playingRun);
    // If results were dropped while playing as they are when paused, previews slower than the
    // playback would hardly ever be shown.
    QCOMPARE(editor.displayedImage().cacheKey(), shown.image.cacheKey());
    QCOMPARE(editor.displayTimeMs(), runTime);
    editor.pause();
}

void VideoEditorPreviewTest::aDragShowsNoValueAfterANewerOne()
{
    HeldPreviews held;
    VideoEditor editor;
    held.install(editor);
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    QVERIFY(editor.timeline().setPresentation(withBackground(editor.timeline().presentation(), 10)));
    QVERIFY(frameLanded(editor));
    // Everything from opening and from the new background has to be finished first, so that first
    // below is the index of the drag's own first run.
    QVERIFY(held.settle(editor, kMediaWaitMs));
    QSignalSpy thumbnails(&editor, &VideoEditor::thumbnailReady);
    thumbnails.clear();

    auto* panel = named<VideoToolsPanel>(editor, "videoToolsPanel");
    panel->beginBackgroundGesture();
    const std::size_t first = held.count();
    dragBackgroundTo(*panel, editor.timeline(), 20);
    QVERIFY(waitForRuns(held, first + 1));
    // While that one renders, the drag goes on: only its last value follows.
    dragBackgroundTo(*panel, editor.timeline(), 30);
    dragBackgroundTo(*panel, editor.timeline(), 40);
    // One run at a time: the values 30 and 40 wait and start nothing of their own.
    QCOMPARE(held.count(), first + 1);
    held.release(first);
    QVERIFY(waitForRuns(held, first + 2));
    // The runs carry 20 and 40. The value 30 was replaced while it waited and is never rendered,
    // so a slow render can't build up a queue behind the mouse.
    QCOMPARE(held.run(first).inputs.presentation.background.padding, 20);
    QCOMPARE(held.run(first + 1).inputs.presentation.background.padding, 40);
    // Previews of a pending presentation are not exact: no thumbnail from them.
    QVERIFY(!held.run(first + 1).inputs.wantThumbnail);
    const VideoPreviewResult newest = held.release(first + 1);
    QCOMPARE(editor.displayedImage().cacheKey(), newest.image.cacheKey());
    // The picture shows the dragged value, which the timeline doesn't hold yet.
    QVERIFY(!editor.isPreviewReady());
    QCOMPARE(thumbnails.count(), 0);

    // A value that comes while one renders waits for it; the newest stays.
    dragBackgroundTo(*panel, editor.timeline(), 50);
    QVERIFY(waitForRuns(held, first + 3));
    dragBackgroundTo(*panel, editor.timeline(), 60);
    const VideoPreviewResult fifty = held.release(first + 2);
    QVERIFY(waitForRuns(held, first + 4));
    const VideoPreviewResult sixty = held.release(first + 3);
    QCOMPARE(editor.displayedImage().cacheKey(), sixty.image.cacheKey());
    // Two different results, or the check before this one couldn't tell which of them is on show.
    QVERIFY(fifty.image.cacheKey() != sixty.image.cacheKey());
}

void VideoEditorPreviewTest::aColourPickDuringAResultLeavesItInexact()
{
    HeldPreviews held;
    VideoEditor editor;
    held.install(editor);
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    QVERIFY(waitForRuns(held, 1));
    // The pick starts while run 0 is still held. Its result is shown all the same, but doesn't
    // count as the exact picture of a time.
    QVERIFY(editor.annotationView()->startColorPick());
    const VideoPreviewResult result = held.release(0);
    QCOMPARE(editor.displayedImage().cacheKey(), result.image.cacheKey());
    QCOMPARE(editor.displayTimeMs(), -1);
    QVERIFY(!editor.isPreviewReady());
}

void VideoEditorPreviewTest::theTimerWaitsOnlyWhileIdle()
{
    VideoEditor editor;
    QList<int> intervals;
    QTimer* timer = namedTimer(editor, "videoPresentationTimer");
    // Renders at once and returns a finished future, so no run overlaps another. The interval is
    // read inside the task and is therefore the delay with which this very run was started.
    editor.setPreviewTask([&](const PresentationPreviewInputs& inputs) {
        intervals.append(timer->interval());
        return QtFuture::makeReadyFuture(renderPresentationPreview(inputs));
    });
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    QVERIFY(QTest::qWaitFor([&] { return !intervals.isEmpty(); }, kMediaWaitMs));
    // The editor was idle, so the first preview waited 16 ms, which lets changes that come close
    // together share one run.
    QCOMPARE(intervals.first(), 16);

    // Drops the entries from before playback; those below then belong to the playing editor.
    intervals.clear();
    editor.togglePlayback();
    QVERIFY(QTest::qWaitFor([&] { return intervals.size() >= 3; }, kMediaWaitMs));
    editor.pause();
    // While previews follow one another, the next is started without a delay, as the wait would be
    // added to every frame.
    QVERIFY(intervals.contains(0));
}

void VideoEditorPreviewTest::theThumbnailBeforeAnyPreviewIsBlack()
{
    HeldPreviews held;
    VideoEditor editor;
    // Never released here, so the thumbnail can't come from a preview.
    held.install(editor);
    QVERIFY(editor.thumbnailImage().isNull());
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    QVERIFY(editor.openVideo(m_large));
    QVERIFY(QTest::qWaitFor([&] { return opened.count() == 1; }, kMediaWaitMs));
    const QImage thumbnail = editor.thumbnailImage();
    // 1920 × 1080 scaled to a width of 160 gives 1080 × 160 / 1920 = 90.
    QCOMPARE(thumbnail.size(), QSize(160, 90));
    QCOMPARE(thumbnail.pixelColor(80, 45), QColor(Qt::black));
}

void VideoEditorPreviewTest::onlyABackgroundChangeReusesTheZoomFrame()
{
    HeldPreviews held;
    VideoEditor editor;
    held.install(editor);
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    // The gesture below needs a background to change, and this one is already part of the settled
    // state.
    QVERIFY(editor.timeline().setPresentation(withBackground(editor.timeline().presentation(), 10)));
    editor.setVideoToolSection(VideoToolsPanel::Zoom);
    auto* panel = named<VideoToolsPanel>(editor, "videoToolsPanel");
    QVERIFY(panel->isZoomSectionShown());
    QVERIFY(frameLanded(editor));
    QVERIFY(held.settle(editor, kMediaWaitMs));
    QVERIFY(held.last().inputs.wantZoomFrame);
    // The settled run had no frame to reuse and rendered the zoom page's frame itself.
    QVERIFY(held.last().inputs.reusableZoomFrame.isNull());
    const QImage zoomFrame = panel->zoomPreviewFrame();
    QVERIFY(!zoomFrame.isNull());
    QCOMPARE(panel->zoomPreviewFrameMs(), editor.displayTimeMs());

    // The zoom page draws without the background: the frame it has serves.
    panel->beginBackgroundGesture();
    const std::size_t before = held.count();
    dragBackgroundTo(*panel, editor.timeline(), 30);
    QVERIFY(waitForRuns(held, before + 1));
    // The same cache key: the frame the page already has is handed to the run instead of being
    // rendered again.
    QCOMPARE(held.last().inputs.reusableZoomFrame.cacheKey(), zoomFrame.cacheKey());

    // A zoom section changes it: rendered anew.
    held.release(held.count() - 1);
    // Taken from the panel while the gesture is still pending and changed in the cursor scale,
    // which the zoom page does show.
    VideoPresentation cursorBigger = panel->displayedPresentation();
    cursorBigger.cursorScale = 2;
    // The gesture has to end before the presentation is stored, or its pending background would
    // still take the place of the stored one.
    panel->cancelBackgroundGesture();
    QVERIFY(editor.timeline().setPresentation(cursorBigger));
    QVERIFY(frameLanded(editor));
    QVERIFY(waitForRuns(held, before + 2));
    QVERIFY(held.last().inputs.reusableZoomFrame.isNull());
}

void VideoEditorPreviewTest::visibleVideoRect_data()
{
    QTest::addColumn<VideoPresentation>("presentation");
    QTest::addColumn<QRectF>("visible");
    VideoPresentation quarter;
    VideoZoom zoom;
    zoom.id = QStringLiteral("zoom");
    // The zoom covers the whole recording and has no transition, so at 1000 ms it is at full
    // scale.
    zoom.outMs = 3000;
    zoom.transitionMs = 0;
    zoom.scale = 2;
    // Scale 2 shows half of each side, 160 × 120 of 320 × 240. Its centre is at 0.25 × 320 = 80
    // and 0.25 × 240 = 60, so the visible part starts at 0, 0.
    zoom.center = QPointF(0.25, 0.25);
    quarter.zooms = {zoom};
    QTest::newRow("plain") << VideoPresentation() << QRectF(0, 0, 320, 240);
    QTest::newRow("a quarter zoomed") << quarter << QRectF(0, 0, 160, 120);
    // The result is in pixels of the video, so padding around it changes neither its origin nor
    // its size.
    QTest::newRow("padding is never part of it") << withBackground(VideoPresentation(), 64) << QRectF(0, 0, 320, 240);
    QTest::newRow("padded and zoomed") << withBackground(quarter, 64) << QRectF(0, 0, 160, 120);
}

void VideoEditorPreviewTest::visibleVideoRect()
{
    QFETCH(VideoPresentation, presentation);
    QFETCH(QRectF, visible);
    VideoEditor editor;
    // Without a video the rectangle is empty.
    QCOMPARE(editor.visibleVideoRect(), QRectF());
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    // The plain row stores what a new timeline already has. The call may then return false for
    // "nothing changed", which is no failure.
    QVERIFY(editor.timeline().setPresentation(presentation) || presentation == VideoPresentation());
    seekFromPanel(editor, 1000);
    QVERIFY(frameLanded(editor));
    QCOMPARE(editor.visibleVideoRect(), visible);
}

void VideoEditorPreviewTest::aRoundWebcamMissesItsCorners()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_webcam));
    EditorView& view = *editor.annotationView();
    VideoPresentation presentation = editor.timeline().presentation();
    presentation.webcam.shape = WebcamCircle;
    // Fractions of the canvas: 0.5 × 320 = 160, 0.5 × 240 = 120, 0.4 × 320 = 128 and 0.4 × 240 =
    // 96, the rectangle used below.
    presentation.webcam.bounds = QRectF(0.5, 0.5, 0.4, 0.4);
    QVERIFY(editor.timeline().setPresentation(presentation));
    QVERIFY(frameLanded(editor));
    QSignalSpy displayed(&editor, &VideoEditor::presentationPreviewDisplayed);
    QVERIFY(displayed.wait(kMediaWaitMs));
    const QRectF webcam(160, 120, 128, 96); // of the 320 × 240 canvas
    const QPoint centre = view.mapFromScene(webcam.center());
    // At (163, 123) the point is inside the webcam's bounds, but 61 and 45 px from their centre.
    // That is about 76 px away, outside a circle of radius 48, half the shorter side.
    const QPoint corner = view.mapFromScene(webcam.topLeft() + QPointF(3, 3));

    // Only while the Webcam section is open is the picture an element at all.
    QVERIFY(!view.isOverPresentationElement(centre));
    editor.setVideoToolSection(VideoToolsPanel::Webcam);
    view.refresh();
    QVERIFY(view.isOverPresentationElement(centre));
    // The hit test has to follow the round shape; with the plain bounds this corner would count as
    // the webcam.
    QVERIFY(!view.isOverPresentationElement(corner));
}

void VideoEditorPreviewTest::theCapturedFrameShowsWhatIsNotYetAnOverlay()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    seekFromPanel(editor, 1000);
    QVERIFY(frameLanded(editor));

    // Drawn on the canvas but not yet written to the timeline.
    DocumentState state = editor.overlayDocument().state();
    // Added to a copy of the document's state, so neither the canvas nor the timeline knows this
    // rectangle. It covers 20 to 80 by 20 to 60, and the pixel read below is its centre.
    state.annotations.append(filledRectangle(QStringLiteral("drawn"), QRectF(20, 20, 60, 40), Qt::red));
    const QImage composed = editor.composeCurrentFrame(state);
    QCOMPARE(composed.size(), QSize(320, 240));
    // From the playhead on and without a fade: full colour at once.
    QCOMPARE(composed.pixelColor(50, 40), QColor(Qt::red));

    QSignalSpy captured(&editor, &VideoEditor::frameCaptured);
    // The action captures the editor's own document, which doesn't contain the rectangle, so the
    // same pixel isn't red there.
    named<QAction>(editor, "videoCaptureFrame")->trigger();
    QCOMPARE(captured.count(), 1);
    const QImage frame = captured.first().first().value<QImage>();
    QCOMPARE(frame.size(), QSize(320, 240));
    QVERIFY(frame.pixelColor(50, 40) != QColor(Qt::red));
}

void VideoEditorPreviewTest::aTranslucentRedactionIsCapturedAsStored()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    VideoOverlay redaction;
    redaction.annotation = filledRectangle(QStringLiteral("redaction"), QRectF(100, 100, 80, 60), Qt::black,
        AnnotationRedaction);
    redaction.annotation.opacity = 0.4;
    // On show for the whole recording and without fades, so its strength is the stored opacity at
    // any time.
    redaction.inMs = 0;
    redaction.outMs = 3000;
    redaction.fadeInMs = 0;
    redaction.fadeOutMs = 0;
    QVERIFY(editor.timeline().setOverlays({redaction}));
    QVERIFY(frameLanded(editor));
    // The canvas holds it forced opaque.
    QCOMPARE(editor.overlayDocument().state().annotations.first().opacity, 1.0);

    // The same frame without the redaction gives the colour underneath, which the comparison
    // needs.
    DocumentState bare = editor.overlayDocument().state();
    bare.annotations.clear();
    const QColor without = editor.composeCurrentFrame(bare).pixelColor(140, 130);
    // The state handed over says opaque, yet the composition has to use the 0.4 stored in the
    // timeline.
    const QColor with = editor.composeCurrentFrame(editor.overlayDocument().state()).pixelColor(140, 130);
    // Black at 0.4 leaves 0.6 of what is underneath: 100 becomes 60. Three steps of tolerance
    // allow for rounding.
    for (const auto& [drawn, under] : {std::pair{with.red(), without.red()}, {with.green(), without.green()},
             {with.blue(), without.blue()}})
        QVERIFY2(std::abs(drawn - under * 0.6) <= 3, qPrintable(QString::number(drawn) + " " + QString::number(under)));
    // On a black pixel any opacity would pass the comparison, so the recording must have some
    // colour here.
    QVERIFY(without.red() + without.green() + without.blue() > 60);
}

void VideoEditorPreviewTest::noCaptureDuringAScrub()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    QSignalSpy captured(&editor, &VideoEditor::frameCaptured);
    // Stands in for a drag on the filmstrip. Meanwhile the display may differ from the playhead,
    // so a capture could give a frame the user didn't choose.
    Q_EMIT filmstrip(editor)->scrubbingChanged(true);
    named<QAction>(editor, "videoCaptureFrame")->trigger();
    QCOMPARE(captured.count(), 0);
    QVERIFY(!editor.isPreviewReady());

    // Before a screen capture the host ends the scrub; the display then comes
    // back to the playhead, exact.
    QVERIFY(editor.prepareForCapture());
    // The exact preview comes back some time after the scrub ends, so the second capture has to
    // wait for it.
    QVERIFY(QTest::qWaitFor([&] { return editor.isPreviewReady(); }, kMediaWaitMs));
    named<QAction>(editor, "videoCaptureFrame")->trigger();
    QCOMPARE(captured.count(), 1);
}

ORVANTHELIX_TEST_MAIN(VideoEditorPreviewTest)
#include "tst_video_editor_preview.moc"
