/*
 * Checks the ways to get a picture of a window's region: a single grab by window id, a screen grab
 * that refuses covered regions, and a reusable grabber. The grabber reads a window stream if the
 * desktop offers window capture and otherwise takes the screen grab with its corners checked.
 * Pictures from the screen are refused when another window lies over the region, while the stream
 * shows the window's own pixels. Colours tell the sources apart, and call counts tell which way
 * was taken.
 */
#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "capture/identity/WindowIdentity.h"
#include "platform/windows/ScrollRaster.h"

#include <QCoreApplication>
#include <QPainter>

using namespace orvanthelix;
using os::FakeCall;

Q_DECLARE_METATYPE(QList<orvanthelix::os::FakeWindow>)

namespace {

constexpr quint64 kTarget = 0x100;
const QRect kTargetFrame(100, 100, 600, 500);
const QRect kRegion(200, 200, 300, 300);
// A region whose lower-right corner lies on the window right of the target.
const QRect kRegionOverTheEdge(560, 450, 150, 150);

// Red, unlike the green that the tests expect from the target, so a picture of the wrong window
// would fail the comparison.
os::FakeWindow other(quint64 handle, const QRect& frame)
{
    return test::fakeWindow(handle, frame, Qt::red);
}

// RGB32 is the format the grabs return; images of different formats would not compare equal.
QImage filled(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

class ScrollRasterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void windowRasterRefusesUnusableRequests_data();
    void windowRasterRefusesUnusableRequests();
    void coveredRegionsGiveNoPicture_data();
    void coveredRegionsGiveNoPicture();
    void samplePoints();
    void grabberWithoutWindowCaptureChecksTheCorners();
    void grabberStartsTheStreamOnce();
    void grabberGivesUpAfterFiveSecondsWithoutFrame();
    void grabberThatCannotStartNeverRetries();

private:
    windows::RasterGrabber grabber(const QRect& region);

    std::shared_ptr<os::FakeDesktop> m_desktop;
    // The waits the grabber asked for, in order. The test object lives through all tests, so
    // init() has to empty the list.
    QList<int> m_sleeps;
};

void ScrollRasterTest::init()
{
    m_desktop = test::installFakeDesktop();
    m_desktop->update([](os::FakeDesktopState& state) {
        state.monitors = {test::fakeMonitor(1, QStringLiteral("M"), QStringLiteral("A"), QRect(0, 0, 1920, 1080))};
        // Listed from top to bottom. The second window touches the target's right edge at column
        // 700 without covering it.
        state.windows = {test::fakeWindow(kTarget, kTargetFrame), other(0x200, QRect(700, 100, 300, 500))};
        // The default here is the screen grab; the stream tests switch capture on themselves.
        state.windowCapture = false;
    });
    m_sleeps.clear();
}

// The grabber waits through this callback. It has to move the fake clock, or a grabber without
// frames would never reach its time limit.
windows::RasterGrabber ScrollRasterTest::grabber(const QRect& region)
{
    return windows::RasterGrabber(kTarget, region, [this](int ms) {
        m_sleeps.append(ms);
        m_desktop->advanceClock(ms);
    });
}

void ScrollRasterTest::windowRasterRefusesUnusableRequests_data()
{
    QTest::addColumn<QString>("windowId");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("picture");

    const QString target = windowIdText(kTarget);
    // 128 is the smallest side accepted; the next two rows fall one short in each direction.
    QTest::newRow("128 x 128") << target << QRect(200, 200, 128, 128) << true;
    QTest::newRow("127 rows") << target << QRect(200, 200, 300, 127) << false;
    QTest::newRow("127 columns") << target << QRect(200, 200, 127, 300) << false;
    // 8193 times 8193 is 67,125,249 pixels, too many even though the region is otherwise well
    // formed.
    QTest::newRow("over the pixel limit") << target << QRect(0, 0, 8193, 8193) << false;
    QTest::newRow("id not hexadecimal") << QStringLiteral("x100") << kRegion << false;
    QTest::newRow("id 0") << QStringLiteral("0") << kRegion << false;
}

void ScrollRasterTest::windowRasterRefusesUnusableRequests()
{
    QFETCH(QString, windowId);
    QFETCH(QRect, region);
    QFETCH(bool, picture);
    const QImage image = windows::grabWindowRaster(windowId, region);
    QCOMPARE(!image.isNull(), picture);
    if (picture)
        QCOMPARE(image, filled(region.size(), Qt::green));
    // Refused before the desktop is asked anything.
    QCOMPARE(m_desktop->callCount(FakeCall::TopLevelWindows), picture ? 1 : 0);
}

void ScrollRasterTest::coveredRegionsGiveNoPicture_data()
{
    QTest::addColumn<QList<os::FakeWindow>>("above"); // windows above the target, top first
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("checkCorners");
    QTest::addColumn<bool>("picture");

    const QList<os::FakeWindow> none;
    QTest::newRow("nothing above") << none << kRegion << true << true;
    // Its corner touches the region's last pixel; every sample point is free.
    QTest::newRow("small window touching the region")
        << QList{other(0x300, QRect(kRegion.bottomRight(), QSize(10, 10)))} << kRegion << true << false;
    // right() is the last column inside, 499, so this window starts at 500 and shares no pixel
    // with the region.
    QTest::newRow("window next to the region") << QList{other(0x300, QRect(kRegion.right() + 1, 200, 10, 10))}
                                               << kRegion << true << true;
    // Puts a window over the whole region and changes one attribute, which decides whether it
    // counts as covering.
    const auto hidden = [](void (*hide)(os::WindowAttributes&)) {
        os::FakeWindow window = other(0x300, kRegion);
        hide(window.attributes);
        return QList{window};
    };
    QTest::newRow("minimised window over it")
        << hidden([](os::WindowAttributes& a) { a.minimised = true; }) << kRegion << true << true;
    QTest::newRow("invisible window over it")
        << hidden([](os::WindowAttributes& a) { a.visible = false; }) << kRegion << true << true;
    QTest::newRow("window of another desktop over it")
        << hidden([](os::WindowAttributes& a) { a.cloaked = true; }) << kRegion << true << true;
    // Windows of this very process count as covering too, since their pixels would end up in the
    // picture.
    QTest::newRow("own window over it")
        << hidden([](os::WindowAttributes& a) { a.pid = quint32(QCoreApplication::applicationPid()); }) << kRegion
        << true << false;
    // The corner 2 pixels inside lies on the window right of the target, below it.
    QTest::newRow("corner on a window below") << none << kRegionOverTheEdge << true << false;
    // The region's centre, 634,524, is on the target, while the corner sample 707,597 lies on the
    // neighbour; without the corners it passes.
    QTest::newRow("corner on a window below, centre alone") << none << kRegionOverTheEdge << false << true;
    // Here the centre itself, 724,524, is on the neighbour, so the region fails even without the
    // corners.
    QTest::newRow("centre off the target") << none << QRect(650, 450, 150, 150) << false << false;
}

void ScrollRasterTest::coveredRegionsGiveNoPicture()
{
    QFETCH(QList<os::FakeWindow>, above);
    QFETCH(QRect, region);
    QFETCH(bool, checkCorners);
    QFETCH(bool, picture);
    // The list runs from the top down, so windows put in front lie above the target.
    m_desktop->update([&](os::FakeDesktopState& state) { state.windows = above + state.windows; });
    const QImage image = windows::grabUnoccludedRaster(kTarget, region, checkCorners);
    QCOMPARE(!image.isNull(), picture);
    // A covered region is refused before the screen is read, not by looking at the picture.
    QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), picture ? 1 : 0);
    if (picture)
        QCOMPARE(image.format(), QImage::Format_RGB32);
}

