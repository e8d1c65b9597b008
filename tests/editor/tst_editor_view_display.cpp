/*
 * Checks what the view really paints, by grabbing viewport pixels, reading the scene's pixmap and
 * recording paint regions. An edit changes the document at once, while its picture is rendered in
 * the background and announced later by documentDisplayed. The tests therefore wait, through
 * displayed() or a QTRY macro, before they look for new pixels. The last two also check that the
 * pixmap fits the zoom and that hovering repaints no more than it must.
 */
#include "support/TestMain.h"

#include "CanvasFixture.h"

#include <QGraphicsPixmapItem>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The fill is one flat colour, so a single pixel inside the bounds tells whether the object is in
// the shown picture.
Annotation redactionAt(QRectF bounds, QColor colour = Qt::red)
{
    Annotation object = rectangleAt(bounds);
    object.kind = AnnotationRedaction;
    object.fill = colour;
    return object;
}

const QGraphicsPixmapItem* pictureItem(const EditorView& view)
{
    // items() lists the topmost item first, and the cast is not checked: the picture has to stay
    // the top item of a scene that is not empty.
    return static_cast<const QGraphicsPixmapItem*>(view.scene()->items().constFirst());
}

QRgb shownAt(EditorView& view, QPoint viewportPos)
{
    // grab() paints the viewport right now, without waiting for a queued repaint. The position
    // counts image pixels, which equal viewport pixels at a device pixel ratio of 1.
    return view.viewport()->grab().toImage().pixel(viewportPos);
}

// Collects the regions the viewport paints.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // False lets the event go on to the widget, so watching does not stop the painting.
        return false;
    }
    QRegion painted;
};

} // namespace

class EditorViewDisplayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anEditKeepsTheLastPictureUntilItsOwnComes();
    void onlyTheNewestOfQuickEditsIsShown();
    void thePictureIsReducedOnceForTheZoom_data();
    void thePictureIsReducedOnceForTheZoom();
    void hoverRepaintsOnlyTheOutlinesItChanges();
};

void EditorViewDisplayTest::anEditKeepsTheLastPictureUntilItsOwnComes()
{
    CanvasFixture canvas;
    QVERIFY(canvas.exposed);
    // The blank picture must be on screen first, or there would be no old picture to keep.
    QVERIFY(canvas.displayed());
    const QPoint inside = canvas.driver.at(QPointF(120, 120));
    canvas.add(redactionAt(QRectF(100, 100, 50, 50)));

    // The command is done and the geometry follows at once; the pixels come
    // from the pool, and until then the old picture stays.
    QCOMPARE(canvas.document.state().annotations.size(), 1);
    QVERIFY(canvas.view.isDocumentDisplayPending());
    QCOMPARE(shownAt(canvas.view, inside), qRgb(255, 255, 255));
    QVERIFY(canvas.displayed());
    QCOMPARE(shownAt(canvas.view, inside), qRgb(255, 0, 0));
}

void EditorViewDisplayTest::onlyTheNewestOfQuickEditsIsShown()
{
    CanvasFixture canvas;
    QVERIFY(canvas.displayed());
    QSignalSpy displayed(&canvas.view, &EditorView::documentDisplayed);
    canvas.add(redactionAt(QRectF(10, 10, 20, 20), Qt::red));
    canvas.add(redactionAt(QRectF(60, 10, 20, 20), Qt::green));
    canvas.add(redactionAt(QRectF(110, 10, 20, 20), Qt::blue));
    QVERIFY(canvas.displayed());
    // The first render is dropped when it comes back, the second never starts.
    QCOMPARE(displayed.count(), 1);
    // The one picture shown holds the earlier edits too: red from the first, blue from the last.
    QCOMPARE(shownAt(canvas.view, canvas.driver.at(QPointF(20, 20))), qRgb(255, 0, 0));
    QCOMPARE(shownAt(canvas.view, canvas.driver.at(QPointF(120, 20))), qRgb(0, 0, 255));
    // Leaves time for a dropped render to come back late; it must not be announced.
    QTest::qWait(20);
    QCOMPARE(displayed.count(), 1);
}

