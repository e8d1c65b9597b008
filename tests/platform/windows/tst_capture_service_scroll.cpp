// The scrolling hand-offs of the capture service on a scripted one-screen
// desktop: a window's scroll area, or a band of it, captured automatically
// behind the progress dialog, and a selection captured by hand with the
// manual panel. Viewports and websites come from the stand-in accessibility
// worker beside this test.

#include "support/TestMain.h"

#include "AccessibilityWorkerScript.h"
#include "CaptureServiceFixture.h"
#include "ScrollPageGenerator.h"
#include "ScrollWindowFixture.h"
#include "WindowPictures.h"

#include "platform/windows/ManualScrollController.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace orvanthelix;
using os::FakeCall;
using test::CaptureServiceHarness;
using test::compareEnd;
using test::kPageViewport;
using test::outcomeOf;

namespace {

// Drives the capture service from a scripted pointer to its outcome signal and compares status,
// message, picture and metadata. A test puts windows on the fake desktop, scripts the worker's
// answers, opens the overlay and then either clicks a scroll badge, presses the manual button or
// emits the overlay's signal itself. openOnPage() and dragOnViewer() do the shared part of this
// for the automatic and the manual route. The automatic route scrolls in a task of its own, so
// CallGate holds that task at a chosen desktop call while the test looks at the dialog, cancels or
// destroys the service. Windows must be on the desktop before the worker is scripted, and a gate
// must be set before the click that starts the task.
constexpr char kOneScreen[] = R"({"screens":[{"name":"A","x":0,"y":0,"width":1920,"height":1080,"dpr":1}]})";

// Window ids travel as hexadecimal text without a prefix, so "3e1" names the window created with
// 0x3e1 and "77" the one with 0x77.
const QString kPage = QStringLiteral("5c01"); // test::kScrollWindow
const QString kDialogText
    = QStringLiteral("Scrollaufnahme läuft. Die Ausgangsposition wird anschließend wiederhergestellt.");
const QString kAreaGone = QStringLiteral("Der Scrollbereich ist nicht mehr verfügbar.");
const QString kNoRoom = QStringLiteral("Bitte Platz außerhalb des Scrollbereichs für die Abbruchsteuerung lassen.");
const QString kNotInOneWindow
    = QStringLiteral("Bitte für die manuelle Scrollaufnahme einen Bereich innerhalb eines Fensters wählen.");
const QString kManualCancelled = QStringLiteral("Manuelle Scrollaufnahme abgebrochen.");
const QString kWebsite = QStringLiteral("example.org");

// A page of text lines and pictures, as wide as the page window's viewport.
const QImage& page()
{
    // Built on first use and then shared by all data rows. The conversion to RGB32 matters because
    // QImage's comparison also looks at the format, and the outcomes are converted to the same one
    // before they are compared.
    static const QImage generated = [] {
        test::ScrollPageOptions options;
        // With frames as wide as the viewport, a column of the viewport is the same column of the
        // page, which lets the band test cut its expected picture straight out of it.
        options.frameSize = kPageViewport.size();
        options.contentHeight = 1600;
        return test::makeScrollPage(options).expected.convertToFormat(QImage::Format_RGB32);
    }();
    return generated;
}

// A window of pictures for the manual capture: "3e1" at 200,150, 800 × 600.
constexpr quint64 kViewer = 0x3e1;
// Covers x 200 to 1000 and y 150 to 750. The regions in the manual tests are chosen against these
// edges.
const QRect kViewerFrame(200, 150, 800, 600);

// Called once for the window and again for the expected result, so size and seed must stay the
// same in both uses.
QImage viewerPicture()
{
    return test::patternPicture(kViewerFrame.size(), 51);
}

// The base name of the executable is what the outcome later reports as its application, here
// "viewer".
os::FakeWindow viewerWindow()
{
    os::FakeWindow window = test::fakeWindow(kViewer, kViewerFrame);
    window.executable = QStringLiteral("/usr/bin/viewer");
    window.image = viewerPicture();
    return window;
}

// What the worker answers for a window now on the desktop.
AccessibleRegionSnapshot answerFor(const QString& windowId, const QRect& viewport)
{
    AccessibleRegionSnapshot answer;
    // Taken from the desktop as it is at this moment, which is why the helpers call setWindows()
    // before they build the worker script.
    answer.identity = windows::windowIdentity(windowId);
    answer.website = kWebsite;
    answer.viewport = viewport;
    return answer;
}

// Holds the scrolling task (or whoever makes the call) at one call of the
// scripted desktop until opened.
class CallGate {
public:
    // Installs the hook at once. The desktop passes the running number of the call, and only the
    // one equal to number blocks; earlier and later calls go straight through.
    CallGate(os::FakeDesktop& desktop, FakeCall call, int number)
        : m_desktop(desktop)
        , m_call(call)
    {
        desktop.setCallHook(call, [this, number](int n) {
            if (n != number)
                return;
            std::unique_lock lock(m_mutex);
            m_reached = true;
            // The predicate makes an open() that came before the call count as well, so no wake-up
            // is lost. The limit of 30 seconds lets a forgotten gate end in a failed check instead
            // of a hanging test.
            m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_open; });
        });
    }
    // Opening comes first: it releases a caller still blocked in the hook, for instance after a
    // failed check has left the test early. Then the hook is taken off, because it refers to this
    // object.
    ~CallGate()
    {
        open();
        m_desktop.setCallHook(m_call, nullptr);
    }
    // The installed hook captures this, so a copy would not be the gate that the desktop calls.
    CallGate(const CallGate&) = delete;
    CallGate& operator=(const CallGate&) = delete;

    // Does not wait for the call, so a test can poll it, with or without running the event loop in
    // between.
    bool reached() const
    {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }
    // Sets the flag under the lock and notifies after releasing it, so the woken thread need not
    // wait for the mutex again. A gate once opened stays open.
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    os::FakeDesktop& m_desktop;
    FakeCall m_call;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // This flag and the next are shared between the test's thread and the held one and are guarded
    // by m_mutex. Each changes from false to true once and is not set back.
    bool m_reached = false;
    bool m_open = false;
};

