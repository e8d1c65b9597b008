// The first whole program path on a real X server: the editor window asks
// the platform's capture service for "Fenster / Bereich", a region of
// another program's window is dragged and confirmed with the system's own
// pointer and keys, and the editor shows exactly those pixels.

#include "support/TestMain.h"

#include "platform/windows/OverlayDrag.h"
#include "support/LookGrab.h"

#include "document/Document.h"
#include "mainwindow/MainWindow.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/PlatformServices.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QTemporaryDir>

using namespace orvanthelix;

namespace {

// Runs one capture from the button to the finished document, with a second process supplying a
// window of known pixels. The start action is looked up by its visible text, with null for no
// match, and triggers the hiding and the selection overlay. Simulated pointer and key input then
// picks the region, and the result is read from the event buffer and the document. Each step waits
// for the state the next one needs, because the X server and the other process work at their own
// pace.
QAction* actionNamed(const QWidget& window, const QString& text)
{
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class MainWindowCaptureX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void draggedRegionBecomesTheDocument();
};

void MainWindowCaptureX11Test::initTestCase()
{
    // If a check fails here, Qt Test skips the tests that follow, so a wrong platform shows up as
    // such and not as a failed drag.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
    QVERIFY2(os::activeBackend().isAvailable(), qPrintable(os::activeBackend().unavailableReason()));
}

void MainWindowCaptureX11Test::draggedRegionBecomesTheDocument()
{
    // The pattern's client area lies at (100, 100); the drag below covers
    // its part from (100, 50) on.
    test::PatternWindowProcess pattern;
    QVERIFY(pattern.start(QRect(100, 100, 600, 400)));
    PlatformServices services = createPlatformServices();
    QTemporaryDir data;
    QBuffer events;
    events.open(QIODevice::WriteOnly);
    // The services, folder and event buffer are declared before the window, so they are destroyed
    // after it and its pointers to them stay valid.
    MainWindow window(*services.capture, nullptr, nullptr, nullptr, services.desktop.get(), services.autostart,
        data.path());
    window.setEventDevice(&events);
    window.showTestCard();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto* overlay = services.capture->findChild<CaptureSelectionOverlay*>();
    QVERIFY(overlay);
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("captureTarget"))->currentText(),
        QStringLiteral("Fenster / Bereich"));

    actionNamed(window, QStringLiteral("Aufnehmen"))->trigger();
    // The overlay must be on screen before the drag, or the pointer input would go to whatever
    // lies there instead.
    QVERIFY(test::waitUntil([&] { return overlay->isActive() && overlay->state().surfacesExposed; }));
    QVERIFY(!window.isVisible());
    QCOMPARE(events.data(), QByteArray(R"({"event":"capture-requested"})" "\n"));

    // From (200, 150) to (500, 350) is 300×200 pixels. Less the client area's origin (100, 100),
    // it starts at (100, 50) in the pattern.
    QVERIFY(test::dragRegion(*overlay, QPoint(200, 150), QPoint(500, 350)));
    QVERIFY(test::runXdotool({QStringLiteral("key"), QStringLiteral("Return")}));

    const QByteArray success = R"({"event":"capture-success","height":200,"width":300})" "\n";
    // endsWith, because the requested event comes first in the same buffer.
    QVERIFY(test::waitUntil([&] { return events.data().endsWith(success); }));
    // QImage compares images of different formats as unequal, so both sides have to be RGB32.
    const QImage captured = window.document().state().baseImage.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(captured.size(), QSize(300, 200));
    QVERIFY(captured == test::patternImage(600, 400).copy(100, 50, 300, 200));
    QVERIFY(test::waitUntil([&] { return window.isVisible() && !window.isBusy(); }));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!overlay->isActive());

    const QImage look = test::grabLook(&window, QStringLiteral("mainwindow-capture-x11"));
    // The grab is in device pixels, so at a ratio of 2 it is twice the window's logical size.
    QCOMPARE(look.size(), window.size() * window.devicePixelRatio());
}

ORVANTHELIX_TEST_MAIN(MainWindowCaptureX11Test)
#include "tst_main_window_capture_x11.moc"
