// The element regions, web pages and websites the capture service learns
// from the accessibility worker (a scripted stand-in beside this test): which
// regions the overlay offers, what each request asks, and selections that
// wait for their website.

#include "support/TestMain.h"

#include "AccessibilityWorkerScript.h"
#include "CaptureServiceFixture.h"
#include "WindowPictures.h"
#include "support/ScriptedVideoRecorder.h"

#include "platform/windows/probe/WindowIdentity.h"
#include "video/recording/VideoCapturePanel.h"

#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

using namespace orvanthelix;
using test::CaptureServiceHarness;
using test::compareEnd;
using test::outcomeOf;

namespace {

const QString kWindowGone = QStringLiteral("Das ausgewählte Fenster ist nicht mehr verfügbar.");

// "a1", a browser on A at 100 %, with "c3" over its lower right part.
const QRect kBrowserFrame(100, 100, 800, 600);
// Covers x 600 to 899 and y 400 to 649, so it hides part of the browser, whose right edge is also
// at 899. The half-covered element and the picture in browserStill() both depend on these numbers.
const QRect kCoverFrame(600, 400, 300, 250);
constexpr quint64 kBrowser = 0xa1;
constexpr quint64 kCover = 0xc3;

// What the worker knows of the browser: an element with one pixel that the
// isolated frame shows otherwise, one half under "c3", one in the open, and
// the web page.
const AccessibleRegion kOnePixelOff{QStringLiteral("a1:1001:7:96:1"), QRect(150, 200, 100, 50), 0};
// Reaches from x 550 to 649 while "c3" starts at 600, so exactly 50 of its 100 columns are hidden
// on the frozen desktop. Its rows, 450 to 509, all lie within those of "c3".
const AccessibleRegion kHalfCovered{QStringLiteral("a1:1001:7:96:2"), QRect(550, 450, 100, 60), 0};
const AccessibleRegion kUncovered{QStringLiteral("a1:1001:7:96:3"), QRect(300, 300, 120, 80), 0};
// As wide as the browser's client area and ending at the same lower edge. It runs under "c3" and
// contains the pixel that differs, yet the tests expect it to be offered: it is not held to the
// comparison that drops the two elements above.
const AccessibleRegion kWebPage{QStringLiteral("a1:1001:7:96:web:4"), QRect(101, 200, 798, 499), 1};
const QRect kViewport(101, 200, 798, 499);

QImage browserPicture()
{
    return test::patternPicture(kBrowserFrame.size());
}

// The browser's isolated frame: its picture with rounded corners, and the
// one pixel that differs.
QImage browserFrame()
{
    QImage frame = test::roundedIsolatedPicture(browserPicture(), 8);
    // Element bounds are desktop coordinates, while the picture starts at the window's corner:
    // (150, 200) less (100, 100) plus (10, 10) gives pixel (60, 110), inside the element and well
    // clear of the rounded corners.
    frame.setPixel(kOnePixelOff.bounds.topLeft() - kBrowserFrame.topLeft() + QPoint(10, 10), 0xff000000);
    return frame;
}

// The browser as the frozen desktop shows it, under "c3".
QImage browserStill()
{
    QImage still = browserPicture();
    QPainter painter(&still);
    // In the picture's own coordinates the cover is (500, 300, 300 x 250). The colour has to be
    // the one desktopWindows() gives "c3", or the comparisons with captured stills fail.
    painter.fillRect(kCoverFrame.translated(-kBrowserFrame.topLeft()), Qt::magenta);
    return still;
}

os::FakeWindow browserWindow()
{
    os::FakeWindow window = test::fakeWindow(kBrowser, kBrowserFrame);
    window.attributes.pid = 1001;
    // Gives the client area (101, 131, 798 x 568), so the web page starts 69 pixels below its top.
    // The outcome's application, "browser", is the last part of the executable path set below.
    window.attributes.client = kBrowserFrame.adjusted(1, 31, -1, -1);
    window.executable = QStringLiteral("/usr/bin/browser");
    window.image = browserPicture();
    return window;
}

WindowIdentity browserIdentity()
{
    const os::FakeWindow window = browserWindow();
    // The element ids above begin with the same handle, pid, 7 and 96. The tests compare this
    // value with the identity the service puts into its requests, so the numbers must agree with
    // what the fake desktop reports for the window.
    return {kBrowser, 1001, 7, 96, *window.attributes.frame, *window.attributes.client};
}

QList<os::FakeWindow> desktopWindows()
{
    os::FakeWindow cover = test::fakeWindow(kCover, kCoverFrame, Qt::magenta);
    cover.attributes.pid = 3003;
    // Topmost window first: swapping the two would put the browser above "c3" and uncover
    // kHalfCovered.
    return {cover, browserWindow()};
}

// The browser's isolated frames: every stream that opens finds its current
// picture.
void serveBrowserFrames(os::FakeDesktop& desktop)
{
    os::FakeFrameSource source;
    source.contentSize = kBrowserFrame.size();
    source.windowRect = kBrowserFrame;
    desktop.update([&](os::FakeDesktopState& state) { state.frameSources.insert(kBrowser, source); });
    // The frame is put in place anew on each opening, so a stream opened a second time also finds
    // one. The hook keeps a reference to the desktop, which therefore has to outlive it.
    desktop.setCallHook(os::FakeCall::OpenWindowStream, [&desktop](int) {
        desktop.update([](os::FakeDesktopState& state) { state.frameSources[kBrowser].frames = {{browserFrame(), 0}}; });
    });
}

// Everything the stand-in worker would answer for the browser.
AccessibleRegionSnapshot browserAnswer()
{
    AccessibleRegionSnapshot browser;
    // The service's own identity for the browser has to be repeated here. No answer is scripted
    // for "c3".
    browser.identity = browserIdentity();
    browser.regions = {kOnePixelOff, kHalfCovered, kUncovered, kWebPage};
    browser.website = QStringLiteral("example.org");
    browser.viewport = kViewport;
    return browser;
}

// The stand-in worker answering for the browser.
class WorkerScript : public test::WorkerScript {
public:
    // A delay keeps the answer back long enough for a test to select and confirm first. The tests
    // create the script before the harness, so it is there when the service starts and is
    // destroyed after it.
    explicit WorkerScript(int delayMs = 0)
        : test::WorkerScript({browserAnswer()}, delayMs)
    {
    }
};

QStringList offeredIds(const CaptureServiceHarness& harness, const QString& windowId)
{
    // Keeps the order in which the overlay holds the regions, so a comparison also checks their
    // sorting. A window without regions gives an empty list.
    QStringList ids;
    for (const ElementRegion& region : harness.overlay.state().elementRegions.value(windowId))
        ids.append(region.id);
    return ids;
}

// Hovers the browser in the open, away from its elements.
const QPointF kOnBrowser(200, 150);

// The desktop with the browser's isolated frames, a window-or-region
// capture over it and the pointer on the browser.
bool hoverBrowserWithItsFrames(CaptureServiceHarness& harness)
{
    // Windows and frames have to be in place before the capture starts, since that is when the
    // desktop is frozen. The result is returned rather than verified here, because a failed
    // QVERIFY in a helper would not stop the calling test.
    harness.desktop->setWindows(desktopWindows());
    serveBrowserFrames(*harness.desktop);
    if (!harness.captureWithOverlay(CaptureMode::WindowOrRegion))
        return false;
    harness.pointer.move(kOnBrowser);
    return true;
}

void confirm(const CaptureServiceHarness& harness, const QPointF& on)
{
    // The key press is delivered before this returns, so callers can check straight afterwards
    // whether the service answered at once or is still waiting.
    QTest::keyClick(harness.surfaceAt(on), Qt::Key_Return);
}

} // namespace