// Finds the dialog even while it is hidden, as the tests also ask for it to check that it is not
// visible. Returns null only if no such top-level widget exists.
QProgressDialog* progressDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget))
            return dialog;
    }
    return nullptr;
}

// Hidden widgets are passed over, so null means "not on screen", whether or not the widget still
// exists. The tests wait on that to see the panel go.
QWidget* visibleTopLevel(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// A point on the page window away from its badges.
const QPointF kOnPage(250, 300);

} // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each slot, so no row
// sees the windows, worker or outcomes of the row before.
class CaptureServiceScrollTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // Automatic.
    void capturesTheScrollArea_data();
    void capturesTheScrollArea();
    void unresolvedWindowAndSecondHandOffDoNothing();
    void unusableAreaFails_data();
    void unusableAreaFails();
    void cancelEndsTheRequestAndLaterTextsAreDropped_data();
    void cancelEndsTheRequestAndLaterTextsAreDropped();
    void destroyingTheServiceWaitsForTheTask();

    // Manual.
    void manualRegionOutsideOneUnchangedWindowFails_data();
    void manualRegionOutsideOneUnchangedWindowFails();
    void pickedWindowIsUsedUnderACoveringWindow();
    void manualCaptureCarriesTheWebsiteLearntMeanwhile();
    void isolatedStreamShowsClickThroughDecorations();
    void panelThatCannotBeShownFails();
    void cancellingEndsTheManualCapture_data();
    void cancellingEndsTheManualCapture();

private:
    // A window-or-region capture with the page window (and others) on the
    // desktop, the pointer on the page, until its scroll badge shows.
    bool openOnPage(const CaptureRequest& request, QList<os::FakeWindow> others = {});
    // A capture with the viewer (under others), and a region dragged on it.
    bool dragOnViewer(const QRectF& region, QList<os::FakeWindow> others = {},
                      CaptureMode mode = CaptureMode::WindowOrRegion);
    // Presses the manual scroll button on the overlay surface at the given point; a selection must
    // be pending there.
    void clickManualScroll(const QPointF& on);
    // Reads the scripted page's scroll position. The tests expect 0 at the end, since a finished
    // or cancelled task has to put the page back where it began.
    int pageOffset() const { return m_harness->desktop->window(test::kScrollWindow)->scrollPage->offset; }

    std::unique_ptr<CaptureServiceHarness> m_harness;
    // Filled by the helpers only if the test has not set its own script before. It is released
    // after the harness, so a task that is still running keeps its worker.
    std::unique_ptr<test::WorkerScript> m_worker;
    QString m_requestId; // of the capture the helpers above started
};

void CaptureServiceScrollTest::init()
{
    m_harness = std::make_unique<CaptureServiceHarness>();
    // Cuts the scripted desktop down to the one monitor that matches the single screen given to
    // the test's main function.
    m_harness->desktop->setMonitors({test::twoMonitors().first()});
    // Without window capture a manual capture shows its panel as soon as the button is clicked.
    // The test of the isolated stream switches it on for itself.
    m_harness->desktop->update([](os::FakeDesktopState& state) { state.windowCapture = false; });
    m_harness->service->setScrollStartDelay(0);
}

