/*
 * Checks how pictures are cut out of a desktop snapshot, by listed window and by free region. The
 * snapshots are built by hand from monitor layouts and painted grabs in which each pixel encodes
 * its own position and monitor, so a single pixel of a result tells which source pixel it came
 * from. Where a cut cannot be made in one piece or at one scale, the tests expect a null image.
 */
#include "support/TestMain.h"

#include "platform/windows/DesktopSnapshot.h"

using namespace orvanthelix;
using namespace orvanthelix::windows;

// Lets the list type serve as a test data column; the macro specialises a Qt template and so has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<orvanthelix::windows::MonitorGeometry>)

namespace {

// A grab whose every pixel tells where it is: red = x, green = y, blue the
// monitor's tag.
QImage taggedGrab(const QSize& size, int tag)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // Coordinates wrap at 256: in a grab 400 pixels wide, column 300 has red 44, just like
        // column 44.
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, tag));
    }
    return image;
}

DesktopSnapshot snapshotOf(const QList<MonitorGeometry>& monitors)
{
    DesktopSnapshot snapshot;
    snapshot.monitors = monitors;
    // Tags count from 1 in list order, so L is 1 and R is 2 in both layouts; the blue values
    // expected below depend on that order.
    int tag = 0;
    for (const MonitorGeometry& monitor : monitors)
        snapshot.monitorImages.insert(monitor.deviceName, taggedGrab(monitor.physical.size(), ++tag));
    return snapshot;
}

// Two 100 % monitors of equal height side by side.
const QList<MonitorGeometry> kEqualPair{
    {QStringLiteral("L"), QRect(0, 0, 200, 100), QRect(0, 0, 200, 100), 1.0},
    {QStringLiteral("R"), QRect(200, 0, 200, 100), QRect(200, 0, 200, 100), 1.0},
};

// A 100 % monitor beside a 200 % one.
const QList<MonitorGeometry> kMixedPair{
    {QStringLiteral("L"), QRect(0, 0, 200, 100), QRect(0, 0, 200, 100), 1.0},
    {QStringLiteral("R"), QRect(200, 0, 400, 200), QRect(200, 0, 200, 100), 2.0},
};

} // namespace

class SnapshotCropsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cutsAListedWindowFromItsMonitor()
    {
        DesktopSnapshot snapshot = snapshotOf(kMixedPair);
        // a1 covers x 250 to 279 and lies wholly on R, which begins at 200. b2 covers 190 to 219
        // and so straddles the border. The expected size of 30 x 10 shows that the first rectangle
        // is cut, not the smaller second one.
        snapshot.identities.insert(QStringLiteral("a1"), {0xa1, 1, 1, 192, QRect(250, 20, 30, 10), QRect(251, 21, 28, 8)});
        snapshot.identities.insert(QStringLiteral("b2"), {0xb2, 1, 1, 96, QRect(190, 20, 30, 10), QRect(191, 21, 28, 8)});

        const QImage window = snapshotWindowImage(snapshot, QStringLiteral("a1"));
        QCOMPARE(window.size(), QSize(30, 10));
        QCOMPARE(window.devicePixelRatio(), 1.0);
        QCOMPARE(window.pixel(0, 0), qRgb(50, 20, 2)); // (250, 20) is pixel (50, 20) of the right grab
        QCOMPARE(window.pixel(29, 9), qRgb(79, 29, 2));

        QVERIFY(snapshotWindowImage(snapshot, QStringLiteral("b2")).isNull()); // crosses into the second monitor
        QVERIFY(snapshotWindowImage(snapshot, QStringLiteral("c3")).isNull()); // not listed
        // The window's pixels would still fit into this smaller grab; what rules it out is that
        // its size differs from the monitor's physical 400 x 200. This stays last because it
        // alters the snapshot.
        snapshot.monitorImages[QStringLiteral("R")] = taggedGrab(QSize(200, 100), 2);
        QVERIFY(snapshotWindowImage(snapshot, QStringLiteral("a1")).isNull()); // grab of the wrong size
    }

    void composesRegionsFromTheRawGrabs_data()
    {
        QTest::addColumn<QList<MonitorGeometry>>("monitors");
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<QSize>("size"); // invalid: null image

        QTest::newRow("across two equal monitors") << kEqualPair << QRectF(150, 10, 100, 50) << QSize(100, 50);
        // The same region as in the row above, but its halves lie on monitors of different scale,
        // so no image is expected.
        QTest::newRow("across 100 % and 200 %") << kMixedPair << QRectF(150, 10, 100, 50) << QSize();
        // Regions are in logical units: 20 x 5 at a scale of 2.0 becomes 40 x 10 pixels.
        QTest::newRow("on the 200 % monitor") << kMixedPair << QRectF(210, 10, 20, 5) << QSize(40, 10);
        QTest::newRow("bottom-right corner on the monitor edge")
            << kEqualPair << QRectF(300, 50, 100, 50) << QSize(100, 50);
        // Reaches down to 50 + 60 = 110, while the monitors end at 100 in logical units. The row
        // before ends exactly at 400 and 100, which still counts as inside.
        QTest::newRow("a corner off the monitors") << kMixedPair << QRectF(150, 50, 100, 60) << QSize();
        QTest::newRow("empty") << kEqualPair << QRectF(10, 10, 0, 20) << QSize();
    }

    void composesRegionsFromTheRawGrabs()
    {
        QFETCH(QList<MonitorGeometry>, monitors);
        QFETCH(QRectF, region);
        QFETCH(QSize, size);
        const QImage image = snapshotRegionImage(snapshotOf(monitors), region);
        if (!size.isValid()) {
            QVERIFY(image.isNull());
            return;
        }
        QCOMPARE(image.size(), size);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.devicePixelRatio(), 1.0);
    }

    void joinsThePiecesPixelExactly()
    {
        // The region covers x 150 to 249: columns 150 to 199 of L, then 0 to 49 of R. Looking at
        // output columns 49 and 50, on both sides of the seam, would show a gap or an overlap of
        // even one pixel.
        const QImage image = snapshotRegionImage(snapshotOf(kEqualPair), QRectF(150, 10, 100, 50));
        QCOMPARE(image.pixel(0, 0), qRgb(150, 10, 1));
        QCOMPARE(image.pixel(49, 49), qRgb(199, 59, 1));
        QCOMPARE(image.pixel(50, 0), qRgb(0, 10, 2));
        QCOMPARE(image.pixel(99, 49), qRgb(49, 59, 2));
    }
};

ORVANTHELIX_TEST_MAIN(SnapshotCropsTest)
#include "tst_snapshot_crops.moc"