void ScrollRasterTest::samplePoints()
{
    const QRect region(10, 20, 100, 50); // right 109, bottom 69
    // Corners 2 pixels inside and the centre: 10 + 2 = 12 and 109 - 2 = 107 across, 20 + 2 = 22
    // and 69 - 2 = 67 down, the centre rounded down to 59,44.
    QCOMPARE(windows::rasterSamplePoints(region, true),
             QList<QPoint>({{12, 22}, {107, 22}, {59, 44}, {12, 67}, {107, 67}}));
    QCOMPARE(windows::rasterSamplePoints(region, false), QList<QPoint>{region.center()});

    // A target that is not among the desktop's windows gives no picture, whatever the region.
    m_desktop->setWindows({});
    QVERIFY(windows::grabUnoccludedRaster(kTarget, kRegion, true).isNull()); // not listed at all
}

void ScrollRasterTest::grabberWithoutWindowCaptureChecksTheCorners()
{
    windows::RasterGrabber grab = grabber(kRegionOverTheEdge);
    QVERIFY(grab().isNull());
    // The single grab accepts the same region, so the refusal above comes from the corners the
    // grabber checks.
    QVERIFY(!windows::grabWindowRaster(windowIdText(kTarget), kRegionOverTheEdge).isNull());
    QCOMPARE(grabber(kRegion)(), filled(kRegion.size(), Qt::green));
    QCOMPARE(m_desktop->callCount(FakeCall::OpenWindowStream), 0);
}