// Each test scripts the worker, sets the fake desktop, opens the overlay through the harness and
// then reads two sides: what the overlay state offers and what the worker was asked. Slots ending
// in _data only supply the rows for the test of the same name.
class CaptureServiceRegionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offersTheElementsTheFrozenPictureShows();
    void webPageOfTheWindowListShowsBeforeTheLiveFrame();
    void pickedElementIsItsPartOfTheStill_data();
    void pickedElementIsItsPartOfTheStill();
    void withoutWebsitesNoWebsiteIsAskedAndNothingWaits();
    void regionModeAsksNoElements();
    void ownWindowIsNeverAsked();
    void browserSelectionWaitsForItsWebsite_data();
    void browserSelectionWaitsForItsWebsite();
    void aVideoTakesTheWebsiteLearntWhileRecording();
};

void CaptureServiceRegionsTest::offersTheElementsTheFrozenPictureShows()
{
    WorkerScript worker;
    CaptureServiceHarness harness;
    QVERIFY(hoverBrowserWithItsFrames(harness));

    const QStringList expected{kUncovered.id, kWebPage.id}; // by area
    // The worker's answer and the isolated frame both arrive through the event loop, so the list
    // is polled. The smaller element, 120 x 80, comes before the page of 798 x 499.
    QTRY_COMPARE(offeredIds(harness, QStringLiteral("a1")), expected);
    const CaptureSelectionState& state = harness.overlay.state();
    // Relative to the window: (300, 300) less the frame's corner (100, 100).
    QCOMPARE(state.elementRegions.value(QStringLiteral("a1")).first().imageRect, QRect(200, 200, 120, 80));
    QCOMPARE(state.scrollViewport, QRectF(kViewport));
    QVERIFY(state.liveWindowImages.contains(QStringLiteral("a1")));

    // The window list asked for no elements, websites or viewports; the
    // hovered window for all three.
    const QList<AccessibilityWorkerRequest> requests = worker.requests();
    // Only a lower bound, as further requests may follow; the checks below rely on the order of
    // the first two.
    QVERIFY(requests.size() >= 2);
    // In z-order, without a foreground window to go first.
    QCOMPARE(requests.first().windows,
             (QList<WindowIdentity>{windows::windowIdentity(QStringLiteral("c3")), browserIdentity()}));
    QVERIFY(!requests.first().descendants && !requests.first().website && !requests.first().scroll);
    QCOMPARE(requests.at(1).windows, QList<WindowIdentity>{browserIdentity()});
    QVERIFY(requests.at(1).descendants && requests.at(1).website && requests.at(1).scroll);
}

