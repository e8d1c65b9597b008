/*
 * Checks, in exact pixels, where two placement functions put a control panel and a scroll preview
 * beside a given region. A data function fills a table, and the test body of the same name fetches
 * one row, makes one call and compares the result. The expected rectangles are written out rather
 * than computed, so a changed distance in the placement code shows up as failing rows. Two gaps
 * recur: 8 pixels around the panel and inside the area's edges, and 16 pixels between region and
 * preview.
 */
#include "support/TestMain.h"

#include "scroll/ManualScrollPlacement.h"

using namespace orvanthelix;

// A column type has to be known to Qt's meta-type system, and the macro must stand at global
// scope, outside the namespaces.
Q_DECLARE_METATYPE(QList<orvanthelix::ScreenArea>)

namespace {

constexpr QSize kPanel(330, 80);
// Both rectangles are equal, so no rows are reserved; the task bar row further down uses a smaller
// second one.
const ScreenArea kScreenA{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)};
// Starts at the column where the first screen ends and is 360 rows taller, so a spot below a
// full-height region of the first screen can still lie on this one.
const ScreenArea kScreenB{QRect(1920, 0, 2560, 1440), QRect(1920, 0, 2560, 1440)};
const QList<ScreenArea> kBoth{kScreenA, kScreenB};

} // namespace

class ManualScrollPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void controlPanel_data();
    void controlPanel();
    void preview_data();
    void preview();
};

void ManualScrollPlacementTest::controlPanel_data()
{
    QTest::addColumn<QRectF>("region");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<ScreenArea>>("screens");
    QTest::addColumn<bool>("allowOverlap");
    QTest::addColumn<int>("screenIndex");
    QTest::addColumn<QRect>("geometry");

    const QRectF wholeA(0, 0, 1920, 1080);
    // Touching the region's 8-pixel margin at its corner is allowed.
    QTest::newRow("whole screen goes to the other screen")
        << wholeA << kPanel << kBoth << false << 1 << QRect(1928, 1088, 330, 80);
    QTest::newRow("whole screen and no other screen") << wholeA << kPanel << QList{kScreenA} << false << -1 << QRect();
    // With overlap allowed the panel stays on the region's own screen: 1920 - 8 - 330 = 1582.
    QTest::newRow("whole screen over the isolated stream: top right, 8 in")
        << wholeA << kPanel << kBoth << true << 0 << QRect(1582, 8, 330, 80);
    // Centre 800 less half of 330 gives 635; bottom 600 + 8 gives 608.
    QTest::newRow("middle: below, centred") << QRectF(600, 300, 400, 300) << kPanel << kBoth << false << 0
                                            << QRect(635, 608, 330, 80);
    // Below would end at 1050 + 8 + 80 = 1138, past the screen, so it goes above: 900 - 8 - 80 =
    // 812.
    QTest::newRow("near the bottom: above") << QRectF(600, 900, 400, 150) << kPanel << kBoth << false << 0
                                            << QRect(635, 812, 330, 80);
    QTest::newRow("near the left edge: kept 8 inside") << QRectF(0, 300, 200, 300) << kPanel << kBoth << false << 0
                                                      << QRect(8, 608, 330, 80);
    // No room above or below: 800 - 8 - 330 = 462, centred vertically at 540 - 40 = 500.
    QTest::newRow("full height: left of it") << QRectF(800, 0, 300, 1080) << kPanel << kBoth << false << 0
                                             << QRect(462, 500, 330, 80);
    QTest::newRow("full height at the left: right of it") << QRectF(0, 0, 600, 1080) << kPanel << kBoth << false << 0
                                                         << QRect(608, 500, 330, 80);
    // Centre 250.5 rounds away from zero; the bottom 300.75 + 8 rounds up.
    QTest::newRow("fractional region") << QRectF(100, 200.25, 301, 100.5) << kPanel << kBoth << false << 0
                                       << QRect(86, 309, 330, 80);
    QTest::newRow("beside every screen: the first corner")
        << QRectF(-1000, -1000, 500, 500) << kPanel << kBoth << false << 0 << QRect(8, 8, 330, 80);
    // 480 of the region's 600 columns lie on the second screen, so index 1 is expected although
    // the first screen has room too.
    QTest::newRow("mostly on the second screen: it comes first")
        << QRectF(1800, 300, 600, 300) << kPanel << kBoth << false << 1 << QRect(1935, 608, 330, 80);
    const ScreenArea withTaskBar{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1000)};
    // Below would end at row 1018: inside the screen's 1080 rows but outside the usable 1000,
    // hence above at 830 - 8 - 80 = 742.
    QTest::newRow("the task bar's rows are not usable")
        << QRectF(600, 830, 400, 100) << kPanel << QList{withTaskBar} << false << 0 << QRect(635, 742, 330, 80);
    QTest::newRow("empty size") << QRectF(600, 300, 400, 300) << QSize() << kBoth << true << -1 << QRect();
    QTest::newRow("wider than any screen") << QRectF(600, 300, 400, 300) << QSize(2600, 80) << kBoth << true << -1
                                           << QRect();
}

