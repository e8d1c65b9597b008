/*
 * Checks by tables where an inserted image lands in an area and which stretch of a video it
 * covers. The bounds rows expect it centred, in proportion, and shrunk to at most 80 % of the
 * area's width and height. The overlay rows expect three seconds from the playhead, cut off at the
 * end of the edit.
 */
#include "support/TestMain.h"

#include "document/DocumentEnums.h"
#include "mainwindow/InsertedImagePlacement.h"

using namespace orvanthelix;

class InsertedImagePlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bounds_data();
    void bounds();
    void videoOverlay_data();
    void videoOverlay();
};

void InsertedImagePlacementTest::bounds_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QRectF>("expected");
    // The limit is 800 × 400, and the height decides: 400 / 3000 gives a width of 1600 / 3,
    // centred on x = 500.
    QTest::newRow("higher than the area allows") << QSize(4000, 3000) << QRectF(0, 0, 1000, 500)
                                                 << QRectF(500 - 800.0 / 3, 50, 1600.0 / 3, 400);
    // Here the width decides: 800 / 3000 turns the height of 100 into 80 / 3.
    QTest::newRow("wider than the area allows") << QSize(3000, 100) << QRectF(0, 0, 1000, 500)
                                                << QRectF(100, 250 - 40.0 / 3, 800, 80.0 / 3);
    QTest::newRow("small keeps its size") << QSize(100, 100) << QRectF(0, 0, 1000, 500) << QRectF(450, 200, 100, 100);
    QTest::newRow("exactly 80 %") << QSize(800, 400) << QRectF(0, 0, 1000, 500) << QRectF(100, 50, 800, 400);
    // The limit is 40 × 40, so 100 × 50 shrinks to 40 × 20; centred on (325, 225) it starts at
    // (305, 215).
    QTest::newRow("an area away from the origin") << QSize(100, 50) << QRectF(300, 200, 50, 50)
                                                  << QRectF(305, 215, 40, 20);
}

void InsertedImagePlacementTest::bounds()
{
    QFETCH(QSize, image);
    QFETCH(QRectF, area);
    QFETCH(QRectF, expected);
    const QRectF bounds = insertedImageBounds(image, area);
    // qFuzzyCompare is relative and useless near zero, so the positions are shifted by 1; the
    // sizes are well above zero.
    QVERIFY2(qFuzzyCompare(bounds.x() + 1, expected.x() + 1) && qFuzzyCompare(bounds.y() + 1, expected.y() + 1)
            && qFuzzyCompare(bounds.width(), expected.width()) && qFuzzyCompare(bounds.height(), expected.height()),
        qPrintable(QStringLiteral("%1,%2 %3×%4").arg(bounds.x()).arg(bounds.y()).arg(bounds.width()).arg(bounds.height())));
}

void InsertedImagePlacementTest::videoOverlay_data()
{
    QTest::addColumn<qint64>("playheadMs");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<qint64>("inMs");
    QTest::addColumn<qint64>("outMs");
    // A 10 s edit at 30 frames per second (33 ms a frame).
    QTest::addRow("the last second") << qint64(9000) << qint64(10000) << qint64(9000) << qint64(10000);
    QTest::addRow("three seconds") << qint64(2000) << qint64(10000) << qint64(2000) << qint64(5000);
    // Starting at 10000 would leave no length, so the start moves back by one frame: 10000 - 33 =
    // 9967.
    QTest::addRow("at the end, one frame back") << qint64(10000) << qint64(10000) << qint64(9967) << qint64(10000);
    QTest::addRow("before the start") << qint64(-40) << qint64(10000) << qint64(0) << qint64(3000);
    // One frame before the end would be 20 - 33 = -13, so the start stays at 0 and the overlay
    // lasts the whole 20 ms.
    QTest::addRow("shorter than a frame") << qint64(0) << qint64(20) << qint64(0) << qint64(20);
}

void InsertedImagePlacementTest::videoOverlay()
{
    QFETCH(qint64, playheadMs);
    QFETCH(qint64, durationMs);
    QFETCH(qint64, inMs);
    QFETCH(qint64, outMs);
    Annotation object;
    object.id = QStringLiteral("bild");
    object.kind = AnnotationImage;
    const VideoOverlay overlay = insertedImageOverlay(object, playheadMs, durationMs, 33);
    QCOMPARE(overlay.inMs, inMs);
    QCOMPARE(overlay.outMs, outMs);
    QCOMPARE(overlay.fadeInMs, qint64(0));
    QCOMPARE(overlay.fadeOutMs, qint64(0));
    QCOMPARE(overlay.annotation.id, object.id);
}

ORVANTHELIX_TEST_MAIN(InsertedImagePlacementTest)
#include "tst_inserted_image_placement.moc"
