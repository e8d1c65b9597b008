// Isolated window frames in the capture service: the game still of a game
// capture, the foreground window grabbed before the overlay opens, and the
// live preview of the hovered window. No worker runs beside this test, so
// every accessibility answer is empty.

#include "support/TestMain.h"

#include "CaptureServiceFixture.h"
#include "WindowPictures.h"

#include <QPainter>
#include <QScreen>
#include <QTimer>

using namespace orvanthelix;
using os::FakeCall;
using test::CaptureServiceHarness;
using test::compareEnd;
using test::outcomeOf;

namespace {

const QString kGameStillFailed = QStringLiteral("Das Vollbildspiel konnte kein freigegebenes Standbild liefern.");
const QString kWindowGone = QStringLiteral("Das ausgewählte Fenster ist nicht mehr verfügbar.");
const QString kArrangementChanged = QStringLiteral("Die Monitoranordnung hat sich geändert. Bitte erneut auswählen.");
// Stays the same when gameDisplayComingBack gives the output another name, which is how the
// returning monitor can be recognised.
const QString kGameDisplay = QStringLiteral("\\\\?\\DISPLAY#GAME#4&1");

// The game fills monitor A; what it renders differs from what the screen
// shows, so a still taken from the screen would be told apart.
constexpr quint64 kGame = 0x9a;
const QRect kMonitorA(0, 0, 1920, 1080);

// "a1" on A and "b2" on B at 150 %; "c3" covers part of "a1" where a test
// puts it.
constexpr quint64 kWindowA = 0xa1;
constexpr quint64 kWindowB = 0xb2;
// Desktop pixels. The pointer positions are logical: with B starting at x 1920 and scaled to 150
// %, kFrameB spans 2240 to 2840 by 200 to 600 there, so (2540, 400) is its centre. On A both are
// the same, and (500, 400) is the centre of kFrameA.
const QRect kFrameA(100, 100, 800, 600);
const QRect kFrameB(2400, 300, 900, 600);

QImage gameFrame()
{
    return test::patternPicture(kMonitorA.size(), 3);
}

// An empty list makes a source that exists but never delivers a frame, which the timeout tests
// need. That is a different case from a window with no entry in frameSources at all.
os::FakeFrameSource frameSource(const QRect& frame, const QList<QImage>& frames = {}, int pendingReads = 0)
{
    os::FakeFrameSource source;
    source.contentSize = frame.size();
    source.windowRect = frame;
    for (const QImage& image : frames)
        source.frames.append({image, pendingReads});
    return source;
}

// Replaces whatever source the window had before.
void setFrameSource(os::FakeDesktop& desktop, quint64 window, const os::FakeFrameSource& source)
{
    desktop.update([&](os::FakeDesktopState& state) { state.frameSources.insert(window, source); });
}

// A game in the foreground, filling A, whose frame source is given.
void installGame(CaptureServiceHarness& harness, const std::optional<os::FakeFrameSource>& source)
{
    os::FakeWindow game = test::fakeWindow(kGame, kMonitorA, Qt::darkGreen);
    // The client area equals the whole monitor, so the window has no border or title bar inside
    // it.
    game.attributes.client = kMonitorA;
    game.attributes.pid = 5005;
    game.executable = QStringLiteral("/usr/bin/game");
    QList<os::FakeMonitor> monitors = test::twoMonitors();
    // Gives A a display device that stays with it, so a test can take the monitor away and bring
    // it back under another output name.
    monitors[0].displayDevices = {{kGameDisplay, true}};
    harness.desktop->setMonitors(monitors);
    harness.desktop->setWindows({game});
    harness.desktop->update([&](os::FakeDesktopState& state) {
        state.foreground = kGame;
        // Lets the overlay's surfaces be excluded from capture, which gameStillIsTheGamesOwnFrame
        // checks on each of them.
        state.captureExclusion = true;
        if (source)
            state.frameSources.insert(kGame, *source);
    });
}

CaptureRequest gameRequest()
{
    CaptureRequest request = CaptureServiceHarness::request(CaptureMode::WindowOrRegion);
    request.gameCapture = true;
    return request;
}

os::FakeWindow windowWithPicture(quint64 handle, const QRect& frame, int seed)
{
    os::FakeWindow window = test::fakeWindow(handle, frame);
    window.image = test::patternPicture(frame.size(), seed);
    return window;
}

// The window's isolated frame: its picture with rounded corners.
QImage isolatedOf(const os::FakeWindow& window)
{
    return test::roundedIsolatedPicture(window.image, 8);
}

// Every stream opened for one of the windows finds its isolated frame, whose
// copy arrives after that many reads.
void serveFrames(os::FakeDesktop& desktop, const QList<os::FakeWindow>& windows, int pendingReads = 1)
{
    // Filled here and copied into the hook, which runs long after this function has returned. The
    // desktop is held by reference and must outlive the hook.
    QHash<quint64, os::FakeFrame> frames;
    for (const os::FakeWindow& window : windows) {
        // Starts the window with an empty source; the hook below puts the frame in when a stream
        // is opened. The window must have its frame rectangle set, as it is dereferenced here.
        setFrameSource(desktop, window.attributes.handle, frameSource(*window.attributes.frame));
        frames.insert(window.attributes.handle, {isolatedOf(window), pendingReads});
    }
    desktop.setCallHook(FakeCall::OpenWindowStream, [&desktop, frames](int) {
        desktop.update([&](os::FakeDesktopState& state) {
            // Assigned anew at each opening, so a frame used up by an earlier stream, such as the
            // pre-grab's, is there again for the next one.
            for (auto frame = frames.begin(); frame != frames.end(); ++frame)
                state.frameSources[frame.key()].frames = {*frame};
        });
    });
}

// "a1" in the foreground, whose isolated frame the pre-grab takes before the
// overlay opens; later streams find no frame.
os::FakeWindow installPregrabbedWindow(CaptureServiceHarness& harness)
{
    const os::FakeWindow window = windowWithPicture(kWindowA, kFrameA, 1);
    harness.desktop->setWindows({window});
    harness.desktop->update([](os::FakeDesktopState& state) { state.foreground = kWindowA; });
    // A single frame with no pending reads and, unlike with serveFrames, no hook to refill it: the
    // first stream uses it up.
    setFrameSource(*harness.desktop, kWindowA, frameSource(kFrameA, {isolatedOf(window)}));
    return window;
}

// The tests take a running poll timer as the sign that the service still waits for a frame, and a
// stopped one as the sign that it has decided. The timer is found by its object name, so the
// service must keep a child timer called pollTimer.
QTimer& pollTimer(const CaptureServiceHarness& harness)
{
    return *harness.service->findChild<QTimer*>(QStringLiteral("pollTimer"));
}

// The window list and the hovered window were both answered.
bool hoverAnswered(const CaptureServiceHarness& harness)
{
    // At least two rather than exactly two, since hovering a further window can add an answer.
    return harness.resolved.size() >= 2;
}

// QImage's comparison also looks at the format, so both sides are brought to RGB32 first. That
// leaves alpha out of the result; tests that care about transparent corners check qAlpha
// themselves.
bool sameRgb(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Each test builds its own harness. The service's time limits follow the scripted clock, which
// moves only through advanceClock(), while its timers fire in the real event loop. A check that
// something has not happened yet therefore advances the clock and then runs the loop for a moment
// with qWait(); without that the check would pass before the service had looked at the new time.
class CaptureServiceFramesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gameCaptureWithoutAGameTakesTheOrdinaryRoad();
    void gameStillIsTheGamesOwnFrame();
    void gameStillFailures_data();
    void gameStillFailures();
    void gameDisplayComingBack_data();
    void gameDisplayComingBack();
    void pregrabbedForegroundWindowIsPickedIsolated();
    void pregrabWaitsAtMost2500ms();
    void partlyCoveredWindowKeepsItsStillUntilTheFrameAgrees_data();
    void partlyCoveredWindowKeepsItsStillUntilTheFrameAgrees();
    void hoveringAnotherWindowMovesThePreview();
    void dragOrPendingSelectionStopsThePreview_data();
    void dragOrPendingSelectionStopsThePreview();
    void livePreviewWaitsAtMost2500ms();
};

void CaptureServiceFramesTest::gameCaptureWithoutAGameTakesTheOrdinaryRoad()
{
    CaptureServiceHarness harness;
    // In the foreground, but only 800x600 on a 1920x1080 monitor, so the game request falls back
    // to the ordinary selection.
    os::FakeWindow window = test::fakeWindow(kWindowA, kFrameA);
    harness.desktop->setWindows({window});
    harness.desktop->update([](os::FakeDesktopState& state) { state.foreground = kWindowA; });
    QVERIFY(harness.captureWithOverlay(gameRequest()));

    const CaptureSelectionState& state = harness.overlay.state();
    QCOMPARE(state.snapshotRect, QRect(0, 0, 4480, 1440)); // both monitors
    QVERIFY(state.windowSelectionEnabled);
    QVERIFY(!state.videoAvailable);
    // Video is off for a game request, yet no reason is given for it.
    QVERIFY(state.videoUnavailableReason.isEmpty());
    QCOMPARE(harness.resolved.size(), 1); // the window list came first
}

void CaptureServiceFramesTest::gameStillIsTheGamesOwnFrame()
{
    CaptureServiceHarness harness;
    installGame(harness, frameSource(kMonitorA, {gameFrame()}));
    QVERIFY(harness.captureWithOverlay(gameRequest()));

    // A reference to the overlay's live state: the preview checks after the pointer moves rely on
    // reading the current values through it.
    const CaptureSelectionState& state = harness.overlay.state();
    QCOMPARE(state.snapshotRect, kMonitorA); // its monitor alone
    QCOMPARE(harness.overlay.surfaceWidgets().size(), 1);
    QCOMPARE(state.windows.size(), 1);
    // Window ids are the handle in hexadecimal without a prefix, so 0x9a becomes "9a".
    QCOMPARE(state.windows.first().id, QStringLiteral("9a"));
    QCOMPARE(state.windows.first().logicalFrame, QRectF(kMonitorA));
    QVERIFY(sameRgb(state.snapshotImage, gameFrame()));
    QVERIFY(!state.windowSelectionEnabled);
    QCOMPARE(harness.resolved.size(), 0); // nobody is asked about windows
    for (const os::FakeSurface& surface : harness.desktop->state().surfaces)
        QVERIFY(surface.excluded);

    // Hovered, the game shows as its own still.
    harness.pointer.move(QPointF(960, 540));
    QCOMPARE(state.previewWindowId, QStringLiteral("9a"));
    QVERIFY(sameRgb(state.previewImage, gameFrame()));

    // The monitor's edge picks all of it.
    harness.pointer.click(QPointF(0, 540));
    QVERIFY(harness.overlay.isSelectionPending());
    // Clicking only leaves the selection pending; Return confirms it. The key goes to the surface
    // under the clicked point.
    QTest::keyClick(harness.surfaceAt(QPointF(0, 540)), Qt::Key_Return);
    // Checked without waiting: no website is asked for in a game capture, so the capture completes
    // within the key press.
    QCOMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    compareEnd(outcome, OutcomeStatus::Completed, OutcomeReason::None);
    QVERIFY(sameRgb(outcome.image, gameFrame()));
    // The file name of the executable set in installGame, /usr/bin/game.
    QCOMPARE(outcome.application, QStringLiteral("game"));
    QVERIFY(outcome.website.isEmpty());
    QVERIFY(outcome.capturedAt.isValid());
}

void CaptureServiceFramesTest::gameStillFailures_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("message");

