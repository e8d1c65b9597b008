/*
 * Checks the crop arithmetic on plain rectangles, with no document or canvas involved. Two data
 * tables feed resizedCropRect, for a dragged handle, and sizedCropRect, for a typed size; the last
 * test calls the functions for creating, moving and rounding directly. A ratio is width over
 * height, and 0 leaves both sides free.
 */
#include "support/TestMain.h"

#include "editor/CropDragGeometry.h"

using namespace orvanthelix;

class CropDragGeometryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resize_data()
    {
        // In these rows 0 and 4 are the top-left and bottom-right corners, 1 is the top edge, 3
        // the right and 7 the left. The side opposite the handle stays put: pulled past the right
        // edge at 500, the left one stops at 499, leaving a width of 1.
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRectF>("expected");
        // The selection at the press is (100, 100, 400, 200) in a 1000 x 1000 image.
        QTest::newRow("free left edge past the right one") << 7 << QPointF(800, 150) << 0.0 << QRectF(499, 100, 1, 200);
        QTest::newRow("free top-left corner") << 0 << QPointF(50, 0) << 0.0 << QRectF(50, 0, 450, 300);
        // The pointer asks for a width of 800 and a height of 200. The width needs the larger
        // rectangle at 2:1, so it decides.
        QTest::newRow("2:1 corner, larger demand") << 4 << QPointF(900, 300) << 2.0 << QRectF(100, 100, 800, 400);
        QTest::newRow("2:1 corner, limited by the image") << 4 << QPointF(1000, 1000) << 2.0 << QRectF(100, 100, 900, 450);
        // An edge handle sets one side and the other grows evenly about the middle: 600 wide gives
        // 300 high around y = 200, from 50 to 350.
        QTest::newRow("2:1 side, centred vertically") << 3 << QPointF(700, 150) << 2.0 << QRectF(100, 50, 600, 300);
        QTest::newRow("2:1 top, centred horizontally") << 1 << QPointF(300, 0) << 2.0 << QRectF(0, 0, 600, 300);
        // The left edge stops at 0, so the width is 500 and the height 250. Around y = 200 that
        // reaches from 75 to 325 and fits.
        QTest::newRow("2:1 side, room of the nearer edge")
            << 7 << QPointF(-500, 200) << 2.0 << QRectF(0, 75, 500, 250);
    }

    void resize()
    {
        QFETCH(int, handle);
        QFETCH(QPointF, point);
        QFETCH(double, ratio);
        QFETCH(QRectF, expected);
        QCOMPARE(resizedCropRect(QRectF(0, 0, 1000, 1000), QRectF(100, 100, 400, 200), handle, point, ratio), expected);
    }

    void size_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("free, pushed back inside")
            << QSize(1920, 1080) << QRect(1500, 900, 300, 100) << QSize(800, 600) << 0.0 << QRect(1120, 480, 800, 600);
        // The width is cut from 5000 to 1000, which leaves only x = 0. The height fits, so y stays
        // 10.
        QTest::newRow("free, clamped to the image")
            << QSize(1000, 1000) << QRect(10, 10, 100, 100) << QSize(5000, 50) << 0.0 << QRect(0, 10, 1000, 50);
        // The side that differs from the current selection counts as the edited one and the other
        // follows. Here 300 became 500, in the next row the height became 400.
        QTest::newRow("1:1, the width edited")
            << QSize(1920, 1080) << QRect(100, 100, 300, 300) << QSize(500, 300) << 1.0 << QRect(100, 100, 500, 500);
        QTest::newRow("1:1, the height edited")
            << QSize(1920, 1080) << QRect(100, 100, 300, 300) << QSize(300, 400) << 1.0 << QRect(100, 100, 400, 400);
        QTest::newRow("2:1, shrunk into the image")
            << QSize(1000, 1000) << QRect(0, 0, 1000, 1000) << QSize(4000, 2000) << 2.0 << QRect(0, 0, 1000, 500);
        // 301 / 2 = 150.5, which becomes 151.
        QTest::newRow("2:1, half a pixel rounds up")
            << QSize(1000, 1000) << QRect(0, 0, 100, 100) << QSize(301, 100) << 2.0 << QRect(0, 0, 301, 151);
    }

    void size()
    {
        QFETCH(QSize, image);
        QFETCH(QRect, selection);
        QFETCH(QSize, requested);
        QFETCH(double, ratio);
        QFETCH(QRect, expected);
        QCOMPARE(sizedCropRect(image, selection, requested, ratio), expected);
    }

    void createAndMove()
    {
        const QRectF image(0, 0, 1000, 1000);
        QCOMPARE(createdCropRect(image, QPointF(500, 500), QPointF(200, 300), 0), QRectF(200, 300, 300, 200));
        // Up and to the left, the room is the distance to the left and top edges.
        QCOMPARE(createdCropRect(image, QPointF(100, 100), QPointF(50, 900), 2), QRectF(0, 100, 100, 50));
        // Only the position is limited: x = 100 - 300 goes to 0, and y = 100 + 900 goes back to
        // 1000 - 200 = 800.
        QCOMPARE(movedCropRect(image, QRectF(100, 100, 400, 200), QPointF(-300, 900)), QRectF(0, 800, 400, 200));
        // A selection wider than the image keeps to the far edge.
        QCOMPARE(movedCropRect(image, QRectF(0, 0, 1200, 100), QPointF(50, 0)).left(), -200.0);
        // Position and size are rounded separately. Rounding the edges 0.5 and 3.0 instead would
        // give a width of 2, not 3. A height of 0.2 is raised to 1 so that the crop is not empty.
        QCOMPARE(roundedCropRect(QRectF(0.5, 1.5, 2.5, 0.2)), QRect(1, 2, 3, 1));
    }
};

ORVANTHELIX_TEST_MAIN(CropDragGeometryTest)
#include "tst_crop_drag_geometry.moc"