void ManualScrollPlacementTest::controlPanel()
{
    QFETCH(QRectF, region);
    QFETCH(QSize, size);
    QFETCH(QList<ScreenArea>, screens);
    QFETCH(bool, allowOverlap);
    QFETCH(int, screenIndex);
    QFETCH(QRect, geometry);

    const PanelPlacement placement = placeControlPanel(region, size, screens, allowOverlap);
    QCOMPARE(placement.screenIndex, screenIndex);
    QCOMPARE(placement.geometry, geometry);
}

void ManualScrollPlacementTest::preview_data()
{
    QTest::addColumn<QRectF>("region");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("panel");
    QTest::addColumn<QRect>("geometry");

    const QRect screen(0, 0, 1920, 1080);
    // Where the panel rule puts a panel for the first row's region: 800 - 165 = 635 and 700 + 8 =
    // 708.
    const QRect panelBelow(635, 708, 330, 80);
    // 600 - 16 - 148 = 436, and the bottoms meet: 700 - 540 = 160.
    QTest::newRow("left of the region, level with its bottom")
        << QRectF(600, 300, 400, 400) << screen << panelBelow << QRect(436, 160, 148, 540);
    QTest::newRow("no room at the left: right of it")
        << QRectF(100, 300, 400, 400) << screen << panelBelow << QRect(516, 160, 148, 540);
    // The left spot, columns 136 to 283, hits the panel at 200; the right one would start at 1816
    // and end past 1920.
    QTest::newRow("left blocked by the panel, right off the screen: the area's left edge")
        << QRectF(300, 300, 1500, 400) << screen << QRect(200, 300, 50, 50) << QRect(8, 160, 148, 540);
    QTest::newRow("a short region high up: the top kept 8 inside")
        << QRectF(600, 10, 400, 100) << screen << panelBelow << QRect(436, 8, 148, 540);
    QTest::newRow("a region below the area: the bottom kept 8 inside")
        << QRectF(600, 700, 400, 600) << screen << panelBelow << QRect(436, 532, 148, 540);
    // The figures equal those for edges 600 and 700: the left edge 600.5 goes down, the bottom
    // 699.5 goes up.
    QTest::newRow("fractional region") << QRectF(600.5, 300, 400, 399.5) << screen << QRect()
                                       << QRect(436, 160, 148, 540);
    // Height is 316 less 8 at both ends, 300 instead of 540.
    QTest::newRow("a low screen: shorter") << QRectF(600, 100, 400, 200) << QRect(0, 0, 1920, 316) << QRect()
                                           << QRect(436, 8, 148, 300);
    QTest::newRow("the whole screen: none") << QRectF(0, 0, 1920, 1080) << screen << QRect() << QRect();
    QTest::newRow("too narrow a screen: none") << QRectF(600, 100, 400, 200) << QRect(0, 0, 63, 1080) << QRect()
                                               << QRect();
}

void ManualScrollPlacementTest::preview()
{
    QFETCH(QRectF, region);
    QFETCH(QRect, available);
    QFETCH(QRect, panel);
    QFETCH(QRect, geometry);

    QCOMPARE(placeScrollPreview(region, available, panel), geometry);
}

ORVANTHELIX_TEST_MAIN(ManualScrollPlacementTest)
#include "tst_manual_scroll_placement.moc"