    // The number selects the branch in the test body. Cases 0 to 3 mean that no usable still could
    // be had and end as Failed; in 4 and 5 the game itself is no longer the one captured, which
    // ends as Invalidated with another message.
    QTest::newRow("no frame within 2500 ms") << 0 << int(OutcomeReason::Failed) << kGameStillFailed;
    QTest::newRow("a frame of another size") << 1 << int(OutcomeReason::Failed) << kGameStillFailed;
    QTest::newRow("no capture of the window") << 2 << int(OutcomeReason::Failed) << kGameStillFailed;
    QTest::newRow("single windows not capturable") << 3 << int(OutcomeReason::Failed) << kGameStillFailed;
    QTest::newRow("the game loses the foreground") << 4 << int(OutcomeReason::Invalidated) << kWindowGone;
    QTest::newRow("the game changes") << 5 << int(OutcomeReason::Invalidated) << kWindowGone;
}

void CaptureServiceFramesTest::gameStillFailures()
{
    QFETCH(int, failure);
    QFETCH(int, reason);
    QFETCH(QString, message);

    CaptureServiceHarness harness;
    // Cases 4 and 5 keep this source as well, so the service is still waiting for a frame when the
    // game changes under it.
    std::optional<os::FakeFrameSource> source = frameSource(kMonitorA); // never a frame
    // Only the frame is 80 lines short; the source still reports the monitor's full size as its
    // content size.
    if (failure == 1)
        source = frameSource(kMonitorA, {test::patternPicture(QSize(1920, 1000))});
    else if (failure == 2)
        source.reset();
    // In case 2 the optional is empty here, so the game gets no frame source at all.
    installGame(harness, source);
    if (failure == 3)
        harness.desktop->update([](os::FakeDesktopState& state) { state.windowCapture = false; });
    harness.capture(gameRequest());

    if (failure == 0) {
        QTRY_VERIFY(pollTimer(harness).isActive());
        // The limit is passed only beyond 2500 ms: at 2499 the capture still waits, and two more
        // make 2501. The real 50 ms let the poll timer run at the earlier time first.
        harness.desktop->advanceClock(2499);
        QTest::qWait(50);
        QCOMPARE(harness.completed.size(), 0); // still waiting
        harness.desktop->advanceClock(2);
    } else if (failure == 4) {
        QTRY_VERIFY(pollTimer(harness).isActive());
        harness.desktop->update([](os::FakeDesktopState& state) { state.foreground = 0; });
    } else if (failure == 5) {
        QTRY_VERIFY(pollTimer(harness).isActive());
        // The handle and the foreground stay the same; a different DPI alone is enough for the
        // window to count as changed.
        harness.desktop->updateWindow(kGame, [](os::FakeWindow& w) { w.attributes.dpi = 120; });
    }
    QTRY_COMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    compareEnd(outcome, OutcomeStatus::Failed, OutcomeReason(reason), message);
    // A failed game capture hands out no picture, neither the wrongly sized frame of case 1 nor a
    // still of the screen, and leaves no overlay or poll timer behind.
    QVERIFY(outcome.image.isNull());
    QVERIFY(!harness.overlay.isActive());
    QVERIFY(!pollTimer(harness).isActive());
}

