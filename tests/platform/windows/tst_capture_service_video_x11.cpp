// A screen video through the capture service on a real X server, with the
// screen recorder and Debian's ffmpeg: a region dragged with the system's
// pointer, "Video aufnehmen", Enter, two seconds of recording and the stop
// button, into the Movies folder of the process's private home.

#include "support/TestMain.h"

#include "OverlayDrag.h"

#include "capture/CaptureSelectionOverlay.h"
#include "ocr/ExecutableLookup.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/WindowsCaptureService.h"
#include "video/recording/RecordingCheck.h"
#include "video/recording/VideoCapturePanel.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

using namespace orvanthelix;

namespace {

// Upper bound in milliseconds for the two slow steps, reaching the Recording phase and getting the
// completed signal. Waits without this argument use the helper's default.
constexpr int kRecordingWaitMs = 60000;

// Finds a window by object name among the application's top-level widgets. Hidden ones are passed
// over, so a window that exists but is not yet shown counts as absent and gives null, which lets
// callers poll with this.
QWidget* topLevel(const char* name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Clicks through the X server instead of posting a Qt event. A 100 x 40 widget whose corner is at
// (300, 200) is clicked at (349, 219), because QRect::center() rounds down. Qt's global
// coordinates match X pixels only at a device pixel ratio of 1.
bool clickAt(const QWidget& widget)
{
    // Move and click go into one xdotool call, so the click follows the move at the same position.
    const QPoint centre = widget.mapToGlobal(widget.rect().center());
    return test::runXdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                             QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

class CaptureServiceVideoX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void recordsADraggedRegionIntoTheMoviesFolder();

private:
    // Target of the redirected Movies location. As a member it outlives the test function, and the
    // directory is removed with the test object.
    QTemporaryDir m_movies;
};

void CaptureServiceVideoX11Test::initTestCase()
{
    // A failure in initTestCase() keeps the recording test from running, so a wrong platform
    // plugin or a missing tool shows up here and not as a timeout later.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
    QVERIFY2(os::activeBackend().isAvailable(), qPrintable(os::activeBackend().unavailableReason()));
    QVERIFY(!locateExecutable(QStringLiteral("ffmpeg")).isEmpty());
    QVERIFY(!locateExecutable(QStringLiteral("ffprobe")).isEmpty());
    // Outside test mode the Movies location comes from the user-dirs file of
    // this process's private home.
    QStandardPaths::setTestModeEnabled(false);
    const QString config = QDir::home().filePath(QStringLiteral(".config"));
    // The user-dirs file is shell-like: the value stands in double quotes, and the path is written
    // in the file system's encoding.
    QFile dirs(QDir(config).filePath(QStringLiteral("user-dirs.dirs")));
    QVERIFY(QDir().mkpath(config) && dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_VIDEOS_DIR=\"" + QFile::encodeName(m_movies.path()) + "\"\n");
    // Closing flushes the line to disk before QStandardPaths reads the file in the next check.
    dirs.close();
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation), m_movies.path());
}

