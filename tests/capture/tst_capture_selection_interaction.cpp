/*
 * Plays pointer and key input against the selection overlay and checks what ends up selected and
 * what is reported. In the standard mode a click or drag first makes a selection pending, which
 * can then be adjusted, dropped or confirmed by key; the immediate region and colour modes report
 * on release. The fixture's log records the overlay's events as text in their order, so tests
 * clear it before the step they look at. Most expectations are given in global logical coordinates
 * over two adjoining screens.
 */
#include "support/TestMain.h"

#include "OverlayFixture.h"
#include "support/DesktopFixture.h"

#include "capture/identity/AccessibleRegionKind.h"

#include <QPushButton>
#include <QStyleHints>

using namespace orvanthelix;
using test::OverlayHarness;

namespace {

const QString kLeft = QStringLiteral("a1");  // a window on screen A
const QString kRight = QStringLiteral("b2"); // its neighbour
// The two windows share the edge at x 1000 (200 + 800), so a short pointer move across it changes
// windows without passing over the desktop.
const QRectF kLeftFrame(200, 100, 800, 600);
const QRectF kRightFrame(1000, 100, 600, 600);
const QList<SnapshotWindow> kWindows{{kLeft, kLeftFrame}, {kRight, kRightFrame}};

QString regionEvent(const QRect& pixels, CaptureDestination destination)
{
    // Has to match the fixture's log text exactly, as the tests compare whole strings. A 300 by
    // 200 region at (1800, 300) begins with "region 1800,300 300x200".
    return QStringLiteral("region %1,%2 %3x%4 to %5")
        .arg(pixels.x())
        .arg(pixels.y())
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(int(destination));
}

} // namespace

class CaptureSelectionInteractionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dragStartsAtTheStartDragDistance_data();
    void dragStartsAtTheStartDragDistance();
    void windowClickPendsTheWindow_data();
    void windowClickPendsTheWindow();
    void outermostPixelSelectsTheMonitor_data();
    void outermostPixelSelectsTheMonitor();
    void adjustingKeepsTheSelectionInsideTheSnapshot_data();
    void adjustingKeepsTheSelectionInsideTheSnapshot();
    void tabStepsOutwardsThroughNestedFrames();
    void immediateRegionReportsADragOnRelease();
    void colorPick_data();
    void colorPick();
    void windowSelectionOffStillSelectsDrags();
    void reselectFindsTheWindowAgain();
};

void CaptureSelectionInteractionTest::dragStartsAtTheStartDragDistance_data()
{
    QTest::addColumn<int>("shortOfDistance");
    QTest::addColumn<bool>("drags");
    QTest::newRow("exactly the distance") << 0 << true;
    QTest::newRow("one pixel less") << 1 << false;
}

void CaptureSelectionInteractionTest::dragStartsAtTheStartDragDistance()
{
    QFETCH(int, shortOfDistance);
    QFETCH(bool, drags);

    OverlayHarness harness;
    harness.feedPreviews();
    QVERIFY(harness.startExposed(test::bothScreens(), kWindows));
    // Manhattan length: the travel is split over both axes.
    const int distance = QGuiApplication::styleHints()->startDragDistance() - shortOfDistance;
    // The point lies below both windows, which end at y 700, so the press starts on the bare
    // desktop.
    const QPointF from(1500, 900);
    // The two parts add up to the distance even when it is odd: 10 gives (5, 5), and 9 gives (5,
    // 4). Neither axis reaches the distance alone, so a test per axis would miss the drag.
    const QPointF to = from + QPointF(distance - distance / 2, distance / 2);
    harness.move(from);
    harness.press(from);
    harness.move(to);
    // The logged event and the state are compared separately, since each could change without the
    // other.
    QCOMPARE(harness.log.outcomes().contains(QStringLiteral("drag")), drags);
    QCOMPARE(harness.overlay.state().regionDragging, drags);
}

