/*
 * Drives the selection overlay through a harness and checks three things it exposes: the ordered
 * event log, the state it holds, and the surfaces it has up. A test starts a selection, plays
 * pointer, key, screen or preview input into it, and then compares the log with a full expected
 * list, so a surplus or misplaced event fails as surely as an absent one. Where only the later
 * events matter, the log is cleared after the setup. Screen changes are played by emitting the
 * signals of QScreen and QGuiApplication by hand, so the real screens stay as they are. Work the
 * overlay puts off is reached by running the event loop, and what must happen at once is compared
 * before that.
 */
#include "support/TestMain.h"

#include "OverlayFixture.h"
#include "support/DesktopFixture.h"

#include "capture/identity/AccessibleRegionKind.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <limits>

using namespace orvanthelix;
using test::OverlayHarness;

// QTest columns and QFETCH carry their values through the meta-type system, so both types have to
// be declared before the data tables use them.
Q_DECLARE_METATYPE(std::optional<QPointF>)
Q_DECLARE_METATYPE(QList<orvanthelix::ElementRegion>)

namespace {

// The tests compare both messages as whole strings, so a change of wording has to be made here
// too. They go through QString::fromUtf8 because they hold umlauts.
const char kNoPresenter[] = "Für die Aufnahmeauswahl ist keine sichere Bildschirmpräsentation verfügbar.";
const char kNeverShown[] = "Die Aufnahmeauswahl konnte auf den Bildschirmen nicht angezeigt werden.";

const QString kWindow = QStringLiteral("1a2b");
// Spans x 200 to 1000 and y 100 to 700. The pointer positions and the region rectangles below are
// chosen against these edges; (600, 400) is the centre.
const QRectF kWindowFrame(200, 100, 800, 600);

// Leaves the image rectangle null. The one table row that is about that rectangle therefore builds
// its region by hand.
ElementRegion region(const QString& id, const QRectF& rect, AccessibleRegionKind kind = AccessibleRegionKind::Element)
{
    return {id, rect, int(kind), QRect()};
}

} // namespace

class CaptureSelectionOverlayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyTheScreenMeetingTheSnapshotGetsASurfaceYetBothAreWatched();
    void startValidation_data();
    void startValidation();
    void startWhilePendingCancelsTheRunningSelection();
    void presentationFailures_data();
    void presentationFailures();
    void surfacesNeverExposedFailAtTheNinetiethCheck();
    void stopBeforeTheLastCheckSuppressesTheFailure();

    void clipboardConfirmationOrder();
    void rightClickWhilePendingCancels();
    void wholeWindowWaitsForItsLiveImage_data();
    void wholeWindowWaitsForItsLiveImage();

    void repeatedGeometryWritesNothing();
    void changedGeometrySuspendsAndAsksForOneCheck_data();
    void changedGeometrySuspendsAndAsksForOneCheck();
    void removingTheFocusedScreenFocusesTheFirstRemaining();

    void regions_data();
    void regions();
    void nullPreviewDropsTheRegions();

private:
    // A started selection with kWindow hovered and its preview held.
    void hoverWindow(OverlayHarness& harness)
    {
        // Previews have to be fed before the start, since the last check expects one to be held as
        // soon as the pointer is over the window.
        harness.feedPreviews();
        QVERIFY(harness.startExposed(test::bothScreens(), {{kWindow, kWindowFrame}}));
        harness.move(QPointF(600, 400));
        QCOMPARE(harness.overlay.state().hoveredWindowId, kWindow);
        QCOMPARE(harness.overlay.state().previewWindowId, kWindow);
    }
};

