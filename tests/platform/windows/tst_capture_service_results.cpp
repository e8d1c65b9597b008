// What the capture service returns for a confirmed selection: regions cut
// from the frozen desktop, the monitor's own pixels for measuring and text
// recognition, window stills, colours, and the application a selection came
// from.

#include "support/TestMain.h"

#include "CaptureServiceFixture.h"

#include <QPushButton>

using namespace orvanthelix;
using test::CaptureServiceHarness;
using test::kBackgroundA;
using test::kBackgroundB;
using test::compareEnd;
using test::outcomeOf;

// Lets the mode be a test data column, which QFETCH reads back by its exact type.
Q_DECLARE_METATYPE(orvanthelix::CaptureMode)

namespace {

const QString kNotOneRectangle = QStringLiteral("Bitte einen zusammenhängenden rechteckigen Pixelbereich wählen; bei "
                                                "unterschiedlicher Monitorskalierung innerhalb eines Monitors.");
const QString kWindowGone = QStringLiteral("Das ausgewählte Fenster ist nicht mehr verfügbar.");

// Opaque colours in the form QImage::pixel() returns, so that captured pixels can be compared
// directly.
constexpr QRgb kGreen = 0xff00ff00;
constexpr QRgb kMagenta = 0xffff00ff;
constexpr QRgb kYellow = 0xffffff00;

// On A: "a1" with "c3" above its lower right corner. On B, at 150 %: "b2",
// whose logical frame is (2240, 200, 600 x 400).
os::FakeWindow window(quint64 handle, const QRect& frame, QRgb color, quint32 pid, const QString& executable)
{
    os::FakeWindow window = test::fakeWindow(handle, frame, QColor::fromRgb(color));
    window.attributes.pid = pid;
    // The last part of this path is what the outcomes report as the application, for example
    // "viewer" for /usr/bin/viewer.
    window.executable = executable;
    return window;
}

// Topmost first, so "c3" hides "a1" from (500, 300) on. "b2" has to stay last, because
// pickedWindow() closes it by removing the last entry. Frames are physical: on B, which starts at
// 1920, x 2400 is 1920 + 480 / 1.5 = 2240 in logical pixels.
const QList<os::FakeWindow> kWindows{
    window(0xc3, QRect(500, 300, 300, 200), kMagenta, 3003, QStringLiteral("/usr/bin/notes")),
    window(0xa1, QRect(100, 100, 600, 400), kGreen, 1001, QStringLiteral("/usr/bin/texteditor")),
    window(0xb2, QRect(2400, 300, 900, 600), kYellow, 2002, QStringLiteral("/usr/bin/viewer")),
};

void confirm(const CaptureServiceHarness& harness, const QPointF& on)
{
    QTest::keyClick(harness.surfaceAt(on), Qt::Key_Return);
}

void expectCompleted(const CaptureOutcome& outcome)
{
    // The checks in this helper and the next mark the test as failed but return only from the
    // helper, so the calling test goes on to its remaining comparisons.
    compareEnd(outcome, OutcomeStatus::Completed, OutcomeReason::None);
    QVERIFY(outcome.capturedAt.isValid());
}

void expectInvalidated(const CaptureOutcome& outcome, const QString& message)
{
    compareEnd(outcome, OutcomeStatus::Failed, OutcomeReason::Invalidated, message);
    QVERIFY(outcome.image.isNull());
}

// Measuring and text recognition.
void addPixelModeRows()
{
    QTest::addColumn<CaptureMode>("mode");
    QTest::newRow("measure") << CaptureMode::Measure;
    QTest::newRow("text recognition") << CaptureMode::TextRecognition;
}

} // namespace

