/*
 * Drives a scroll source against a scripted desktop and checks what it reports at each stage. A
 * fake page window is installed and probed first, and the source is built on that probe. scrollTo
 * sets the bar and polls it until its readings rest; position and measuredShift then tell where
 * the content went, and grab takes the pane's pixels from the screen. A grab needs a settled
 * scrollTo before it and gives no picture once the bar or the pane has changed since.
 */
#include "support/TestMain.h"

#include "ScrollWindowFixture.h"
#include "platform/windows/ScrollBarSource.h"
#include "platform/windows/probe/ScrollProbe.h"

using namespace orvanthelix;
using os::AccessibleScrollValue;
using os::FakeCall;
using test::kPageViewport;
using test::kScrollWindow;
using test::nodeAt;

// Lets a list of readings travel through a column of the settles table, which stores its cells by
// meta-type.
Q_DECLARE_METATYPE(QList<orvanthelix::os::AccessibleScrollValue>)

namespace {

constexpr int kPageHeight = 1200; // a range of 800 rows under the 400-row viewport

// The source whose waits move the scripted desktop's clock.
class ClockedSource final : public windows::Source {
public:
    ClockedSource(windows::ScrollProbe& probe, const QRect& region, os::FakeDesktop& desktop)
        : Source(probe, region)
        , m_desktop(desktop)
    {
    }

    // Records the wait and moves the fake clock in place of sleeping, so a move that polls 20
    // times at 100 ms costs no real time.
    void pause(int ms) override
    {
        pauses.append(ms);
        m_desktop.advanceClock(ms);
    }

    // One entry per wait, in call order; settles() takes its size as the number of polls.
    QList<int> pauses;

private:
    // Held by reference, so the desktop must outlive the source; the fixture's shared pointer
    // keeps it alive for the whole test.
    os::FakeDesktop& m_desktop;
};

// The page window's bar and pane (see test::pageWindow).
const QList<int> kPanePath{0};
// Child indexes from the window's root element: the pane, the pane's second child, and the bar
// inside that.
const QList<int> kBarPath{0, 1, 0};

} // namespace

class ScrollBarSourceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void grabBeforeAnyScrollIsNull();
    void scrollsGrabsAndMeasures();
    void settles_data();
    void settles();
    void grabRefusesChangedContent_data();
    void grabRefusesChangedContent();

private:
    windows::ScrollProbe probePage(const os::FakeWindow& window);

    std::shared_ptr<os::FakeDesktop> m_desktop;
};

// Qt Test calls this before each test function and each table row, so clock, counters and hooks
// start afresh.
void ScrollBarSourceTest::init()
{
    m_desktop = test::installFakeDesktop();
    m_desktop->update([](os::FakeDesktopState& state) {
        state.monitors = {test::fakeMonitor(1, QStringLiteral("M"), QStringLiteral("A"), QRect(0, 0, 1920, 1080))};
        state.windowCapture = false; // pictures from the screen
    });
}

windows::ScrollProbe ScrollBarSourceTest::probePage(const os::FakeWindow& window)
{
    m_desktop->setWindows({window});
    windows::ScrollProbe probe = windows::probeScrollWindow(windowIdText(kScrollWindow), false);
    // QVERIFY cannot be used here: it expands to a plain return, and this function returns a
    // probe.
    if (probe.viewport != kPageViewport)
        qFatal("the page window's probe found no area");
    // The probe itself made calls; clearing them lets the tests count what the source does alone.
    m_desktop->resetCallCounts();
    return probe;
}

void ScrollBarSourceTest::grabBeforeAnyScrollIsNull()
{
    windows::ScrollProbe probe = probePage(test::pageWindow(kPageHeight));
    ClockedSource source(probe, kPageViewport, *m_desktop);
    double percent = -1;
    double viewSize = -1;
    // The position can be read before any move: 400 of 1200 rows are visible, a view size of 33.3
    // %.
    QVERIFY(source.position(percent, viewSize));
    QCOMPARE(percent, 0.0);
    QCOMPARE(viewSize, 100.0 * 400 / kPageHeight);
    QVERIFY(source.grab().isNull());
    QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 0);
    QCOMPARE(source.measuredShift(), 0);
}

