/*
 * Checks which object, handle or cursor the editor view finds under a pointer position. Each test
 * builds its own CanvasFixture and either asks the view directly about scene points or moves the
 * driver's pointer and then reads the hover and the cursor. A direct query needs no mouse event,
 * while hover and cursor are compared after a move, so a new check of those must move first. The
 * expected values follow from the rectangles, stroke widths and zoom set in the test.
 */
#include "support/TestMain.h"

#include "CanvasFixture.h"

using namespace orvanthelix;
using namespace orvanthelix::test;

// Qt Test runs the private slots as tests. A slot ending in _data runs first and feeds the slot of
// the same name, which then runs once per row. Q_OBJECT in a source file is why the .moc include
// has to follow the class.
class EditorViewHitTestingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theLaterObjectWins()
    {
        CanvasFixture canvas;
        // The boxes share the square from (100, 100) to (150, 150), so (120, 120) lies in both and
        // (60, 60) in the first alone.
        const QString lower = canvas.add(rectangleAt(QRectF(50, 50, 100, 100)));
        const QString upper = canvas.add(rectangleAt(QRectF(100, 100, 100, 100)));
        QCOMPARE(canvas.view.annotationAt(QPointF(120, 120)), upper);
        QCOMPARE(canvas.view.annotationAt(QPointF(60, 60)), lower);
        QCOMPARE(canvas.view.annotationAt(QPointF(300, 60)), QString());
        // Changing the order changes the answer.
        canvas.document.reorderObject(upper, -1);
        QCOMPARE(canvas.view.annotationAt(QPointF(120, 120)), lower);
    }

    void aRotatedBoxIsHitAsRotated()
    {
        CanvasFixture canvas;
        // Standing upright once turned: x 190…210, y 10…210.
        const QString id = canvas.add(rectangleAt(QRectF(100, 100, 200, 20), 90));
        QCOMPARE(canvas.view.annotationAt(QPointF(200, 30)), id);
        QCOMPARE(canvas.view.annotationAt(QPointF(214, 30)), id); // within the 6-pixel reach
        // This point is inside the box before turning, so a test against the unrotated rectangle
        // would hit. The next one is 15 below the turned box, beyond the reach.
        QCOMPARE(canvas.view.annotationAt(QPointF(120, 110)), QString());
        QCOMPARE(canvas.view.annotationAt(QPointF(200, 225)), QString());
    }

    void kindsAreHitByTheirShape_data()
    {
        QTest::addColumn<Annotation>("object");
        QTest::addColumn<QPointF>("inside");
        QTest::addColumn<QPointF>("outside");
        Annotation ellipse = rectangleAt(QRectF(100, 100, 100, 60));
        // Only the kind changes, the 100 x 60 rectangle stays. (106, 106) is inside that rectangle
        // but gives (44/50)² + (24/30)² ≈ 1.41 from the centre (150, 130), so it is off the
        // ellipse. (150, 95) is 5 above its top.
        ellipse.kind = AnnotationEllipse;
        QTest::newRow("ellipse") << ellipse << QPointF(150, 95) << QPointF(106, 106);
        Annotation step = rectangleAt(QRectF(100, 100, 100, 60));
        // The circle has radius 30 around (150, 130). (150, 95) is 35 from the centre, within the
        // reach; (110, 105) is about 47 away, though still inside the rectangle.
        step.kind = AnnotationStep;
        QTest::newRow("step: the circle of the short side") << step << QPointF(150, 95) << QPointF(110, 105);
        QTest::newRow("arrow: its outline") << polylineOf(AnnotationArrow, {QPointF(50, 50), QPointF(250, 50)}, 4)
                                            << QPointF(245, 58) << QPointF(100, 60);
        // Half the width is 10. The hit is 9 off the axis and 5 past the end; the miss is 17 off
        // the axis.
        QTest::newRow("highlight stroke")
            << polylineOf(AnnotationHighlight, {QPointF(50, 50), QPointF(250, 50)}, 20) << QPointF(255, 59)
            << QPointF(150, 67);
    }

    void kindsAreHitByTheirShape()
    {
        QFETCH(Annotation, object);
        QFETCH(QPointF, inside);
        QFETCH(QPointF, outside);
        CanvasFixture canvas;
        const QString id = canvas.add(object);
        QCOMPARE(canvas.view.annotationAt(inside), id);
        QCOMPARE(canvas.view.annotationAt(outside), QString());
    }

    void aLineIsHitWithinSixViewportPixels_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("0.5") << 0.5;
        QTest::newRow("1") << 1.0;
        QTest::newRow("2") << 2.0;
        QTest::newRow("4") << 4.0;
    }

    void aLineIsHitWithinSixViewportPixels()
    {
        QFETCH(double, zoom);
        CanvasFixture canvas(QSize(400, 300), zoom);
        const QString thin = canvas.add(polylineOf(AnnotationLine, {QPointF(50, 150), QPointF(350, 150)}, 1));
        // Two directions leave the middle of the line sideways, the third runs past its right end.
        // Dividing by the zoom turns viewport pixels into scene units: at zoom 4, 5.9 pixels are
        // 1.475 units and hit, 6.1 are 1.525 and miss. The reach counts from the centre line;
        // adding half the stroke width would turn that miss into a hit.
        for (const QPointF& direction : {QPointF(0, 1), QPointF(0, -1), QPointF(1, 0)}) {
            const QPointF base = direction.x() > 0 ? QPointF(350, 150) : QPointF(200, 150);
            QCOMPARE(canvas.view.annotationAt(base + direction * (5.9 / zoom)), thin);
            QCOMPARE(canvas.view.annotationAt(base + direction * (6.1 / zoom)), QString());
        }
        // A wide line is hit anywhere on its stroke.
        const QString wide = canvas.add(polylineOf(AnnotationLine, {QPointF(50, 50), QPointF(350, 50)}, 40));
        QCOMPARE(canvas.view.annotationAt(QPointF(200, 69)), wide);
        // The stroke ends at y 70, so this is one unit past its edge plus the reach: y 74 at zoom
        // 2.
        QCOMPARE(canvas.view.annotationAt(QPointF(200, 71 + 6 / zoom)), QString());
    }

    void cursorShapesFollowTheHover()
    {
        CanvasFixture canvas;
        const QRectF box(100, 100, 100, 80);
        const QString id = canvas.add(rectangleAt(box));
        CanvasDriver& driver = canvas.driver;

        driver.move(QPointF(300, 250));
        QCOMPARE(driver.cursor(), Qt::ArrowCursor);
        driver.move(box.center());
        QCOMPARE(canvas.view.hoveredAnnotation()->id, id);
        QCOMPARE(driver.cursor(), Qt::OpenHandCursor);
        // 5 to the right of the box and 5 above its corner: a corner handle also catches the
        // pointer outside the box.
        driver.move(box.bottomRight() + QPointF(5, -5));
        QCOMPARE(driver.cursor(), Qt::SizeAllCursor);
        driver.move(canvas.view.rotationHandlePos(canvas.object(0)));
        QCOMPARE(driver.cursor(), Qt::CrossCursor);
        QCOMPARE(canvas.view.hoveredAnnotation()->id, id);

        // A tool that does not draw rectangles shows the outline, not the handles,
        // until the rectangle is selected.
        canvas.view.setTool(EditorView::Ellipse);
        driver.move(box.center());
        QCOMPARE(canvas.view.hoveredAnnotation()->id, id);
        QCOMPARE(driver.cursor(), Qt::CrossCursor);
        driver.move(box.topLeft());
        QCOMPARE(driver.cursor(), Qt::CrossCursor);
        canvas.view.selectAnnotation(id);
        // The tool is still Ellipse, so the selection alone makes the corner a handle again. The
        // cursor is read after a further move, one unit along and still on the handle.
        driver.move(box.topLeft() + QPointF(1, 0));
        QCOMPARE(driver.cursor(), Qt::SizeAllCursor);
    }

    void cropCursorsFollowTheHandles_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("handle");
        QTest::addColumn<int>("cursor");
        // The selection is (100, 50, 200, 150).
        QTest::newRow("3 px inside the top-left corner") << QPointF(103, 53) << 0 << int(Qt::SizeFDiagCursor);
        QTest::newRow("top centre") << QPointF(200, 50) << 1 << int(Qt::SizeVerCursor);
        QTest::newRow("top right") << QPointF(300, 50) << 2 << int(Qt::SizeBDiagCursor);
        QTest::newRow("right centre") << QPointF(300, 125) << 3 << int(Qt::SizeHorCursor);
        QTest::newRow("bottom right") << QPointF(300, 200) << 4 << int(Qt::SizeFDiagCursor);
        QTest::newRow("bottom left") << QPointF(100, 200) << 6 << int(Qt::SizeBDiagCursor);
        QTest::newRow("inside") << QPointF(150, 100) << -1 << int(Qt::OpenHandCursor);
        QTest::newRow("outside") << QPointF(20, 20) << -1 << int(Qt::CrossCursor);
    }

    void cropCursorsFollowTheHandles()
    {
        QFETCH(QPointF, at);
        QFETCH(int, handle);
        QFETCH(int, cursor);
        CanvasFixture canvas;
        canvas.view.setTool(EditorView::Crop);
        canvas.view.setCropRect(QRect(100, 50, 200, 150));
        // cropHandleAt() takes a viewport position, so the driver converts the scene point. It is
        // asked before the pointer moves, so the answer cannot come from a hover.
        QCOMPARE(canvas.view.cropHandleAt(canvas.driver.at(at)), handle);
        canvas.driver.move(at);
        QCOMPARE(int(canvas.driver.cursor()), cursor);
    }

    void hoverFollowsThePointerToTheRotationHandle()
    {
        CanvasFixture canvas;
        const QRectF box(150, 120, 100, 60);
        const QString id = canvas.add(rectangleAt(box, 30));
        const QPointF handle = canvas.view.rotationHandlePos(canvas.object(0));
        // The middle of the top edge after turning: (200, 120) goes 30 degrees around (200, 150)
        // to about (215, 124). The pointer path runs from here to the handle.
        const QPointF top = annotationTransform(canvas.object(0)).map(QPointF(box.center().x(), box.top()));
        // The handle is outside the object's hit area, so the hover at the end of the path cannot
        // come from annotationAt().
        QVERIFY(canvas.view.annotationAt(handle).isEmpty());

        canvas.driver.move(box.center());
        // Eleven stops, both ends included. The pointer is tested before its id because a lost
        // hover yields null, and the message names the stop that failed.
        for (int i = 0; i <= 10; ++i) {
            canvas.driver.move(top + (handle - top) * (i / 10.0));
            QVERIFY2(canvas.view.hoveredAnnotation() && canvas.view.hoveredAnnotation()->id == id,
                qPrintable(QString::number(i)));
        }
        QCOMPARE(canvas.driver.cursor(), Qt::CrossCursor);
        // Beyond the zone the hover ends.
        canvas.driver.move(handle + QPointF(0, -40));
        QVERIFY(!canvas.view.hoveredAnnotation());
    }

    void anInsertedObjectIsHoveredOnlyAfterTheNextMove()
    {
        CanvasFixture canvas;
        canvas.view.setTool(EditorView::Rectangle);
        canvas.driver.drag(QPointF(100, 100), QPointF(160, 140));
        QVERIFY(canvas.view.selectedAnnotation());
        QVERIFY(!canvas.view.hoveredAnnotation());
        canvas.driver.move(QPointF(130, 120));
        QCOMPARE(canvas.view.hoveredAnnotation()->id, canvas.object(0).id);
    }

    void handlesFollowTheKind()
    {
        CanvasFixture canvas;
        Annotation curved = polylineOf(AnnotationArrow, {QPointF(0, 0), QPointF(100, 0), QPointF(50, 80)});
        curved.curvedArrow = true;
        // The third point bends the curve without lying on it, so its handle sits on the middle of
        // the quadratic curve: 0.25·(0, 0) + 0.5·(50, 80) + 0.25·(100, 0) = (50, 40).
        QCOMPARE(canvas.view.annotationHandles(curved, false),
            QList<QPointF>({QPointF(0, 0), QPointF(100, 0), QPointF(50, 40)}));
        const Annotation polyline =
            polylineOf(AnnotationLine, {QPointF(0, 0), QPointF(50, 10), QPointF(100, 0)});
        QCOMPARE(canvas.view.annotationHandles(polyline, false), QList<QPointF>({QPointF(0, 0), QPointF(100, 0)}));
        const Annotation turned = rectangleAt(QRectF(0, 0, 10, 20), 90);
        // Handle 0 stays the object's own top-left corner: its offset (-5, -10) from the centre
        // (5, 10) turns into (10, -5), which gives (15, 5).
        QCOMPARE(canvas.view.annotationHandles(turned, true).at(0), QPointF(15, 5));
        Annotation dimension;
        dimension.kind = AnnotationDimension;
        QVERIFY(canvas.view.annotationHandles(dimension, true).isEmpty());
        QCOMPARE(canvas.view.annotationHandleAt(QPoint(0, 0), &dimension), -1);

        // The rotation handle keeps 24 viewport pixels above the top at every zoom.
        const Annotation upright = rectangleAt(QRectF(100, 100, 100, 50));
        for (double zoom : {0.5, 2.0}) {
            // Zoom 0.5 puts the handle 48 units up at y 52, zoom 2 puts it 12 units up at y 88.
            canvas.view.setZoomPreference(QStringLiteral("custom"), zoom);
            QCOMPARE(canvas.view.rotationHandlePos(upright), QPointF(150, 100 - 24 / zoom));
        }
    }
};

ORVANTHELIX_TEST_MAIN(EditorViewHitTestingTest)
#include "tst_editor_view_hit_testing.moc"