void CaptureServiceRegionsTest::webPageOfTheWindowListShowsBeforeTheLiveFrame()
{
    WorkerScript worker;
    CaptureServiceHarness harness;
    harness.desktop->setWindows(desktopWindows());
    // A stream that never delivers a frame.
    os::FakeFrameSource silent;
    // Size and position are described but no frame is queued. Without a live picture to compare
    // with, the three plain elements have to stay out, while the page is offered all the same.
    silent.contentSize = kBrowserFrame.size();
    silent.windowRect = kBrowserFrame;
    harness.desktop->update([&](os::FakeDesktopState& state) { state.frameSources.insert(kBrowser, silent); });
    QVERIFY(harness.captureWithOverlay(CaptureMode::WindowOrRegion));
    harness.pointer.move(kOnBrowser);

    QTRY_COMPARE(offeredIds(harness, QStringLiteral("a1")), QStringList{kWebPage.id});
    QVERIFY(harness.overlay.state().liveWindowImages.isEmpty());
}

void CaptureServiceRegionsTest::pickedElementIsItsPartOfTheStill_data()
{
    QTest::addColumn<QRect>("element");
    QTest::addColumn<bool>("picture");
    // Only the first element looks the same in the isolated frame and on the frozen desktop. The
    // other two differ by one pixel and by 50 covered columns, and both must be refused.
    QTest::newRow("found visible") << kUncovered.bounds << true;
    QTest::newRow("one pixel off") << kOnePixelOff.bounds << false;
    QTest::newRow("half covered") << kHalfCovered.bounds << false;
}

void CaptureServiceRegionsTest::pickedElementIsItsPartOfTheStill()
{
    QFETCH(QRect, element);
    QFETCH(bool, picture);
    WorkerScript worker;
    CaptureServiceHarness harness;
    QVERIFY(hoverBrowserWithItsFrames(harness));
    // Two offered regions show that the answer and the live frame have been taken in. Picking
    // earlier would test a service that has nothing to compare with yet.
    QTRY_COMPARE(offeredIds(harness, QStringLiteral("a1")).size(), 2);

    // What the overlay reports for a picked element (A is at 100 %).
    Q_EMIT harness.overlay.selectedWindowRegion(QStringLiteral("a1"), QRectF(element), CaptureDestination::Editor);
    QCOMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    if (!picture) {
        compareEnd(outcome, OutcomeStatus::Failed, OutcomeReason::Invalidated, kWindowGone);
        return;
    }
    compareEnd(outcome, OutcomeStatus::Completed, OutcomeReason::None);
    // For the uncovered element this cuts (200, 200, 120 x 80) out of the browser's picture. The
    // website is known from the hover, so the outcome is there without waiting.
    QCOMPARE(outcome.image, browserPicture().copy(element.translated(-kBrowserFrame.topLeft())));
    QCOMPARE(outcome.website, QStringLiteral("example.org"));
    QCOMPARE(outcome.application, QStringLiteral("browser"));
}