void EditorViewDisplayTest::thePictureIsReducedOnceForTheZoom_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSize>("pixmapSize");
    // Below actual size the pixmap shrinks with the zoom, here to 400 x 0.5 by 300 x 0.5. Above it
    // the pixmap stays at 400 x 300.
    QTest::addRow("half size") << 0.5 << QSize(200, 150);
    QTest::addRow("actual size") << 1.0 << QSize(400, 300);
    QTest::addRow("enlarged by the painter") << 2.0 << QSize(400, 300);
}

void EditorViewDisplayTest::thePictureIsReducedOnceForTheZoom()
{
    QFETCH(double, zoom);
    QFETCH(QSize, pixmapSize);
    CanvasFixture canvas(QSize(400, 300), zoom);
    QVERIFY(canvas.exposed);
    canvas.add(redactionAt(QRectF(100, 100, 60, 60)));
    QVERIFY(canvas.displayed());
    QTRY_COMPARE(pictureItem(canvas.view)->pixmap().size(), pixmapSize);
    // In the scene the reduced picture covers the whole picture.
    QCOMPARE(pictureItem(canvas.view)->sceneBoundingRect(), QRectF(0, 0, 400, 300));
    QCOMPARE(shownAt(canvas.view, canvas.driver.at(QPointF(130, 130))), qRgb(255, 0, 0));
    QCOMPARE(shownAt(canvas.view, canvas.driver.at(QPointF(180, 130))), qRgb(255, 255, 255));

    // A new zoom reduces the kept composite again, without a new render.
    QSignalSpy displayed(&canvas.view, &EditorView::documentDisplayed);
    canvas.view.setZoomPreference(QStringLiteral("custom"), 0.25);
    QTRY_COMPARE(pictureItem(canvas.view)->pixmap().size(), QSize(100, 75));
    QCOMPARE(pictureItem(canvas.view)->sceneBoundingRect(), QRectF(0, 0, 400, 300));
    QCOMPARE(shownAt(canvas.view, canvas.driver.at(QPointF(130, 130))), qRgb(255, 0, 0));
    QCOMPARE(displayed.count(), 1);
}

void EditorViewDisplayTest::hoverRepaintsOnlyTheOutlinesItChanges()
{
    CanvasFixture canvas;
    QVERIFY(canvas.exposed);
    canvas.add(rectangleAt(QRectF(20, 20, 60, 40)));
    canvas.add(rectangleAt(QRectF(300, 200, 60, 40)));
    QVERIFY(canvas.displayed());
    // Paints still queued from the setup would otherwise land in the recorder.
    QTest::qWait(10);
    PaintRecorder recorder(canvas.view.viewport());
    // The first two points are the centres of the boxes, so a hover has to repaint the inside as
    // well; the third lies clear of both.
    const QPoint first = canvas.driver.at(QPointF(50, 40));
    const QPoint second = canvas.driver.at(QPointF(330, 220));
    const QPoint between = canvas.driver.at(QPointF(190, 130));

    canvas.driver.move(QPointF(50, 40));
    QTRY_VERIFY(recorder.painted.contains(first));
    QVERIFY(!recorder.painted.contains(second));
    QVERIFY(!recorder.painted.contains(between));

    recorder.painted = QRegion();
    canvas.driver.move(QPointF(330, 220));
    QTRY_VERIFY(recorder.painted.contains(second));
    QVERIFY(recorder.painted.contains(first)); // the old outline goes
    QVERIFY(!recorder.painted.contains(between));

    // A scroll moves the picture, but the handles stay anchored to the
    // viewport: everything is painted again.
    canvas.view.setZoomPreference(QStringLiteral("custom"), 4);
    QVERIFY(canvas.view.horizontalScrollBar()->maximum() > 0);
    QTest::qWait(10);
    recorder.painted = QRegion();
    QScrollBar* bar = canvas.view.horizontalScrollBar();
    // Scrolls left if there is room and right otherwise, because a value held at its end would
    // repaint nothing.
    bar->setValue(bar->value() > 40 ? bar->value() - 40 : bar->value() + 40);
    QTRY_VERIFY(recorder.painted.contains(canvas.view.viewport()->rect()));
}

ORVANTHELIX_TEST_MAIN(EditorViewDisplayTest)
#include "tst_editor_view_display.moc"
