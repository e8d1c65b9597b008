// The scrolling hand-offs end to end: the capture service with the real
// accessibility worker beside the test, on a private X server and
// accessibility bus, over the window of accessible rows of another process.
// The overlay is driven on its surfaces; the window's badge runs the
// automatic capture, and a region of its rows, scrolled by the window's own
// command between frames, the manual one. Both give the window's content.

#include "support/AccessibilityBus.h"
#include "support/TestMain.h"

#include "capture/OverlayFixture.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/ElementAccessibilityService.h"
#include "platform/windows/ManualScrollController.h"
#include "platform/windows/WindowsCaptureService.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

using namespace orvanthelix;

namespace {

// Limit of the single waits and, in init(), of the accessibility service. Only the automatic
// capture gets longer, 120000, because one wait there spans the whole scrolled capture.
constexpr int kWaitMs = 30000;
constexpr int kRows = 30; // of 24 px: 720 rows of content under a 300-row viewport
constexpr int kRowMargin = 8; // rows inside the viewport, so that they can be followed
const QRect kClient(100, 80, 400, 300);

// Progress texts are matched as whole strings, so this must equal the controller's wording to the
// letter; a changed word shows up as a timeout. The plural form is also expected for the first
// frame, joined(1).
QString joined(int frames)
{
    return QStringLiteral("%1 Teilbilder verbunden. Langsam weiterscrollen oder Fertig wählen.").arg(frames);
}

// Each request gets a fresh id. Application detection is on because the badge test compares the
// application named in the outcome.
CaptureRequest windowOrRegionRequest()
{
    CaptureRequest request;
    request.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    request.mode = int(CaptureMode::WindowOrRegion);
    request.detectApplication = true;
    return request;
}

// Gives null both when no such widget exists and when it is hidden, so the manual test can use it
// to find the panel and later to wait until it has gone.
QWidget* visibleTopLevel(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

class CaptureServiceScrollAtspiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void badgeCapturesTheWindowsContent();
    void manualCaptureJoinsTheScrolledRows();

private:
    bool openOverlay(const CaptureRequest& request);
    // The window's content as it draws it, the columns of columns.
    QImage content(int left, int width);

    // Declared before the window process, so it is destroyed after it. Both serve the whole run;
    // the three pointers below are renewed for each test.
    test::AccessibilityBus m_bus;
    test::AccessibleWindowProcess m_window;
    QTemporaryDir m_folder;
    std::unique_ptr<windows::WindowsCaptureService> m_service;
    std::unique_ptr<test::OverlayPointer> m_pointer;
    std::unique_ptr<QSignalSpy> m_completed;
};

// The bus has to be open before the window starts, and the window has to be registered on it
// before a test looks for its elements.
void CaptureServiceScrollAtspiTest::initTestCase()
{
    QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
    QVERIFY(m_folder.isValid());
    QVERIFY(m_bus.open());
    QVERIFY(m_window.start(kClient, kRows));
    QVERIFY(m_bus.waitUntilRegistered(m_window.pid()));
    QVERIFY(m_window.command(QStringLiteral("margin %1").arg(kRowMargin)));
}

// The window process outlives the single tests and the manual capture leaves it scrolled to 420,
// so each test first rewinds it to the top.
void CaptureServiceScrollAtspiTest::init()
{
    QVERIFY(m_window.command(QStringLiteral("scroll 0")));
    m_service = std::make_unique<windows::WindowsCaptureService>();
    // A worker under the sanitizers starts slowly.
    m_service->findChild<windows::ElementAccessibilityService*>()->setTimeLimit(kWaitMs);
    // Pointer and spy refer to objects of the service, so they are made after it; the spy is in
    // place before a test sends its request.
    m_pointer = std::make_unique<test::OverlayPointer>(*m_service->findChild<CaptureSelectionOverlay*>());
    m_completed = std::make_unique<QSignalSpy>(m_service.get(), &CaptureService::completed);
}

// Reverse order of init(): the pointer is built on the overlay, a child of the service, and must
// go before it.
void CaptureServiceScrollAtspiTest::cleanup()
{
    m_completed.reset();
    m_pointer.reset();
    m_service.reset();
}

// Active alone is not enough: the pointer works on the surfaces, so this also waits until they are
// exposed. False means the time ran out.
bool CaptureServiceScrollAtspiTest::openOverlay(const CaptureRequest& request)
{
    const CaptureSelectionOverlay& overlay = *m_service->findChild<CaptureSelectionOverlay*>();
    m_service->capture(request);
    return QTest::qWaitFor([&] { return overlay.isActive() && overlay.state().surfacesExposed; }, kWaitMs);
}

// The window draws its content into a PNG, which is read back and cut to the asked columns at full
// height, not just the viewport's. A failed command gives a null image, which then fails the
// caller's comparison. RGB32 on both sides keeps differing pixel formats out of the comparison.
QImage CaptureServiceScrollAtspiTest::content(int left, int width)
{
    const QString dump = m_folder.filePath(QStringLiteral("content.png"));
    if (!m_window.command(QStringLiteral("dump ") + dump))
        return QImage();
    const QImage drawn = QImage(dump).convertToFormat(QImage::Format_RGB32);
    return drawn.copy(left, 0, width, drawn.height());
}

void CaptureServiceScrollAtspiTest::badgeCapturesTheWindowsContent()
{
    const CaptureSelectionOverlay& overlay = *m_service->findChild<CaptureSelectionOverlay*>();
    m_service->setScrollStartDelay(0);
    QVERIFY(openOverlay(windowOrRegionRequest()));
    // The window's actual place is asked for instead of trusting kClient, since hover point and
    // column offset are both counted from it.
    const QRect client = windows::windowIdentity(m_window.handle()).client;
    m_pointer->move(QPointF(client.topLeft() + QPoint(60, 40)));
    QVERIFY2(QTest::qWaitFor([&] { return !overlay.scrollBadgeRect().isEmpty(); }, kWaitMs),
             qPrintable(overlay.state().hoveredWindowId));
    // Copied before the click, which ends the selection whose state it comes from.
    const QRectF viewport = overlay.state().scrollViewport;
    m_pointer->click(overlay.scrollBadgeRect().center());

    QVERIFY(QTest::qWaitFor([&] { return !m_completed->isEmpty(); }, 120000));
    const CaptureOutcome outcome = m_completed->at(0).at(1).value<CaptureOutcome>();
    QVERIFY2(outcome.status == int(OutcomeStatus::Completed), qPrintable(outcome.message));
    QCOMPARE(outcome.application, QStringLiteral("orvanthelix-accessible-window"));
    // The viewport is in desktop coordinates, the drawn content starts at the client's left edge.
    // A viewport at x 108 in a client at 100 would compare from column 8.
    QCOMPARE(outcome.image.convertToFormat(QImage::Format_RGB32),
             content(int(viewport.x()) - client.x(), int(viewport.width())));
}

void CaptureServiceScrollAtspiTest::manualCaptureJoinsTheScrolledRows()
{
    const CaptureSelectionOverlay& overlay = *m_service->findChild<CaptureSelectionOverlay*>();
    auto& controller = *m_service->findChild<windows::ManualScrollController*>();
    QStringList progress;
    // Connected before the overlay opens, so that the text of the first frame is not missed.
    connect(&controller, &windows::ManualScrollController::progress, this,
            [&](const QString& text) { progress.append(text); });
    QVERIFY(openOverlay(windowOrRegionRequest()));
    // The rows' left part, clear of the scroll bar.
    const QRect client = windows::windowIdentity(m_window.handle()).client;
    const QRectF region(client.x(), client.y(), 300, client.height());
    m_pointer->drag(region.topLeft(), region.bottomRight());
    QVERIFY(overlay.isSelectionPending());
    // The drag must yield exactly this region, because the final comparison takes its width as the
    // columns 0 to 300 of the content.
    QCOMPARE(overlay.currentSelectionRect(), region);
    auto* button = m_pointer->at(region.center()).first->findChild<QPushButton*>(QStringLiteral("selectionManualScroll"));
    QVERIFY(button && button->isEnabled());
    button->click();

    // The user scrolls after each joined frame.
    const QList<int> offsets{100, 200, 300, 420};
    // Frame 1 shows offset 0, and scrolling to offsets[k] follows frame k + 1. The steps of 100,
    // 100, 100 and 120 stay well below the 300 high region, so neighbouring frames share at least
    // 180 rows of pixels to be joined by. 420 is the end: 720 of content less 300.
    for (qsizetype k = 0; k < offsets.size(); ++k) {
        // An early outcome ends the wait too, so a failed capture reports its own message at once
        // instead of a timeout.
        QVERIFY2(QTest::qWaitFor([&] { return progress.contains(joined(int(k) + 1)) || !m_completed->isEmpty(); },
                                 kWaitMs),
                 qPrintable(progress.join(QLatin1Char('\n'))));
        if (!m_completed->isEmpty())
            QFAIL(qPrintable(m_completed->at(0).at(1).value<CaptureOutcome>().message));
        QVERIFY(m_window.command(QStringLiteral("scroll %1").arg(offsets.at(k))));
    }
    // Four scrolls after the first frame make five; finishing sooner could lose the rows uncovered
    // by the last one.
    QVERIFY(QTest::qWaitFor([&] { return progress.contains(joined(int(offsets.size()) + 1)); }, kWaitMs));
    QWidget* panel = visibleTopLevel(QStringLiteral("manualScrollPanel"));
    QVERIFY(panel);
    panel->findChild<QPushButton*>(QStringLiteral("manualScrollFinish"))->click();

    QVERIFY(QTest::qWaitFor([&] { return !m_completed->isEmpty(); }, kWaitMs));
    const CaptureOutcome outcome = m_completed->at(0).at(1).value<CaptureOutcome>();
    QVERIFY2(outcome.status == int(OutcomeStatus::Completed), qPrintable(outcome.message));
    QCOMPARE(outcome.image.convertToFormat(QImage::Format_RGB32), content(0, int(region.width())));
    // The panel may close after the outcome arrives, hence a wait of its own.
    QVERIFY(QTest::qWaitFor([] { return !visibleTopLevel(QStringLiteral("manualScrollPanel")); }, kWaitMs));
}

// The class with Q_OBJECT is defined in this source file, so its moc output is included after it.
ORVANTHELIX_TEST_MAIN(CaptureServiceScrollAtspiTest)
#include "tst_capture_service_scroll_atspi.moc"
