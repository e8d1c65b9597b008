// The capture service's requests: one answer each, from the event loop, the
// dispatch by mode, the frozen desktop, and monitor changes while the
// overlay is open.

#include "support/TestMain.h"

#include "CaptureServiceFixture.h"

#include <QScreen>

using namespace orvanthelix;
using os::FakeCall;
using test::CaptureServiceHarness;
using test::compareEnd;
using test::outcomeOf;

// Test data columns travel through QVariant, so the element type of the monitor list has to be
// known to the meta type system. The macro belongs outside any namespace.
Q_DECLARE_METATYPE(orvanthelix::os::FakeMonitor)

namespace {

const QString kBusy = QStringLiteral("Eine Aufnahme läuft bereits.");
const QString kNotAvailable = QStringLiteral("Diese Aufnahmeart ist noch nicht verfügbar.");
// Reported while the overlay is open and a screen change turns out to be real. The next message
// belongs to a region that was confirmed after a change nobody announced.
const QString kArrangementChanged = QStringLiteral("Die Monitoranordnung hat sich geändert. Bitte erneut auswählen.");
const QString kRegionInvalid = QStringLiteral("Der Aufnahmebereich oder die Monitoranordnung ist nicht mehr gültig.");

// The overlay was never started: a start records the snapshot's rectangle,
// which stays when the ended capture lets go of its pictures.
bool overlayNeverStarted(const CaptureServiceHarness& harness)
{
    return harness.overlay.state().snapshotRect.isNull();
}

} // namespace

// The tests separate what happens inside a call from what waits for the event loop: a plain
// QCOMPARE right after an action checks the former, a QTRY_COMPARE the latter. Changing one into
// the other would lose that part of the contract.
class CaptureServiceRequestsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void capabilitiesFollowTheMonitorLayout();
    void secondRequestInOneTurnIsBusy();
    void cancelBeforeTheDispatch();
    void refusedModes_data();
    void refusedModes();
    void fullScreenReturnsTheWholeSnapshot();
    void destroyingTheServiceWithTheOverlayOpenEmitsNothing();
    void monitorChangeWhileTheOverlayIsOpen_data();
    void monitorChangeWhileTheOverlayIsOpen();
    void changeTheOverlayMissedFailsTheConfirmedRegion();
};

void CaptureServiceRequestsTest::capabilitiesFollowTheMonitorLayout()
{
    CaptureServiceHarness harness;
    QSignalSpy changed(harness.service.get(), &CaptureService::capabilitiesChanged);
    CaptureCapabilities capabilities = harness.service->capabilities();
    QCOMPARE(capabilities.backend, QStringLiteral("fake"));
    QCOMPARE(capabilities.platform, QStringLiteral("linux"));
    QCOMPARE(capabilities.systemPicker, int(CaptureAvailability::Unavailable));
    for (int availability : {capabilities.windowOrRegion, capabilities.region, capabilities.colorPicker,
                             capabilities.selectionTools})
        QCOMPARE(availability, int(CaptureAvailability::Available));
    QCOMPARE(capabilities.description, QStringLiteral("Linux (X11): Fenster, Bereiche und Farbpipette; Scrollaufnahme "
                                                      "und Website-Erkennung bei eindeutig zugänglichen Fenstern."));
    QVERIFY(!harness.service->isRecordingVideo());

    // Without monitors there is no geometry to work with, so every kind of capture has to turn
    // unavailable, including those that were available above.
    harness.desktop->setMonitors({});
    harness.service->refreshCapabilities();
    QCOMPARE(changed.size(), 1); // at once
    // The signal carries the new capabilities as its argument, so receivers need not ask the
    // service again.
    capabilities = changed.at(0).at(0).value<CaptureCapabilities>();
    for (int availability : {capabilities.systemPicker, capabilities.windowOrRegion, capabilities.region,
                             capabilities.colorPicker, capabilities.selectionTools})
        QCOMPARE(availability, int(CaptureAvailability::Unavailable));
    QCOMPARE(capabilities.description, QStringLiteral("Die Monitorgeometrie ist nicht eindeutig verfügbar."));

    // A screen change is announced from the event loop.
    Q_EMIT QGuiApplication::screens().at(1)->geometryChanged(QGuiApplication::screens().at(1)->geometry());
    QCOMPARE(changed.size(), 1);
    QTRY_COMPARE(changed.size(), 2);
}

