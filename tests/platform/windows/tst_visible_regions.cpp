// Which reported regions of a window count as visible: elements by their
// pixels within the compared-pixel cap, web pages and browser content by the
// window-list answer.

#include "support/TestMain.h"

#include "platform/windows/VisibleRegions.h"

using namespace orvanthelix;
using windows::kMaxComparedRegionPixels;
using windows::visibleWindowRegions;

// The data table holds lists of regions as a column, so their type has to be known to Qt's
// meta-type system. The macro specialises a Qt template and therefore stands outside any
// namespace.
Q_DECLARE_METATYPE(orvanthelix::AccessibleRegion)

namespace {

const QRect kFrame(1000, 500, 400, 300);
// The second rectangle is the frame less 31 pixels at the top and one on each other side: 398 by
// 268 at (1001, 531).
const WindowIdentity kWindow{0xa1, 4242, 7, 96, kFrame, kFrame.adjusted(1, 31, -1, -1)};

// The colour follows from the position, so a shifted comparison would not match. At (50, 50) it is
// (50, 50, 100), which the black pixel of the live frame differs from.
QImage still()
{
    QImage image(kFrame.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x + y) & 0xff));
    }
    return image;
}

// The window's own picture: the still, but for one pixel at (50, 50) of the
// frame.
QImage liveFrame()
{
    QImage image = still().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setPixel(50, 50, 0xff000000);
    return image;
}

// Takes a rectangle relative to the frame and moves it to the screen: (40, 40) becomes (1040,
// 540).
AccessibleRegion region(const char* id, const QRect& local, int kind = 0)
{
    return {QString::fromLatin1(id), local.translated(kFrame.topLeft()), kind};
}

// Keeps the order, so comparing the names also checks how the result is sorted.
QStringList ids(const QList<AccessibleRegion>& regions)
{
    QStringList result;
    for (const AccessibleRegion& r : regions)
        result.append(r.id);
    return result;
}

} // namespace

class VisibleRegionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void visibleRegions_data();
    void visibleRegions();
    void comparedPixelsStayWithinTheCap();
};

void VisibleRegionsTest::visibleRegions_data()
{
    QTest::addColumn<QList<AccessibleRegion>>("regions");
    QTest::addColumn<QImage>("live");
    QTest::addColumn<QStringList>("kept");

    // 30000 pixels against 400 for the small one, so the result lists them in the reverse of the
    // order given.
    const AccessibleRegion large = region("large", QRect(100, 100, 200, 150));
    const AccessibleRegion small = region("small", QRect(200, 20, 20, 20));
    const AccessibleRegion changed = region("changed", QRect(40, 40, 20, 20)); // holds (50, 50)
    const AccessibleRegion web = region("web", QRect(0, 40, 400, 260), 1);
    const AccessibleRegion browser = region("browser", QRect(0, 10, 400, 290), 2);
    QTest::newRow("smallest first, the changed one left out")
        << QList<AccessibleRegion>{large, changed, small} << liveFrame() << QStringList{"small", "large"};
    QTest::newRow("no live frame: elements wait, the web page does not")
        << QList<AccessibleRegion>{large, web} << QImage() << QStringList{"web"};
    // One row short of the frame's 300, which is enough for the element not to count.
    QTest::newRow("a live frame of another size")
        << QList<AccessibleRegion>{small} << liveFrame().copy(0, 0, 400, 299) << QStringList();
    // The third region starts one pixel lower than the listed page and the fourth has another kind
    // than the listed one; a shared name does not help either of them.
    QTest::newRow("web page and browser content only as the window list reported them")
        << QList<AccessibleRegion>{web, browser, region("web", QRect(0, 41, 400, 259), 1),
                                   region("browser", QRect(0, 10, 400, 290), 1)}
        << liveFrame() << QStringList{"web", "browser"};
    // The first region spans x from 390 to 409 in a frame 400 wide, so lying partly inside is not
    // enough.
    QTest::newRow("outside the frame, empty, of no known kind")
        << QList<AccessibleRegion>{region("outside", QRect(390, 0, 20, 20)), region("empty", QRect(10, 10, 0, 5)),
                                   region("kind 3", QRect(10, 10, 5, 5), 3)}
        << liveFrame() << QStringList();
}

void VisibleRegionsTest::visibleRegions()
{
    QFETCH(QList<AccessibleRegion>, regions);
    QFETCH(QImage, live);
    QFETCH(QStringList, kept);

    AccessibleRegionSnapshot listed;
    listed.identity = kWindow;
    listed.regions = {region("web", QRect(0, 40, 400, 260), 1), region("browser", QRect(0, 10, 400, 290), 2)};
    // Differs from the window in its dpi alone and lists the browser region as kind 1. Were it
    // taken for the same window, the last browser region of the fourth row would be kept. It is
    // passed first, so it has to be told apart by identity, not by position.
    AccessibleRegionSnapshot otherWindow = listed;
    otherWindow.identity.dpi = 144;
    otherWindow.regions.append(region("browser", QRect(0, 10, 400, 290), 1));
    QCOMPARE(ids(visibleWindowRegions(regions, kWindow, still(), live, {otherWindow, listed})), kept);
}

void VisibleRegionsTest::comparedPixelsStayWithinTheCap()
{
    // A window of exactly the cap, in two halves.
    const QRect frame(0, 0, 8192, 4096);
    const WindowIdentity window{0xb2, 4242, 7, 96, frame, frame};
    QImage picture(frame.size(), QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QImage live = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // 8192 times 4096 is 33554432. If the cap changes, this fails first and the sizes here need to
    // follow.
    QCOMPARE(qint64(frame.width()) * frame.height(), kMaxComparedRegionPixels);

    const AccessibleRegion top{QStringLiteral("top"), QRect(0, 0, 8192, 2048), 0};
    const AccessibleRegion bottom{QStringLiteral("bottom"), QRect(0, 2048, 8192, 2048), 0};
    const AccessibleRegion corner{QStringLiteral("corner"), QRect(0, 0, 8, 8), 0};
    const AccessibleRegion web{QStringLiteral("web"), QRect(0, 8, 8192, 4088), 1};
    AccessibleRegionSnapshot listed{window, {web}, QString(), QRect()};
    // Both halves fill the cap exactly.
    QCOMPARE(ids(visibleWindowRegions({bottom, top}, window, picture, live, {})), (QStringList{"bottom", "top"}));
    // The corner goes first, as the smallest; then the second half would
    // pass the cap. A web page is not compared: the cap does not hold it back.
    QCOMPARE(ids(visibleWindowRegions({web, top, bottom, corner}, window, picture, live, {listed})),
             (QStringList{"corner", "top", "web"}));
}

ORVANTHELIX_TEST_MAIN(VisibleRegionsTest)
#include "tst_visible_regions.moc"
