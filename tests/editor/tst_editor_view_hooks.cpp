/*
 * Checks the callbacks through which a host takes over parts of the editor view: the rendered
 * picture and selectable filter, the display geometry, a presentation element, the background
 * style and the undo stack. Small structs or captured locals play the host; a test changes them or
 * drives the mouse, then compares signals, interaction mode and counters. The hooks read those
 * objects when called, so a changed field counts from the next call, and the objects must stay in
 * place while the view may call. Drags share one pattern: a press enters a mode, moves report
 * unfinished values, and a release, finish or cancel ends it.
 */
#include "support/TestMain.h"

#include "CanvasFixture.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// One flat colour lets a single grabbed pixel show that the host's frame is on screen.
const QColor frameColor(30, 90, 200);

// A host's picture: the base image's size in one colour, counted.
struct FrameHost {
    // The returned function counts through the captured this, so the struct must not be moved or
    // copied away while the hook is installed. The frame takes its size from the document's base
    // image, 400 x 300 in the default fixture.
    std::function<QImage(const DocumentState&)> render()
    {
        return [this](const DocumentState& state) {
            ++renders;
            QImage frame(state.baseImage.size(), QImage::Format_ARGB32_Premultiplied);
            frame.fill(frameColor);
            return frame;
        };
    }

    int renders = 0;
};

// The presentation element of a host, in scene coordinates.
struct ElementHost {
    // The lambdas read the fields through this, so a test may change rect, precedence or round
    // after installing. Unless round is set, the hit test accepts every point; keeping hits inside
    // the rectangle is then the view's part. Nothing here writes a dragged rectangle back: the
    // view reports it by signal and rect stays as it was.
    void install(EditorView& view)
    {
        view.setPresentationElementHooks([this] { return rect; }, [this] { return precedence; }, true,
            [this](QPointF point, const QRectF& element) { return !round || roundContains(point, element); });
    }

    static bool roundContains(QPointF point, const QRectF& element)
    {
        const QPointF d = point - element.center();
        const double rx = element.width() / 2;
        const double ry = element.height() / 2;
        // The ellipse equation. For (103, 103) in the default rectangle it gives (37/40)² +
        // (27/30)² ≈ 1.67, so the corner is outside. A rectangle without width or height contains
        // nothing, since dividing by zero gives infinity or NaN and neither is <= 1.
        return (d.x() * d.x()) / (rx * rx) + (d.y() * d.y()) / (ry * ry) <= 1;
    }

    QRectF rect = QRectF(100, 100, 80, 60);
    bool precedence = false;
    bool round = false;
};

// Reads the first argument of the newest presentationElementRectChanged. At least one signal must
// have been recorded, as last() needs a non-empty list.
QRectF lastRect(const QSignalSpy& spy)
{
    return spy.last().at(0).toRectF();
}

// Reads the second argument of the same signal: false while the drag runs, true in its final
// report. It needs a recorded signal too.
bool lastFinished(const QSignalSpy& spy)
{
    return spy.last().at(1).toBool();
}

} // namespace

class EditorViewHooksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aRenderHookRefusesCropDimensionAndBackgroundPreviews();
    void theSelectableFilterDropsARejectedSelection();
    void refreshWaitsForPicksGesturesAndPreviews_data();
    void refreshWaitsForPicksGesturesAndPreviews();
    void theDisplaySizeHookSizesTheScene();
    void anElementMovesAndReportsItsRectangle();
    void finishPendingDragEndsAnElementMove();
    void switchingInteractionOffCancelsAnElementResize();
    void anElementResizeKeepsItsRatioInsideTheScene();
    void precedenceAndTheHitTestDecideWhatAPressTakes();
    void aBackgroundDragGoesToTheHost();
    void theUndoKeysDriveTheExternalStack();
};