void CaptureServiceFramesTest::gameDisplayComingBack_data()
{
    QTest::addColumn<qint64>("awayMs");
    QTest::newRow("back after 1000 ms") << qint64(1000);
    QTest::newRow("away for 1500 ms") << qint64(1500);
}

void CaptureServiceFramesTest::gameDisplayComingBack()
{
    QFETCH(qint64, awayMs);
    CaptureServiceHarness harness;
    installGame(harness, frameSource(kMonitorA, {gameFrame()}));
    QVERIFY(harness.captureWithOverlay(gameRequest()));
    // The generation grows when the overlay is started again, which tells the reopened overlay
    // from the first one further down.
    const qint64 firstStart = harness.overlay.state().generation;

    // The game's display goes: the layout no longer pairs with the screens.
    const QList<os::FakeMonitor> before = harness.desktop->state().monitors;
    // Leaves only monitor B in the scripted layout while Qt still reports two screens.
    harness.desktop->setMonitors({before.at(1)});
    QScreen* screen = QGuiApplication::screens().at(0);
    // Qt's own screens do not change in this test, so the signal that makes the service look at
    // the layout again is emitted by hand.
    Q_EMIT screen->geometryChanged(screen->geometry().adjusted(0, 0, 1, 0));
    auto* layoutTimer = harness.service->findChild<QTimer*>(QStringLiteral("layoutTimer"));
    QTRY_VERIFY(layoutTimer->isActive());
    harness.desktop->advanceClock(awayMs);

    // The service gives the display less than 1500 ms to return: exactly 1500 already ends the
    // capture, while after 1000 it is still waiting.
    if (awayMs >= 1500) {
        QTRY_COMPARE(harness.completed.size(), 1);
        compareEnd(outcomeOf(harness.completed), OutcomeStatus::Failed, OutcomeReason::Invalidated,
                   kArrangementChanged);
        return;
    }
    // It comes back under another output name: its display device counts.
    QList<os::FakeMonitor> back = before;
    // Only the output name differs from before; the display device from installGame comes back
    // unchanged.
    back[0].monitor.deviceName = QStringLiteral("DISPLAY7");
    harness.desktop->setMonitors(back);
    QTRY_VERIFY(harness.overlay.state().generation > firstStart && harness.overlay.isActive());
    QVERIFY(!layoutTimer->isActive());
    QCOMPARE(harness.completed.size(), 0);
    QCOMPARE(harness.overlay.state().snapshotRect, kMonitorA);
    QVERIFY(sameRgb(harness.overlay.state().snapshotImage, gameFrame()));
    // The service has reopened the overlay by itself, so the test has to wait until the new
    // surfaces are exposed before it clicks on them.
    QTRY_VERIFY(harness.overlay.state().surfacesExposed);
    harness.pointer.click(QPointF(0, 540));
    QTest::keyClick(harness.surfaceAt(QPointF(0, 540)), Qt::Key_Return);
    QCOMPARE(harness.completed.size(), 1);
    QVERIFY(sameRgb(outcomeOf(harness.completed).image, gameFrame()));
}