void CaptureServiceRegionsTest::withoutWebsitesNoWebsiteIsAskedAndNothingWaits()
{
    WorkerScript worker(300); // still busy with the hover when the selection comes
    CaptureServiceHarness harness;
    harness.desktop->setWindows(desktopWindows());
    CaptureRequest request = CaptureServiceHarness::request(CaptureMode::WindowOrRegion);
    request.detectWebsite = false;
    QVERIFY(harness.captureWithOverlay(request));
    harness.pointer.move(kOnBrowser);
    QTRY_COMPARE(worker.windowRequests().size(), 1); // the hover's
    QVERIFY(!worker.windowRequests().first().website);

    harness.pointer.click(kOnBrowser); // no isolated frame to wait for
    QVERIFY(harness.overlay.isSelectionPending());
    confirm(harness, kOnBrowser);
    QCOMPARE(harness.completed.size(), 1); // at once, answered or not
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    compareEnd(outcome, OutcomeStatus::Completed, OutcomeReason::None);
    // Without a frame source the still comes from the frozen desktop, so "c3" is part of the
    // picture.
    QCOMPARE(outcome.image, browserStill());
    QVERIFY(outcome.website.isEmpty());
}

void CaptureServiceRegionsTest::regionModeAsksNoElements()
{
    WorkerScript worker(200);
    CaptureServiceHarness harness;
    harness.desktop->setWindows(desktopWindows());
    QVERIFY(harness.captureWithOverlay(CaptureMode::Region));
    // Ends at x 400 and y 300, left of and above "c3", so the region lies wholly in the browser
    // and is credited to it. The 200 ms delay makes the wait after confirming visible.
    harness.pointer.drag(QPointF(150, 150), QPointF(400, 300));
    confirm(harness, QPointF(150, 150));
    QCOMPARE(harness.completed.size(), 0); // waits for the website

    QTRY_COMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    compareEnd(outcome, OutcomeStatus::Completed, OutcomeReason::None);
    QCOMPARE(outcome.website, QStringLiteral("example.org"));
    QCOMPARE(outcome.application, QStringLiteral("browser"));
    const QList<AccessibilityWorkerRequest> asked = worker.windowRequests();
    // Without this check the loop below would pass even if no window had been asked about.
    QVERIFY(!asked.isEmpty());
    for (const AccessibilityWorkerRequest& request : asked) {
        QVERIFY(!request.descendants);
        QVERIFY(request.website && request.scroll);
    }
}

void CaptureServiceRegionsTest::ownWindowIsNeverAsked()
{
    WorkerScript worker;
    CaptureServiceHarness harness;
    harness.desktop->setWindows(desktopWindows());
    const std::unique_ptr<QMainWindow> editor = test::showOwnEditorWindow(*harness.desktop, QRect(1000, 600, 400, 300));
    const quint64 own = editor->internalWinId();
    QVERIFY(harness.captureWithOverlay(CaptureMode::WindowOrRegion));
    // The middle of the editor, (1000 + 200, 600 + 150). The hover itself is noticed, as the next
    // check shows; only the request must be missing.
    harness.pointer.move(QPointF(1200, 750));
    QCOMPARE(harness.overlay.state().hoveredWindowId, windowIdText(own));
    // A request that must not come cannot be waited for, so the event loop gets some time in which
    // it could have been sent.
    QTest::qWait(100);

    const QList<AccessibilityWorkerRequest> requests = worker.requests();
    QCOMPARE(requests.size(), 1); // the window list alone
    for (const WindowIdentity& window : requests.first().windows)
        QVERIFY(window.handle != own);
}

void CaptureServiceRegionsTest::browserSelectionWaitsForItsWebsite_data()
{
    QTest::addColumn<bool>("moveFirst");
    QTest::newRow("unchanged") << false;
    QTest::newRow("moved before the answer") << true;
}