// The service goes first, with a task it may still wait for, while its
// scripted desktop is still the active one.
void CaptureServiceScrollTest::cleanup()
{
    m_harness.reset();
    m_worker.reset();
}

bool CaptureServiceScrollTest::openOnPage(const CaptureRequest& request, QList<os::FakeWindow> others)
{
    os::FakeWindow window = test::pageWindow(page());
    window.scrollPage->settleReads = 1;
    // The list runs from the top window down, so windows passed in others lie above the page.
    others.append(window);
    m_harness->desktop->setWindows(others);
    if (!m_worker)
        m_worker = std::make_unique<test::WorkerScript>(AccessibleRegionSnapshots{answerFor(kPage, kPageViewport)});
    m_requestId = request.id;
    if (!m_harness->captureWithOverlay(request))
        return false;
    m_harness->pointer.move(kOnPage);
    // The badge depends on the worker's answer for the hovered window, which arrives through the
    // event loop. The wait keeps that loop running and gives up with false after Qt Test's default
    // time.
    return QTest::qWaitFor([this] { return !m_harness->overlay.scrollBadgeRect().isEmpty(); });
}

bool CaptureServiceScrollTest::dragOnViewer(const QRectF& region, QList<os::FakeWindow> others, CaptureMode mode)
{
    others.append(viewerWindow());
    m_harness->desktop->setWindows(others);
    // The empty viewport in this answer means the viewer has no scroll area to offer. It still
    // supplies a website for the outcome.
    if (!m_worker)
        m_worker = std::make_unique<test::WorkerScript>(AccessibleRegionSnapshots{answerFor(QStringLiteral("3e1"), {})});
    const CaptureRequest request = CaptureServiceHarness::request(mode);
    m_requestId = request.id;
    if (!m_harness->captureWithOverlay(request))
        return false;
    m_harness->pointer.drag(region.topLeft(), region.bottomRight());
    // Insists on the exact rectangle, because the later checks compute with it: a region of
    // 300,300 with size 300 × 300 is dragged from 300,300 to 600,600 and must come back unchanged.
    return m_harness->overlay.isSelectionPending() && m_harness->overlay.currentSelectionRect() == region;
}

void CaptureServiceScrollTest::clickManualScroll(const QPointF& on)
{
    auto* button = m_harness->surfaceAt(on)->findChild<QPushButton*>(QStringLiteral("selectionManualScroll"));
    // Also guards the click below against a null button. A failure returns from this helper only,
    // not from the test that called it.
    QVERIFY(button && button->isVisible() && button->isEnabled());
    button->click();
}

void CaptureServiceScrollTest::capturesTheScrollArea_data()
{
    QTest::addColumn<bool>("band");
    QTest::addColumn<bool>("detect");
    QTest::newRow("badge") << false << true;
    QTest::newRow("band") << true << true;
    // Without detection the area is still captured in full, but application and website must stay
    // empty in the outcome.
    QTest::newRow("badge, nothing detected") << false << false;
}