// The snapshot covers screen A alone, so B gets no surface. A layout change on B must still stop
// the interaction.
void CaptureSelectionOverlayTest::onlyTheScreenMeetingTheSnapshotGetsASurfaceYetBothAreWatched()
{
    OverlayHarness harness;
    QVERIFY(harness.startExposed(test::screenA()->geometry()));
    QCOMPARE(harness.overlay.surfaceWidgets().size(), 1);
    QCOMPARE(harness.surface(0)->coveredScreen(), test::screenA());
    // Starting asks for no activation through the activation callback; the harness records those
    // requests in this list.
    QCOMPARE(harness.activated, QList<QWidget*>());

    // B is reported 100 pixels wider. One signal gives one diagnostic line, and the suspension is
    // in place before the emit returns.
    Q_EMIT test::screenB()->geometryChanged(test::screenB()->geometry().adjusted(0, 0, 100, 0));
    QVERIFY(harness.overlay.state().interactionSuspended);
    QCOMPARE(harness.diagnosticLines().size(), 1);
}

// The first three rows are accepted and the other five are refused. A refused start is reported as
// cancelled, not as failed.
void CaptureSelectionOverlayTest::startValidation_data()
{
    QTest::addColumn<bool>("nullImage");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<std::optional<QPointF>>("cursor");
    QTest::addColumn<bool>("cancelled");

    // The cursor may lie on the far edges: x = 1920 equals left plus width and is accepted, though
    // the last pixel column of this rectangle is 1919. At 1921 the start is refused.
    const QRect a(0, 0, 1920, 1080);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("cursor on the right edge") << false << a << std::optional(QPointF(1920, 500)) << false;
    QTest::newRow("cursor on the bottom edge") << false << a << std::optional(QPointF(500, 1080)) << false;
    QTest::newRow("no cursor") << false << a << std::optional<QPointF>() << false;
    QTest::newRow("cursor one pixel outside") << false << a << std::optional(QPointF(1921, 500)) << true;
    // A NaN fails comparisons of either sense, so a range check written as "outside if less or
    // greater" would let it through. This row guards against that.
    QTest::newRow("cursor not finite") << false << a << std::optional(QPointF(nan, 500)) << true;
    QTest::newRow("null image") << true << a << std::optional<QPointF>() << true;
    QTest::newRow("empty rectangle") << false << QRect(0, 0, 0, 1080) << std::optional<QPointF>() << true;
    QTest::newRow("meets no screen") << false << QRect(9000, 9000, 100, 100) << std::optional<QPointF>() << true;
}

void CaptureSelectionOverlayTest::startValidation()
{
    QFETCH(bool, nullImage);
    QFETCH(QRect, rect);
    QFETCH(std::optional<QPointF>, cursor);
    QFETCH(bool, cancelled);

    OverlayHarness harness;
    // An empty rectangle still gets a valid 1 x 1 image, so that row is refused for its rectangle
    // and not for a null image.
    const QImage image = nullImage ? QImage() : test::frozenDesktop(rect.isEmpty() ? QRect(0, 0, 1, 1) : rect);
    // Calls start directly and compares straight afterwards without running the event loop, so a
    // refusal has to be reported before start returns.
    harness.overlay.start(image, rect, {}, SelectionMode::Standard, cursor);
    QCOMPARE(harness.log.events, cancelled ? QStringList{"cancelled"} : QStringList());
    QCOMPARE(harness.overlay.isActive(), !cancelled);
    QCOMPARE(harness.overlay.surfaceWidgets().isEmpty(), cancelled);
}

// A second start has to end the first selection as a cancel would, and then run as if nothing had
// been pending.
void CaptureSelectionOverlayTest::startWhilePendingCancelsTheRunningSelection()
{
    OverlayHarness harness;
    QVERIFY(harness.startExposed(test::bothScreens()));
    harness.drag(QPointF(100, 100), QPointF(300, 200));
    QVERIFY(harness.overlay.isSelectionPending());
    // Guarded, because the second start retires this surface and may delete it before the last
    // check reads the pointer.
    const QPointer<QWidget> old = harness.surface(0);

    // Drops what the first start and the drag logged, so the list below holds only what the second
    // start causes.
    harness.log.events.clear();
    QVERIFY(harness.startExposed(test::bothScreens()));
    // The pending state is withdrawn before the cancellation is announced. The new selection adds
    // no event of its own, so listeners see one complete end of the old one.
    QCOMPARE(harness.log.events, (QStringList{"not pending", "cancelled"}));
    QVERIFY(!harness.overlay.isSelectionPending());
    QVERIFY(harness.overlay.isActive());
    QVERIFY(!harness.overlay.surfaceWidgets().contains(old));
}