void EditorViewHooksTest::aRenderHookRefusesCropDimensionAndBackgroundPreviews()
{
    CanvasFixture canvas;
    QVERIFY(canvas.exposed);
    FrameHost host;
    canvas.view.setRenderHooks(host.render(), {});
    // Installing the hook renders at once, without a call to refresh().
    QCOMPARE(host.renders, 1);
    QSignalSpy tools(&canvas.view, &EditorView::toolChanged);

    canvas.view.setTool(EditorView::Crop);
    canvas.view.setTool(EditorView::Dimension);
    // The refusal is silent: the tool stays Select and no toolChanged follows for either attempt.
    QCOMPARE(canvas.view.currentTool(), EditorView::Select);
    QCOMPARE(tools.count(), 0);

    BackgroundStyle style;
    style.enabled = true;
    canvas.view.previewBackground(style);
    // The timer is looked up by its object name. If that name changes, findChild() returns null
    // and this line crashes instead of failing. An inactive timer shows that the preview was
    // dropped and not merely delayed.
    QVERIFY(!canvas.view.findChild<QTimer*>(QStringLiteral("backgroundPreviewTimer"))->isActive());
    const QImage shot = canvas.view.grab().toImage();
    QCOMPARE(shot.pixelColor(canvas.driver.at(QPointF(200, 150))), frameColor);
    // The scene keeps the size of the frame, with no background laid around it.
    QCOMPARE(canvas.view.sceneRect(), QRectF(0, 0, 400, 300));
}

void EditorViewHooksTest::theSelectableFilterDropsARejectedSelection()
{
    CanvasFixture canvas;
    const QString first = canvas.add(rectangleAt(QRectF(20, 20, 60, 40)));
    const QString second = canvas.add(rectangleAt(QRectF(200, 20, 60, 40)));
    canvas.view.selectAnnotation(first);
    QSignalSpy selections(&canvas.view, &EditorView::selectionChanged);
    QString rejected = first;
    FrameHost host;

    // The filter returns true for objects that may be selected, and it captures rejected by
    // reference. As it refuses the selected object, setRenderHooks() itself clears the selection
    // and sends one signal with an empty id.
    canvas.view.setRenderHooks(host.render(), [&rejected](const QString& id) { return id != rejected; });
    QCOMPARE(selections.count(), 1);
    QCOMPARE(selections.last().at(0).toString(), QString());
    QCOMPARE(canvas.view.annotationAt(QPointF(50, 40)), QString());

    // The filter starts rejecting the second object, as when playback leaves its range.
    canvas.view.selectAnnotation(second);
    rejected = second;
    canvas.view.refresh();
    // The three signals are the dropped first selection, the selection of the second object and
    // its loss in refresh(). Changing rejected has no effect of its own until the view asks the
    // filter again.
    QCOMPARE(selections.count(), 3);
    QCOMPARE(selections.last().at(0).toString(), QString());
    QCOMPARE(canvas.view.annotationAt(QPointF(50, 40)), first);
}

void EditorViewHooksTest::refreshWaitsForPicksGesturesAndPreviews_data()
{
    QTest::addColumn<QString>("holder");
    QTest::newRow("colour pick") << QStringLiteral("colour pick");
    QTest::newRow("object drag") << QStringLiteral("object drag");
    QTest::newRow("background preview") << QStringLiteral("background preview");
}

void EditorViewHooksTest::refreshWaitsForPicksGesturesAndPreviews()
{
    QFETCH(QString, holder);
    CanvasFixture canvas;
    canvas.add(rectangleAt(QRectF(100, 100, 80, 60)));
    // Every render asks for the image transform.
    int renders = 0;
    // The hook returns the identity, so it counts without altering the picture.
    canvas.view.setDisplayGeometryHooks([&renders] { ++renders; return QTransform(); }, {}, {});
    canvas.view.refresh();
    QCOMPARE(renders, 1);

    if (holder == QLatin1String("colour pick")) {
        QVERIFY(canvas.view.startColorPick());
    } else if (holder == QLatin1String("object drag")) {
        canvas.driver.move(QPointF(140, 130));
        // No release follows, so the drag is still open when refresh() is called below.
        canvas.driver.press(QPointF(140, 130));
        canvas.driver.move(QPointF(160, 150));
        QCOMPARE(canvas.view.currentInteractionMode(), EditorView::Move);
    } else {
        BackgroundStyle style;
        style.enabled = true;
        canvas.view.previewBackground(style);
    }
    // Taken after the holder has started, because starting it may render by itself. From here on
    // the count may not grow.
    const int before = renders;
    canvas.view.refresh();
    QCOMPARE(renders, before);
    // Without a render hook there is no outside picture to render.
    QVERIFY(!canvas.view.refreshExternalRender());
    QCOMPARE(renders, before);
}