void CaptureServiceVideoX11Test::recordsADraggedRegionIntoTheMoviesFolder()
{
    windows::WindowsCaptureService service;
    // Both objects are children of the service and are looked up right after construction, so the
    // service has to create them in its constructor.
    const CaptureSelectionOverlay& overlay = *service.findChild<CaptureSelectionOverlay*>();
    const VideoCapturePanel& panel = *service.findChild<VideoCapturePanel*>();
    // The spies are attached before capture() so that no early signal is missed.
    QSignalSpy completed(&service, &CaptureService::completed);
    QSignalSpy prepareRequests(&panel, &VideoCapturePanel::prepareRequested);

    CaptureRequest request;
    request.id = QStringLiteral("video");
    request.mode = int(CaptureMode::Region);
    service.capture(request);
    // Real pointer input goes to whatever window is on screen, so the drag has to wait until the
    // overlay's surfaces are exposed.
    QVERIFY(test::waitUntil([&] { return overlay.isActive() && overlay.state().surfacesExposed; }));
    // The drag spans 320 x 240 pixels.
    QVERIFY(test::dragRegion(overlay, QPoint(200, 150), QPoint(520, 390)));

    // The recorder's probe may still run when the overlay opens; its answer
    // switches the button on.
    QPushButton* video = nullptr;
    // Searches the overlay's surfaces again on each poll. The pointer stays null until a button is
    // both visible and enabled, since a click on a disabled button would be lost.
    QVERIFY(test::waitUntil([&] {
        for (QWidget* surface : overlay.surfaceWidgets()) {
            auto* button = surface->findChild<QPushButton*>(QStringLiteral("selectionVideo"));
            if (button && button->isVisible() && button->isEnabled())
                video = button;
        }
        return video != nullptr;
    }));
    QVERIFY(clickAt(*video));
    // Return is sent to the window with the focus, so the options phase and its visible surface
    // are awaited first.
    QVERIFY(test::waitUntil([&] { return panel.phase() == VideoCapturePanel::Options; }));
    QVERIFY(service.isRecordingVideo());
    QVERIFY(test::waitUntil([] { return topLevel("videoCaptureSurface") != nullptr; }));

    QVERIFY(test::runXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY(test::waitUntil([&] { return panel.phase() == VideoCapturePanel::Recording; }, kRecordingWaitMs));
    // qWait() keeps the event loop running while the recording goes on. The two seconds leave 500
    // ms of slack above the minimum duration checked at the end.
    QTest::qWait(2000);
    QWidget* controls = topLevel("videoRecordingControls");
    QVERIFY(controls);
    auto* stop = controls->findChild<QToolButton*>(QStringLiteral("videoStop"));
    QVERIFY(stop);
    QVERIFY(clickAt(*stop));

    QVERIFY(test::waitUntil([&] { return !completed.isEmpty(); }, kRecordingWaitMs));
    const auto outcome = completed.at(0).at(1).value<CaptureOutcome>();
    QCOMPARE(outcome.status, int(OutcomeStatus::Completed));
    QCOMPARE(outcome.reason, int(OutcomeReason::None));
    // The service has to leave its recording state by the time the outcome is delivered.
    QVERIFY(!service.isRecordingVideo());
    const QFileInfo file(outcome.videoPath);
    QCOMPARE(file.absolutePath(), QDir(m_movies.path()).filePath(QStringLiteral("Orvanthelix")));
    QVERIFY(file.isFile());
    // The cursor data lies beside the video, with the suffix added to the full file name,
    // extension included.
    QVERIFY(QFileInfo(outcome.videoPath + QStringLiteral(".cursor.json")).isFile());

    // The recorder's own check of the published file; the live recording's
    // facts (the confirmed time base, a first frame) are the recorder's.
    QCOMPARE(prepareRequests.size(), 1);
    // The file is checked against the options the panel really sent out, not against values
    // repeated here.
    const auto options = prepareRequests.at(0).at(0).value<VideoRecordingOptions>();
    QProcess ffprobe;
    ffprobe.start(locateExecutable(QStringLiteral("ffprobe")), recordingCheckArguments(outcome.videoPath));
    QVERIFY(ffprobe.waitForFinished(30000));
    RecordingFrameTimes times;
    times.screenTimeBaseOk = true;
    times.screenFirstPts = 1;
    // The exit code means something only after a normal exit, so both are combined into the
    // success flag.
    const RecordingCheckResult check = checkRecording(ffprobe.readAllStandardOutput(),
        ffprobe.exitStatus() == QProcess::NormalExit && ffprobe.exitCode() == 0, options, options.region, times);
    QVERIFY(check.passed);
    QVERIFY2(check.durationMs >= 1500, qPrintable(QString::number(check.durationMs)));
}

ORVANTHELIX_TEST_MAIN(CaptureServiceVideoX11Test)
#include "tst_capture_service_video_x11.moc"