void CaptureSelectionInteractionTest::windowClickPendsTheWindow_data()
{
    // In the second row the window runs from x -100 to 700; cut at the snapshot's left edge it is
    // 700 wide. It then no longer equals the window, so its id is empty and a region is reported.
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QString>("pendingId");
    QTest::addColumn<QRectF>("pendingRect");
    QTest::addColumn<QStringList>("confirmed");

    QTest::newRow("inside the snapshot")
        << kLeftFrame << kLeft << kLeftFrame << QStringList{"not pending", "window a1 to 0"};
    // Clamped to the snapshot, it is a free region.
    QTest::newRow("reaching past the snapshot")
        << QRectF(-100, 100, 800, 600) << QString() << QRectF(0, 100, 700, 600)
        << QStringList{"not pending", regionEvent(QRect(0, 100, 700, 600), CaptureDestination::Editor)};
}

void CaptureSelectionInteractionTest::windowClickPendsTheWindow()
{
    QFETCH(QRectF, frame);
    QFETCH(QString, pendingId);
    QFETCH(QRectF, pendingRect);
    QFETCH(QStringList, confirmed);

    OverlayHarness harness;
    harness.feedPreviews();
    QVERIFY(harness.startExposed(test::bothScreens(), {{kLeft, frame}}));
    harness.click(QPointF(400, 300));
    QVERIFY(harness.overlay.isActive());
    QVERIFY(harness.overlay.isSelectionPending());
    // The id decides how the confirmation is reported: as the window when set, as a plain region
    // when empty.
    QCOMPARE(harness.overlay.pendingSelectionWindowId(), pendingId);
    QCOMPARE(harness.overlay.currentSelectionRect(), pendingRect);
    auto* panel = harness.surface(0)->findChild<QWidget*>(QStringLiteral("captureConfirmationPanel"));
    QVERIFY(panel->isVisible());

    // Drops the hover and pending events, so that the comparison below sees just what the
    // confirmation causes.
    harness.log.events.clear();
    QTest::keyClick(harness.surface(0), Qt::Key_Enter);
    QCOMPARE(harness.log.events, confirmed);
    QVERIFY(!harness.overlay.isActive());
}

void CaptureSelectionInteractionTest::outermostPixelSelectsTheMonitor_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QRectF>("selection");
    QTest::newRow("left edge of A") << QPointF(0, 500) << QRectF(0, 0, 1920, 1080);
    // Fractional positions count by the pixel column they fall in: 1919.5 is still in column 1919,
    // the last of A, and not on B.
    QTest::newRow("last column of A") << QPointF(1919.5, 500) << QRectF(0, 0, 1920, 1080);
    QTest::newRow("top edge of B") << QPointF(3000, 0) << QRectF(1920, 0, 2560, 1440);
    // One pixel further in, no monitor is offered, and without windows in this snapshot nothing is
    // selected at all.
    QTest::newRow("one pixel in") << QPointF(1, 500) << QRectF();
}

void CaptureSelectionInteractionTest::outermostPixelSelectsTheMonitor()
{
    QFETCH(QPointF, point);
    QFETCH(QRectF, selection);

    OverlayHarness harness;
    QVERIFY(harness.startExposed(test::bothScreens()));
    harness.move(point);
    // Hovering the edge already shows the monitor as the selection, before any click.
    QCOMPARE(harness.overlay.currentSelectionRect(), selection);
    harness.click(point);
    QCOMPARE(harness.overlay.isSelectionPending(), !selection.isNull());
    // A null rectangle marks the row in which nothing gets selected, so there is nothing to
    // confirm.
    if (selection.isNull())
        return;
    QCOMPARE(harness.overlay.pendingSelectionWindowId(), QString());
    QTest::keyClick(harness.surface(0), Qt::Key_Return);
    // The pending state is withdrawn before the result is reported; a listener gets the two in
    // this order.
    QCOMPARE(harness.log.outcomes(),
             (QStringList{"pending", "not pending", regionEvent(selection.toRect(), CaptureDestination::Editor)}));
}