void CaptureServiceRegionsTest::browserSelectionWaitsForItsWebsite()
{
    QFETCH(bool, moveFirst);
    WorkerScript worker(300);
    CaptureServiceHarness harness;
    harness.desktop->setWindows(desktopWindows());
    QVERIFY(harness.captureWithOverlay(CaptureMode::WindowOrRegion));
    harness.pointer.click(kOnBrowser);
    confirm(harness, kOnBrowser);
    QCOMPARE(harness.completed.size(), 0);
    if (moveFirst) {
        // Frame and client move together by one pixel while the answer is still outstanding. The
        // window was unchanged when it was confirmed, so only another check at the end of the wait
        // can find this.
        harness.desktop->updateWindow(kBrowser, [](os::FakeWindow& w) {
            w.attributes.frame->translate(0, 1);
            w.attributes.client->translate(0, 1);
        });
    }

    QTRY_COMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    if (moveFirst) {
        compareEnd(outcome, OutcomeStatus::Failed, OutcomeReason::Invalidated, kWindowGone);
        QVERIFY(outcome.image.isNull());
        return;
    }
    compareEnd(outcome, OutcomeStatus::Completed, OutcomeReason::None);
    QCOMPARE(outcome.image, browserStill());
    QCOMPARE(outcome.website, QStringLiteral("example.org"));
}

void CaptureServiceRegionsTest::aVideoTakesTheWebsiteLearntWhileRecording()
{
    QTemporaryDir folder;
    test::FixtureVideoSpec spec;
    spec.seconds = 1;
    spec.size = QSize(160, 120);
    const QString video = test::makeFixtureVideo(folder.filePath(QStringLiteral("part.mp4")), spec);
    QVERIFY(!video.isEmpty());
    test::FixtureCursorData cursor;
    cursor.sourceSize = spec.size;
    cursor.durationMs = 1000;
    // The harness takes ownership below. The raw pointer is kept to release the recording later
    // and is valid only as long as the service lives.
    auto* recorder = new test::ScriptedVideoRecorder(video, cursor);
    // The finished take is held back until deliver(), which leaves room to see the website arrive
    // before the capture completes.
    recorder->setHoldCompletions(true);

    WorkerScript worker(300);
    CaptureServiceHarness harness{std::unique_ptr<VideoRecordingService>(recorder)};
    auto& panel = *harness.service->findChild<VideoCapturePanel*>();
    panel.setTrayAvailability([] { return false; });
    // Removes the real waiting time before the countdown; the countdown itself runs on the fake
    // desktop's clock.
    panel.findChild<QTimer*>(QStringLiteral("videoCountdownStartDelay"))->setInterval(0);
    harness.desktop->setWindows(desktopWindows());
    QVERIFY(harness.captureWithOverlay(CaptureMode::Region));
    harness.pointer.drag(QPointF(150, 150), QPointF(450, 350));
    harness.surfaceAt(QPointF(150, 150))->findChild<QPushButton*>(QStringLiteral("selectionVideo"))->click();
    QCOMPARE(panel.phase(), VideoCapturePanel::Options);
    QCOMPARE(harness.resolved.size(), 0); // asked with the region, answered later

    panel.confirmOptions();
    QTRY_COMPARE(panel.phase(), VideoCapturePanel::Countdown);
    harness.desktop->advanceClock(3000);
    // The clock has jumped 3000 ms, but the panel only notices on its next tick. Invoking the
    // signal by name triggers that tick at once.
    QMetaObject::invokeMethod(panel.findChild<QTimer*>(QStringLiteral("videoControlTimer")), "timeout");
    QTRY_COMPARE(panel.phase(), VideoCapturePanel::Recording);
    panel.requestStop();
    QTRY_COMPARE(harness.resolved.size(), 1); // by now, while the take is being finished
    // The website asked for with the region serves the whole recording; stopping sends no second
    // request.
    QCOMPARE(worker.windowRequests().size(), 1);
    recorder->deliver();
    QTRY_COMPARE(harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.completed);
    compareEnd(outcome, OutcomeStatus::Completed, OutcomeReason::None);
    QCOMPARE(outcome.application, QStringLiteral("browser"));
    QCOMPARE(outcome.website, QStringLiteral("example.org"));
    // Removing returns false for a missing file, so this also proves that the video exists. The
    // cursor file beside it is cleaned up without a check.
    QVERIFY(QFile::remove(outcome.videoPath));
    QFile::remove(outcome.videoPath + QStringLiteral(".cursor.json"));
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(CaptureServiceRegionsTest, orvanthelix::test::kTwoScreens)
#include "tst_capture_service_regions.moc"