void CaptureServiceScrollTest::capturesTheScrollArea()
{
    QFETCH(bool, band);
    QFETCH(bool, detect);
    CaptureServiceHarness& harness = *m_harness;
    CaptureRequest request = CaptureServiceHarness::request(CaptureMode::WindowOrRegion, detect);
    request.detectWebsite = detect;
    QVERIFY(openOnPage(request));
    // Opening the accessibility session is an early step of the task, before it has scrolled, so
    // the dialog can be examined with its first text still in place.
    CallGate gate(*harness.desktop, FakeCall::OpenAccessibilitySession, 1);

    const QRectF bandRect(200, kPageViewport.top(), 320, kPageViewport.height());
    if (band) {
        harness.pointer.click(harness.overlay.scrollRegionBadgeRect().center());
        QVERIFY(harness.overlay.state().scrollEdgeMode);
        harness.pointer.drag(bandRect.topLeft() + QPointF(0, 50), bandRect.topRight() + QPointF(0, 50));
        QCOMPARE(harness.overlay.currentSelectionRect(), bandRect);
        // A band stays pending after the drag and is handed over only when confirmed, unlike the
        // badge, whose click starts the capture directly.
        QTest::keyClick(harness.surfaceAt(kOnPage), Qt::Key_Return);
    } else {
        harness.pointer.click(harness.overlay.scrollBadgeRect().center());
    }

    // While the task runs: the overlay has gone, the dialog stands clear of
    // the area at its size, with its first text.
    QTRY_VERIFY(gate.reached());
    QVERIFY(!harness.overlay.isActive());
    QProgressDialog* dialog = progressDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->labelText(), kDialogText);
    const QRect area = band ? bandRect.toRect() : kPageViewport;
    QVERIFY(!dialog->frameGeometry().intersects(area));
    QVERIFY(QRect(0, 0, 1920, 1080).contains(dialog->frameGeometry()));
    QCOMPARE(dialog->size(), dialog->sizeHint());
    QVERIFY(!harness.service->isRecordingVideo());
    QCOMPARE(harness.completed.size(), 0);
    gate.open();

    QTRY_COMPARE_WITH_TIMEOUT(harness.completed.size(), 1, 30000);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    compareEnd(outcome, OutcomeStatus::Completed, OutcomeReason::None);
    // Moves the area from desktop to page coordinates. Only x and width are used below, since the
    // result must hold the whole height of the page and not just the visible part. For the badge
    // this gives x 0 and the full width.
    const QRect columns = area.translated(-kPageViewport.topLeft());
    QCOMPARE(outcome.image.convertToFormat(QImage::Format_RGB32),
             page().copy(columns.x(), 0, columns.width(), page().height()));
    QVERIFY(outcome.capturedAt.isValid());
    QCOMPARE(outcome.application, detect ? QStringLiteral("editor") : QString());
    QCOMPARE(outcome.website, detect ? kWebsite : QString());
    // The dialog is hidden rather than deleted at the end, so the pointer taken earlier can still
    // be read here.
    QVERIFY(!dialog->isVisible());
    // The task's texts became the label, the last one staying.
    QVERIFY2(dialog->labelText().startsWith(QStringLiteral("Scrollaufnahme: ")), qPrintable(dialog->labelText()));
    QCOMPARE(pageOffset(), 0);
    // Lets the event loop run a little longer, so that a second outcome for the same request would
    // show up in the count.
    QTest::qWait(20);
    QCOMPARE(harness.completed.size(), 1);
}

void CaptureServiceScrollTest::unresolvedWindowAndSecondHandOffDoNothing()
{
    CaptureServiceHarness& harness = *m_harness;
    os::FakeWindow other = test::fakeWindow(0x77, QRect(1200, 100, 400, 400));
    QVERIFY(openOnPage(CaptureServiceHarness::request(CaptureMode::WindowOrRegion), {other}));

    // Never hovered, so never resolved.
    Q_EMIT harness.overlay.selectedScrollWindow(QStringLiteral("77"));
    QVERIFY(harness.overlay.isActive());
    QVERIFY(!progressDialog()->isVisible());

    CallGate gate(*harness.desktop, FakeCall::OpenAccessibilitySession, 1);
    harness.pointer.click(harness.overlay.scrollBadgeRect().center());
    QTRY_VERIFY(gate.reached());
    // While one task is held, all three kinds of hand-off are tried. None may start another
    // capture or end the request, which the single outcome and the single session below confirm.
    Q_EMIT harness.overlay.selectedScrollWindow(kPage);
    Q_EMIT harness.overlay.selectedScrollRegion(kPage, QRectF(200, 100, 320, 400));
    Q_EMIT harness.overlay.selectedManualScrollRegion(QRectF(200, 100, 320, 400));
    // Hovering stays off meanwhile: the other window is not asked about.
    const qsizetype windowRequests = m_worker->windowRequests().size();
    Q_EMIT harness.overlay.hoveredWindow(QStringLiteral("77"));
    // Long enough for a wrongly sent request to reach the worker's record before the count is
    // compared.
    QTest::qWait(100);
    QCOMPARE(m_worker->windowRequests().size(), windowRequests);
    gate.open();

    QTRY_COMPARE_WITH_TIMEOUT(harness.completed.size(), 1, 30000);
    compareEnd(outcomeOf(harness.completed), OutcomeStatus::Completed, OutcomeReason::None);
    QCOMPARE(harness.desktop->callCount(FakeCall::OpenAccessibilitySession), 1); // one task alone
    QTest::qWait(20);
    QCOMPARE(harness.completed.size(), 1);
}