void CaptureSelectionInteractionTest::adjustingKeepsTheSelectionInsideTheSnapshot_data()
{
    QTest::addColumn<QPointF>("grab");
    QTest::addColumn<QPointF>("dropAt");
    QTest::addColumn<QRectF>("result");

    // The pending selection is (1000, 400, 400, 300) on a snapshot of
    // (0, 0, 4480, 1440) at scale 2, so one snapshot pixel is half a unit.
    QTest::newRow("left handle past the right edge") << QPointF(1000, 550) << QPointF(3000, 550)
                                                     << QRectF(1399.5, 400, 0.5, 300);
    // An edge dragged across the opposite one does not flip the selection. It stops one snapshot
    // pixel short: the top stays at 400 and the bottom ends at 400.5.
    QTest::newRow("bottom handle past the top") << QPointF(1200, 700) << QPointF(1200, 10)
                                                << QRectF(1000, 400, 400, 0.5);
    // Just the dragged corner is clamped, to (0, 0); the opposite corner stays at (1400, 700),
    // which gives the new size.
    QTest::newRow("top-left corner outwards") << QPointF(1000, 400) << QPointF(-50, -50)
                                              << QRectF(0, 0, 1400, 700);
    // The pointer travels (3270, 880), which would put the corner at (4270, 1280). A move keeps
    // the size, so it stops at 4480 - 400 = 4080 and 1440 - 300 = 1140.
    QTest::newRow("move past the far corner") << QPointF(1200, 550) << QPointF(4470, 1430)
                                              << QRectF(4080, 1140, 400, 300);
    // Travelling (-1195, -545) would lead to (-195, -145); the position is held at the origin and
    // the size is kept.
    QTest::newRow("move past the origin") << QPointF(1200, 550) << QPointF(5, 5) << QRectF(0, 0, 400, 300);
}

void CaptureSelectionInteractionTest::adjustingKeepsTheSelectionInsideTheSnapshot()
{
    QFETCH(QPointF, grab);
    QFETCH(QPointF, dropAt);
    QFETCH(QRectF, result);

    OverlayHarness harness;
    const QRect logical = test::bothScreens();
    // The image has twice the logical size, which sets the scale of 2. Starting the overlay
    // directly means that the test has to wait for the exposed surfaces itself.
    harness.overlay.start(QImage(logical.size() * 2, QImage::Format_RGB32), logical, {}, SelectionMode::RegionOnly);
    QTRY_VERIFY(harness.overlay.state().surfacesExposed);
    harness.drag(QPointF(1000, 400), QPointF(1400, 700));
    QCOMPARE(harness.overlay.currentSelectionRect(), QRectF(1000, 400, 400, 300));

    // The drop point may lie off every surface: the last move is clamped.
    harness.move(grab);
    harness.press(grab);
    // The widget under the grab point receives the rest of the gesture too, as a pressed widget
    // keeps the mouse; no surface may exist under the drop point.
    const auto [widget, local] = harness.at(grab);
    const QPoint offset = (dropAt - grab).toPoint();
    QTest::mouseMove(widget, local + offset);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, local + offset);
    QCOMPARE(harness.overlay.currentSelectionRect(), result);
    QVERIFY(harness.overlay.isSelectionPending());
}