void CaptureServiceRequestsTest::secondRequestInOneTurnIsBusy()
{
    CaptureServiceHarness harness;
    // Both requests are made before the event loop runs. The first is only queued at this point,
    // but it already occupies the service, so the second is refused.
    const QString first = harness.capture(CaptureMode::Region);
    const QString second = harness.capture(CaptureMode::FullScreen);
    QCOMPARE(harness.completed.size(), 0); // never from inside capture()
    QTRY_COMPARE(harness.completed.size(), 1);
    // The refusal overtakes the first request, which stays open until the user acts or it is
    // cancelled. Answers are therefore matched by id and not by the order of the calls.
    QCOMPARE(harness.completed.at(0).at(0).toString(), second);
    const CaptureOutcome busy = outcomeOf(harness.completed);
    compareEnd(busy, OutcomeStatus::Failed, OutcomeReason::Busy, kBusy);
    QVERIFY(!busy.capturedAt.isValid());

    // The first goes on undisturbed; its id and the refused one are used up.
    QTRY_VERIFY(harness.overlay.isActive());
    // The refused id no longer belongs to a running capture, so cancelling it must not touch the
    // first one.
    harness.service->cancel(second);
    CaptureRequest reused;
    reused.id = second;
    reused.mode = int(CaptureMode::FullScreen);
    // A used id and, below, an empty one get no answer at all, not even the busy one: the count
    // stays at 1.
    harness.service->capture(reused);
    reused.id.clear();
    harness.service->capture(reused);
    QTest::qWait(10);
    QCOMPARE(harness.completed.size(), 1);
    QVERIFY(harness.overlay.isActive());

    harness.service->cancel(first);
    // Cancelling answers from inside the call, unlike capture(), whose answers wait for the event
    // loop.
    QCOMPARE(harness.completed.size(), 2);
    QCOMPARE(harness.completed.at(1).at(0).toString(), first);
    const CaptureOutcome cancelled = outcomeOf(harness.completed, 1);
    compareEnd(cancelled, OutcomeStatus::Cancelled, OutcomeReason::None);
    QVERIFY(cancelled.capturedAt.isValid()); // the desktop had been frozen
    QVERIFY(!harness.overlay.isActive());
    QVERIFY(harness.overlay.surfaceWidgets().isEmpty());
}

void CaptureServiceRequestsTest::cancelBeforeTheDispatch()
{
    CaptureServiceHarness harness;
    const QString id = harness.capture(CaptureMode::Region);
    harness.service->cancel(id);
    // The answer is already there although the request was never dispatched. As nothing had been
    // frozen, it carries no capture time.
    QCOMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    compareEnd(outcome, OutcomeStatus::Cancelled, OutcomeReason::None);
    QVERIFY(!outcome.capturedAt.isValid());

    QTest::qWait(10); // the posted dispatch runs and finds nothing to do
    QCOMPARE(harness.completed.size(), 1);
    QVERIFY(overlayNeverStarted(harness));
    QCOMPARE(harness.desktop->callCount(FakeCall::GrabPhysicalRect), 0);
}

void CaptureServiceRequestsTest::refusedModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("system picker") << int(CaptureMode::SystemPicker);
    // Plain numbers are cast to the mode type below, to show that such values are refused with a
    // proper answer just like the system picker.
    QTest::newRow("2") << 2;
    QTest::newRow("8") << 8;
    QTest::newRow("-1") << -1;
}

void CaptureServiceRequestsTest::refusedModes()
{
    QFETCH(int, mode);
    CaptureServiceHarness harness;
    harness.capture(CaptureMode(mode));
    // Even a refusal that needs no work is not sent from inside capture(), so the caller has the
    // id before the answer comes.
    QCOMPARE(harness.completed.size(), 0);
    QTRY_COMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    compareEnd(outcome, OutcomeStatus::Failed, OutcomeReason::Unsupported, kNotAvailable);
    QVERIFY(!outcome.capturedAt.isValid());
    QVERIFY(overlayNeverStarted(harness));
    QCOMPARE(harness.desktop->callCount(FakeCall::GrabPhysicalRect), 0);
}

void CaptureServiceRequestsTest::fullScreenReturnsTheWholeSnapshot()
{
    CaptureServiceHarness harness;
    harness.desktop->setWindows({test::fakeWindow(0xa1, QRect(100, 100, 400, 300), Qt::green)});
    const QDateTime before = QDateTime::currentDateTimeUtc();
    harness.capture(CaptureMode::FullScreen);
    QTRY_COMPARE(harness.completed.size(), 1);

    const CaptureOutcome outcome = outcomeOf(harness.completed);
    compareEnd(outcome, OutcomeStatus::Completed, OutcomeReason::None);
    QCOMPARE(outcome.destination, int(CaptureDestination::Editor));
    QVERIFY(outcome.capturedAt >= before && outcome.capturedAt <= QDateTime::currentDateTimeUtc());
    QCOMPARE(outcome.capturedAt.timeSpec(), Qt::UTC);
    // Both monitors on one canvas at the larger scale, 1.5.
    QCOMPARE(outcome.image.size(), QSize(6720, 2160));
    QCOMPARE(outcome.image.devicePixelRatio(), 1.0);
    // A second grab gives the same picture only because the fake desktop has not changed in
    // between.
    QCOMPARE(outcome.image, windows::captureDesktop(false).image);
    QVERIFY(outcome.application.isEmpty()); // the whole desktop is no single window's
    QVERIFY(overlayNeverStarted(harness));
}