// A null frame stands for the usual page window, and a null band for handing over the whole window
// instead of a region. Each row names the reason and message the user gets.
void CaptureServiceScrollTest::unusableAreaFails_data()
{
    QTest::addColumn<QRect>("frame"); // null: the page window
    QTest::addColumn<QRect>("viewport");
    QTest::addColumn<QRectF>("band");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("message");
    QTest::newRow("no viewport reported") << QRect() << QRect() << QRectF() << int(OutcomeReason::Invalidated) << kAreaGone;
    QTest::newRow("band off the monitors")
        << QRect() << kPageViewport << QRectF(-400, 100, 320, 400) << int(OutcomeReason::Invalidated) << kAreaGone;
    // One pixel around it, where no dialog fits.
    QTest::newRow("area filling the only monitor")
        << QRect(0, 0, 1920, 1080) << QRect(1, 1, 1918, 1078) << QRectF() << int(OutcomeReason::Unsupported) << kNoRoom;
}

void CaptureServiceScrollTest::unusableAreaFails()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, viewport);
    QFETCH(QRectF, band);
    QFETCH(int, reason);
    QFETCH(QString, message);
    CaptureServiceHarness& harness = *m_harness;
    // Both kinds of window carry the same id, so kPage and the worker's answer fit whichever is on
    // the desktop.
    harness.desktop->setWindows({frame.isNull() ? test::pageWindow(page()) : test::fakeWindow(test::kScrollWindow, frame)});
    m_worker = std::make_unique<test::WorkerScript>(AccessibleRegionSnapshots{answerFor(kPage, viewport)});
    QVERIFY(harness.captureWithOverlay(CaptureMode::WindowOrRegion));
    harness.pointer.move(kOnPage);
    QTRY_COMPARE(harness.resolved.size(), 2); // the window list, then the page

    // What the overlay would report; it offers no badge for these areas.
    if (band.isNull())
        Q_EMIT harness.overlay.selectedScrollWindow(kPage);
    else
        Q_EMIT harness.overlay.selectedScrollRegion(kPage, band);
    // Compared without waiting: the service rejects the area inside the signal itself. The session
    // count of 0 shows that it did so before any task touched the window.
    QCOMPARE(harness.completed.size(), 1);
    compareEnd(outcomeOf(harness.completed), OutcomeStatus::Failed, OutcomeReason(reason), message);
    QCOMPARE(harness.desktop->callCount(FakeCall::OpenAccessibilitySession), 0);
    QVERIFY(!progressDialog()->isVisible());
    QVERIFY(!harness.overlay.isActive());
}

void CaptureServiceScrollTest::cancelEndsTheRequestAndLaterTextsAreDropped_data()
{
    QTest::addColumn<bool>("fromDialog");
    QTest::newRow("the dialog's Abbrechen") << true;
    QTest::newRow("the request cancelled") << false;
}

void CaptureServiceScrollTest::cancelEndsTheRequestAndLaterTextsAreDropped()
{
    QFETCH(bool, fromDialog);
    CaptureServiceHarness& harness = *m_harness;
    QVERIFY(openOnPage(CaptureServiceHarness::request(CaptureMode::WindowOrRegion)));
    // Held on the way to the bottom, once the top anchor's text is on its
    // way to the dialog: the test waits without taking it, and cancels first.
    CallGate gate(*harness.desktop, FakeCall::SetScrollValue, 2);
    harness.pointer.click(harness.overlay.scrollBadgeRect().center());
    // A plain sleep instead of QTRY_VERIFY, which would run the event loop and so deliver the
    // queued text before the cancel.
    QDeadlineTimer deadline(30000);
    while (!gate.reached() && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QVERIFY(gate.reached());
    QProgressDialog* dialog = progressDialog();
    auto* cancelButton = dialog->findChild<QPushButton*>();
    QVERIFY(cancelButton);
    QCOMPARE(cancelButton->text(), QStringLiteral("Abbrechen"));
    if (fromDialog)
        cancelButton->click();
    else
        harness.service->cancel(m_requestId);
    // Cancelling only tells the task to stop. It still has to put the page back, so the request
    // stays open while the gate holds it.
    QCOMPARE(harness.completed.size(), 0); // the task's outcome ends the request
    gate.open();

    QTRY_COMPARE_WITH_TIMEOUT(harness.completed.size(), 1, 30000);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    compareEnd(outcome, OutcomeStatus::Cancelled, OutcomeReason::None);
    QVERIFY(outcome.image.isNull());
    // A cancelled outcome has no picture but still names the application that was being captured.
    QCOMPARE(outcome.application, QStringLiteral("editor"));
    QCOMPARE(pageOffset(), 0); // put back
    QCOMPARE(dialog->labelText(), kDialogText); // the top anchor's text came too late
    QVERIFY(!dialog->isVisible());
}

void CaptureServiceScrollTest::destroyingTheServiceWaitsForTheTask()
{
    CaptureServiceHarness& harness = *m_harness;
    QVERIFY(openOnPage(CaptureServiceHarness::request(CaptureMode::WindowOrRegion)));
    CallGate gate(*harness.desktop, FakeCall::SetScrollValue, 2);
    harness.pointer.click(harness.overlay.scrollBadgeRect().center());
    QTRY_VERIFY(gate.reached());

    // The task goes on while the destructor waits for it: it sees the
    // cancel flag and scrolls the page back before the destructor returns.
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.open();
    });
    harness.service.reset();
    // The gate held call 2, so a third call is the least that scrolling back can take.
    QVERIFY(harness.desktop->callCount(FakeCall::SetScrollValue) >= 3);
    QCOMPARE(pageOffset(), 0);
    opener.join();
    QCOMPARE(harness.completed.size(), 0);
    // Delivers whatever the finished task may have queued, to show that no outcome follows once
    // the service is gone.
    QCoreApplication::processEvents();
    QCOMPARE(harness.completed.size(), 0);
    m_harness.reset();
}