// Two ways for start to fail while presenting: there is no callback to show a surface, or the
// callback refuses one of the screens.
void CaptureSelectionOverlayTest::presentationFailures_data()
{
    QTest::addColumn<bool>("withPresenter");
    QTest::addColumn<QString>("error");
    QTest::newRow("no presenter") << false << QString::fromUtf8(kNoPresenter);
    QTest::newRow("second screen refused") << true << QStringLiteral("Nicht auf diesem Bildschirm.");
}

void CaptureSelectionOverlayTest::presentationFailures()
{
    QFETCH(bool, withPresenter);
    QFETCH(QString, error);

    OverlayHarness harness;
    QList<QPointer<QWidget>> presented;
    if (withPresenter) {
        // The presenter reports success with an empty string; other text is the reason for the
        // refusal and reaches the log behind "failed: ". Here A is shown and B refused, so one
        // surface is already up when the failure comes and has to be taken down again.
        harness.overlay.setSurfaceCallbacks(
            [&](QWidget* surface, QScreen* screen, bool activate) {
                presented.append(surface);
                return screen == test::screenB() ? error : test::showSurface(surface, screen, activate);
            },
            {});
    } else {
        harness.overlay.setSurfaceCallbacks({}, {});
    }
    harness.overlay.start(test::frozenDesktop(test::bothScreens()), test::bothScreens(), {}, SelectionMode::Standard);
    QCOMPARE(harness.log.events, QStringList{"failed: " + error});
    QVERIFY(!harness.overlay.isActive());
    QVERIFY(harness.overlay.surfaceWidgets().isEmpty());
    // Both surfaces were offered to the presenter: the one shown on A and the one refused on B.
    QCOMPARE(presented.size(), withPresenter ? 2 : 0);
    // The surfaces are dereferenced here, so they must outlive the call to start, hidden but not
    // yet deleted.
    for (const QPointer<QWidget>& surface : std::as_const(presented))
        QVERIFY(!surface->isVisible());
    // Deletion is left to the event loop, hence the wait. Without a presenter the list is empty
    // and this holds at once.
    QTRY_VERIFY(std::all_of(presented.cbegin(), presented.cend(), [](const QPointer<QWidget>& s) { return !s; }));
}

// Covers a presenter that claims success while no window ever appears. The overlay must give up
// after a fixed number of checks instead of staying active unseen.
void CaptureSelectionOverlayTest::surfacesNeverExposedFailAtTheNinetiethCheck()
{
    OverlayHarness harness;
    // Returns the empty string of success without showing anything, so no surface can become
    // exposed.
    harness.overlay.setSurfaceCallbacks([](QWidget*, QScreen*, bool) { return QString(); }, {});
    // The timer is found by its object name, so renaming it in the overlay breaks this test and
    // the next one.
    auto* timer = harness.overlay.findChild<QTimer*>(QStringLiteral("captureSelectionExposureTimer"));
    QVERIFY(timer);
    // At 33 ms apart, 90 checks take 2970 ms, which is about three seconds of patience. The
    // interval is then cut to 1 ms to keep the test short, and the number of checks stays the
    // same.
    QCOMPARE(timer->interval(), 33);
    timer->setInterval(1);
    int checks = 0;
    // Qt calls slots in the order they were connected. The overlay made its connection earlier, so
    // at the 90th timeout the failure is already logged when this lambda looks.
    QObject::connect(timer, &QTimer::timeout, [&] {
        ++checks;
        // Failed at the last check, never earlier (this runs after the overlay's own handler).
        QCOMPARE(harness.log.events.isEmpty(), checks < 90);
    });

    harness.overlay.start(test::frozenDesktop(test::bothScreens()), test::bothScreens(), {}, SelectionMode::Standard);
    QTRY_COMPARE(harness.log.events, QStringList{"failed: " + QString::fromUtf8(kNeverShown)});
    // Still 90 after the wait: the failing check also stops the timer, so the failure can't be
    // reported twice.
    QCOMPARE(checks, 90);
    QVERIFY(!timer->isActive());
}