void CaptureSelectionInteractionTest::tabStepsOutwardsThroughNestedFrames()
{
    OverlayHarness harness;
    harness.feedPreviews();
    QVERIFY(harness.startExposed(test::bothScreens(), kWindows));
    // The pointer lies in the window and in the inner and middle frames, but not in the one
    // starting at x 700.
    const QPointF pointer(400, 300);
    harness.move(pointer);
    const QRectF inner(350, 250, 100, 100);
    const QRectF middle(300, 200, 300, 300);
    harness.overlay.setWindowRegions(
        kLeft, {{QStringLiteral("inner"), inner, int(AccessibleRegionKind::Element), QRect()},
                {QStringLiteral("middle"), middle, int(AccessibleRegionKind::Element), QRect()},
                {QStringLiteral("aside"), QRectF(700, 200, 100, 100), int(AccessibleRegionKind::Element), QRect()}});
    auto* element = harness.surface(0)->findChild<QPushButton*>(QStringLiteral("captureTargetElement"));
    QVERIFY(element->isVisible() && element->isEnabled());
    QTest::mouseClick(element, Qt::LeftButton);
    QCOMPARE(harness.overlay.state().target, SelectionTarget::Element);
    // Candidates run from the innermost frame to the window itself; the frame that does not hold
    // the pointer is left out.
    QCOMPARE(harness.overlay.state().candidates, (QList<QRectF>{inner, middle, kLeftFrame}));
    QCOMPARE(harness.overlay.currentSelectionRect(), inner);

    QWidget* surface = harness.surface(0);
    // The steps build on each other, starting from the inner frame. Going back is tried both as
    // Tab with Shift and as Backtab, since a platform may deliver either; the last step expects no
    // change from the one before.
    const QList<std::pair<QKeyCombination, QRectF>> steps{
        {Qt::Key_Tab, middle},
        {Qt::Key_Tab, kLeftFrame},
        {Qt::Key_Tab, inner}, // wrapped
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_Tab), kLeftFrame},
        {Qt::Key_Backtab, middle},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Tab), middle}, // not consumed
    };
    for (const auto& [key, expected] : steps) {
        QTest::keyClick(surface, key.key(), key.keyboardModifiers());
        QCOMPARE(harness.overlay.currentSelectionRect(), expected);
    }
    // The middle frame is a part of the window and not its whole frame, which is why the result
    // below is reported as a window region.
    QCOMPARE(harness.overlay.state().candidateIsSubFrame, true);

    // The chosen frame is taken by a click as a region of the window.
    harness.click(pointer);
    QTest::keyClick(surface, Qt::Key_Return);
    QCOMPARE(harness.log.outcomes().last(), QStringLiteral("window region a1 300,200 300x300 to 0"));
}

void CaptureSelectionInteractionTest::immediateRegionReportsADragOnRelease()
{
    OverlayHarness harness;
    QVERIFY(harness.startExposed(test::bothScreens(), kWindows, SelectionMode::ImmediateRegion));
    // A click is no region: the overlay stays open with an empty selection.
    harness.click(QPointF(500, 500));
    QVERIFY(harness.overlay.isActive());
    // Even a click logs a drag in this mode, so the event alone does not mean that a region will
    // follow.
    QCOMPARE(harness.log.outcomes(), QStringList{"drag"});
    QVERIFY(harness.overlay.currentSelectionRect().isEmpty());

    harness.log.events.clear();
    // From one screen onto the other.
    harness.drag(QPointF(1800, 300), QPointF(2100, 500));
    // No pending event appears: the release reports at once. The region runs from x 1800 to 2100
    // across the border at 1920 and comes as one rectangle of 300 by 200.
    QCOMPARE(harness.log.outcomes(),
             (QStringList{"drag", regionEvent(QRect(1800, 300, 300, 200), CaptureDestination::Editor)}));
    QVERIFY(!harness.overlay.isActive());
}

void CaptureSelectionInteractionTest::colorPick_data()
{
    QTest::addColumn<QPointF>("pressAt");
    QTest::addColumn<QPointF>("releaseAt");
    QTest::addColumn<QStringList>("outcome");
    // The small travel of (2, 1) between press and release stays on the same window and still
    // counts as a pick.
    QTest::newRow("one window") << QPointF(300, 300) << QPointF(302, 301) << QStringList{"color #ff0000"};
    QTest::newRow("desktop") << QPointF(100, 900) << QPointF(100, 900) << QStringList{"color #808080"};
    QTest::newRow("press on one window, release on another")
        << QPointF(990, 300) << QPointF(1010, 300) << QStringList();
}

