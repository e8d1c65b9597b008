/*
 * Checks where a progress display of a given size goes so that it stays clear of the area being
 * scrolled. The area is aligned outward to whole pixels and grown by 8, which leaves up to four
 * free strips per screen. These are tried above, left, right and below, screen by screen in the
 * order given, and the first that fits gives its top-left corner. If none fits, there is no
 * position.
 */
#include "support/TestMain.h"

#include "platform/windows/ScrollProgressPlacement.h"

#include <optional>

using namespace orvanthelix;

Q_DECLARE_METATYPE(std::optional<QPoint>)

namespace {

const QRect kScreenA(0, 0, 1920, 1080);
// Begins where the first screen ends, so an area at that border also takes columns from this one.
const QRect kScreenB(1920, 0, 2560, 1440);
// Grown by 8: the free places are above (0,0 1920×92), left (0,92 92×416),
// right (692,92 1228×416) and below (0,508 1920×572).
const QRectF kArea(100, 100, 584, 400);

} // namespace

class ScrollProgressPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void places_data();
    void places();
};

void ScrollProgressPlacementTest::places_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<std::optional<QPoint>>("expected");

    const QList<QRect> one{kScreenA};
    // Exactly as high as the strip above, which still fits and comes first.
    QTest::newRow("above the area") << one << kArea << QSize(300, 92) << std::optional(QPoint(0, 0));
    QTest::newRow("too tall above, too wide left: right of it")
        << one << kArea << QSize(300, 120) << std::optional(QPoint(692, 92));
    // One row more than the 416 of the strips at the sides.
    QTest::newRow("taller than beside it: below") << one << kArea << QSize(300, 417) << std::optional(QPoint(0, 508));
    QTest::newRow("exactly the place below") << one << kArea << QSize(1920, 572) << std::optional(QPoint(0, 508));
    QTest::newRow("one pixel more than any place") << one << kArea << QSize(1920, 573) << std::optional<QPoint>();

    // 100.5 … 199.5 wide grows from 100 … 199 to 92 … 207: 92 columns stay
    // free on each side.
    const QList<QRect> narrow{QRect(0, 0, 300, 300)};
    const QRectF band(100.5, 0, 99, 300);
    QTest::newRow("fractional area aligned outward, 8 kept free")
        << narrow << band << QSize(92, 300) << std::optional(QPoint(0, 0));
    QTest::newRow("one column short beside a fractional area")
        << narrow << band << QSize(93, 300) << std::optional<QPoint>();

    // Grown by 8, the area covers more than the screen, so no strip is left.
    QTest::newRow("area filling the only screen") << one << QRectF(kScreenA) << QSize(300, 80) << std::optional<QPoint>();
    // The margin reaches over the border: columns 1920 to 1927 stay free, and the display starts
    // at 1928.
    QTest::newRow("area filling the first screen: the second, past the 8 kept free")
        << QList<QRect>{kScreenA, kScreenB} << QRectF(kScreenA) << QSize(300, 80) << std::optional(QPoint(1928, 0));
    QTest::newRow("screens in their order, not by position")
        << QList<QRect>{kScreenB, kScreenA} << kArea << QSize(300, 80) << std::optional(QPoint(1920, 0));
    QTest::newRow("an area on another screen leaves this one whole")
        << one << QRectF(2000, 0, 500, 500) << QSize(1920, 1080) << std::optional(QPoint(0, 0));
    // Growing an empty rectangle at the origin would block the corner; a display as large as the
    // screen shows that it is not grown.
    QTest::newRow("an empty area keeps nothing free")
        << one << QRectF() << QSize(1920, 1080) << std::optional(QPoint(0, 0));
    QTest::newRow("no screens") << QList<QRect>{} << kArea << QSize(10, 10) << std::optional<QPoint>();
}

void ScrollProgressPlacementTest::places()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QRectF, area);
    QFETCH(QSize, size);
    QFETCH(std::optional<QPoint>, expected);
    // Compares the optionals themselves, so a missing position and the position 0,0 stay distinct.
    QCOMPARE(windows::placeScrollProgress(screens, area, size), expected);
}

ORVANTHELIX_TEST_MAIN(ScrollProgressPlacementTest)
#include "tst_scroll_progress_placement.moc"
