// A screen recording from the editor window to its video page on a real X
// server, with the real capture service and Debian's ffmpeg: "Neue Aufnahme",
// a region dragged with the system's pointer, "Video aufnehmen", Enter, two
// seconds of recording and the stop button. Leaves a screenshot of the page
// in screenshots/ of the test's build folder.

#include "support/TestMain.h"

#include "platform/windows/OverlayDrag.h"

#include "capture/CaptureSelectionOverlay.h"
#include "mainwindow/MainWindow.h"
#include "ocr/ExecutableLookup.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/WindowsCaptureService.h"
#include "video/editor/VideoEditor.h"
#include "video/recording/VideoCapturePanel.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

using namespace orvanthelix;

namespace {

// Upper limit for the slow steps with the real encoder: starting the recording, finishing and
// opening the file, and preparing the preview.
constexpr int kRecordingWaitMs = 60000;

// Finds a window by object name among those on screen. Hidden windows of the same name are passed
// over, and null means that none is visible at the moment.
QWidget* topLevel(const char* name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Moves the system pointer to the middle of the widget and clicks there, so the widget must be on
// screen and not covered. A 100 by 40 widget at (300, 200) is clicked at (349, 219), as the centre
// of its rectangle is (49, 19).
bool clickAt(const QWidget& widget)
{
    const QPoint centre = widget.mapToGlobal(widget.rect().center());
    return test::runXdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                             QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

class MainWindowVideoCaptureX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void aRecordingEndsOnTheVideoPage();

private:
    // Serves as the Movies folder of this process, so recordings land here and are deleted with
    // the test object.
    QTemporaryDir m_movies;
};

void MainWindowVideoCaptureX11Test::initTestCase()
{
    // Pointer and keys are sent through the X server, so another Qt platform would never receive
    // them.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(os::activeBackend().isAvailable(), qPrintable(os::activeBackend().unavailableReason()));
    QVERIFY(!locateExecutable(QStringLiteral("ffmpeg")).isEmpty());
    QSettings().clear();
    // Outside test mode the Movies location comes from the user-dirs file of
    // this process's private home.
    QStandardPaths::setTestModeEnabled(false);
    const QString config = QDir::home().filePath(QStringLiteral(".config"));
    QFile dirs(QDir(config).filePath(QStringLiteral("user-dirs.dirs")));
    QVERIFY(QDir().mkpath(config) && dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_VIDEOS_DIR=\"" + QFile::encodeName(m_movies.path()) + "\"\n");
    // Closing writes the buffered line to disk. Without it, the lookup below could read an empty
    // file and return a different folder.
    dirs.close();
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation), m_movies.path());
}

void MainWindowVideoCaptureX11Test::aRecordingEndsOnTheVideoPage()
{
    // Service and data folder are declared before the window, so they are destroyed after it.
    windows::WindowsCaptureService service;
    QTemporaryDir data;
    MainWindow window(service, nullptr, nullptr, nullptr, nullptr, nullptr, data.path());
    QBuffer events;
    events.open(QIODevice::WriteOnly);
    window.setEventDevice(&events);
    window.resize(1100, 760);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Both objects already exist as children of the service before a capture starts. The test
    // reads its progress from them instead of guessing at delays.
    const CaptureSelectionOverlay& overlay = *service.findChild<CaptureSelectionOverlay*>();
    const VideoCapturePanel& panel = *service.findChild<VideoCapturePanel*>();

    window.startSelectedCapture();
    // An active overlay isn't enough: until its surfaces are exposed, a drag could go to whatever
    // lies beneath them.
    QVERIFY(test::waitUntil([&] { return overlay.isActive() && overlay.state().surfacesExposed; }));
    QVERIFY(!window.isVisible());
    // Drags from (200, 150) to (520, 390), a span of 320 by 240.
    QVERIFY(test::dragRegion(overlay, QPoint(200, 150), QPoint(520, 390)));
    QPushButton* video = nullptr;
    QVERIFY(test::waitUntil([&] {
        for (QWidget* surface : overlay.surfaceWidgets()) {
            auto* button = surface->findChild<QPushButton*>(QStringLiteral("selectionVideo"));
            // The overlay can have several surfaces, each with its own button. The one to click
            // must be both visible and enabled, and the wait repeats the search until one is.
            if (button && button->isVisible() && button->isEnabled())
                video = button;
        }
        return video != nullptr;
    }));
    QVERIFY(clickAt(*video));
    QVERIFY(test::waitUntil([&] { return panel.phase() == VideoCapturePanel::Options; }));
    // The phase can change before the window is on screen, and the key press below needs a window
    // that can receive it.
    QVERIFY(test::waitUntil([] { return topLevel("videoCaptureSurface") != nullptr; }));
    QVERIFY(test::runXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY(test::waitUntil([&] { return panel.phase() == VideoCapturePanel::Recording; }, kRecordingWaitMs));
    // Waits with the event loop running, so that the controls and the recorder keep working while
    // the two seconds are recorded.
    QTest::qWait(2000);
    QWidget* controls = topLevel("videoRecordingControls");
    QVERIFY(controls);
    auto* stop = controls->findChild<QToolButton*>(QStringLiteral("videoStop"));
    QVERIFY(stop);

    // Set up before the stop click, since the opening follows from it without further input.
    QSignalSpy opened(window.videoEditor(), &VideoEditor::videoOpened);
    QVERIFY(clickAt(*stop));
    // Covers two steps in a row: the recording is finished as a file, then the editor opens it.
    QVERIFY(test::waitUntil([&] { return !opened.isEmpty(); }, kRecordingWaitMs));
    QVERIFY(events.data().contains("{\"event\":\"video-capture-success\"}\n"));
    const QFileInfo file(window.videoEditor()->videoPath());
    // Recordings go to a subfolder of the Movies location, so this also shows that the folder set
    // in initTestCase() was used.
    QCOMPARE(file.absolutePath(), QDir(m_movies.path()).filePath(QStringLiteral("Orvanthelix")));
    QVERIFY(window.isVisible());
    QVERIFY(window.isVideoMode());
    auto* stack = window.findChild<QStackedWidget*>(QStringLiteral("mediaWorkspace"));
    QCOMPARE(stack->currentWidget(), window.videoEditor());
    QVERIFY(window.videoEditor()->isVisible());

    // The video counts as opened before its preview is ready, so grabbing the window earlier could
    // save a page without the picture.
    QVERIFY(test::waitUntil([&] { return window.videoEditor()->isPreviewReady(); }, kRecordingWaitMs));
    // The path is relative, so the screenshot ends up below the directory the test is run from.
    QVERIFY(QDir().mkpath(QStringLiteral("screenshots")));
    QVERIFY(window.grab().save(QStringLiteral("screenshots/video-capture-page.png")));
}

ORVANTHELIX_TEST_MAIN(MainWindowVideoCaptureX11Test)
#include "tst_main_window_video_capture_x11.moc"