// Each row breaks one condition. The first region reaches x 1100 while the frame ends at 1000. The
// second spans 300,300 to 700,600 and meets the covering window, which starts at 600,500. The last
// two lie well inside the frame and fail only through what changes after the drag.
void CaptureServiceScrollTest::manualRegionOutsideOneUnchangedWindowFails_data()
{
    QTest::addColumn<QRectF>("region");
    QTest::addColumn<bool>("cover");
    QTest::addColumn<QString>("change");
    QTest::newRow("over the frame's edge") << QRectF(900, 300, 200, 200) << false << QString();
    QTest::newRow("dragged onto a window above") << QRectF(300, 300, 400, 300) << true << QString();
    QTest::newRow("monitors changed") << QRectF(300, 300, 300, 300) << false << QStringLiteral("monitors");
    QTest::newRow("window moved") << QRectF(300, 300, 300, 300) << false << QStringLiteral("window");
}

void CaptureServiceScrollTest::manualRegionOutsideOneUnchangedWindowFails()
{
    QFETCH(QRectF, region);
    QFETCH(bool, cover);
    QFETCH(QString, change);
    CaptureServiceHarness& harness = *m_harness;
    QList<os::FakeWindow> above;
    if (cover)
        above.append(test::fakeWindow(0xc3, QRect(600, 500, 300, 300), Qt::magenta));
    QVERIFY(dragOnViewer(region, above));
    QSignalSpy preparing(harness.service->findChild<windows::ManualScrollController*>(),
                         &windows::ManualScrollController::capturePreparing);
    if (change == QLatin1String("monitors")) {
        QList<os::FakeMonitor> scaled{test::twoMonitors().first()};
        // Changes the physical size alone, after the selection was made, so the region no longer
        // refers to the monitor layout it was drawn on.
        scaled[0].monitor.physical = QRect(0, 0, 3840, 2160);
        harness.desktop->setMonitors(scaled);
    } else if (change == QLatin1String("window")) {
        // One pixel is enough: the window must be exactly where it was when the region was
        // selected. Frame and client area move together, as in a real move.
        harness.desktop->updateWindow(kViewer, [](os::FakeWindow& w) {
            w.attributes.frame->translate(0, 1);
            w.attributes.client->translate(0, 1);
        });
    }
    clickManualScroll(region.center());
    QCOMPARE(harness.completed.size(), 1);
    compareEnd(outcomeOf(harness.completed), OutcomeStatus::Failed, OutcomeReason::Invalidated, kNotInOneWindow);
    QCOMPARE(preparing.size(), 0); // never started
}

void CaptureServiceScrollTest::pickedWindowIsUsedUnderACoveringWindow()
{
    CaptureServiceHarness& harness = *m_harness;
    // The cover overlaps the viewer's lower right corner, from 800,600 to 1000,750. A dragged
    // region touching it would be refused, but a window picked by a click is known by its id and
    // may be partly hidden.
    harness.desktop->setWindows({test::fakeWindow(0xc3, QRect(800, 600, 300, 300), Qt::magenta), viewerWindow()});
    m_worker = std::make_unique<test::WorkerScript>(AccessibleRegionSnapshots{answerFor(QStringLiteral("3e1"), {})});
    const CaptureRequest request = CaptureServiceHarness::request(CaptureMode::WindowOrRegion);
    QVERIFY(harness.captureWithOverlay(request));
    auto& controller = *harness.service->findChild<windows::ManualScrollController*>();
    QSignalSpy preparing(&controller, &windows::ManualScrollController::capturePreparing);
    harness.pointer.click(QPointF(400, 300));
    QCOMPARE(harness.overlay.pendingSelectionWindowId(), QStringLiteral("3e1"));
    clickManualScroll(QPointF(400, 300));

    // The controller runs on the viewer's whole frame, the panel beside it.
    QCOMPARE(preparing.size(), 1);
    QCOMPARE(harness.completed.size(), 0);
    QWidget* panel = visibleTopLevel(QStringLiteral("manualScrollPanel"));
    QVERIFY(panel);
    QVERIFY(!panel->geometry().intersects(kViewerFrame));
    QVERIFY(!harness.overlay.isActive());
    // Ends the running manual capture, so that it reports its one outcome inside the test.
    harness.service->cancel(request.id);
    QCOMPARE(harness.completed.size(), 1);
}

