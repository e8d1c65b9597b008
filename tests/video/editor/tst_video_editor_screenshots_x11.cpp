// The editor on a real X server with a window manager, kept as
// screenshots/video-editor-*.png in the test's folder (or
// ORVANTHELIX_SCREENSHOT_DIR) for a human look: empty in the light and the
// dark theme, with a timeline of two video and two audio rows, a zoom and an
// overlay lane, and with a composed picture (background, zoom, overlays).

#include "support/LookGrab.h"
#include "support/TestMain.h"

#include "AnsweringPrompts.h"
#include "PlaybackFixture.h"
#include "VideoModelFixtures.h"
#include "support/FixtureVideo.h"

#include "app/Theme.h"
#include "editor/EditorView.h"
#include "video/widgets/VideoAudioTrack.h"
#include "video/widgets/VideoFilmstrip.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Averages every fourth pixel in both directions, which is enough for a flat surface and cheaper
// than reading all of them. The area is in image pixels and must lie inside the image; an empty
// one gives 0 instead of dividing by zero.
double meanLightness(const QImage& image, const QRect& area)
{
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4) {
        for (int x = area.left(); x <= area.right(); x += 4) {
            sum += qGray(image.pixel(x, y));
            ++count;
        }
    }
    return count > 0 ? sum / count : 0;
}

// Converts a widget's place from logical window coordinates to the device pixels of a grab. At
// ratio 2, a 100x50 widget at (10, 20) becomes 200x100 at (20, 40). The widget must be a
// descendant of the window, as mapTo() requires.
QRect areaOf(const QWidget* widget, const QWidget* window, qreal ratio)
{
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return QRect(area.topLeft() * ratio, area.size() * ratio);
}

} // namespace

// The tests share no members: each builds its own editor. The theme outlives a test, so each one
// applies the theme it needs before constructing the editor.
class VideoEditorScreenshotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure here keeps QtTest from running any test, so no screenshot is taken on another
    // platform plugin.
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    void init() { clearSettings(); }

    void emptyEditor_data();
    void emptyEditor();
    void timelineWithLanes();
    void composedCanvas();
};

void VideoEditorScreenshotsTest::emptyEditor_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void VideoEditorScreenshotsTest::emptyEditor()
{
    QFETCH(bool, dark);
    applyTheme(dark);
    VideoEditor editor;
    editor.move(0, 0);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // Let the window manager place it and the layout settle and paint.
    QTest::qWait(400);
    // Reads the window's pixels from the screen instead of rendering the widget, so whatever is
    // not painted by now is missing from the picture.
    const QImage shot = editor.screen()->grabWindow(editor.winId()).toImage();
    const qreal ratio = editor.devicePixelRatio();
    QCOMPARE(shot.size(), editor.size() * ratio);
    QVERIFY(!keepScreenshot(shot, dark ? QStringLiteral("video-editor-dark.png") : QStringLiteral("video-editor-light.png"))
                 .isEmpty());

    // The canvas takes the workspace colour of the look, the sidebar its window.
    const QRect canvas = areaOf(editor.annotationView()->viewport(), &editor, ratio);
    const QColor expectedCanvas = dark ? workspaceBackground(editor.palette())
                                       : editor.palette().color(QPalette::AlternateBase);
    // The inset keeps the canvas edges out of the count, while the threshold uses the full area:
    // for 800x600, 784x584 pixels are searched and more than 240000 must match.
    QVERIFY(countColor(shot, canvas.adjusted(8, 8, -8, -8), expectedCanvas, 3) > canvas.width() * canvas.height() / 2);
    const double sidebar = meanLightness(shot, areaOf(named<QWidget>(editor, "videoSidebar"), &editor, ratio));
    // Grey runs from 0 to 255, and the limits leave a gap: a sidebar between 100 and 155 fails in
    // either theme.
    QVERIFY2(dark ? sidebar < 100 : sidebar > 155, qPrintable(QString::number(sidebar)));
    // The transport row shows its painted buttons in the text colour.
    const QRect transport = areaOf(named<QWidget>(editor, "videoTransport"), &editor, ratio);
    QVERIFY(countColor(shot, transport, editor.palette().color(QPalette::ButtonText), 40) > 50);
}