// Stopping while the exposure checks still run must end them without a word: neither a failure nor
// a cancellation is logged.
void CaptureSelectionOverlayTest::stopBeforeTheLastCheckSuppressesTheFailure()
{
    OverlayHarness harness;
    harness.overlay.setSurfaceCallbacks([](QWidget*, QScreen*, bool) { return QString(); }, {});
    auto* timer = harness.overlay.findChild<QTimer*>(QStringLiteral("captureSelectionExposureTimer"));
    timer->setInterval(1);
    int checks = 0;
    QObject::connect(timer, &QTimer::timeout, [&] {
        // Stops from inside the timer's own signal, so the overlay must bear being stopped in the
        // middle of a timeout.
        if (++checks == 5)
            harness.overlay.stop();
    });
    harness.overlay.start(test::frozenDesktop(test::bothScreens()), test::bothScreens(), {}, SelectionMode::Standard);
    QTRY_COMPARE(checks, 5);
    // At 1 ms an interval left running would tick on in these 100 ms, and the count would go past
    // 5.
    QTest::qWait(100);
    QCOMPARE(checks, 5);
    QCOMPARE(harness.log.events, QStringList());
    QVERIFY(!harness.overlay.isActive());
}

// Listeners need to hear of the clipboard confirmation before the selected region arrives and
// while the surfaces still stand, so the order of the three events is part of the contract.
void CaptureSelectionOverlayTest::clipboardConfirmationOrder()
{
    OverlayHarness harness;
    QVERIFY(harness.startExposed(test::bothScreens()));
    harness.drag(QPointF(100, 100), QPointF(300, 200));
    harness.log.events.clear();

    // Looked up by object name below the first surface; the dragged region lies on that screen, so
    // its copy button is the one visible and enabled.
    auto* copy = harness.surface(0)->findChild<QPushButton*>(QStringLiteral("selectionCopy"));
    QVERIFY(copy && copy->isVisible() && copy->isEnabled());
    QStringList atConfirming;
    QObject::connect(&harness.overlay, &CaptureSelectionOverlay::confirmingClipboardSelection, [&] {
        // The surfaces are still up at this point.
        QCOMPARE(harness.overlay.surfaceWidgets().size(), 2);
    });
    QTest::mouseClick(copy, Qt::LeftButton);
    // The drag from (100, 100) to (300, 200) gives the region 100,100 with the size 200x100. The
    // copy button ends the entry with 1, whereas the Return key in the whole-window test ends it
    // with 0.
    QCOMPARE(harness.log.events, (QStringList{"not pending", "confirming clipboard", "region 100,100 200x100 to 1"}));
    QVERIFY(!harness.overlay.isActive());
    QVERIFY(harness.overlay.surfaceWidgets().isEmpty());
}

// The selection lies on the second screen, right of A's 1920 pixels, and the press at (3000, 900)
// is well outside it. The press alone cancels; no release is sent.
void CaptureSelectionOverlayTest::rightClickWhilePendingCancels()
{
    OverlayHarness harness;
    QVERIFY(harness.startExposed(test::bothScreens()));
    harness.drag(QPointF(2500, 300), QPointF(2700, 500));
    QVERIFY(harness.overlay.isSelectionPending());
    harness.log.events.clear();
    harness.press(QPointF(3000, 900), Qt::RightButton);
    QCOMPARE(harness.log.events, (QStringList{"not pending", "cancelled"}));
    QVERIFY(!harness.overlay.isActive());
}

// While the live image loads, a whole window can't be taken, but a region inside it can. The
// second row expects the region's own rectangle, 300,200 with the size 400x300, tied to the
// window's id.
void CaptureSelectionOverlayTest::wholeWindowWaitsForItsLiveImage_data()
{
    QTest::addColumn<bool>("innerFrame");
    QTest::addColumn<QStringList>("outcome");
    QTest::newRow("whole window") << false << QStringList();
    QTest::newRow("region of it")
        << true << QStringList{"pending", "not pending", "window region 1a2b 300,200 400x300 to 0"};
}

