#include "support/TestMain.h"

#include "CanvasFixture.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Occupies the only thread of the global pool, so that preview renders wait
// behind it until release().
class PoolHold {
public:
    PoolHold()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] { m_gate.acquire(); });
    }

    ~PoolHold()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }

    void release()
    {
        if (!m_released)
            m_gate.release();
        m_released = true;
    }

private:
    QSemaphore m_gate;
    int m_threads = 0;
    bool m_released = false;
};

// The coalescing timer of the object preview, the view's one unnamed timer.
QTimer* objectPreviewTimer(EditorView& view)
{
    for (QTimer* timer : view.findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
        if (timer->objectName().isEmpty())
            return timer;
    }
    return nullptr;
}

bool hasPendingResult(EditorView& view)
{
    return view.findChild<QObject*>(QStringLiteral("annotationPreviewWatcher")) != nullptr;
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) < 120 && qBlue(pixel) < 120;
}

// A shown canvas with a red box pressed at its centre, ready to be moved.
struct MovingCanvas : CanvasFixture {
    MovingCanvas()
    {
        Annotation filled = rectangleAt(box);
        filled.fill = QColor(220, 30, 30);
        add(filled);
        driver.move(box.center());
        driver.press(box.center());
    }

    QRgb shownAt(QPointF image) { return view.viewport()->grab().toImage().pixel(driver.at(image)); }

    const QRectF box {100, 100, 80, 60};
};

} // namespace

class EditorViewPreviewsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aDraftNarrowerThanAPixelShowsNoPreview();
    void aResultAfterTheGestureIsNotShown_data();
    void aResultAfterTheGestureIsNotShown();
    void requestsDuringARenderLeadToOneMoreOfTheNewest();
    void aBackgroundPreviewLiesWhereTheDocumentWillShowIt();
};

void EditorViewPreviewsTest::aDraftNarrowerThanAPixelShowsNoPreview()
{
    CanvasFixture canvas(QSize(400, 300), 4);
    canvas.view.setTool(EditorView::Rectangle);
    QSignalSpy started(&canvas.view, &EditorView::annotationPreviewStarted);
    QSignalSpy displayed(&canvas.view, &EditorView::annotationPreviewDisplayed);
    QTimer* timer = objectPreviewTimer(canvas.view);
    QVERIFY(timer);

    // Two viewport pixels are half an image pixel at this zoom.
    const QPoint start = canvas.driver.at(QPointF(200, 150));
    canvas.driver.pressAt(start);
    canvas.driver.moveTo(start + QPoint(2, 2));
    QVERIFY(!timer->isActive());
    canvas.driver.moveTo(start + QPoint(4, 4));
    QVERIFY(timer->isActive());
    QTRY_COMPARE(displayed.count(), 1);
    QCOMPARE(started.count(), 1);
}

void EditorViewPreviewsTest::aResultAfterTheGestureIsNotShown_data()
{
    QTest::addColumn<bool>("released");
    QTest::addRow("the drag ended") << true;
    QTest::addRow("the drag was cancelled") << false;
}

void EditorViewPreviewsTest::aResultAfterTheGestureIsNotShown()
{
    QFETCH(bool, released);
    MovingCanvas canvas;
    QSignalSpy started(&canvas.view, &EditorView::annotationPreviewStarted);
    QSignalSpy displayed(&canvas.view, &EditorView::annotationPreviewDisplayed);
    PoolHold hold;
    const QPointF to = canvas.box.center() + QPointF(30, 0);
    canvas.driver.move(to);
    QTRY_COMPARE(started.count(), 1);
    QVERIFY(hasPendingResult(canvas.view));

    if (released)
        canvas.driver.release(to);
    else
        canvas.driver.keyClick(Qt::Key_Escape);
    QCOMPARE(canvas.undo()->count(), released ? 2 : 1);
    // A new drag of the same box has begun when the old render comes back.
    const QPointF grip = canvas.object(0).bounds.center();
    canvas.driver.move(grip);
    canvas.driver.press(grip);
    QCOMPARE(canvas.view.currentInteractionMode(), EditorView::Move);
    hold.release();

    QTRY_VERIFY(!hasPendingResult(canvas.view));
    QCOMPARE(displayed.count(), 0);
    QCOMPARE(started.count(), 1);
}

void EditorViewPreviewsTest::requestsDuringARenderLeadToOneMoreOfTheNewest()
{
    MovingCanvas canvas;
    QSignalSpy started(&canvas.view, &EditorView::annotationPreviewStarted);
    QSignalSpy displayed(&canvas.view, &EditorView::annotationPreviewDisplayed);
    PoolHold hold;
    canvas.driver.move(canvas.box.center() + QPointF(10, 0));
    QTRY_COMPARE(started.count(), 1);

    // Three more positions while the first render waits on the pool.
    for (double dx : {20.0, 30.0, 40.0})
        canvas.driver.move(canvas.box.center() + QPointF(dx, 0));
    QVERIFY(!objectPreviewTimer(canvas.view)->isActive());
    hold.release();

    QTRY_COMPARE(displayed.count(), 2);
    QCOMPARE(started.count(), 2);
    QTRY_VERIFY(!hasPendingResult(canvas.view));
    QVERIFY(!objectPreviewTimer(canvas.view)->isActive());
    // The box is shown 40 pixels to the right, where the pointer is now:
    // beyond where any earlier position reached, and no longer at the left of the last but one.
    const double middle = canvas.box.center().y();
    QVERIFY(isRed(canvas.shownAt(QPointF(canvas.box.right() + 35, middle))));
    QVERIFY(!isRed(canvas.shownAt(QPointF(canvas.box.left() + 35, middle))));
}

void EditorViewPreviewsTest::aBackgroundPreviewLiesWhereTheDocumentWillShowIt()
{
    CanvasFixture canvas;
    QSignalSpy displayed(&canvas.view, &EditorView::backgroundPreviewDisplayed);
    BackgroundStyle style;
    style.enabled = true;
    style.padding = 40;
    style.alignment = Qt::AlignLeft | Qt::AlignBottom;
    style.offsetX = 25;
    style.offsetY = -15;
    canvas.view.previewBackground(style);
    QTRY_COMPARE(displayed.count(), 1);
    const QRectF previewed = canvas.view.sceneRect();
    const QPointF underPointer = canvas.view.viewportToImage(QPoint(300, 250));
    const QImage shown = canvas.view.viewport()->grab().toImage();

    // A canvas this small is previewed at full size, so the stored style shows the same pixels.
    canvas.view.endBackgroundPreview();
    canvas.document.setBackground(style);
    QCOMPARE(canvas.view.sceneRect(), previewed);
    QCOMPARE(canvas.view.viewportToImage(QPoint(300, 250)), underPointer);
    QCOMPARE(canvas.view.viewport()->grab().toImage(), shown);
}

ORVANTHELIX_TEST_MAIN(EditorViewPreviewsTest)
#include "tst_editor_view_previews.moc"