void VideoEditorScreenshotsTest::timelineWithLanes()
{
    applyTheme(false);
    // Declared before the editor and so destroyed after it: the recording stays on disk as long as
    // the editor lives.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    FixtureVideoSpec spec;
    // Two sound streams give the two audio rows that the wait for the analysis counts further
    // down.
    spec.sounds = {{kFixtureSystemAudio, false}, {kFixtureMicrophone, false}};
    spec.recordingOptions = fixtureRecordingOptions();
    const QString recording = makeFixtureVideo(folder.filePath(QStringLiteral("lanes.mp4")), spec);
    QVERIFY(!recording.isEmpty());

    VideoEditor editor;
    answerPrompts(editor);
    editor.resize(1280, 900);
    editor.move(0, 0);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.openVideo(recording));
    // The edits below are checked one by one, so they start only once the editor has finished its
    // work on the opened recording.
    QVERIFY(QTest::qWaitFor([&] { return !editor.isEditingBusy(); }, 30000));
    VideoTimeline& timeline = editor.timeline();
    QVERIFY(timeline.splitAt(1500));
    QVERIFY(timeline.addTrackAfter(QStringLiteral("video-0")));
    // Changes to this local object reach the timeline only through setPresentation().
    VideoPresentation presentation = timeline.presentation();
    presentation.zooms = {zoomSection(QStringLiteral("zoom"), 500, 2000)};
    QVERIFY(timeline.setPresentation(presentation));
    QVERIFY(timeline.setOverlays(
        {videoOverlay(filledRectangle(QStringLiteral("box"), QRectF(20, 20, 80, 60)), 1000, 2500)}));
    // Both sound streams are analysed before the look is taken.
    QVERIFY(QTest::qWaitFor(
        [&] {
            int analysed = 0;
            // Looks the lanes up again on each poll, so lanes created meanwhile are found. Each
            // adds 1 only when it is visible and done; a hidden lane never counts.
            for (VideoAudioTrack* lane : editor.findChildren<VideoAudioTrack*>(QStringLiteral("videoAudioTrack")))
                analysed += lane->isVisible() && !lane->isAnalysing();
            return analysed == 2;
        },
        30000));
    QTest::qWait(400);

    const QImage shot = editor.screen()->grabWindow(editor.winId()).toImage();
    QVERIFY(!keepScreenshot(shot, QStringLiteral("video-editor-timeline.png")).isEmpty());
    const qreal ratio = editor.devicePixelRatio();
    // Counts visible filmstrips only, one for each video row: the original and the one added after
    // it.
    int strips = 0;
    for (VideoFilmstrip* strip : editor.findChildren<VideoFilmstrip*>())
        strips += strip->isVisible();
    QCOMPARE(strips, 2);
    // The lane's name is the failure message, as the loop would otherwise not tell which one is
    // hidden.
    for (const char* lane : {"videoZoomTrack", "videoOverlayTrack", "videoCutMarkerRow", "videoTrackGutter"})
        QVERIFY2(named<QWidget>(editor, lane)->isVisible(), lane);
    // The waveforms of the sine streams show in the highlight colour.
    const QRect rows = areaOf(named<QWidget>(editor, "videoFilmstripScroll"), &editor, ratio);
    QVERIFY(countColor(shot, rows, editor.palette().color(QPalette::Highlight), 20) > 500);
}

