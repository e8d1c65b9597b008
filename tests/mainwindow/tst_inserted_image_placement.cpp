#include "support/TestMain.h"

#include "mainwindow/InsertedImagePlacement.h"

using namespace orvanthelix;

class InsertedImagePlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bounds_data();
    void bounds();
};

void InsertedImagePlacementTest::bounds_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("higher than the area allows") << QSize(4000, 3000) << QRectF(0, 0, 1000, 500)
                                                 << QRectF(500 - 800.0 / 3, 50, 1600.0 / 3, 400);
    QTest::newRow("wider than the area allows") << QSize(3000, 100) << QRectF(0, 0, 1000, 500)
                                                << QRectF(100, 250 - 40.0 / 3, 800, 80.0 / 3);
    QTest::newRow("small keeps its size") << QSize(100, 100) << QRectF(0, 0, 1000, 500) << QRectF(450, 200, 100, 100);
    QTest::newRow("exactly 80 %") << QSize(800, 400) << QRectF(0, 0, 1000, 500) << QRectF(100, 50, 800, 400);
    QTest::newRow("an area away from the origin") << QSize(100, 50) << QRectF(300, 200, 50, 50)
                                                  << QRectF(305, 215, 40, 20);
}

void InsertedImagePlacementTest::bounds()
{
    QFETCH(QSize, image);
    QFETCH(QRectF, area);
    QFETCH(QRectF, expected);
    const QRectF bounds = insertedImageBounds(image, area);
    QVERIFY2(qFuzzyCompare(bounds.x() + 1, expected.x() + 1) && qFuzzyCompare(bounds.y() + 1, expected.y() + 1)
            && qFuzzyCompare(bounds.width(), expected.width()) && qFuzzyCompare(bounds.height(), expected.height()),
        qPrintable(QStringLiteral("%1,%2 %3×%4").arg(bounds.x()).arg(bounds.y()).arg(bounds.width()).arg(bounds.height())));
}

ORVANTHELIX_TEST_MAIN(InsertedImagePlacementTest)
#include "tst_inserted_image_placement.moc"