// Pointer positions are logical and results are pixels, so the expected sizes carry the scale:
// region captures use the canvas at 1.5, while measuring, text recognition and window stills on B
// use that monitor's own pixels. The count of resolved requests shows when a window's website was
// asked for.
class CaptureServiceResultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void regionAcrossBothScreensIsACanvasCrop();
    void anEndedCaptureLetsGoOfTheFrozenDesktop_data();
    void anEndedCaptureLetsGoOfTheFrozenDesktop();
    void pixelModesRefuseARegionAcrossScreens_data();
    void pixelModesRefuseARegionAcrossScreens();
    void pixelModesReturnTheMonitorsOwnPixels_data();
    void pixelModesReturnTheMonitorsOwnPixels();
    void clickWithoutDragCancelsMeasure();
    void regionAttribution_data();
    void regionAttribution();
    void ownEditorWindowIsNeverAskedForItsWebsite();
    void hoveredWindowGetsItsStill_data();
    void hoveredWindowGetsItsStill();
    void pickedWindow_data();
    void pickedWindow();
    void colourCarriesOnlyItsColour();
    void clipboardConfirmationIsAnnouncedFirst();
};

void CaptureServiceResultsTest::regionAcrossBothScreensIsACanvasCrop()
{
    CaptureServiceHarness harness;
    QVERIFY(harness.captureWithOverlay(CaptureMode::Region));
    harness.pointer.drag(QPointF(1800, 1000), QPointF(2000, 1060));
    confirm(harness, QPointF(1900, 1030));

    QCOMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    expectCompleted(outcome);
    QCOMPARE(outcome.destination, int(CaptureDestination::Editor));
    // The canvas is at 1.5: A's part is enlarged to B's scale.
    QCOMPARE(outcome.image.size(), QSize(300, 90));
    QCOMPARE(outcome.image.devicePixelRatio(), 1.0);
    QCOMPARE(outcome.image.pixel(0, 0), kBackgroundA);
    QCOMPARE(outcome.image.pixel(179, 89), kBackgroundA);
    QCOMPARE(outcome.image.pixel(180, 0), kBackgroundB);
    QCOMPARE(outcome.image.pixel(299, 89), kBackgroundB);
    QVERIFY(outcome.application.isEmpty());
    QVERIFY(!outcome.measuredSize.isValid());
}

void CaptureServiceResultsTest::anEndedCaptureLetsGoOfTheFrozenDesktop_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("region taken") << true;
    QTest::newRow("cancelled with Escape") << false;
}

void CaptureServiceResultsTest::anEndedCaptureLetsGoOfTheFrozenDesktop()
{
    QFETCH(bool, confirmed);
    CaptureServiceHarness harness;
    QVERIFY(harness.captureWithOverlay(CaptureMode::Region));
    QVERIFY(!harness.overlay.state().snapshotImage.isNull());
    harness.pointer.drag(QPointF(100, 100), QPointF(300, 200));
    if (confirmed)
        confirm(harness, QPointF(200, 150));
    else
        QTest::keyClick(harness.surfaceAt(QPointF(200, 150)), Qt::Key_Escape);
    QTRY_COMPARE(harness.completed.size(), 1);
    // Released now, not when the next capture starts.
    QVERIFY(harness.overlay.state().snapshotImage.isNull());
    QVERIFY(harness.overlay.state().previewImage.isNull());
    // Guards against releasing too much: the confirmed region must still carry its picture after
    // the frozen desktop is gone, while the cancelled one has none.
    QCOMPARE(outcomeOf(harness.completed).image.isNull(), !confirmed);
}

void CaptureServiceResultsTest::pixelModesRefuseARegionAcrossScreens_data()
{
    addPixelModeRows();
}

void CaptureServiceResultsTest::pixelModesRefuseARegionAcrossScreens()
{
    QFETCH(CaptureMode, mode);
    CaptureServiceHarness harness;
    QVERIFY(harness.captureWithOverlay(mode));
    // These modes need no Return; letting go of the button already reports the region. One part is
    // at 100 % and the other at 150 %, so no single rectangle of real pixels matches it.
    harness.pointer.drag(QPointF(1800, 1000), QPointF(2000, 1060)); // reported on release
    QCOMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    expectInvalidated(outcome, kNotOneRectangle);
    QVERIFY(!outcome.measuredSize.isValid());
}

void CaptureServiceResultsTest::pixelModesReturnTheMonitorsOwnPixels_data()
{
    addPixelModeRows();
}