void ScrollBarSourceTest::scrollsGrabsAndMeasures()
{
    os::FakeWindow window = test::pageWindow(kPageHeight);
    window.scrollPage->settleReads = 3; // the program takes its time
    windows::ScrollProbe probe = probePage(window);
    ClockedSource source(probe, kPageViewport, *m_desktop);

    QVERIFY(source.scrollTo(25));
    // 25 % of the 800-row range is row 200.
    QCOMPARE(m_desktop->window(kScrollWindow)->scrollPage->offset, 200);
    QVERIFY(source.pauses.size() >= 2);
    // Compares with a list of the same length holding 100 throughout, so each wait must be 100 ms.
    QCOMPARE(source.pauses, QList<int>(source.pauses.size(), 100));
    QCOMPARE(m_desktop->state().clockNs / 1'000'000, qint64(100 * source.pauses.size()));

    double percent = -1;
    double viewSize = -1;
    QVERIFY(source.position(percent, viewSize));
    QCOMPARE(percent, 25.0);
    // The rows moved up 200 pixels: the labels tell it without a picture.
    QCOMPARE(source.measuredShift(), 200);
    QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 0);

    const QImage image = source.grab();
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(image, test::pageImage(kPageHeight).copy(0, 200, kPageViewport.width(), kPageViewport.height()));

    // A second move is measured from where the first one ended.
    QVERIFY(source.scrollTo(50));
    // From row 200 to row 400 is 200 again; measured from the start it would be 400.
    QCOMPARE(source.measuredShift(), 200);
    QVERIFY(source.scrollTo(0));
    QCOMPARE(source.measuredShift(), 0); // down is no move up
}

// The bar reads, after it was set, values of these ranges in turn (the last
// one ever after); the move to 50 % ends as expected after that many polls.
void ScrollBarSourceTest::settles_data()
{
    QTest::addColumn<bool>("browser");
    QTest::addColumn<double>("start");
    QTest::addColumn<QList<AccessibleScrollValue>>("readings");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<int>("polls");

    // With the default range of 0 to 800, the 50 % target lies at 400.
    const auto value = [](double current, double maximum = 800) { return AccessibleScrollValue{current, 0, maximum}; };
    // Two polls even when the first reading is right: it takes a second, equal one to show that
    // the bar is at rest.
    QTest::newRow("at the target") << false << 0.0 << QList{value(400)} << true << 2;
    QTest::newRow("browser 1 px short") << true << 0.0 << QList{value(399)} << true << 2;
    // A browser may rest 1 px from the target but not 3; the polling then runs to its limit of 20.
    QTest::newRow("browser 3 px short") << true << 0.0 << QList{value(397)} << false << 20;
    QTest::newRow("another program 1 px short, moved") << false << 0.0 << QList{value(399)} << true << 2;
    // The same 399 as in the row above, but the bar began there, so nothing shows that the program
    // reacted to the move.
    QTest::newRow("another program 1 px short, where it started") << false << 399.0 << QList{value(399)} << false << 20;
    // 300 of 800 and 600 of 1600 are both 37.5 %, yet a third poll is expected: a changed range
    // restarts the wait for two equal readings.
    QTest::newRow("page grows during the polls") << true << 0.0
                                                 << QList{value(300), value(600, 1600), value(600, 1600)} << true << 3;
    // Alternates between 390 and 400, so no two neighbouring readings agree; 25 entries outlast
    // the 20 polls, and the last one is never repeated.
    QList<AccessibleScrollValue> restless;
    for (int poll = 0; poll < 25; ++poll)
        restless.append(value(390 + poll % 2 * 10));
    QTest::newRow("never still") << false << 0.0 << restless << false << 20;
}

