/*
 * Runs windows::scrollWindow() from start to end on a fake desktop and checks outcome, message,
 * picture and the offset at which the page is left. init() installs a new desktop, a test
 * describes one window, and capture() places it there, runs the capture and collects the status
 * texts. The desktop's call counters tell which way was taken: SetScrollValue belongs to driving a
 * scroll bar, ScrollToPoint to driving a Firefox page directly. Tests read the page back from the
 * desktop after the run.
 */
#include "support/TestMain.h"

#include "ScrollPageGenerator.h"
#include "ScrollWindowFixture.h"
#include "platform/windows/AutomaticScrollCapture.h"

#include <QCoreApplication>

using namespace orvanthelix;
using os::FakeCall;
using test::kPageViewport;
using test::kScrollWindow;

Q_DECLARE_METATYPE(orvanthelix::os::FakeWindow)

namespace {

// These texts are compared for equality, so they must match what the capture reports character for
// character.
const QString kUnsupported = QStringLiteral("Kein eindeutiger zugänglicher Scrollbereich verfügbar.");
const QString kLoopDefault
    = QStringLiteral("Scrollaufnahme wegen geändertem, verdecktem oder instabilem Inhalt abgebrochen.");
const QString kIncomplete
    = QStringLiteral("Unvollständige Scrollaufnahme: Der bereits aufgenommene Bereich wurde übernommen. %1");
// Also serves as a trigger: partialFirefoxCaptureKeepsTheNote() slows the clock down from this
// status text on.
const QString kTopAnchorTaken = QStringLiteral("Oberer Bildanker aufgenommen. Unterer Bildanker wird vorbereitet …");
// Not 0, so a page put back where it was can be told from one left at the top.
constexpr int kStartOffset = 137;

QString restoreNote(int pixels)
{
    return QStringLiteral("Firefox stellt die vorherige Scrollposition gerundet wieder her; eine Abweichung von bis "
                          "zu %1 Bildpunkten ist möglich.")
        .arg(pixels);
}

// A generated page of text lines and pictures, as wide as the viewport.
QImage generatedPage(int height)
{
    test::ScrollPageOptions options;
    options.frameSize = kPageViewport.size();
    options.contentHeight = height;
    // The captured pictures are converted to the same format before they are compared, since
    // images of different formats are unequal.
    return test::makeScrollPage(options).expected.convertToFormat(QImage::Format_RGB32);
}

struct Capture {
    CaptureOutcome outcome;
    QStringList statusTexts;
};

} // namespace

class ScrollWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void refusals_data();
    void refusals();
    void firefoxTakesAnySizeOfRegion();
    void firefoxWithAScrollBarIsDrivenThroughIt();
    void capturesThePage_data();
    void capturesThePage();
    void firefoxNote_data();
    void firefoxNote();
    void partialFirefoxCaptureKeepsTheNote();

private:
    Capture capture(const os::FakeWindow& window, const QRect& region = QRect());
    int pageOffset() const { return m_desktop->window(kScrollWindow)->scrollPage->offset; }

    std::shared_ptr<os::FakeDesktop> m_desktop;
    std::function<void(const QString&)> m_onStatus;
};

// Qt Test calls this before each test and each row of a table, so the call counters start afresh
// every time.
void ScrollWindowTest::init()
{
    m_desktop = test::installFakeDesktop();
    m_desktop->update([](os::FakeDesktopState& state) {
        state.monitors = {test::fakeMonitor(1, QStringLiteral("M"), QStringLiteral("A"), QRect(0, 0, 1920, 1080))};
        state.windowCapture = false; // pictures from the screen
    });
    // A callback set by a test captures that test's local variables by reference and must not
    // outlive it.
    m_onStatus = nullptr;
}

Capture ScrollWindowTest::capture(const os::FakeWindow& window, const QRect& region)
{
    m_desktop->setWindows({window});
    Capture result;
    // Stays false throughout: the tests here do not cancel a run.
    std::atomic<bool> cancel{false};
    result.outcome = windows::scrollWindow(windowIdText(window.attributes.handle), region, cancel, {},
                                           [&](const QString& text) {
        // The text is stored before the hook runs, so a test's reaction to it cannot change what
        // was recorded.
        result.statusTexts.append(text);
        if (m_onStatus)
            m_onStatus(text);
    });
    return result;
}