void CaptureServiceResultsTest::pixelModesReturnTheMonitorsOwnPixels()
{
    QFETCH(CaptureMode, mode);
    CaptureServiceHarness harness;
    harness.desktop->setWindows(kWindows);
    QVERIFY(harness.captureWithOverlay(mode));
    QVERIFY(harness.overlay.state().windows.isEmpty()); // these modes list no windows
    // The drag is 200 x 100 logical pixels, thus 300 x 150 of B's own at 150 %. It ends at x 2200,
    // before "b2" begins at 2240, so only background is expected.
    harness.pointer.drag(QPointF(2000, 700), QPointF(2200, 800)); // on B, beside "b2"

    QCOMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    expectCompleted(outcome);
    QCOMPARE(outcome.destination, int(CaptureDestination::Editor));
    QVERIFY(outcome.application.isEmpty());
    QVERIFY(outcome.website.isEmpty());
    QCOMPARE(harness.resolved.size(), 0); // nobody is asked about windows
    if (mode == CaptureMode::Measure) {
        QCOMPARE(outcome.measuredSize, QSize(300, 150)); // physical pixels of B
        // Each mode fills just its own result: measuring gives a size without a picture, text
        // recognition a picture without a size.
        QVERIFY(outcome.image.isNull());
        return;
    }
    QVERIFY(!outcome.measuredSize.isValid());
    QCOMPARE(outcome.image.size(), QSize(300, 150));
    QCOMPARE(outcome.image.pixel(0, 0), kBackgroundB);
    QCOMPARE(outcome.image.pixel(299, 149), kBackgroundB);
}

void CaptureServiceResultsTest::clickWithoutDragCancelsMeasure()
{
    CaptureServiceHarness harness;
    QVERIFY(harness.captureWithOverlay(CaptureMode::Measure));
    harness.pointer.click(QPointF(2500, 900));
    // The click selects no area, so there is nothing to measure. It counts as a cancellation and
    // not as a failed capture, and the answer comes through the event loop.
    QCOMPARE(harness.completed.size(), 0); // checked once the overlay has seen the release
    QTRY_COMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    compareEnd(outcome, OutcomeStatus::Cancelled, OutcomeReason::None);
    QVERIFY(!outcome.measuredSize.isValid());
    QVERIFY(!harness.overlay.isActive());
}

void CaptureServiceResultsTest::regionAttribution_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("detectApplication");
    QTest::addColumn<QString>("application");

    QTest::newRow("inside one window") << QPointF(150, 150) << QPointF(400, 250) << true << "texteditor";
    // From x 500 and y 300 on the region shows "c3" and elsewhere "a1". With two windows in the
    // picture neither is named.
    QTest::newRow("reaching over the window above") << QPointF(400, 250) << QPointF(600, 350) << true << QString();
    // "a1" lies partly beneath this region too, but only the visible window on top counts.
    QTest::newRow("inside the window above") << QPointF(550, 350) << QPointF(700, 450) << true << "notes";
    // The logical frame of "b2" is x 2240 to 2840 and y 200 to 600, which contains the region.
    // Comparing the logical region with the physical frame, which starts at 2400, would miss it.
    QTest::newRow("inside a window at 150 %") << QPointF(2300, 250) << QPointF(2500, 400) << true << "viewer";
    QTest::newRow("on the desktop") << QPointF(1000, 700) << QPointF(1200, 800) << true << QString();
    // Same region as in the first row, so the missing name can only come from the switch.
    QTest::newRow("application not asked for") << QPointF(150, 150) << QPointF(400, 250) << false << QString();
}

void CaptureServiceResultsTest::regionAttribution()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, detectApplication);
    QFETCH(QString, application);

    CaptureServiceHarness harness;
    harness.desktop->setWindows(kWindows);
    QVERIFY(harness.captureWithOverlay(CaptureMode::Region, detectApplication));
    harness.pointer.drag(from, to);
    confirm(harness, from);

    // A region inside a window waits for the window's website; no worker
    // answers one here.
    QTRY_COMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    expectCompleted(outcome);
    QCOMPARE(outcome.application, application);
    QVERIFY(outcome.website.isEmpty());
}