void ScrollBarSourceTest::settles()
{
    QFETCH(bool, browser);
    QFETCH(double, start);
    QFETCH(QList<AccessibleScrollValue>, readings);
    QFETCH(bool, settled);
    QFETCH(int, polls);
    os::FakeWindow window = test::scrollWindow({test::qtPane(test::kScrollClient)},
                                               browser ? QStringLiteral("/usr/lib/chromium/chromium")
                                                       : QStringLiteral("/usr/bin/editor"));
    nodeAt(window, kBarPath).value = AccessibleScrollValue{start, 0, 800};
    windows::ScrollProbe probe = probePage(window);
    QCOMPARE(probe.browser, browser);
    ClockedSource source(probe, kPageViewport, *m_desktop);

    // Negative until the bar is set, so the read that scrollTo makes beforehand still sees the
    // start value.
    int readsAfterSet = -1;
    // The hooks capture locals by reference and are valid only while this function runs; the next
    // init() installs a new desktop.
    m_desktop->setCallHook(FakeCall::SetScrollValue, [&](int) { readsAfterSet = 0; });
    m_desktop->setCallHook(FakeCall::ReadScrollValue, [&](int) {
        if (readsAfterSet < 0)
            return;
        // The index stops at the last entry, so a row with one reading shows it at every poll.
        const AccessibleScrollValue shown = readings.at(std::min<qsizetype>(readsAfterSet++, readings.size() - 1));
        m_desktop->updateWindow(kScrollWindow, [&](os::FakeWindow& changed) { nodeAt(changed, kBarPath).value = shown; });
    });
    QCOMPARE(source.scrollTo(50), settled);
    QCOMPARE(source.pauses.size(), polls);
    QCOMPARE(m_desktop->callCount(FakeCall::SetScrollValue), 1);
    QCOMPARE(m_desktop->callCount(FakeCall::ReadScrollValue), 1 + polls); // the start, then one per poll
    // Only a settled move can be photographed.
    QCOMPARE(source.grab().isNull(), !settled);
}

void ScrollBarSourceTest::grabRefusesChangedContent_data()
{
    QTest::addColumn<int>("change"); // 0: nothing, 1: value moved before, 2: value moved during, 3: pane moved
    QTest::newRow("unchanged") << 0;
    QTest::newRow("value moved after the scroll") << 1;
    QTest::newRow("value moved during the picture") << 2;
    QTest::newRow("pane moved") << 3;
}

void ScrollBarSourceTest::grabRefusesChangedContent()
{
    QFETCH(int, change);
    windows::ScrollProbe probe = probePage(test::pageWindow(kPageHeight));
    ClockedSource source(probe, kPageViewport, *m_desktop);
    QVERIFY(source.scrollTo(50));
    // Moves the page behind the source's back, as a user or the program itself would.
    const auto scrollPageTo = [&](int offset) {
        m_desktop->updateWindow(kScrollWindow, [&](os::FakeWindow& window) { window.scrollPage->offset = offset; });
    };
    // scrollTo(50) left the page at row 400; 10 rows further is no longer the content that was
    // asked for.
    if (change == 1)
        scrollPageTo(410);
    // The page moves inside the grab call, so a check made beforehand cannot notice it; the value
    // has to be compared again afterwards.
    if (change == 2)
        m_desktop->setCallHook(FakeCall::GrabPhysicalRect, [&](int) { scrollPageTo(390); });
    if (change == 3) {
        m_desktop->updateWindow(kScrollWindow,
                                [](os::FakeWindow& window) { nodeAt(window, kPanePath).extents->translate(0, 1); });
    }
    const QImage image = source.grab();
    QCOMPARE(image.isNull(), change != 0);
    // A change made before the grab is found without taking a picture; one made during it costs a
    // picture that is then thrown away.
    QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), change == 0 || change == 2 ? 1 : 0);
}

ORVANTHELIX_TEST_MAIN(ScrollBarSourceTest)
#include "tst_scroll_bar_source.moc"