void ScrollWindowTest::refusals_data()
{
    QTest::addColumn<os::FakeWindow>("window");
    QTest::addColumn<QRect>("region");

    const QImage page = test::pageImage(1200);
    const QPoint inside = kPageViewport.topLeft() + QPoint(10, 10);
    // One side of 127 is enough for a refusal, whichever it is; the other side is at 128 in both
    // rows.
    QTest::newRow("128 x 127 in a scroll area") << test::pageWindow(page) << QRect(inside, QSize(128, 127));
    QTest::newRow("127 x 128 in a scroll area") << test::pageWindow(page) << QRect(inside, QSize(127, 128));
    // A single column beyond the viewport is refused rather than clipped.
    QTest::newRow("region beyond the scroll area")
        << test::pageWindow(page) << kPageViewport.adjusted(0, 0, 1, 0);
    // The panes stand side by side, columns 100 to 399 and 400 to 699. Each would do alone, but
    // together neither is the obvious one.
    QTest::newRow("two areas")
        << test::scrollWindow({test::qtPane(QRect(100, 100, 300, 400)), test::qtPane(QRect(400, 100, 300, 400))})
        << QRect();
    QTest::newRow("no area") << test::scrollWindow({}) << QRect();
    os::FakeWindow own = test::pageWindow(page);
    // The window gets the process id of this test, which makes it the capturing program's own.
    own.attributes.pid = quint32(QCoreApplication::applicationPid());
    QTest::newRow("own window") << own << QRect();
    os::FakeWindow invisible = test::pageWindow(page);
    invisible.attributes.visible = false;
    QTest::newRow("invisible window") << invisible << QRect();
    QTest::newRow("Firefox without a page document") << test::scrollWindow({}, test::kFirefox) << QRect();
    os::FakeWindow twoContainers = test::geckoPageWindow(page);
    // The generated document gets a second Section next to its own, so the container of the page
    // is no longer unique.
    test::nodeAt(twoContainers, test::kGeckoDocumentPath)
        .children.push_back(test::accessibleNode(os::AccessibleRole::Section, QRect(100, 100, 584, 1000)));
    QTest::newRow("Firefox with two containers") << twoContainers << QRect();
    QTest::newRow("region beyond Firefox's page")
        << test::geckoPageWindow(page) << kPageViewport.translated(0, -1);
}

void ScrollWindowTest::refusals()
{
    QFETCH(os::FakeWindow, window);
    QFETCH(QRect, region);
    const Capture result = capture(window, region);
    QCOMPARE(result.outcome.status, int(OutcomeStatus::Failed));
    QCOMPARE(result.outcome.reason, int(OutcomeReason::Unsupported));
    QCOMPARE(result.outcome.message, kUnsupported);
    QVERIFY(result.outcome.image.isNull());
    // A refusal comes before any work: no status was reported, and neither way of scrolling was
    // used, so the user's page has not moved.
    QVERIFY(result.statusTexts.isEmpty());
    QCOMPARE(m_desktop->callCount(FakeCall::SetScrollValue), 0);
    QCOMPARE(m_desktop->callCount(FakeCall::ScrollToPoint), 0);
}

// Firefox's region is not held to the frame size here: the loop refuses a
// top anchor too small, and the page is back where it was.
void ScrollWindowTest::firefoxTakesAnySizeOfRegion()
{
    os::FakeWindow window = test::geckoPageWindow(test::pageImage(1200));
    window.scrollPage->offset = kStartOffset;
    // The same 128 x 127 that is refused as unsupported in a scroll area. Here the run starts and
    // ends as Invalidated, with the loop's message.
    const Capture result = capture(window, QRect(kPageViewport.topLeft() + QPoint(10, 10), QSize(128, 127)));
    QCOMPARE(result.outcome.status, int(OutcomeStatus::Failed));
    QCOMPARE(result.outcome.reason, int(OutcomeReason::Invalidated));
    QCOMPARE(result.outcome.message, kLoopDefault);
    QVERIFY(result.outcome.image.isNull());
    // Shows that the page really was moved, so the offset below is the result of scrolling back.
    QVERIFY(m_desktop->callCount(FakeCall::ScrollToPoint) > 0);
    QCOMPARE(pageOffset(), kStartOffset);
}

// A Firefox window that publishes a scroll bar for its content is driven
// through the bar: its page document is never examined (only the page
// source asks for an element's interfaces).
void ScrollWindowTest::firefoxWithAScrollBarIsDrivenThroughIt()
{
    const QImage page = generatedPage(1600);
    // Offers both ways at once: a pane with a scroll bar and a page document whose single Section
    // would do for the page source.
    os::FakeWindow window = test::scrollWindow(
        {test::pagePane(page.height()),
         test::geckoDocument({test::accessibleNode(os::AccessibleRole::Section, QRect(100, 100, 584, 1600))})},
        test::kFirefox);
    window.scrollPage = test::scrollPageOf(page);
    const Capture result = capture(window);
    QCOMPARE(result.outcome.status, int(OutcomeStatus::Completed));
    QCOMPARE(result.outcome.message, QString()); // no word on Firefox's rounding
    QCOMPARE(result.outcome.image.convertToFormat(QImage::Format_RGB32), page);
    QVERIFY(m_desktop->callCount(FakeCall::SetScrollValue) > 0);
    QCOMPARE(m_desktop->callCount(FakeCall::ScrollToPoint), 0);
    QCOMPARE(m_desktop->callCount(FakeCall::ReadAccessibleInterfaces), 0);
    // The window is looked up once for the whole run; trying one way after the other must not
    // search for it again.
    QCOMPARE(m_desktop->callCount(FakeCall::FindAccessibleWindow), 1);
}

