#include "support/TestMain.h"

#include "CanvasFixture.h"
#include "capture/SelectionGeometry.h"

#include <QDir>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Kept beside the test program for a look by eye.
QImage grabAndKeep(EditorView& view, const QString& name)
{
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (shot.save(path))
        qInfo("canvas picture: %s", qPrintable(path));
    return shot;
}

bool near(QRgb pixel, QColor colour, int tolerance = 40)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Whether any pixel within the square of that radius has the colour.
bool colourAround(const QImage& image, QPoint centre, QColor colour, int radius = 1)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if (near(image.pixel(centre + QPoint(dx, dy)), colour))
                return true;
        }
    }
    return false;
}

// The thin cross-hair blends with what lies under it; orange keeps more red than green, and little blue.
bool crossHairAround(const QImage& image, QPoint centre)
{
    for (int dx = -1; dx <= 1; ++dx) {
        const QRgb pixel = image.pixel(centre + QPoint(dx, 0));
        if (qRed(pixel) > 200 && qGreen(pixel) < qRed(pixel) - 20 && qBlue(pixel) < qGreen(pixel) - 20)
            return true;
    }
    return false;
}

const QColor handleBlue(0x16, 0x85, 0xf8);
const QColor outlineBlue(0x83, 0xbd, 0xf4);

} // namespace

class EditorViewOverlayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theHoveredObjectShowsItsOutlineAndHandles()
    {
        CanvasFixture canvas;
        QVERIFY(canvas.exposed);
        const QString selected = canvas.add(rectangleAt(QRectF(40, 40, 120, 80)));
        Annotation ellipse = rectangleAt(QRectF(220, 60, 120, 90));
        ellipse.kind = AnnotationEllipse;
        canvas.add(ellipse);
        const QString arrow = canvas.add(polylineOf(AnnotationArrow, {QPointF(60, 220), QPointF(300, 260)}, 6));
        canvas.view.selectAnnotation(selected);
        canvas.driver.move(QPointF(280, 105));

        const QImage shot = grabAndKeep(canvas.view, QStringLiteral("editor-canvas-hover.png"));
        for (const QPointF& corner : {QPointF(220, 60), QPointF(340, 60), QPointF(340, 150), QPointF(220, 150)})
            QVERIFY(near(shot.pixel(canvas.driver.at(corner)), handleBlue));
        QVERIFY(colourAround(shot, canvas.driver.at(QPointF(220, 105)), outlineBlue));
        const QPointF rotation = canvas.view.rotationHandlePos(canvas.object(1));
        QVERIFY(near(shot.pixel(canvas.driver.at(rotation)), handleBlue));
        QVERIFY(colourAround(shot, canvas.driver.at(QPointF(280, 48)), outlineBlue)); // the stem
        // The selected rectangle is not hovered, so it carries no handles.
        QVERIFY(!near(shot.pixel(canvas.driver.at(QPointF(40, 40))), handleBlue));

        // While the ellipse is moved, its handles follow the drag.
        canvas.driver.press(QPointF(280, 105));
        canvas.driver.move(QPointF(280, 135));
        const QImage moving = canvas.view.grab().toImage();
        QVERIFY(near(moving.pixel(canvas.driver.at(QPointF(220, 90))), handleBlue));
        QVERIFY(!near(moving.pixel(canvas.driver.at(QPointF(220, 60))), handleBlue));
        canvas.driver.release(QPointF(280, 135));
        QCOMPARE(canvas.object(1).bounds, QRectF(220, 90, 120, 90));

        // A hovered arrow shows three dots: start, end and the bend.
        canvas.driver.move(QPointF(180, 240));
        QCOMPARE(canvas.view.hoveredAnnotation()->id, arrow);
        const QImage arrowShot = canvas.view.grab().toImage();
        for (const QPointF& dot : {QPointF(60, 220), QPointF(300, 260), QPointF(180, 240)})
            QVERIFY(near(arrowShot.pixel(canvas.driver.at(dot)), handleBlue));

        // A background preview hides every mark.
        BackgroundStyle previewed;
        previewed.enabled = true;
        canvas.view.previewBackground(previewed);
        const QImage previewShot = canvas.view.grab().toImage();
        QVERIFY(!near(previewShot.pixel(canvas.driver.at(QPointF(60, 220))), handleBlue));
    }

    void cropShadeDarkensAllButTheSelection()
    {
        CanvasFixture canvas;
        canvas.view.setTool(EditorView::Crop);
        canvas.view.setCropRect(QRect(100, 50, 200, 150));
        QVERIFY(canvas.displayed());
        const QImage shot = grabAndKeep(canvas.view, QStringLiteral("editor-canvas-crop.png"));
        QCOMPARE(qRed(shot.pixel(canvas.driver.at(QPointF(120, 70)))), 255);
        QVERIFY(qRed(shot.pixel(canvas.driver.at(QPointF(50, 250)))) < 130);
        // The white bracket sits on the corner.
        QVERIFY(near(shot.pixel(canvas.driver.at(QPointF(100, 50))), Qt::white, 10));
    }

    void theDimensionToolShowsTheLoupe_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addRow("actual size") << 1.0;
        // The picture on screen is reduced; the loupe still shows the composite's pixels.
        QTest::addRow("half size") << 0.5;
    }

    void theDimensionToolShowsTheLoupe()
    {
        QFETCH(double, zoom);
        CanvasFixture canvas(QSize(400, 300), zoom);
        Annotation dot = rectangleAt(QRectF(100, 100, 1, 1));
        dot.kind = AnnotationRedaction;
        dot.fill = QColor(Qt::black);
        canvas.add(dot);
        canvas.view.setTool(EditorView::Dimension);
        const QPoint pointer = canvas.driver.at(QPointF(100, 100));
        canvas.driver.moveTo(pointer);
        QVERIFY(canvas.displayed());
        const QImage shot = grabAndKeep(canvas.view, QStringLiteral("editor-canvas-loupe.png"));
        const QRectF loupe = magnifierRect(QPointF(pointer), QRectF(canvas.view.viewport()->rect()));
        QVERIFY(!loupe.isEmpty());
        const QPoint centre = loupe.center().toPoint();
        QVERIFY(crossHairAround(shot, centre + QPoint(0, -30)));
        QVERIFY(colourAround(shot, QPoint(centre.x(), int(loupe.top())), Qt::white));
        // The black pixel under the pointer is an 8 x 8 block in the middle.
        QVERIFY(near(shot.pixel(centre + QPoint(2, 2)), Qt::black, 10));
        QVERIFY(near(shot.pixel(centre + QPoint(12, 12)), Qt::white, 10));

        // Without the pointer there is no loupe.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(canvas.view.viewport(), &leave);
        const QImage after = canvas.view.grab().toImage();
        QVERIFY(!crossHairAround(after, centre + QPoint(0, -30)));
    }
};

ORVANTHELIX_TEST_MAIN(EditorViewOverlayTest)
#include "tst_editor_view_overlay.moc"