void CaptureSelectionInteractionTest::colorPick()
{
    QFETCH(QPointF, pressAt);
    QFETCH(QPointF, releaseAt);
    QFETCH(QStringList, outcome);

    OverlayHarness harness;
    harness.feedPreviews();
    // The colours go with the windows in order, red for the left and blue for the right, so the
    // picked value tells which window was read.
    QVERIFY(harness.startExposed(test::bothScreens(), kWindows, SelectionMode::ColorPick, QPointF(100, 100),
                                 {Qt::red, Qt::blue}));
    harness.move(pressAt);
    harness.press(pressAt);
    harness.move(releaseAt);
    harness.release(releaseAt);
    QCOMPARE(harness.log.outcomes(), outcome);
    // A gesture that picks nothing leaves the overlay open for another try; a pick closes it.
    QCOMPARE(harness.overlay.isActive(), outcome.isEmpty());
}

void CaptureSelectionInteractionTest::windowSelectionOffStillSelectsDrags()
{
    OverlayHarness harness;
    harness.overlay.setWindowSelectionEnabled(false);
    harness.feedPreviews();
    QVERIFY(harness.startExposed(test::bothScreens(), kWindows));
    harness.click(QPointF(400, 300));
    // Hovering is still tracked and reported with window selection off; what is missing is the
    // step from hovered to pending.
    QCOMPARE(harness.overlay.state().hoveredWindowId, kLeft);
    QVERIFY(harness.log.events.contains(QStringLiteral("hover a1")));
    QVERIFY(!harness.overlay.isSelectionPending());
    // Nothing offers a window that cannot be chosen.
    harness.overlay.setScrollableRegion(kLeft, true, kLeftFrame.adjusted(20, 40, -20, -20));
    QVERIFY(harness.overlay.targetSwitcherRect().isEmpty());
    QVERIFY(harness.overlay.scrollBadgeRect().isEmpty());

    harness.drag(QPointF(400, 300), QPointF(600, 500));
    QVERIFY(harness.overlay.isSelectionPending());
    // The drag lies wholly inside the left window, yet the empty id shows that it is taken as a
    // free region.
    QCOMPARE(harness.overlay.pendingSelectionWindowId(), QString());
    QCOMPARE(harness.overlay.currentSelectionRect(), QRectF(400, 300, 200, 200));
}

void CaptureSelectionInteractionTest::reselectFindsTheWindowAgain()
{
    OverlayHarness harness;
    harness.feedPreviews();
    QVERIFY(harness.startExposed(test::bothScreens(), kWindows));
    harness.click(QPointF(1200, 400));
    QCOMPARE(harness.overlay.pendingSelectionWindowId(), kRight);
    // Clears the events of the first selection, so that the list below starts with the effect of
    // the button.
    harness.log.events.clear();

    QTest::mouseClick(harness.surface(0)->findChild<QPushButton*>(QStringLiteral("selectionReselect")), Qt::LeftButton);
    // The pending selection goes first, then the window is hovered again, although the test sends
    // no further move over it.
    QCOMPARE(harness.log.events, (QStringList{"not pending", "hover b2"}));
    QVERIFY(!harness.overlay.isSelectionPending());
    QCOMPARE(harness.overlay.currentSelectionRect(), kRightFrame);
    // The window's preview has to outlast the first selection, as choosing the window again needs
    // it; its size matches the 600 by 600 frame.
    QCOMPARE(harness.overlay.windowPreviewImage(kRight).size(), QSize(600, 600));
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(CaptureSelectionInteractionTest, orvanthelix::test::kTwoScreens)
#include "tst_capture_selection_interaction.moc"