void EditorViewHooksTest::theDisplaySizeHookSizesTheScene()
{
    CanvasFixture canvas;
    FrameHost host;
    canvas.view.setRenderHooks(host.render(), {});
    QSize display(1280, 720);
    canvas.view.setDisplayGeometryHooks({}, [&display] { return display; }, {});
    QVERIFY(canvas.view.refreshExternalRender());
    // The 400 x 300 frame is stretched by 3.2 across and 2.4 down: the display size wins over the
    // picture's own proportions.
    QCOMPARE(canvas.view.sceneRect(), QRectF(0, 0, 1280, 720));
    // items() lists the topmost item first, and the cast is unchecked, so the picture must be the
    // top item of the scene. The pointer is used again after the next refresh, so that refresh has
    // to resize this item and not replace it.
    const auto* item = static_cast<QGraphicsPixmapItem*>(canvas.view.scene()->items().constFirst());
    QCOMPARE(item->sceneBoundingRect(), QRectF(0, 0, 1280, 720));

    // An invalid size shows the picture at its own size.
    display = QSize();
    canvas.view.refresh();
    QCOMPARE(canvas.view.sceneRect(), QRectF(0, 0, 400, 300));
    QCOMPARE(item->sceneBoundingRect(), QRectF(0, 0, 400, 300));
}

void EditorViewHooksTest::anElementMovesAndReportsItsRectangle()
{
    CanvasFixture canvas;
    ElementHost element;
    element.install(canvas.view);
    QSignalSpy selected(&canvas.view, &EditorView::presentationElementSelected);
    QSignalSpy changes(&canvas.view, &EditorView::presentationElementRectChanged);

    canvas.driver.move(QPointF(140, 130));
    QCOMPARE(canvas.driver.cursor(), Qt::OpenHandCursor);
    QVERIFY(canvas.view.isOverPresentationElement(canvas.driver.at(QPointF(140, 130))));
    QVERIFY(!canvas.view.isOverPresentationElement(canvas.driver.at(QPointF(300, 250))));
    canvas.driver.press(QPointF(140, 130));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(canvas.view.currentInteractionMode(), EditorView::ElementMove);
    canvas.driver.move(QPointF(170, 150));
    // The pointer went 30 right and 20 down from the press, and the rectangle moves by the same
    // amount with its size unchanged.
    QCOMPARE(lastRect(changes), QRectF(130, 120, 80, 60));
    QVERIFY(!lastFinished(changes));
    // The element stays inside the scene.
    canvas.driver.move(QPointF(500, 150));
    // 360 to the right would put the left edge at 460; it stops at 400 - 80 = 320. The y offset of
    // 20 is kept, so each axis is limited on its own.
    QCOMPARE(lastRect(changes), QRectF(320, 120, 80, 60));
    canvas.driver.release(QPointF(500, 150));
    // The release repeats the last rectangle with the finished flag set, so a host can store its
    // value on that signal alone.
    QCOMPARE(lastRect(changes), QRectF(320, 120, 80, 60));
    QVERIFY(lastFinished(changes));
    QCOMPARE(canvas.view.currentInteractionMode(), EditorView::Idle);
}

void EditorViewHooksTest::finishPendingDragEndsAnElementMove()
{
    CanvasFixture canvas;
    ElementHost element;
    element.install(canvas.view);
    QSignalSpy changes(&canvas.view, &EditorView::presentationElementRectChanged);
    QSignalSpy cancels(&canvas.view, &EditorView::presentationElementCancelled);
    canvas.view.finishPendingDrag(); // no drag: nothing happens
    QCOMPARE(changes.count() + cancels.count(), 0);

    canvas.driver.move(QPointF(140, 130));
    canvas.driver.press(QPointF(140, 130));
    canvas.driver.move(QPointF(150, 140));
    canvas.view.finishPendingDrag();
    // One unfinished report from the move and one finished report from finishPendingDrag(), both
    // with the element shifted by (10, 10).
    QCOMPARE(changes.count(), 2);
    QCOMPARE(lastRect(changes), QRectF(110, 110, 80, 60));
    QVERIFY(lastFinished(changes));
    QCOMPARE(canvas.view.currentInteractionMode(), EditorView::Idle);
    // The release of the held button finds nothing left to end.
    canvas.driver.release(QPointF(180, 160));
    QCOMPARE(changes.count(), 2);
    // Ending a drag early counts as finishing it, so the host keeps the new rectangle and gets no
    // cancel signal.
    QCOMPARE(cancels.count(), 0);
}