void CaptureServiceResultsTest::ownEditorWindowIsNeverAskedForItsWebsite()
{
    CaptureServiceHarness harness;
    const std::unique_ptr<QMainWindow> editor = test::showOwnEditorWindow(*harness.desktop, QRect(1000, 600, 400, 300));
    // The editor gets an executable so that a name can be reported at all. The application is
    // still filled in for an own window; only the question about its website is left out.
    harness.desktop->updateWindow(editor->internalWinId(),
                                  [](os::FakeWindow& w) { w.executable = QStringLiteral("/usr/bin/orvanthelix"); });
    QVERIFY(harness.captureWithOverlay(CaptureMode::Region));
    harness.pointer.drag(QPointF(1100, 700), QPointF(1300, 800));
    confirm(harness, QPointF(1100, 700));

    // Complete right after Return, since no website is awaited, in contrast to a region inside
    // another program's window.
    QCOMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    expectCompleted(outcome);
    QCOMPARE(outcome.application, QStringLiteral("orvanthelix"));
    QVERIFY(outcome.website.isEmpty());
    QCOMPARE(harness.resolved.size(), 0);
}

void CaptureServiceResultsTest::hoveredWindowGetsItsStill_data()
{
    QTest::addColumn<bool>("moveFirst");
    QTest::newRow("unchanged") << false;
    QTest::newRow("moved after the snapshot") << true;
}

void CaptureServiceResultsTest::hoveredWindowGetsItsStill()
{
    QFETCH(bool, moveFirst);
    CaptureServiceHarness harness;
    harness.desktop->setWindows(kWindows);
    QVERIFY(harness.captureWithOverlay(CaptureMode::WindowOrRegion));
    if (moveFirst) {
        // The picture was frozen before this move, so it no longer matches the window's position.
        // Frame and client move together, as with a real window.
        harness.desktop->updateWindow(0xb2, [](os::FakeWindow& w) {
            w.attributes.frame->translate(3, 0);
            w.attributes.client->translate(3, 0);
        });
    }
    // The middle of "b2" in logical pixels: 2240 + 300 and 200 + 200.
    harness.pointer.move(QPointF(2540, 400));
    const CaptureSelectionState& state = harness.overlay.state();
    // The hover is still found after the move, because the overlay works with the window list of
    // the frozen desktop.
    QCOMPARE(state.hoveredWindowId, QStringLiteral("b2"));
    if (moveFirst) {
        // The overlay says to choose another window rather than wait.
        QVERIFY(state.previewUnavailable);
        QVERIFY(state.previewWindowId.isEmpty());
        return;
    }
    QVERIFY(!state.previewUnavailable);
    QCOMPARE(state.previewWindowId, QStringLiteral("b2"));
    // The place on the overlay is logical, 600 x 400, while the picture checked next keeps the 900
    // x 600 pixels the window has on B.
    QCOMPARE(state.previewRect, QRectF(2240, 200, 600, 400));
    QCOMPARE(state.previewImage.size(), QSize(900, 600)); // B's own pixels
    QCOMPARE(state.previewImage.pixel(450, 300), kYellow);
}

void CaptureServiceResultsTest::pickedWindow_data()
{
    QTest::addColumn<int>("change"); // after the pick: 0 none, 1 moved, 2 closed
    QTest::newRow("unchanged") << 0;
    QTest::newRow("moved") << 1;
    QTest::newRow("closed") << 2;
}