void ScrollRasterTest::grabberStartsTheStreamOnce()
{
    QImage content = filled(kTargetFrame.size(), Qt::blue);
    // The white mark sits at the region's corner, so a crop that is off by a pixel shows. The
    // painter is a temporary and ends with the statement, before the image is copied.
    QPainter(&content).fillRect(QRect(kRegion.topLeft() - kTargetFrame.topLeft(), QSize(4, 4)), Qt::white);
    m_desktop->update([&](os::FakeDesktopState& state) {
        state.windowCapture = true;
        state.frameSources[kTarget] = {kTargetFrame.size(), kTargetFrame, {{content, 3}}};
        // The stream shows the window's own pixels, whatever covers it.
        state.windows.prepend(other(0x300, kRegion));
    });
    windows::RasterGrabber grab = grabber(kRegion);
    const QImage first = grab();
    QCOMPARE(first.format(), QImage::Format_RGB32);
    // The frame starts at the window's corner, so the region moves from 200,200 on the screen to
    // 100,100 in the frame.
    QCOMPARE(first, content.copy(kRegion.translated(-kTargetFrame.topLeft())));
    QCOMPARE(m_sleeps, QList<int>(4, 10)); // the copy issued, then three reads that had nothing

    m_desktop->update([&](os::FakeDesktopState& state) {
        state.frameSources[kTarget].frames = {{filled(kTargetFrame.size(), Qt::yellow), 0}};
    });
    // Copies of a grabber share one stream; the count below would be 2 if the copy opened its own.
    windows::RasterGrabber copy = grab; // the same stream
    QCOMPARE(copy(), filled(kRegion.size(), Qt::yellow));
    QCOMPARE(m_desktop->callCount(FakeCall::OpenWindowStream), 1);
    QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 0);
}

void ScrollRasterTest::grabberGivesUpAfterFiveSecondsWithoutFrame()
{
    m_desktop->update([&](os::FakeDesktopState& state) {
        state.windowCapture = true;
        // The stream can be opened, but its list of frames is empty and none ever arrives.
        state.frameSources[kTarget] = {kTargetFrame.size(), kTargetFrame, {}};
    });
    windows::RasterGrabber grab = grabber(kRegion);
    QVERIFY(grab().isNull());
    const qint64 waited = m_desktop->state().clockNs / 1'000'000;
    // Waiting goes in steps of 10 ms, so it may overshoot the five seconds by one step.
    QVERIFY2(waited >= 5000 && waited <= 5010, qPrintable(QString::number(waited)));
    QCOMPARE(m_sleeps, QList<int>(m_sleeps.size(), 10));
}

void ScrollRasterTest::grabberThatCannotStartNeverRetries()
{
    // The window's content cannot be captured.
    m_desktop->update([](os::FakeDesktopState& state) {
        state.windowCapture = true;
        state.frameSources[kTarget] = {QSize(), kTargetFrame, {}};
    });
    windows::RasterGrabber grab = grabber(kRegion);
    QVERIFY(grab().isNull());
    QVERIFY(grab().isNull());
    // Two grabs but one attempt: the failed start is remembered.
    QCOMPARE(m_desktop->callCount(FakeCall::OpenWindowStream), 1);
    // With window capture on, a failure does not fall back to the screen, where other windows
    // could show.
    QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 0);
    // It also fails at once, without waiting the five seconds for a frame that cannot come.
    QVERIFY(m_sleeps.isEmpty());
}

ORVANTHELIX_TEST_MAIN(ScrollRasterTest)
#include "tst_scroll_raster.moc"