void CaptureServiceFramesTest::pregrabbedForegroundWindowIsPickedIsolated()
{
    CaptureServiceHarness harness;
    const os::FakeWindow window = installPregrabbedWindow(harness);
    QVERIFY(harness.captureWithOverlay(CaptureMode::WindowOrRegion));
    // Exactly one stream by now, although the pointer has not hovered anything yet: the
    // pre-grab's.
    QCOMPARE(harness.desktop->callCount(FakeCall::OpenWindowStream), 1); // before the overlay

    harness.pointer.move(QPointF(500, 400));
    const CaptureSelectionState& state = harness.overlay.state();
    QVERIFY(state.liveWindowImages.contains(QStringLiteral("a1")));
    QVERIFY(!state.previewsLoading.contains(QStringLiteral("a1"))); // nothing to wait for
    harness.pointer.click(QPointF(500, 400));
    QVERIFY(harness.overlay.isSelectionPending());
    QTest::keyClick(harness.surfaceAt(QPointF(500, 400)), Qt::Key_Return);

    QTRY_COMPARE(harness.completed.size(), 1); // after the (empty) website answer
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    compareEnd(outcome, OutcomeStatus::Completed, OutcomeReason::None);
    QCOMPARE(outcome.image.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(outcome.image.size(), kFrameA.size());
    QCOMPARE(qAlpha(outcome.image.pixel(0, 0)), 0); // the rounded corners
    // (799, 599) is the last pixel of the 800x600 picture, so opposite corners are both checked.
    QCOMPARE(qAlpha(outcome.image.pixel(799, 599)), 0);
    QCOMPARE(outcome.image.pixel(400, 300), window.image.pixel(400, 300));
    // isolatedOf rounds the corners by 8 pixels, so x 8 is where the top row leaves the corner and
    // must show the window's own pixel unchanged.
    QCOMPARE(outcome.image.pixel(8, 0), window.image.pixel(8, 0));
}

void CaptureServiceFramesTest::pregrabWaitsAtMost2500ms()
{
    CaptureServiceHarness harness;
    harness.desktop->setWindows({windowWithPicture(kWindowA, kFrameA, 1)});
    harness.desktop->update([](os::FakeDesktopState& state) { state.foreground = kWindowA; });
    setFrameSource(*harness.desktop, kWindowA, frameSource(kFrameA)); // never a frame
    harness.capture(CaptureMode::WindowOrRegion);
    QTRY_VERIFY(pollTimer(harness).isActive());
    // Exactly 2500 ms still counts as waiting; the one millisecond added below ends it.
    harness.desktop->advanceClock(2500);
    QTest::qWait(50);
    QVERIFY(!harness.overlay.isActive());

    harness.desktop->advanceClock(1);
    // Unlike a missing game still, a missing pre-grab does not fail the capture: the overlay opens
    // without the isolated frame.
    QTRY_VERIFY(harness.overlay.isActive());
    QVERIFY(!pollTimer(harness).isActive());
    harness.pointer.move(QPointF(500, 400));
    QVERIFY(harness.overlay.state().liveWindowImages.isEmpty()); // the still alone
}

void CaptureServiceFramesTest::partlyCoveredWindowKeepsItsStillUntilTheFrameAgrees_data()
{
    QTest::addColumn<QRect>("cover");
    QTest::addColumn<bool>("isolated");
    // kFrameA reaches from (100, 100) to (899, 699). The first cover, up to (599, 449), lies
    // wholly inside it and leaves all four corners visible; the second starts at (850, 650) and
    // hides the bottom right corner, and then no isolated picture is taken.
    QTest::newRow("covered in the middle") << QRect(400, 300, 200, 150) << true;
    QTest::newRow("covered over a corner") << QRect(850, 650, 200, 200) << false;
}

void CaptureServiceFramesTest::partlyCoveredWindowKeepsItsStillUntilTheFrameAgrees()
{
    QFETCH(QRect, cover);
    QFETCH(bool, isolated);
    CaptureServiceHarness harness;
    const os::FakeWindow window = windowWithPicture(kWindowA, kFrameA, 1);
    // The covering window comes first in the list, which puts it in front of "a1".
    harness.desktop->setWindows({test::fakeWindow(0xc3, cover, Qt::magenta), window});
    serveFrames(*harness.desktop, {window});
    QVERIFY(harness.captureWithOverlay(CaptureMode::WindowOrRegion));

    // Inside "a1" but outside both covers, so "a1" is the window hovered.
    harness.pointer.move(QPointF(150, 150));
    const CaptureSelectionState& state = harness.overlay.state();
    const QString id = QStringLiteral("a1");
    QCOMPARE(state.previewWindowId, id);
    // A point 10 pixels into the cover, relative to the window: (310, 210) for the first row and
    // (760, 560) for the second, both within its 800x600 picture.
    const QPoint coverInside = cover.topLeft() + QPoint(10, 10) - kFrameA.topLeft();
    QCOMPARE(state.previewImage.pixel(coverInside), QColor(Qt::magenta).rgb()); // the still, as covered
    QVERIFY(state.previewsLoading.contains(id));
    QVERIFY(state.liveWindowImages.isEmpty());

    // Waits for the poll timer to stop, not for a live image, as the second row never gets one.
    // Once it has stopped the service has decided, so the missing image is a result and not just
    // an early look.
    QTRY_VERIFY(hoverAnswered(harness) && !pollTimer(harness).isActive());
    QVERIFY(!state.previewsLoading.contains(id));
    QCOMPARE(state.liveWindowImages.contains(id), isolated);
    if (!isolated)
        return;
    // The screen's pixels, the covering window too, with transparent corners.
    const QImage live = state.liveWindowImages.value(id).image;
    QCOMPARE(qAlpha(live.pixel(0, 0)), 0);
    QCOMPARE(live.pixel(coverInside), QColor(Qt::magenta).rgb());
    QCOMPARE(live.pixel(50, 50), window.image.pixel(50, 50));
    // The picture handed out for the whole window is the same one the preview shows.
    QCOMPARE(harness.overlay.fullWindowImage(id), live);
}

void CaptureServiceFramesTest::hoveringAnotherWindowMovesThePreview()
{
    CaptureServiceHarness harness;
    const os::FakeWindow a = windowWithPicture(kWindowA, kFrameA, 1);
    const os::FakeWindow b = windowWithPicture(kWindowB, kFrameB, 2);
    harness.desktop->setWindows({a, b});
    // With a million reads outstanding, the preview of "a1" is still loading when the pointer
    // moves on.
    serveFrames(*harness.desktop, {a}, 1000000); // a copy that never arrives
    QVERIFY(harness.captureWithOverlay(CaptureMode::WindowOrRegion));
    harness.pointer.move(QPointF(500, 400));
    QTRY_VERIFY(hoverAnswered(harness)); // which starts the preview afresh
    const CaptureSelectionState& state = harness.overlay.state();
    QCOMPARE(state.previewsLoading, QSet<QString>{QStringLiteral("a1")});
    QVERIFY(pollTimer(harness).isActive());

    // Set up before the pointer moves, because the stream for "b2" is opened during the move
    // itself and the hook must already know its frame.
    serveFrames(*harness.desktop, {b});
    const int opened = harness.desktop->callCount(FakeCall::OpenWindowStream);
    harness.pointer.move(QPointF(2540, 400));
    QCOMPARE(harness.desktop->callCount(FakeCall::OpenWindowStream), opened + 1);
    // Compared as a whole set: "a1" must have left it, not merely been joined by "b2".
    QCOMPARE(state.previewsLoading, QSet<QString>{QStringLiteral("b2")});
    QTRY_VERIFY(state.liveWindowImages.contains(QStringLiteral("b2")));
}

void CaptureServiceFramesTest::dragOrPendingSelectionStopsThePreview_data()
{
    QTest::addColumn<bool>("drag");
    QTest::newRow("drag") << true;
    QTest::newRow("pending selection") << false;
}

void CaptureServiceFramesTest::dragOrPendingSelectionStopsThePreview()
{
    QFETCH(bool, drag);
    CaptureServiceHarness harness;
    installPregrabbedWindow(harness); // whose previews then wait for good
    QVERIFY(harness.captureWithOverlay(CaptureMode::WindowOrRegion));
    harness.pointer.move(QPointF(500, 400));
    // The pre-grab used up the only frame, so the preview's stream finds none and polling goes on;
    // without this the later checks for a stopped timer would prove nothing.
    QVERIFY(pollTimer(harness).isActive());

    if (drag) {
        // Press and move without a release keep the region drag under way for the rest of the
        // test.
        harness.pointer.press(QPointF(500, 400));
        harness.pointer.move(QPointF(600, 500));
        QVERIFY(harness.overlay.state().regionDragging);
    } else {
        harness.pointer.click(QPointF(500, 400));
        QVERIFY(harness.overlay.isSelectionPending());
    }
    QVERIFY(!pollTimer(harness).isActive());
    // The hovered window's answer, arriving now, starts no preview again.
    QTRY_VERIFY(hoverAnswered(harness));
    // Gives a preview wrongly started by the answer time to show up as a running timer.
    QTest::qWait(20);
    QVERIFY(!pollTimer(harness).isActive());
}

void CaptureServiceFramesTest::livePreviewWaitsAtMost2500ms()
{
    CaptureServiceHarness harness;
    // The foreground is left unset, unlike in pregrabWaitsAtMost2500ms, so the wait measured here
    // is the preview's and not the pre-grab's.
    harness.desktop->setWindows({windowWithPicture(kWindowA, kFrameA, 1)});
    setFrameSource(*harness.desktop, kWindowA, frameSource(kFrameA)); // never a frame
    QVERIFY(harness.captureWithOverlay(CaptureMode::WindowOrRegion));
    harness.pointer.move(QPointF(500, 400));
    // The answer starts the preview afresh, so it has to be in before the clock moves; otherwise
    // the 2500 ms would count from a later start.
    QTRY_VERIFY(hoverAnswered(harness));
    QVERIFY(harness.overlay.state().previewsLoading.contains(QStringLiteral("a1")));

    harness.desktop->advanceClock(2500);
    QTest::qWait(50);
    QVERIFY(pollTimer(harness).isActive());
    harness.desktop->advanceClock(1);
    QTRY_VERIFY(!pollTimer(harness).isActive());
    QVERIFY(harness.overlay.state().previewsLoading.isEmpty()); // the still stays, nothing pending
    // Giving up on the live frame does not end the hover: "a1" remains the previewed window.
    QCOMPARE(harness.overlay.state().previewWindowId, QStringLiteral("a1"));
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(CaptureServiceFramesTest, orvanthelix::test::kTwoScreens)
#include "tst_capture_service_frames.moc"