void CaptureServiceResultsTest::pickedWindow()
{
    QFETCH(int, change);
    CaptureServiceHarness harness;
    harness.desktop->setWindows(kWindows);
    QVERIFY(harness.captureWithOverlay(CaptureMode::WindowOrRegion));
    QCOMPARE(harness.resolved.size(), 1); // the window list, before freezing
    harness.pointer.click(QPointF(2540, 400));
    QVERIFY(harness.overlay.isSelectionPending());
    QCOMPARE(harness.overlay.pendingSelectionWindowId(), QStringLiteral("b2"));
    // The change below must come after the hovered window's request has been answered. Otherwise
    // the failure could stem from that request and not from the check at confirmation.
    QTRY_COMPARE(harness.resolved.size(), 2); // and then the hovered window

    if (change == 1) {
        harness.desktop->updateWindow(0xb2, [](os::FakeWindow& w) {
            w.attributes.frame->translate(0, 1);
            w.attributes.client->translate(0, 1);
        });
    } else if (change == 2) {
        // Removes "b2", the last entry of kWindows.
        harness.desktop->update([](os::FakeDesktopState& state) { state.windows.removeLast(); });
    }
    confirm(harness, QPointF(2540, 400));

    // The window is looked at again on confirmation, and the answer comes at once in all three
    // cases: a move of one pixel is enough to refuse it.
    QCOMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    if (change != 0) {
        expectInvalidated(outcome, kWindowGone);
        return;
    }
    expectCompleted(outcome);
    QCOMPARE(outcome.destination, int(CaptureDestination::Editor));
    QCOMPARE(outcome.image.size(), QSize(900, 600));
    QCOMPARE(outcome.image.devicePixelRatio(), 1.0);
    QCOMPARE(outcome.image.pixel(0, 0), kYellow);
    QCOMPARE(outcome.image.pixel(899, 599), kYellow);
    QCOMPARE(outcome.application, QStringLiteral("viewer"));
    QCOMPARE(harness.resolved.size(), 2); // its website was known: nobody else was asked
}

void CaptureServiceResultsTest::colourCarriesOnlyItsColour()
{
    CaptureServiceHarness harness;
    harness.desktop->setWindows(kWindows);
    QVERIFY(harness.captureWithOverlay(CaptureMode::ColorPick));
    // The point lies on A outside both of its windows, so the background colour is expected. The
    // click alone completes the request.
    harness.pointer.click(QPointF(1000, 900));

    QCOMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    expectCompleted(outcome);
    QCOMPARE(outcome.color, QColor::fromRgb(kBackgroundA));
    QCOMPARE(outcome.destination, int(CaptureDestination::Editor));
    QVERIFY(outcome.image.isNull());
    QVERIFY(outcome.application.isEmpty());
    QVERIFY(outcome.website.isEmpty());
    QVERIFY(outcome.videoPath.isEmpty());
    QVERIFY(!outcome.measuredSize.isValid());
}

void CaptureServiceResultsTest::clipboardConfirmationIsAnnouncedFirst()
{
    CaptureServiceHarness harness;
    QStringList events;
    // Both handlers append to the same list, which records the order across the two signals; two
    // separate spies would show only the counts.
    connect(harness.service.get(), &CaptureService::confirmingClipboardSelection, this,
            [&](const QString& id) { events.append("confirming " + id); });
    connect(harness.service.get(), &CaptureService::completed, this,
            [&](const QString& id) { events.append("completed " + id); });
    const QString id = harness.capture(CaptureMode::Region);
    // Started without captureWithOverlay() because the id is needed for the expected events. The
    // surfaces must therefore be awaited here before any input is sent to them.
    QTRY_VERIFY(harness.overlay.isActive() && harness.overlay.state().surfacesExposed);
    harness.pointer.drag(QPointF(1000, 700), QPointF(1200, 800));

    // The button belongs to the surface on which the selection was made, and must be visible
    // before it is clicked.
    auto* copy = harness.surfaceAt(QPointF(1000, 700))->findChild<QPushButton*>(QStringLiteral("selectionCopy"));
    QVERIFY(copy && copy->isVisible());
    QTest::mouseClick(copy, Qt::LeftButton);
    QCOMPARE(events, (QStringList{"confirming " + id, "completed " + id}));
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    expectCompleted(outcome);
    QCOMPARE(outcome.destination, int(CaptureDestination::Clipboard));
    // The region is 200 x 100 on A. It is 300 x 150 here although A is at 100 %, because regions
    // are cut from the canvas at 1.5.
    QCOMPARE(outcome.image.size(), QSize(300, 150));
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(CaptureServiceResultsTest, orvanthelix::test::kTwoScreens)
#include "tst_capture_service_results.moc"