void EditorViewHooksTest::switchingInteractionOffCancelsAnElementResize()
{
    CanvasFixture canvas;
    ElementHost element;
    element.install(canvas.view);
    QSignalSpy cancels(&canvas.view, &EditorView::presentationElementCancelled);

    canvas.driver.move(QPointF(140, 130));
    // (100, 100) is the top-left corner of the element, where a press starts a resize and not a
    // move.
    canvas.driver.move(QPointF(100, 100));
    QCOMPARE(canvas.driver.cursor(), Qt::SizeFDiagCursor);
    canvas.driver.press(QPointF(100, 100));
    QCOMPARE(canvas.view.currentInteractionMode(), EditorView::ElementResize);
    canvas.view.setPresentationElementInteractive(false);
    // Switching off during a resize cancels it and does not finish it. A second switch-off finds
    // no drag and sends nothing.
    QCOMPARE(cancels.count(), 1);
    QCOMPARE(canvas.view.currentInteractionMode(), EditorView::Idle);
    canvas.view.setPresentationElementInteractive(false);
    QCOMPARE(cancels.count(), 1);
    canvas.driver.release(QPointF(100, 100));

    // A canvas that may not touch the element neither hovers nor presses it.
    canvas.driver.move(QPointF(140, 130));
    QVERIFY(!canvas.view.canInteractWithPresentationElement());
    canvas.driver.press(QPointF(140, 130));
    // This rules out just the element's own move; the press may still start some other
    // interaction.
    QVERIFY(canvas.view.currentInteractionMode() != EditorView::ElementMove);
}

void EditorViewHooksTest::anElementResizeKeepsItsRatioInsideTheScene()
{
    // A 100 x 100 scene at four viewport pixels per unit.
    CanvasFixture canvas(QSize(100, 100), 4);
    ElementHost element;
    element.rect = QRectF(25, 25, 50, 25);
    element.install(canvas.view);
    QSignalSpy changes(&canvas.view, &EditorView::presentationElementRectChanged);

    canvas.driver.move(QPointF(50, 37));
    canvas.driver.move(QPointF(75, 50));
    canvas.driver.press(QPointF(75, 50));
    QCOMPARE(canvas.view.currentInteractionMode(), EditorView::ElementResize);
    canvas.driver.move(QPointF(120, 130));
    // From the fixed corner (25, 25) the pointer asks for 95 x 105. The right edge may go no
    // further than 100, which gives width 75, and the 2:1 ratio then gives height 37.5.
    QCOMPARE(lastRect(changes), QRectF(25, 25, 75, 37.5));
    canvas.driver.move(QPointF(30, 30));
    // The pointer leaves room for only 5 x 5, but the size stops at 16 x 8, still 2:1.
    QCOMPARE(lastRect(changes), QRectF(25, 25, 16, 8));
    canvas.driver.release(QPointF(30, 30));
    QVERIFY(lastFinished(changes));
}

void EditorViewHooksTest::precedenceAndTheHitTestDecideWhatAPressTakes()
{
    CanvasFixture canvas;
    // The object lies wholly inside the element's rectangle, so (140, 130) belongs to both.
    const QString under = canvas.add(rectangleAt(QRectF(120, 110, 40, 40)));
    ElementHost element;
    element.install(canvas.view);
    QSignalSpy selected(&canvas.view, &EditorView::presentationElementSelected);

    // An object under the pointer wins unless the element has precedence.
    canvas.driver.click(QPointF(140, 130));
    QCOMPARE(selected.count(), 0);
    QCOMPARE(canvas.view.selectedAnnotation()->id, under);
    // The view asks for precedence through the hook, so setting the field is enough and no new
    // install is needed. Taking the element then also clears the object selection.
    element.precedence = true;
    canvas.driver.move(QPointF(140, 131));
    canvas.driver.click(QPointF(140, 131));
    QCOMPARE(selected.count(), 1);
    QVERIFY(!canvas.view.selectedAnnotation());

    // A round element is not hit in the corner of its rectangle.
    element.round = true;
    canvas.driver.move(QPointF(300, 250));
    // Precedence is still on and the object starts at x 120, so the round hit test alone decides
    // this miss.
    canvas.driver.move(QPointF(103, 103));
    QVERIFY(!canvas.view.isOverPresentationElement(canvas.driver.at(QPointF(103, 103))));
    canvas.driver.click(QPointF(103, 103));
    QCOMPARE(selected.count(), 1);
}