void CaptureServiceScrollTest::manualCaptureCarriesTheWebsiteLearntMeanwhile()
{
    CaptureServiceHarness& harness = *m_harness;
    // Slow answers: the hover's is still out when the region is handed over.
    harness.desktop->setWindows({viewerWindow()});
    m_worker = std::make_unique<test::WorkerScript>(AccessibleRegionSnapshots{answerFor(QStringLiteral("3e1"), {})}, 300);
    auto& controller = *harness.service->findChild<windows::ManualScrollController*>();
    controller.setFrameDelays({1, 1, 1});
    QSignalSpy progress(&controller, &windows::ManualScrollController::progress);
    const QRectF region(300, 300, 300, 300);
    QVERIFY(harness.captureWithOverlay(CaptureMode::Region));
    harness.pointer.drag(region.topLeft(), region.bottomRight());
    clickManualScroll(region.center());
    QCOMPARE(harness.completed.size(), 0);
    // Confirms that the answer really is still missing at the hand-over; otherwise the test would
    // not show that a later one is taken up.
    QCOMPARE(harness.resolved.size(), 0);

    QTRY_COMPARE(harness.resolved.size(), 1);
    // Finishing earlier could end the capture before it holds a frame, and there would be no
    // picture to compare.
    QTRY_VERIFY(progress.size() >= 2); // the first frame is in
    QWidget* panel = visibleTopLevel(QStringLiteral("manualScrollPanel"));
    QVERIFY(panel);
    panel->findChild<QPushButton*>(QStringLiteral("manualScrollFinish"))->click();
    QTRY_COMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    compareEnd(outcome, OutcomeStatus::Completed, OutcomeReason::None,
               QStringLiteral("Manuelle Scrollaufnahme abgeschlossen."));
    // Turns desktop into window coordinates: 300,300 minus the frame's 200,150 gives 100,150.
    // Nothing scrolls here, so the result is just this part of the picture.
    const QRect local = region.toRect().translated(-kViewerFrame.topLeft());
    QCOMPARE(outcome.image.convertToFormat(QImage::Format_RGB32),
             viewerPicture().copy(local).convertToFormat(QImage::Format_RGB32));
    QCOMPARE(outcome.application, QStringLiteral("viewer"));
    QCOMPARE(outcome.website, kWebsite);
    QVERIFY(outcome.capturedAt.isValid());
    QTRY_VERIFY(!visibleTopLevel(QStringLiteral("manualScrollPanel")));
}

void CaptureServiceScrollTest::isolatedStreamShowsClickThroughDecorations()
{
    CaptureServiceHarness& harness = *m_harness;
    os::FakeDesktop& desktop = *harness.desktop;
    desktop.update([](os::FakeDesktopState& state) {
        state.windowCapture = true;
        state.frameSources.insert(kViewer, {kViewerFrame.size(), kViewerFrame, {}});
    });
    // Every take finds the viewer's picture, as the screen shows it.
    desktop.setCallHook(FakeCall::TakeWindowFrame, [&desktop](int) {
        desktop.update([](os::FakeDesktopState& state) { state.frameSources[kViewer].frames = {{viewerPicture(), 0}}; });
    });
    const QRectF region(300, 300, 300, 300);
    QVERIFY(dragOnViewer(region, {}, CaptureMode::Region));
    auto& controller = *harness.service->findChild<windows::ManualScrollController*>();
    controller.setFrameDelays({1, 1, 1});
    QSignalSpy isolation(&controller, &windows::ManualScrollController::isolationReady);
    // The overlay may have made such calls already, so only the increase from here on belongs to
    // the manual decorations.
    const int clickThroughBefore = desktop.callCount(FakeCall::MakeClickThrough);
    clickManualScroll(region.center());
    QVERIFY(!visibleTopLevel(QStringLiteral("manualScrollPanel"))); // not before the stream delivers

    // The stream is ready only after the event loop has run, hence the wait. From then on the
    // panel and the shade may be shown.
    QTRY_COMPARE(isolation.size(), 1);
    QWidget* panel = visibleTopLevel(QStringLiteral("manualScrollPanel"));
    QVERIFY(panel);
    QVERIFY(!panel->windowFlags().testFlag(Qt::WindowTransparentForInput)); // its buttons stay usable
    QWidget* shade = visibleTopLevel(QStringLiteral("manualScrollShade"));
    QVERIFY(shade);
    // The shade must let the pointer through, or the user could not scroll the window by hand
    // while it is up.
    QVERIFY(shade->windowFlags().testFlag(Qt::WindowTransparentForInput));
    QVERIFY(desktop.callCount(FakeCall::MakeClickThrough) > clickThroughBefore);
    QCOMPARE(harness.completed.size(), 0);
    harness.service->cancel(m_requestId);
    QCOMPARE(harness.completed.size(), 1);
}

