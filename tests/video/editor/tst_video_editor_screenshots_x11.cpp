// The editor on a real X server with a window manager, kept as
// screenshots/video-editor-*.png in the test's folder (or
// ORVANTHELIX_SCREENSHOT_DIR) for a human look: empty in the light and the
// dark theme, and with a timeline of two video and two audio rows, a zoom
// and an overlay lane.

#include "support/LookGrab.h"
#include "support/TestMain.h"

#include "AnsweringPrompts.h"
#include "VideoEditorFixture.h"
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

QRect areaOf(const QWidget* widget, const QWidget* window, qreal ratio)
{
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return QRect(area.topLeft() * ratio, area.size() * ratio);
}

} // namespace

class VideoEditorScreenshotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    void init() { clearSettings(); }

    void emptyEditor_data();
    void emptyEditor();
    void timelineWithLanes();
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
    const QImage shot = editor.screen()->grabWindow(editor.winId()).toImage();
    const qreal ratio = editor.devicePixelRatio();
    QCOMPARE(shot.size(), editor.size() * ratio);
    QVERIFY(!keepScreenshot(shot, dark ? QStringLiteral("video-editor-dark.png") : QStringLiteral("video-editor-light.png"))
                 .isEmpty());

    // The canvas takes the workspace colour of the look, the sidebar its window.
    const QRect canvas = areaOf(editor.annotationView()->viewport(), &editor, ratio);
    const QColor expectedCanvas = dark ? workspaceBackground(editor.palette())
                                       : editor.palette().color(QPalette::AlternateBase);
    QVERIFY(countColor(shot, canvas.adjusted(8, 8, -8, -8), expectedCanvas, 3) > canvas.width() * canvas.height() / 2);
    const double sidebar = meanLightness(shot, areaOf(named<QWidget>(editor, "videoSidebar"), &editor, ratio));
    QVERIFY2(dark ? sidebar < 100 : sidebar > 155, qPrintable(QString::number(sidebar)));
    // The transport row shows its painted buttons in the text colour.
    const QRect transport = areaOf(named<QWidget>(editor, "videoTransport"), &editor, ratio);
    QVERIFY(countColor(shot, transport, editor.palette().color(QPalette::ButtonText), 40) > 50);
}

void VideoEditorScreenshotsTest::timelineWithLanes()
{
    applyTheme(false);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    FixtureVideoSpec spec;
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
    QVERIFY(QTest::qWaitFor([&] { return !editor.isEditingBusy(); }, 30000));
    VideoTimeline& timeline = editor.timeline();
    QVERIFY(timeline.splitAt(1500));
    QVERIFY(timeline.addTrackAfter(QStringLiteral("video-0")));
    VideoPresentation presentation = timeline.presentation();
    presentation.zooms = {zoomSection(QStringLiteral("zoom"), 500, 2000)};
    QVERIFY(timeline.setPresentation(presentation));
    QVERIFY(timeline.setOverlays(
        {videoOverlay(filledRectangle(QStringLiteral("box"), QRectF(20, 20, 80, 60)), 1000, 2500)}));
    // Both sound streams are analysed before the look is taken.
    QVERIFY(QTest::qWaitFor(
        [&] {
            int analysed = 0;
            for (VideoAudioTrack* lane : editor.findChildren<VideoAudioTrack*>(QStringLiteral("videoAudioTrack")))
                analysed += lane->isVisible() && !lane->isAnalysing();
            return analysed == 2;
        },
        30000));
    QTest::qWait(400);

    const QImage shot = editor.screen()->grabWindow(editor.winId()).toImage();
    QVERIFY(!keepScreenshot(shot, QStringLiteral("video-editor-timeline.png")).isEmpty());
    const qreal ratio = editor.devicePixelRatio();
    int strips = 0;
    for (VideoFilmstrip* strip : editor.findChildren<VideoFilmstrip*>())
        strips += strip->isVisible();
    QCOMPARE(strips, 2);
    for (const char* lane : {"videoZoomTrack", "videoOverlayTrack", "videoCutMarkerRow", "videoTrackGutter"})
        QVERIFY2(named<QWidget>(editor, lane)->isVisible(), lane);
    // The waveforms of the sine streams show in the highlight colour.
    const QRect rows = areaOf(named<QWidget>(editor, "videoFilmstripScroll"), &editor, ratio);
    QVERIFY(countColor(shot, rows, editor.palette().color(QPalette::Highlight), 20) > 500);
}

ORVANTHELIX_TEST_MAIN(VideoEditorScreenshotsTest)
#include "tst_video_editor_screenshots_x11.moc"
