#include "support/TestMain.h"

#include "capture/SelectionGeometry.h"

#include <limits>

using namespace orvanthelix;

class SelectionGeometryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pixelRect_data()
    {
        QTest::addColumn<QRectF>("logical");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<QRect>("expected");

        const QRect screen(0, 0, 1920, 1080);
        const QSize doubled(3840, 2160);
        QTest::newRow("rounded outward") << QRectF(10.3, 20.6, 100.2, 50.1) << screen << doubled << QRect(20, 41, 201, 101);
        QTest::newRow("zero width is one column") << QRectF(10, 10, 0, 5) << screen << doubled << QRect(20, 20, 1, 10);
        QTest::newRow("clipped at the origin") << QRectF(-50, -50, 100, 100) << screen << doubled << QRect(0, 0, 100, 100);
        QTest::newRow("beyond the right edge") << QRectF(1920, 0, 10, 10) << screen << doubled << QRect();
        QTest::newRow("touching the left edge") << QRectF(-10, 0, 10, 10) << screen << doubled << QRect();
        QTest::newRow("negative origin, scale 1.5")
            << QRectF(100, 100, 200, 100) << QRect(-1920, 0, 3840, 1080) << QSize(5760, 1620) << QRect(3030, 150, 300, 150);
        QTest::newRow("normalised") << QRectF(110, 60, -100, -50) << screen << screen.size() << QRect(10, 10, 100, 50);
        QTest::newRow("empty bounds") << QRectF(0, 0, 10, 10) << QRect() << doubled << QRect();
        QTest::newRow("not finite")
            << QRectF(std::numeric_limits<double>::quiet_NaN(), 0, 10, 10) << screen << doubled << QRect();
    }

    void pixelRect()
    {
        QFETCH(QRectF, logical);
        QFETCH(QRect, bounds);
        QFETCH(QSize, imageSize);
        QFETCH(QRect, expected);
        const QRect result = pixelRectForLogicalRect(logical, bounds, imageSize);
        QCOMPARE(result, expected);
        if (expected.isNull())
            QVERIFY(result.isNull());
    }

    void magnifier_data()
    {
        QTest::addColumn<QPointF>("cursor");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QRectF>("expected");

        const QRectF screen(0, 0, 1920, 1080);
        QTest::newRow("below right") << QPointF(100, 100) << screen << QRectF(128, 128, 136, 136);
        QTest::newRow("flipped near the far corner") << QPointF(1900, 1060) << screen << QRectF(1736, 896, 136, 136);
        QTest::newRow("small bounds, clamped") << QPointF(50, 30) << QRectF(0, 0, 100, 60) << QRectF(8, 8, 44, 44);
        QTest::newRow("offset bounds") << QPointF(-900, 500) << QRectF(-1000, 400, 400, 300) << QRectF(-872, 528, 136, 136);
        QTest::newRow("23 wide") << QPointF(10, 10) << QRectF(0, 0, 23, 100) << QRectF();
        QTest::newRow("23 high") << QPointF(10, 10) << QRectF(0, 0, 100, 23) << QRectF();
        QTest::newRow("cursor not finite")
            << QPointF(std::numeric_limits<double>::infinity(), 10) << screen << QRectF();
    }

    void magnifier()
    {
        QFETCH(QPointF, cursor);
        QFETCH(QRectF, bounds);
        QFETCH(QRectF, expected);
        const QRectF result = magnifierRect(cursor, bounds);
        QCOMPARE(result, expected);
        QCOMPARE(result.isNull(), expected.isNull());
    }
};

ORVANTHELIX_TEST_MAIN(SelectionGeometryTest)
#include "tst_selection_geometry.moc"