void CaptureServiceScrollTest::panelThatCannotBeShownFails()
{
    CaptureServiceHarness& harness = *m_harness;
    // A window filling the screen leaves the control window no place.
    os::FakeWindow full = test::fakeWindow(0x3f1, QRect(0, 0, 1920, 1080));
    harness.desktop->setWindows({full});
    // No answers are scripted, as the manual route works without a resolved window.
    m_worker = std::make_unique<test::WorkerScript>(AccessibleRegionSnapshots{});
    QVERIFY(harness.captureWithOverlay(CaptureMode::WindowOrRegion));
    harness.pointer.click(QPointF(500, 500));
    QCOMPARE(harness.overlay.pendingSelectionWindowId(), QStringLiteral("3f1"));
    clickManualScroll(QPointF(500, 500));
    // The outcome is there as soon as the click returns, with the plain reason Failed, unlike the
    // automatic route, which reports Unsupported when its dialog finds no room.
    QCOMPARE(harness.completed.size(), 1);
    compareEnd(outcomeOf(harness.completed), OutcomeStatus::Failed, OutcomeReason::Failed,
               QStringLiteral("Außerhalb des Aufnahmebereichs ist kein Platz für die Steuerung. Bitte den Bereich "
                              "verkleinern."));
}

void CaptureServiceScrollTest::cancellingEndsTheManualCapture_data()
{
    QTest::addColumn<bool>("fromPanel");
    QTest::newRow("the request cancelled") << false;
    QTest::newRow("the panel's Abbrechen") << true;
}

void CaptureServiceScrollTest::cancellingEndsTheManualCapture()
{
    QFETCH(bool, fromPanel);
    CaptureServiceHarness& harness = *m_harness;
    const QRectF region(300, 300, 300, 300);
    QVERIFY(dragOnViewer(region));
    clickManualScroll(region.center());
    QWidget* panel = visibleTopLevel(QStringLiteral("manualScrollPanel"));
    QVERIFY(panel);
    if (fromPanel)
        panel->findChild<QPushButton*>(QStringLiteral("manualScrollCancel"))->click();
    else
        harness.service->cancel(m_requestId);
    QCOMPARE(harness.completed.size(), 1);
    compareEnd(outcomeOf(harness.completed), OutcomeStatus::Cancelled, OutcomeReason::None, kManualCancelled);
    // The outcome comes at once, but the panel may leave the screen only after further events, so
    // this check waits.
    QTRY_VERIFY(!visibleTopLevel(QStringLiteral("manualScrollPanel")));

    // Late signals of the controller change nothing, not even for the next
    // request.
    QVERIFY(harness.captureWithOverlay(CaptureMode::Region));
    auto& controller = *harness.service->findChild<windows::ManualScrollController*>();
    // Marked as completed so that, if the service took it, the new request would visibly end with
    // a success.
    CaptureOutcome late;
    late.status = int(OutcomeStatus::Completed);
    Q_EMIT controller.capturePreparing(false);
    Q_EMIT controller.isolationReady();
    Q_EMIT controller.progress(QStringLiteral("spät"));
    Q_EMIT controller.completed(late);
    QCOMPARE(harness.completed.size(), 1);
    // The new request is still being selected: the late signals neither closed its overlay nor
    // gave it an outcome.
    QVERIFY(harness.overlay.isActive());
    QVERIFY(!visibleTopLevel(QStringLiteral("manualScrollPanel")));
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(CaptureServiceScrollTest, kOneScreen)
#include "tst_capture_service_scroll.moc"