void CaptureSelectionOverlayTest::wholeWindowWaitsForItsLiveImage()
{
    QFETCH(bool, innerFrame);
    QFETCH(QStringList, outcome);

    OverlayHarness harness;
    hoverWindow(harness);
    if (innerFrame) {
        // The page spans x 300 to 700 and y 200 to 500, so the click at (600, 400) below falls
        // inside it as well as inside the window.
        harness.overlay.setWindowRegions(kWindow, {region(QStringLiteral("page"), QRectF(300, 200, 400, 300),
                                                          AccessibleRegionKind::WebPage)});
        // The button exists to switch the target, so the regions must be set first; a web page
        // target is not available without one.
        QTest::mouseClick(harness.surface(0)->findChild<QPushButton*>(QStringLiteral("captureTargetWebPage")),
                          Qt::LeftButton);
        QCOMPARE(harness.overlay.state().target, SelectionTarget::WebPage);
    }
    // Set after the hover and the choice of target, so that loading is the only thing between the
    // click and the result.
    harness.overlay.setWindowPreviewLoading(kWindow, true);
    harness.log.events.clear();

    // The click chooses the frame and Return confirms it. For the whole window neither has an
    // outcome and the overlay stays active; for the page they give pending, then not pending with
    // the region.
    harness.click(QPointF(600, 400));
    QTest::keyClick(harness.surface(0), Qt::Key_Return);
    QCOMPARE(harness.log.outcomes(), outcome);
    QCOMPARE(harness.overlay.isActive(), !innerFrame);
}

// Screens can announce a geometry they already have. Such a signal must neither suspend the
// selection nor leave a diagnostic line.
void CaptureSelectionOverlayTest::repeatedGeometryWritesNothing()
{
    OverlayHarness harness;
    QVERIFY(harness.startExposed(test::bothScreens()));
    for (QScreen* screen : {test::screenA(), test::screenB()}) {
        Q_EMIT screen->geometryChanged(screen->geometry());
        Q_EMIT screen->virtualGeometryChanged(screen->virtualGeometry());
    }
    // A layout check would be requested from the event loop, so it has to run before the absence
    // of one means anything.
    QCoreApplication::processEvents();
    QCOMPARE(harness.diagnosticLines(), QStringList());
    QVERIFY(!harness.overlay.state().interactionSuspended);
    QCOMPARE(harness.log.outcomes(), QStringList());
}

void CaptureSelectionOverlayTest::changedGeometrySuspendsAndAsksForOneCheck_data()
{
    QTest::addColumn<int>("notifications");
    QTest::newRow("one notification") << 1;
    QTest::newRow("three notifications") << 3;
}

// Changed geometry has an immediate part, the suspension and one diagnostic line per signal, and a
// deferred part, a single request to check the layout however many signals came.
void CaptureSelectionOverlayTest::changedGeometrySuspendsAndAsksForOneCheck()
{
    QFETCH(int, notifications);

    OverlayHarness harness;
    QVERIFY(harness.startExposed(test::bothScreens()));
    harness.move(QPointF(400, 400));
    // Leaves the button down, to see that the suspension drops a press that is still under way.
    harness.press(QPointF(400, 400));
    QVERIFY(harness.overlay.state().pointerPressed);

    // The widths run 1280, 1281, 1282, so no signal repeats the one before it and none can be
    // passed over as unchanged.
    QScreen* screen = test::screenA();
    for (int i = 0; i < notifications; ++i)
        Q_EMIT screen->geometryChanged(QRect(0, 0, 1280 + i, 1024));
    QVERIFY(harness.overlay.state().interactionSuspended);
    QVERIFY(!harness.overlay.state().pointerPressed); // the press is dropped
    QStringList lines = harness.diagnosticLines();
    QCOMPARE(lines.size(), notifications);
    // The line tells the signal's argument apart from the screen's own geometry. Only the argument
    // says 1280 x 1024; "actual" and "before" stay at 1920 x 1080 because the screen never
    // changed.
    QCOMPARE(lines.first(), QStringLiteral(R"({"actual":[0,0,1920,1080],"argument":[0,0,1280,1024],)"
                                           R"("before":[0,0,1920,1080],"event":"capture-diagnostic",)"
                                           R"("reason":"qt_layout_notification","source":"geometryChanged"})"));
    // Nothing is reported yet: the request waits for the event loop, which is what lets several
    // signals share it.
    QCOMPARE(harness.log.outcomes(), QStringList());

    QCoreApplication::processEvents();
    lines = harness.diagnosticLines();
    // Three signals give four lines: three notifications and one request.
    QCOMPARE(lines.size(), notifications + 1);
    QCOMPARE(lines.last(), QStringLiteral(R"({"event":"capture-diagnostic","reason":"qt_layout_check_requested"})"));
    QCOMPARE(harness.log.outcomes(), QStringList{"display scale changed"});

    // The owner found the layout unchanged: the selection goes on.
    harness.overlay.setInteractionSuspended(false);
    // A new drag becoming pending shows that the dropped press left nothing behind to disturb it.
    harness.drag(QPointF(100, 100), QPointF(300, 200));
    QVERIFY(harness.overlay.isSelectionPending());
}

