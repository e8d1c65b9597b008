/*
 * Checks with literal numbers where the magnifier's label and the status banner go, and which
 * region the pointer layout reports for its parts. The two placement functions are tested through
 * tables of inputs and expected rectangles. The region test fills one layout by hand, asks for its
 * area, then switches the crosshair off and asks again.
 */
#include "support/TestMain.h"

#include "capture/SurfacePointerLayout.h"

using namespace orvanthelix;

class SurfacePointerLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelRect_data();
    void labelRect();
    void bannerRect_data();
    void bannerRect();
    void areaCoversEveryPartWithinTheSurface();
};

void SurfacePointerLayoutTest::labelRect_data()
{
    QTest::addColumn<QRectF>("magnifier");
    QTest::addColumn<double>("advance");
    QTest::addColumn<QRectF>("expected");

    const QRectF m(500, 300, 136, 136);
    // The label is the text advance plus 20 wide and 26 high. Centred under the square it starts
    // at 500 + 68 - 50 = 518, and 300 + 136 + 8 = 444 is its top.
    QTest::newRow("centred 8 below") << m << 80.0 << QRectF(518, 444, 100, 26);
    // Below, it would start at 1144 on a surface 1080 high. Above, it needs its height plus the
    // gap, 26 + 8 = 34.
    QTest::newRow("near the bottom: 34 above")
        << QRectF(500, 1000, 136, 136) << 80.0 << QRectF(518, 966, 100, 26);
    QTest::newRow("at the top and bottom both: 8 from the top")
        << QRectF(500, 20, 136, 1040) << 80.0 << QRectF(518, 8, 100, 26);
    QTest::newRow("near the left edge: 8 in") << QRectF(0, 300, 40, 40) << 80.0 << QRectF(8, 348, 100, 26);
    // Centred it would run from 1860 to 1960, so it's pushed back to end 8 before the edge: 1920 -
    // 8 - 100 = 1812.
    QTest::newRow("near the right edge: 8 in") << QRectF(1900, 300, 20, 20) << 80.0 << QRectF(1812, 328, 100, 26);
    QTest::newRow("wider than the surface: its width less 16")
        << m << 4000.0 << QRectF(8, 444, 1904, 26);
}

void SurfacePointerLayoutTest::labelRect()
{
    QFETCH(QRectF, magnifier);
    QFETCH(double, advance);
    QFETCH(QRectF, expected);
    QCOMPARE(magnifierLabelRect(magnifier, advance, QSizeF(1920, 1080)), expected);
}

void SurfacePointerLayoutTest::bannerRect_data()
{
    QTest::addColumn<QSizeF>("surface");
    QTest::addColumn<QRectF>("avoid");
    QTest::addColumn<QRectF>("expected");

    const QSizeF screen(1920, 1080);
    QTest::newRow("nothing to avoid: 18 below the top") << screen << QRectF() << QRectF(810, 18, 300, 42);
    QTest::newRow("magnifier elsewhere") << screen << QRectF(100, 500, 144, 144) << QRectF(810, 18, 300, 42);
    // The banner's place at the top, 18 to 60, meets the magnifier's 10 to 154. The other place is
    // 1080 - 18 - 42 = 1020.
    QTest::newRow("magnifier at the top: 18 above the bottom")
        << screen << QRectF(900, 10, 144, 144) << QRectF(810, 1020, 300, 42);
    // The places are 18 to 60 and 140 to 182, and the magnifier's 4 to 148 meets both, so the
    // banner is left out.
    QTest::newRow("magnifier at both places: none") << QSizeF(640, 200) << QRectF(300, 4, 144, 144) << QRectF();
    QTest::newRow("narrow surface: its width less 16") << QSizeF(200, 600) << QRectF() << QRectF(8, 18, 184, 42);
}

void SurfacePointerLayoutTest::bannerRect()
{
    QFETCH(QSizeF, surface);
    QFETCH(QRectF, avoid);
    QFETCH(QRectF, expected);
    // The text advance 268 plus 32 gives the 300 of the expected widths.
    QCOMPARE(statusBannerRect(268, surface, avoid), expected);
}

void SurfacePointerLayoutTest::areaCoversEveryPartWithinTheSurface()
{
    SurfacePointerLayout layout;
    layout.crosshair = true;
    layout.cursor = QPointF(100.5, 50.5);
    layout.magnifier = QRectF(128, 78, 136, 136);
    layout.label = QRectF(146, 222, 100, 26);
    layout.banner = QRectF(810, 18, 300, 42);
    const QSize surface(1920, 1080);
    const QRegion area = layout.area(surface);
    QVERIFY(QRegion(QRect(QPoint(0, 0), surface)).contains(area.boundingRect()));
    // The 3-wide arms and the dashed lines, on both axes, end to end.
    QVERIFY(area.contains(QRect(0, 48, 1920, 5)));
    // The cursor's x of 100.5 less 2.5 is 98, and the band is 5 wide.
    QVERIFY(area.contains(QRect(98, 0, 5, 1080)));
    // The ring's 7-wide pen reaches 3.5 past the square.
    QVERIFY(area.contains(layout.magnifier.adjusted(-4, -4, 4, 4).toAlignedRect()));
    QVERIFY(area.contains(layout.label.toAlignedRect()));
    QVERIFY(area.contains(layout.banner.toAlignedRect()));
    // Away from the lines and boxes, though inside the rectangle that bounds them all; a layout
    // that reported only its bounding rectangle would fail here.
    QVERIFY(!area.contains(QPoint(1500, 900)));

    layout.crosshair = false;
    // The boxes start at x 124 or further right, so only the horizontal line could reach this
    // point.
    QVERIFY(!layout.area(surface).contains(QPoint(0, 50)));
    QCOMPARE(SurfacePointerLayout().area(surface), QRegion());
}

ORVANTHELIX_TEST_MAIN(SurfacePointerLayoutTest)
#include "tst_surface_pointer_layout.moc"