void CaptureServiceRequestsTest::destroyingTheServiceWithTheOverlayOpenEmitsNothing()
{
    CaptureServiceHarness harness;
    QVERIFY(harness.captureWithOverlay(CaptureMode::Region));
    harness.pointer.drag(QPointF(100, 100), QPointF(300, 300));
    // A selection is waiting for confirmation, so the service is destroyed with a request still
    // unanswered. The wait afterwards would let a late answer through the event loop.
    QVERIFY(harness.overlay.isSelectionPending());
    int answers = 0;
    connect(harness.service.get(), &CaptureService::completed, this, [&answers] { ++answers; });
    harness.service.reset();
    QTest::qWait(10);
    QCOMPARE(answers, 0);
}

void CaptureServiceRequestsTest::monitorChangeWhileTheOverlayIsOpen_data()
{
    // The announcing screen and the monitor list are independent: the signal only prompts a check,
    // and the list decides its result. An announcement without a difference must therefore leave
    // the capture running.
    QTest::addColumn<int>("screen"); // the one that announces a change
    QTest::addColumn<QList<os::FakeMonitor>>("monitors");
    QTest::addColumn<bool>("fails");

    const QList<os::FakeMonitor> unchanged = test::twoMonitors();
    QList<os::FakeMonitor> movedA = unchanged;
    movedA[0].monitor.physical.translate(0, 100);
    QList<os::FakeMonitor> movedB = unchanged;
    movedB[1].monitor.physical.translate(0, 100);
    const QList<os::FakeMonitor> unplugged{unchanged.at(0)};

    QTest::newRow("100 % screen, layout unchanged") << 0 << unchanged << false;
    QTest::newRow("150 % screen, layout unchanged") << 1 << unchanged << false;
    QTest::newRow("100 % monitor moved") << 0 << movedA << true;
    QTest::newRow("150 % monitor moved") << 1 << movedB << true;
    QTest::newRow("150 % monitor unplugged") << 1 << unplugged << true;
}

void CaptureServiceRequestsTest::monitorChangeWhileTheOverlayIsOpen()
{
    QFETCH(int, screen);
    QFETCH(QList<os::FakeMonitor>, monitors);
    QFETCH(bool, fails);

    CaptureServiceHarness harness;
    QVERIFY(harness.captureWithOverlay(CaptureMode::Region));
    // Used as a sign that the postponed check has run, in both outcomes.
    QSignalSpy checks(&harness.overlay, &CaptureSelectionOverlay::displayScaleChanged);
    // Has to come before the announcement, so that the check compares the frozen layout with the
    // new one.
    harness.desktop->setMonitors(monitors);
    QScreen* notifying = QGuiApplication::screens().at(screen);
    Q_EMIT notifying->geometryChanged(notifying->geometry().adjusted(0, 0, 1, 0));
    // Input is blocked at once, before the check, so that nobody can confirm a region on a layout
    // that may be out of date.
    QVERIFY(harness.overlay.state().interactionSuspended);
    QTRY_COMPARE(checks.size(), 1);

    if (!fails) {
        QVERIFY(!harness.overlay.state().interactionSuspended); // only resumed
        QVERIFY(harness.overlay.isActive());
        QCOMPARE(harness.completed.size(), 0);
        return;
    }
    QCOMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    compareEnd(outcome, OutcomeStatus::Failed, OutcomeReason::Invalidated, kArrangementChanged);
    QVERIFY(!harness.overlay.isActive());
}

void CaptureServiceRequestsTest::changeTheOverlayMissedFailsTheConfirmedRegion()
{
    CaptureServiceHarness harness;
    QVERIFY(harness.captureWithOverlay(CaptureMode::Region));
    harness.pointer.drag(QPointF(2000, 100), QPointF(2300, 400));
    QVERIFY(harness.overlay.isSelectionPending());

    QList<os::FakeMonitor> monitors = harness.desktop->state().monitors;
    // B is moved by a single pixel, and the region from x 2000 to 2300 lies on it. With no signal
    // the overlay stays open, so the service has to compare the monitors again when Return
    // confirms the region.
    monitors[1].monitor.physical.translate(0, 1);
    harness.desktop->setMonitors(monitors); // no screen says a word
    QTest::keyClick(harness.surfaceAt(QPointF(2100, 200)), Qt::Key_Return);

    QCOMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    compareEnd(outcome, OutcomeStatus::Failed, OutcomeReason::Invalidated, kRegionInvalid);
    QVERIFY(outcome.image.isNull());
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(CaptureServiceRequestsTest, orvanthelix::test::kTwoScreens)
#include "tst_capture_service_requests.moc"
