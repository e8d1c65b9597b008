/*
 * Plays mouse and keyboard gestures on the view: drawing, moving, resizing, rotating, cropping,
 * panning, dragging the background, deleting and cancelling. Most driver calls take picture
 * coordinates, while pressAt, moveTo and releaseAt take viewport pixels. During a drag the view
 * shows a preview and leaves the document alone; the release turns the result into one undo
 * command, or none if nothing changed. Cropping differs, since its drags only change the selection
 * and Return makes the command. The tests compare the undo count, the objects and the emitted
 * signals.
 */
#include "support/TestMain.h"

#include "CanvasFixture.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtMath>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// A point at the angle (degrees, clockwise from straight up) around a centre.
QPointF atAngle(QPointF centre, double radius, double degrees)
{
    // Screen y grows downwards, so up is -cos: 0 degrees gives (0, -radius), 90 gives (radius, 0)
    // and -90 gives (-radius, 0).
    const double radians = qDegreesToRadians(degrees);
    return centre + radius * QPointF(std::sin(radians), -std::cos(radians));
}

bool isStrokeRed(QRgb pixel)
{
    // The default stroke is (212, 56, 69). The loose limits also accept a pixel lightly blended
    // with the white picture, while plain white fails on green and blue.
    return qRed(pixel) > 150 && qGreen(pixel) < 120 && qBlue(pixel) < 120;
}

} // namespace

class EditorViewGesturesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawingToolsAddOneSelectedObject_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("kind");
        QTest::newRow("arrow") << int(EditorView::Arrow) << int(AnnotationArrow);
        QTest::newRow("line") << int(EditorView::Line) << int(AnnotationLine);
        QTest::newRow("rectangle") << int(EditorView::Rectangle) << int(AnnotationRectangle);
        QTest::newRow("ellipse") << int(EditorView::Ellipse) << int(AnnotationEllipse);
        QTest::newRow("highlight") << int(EditorView::Highlight) << int(AnnotationHighlight);
        QTest::newRow("redaction") << int(EditorView::Redaction) << int(AnnotationRedaction);
        QTest::newRow("pixelate") << int(EditorView::Pixelate) << int(AnnotationPixelate);
        QTest::newRow("step") << int(EditorView::Step) << int(AnnotationStep);
        QTest::newRow("blur") << int(EditorView::Blur) << int(AnnotationBlur);
        QTest::newRow("blur-smooth") << int(EditorView::BlurSmooth) << int(AnnotationBlurSmooth);
        QTest::newRow("spotlight") << int(EditorView::Spotlight) << int(AnnotationSpotlight);
    }

    void drawingToolsAddOneSelectedObject()
    {
        QFETCH(int, tool);
        QFETCH(int, kind);
        CanvasFixture canvas;
        QVERIFY(canvas.exposed);
        canvas.view.setTool(EditorView::Tool(tool));
        // Created after setTool, so it counts only what the drawing does to the selection.
        QSignalSpy selections(&canvas.view, &EditorView::selectionChanged);

        const QPointF from(100, 100);
        const QPointF to(160, 140);
        canvas.driver.drag(from, to);

        QCOMPARE(canvas.undo()->count(), 1);
        QCOMPARE(canvas.undo()->text(0), QStringLiteral("Objekt hinzufügen"));
        const Annotation& drawn = canvas.object(0);
        QCOMPARE(drawn.kind, kind);
        QVERIFY(drawn.canvasOverlay);
        QCOMPARE(canvas.view.selectedAnnotation()->id, drawn.id);
        QCOMPARE(selections.count(), 1);
        QCOMPARE(canvas.view.currentInteractionMode(), EditorView::Idle);

        switch (kind) {
        // The press at (100, 100) becomes the centre: 100 - 24 = 76 with the diameter of 48. The
        // rest of the drag has no effect.
        case AnnotationStep:
            // A step keeps its press position and the default diameter.
            QCOMPARE(drawn.bounds, QRectF(76, 76, 48, 48));
            QCOMPARE(drawn.sequenceValue, 1);
            QCOMPARE(drawn.stroke, QColor(Qt::white));
            break;
        case AnnotationArrow:
        case AnnotationLine:
            QCOMPARE(drawn.points, QList<QPointF>({from, to}));
            QCOMPARE(drawn.bounds, QRectF(from, to));
            break;
        // The drag helper stops once halfway, which gives the middle point (130, 120).
        case AnnotationHighlight:
            // A freehand stroke through every pointer position, in the stroke colour.
            QCOMPARE(drawn.points, QList<QPointF>({from, (from + to) / 2, to}));
            QCOMPARE(drawn.fill, drawn.stroke);
            break;
        // The box shapes span the drag from corner to corner, 60 x 40, with the default stroke.
        default:
            QCOMPARE(drawn.bounds, QRectF(from, to));
            QCOMPARE(drawn.stroke, QColor(0xd4, 0x38, 0x45));
            break;
        }
        if (kind == AnnotationRedaction)
            QCOMPARE(drawn.fill, QColor(Qt::black));
        if (kind == AnnotationSpotlight)
            QCOMPARE(drawn.opacity, 0.55);
    }

    void gesturesWithoutAChangeAddNothing()
    {
        // At zoom 5 one picture pixel covers five viewport pixels, so a drag can be real on screen
        // and still be shorter than one picture pixel.
        CanvasFixture canvas(QSize(400, 300), 5);
        canvas.view.setTool(EditorView::Rectangle);
        canvas.driver.click(QPointF(20, 20));
        // Two viewport pixels are 0.4 image pixels here.
        const QPoint start = canvas.driver.at(QPointF(30, 30));
        canvas.driver.pressAt(start);
        canvas.driver.moveTo(start + QPoint(2, 2));
        canvas.driver.releaseAt(start + QPoint(2, 2));
        QCOMPARE(canvas.undo()->count(), 0);
        QVERIFY(canvas.document.state().annotations.isEmpty());

        // Pressing an object and letting go in place moves nothing.
        CanvasFixture moving;
        moving.add(rectangleAt(QRectF(100, 100, 80, 60)));
        moving.driver.move(QPointF(140, 130));
        moving.driver.click(QPointF(140, 130));
        QCOMPARE(moving.undo()->count(), 1);
        QCOMPARE(moving.object(0).bounds, QRectF(100, 100, 80, 60));
    }

    void editGesturesAreOneCommand_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("move") << QStringLiteral("move");
        QTest::newRow("resize") << QStringLiteral("resize");
        QTest::newRow("rotate") << QStringLiteral("rotate");
    }

    void editGesturesAreOneCommand()
    {
        QFETCH(QString, gesture);
        CanvasFixture canvas;
        const QRectF box(100, 80, 100, 100);
        canvas.add(rectangleAt(box));
        const int before = canvas.undo()->count();

        // Handles belong to the hovered object: hover it first, then the handle.
        canvas.driver.move(box.center());
        QPointF grip = box.center();
        if (gesture == QLatin1String("resize"))
            grip = box.bottomRight();
        else if (gesture == QLatin1String("rotate"))
            grip = canvas.view.rotationHandlePos(canvas.object(0));
        canvas.driver.move(grip);
        canvas.driver.press(grip);
        // The pointer goes 30 right and 20 down in two steps, which must still end as a single
        // command.
        canvas.driver.move(grip + QPointF(15, 10));
        canvas.driver.move(grip + QPointF(30, 20));
        canvas.driver.release(grip + QPointF(30, 20));

        QCOMPARE(canvas.undo()->count(), before + 1);
        QCOMPARE(canvas.undo()->text(before), QStringLiteral("Objekt bearbeiten"));
        const Annotation& edited = canvas.object(0);
        QVERIFY(edited.canvasOverlay);
        // Moving shifts the box by (30, 20); resizing at the bottom right corner adds the same to
        // 100 x 100 and keeps the top left. The angle depends on how far the handle lies from the
        // centre, so only its range is checked.
        if (gesture == QLatin1String("move"))
            QCOMPARE(edited.bounds, box.translated(30, 20));
        else if (gesture == QLatin1String("resize"))
            QCOMPARE(edited.bounds, QRectF(100, 80, 130, 120));
        else
            QVERIFY(edited.rotationDegrees > 10 && edited.rotationDegrees < 40);
    }

    void rotationSnapsToMultiplesOf45_data()
    {
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("expected");
        // The rows bracket the snapping distance: 43 is 2 degrees from 45 and -3 is 3 from 0, so
        // both snap, while 40 is 5 away and stays.
        QTest::newRow("43 snaps to 45") << 43.0 << 45.0;
        QTest::newRow("40 stays") << 40.0 << 40.0;
        QTest::newRow("-3 snaps to 0") << -3.0 << 0.0;
        QTest::newRow("back to the start") << 0.0 << 0.0;
    }

    void rotationSnapsToMultiplesOf45()
    {
        QFETCH(double, turn);
        QFETCH(double, expected);
        CanvasFixture canvas;
        const QRectF box(100, 80, 100, 100);
        canvas.add(rectangleAt(box));
        const int before = canvas.undo()->count();
        const QPointF handle = canvas.view.rotationHandlePos(canvas.object(0));
        // The handle stands straight above the centre, so the distance in y is the whole radius
        // and the start angle is 0.
        const double radius = box.center().y() - handle.y();

        canvas.driver.move(box.center());
        canvas.driver.move(handle);
        QCOMPARE(canvas.driver.cursor(), Qt::CrossCursor);
        canvas.driver.press(handle);
        // The pointer stays on the handle's circle and passes half the turn first, so its angle
        // around the centre is the turn itself.
        canvas.driver.move(atAngle(box.center(), radius, turn / 2));
        canvas.driver.move(atAngle(box.center(), radius, turn));
        canvas.driver.release(atAngle(box.center(), radius, turn));

        // Covers two rows: the snapped -3 and the turn that never leaves the start.
        if (expected == 0) {
            // An unchanged angle makes no command.
            QCOMPARE(canvas.undo()->count(), before);
            QCOMPARE(canvas.object(0).rotationDegrees, 0.0);
            return;
        }
        QCOMPARE(canvas.undo()->count(), before + 1);
        // Pointer positions are whole viewport pixels, so an unsnapped angle is near.
        QVERIFY2(std::abs(canvas.object(0).rotationDegrees - expected) < 0.5,
            qPrintable(QString::number(canvas.object(0).rotationDegrees)));
    }

    void shiftConstrainsTheDrawnShape_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QPointF>("end");
        // The longer side of the drag sets the square: from (10, 10) to (50, 20) is 40 x 10 and
        // becomes 40 x 40. In the next row 20 x -8 becomes 20 x 20 above the start, from y = -10
        // to 10, beyond the top of the picture.
        QTest::newRow("square") << int(EditorView::Rectangle) << QPointF(50, 20) << QRectF(10, 10, 40, 40) << QPointF();
        QTest::newRow("square upwards")
            << int(EditorView::Ellipse) << QPointF(30, 2) << QRectF(10, -10, 20, 20) << QPointF();
        // Lines keep the longer axis: a drag of (30, 10) is flattened to (30, 0), so the end is
        // (40, 10). The bounds of a flat line still get a thickness of 1.
        QTest::newRow("horizontal arrow")
            << int(EditorView::Arrow) << QPointF(40, 20) << QRectF(10, 10, 30, 1) << QPointF(40, 10);
        QTest::newRow("vertical line")
            << int(EditorView::Line) << QPointF(20, 40) << QRectF(10, 10, 1, 30) << QPointF(10, 40);
    }

    void shiftConstrainsTheDrawnShape()
    {
        QFETCH(int, tool);
        QFETCH(QPointF, to);
        QFETCH(QRectF, bounds);
        QFETCH(QPointF, end);
        CanvasFixture canvas;
        canvas.view.setTool(EditorView::Tool(tool));
        canvas.driver.drag(QPointF(10, 10), to, Qt::ShiftModifier);
        QCOMPARE(canvas.undo()->count(), 1);
        QCOMPARE(canvas.object(0).bounds, bounds);
        // The box rows carry a null end, since their points are not checked.
        if (!end.isNull())
            QCOMPARE(canvas.object(0).points.last(), end);
    }

    void shiftKeyChangesTheDraftAtOnce()
    {
        CanvasFixture canvas;
        canvas.view.setTool(EditorView::Rectangle);
        QSignalSpy previews(&canvas.view, &EditorView::annotationPreviewDisplayed);
        canvas.driver.press(QPointF(100, 100));
        canvas.driver.move(QPointF(140, 110));
        // The draft is drawn later than the event, so each change waits for its own signal before
        // the viewport is grabbed.
        QTRY_COMPARE(previews.count(), 1);

        // The bottom edge of a 40 x 40 square lies at y = 140, that of the 40 x 10 box at y = 110.
        const auto edgeAt = [&](double y) {
            // x = 120 lies within the width of both shapes, 100 to 140, so the sample meets the
            // bottom edge of whichever is shown.
            const QImage shown = canvas.view.viewport()->grab().toImage();
            return isStrokeRed(shown.pixel(canvas.driver.at(QPointF(120, y))));
        };
        QVERIFY(edgeAt(110));
        QVERIFY(!edgeAt(140));

        // No mouse move follows: the key alone has to redraw the draft from the last pointer
        // position.
        canvas.driver.keyPress(Qt::Key_Shift);
        QTRY_COMPARE(previews.count(), 2);
        QVERIFY(edgeAt(140));
        QVERIFY(!edgeAt(110));

        canvas.driver.keyRelease(Qt::Key_Shift);
        QTRY_COMPARE(previews.count(), 3);
        QVERIFY(edgeAt(110));
        QVERIFY(!edgeAt(140));

        // Shift is up again at the release, so the free 40 x 10 box is what counts.
        canvas.driver.release(QPointF(140, 110));
        QCOMPARE(canvas.object(0).bounds, QRectF(100, 100, 40, 10));
    }

    void stepsContinueTheHighestNumber()
    {
        CanvasFixture canvas;
        canvas.view.setTool(EditorView::Step);
        canvas.driver.click(QPointF(50, 50));
        canvas.driver.click(QPointF(150, 50));
        QCOMPARE(canvas.object(0).sequenceValue, 1);
        QCOMPARE(canvas.object(1).sequenceValue, 2);
        QCOMPARE(canvas.object(0).bounds, QRectF(26, 26, 48, 48));

        // With step 1 gone, step 2 is still the highest, so the next one gets 3. Numbering by the
        // count of steps would give 2 a second time.
        canvas.document.removeObject(canvas.object(0).id);
        canvas.driver.click(QPointF(250, 50));
        // The remaining step moved down to index 0, so the new one is at 1. The stack holds three
        // adds and one removal.
        QCOMPARE(canvas.object(1).sequenceValue, 3);
        QCOMPARE(canvas.undo()->count(), 4);
    }

    void resizingAStepScalesItsNumber_data()
    {
        QTest::addColumn<double>("pull");
        QTest::addColumn<double>("diameter");
        QTest::addColumn<double>("fontSize");
        // The number keeps its share of the diameter, 24 / 48 = 0.5, so 96 gives 48. In the next
        // row both values are capped separately, since half of 32768 would be 16384, not 2048.
        QTest::newRow("doubled") << 48.0 << 96.0 << 48.0;
        QTest::newRow("beyond the limits") << 1'000'000.0 << 32768.0 << 2048.0;
    }

    void resizingAStepScalesItsNumber()
    {
        QFETCH(double, pull);
        QFETCH(double, diameter);
        QFETCH(double, fontSize);
        CanvasFixture canvas;
        Annotation step;
        step.kind = AnnotationStep;
        step.bounds = QRectF(100, 100, 48, 48);
        step.fontSize = 24;
        canvas.add(step);
        QSignalSpy resized(&canvas.view, &EditorView::stepResized);

        const QPointF corner(148, 148);
        canvas.driver.move(QPointF(124, 124));
        canvas.driver.move(corner);
        canvas.driver.press(corner);
        // The pull is twice as far in x as in y, yet the step stays round: the larger pull sets
        // the diameter.
        canvas.driver.move(corner + QPointF(pull, pull / 2));
        canvas.driver.release(corner + QPointF(pull, pull / 2));

        QCOMPARE(canvas.object(0).bounds, QRectF(100, 100, diameter, diameter));
        QCOMPARE(canvas.object(0).fontSize, fontSize);
        // One signal for the whole gesture, with the diameter first and the font size second.
        QCOMPARE(resized.count(), 1);
        QCOMPARE(resized.at(0).at(0).toDouble(), diameter);
        QCOMPARE(resized.at(0).at(1).toDouble(), fontSize);
    }

    void resizingARotatedBoxKeepsTheOppositeCorner()
    {
        CanvasFixture canvas;
        canvas.add(rectangleAt(QRectF(150, 100, 100, 40), 90));
        // A copy, because the drag changes the object and its old size is compared later.
        const Annotation before = canvas.object(0);
        // Corners 0 and 2 lie opposite each other, so pulling 2 must leave 0 in place.
        const QList<QPointF> corners = canvas.view.annotationHandles(before, true);

        canvas.driver.move(before.bounds.center());
        canvas.driver.move(corners.at(2));
        canvas.driver.press(corners.at(2));
        canvas.driver.move(corners.at(2) + QPointF(-20, 30));
        canvas.driver.release(corners.at(2) + QPointF(-20, 30));

        const QList<QPointF> after = canvas.view.annotationHandles(canvas.object(0), true);
        QCOMPARE(canvas.object(0).rotationDegrees, 90.0);
        QVERIFY(canvas.object(0).bounds.size() != before.bounds.size());
        // A new size shifts the centre of the box, so the bounds must be placed anew to hold the
        // turned corner 0. The trigonometry leaves tiny rounding errors, hence the tolerance.
        QVERIFY(QLineF(after.at(0), corners.at(0)).length() < 1e-9);
    }

    void draggingTheBendHandleCurvesAnArrow()
    {
        CanvasFixture canvas;
        canvas.add(polylineOf(AnnotationArrow, {QPointF(50, 50), QPointF(150, 50)}));
        // Touches the shaft away from its middle first, so that the arrow is hovered before the
        // pointer reaches the bend handle at (100, 50).
        canvas.driver.move(QPointF(80, 50));
        canvas.driver.move(QPointF(100, 50));
        canvas.driver.press(QPointF(100, 50));
        canvas.driver.move(QPointF(100, 70));
        canvas.driver.release(QPointF(100, 90));

        const Annotation& arrow = canvas.object(0);
        QVERIFY(arrow.curvedArrow);
        // The third point is the control point of the curve, not the place of the handle. The
        // middle of a quadratic curve is at y = 50 / 4 + c / 2 + 50 / 4 = 25 + c / 2, so a release
        // at 90 gives c = 130.
        QCOMPARE(arrow.points, QList<QPointF>({QPointF(50, 50), QPointF(150, 50), QPointF(100, 130)}));
    }

    void anotherToolSelectsOnClickAndDrawsOnDrag()
    {
        CanvasFixture canvas;
        const QString rectangle = canvas.add(rectangleAt(QRectF(100, 100, 100, 80)));
        canvas.view.setTool(EditorView::Arrow);
        canvas.driver.move(QPointF(150, 140));
        QCOMPARE(canvas.view.hoveredAnnotation()->id, rectangle);
        QCOMPARE(canvas.driver.cursor(), Qt::CrossCursor);
        canvas.driver.click(QPointF(150, 140));
        QCOMPARE(canvas.view.selectedAnnotation()->id, rectangle);
        QCOMPARE(canvas.undo()->count(), 1);

        // Created after the click, so it sees only the selection changes of the drag.
        QSignalSpy selections(&canvas.view, &EditorView::selectionChanged);
        canvas.driver.drag(QPointF(150, 140), QPointF(250, 200));
        QCOMPARE(canvas.undo()->count(), 2);
        const Annotation& arrow = canvas.object(1);
        QCOMPARE(arrow.kind, int(AnnotationArrow));
        QCOMPARE(arrow.points.first(), QPointF(150, 140));
        // The selection was cleared when the drag began, then went to the arrow.
        QCOMPARE(selections.count(), 2);
        QCOMPARE(selections.at(0).at(0).toString(), QString());
        QCOMPARE(canvas.view.selectedAnnotation()->id, arrow.id);
    }

    void cropDragsWithARatio_data()
    {
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRect>("expected");
        // A width of 600 asks for a height of 300 at the ratio of 2, a height of 100 for a width
        // of only 200. The larger one gives 600 x 300.
        QTest::newRow("the larger demand wins") << QPointF(700, 200) << QRect(100, 100, 600, 300);
        // A height of 900 would need a width of 1800. The right edge leaves 900, so the height
        // falls to 450; a pointer outside the picture gives the same.
        QTest::newRow("limited by the right edge") << QPointF(1000, 1000) << QRect(100, 100, 900, 450);
        QTest::newRow("beyond the image") << QPointF(1400, 1300) << QRect(100, 100, 900, 450);
    }

    void cropDragsWithARatio()
    {
        QFETCH(QPointF, to);
        QFETCH(QRect, expected);
        CanvasFixture canvas(QSize(1000, 1000), 0.5);
        QSignalSpy modes(&canvas.view, &EditorView::cropModeChanged);
        canvas.view.setTool(EditorView::Crop);
        QCOMPARE(modes.count(), 1);
        QCOMPARE(canvas.view.currentCropSelection(), QRect(0, 0, 1000, 1000));
        // The ratio is width to height. The full 1000 x 1000 selection shrinks to 1000 x 500 and
        // stays centred, hence y = 250.
        canvas.view.setCropAspectRatio(2);
        QCOMPARE(canvas.view.currentCropSelection(), QRect(0, 250, 1000, 500));

        // (100, 100) lies above this selection, so the drag opens a new one and does not move the
        // old.
        canvas.driver.drag(QPointF(100, 100), to);
        QCOMPARE(canvas.view.currentCropSelection(), expected);
        QCOMPARE(canvas.undo()->count(), 0);

        // Return applies the selection as one command and leaves the Crop tool.
        QSignalSpy tools(&canvas.view, &EditorView::toolChanged);
        canvas.driver.keyClick(Qt::Key_Return);
        QCOMPARE(canvas.undo()->count(), 1);
        QCOMPARE(canvas.undo()->text(0), QStringLiteral("Bild zuschneiden"));
        QCOMPARE(canvas.document.state().crop, expected);
        QCOMPARE(canvas.view.currentTool(), EditorView::Select);
        QCOMPARE(tools.count(), 1);
        QCOMPARE(modes.count(), 2);
        QCOMPARE(modes.last().at(0).toBool(), false);
    }

    void cropMoveAndFreeResizeStayInTheImage()
    {
        CanvasFixture canvas(QSize(1000, 1000), 0.5);
        canvas.view.setTool(EditorView::Crop);
        canvas.view.setCropRect(QRect(200, 200, 400, 300));
        // Moved by the inside, it stops at the image edge.
        canvas.driver.drag(QPointF(300, 300), QPointF(1100, 300));
        // A move keeps the size. The pointer asked for x = 200 + 800 = 1000, but the last place
        // that fits is 1000 - 400 = 600.
        QCOMPARE(canvas.view.currentCropSelection(), QRect(600, 200, 400, 300));
        // The left edge dragged past the right one stops a pixel before it.
        canvas.driver.move(QPointF(600, 350));
        canvas.driver.drag(QPointF(600, 350), QPointF(1000, 350));
        // The right edge stays at 1000, so the selection ends at x = 999 with a width of 1,
        // neither empty nor mirrored.
        QCOMPARE(canvas.view.currentCropSelection(), QRect(999, 200, 1, 300));
    }

    void undoEndsCropping()
    {
        CanvasFixture canvas;
        canvas.add(rectangleAt(QRectF(10, 10, 20, 20)));
        canvas.view.setTool(EditorView::Crop);
        QSignalSpy tools(&canvas.view, &EditorView::toolChanged);
        QSignalSpy modes(&canvas.view, &EditorView::cropModeChanged);
        // Undo works from the keyboard while cropping and ends the crop with it: the rectangle
        // goes, the tool falls back to Select and the selection is cleared, with one signal each
        // for tool and mode.
        canvas.driver.keyClick(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(canvas.document.state().annotations.isEmpty());
        QCOMPARE(canvas.view.currentTool(), EditorView::Select);
        QCOMPARE(tools.count(), 1);
        QCOMPARE(modes.count(), 1);
        QCOMPARE(canvas.view.currentCropSelection(), QRect());
    }

    void backgroundDragClampsItsOffsets()
    {
        CanvasFixture canvas;
        BackgroundStyle style;
        style.enabled = true;
        canvas.document.setBackground(style);
        canvas.view.setZoomPreference(QStringLiteral("custom"), 0.5);
        const int before = canvas.undo()->count();
        QSignalSpy previews(&canvas.view, &EditorView::backgroundPreviewDisplayed);

        // 50,000 scene units to the right are 25,000 viewport pixels at this zoom.
        const QPoint start = canvas.driver.at(QPointF(200, 150));
        // No Alt is held: at this zoom a plain press on the picture drags the background, while in
        // the next test, at actual size, it pans.
        canvas.driver.pressAt(start);
        canvas.driver.moveTo(start + QPoint(100, 0));
        QTRY_COMPARE(previews.count(), 1);
        // The preview leaves the document as it was; the offset is written at the release.
        QCOMPARE(canvas.document.state().background.offsetX, 0);
        canvas.driver.moveTo(start + QPoint(25'000, 0));
        canvas.driver.releaseAt(start + QPoint(25'000, 0));

        QCOMPARE(canvas.undo()->count(), before + 1);
        QCOMPARE(canvas.undo()->text(before), QStringLiteral("Hintergrund bearbeiten"));
        // The 50,000 units asked for are cut to the limit of 32768.
        QCOMPARE(canvas.document.state().background.offsetX, 32768);
        QCOMPARE(canvas.document.state().background.offsetY, 0);
    }

    void aPlainPressPansAtActualSizeAndAltDragsTheBackground()
    {
        CanvasFixture canvas(QSize(1600, 1200));
        BackgroundStyle style;
        style.enabled = true;
        canvas.document.setBackground(style);
        canvas.view.setZoomPreference(QStringLiteral("actual"), 1);
        QScrollBar* horizontal = canvas.view.horizontalScrollBar();
        // Panning needs room to scroll, so the picture must be larger than the viewport.
        QVERIFY(horizontal->maximum() > horizontal->minimum());
        const int before = canvas.undo()->count();

        const QPoint start = canvas.driver.at(QPointF(800, 600));
        const int scrolled = horizontal->value();
        canvas.driver.pressAt(start);
        QCOMPARE(canvas.driver.cursor(), Qt::ClosedHandCursor);
        canvas.driver.moveTo(start - QPoint(60, 0));
        canvas.driver.releaseAt(start - QPoint(60, 0));
        // The picture follows the hand: dragging 60 to the left raises the scroll value by 60.
        // Only the view has changed, so there is no command.
        QCOMPARE(horizontal->value(), scrolled + 60);
        QCOMPARE(canvas.undo()->count(), before);

        // The pan has moved the picture in the viewport, so the same picture point has to be
        // looked up again.
        const QPoint again = canvas.driver.at(QPointF(800, 600));
        canvas.driver.pressAt(again, Qt::AltModifier);
        canvas.driver.moveTo(again + QPoint(40, -30), Qt::AltModifier);
        canvas.driver.releaseAt(again + QPoint(40, -30), Qt::AltModifier);
        QCOMPARE(canvas.undo()->count(), before + 1);
        QCOMPARE(canvas.undo()->text(before), QStringLiteral("Hintergrund bearbeiten"));
        QCOMPARE(canvas.document.state().background.offsetX, 40);
        QCOMPARE(canvas.document.state().background.offsetY, -30);
    }

    void deleteRemovesTheSelectionButNotDuringAPreview()
    {
        CanvasFixture canvas;
        const QString id = canvas.add(rectangleAt(QRectF(10, 10, 20, 20)));
        canvas.view.selectAnnotation(id);
        BackgroundStyle previewed;
        previewed.enabled = true;
        canvas.view.previewBackground(previewed);
        // The object is still selected, so it is the preview that makes Delete do nothing.
        canvas.driver.keyClick(Qt::Key_Delete);
        QCOMPARE(canvas.document.state().annotations.size(), 1);
        QCOMPARE(canvas.undo()->count(), 1);

        canvas.view.endBackgroundPreview();
        // The preview ends with the next pass of the event loop.
        QCoreApplication::processEvents();
        canvas.driver.keyClick(Qt::Key_Delete);
        QVERIFY(canvas.document.state().annotations.isEmpty());
        QCOMPARE(canvas.undo()->text(1), QStringLiteral("Objekt löschen"));
        // With nothing selected, Delete does nothing.
        canvas.driver.keyClick(Qt::Key_Delete);
        QCOMPARE(canvas.undo()->count(), 2);
    }

    void escapeCancelsAGesture()
    {
        CanvasFixture canvas;
        const QRectF box(100, 100, 80, 60);
        canvas.add(rectangleAt(box));
        canvas.driver.move(box.center());
        canvas.driver.press(box.center());
        canvas.driver.move(box.center() + QPointF(40, 40));
        QCOMPARE(canvas.view.currentInteractionMode(), EditorView::Move);
        // Created after the press, so the single signal is the one for the selection that Escape
        // clears.
        QSignalSpy selections(&canvas.view, &EditorView::selectionChanged);

        canvas.driver.keyClick(Qt::Key_Escape);
        QCOMPARE(canvas.view.currentInteractionMode(), EditorView::Idle);
        // The button is still down when Escape comes. Its late release must not bring the
        // cancelled move back.
        canvas.driver.release(box.center() + QPointF(40, 40));
        QCOMPARE(canvas.undo()->count(), 1);
        QCOMPARE(canvas.object(0).bounds, box);
        QCOMPARE(selections.count(), 1);
        QVERIFY(!canvas.view.selectedAnnotation());

        // Escape also leaves a drawing tool, a gesture or not.
        canvas.view.setTool(EditorView::Ellipse);
        canvas.driver.press(QPointF(10, 10));
        canvas.driver.move(QPointF(50, 50));
        canvas.driver.keyClick(Qt::Key_Escape);
        // The tool is already back at Select, so this release must not add the ellipse.
        canvas.driver.release(QPointF(50, 50));
        QCOMPARE(canvas.view.currentTool(), EditorView::Select);
        QCOMPARE(canvas.undo()->count(), 1);
    }
};

ORVANTHELIX_TEST_MAIN(EditorViewGesturesTest)
#include "tst_editor_view_gestures.moc"