// When the screen holding the focus goes, keyboard input needs a new home, or keys such as Escape
// would reach no surface.
void CaptureSelectionOverlayTest::removingTheFocusedScreenFocusesTheFirstRemaining()
{
    OverlayHarness harness;
    // The cursor at (3000, 700) is on B, which makes the second surface the one to start with the
    // focus.
    QVERIFY(harness.startExposed(test::bothScreens(), {}, SelectionMode::Standard, QPointF(3000, 700)));
    CaptureSelectionSurface* first = harness.surface(0);
    const QPointer<CaptureSelectionSurface> focused = harness.surface(1);
    QCOMPARE(focused->coveredScreen(), test::screenB());
    // Window activation may arrive late, so a surface that was at least shown without the flag
    // against activating counts as focused too.
    QVERIFY(focused->isActiveWindow() || !focused->testAttribute(Qt::WA_ShowWithoutActivating));

    Q_EMIT qGuiApp->screenRemoved(test::screenB());
    // Retired and off the list at once, but deleted later by the event loop; the guarded pointer
    // shows when that has happened.
    QVERIFY(focused->isRetired());
    QCOMPARE(harness.overlay.surfaceWidgets(), QList<QWidget*>{first});
    QVERIFY(harness.overlay.state().interactionSuspended);
    QTRY_COMPARE(harness.activated, QList<QWidget*>{first});
    QTRY_VERIFY(!focused);
    QCOMPARE(harness.log.outcomes(), QStringList{"display scale changed"});
}

