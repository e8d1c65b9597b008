// The capture service on a real X server with a window manager: the desktop
// it freezes, and a region chosen with the system's own pointer and keys.

#include "support/TestMain.h"

#include "OverlayDrag.h"

#include "capture/CaptureSelectionOverlay.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/WindowsCaptureService.h"

#include <QScreen>
#include <QSignalSpy>

using namespace orvanthelix;

namespace {

// Fills in the id and the mode; the remaining fields keep their defaults. The mode is stored as an
// int.
CaptureRequest request(const QString& id, CaptureMode mode)
{
    CaptureRequest request;
    request.id = id;
    request.mode = int(mode);
    return request;
}

} // namespace

class CaptureServiceX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fullScreenHasTheScreensSize();
    void draggedRegionIsReturnedAfterEnter();
};

void CaptureServiceX11Test::initTestCase()
{
    // These checks stop the run before any test if Qt or the backend is not talking to X11.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
    QVERIFY2(os::activeBackend().isAvailable(), qPrintable(os::activeBackend().unavailableReason()));
}

void CaptureServiceX11Test::fullScreenHasTheScreensSize()
{
    windows::WindowsCaptureService service;
    QSignalSpy completed(&service, &CaptureService::completed);
    service.capture(request(QStringLiteral("full"), CaptureMode::FullScreen));
    // wait() counts only signals that arrive after it has started, so this also relies on
    // capture() returning before it completes.
    QVERIFY(completed.wait(test::kWaitMs));

    const auto outcome = completed.at(0).at(1).value<CaptureOutcome>();
    QCOMPARE(outcome.status, int(OutcomeStatus::Completed));
    QScreen* screen = QGuiApplication::primaryScreen();
    // The image is in physical pixels: a virtual desktop of 1280 x 800 at a ratio of 1.5 would
    // give 1920 x 1200.
    QCOMPARE(outcome.image.size(), screen->virtualGeometry().size() * screen->devicePixelRatio());
    QVERIFY(outcome.capturedAt.isValid());
}

void CaptureServiceX11Test::draggedRegionIsReturnedAfterEnter()
{
    windows::WindowsCaptureService service;
    const CaptureSelectionOverlay& overlay = *service.findChild<CaptureSelectionOverlay*>();
    QSignalSpy completed(&service, &CaptureService::completed);
    service.capture(request(QStringLiteral("region"), CaptureMode::WindowOrRegion));
    // Pointer input sent before the surfaces are exposed would miss the overlay.
    QVERIFY(test::waitUntil([&] { return overlay.isActive() && overlay.state().surfacesExposed; }));

    QVERIFY(test::dragRegion(overlay, QPoint(200, 150), QPoint(500, 350)));
    // The size is the difference of the two drag points, 500 - 200 by 350 - 150, with no extra
    // pixel for the end point.
    QCOMPARE(overlay.currentSelectionRect(), QRectF(200, 150, 300, 200));

    QVERIFY(test::runXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY(test::waitUntil([&] { return completed.size() == 1; }));
    const auto outcome = completed.at(0).at(1).value<CaptureOutcome>();
    QCOMPARE(outcome.status, int(OutcomeStatus::Completed));
    QCOMPARE(outcome.destination, int(CaptureDestination::Editor));
    // Logical and physical size agree here, which holds at a device pixel ratio of 1.
    QCOMPARE(outcome.image.size(), QSize(300, 200));
}

ORVANTHELIX_TEST_MAIN(CaptureServiceX11Test)
#include "tst_capture_service_x11.moc"