void VideoEditorScreenshotsTest::composedCanvas()
{
    applyTheme(false);
    QTemporaryDir folder;
    const QString recording = makeFixtureVideo(folder.filePath(QStringLiteral("recording.mp4")));
    QVERIFY(!recording.isEmpty());
    VideoEditor editor;
    editor.move(0, 0);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(openAndShowFirstFrame(editor, recording));

    VideoPresentation presentation = editor.timeline().presentation();
    presentation.background.enabled = true;
    // Shifts the picture's origin to (40, 40) in the scene; both sample points below depend on
    // this value.
    presentation.background.padding = 40;
    VideoZoom zoom;
    zoom.id = QStringLiteral("zoom");
    zoom.outMs = 3000;
    // Without a transition the full scale applies at the sought time, not a value on the way to
    // it.
    zoom.transitionMs = 0;
    zoom.scale = 1.5;
    presentation.zooms = {zoom};
    QVERIFY(editor.timeline().setPresentation(presentation));
    VideoOverlay box;
    box.annotation.id = QStringLiteral("box");
    box.annotation.kind = AnnotationRectangle;
    // Centred on 120 + 80 / 2 = 160 and 90 + 60 / 2 = 120, the point the zoom leaves in place, so
    // the check below needs no scale factor.
    box.annotation.bounds = QRectF(120, 90, 80, 60);
    box.annotation.fill = QColor(220, 20, 40);
    box.annotation.stroke = QColor(220, 20, 40);
    box.outMs = 3000;
    box.fadeInMs = 0;
    // Copies the box's end time and missing fade-in too, so both overlays are fully shown at 1000
    // ms.
    VideoOverlay note = box;
    note.annotation.id = QStringLiteral("note");
    note.annotation.kind = AnnotationText;
    note.annotation.bounds = QRectF(20, 20, 200, 40);
    note.annotation.text = QStringLiteral("Orvanthelix");
    note.annotation.stroke = Qt::white;
    note.annotation.fill = Qt::transparent;
    QVERIFY(editor.timeline().setOverlays({box, note}));
    // 1000 ms lies well before the 3000 ms at which the zoom and both overlays end. The landed
    // frame comes first, then the finished preview, then time to paint it.
    seekFromPanel(editor, 1000);
    QVERIFY(frameLanded(editor));
    QVERIFY(QTest::qWaitFor([&] { return editor.isPreviewReady(); }, kMediaWaitMs));
    QTest::qWait(200);

    const QImage shot = editor.screen()->grabWindow(editor.winId()).toImage();
    QVERIFY(!keepScreenshot(shot, QStringLiteral("video-editor-composed.png")).isEmpty());
    const qreal ratio = editor.devicePixelRatio();
    EditorView& view = *editor.annotationView();
    // Goes from scene to viewport, on to the editor window, and only then to device pixels,
    // because the widget mappings work in logical coordinates.
    const auto onShot = [&](QPointF scene) {
        return QPoint(view.viewport()->mapTo(&editor, view.mapFromScene(scene)) * ratio);
    };
    // The zoomed box: its source centre (160, 120) is the zoomed picture's centre.
    const QPointF boxCentre(40 + 160, 40 + 120);
    // The square is 20x20 device pixels at any ratio, so more than 300 of 400 must be the box's
    // red.
    QVERIFY(countColor(shot, QRect(onShot(boxCentre) - QPoint(10, 10), QSize(20, 20)), QColor(220, 20, 40), 40)
        > 300);
    // The padding shows the gradient, not the canvas colour.
    const QColor padding = shot.pixelColor(onShot(QPointF(10, 200)));
    const QColor canvas = workspaceBackground(editor.palette());
    // Sums the differences of the three channels: (240, 240, 240) against (200, 220, 235) gives 40
    // + 20 + 5 = 65 and passes.
    QVERIFY(qAbs(padding.red() - canvas.red()) + qAbs(padding.green() - canvas.green())
            + qAbs(padding.blue() - canvas.blue())
        > 60);
}

ORVANTHELIX_TEST_MAIN(VideoEditorScreenshotsTest)
#include "tst_video_editor_screenshots_x11.moc"