void ScrollWindowTest::capturesThePage_data()
{
    QTest::addColumn<bool>("firefox");
    QTest::addColumn<int>("loadedHeight"); // 0: the whole page from the start
    QTest::addColumn<QString>("message");

    QTest::newRow("scroll bar") << false << 0 << QString();
    QTest::newRow("Firefox page") << true << 0 << restoreNote(2);
    // Starts with 1200 rows and gains the remaining 400 during the run.
    QTest::newRow("Firefox page that grows once") << true << 1200 << restoreNote(2);
}

void ScrollWindowTest::capturesThePage()
{
    QFETCH(bool, firefox);
    QFETCH(int, loadedHeight);
    QFETCH(QString, message);
    const QImage page = generatedPage(1600);
    os::FakeWindow window = firefox ? test::geckoPageWindow(page) : test::pageWindow(page);
    window.scrollPage->offset = kStartOffset;
    window.scrollPage->loadedHeight = loadedHeight;
    // 1600 - 1200 = 400, so a single growth completes the page. With a loadedHeight of 0 nothing
    // is added.
    window.scrollPage->growBy = loadedHeight > 0 ? page.height() - loadedHeight : 0;
    window.scrollPage->settleReads = 1;

    const Capture result = capture(window); // the whole viewport
    QCOMPARE(result.outcome.status, int(OutcomeStatus::Completed));
    QCOMPARE(result.outcome.reason, int(OutcomeReason::None));
    QCOMPARE(result.outcome.message, message);
    QVERIFY(result.outcome.capturedAt.isValid());
    // The run began at row 137, yet the picture holds the page from its first row to its last.
    QCOMPARE(result.outcome.image.convertToFormat(QImage::Format_RGB32), page);
    QCOMPARE(pageOffset(), kStartOffset);
    // Exactly the full height: the page grew once and not again.
    QCOMPARE(m_desktop->window(kScrollWindow)->scrollPage->height(), page.height());
}

// The rows fit two pixels for each started 96 dpi: 120 / 96 = 1.25 counts as 2 and gives 4, 240 /
// 96 = 2.5 counts as 3 and gives 6.
void ScrollWindowTest::firefoxNote_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::newRow("96 dpi") << 96 << 2;
    QTest::newRow("120 dpi") << 120 << 4;
    QTest::newRow("144 dpi") << 144 << 4;
    QTest::newRow("192 dpi") << 192 << 4;
    QTest::newRow("240 dpi") << 240 << 6;
}

void ScrollWindowTest::firefoxNote()
{
    QFETCH(int, dpi);
    QFETCH(int, pixels);
    os::FakeWindow window = test::geckoPageWindow(generatedPage(800));
    window.attributes.dpi = dpi;
    const Capture result = capture(window);
    QCOMPARE(result.outcome.status, int(OutcomeStatus::Completed));
    QCOMPARE(result.outcome.message, restoreNote(pixels));
}

// From the top anchor on, every picture takes half a minute: the run ends
// with what it has, and the way back still works.
void ScrollWindowTest::partialFirefoxCaptureKeepsTheNote()
{
    os::FakeWindow window = test::geckoPageWindow(generatedPage(1600));
    // Gives a note of 4 pixels instead of the 2 at 96 dpi, so the message below also shows that
    // the window's own dpi was used.
    window.attributes.dpi = 144;
    window.scrollPage->offset = kStartOffset;
    bool slow = false;
    // Once set, slow stays set: later status texts must not switch the delay off again.
    m_onStatus = [&](const QString& text) { slow = slow || text == kTopAnchorTaken; };
    // Only the fake clock moves on, by 30 seconds for each grab, so the test itself does not wait.
    m_desktop->setCallHook(FakeCall::GrabPhysicalRect, [&](int) {
        if (slow)
            m_desktop->advanceClock(30000);
    });
    const Capture result = capture(window);
    QCOMPARE(result.outcome.status, int(OutcomeStatus::Completed));
    // The reason for stopping is put into the note on the incomplete picture, and the word on
    // Firefox's rounding follows on a line of its own. The status is still Completed, since a
    // usable part was kept.
    QCOMPARE(result.outcome.message, kIncomplete.arg(kLoopDefault) + QLatin1Char('\n') + restoreNote(4));
    QVERIFY(!result.outcome.image.isNull());
    QCOMPARE(pageOffset(), kStartOffset);
}

ORVANTHELIX_TEST_MAIN(ScrollWindowTest)
#include "tst_scroll_window.moc"