void EditorViewHooksTest::aBackgroundDragGoesToTheHost()
{
    CanvasFixture canvas;
    BackgroundStyle hostStyle;
    hostStyle.enabled = true;
    QList<QPair<BackgroundStyle, bool>> applied;
    int restores = 0;
    // The apply hook only records what it gets. hostStyle keeps its offsets, so the second drag
    // starts from the same style as the first.
    canvas.view.setBackgroundHooks([&hostStyle] { return hostStyle; },
        [&applied](const BackgroundStyle& style, bool finished) { applied.append({style, finished}); },
        [&restores] { ++restores; });
    const int commands = canvas.undo()->count();

    canvas.driver.press(QPointF(200, 150));
    QCOMPARE(canvas.view.currentInteractionMode(), EditorView::BackgroundDrag);
    canvas.driver.move(QPointF(230, 140));
    QCOMPARE(applied.size(), 1);
    // The offsets follow the pointer's travel since the press: 230 - 200 = 30 and 140 - 150 = -10.
    QCOMPARE(applied.last().first.offsetX, 30);
    QCOMPARE(applied.last().first.offsetY, -10);
    QVERIFY(!applied.last().second);
    canvas.view.finishPendingDrag();
    // Finishing sends the style once more, now marked as final, with the offset of the last move.
    QCOMPARE(applied.size(), 2);
    QCOMPARE(applied.last().first.offsetX, 30);
    QVERIFY(applied.last().second);
    canvas.driver.release(QPointF(230, 140));

    // A cancelled drag asks the host to restore its style; the document is never touched.
    canvas.driver.press(QPointF(200, 150));
    canvas.driver.move(QPointF(210, 150));
    canvas.driver.keyClick(Qt::Key_Escape);
    QCOMPARE(restores, 1);
    // Neither the finished nor the cancelled drag has put a command on the canvas's own undo
    // stack.
    QCOMPARE(canvas.undo()->count(), commands);
    QVERIFY(!canvas.document.state().background.enabled);
}

void EditorViewHooksTest::theUndoKeysDriveTheExternalStack()
{
    CanvasFixture canvas;
    canvas.add(rectangleAt(QRectF(20, 20, 60, 40)));
    QUndoStack timeline;
    // The stack owns the command. A plain QUndoCommand changes nothing when undone, so the stack
    // index is what shows that a key arrived.
    timeline.push(new QUndoCommand(QStringLiteral("Schnitt")));
    canvas.view.setExternalUndoStack(&timeline);

    canvas.driver.keyClick(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(timeline.index(), 0);
    // The canvas's own stack still holds the added rectangle as done, so the key went to one stack
    // and not to both.
    QCOMPARE(canvas.undo()->index(), 1);
    // The redo keys differ by platform, for example Ctrl+Y or Ctrl+Shift+Z, so the first binding
    // is asked from Qt. The list must not be empty here.
    const QKeySequence redo = QKeySequence::keyBindings(QKeySequence::Redo).constFirst();
    canvas.driver.keyClick(Qt::Key(redo[0].key()), redo[0].keyboardModifiers());
    QCOMPARE(timeline.index(), 1);

    // Null hands the keys back to the canvas's own stack: the next undo takes back the added
    // rectangle and leaves the timeline at 1.
    canvas.view.setExternalUndoStack(nullptr);
    canvas.driver.keyClick(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(canvas.undo()->index(), 0);
    QCOMPARE(timeline.index(), 1);
}

ORVANTHELIX_TEST_MAIN(EditorViewHooksTest)
#include "tst_editor_view_hooks.moc"