// Regions are judged against kWindowFrame. The columns give how many are kept, the rectangle of
// the first one, and whether the web page target is then offered.
void CaptureSelectionOverlayTest::regions_data()
{
    QTest::addColumn<QList<ElementRegion>>("regions");
    QTest::addColumn<int>("accepted");
    QTest::addColumn<QRectF>("firstAccepted");
    QTest::addColumn<bool>("webPageAvailable");

    QList<ElementRegion> many;
    // Lays the regions out as 50 rows of 40, so that only their number can be the reason for a
    // loss. For i = 41 the place is (220, 120) and the width 9 + 6 = 15. The last starts at (600,
    // 600), still inside the frame, and no two share a rectangle.
    for (int i = 0; i < 2000; ++i)
        many.append(region(QString::number(i), QRectF(210 + i % 40 * 10, 110 + i / 40 * 10, 9 + i % 7, 9)));
    QTest::newRow("2000 regions, the first 1024 inspected") << many << 1024 << many.first().logicalRect << false;

    const QRectF button(300, 300, 40, 20);
    // The second rectangle is elsewhere, so the repeated id is the only reason to drop it. Two
    // rows further on it is the other way round: the ids differ and the rectangle is the same.
    QTest::newRow("a repeated id keeps the first")
        << QList<ElementRegion>{region("b", button), region("b", QRectF(400, 300, 40, 20))} << 1 << button << false;
    QTest::newRow("7 x 40 is dropped") << QList<ElementRegion>{region("thin", QRectF(300, 300, 7, 40))} << 0
                                       << QRectF() << false;
    QTest::newRow("the same rectangle of the same kind once")
        << QList<ElementRegion>{region("a", button), region("b", button)} << 1 << button << false;
    // Spans x 150 to 250 and so overlaps the window, which starts at 200. Overlapping is not
    // enough to be kept.
    QTest::newRow("outside the window frame")
        << QList<ElementRegion>{region("out", QRectF(150, 300, 100, 20))} << 0 << QRectF() << false;
    QTest::newRow("an element as large as the window")
        << QList<ElementRegion>{region("all", kWindowFrame)} << 0 << QRectF() << false;
    // The logical rectangle is the acceptable button. Only the image rectangle is wrong, 900 wide
    // for a window 800 wide.
    QTest::newRow("an image rectangle beyond the preview")
        << QList<ElementRegion>{{QStringLiteral("big"), button, 0, QRect(0, 0, 900, 20)}} << 0 << QRectF() << false;
    const QRectF page(210, 150, 780, 540);
    QTest::newRow("one web page")
        << QList<ElementRegion>{region("p", page, AccessibleRegionKind::WebPage)} << 1 << page << true;
    // The second page starts 10 lower, so it is no duplicate and both are kept. With two pages
    // there is no single one to offer, so the web page target is unavailable.
    QTest::newRow("two different web pages")
        << QList<ElementRegion>{region("p", page, AccessibleRegionKind::WebPage),
                                region("q", page.adjusted(0, 10, 0, 0), AccessibleRegionKind::WebPage)}
        << 2 << page << false;
}

void CaptureSelectionOverlayTest::regions()
{
    QFETCH(QList<ElementRegion>, regions);
    QFETCH(int, accepted);
    QFETCH(QRectF, firstAccepted);
    QFETCH(bool, webPageAvailable);

    OverlayHarness harness;
    hoverWindow(harness);
    harness.overlay.setWindowRegions(kWindow, regions);
    // value() gives an empty list for an unknown window, so a count of 0 holds whether the entry
    // is empty or absent.
    const QList<ElementRegion> kept = harness.overlay.state().elementRegions.value(kWindow);
    QCOMPARE(kept.size(), accepted);
    if (accepted > 0)
        QCOMPARE(kept.first().logicalRect, firstAccepted);
    QCOMPARE(harness.overlay.isTargetAvailable(SelectionTarget::WebPage), webPageAvailable);
    // One kept region of either kind is enough for the element target, so the web page rows offer
    // it as well.
    QCOMPARE(harness.overlay.isTargetAvailable(SelectionTarget::Element), accepted > 0);
}

// Regions depend on a preview. Once the preview is known to be unavailable, the held regions go
// and later ones are not taken in.
void CaptureSelectionOverlayTest::nullPreviewDropsTheRegions()
{
    OverlayHarness harness;
    hoverWindow(harness);
    const QList<ElementRegion> regions{region("b", QRectF(300, 300, 40, 20))};
    harness.overlay.setWindowRegions(kWindow, regions);
    QCOMPARE(harness.overlay.state().elementRegions.value(kWindow).size(), 1);

    // A null image is the way to say that no preview can be had.
    harness.overlay.setWindowPreview(kWindow, QImage(), QRectF());
    QVERIFY(harness.overlay.state().previewUnavailable);
    QVERIFY(harness.overlay.windowPreviewImage(kWindow).isNull());
    QVERIFY(!harness.overlay.state().elementRegions.contains(kWindow));
    // The same regions that were accepted above are now refused, so a late answer can't bring them
    // back.
    harness.overlay.setWindowRegions(kWindow, regions);
    QVERIFY(!harness.overlay.state().elementRegions.contains(kWindow));
}

// The moc file has to be included after this because a Q_OBJECT class is defined in the source
// file itself.
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(CaptureSelectionOverlayTest, orvanthelix::test::kTwoScreens)
#include "tst_capture_selection_overlay.moc"
