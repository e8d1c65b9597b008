/*
 * Drives the view's paint-order and centring commands directly and checks what reaches the
 * document and the undo stack. A test builds a canvas, selects an object or sets a background,
 * notes the undo count, calls the view and compares the document state with the expected one. The
 * count shows whether a call made a command, and the text stored at the old count is the label of
 * the new one. Calls that would change nothing, or that come during a background preview, must
 * leave the stack alone.
 */
#include "support/TestMain.h"

#include "CanvasFixture.h"

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Five rectangles; returns their ids in paint order.
QStringList addFiveRectangles(CanvasFixture& canvas)
{
    QStringList ids;
    // The boxes are 20 wide and start 30 apart, at x = 20, 50, 80, 110 and 140, so they do not
    // overlap.
    for (int i = 0; i < 5; ++i)
        ids << canvas.add(rectangleAt(QRectF(20 + 30 * i, 20, 20, 20)));
    return ids;
}

qsizetype indexOf(const CanvasFixture& canvas, const QString& id)
{
    // The list order is the paint order, with index 0 at the back. A missing id gives -1, which no
    // row expects.
    const QList<Annotation>& objects = canvas.document.state().annotations;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        if (objects.at(i).id == id)
            return i;
    }
    return -1;
}

} // namespace

class EditorViewCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the _data slot first and then the slot of the same name once for each row.
    // QFETCH finds a value by column name, so names and types must match in both.
    void paintOrder_data();
    void paintOrder();
    void centringAnObject_data();
    void centringAnObject();
    void centringWithNothingSelectedCentresTheBackground();
    void centringUsesTheHostsGeometry();
    void noCommandActsDuringABackgroundPreview();
};

void EditorViewCommandsTest::paintOrder_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addRow("send the topmost to the back") << QStringLiteral("sendToBack") << 4 << 0;
    QTest::addRow("bring the topmost to the front") << QStringLiteral("bringToFront") << 4 << 4;
    QTest::addRow("send backward") << QStringLiteral("sendBackward") << 2 << 1;
    QTest::addRow("bring forward") << QStringLiteral("bringForward") << 2 << 3;
    QTest::addRow("send the bottom one backward") << QStringLiteral("sendBackward") << 0 << 0;
}

void EditorViewCommandsTest::paintOrder()
{
    QFETCH(QString, command);
    QFETCH(int, from);
    QFETCH(int, to);
    CanvasFixture canvas;
    const QStringList ids = addFiveRectangles(canvas);
    canvas.view.selectAnnotation(ids.at(from));
    // Adding the rectangles has already filled the stack, so only growth from here on counts. Its
    // entries end at before - 1, which makes text(before) the label of the next command.
    const int before = canvas.undo()->count();

    if (command == QLatin1String("sendToBack"))
        canvas.view.sendToBack();
    else if (command == QLatin1String("bringToFront"))
        canvas.view.bringToFront();
    else if (command == QLatin1String("sendBackward"))
        canvas.view.sendBackward();
    else
        canvas.view.bringForward();

    QCOMPARE(indexOf(canvas, ids.at(from)), qsizetype(to));
    // An object already at its end of the order must not leave an empty undo step.
    if (from == to) {
        QCOMPARE(canvas.undo()->count(), before);
        return;
    }
    QCOMPARE(canvas.undo()->count(), before + 1);
    QCOMPARE(canvas.undo()->text(before), QStringLiteral("Objektreihenfolge ändern"));
    QCOMPARE(canvas.view.selectedAnnotation()->id, ids.at(from));
}

void EditorViewCommandsTest::centringAnObject_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<bool>("background");
    QTest::addColumn<QPointF>("topLeft"); // null: no command

    // The picture is 400 x 300; a 40 x 20 box is centred at (180, 140).
    QTest::addRow("horizontally") << true << QRectF(10, 10, 40, 20) << false << QPointF(180, 10);
    QTest::addRow("vertically") << false << QRectF(10, 10, 40, 20) << false << QPointF(10, 140);
    QTest::addRow("already centred") << true << QRectF(180, 10, 40, 20) << false << QPointF();
    // 180 + 1e-13 is a different double from 180, so this row passes only if the view compares
    // with a tolerance.
    QTest::addRow("within 1e-12 of the centre") << true << QRectF(180 + 1e-13, 10, 40, 20) << false << QPointF();
    // The canvas around the picture is centred, whatever the offsets (40, -20) do to the picture.
    QTest::addRow("on a shifted background") << true << QRectF(10, 10, 40, 20) << true << QPointF(140, 10);
}

void EditorViewCommandsTest::centringAnObject()
{
    QFETCH(bool, horizontal);
    QFETCH(QRectF, bounds);
    QFETCH(bool, background);
    QFETCH(QPointF, topLeft);
    CanvasFixture canvas;
    if (background) {
        BackgroundStyle style;
        style.enabled = true;
        // The offset puts the middle of the canvas at x = 200 - 40 = 160 in picture coordinates,
        // so the 40 wide box goes to 160 - 20 = 140 instead of 180.
        style.offsetX = 40;
        style.offsetY = -20;
        canvas.document.setBackground(style);
    }
    Annotation box = rectangleAt(bounds);
    box.points = {bounds.topLeft(), bounds.bottomRight()};
    canvas.view.selectAnnotation(canvas.add(box));
    const int before = canvas.undo()->count();

    if (horizontal)
        canvas.view.centerHorizontally();
    else
        canvas.view.centerVertically();

    const Annotation& centred = canvas.object(0);
    // isNull is also true for (0, 0), so a row that expects the box at the origin would be taken
    // for one without a command.
    if (topLeft.isNull()) {
        QCOMPARE(canvas.undo()->count(), before);
        QVERIFY(!centred.canvasOverlay);
        return;
    }
    QCOMPARE(canvas.undo()->count(), before + 1);
    QCOMPARE(canvas.undo()->text(before), QStringLiteral("Objekt bearbeiten"));
    QCOMPARE(centred.bounds, QRectF(topLeft, bounds.size()));
    // Points move with the box, and the box now belongs to the whole canvas.
    QCOMPARE(centred.points.first(), topLeft);
    QVERIFY(centred.canvasOverlay);
}

void EditorViewCommandsTest::centringWithNothingSelectedCentresTheBackground()
{
    CanvasFixture canvas;
    BackgroundStyle style;
    style.enabled = true;
    style.alignment = Qt::AlignRight | Qt::AlignTop;
    style.offsetX = 12;
    style.offsetY = 30;
    canvas.document.setBackground(style);
    const int before = canvas.undo()->count();

    // The first call drops the offset of 30 and turns top into vertical centre. The second finds
    // nothing left to change, so both together add one command.
    canvas.view.centerVertically();
    canvas.view.centerVertically();

    QCOMPARE(canvas.undo()->count(), before + 1);
    QCOMPARE(canvas.undo()->text(before), QStringLiteral("Hintergrund bearbeiten"));
    const BackgroundStyle& centred = canvas.document.state().background;
    QCOMPARE(centred.offsetY, 0);
    QCOMPARE(centred.alignment, int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(centred.offsetX, 12);
}

void EditorViewCommandsTest::centringUsesTheHostsGeometry()
{
    CanvasFixture canvas;
    canvas.view.selectAnnotation(canvas.add(rectangleAt(QRectF(10, 10, 40, 20))));
    // A host that shows the picture at twice its size in a 1000 x 600 area.
    canvas.view.setInteractionGeometryProvider([] {
        return EditorView::InteractionGeometry {QTransform::fromScale(2, 2), QRectF(0, 0, 1000, 600)};
    });
    // 1000 x 600 at scale 2 is 500 x 300 in picture units, so x becomes (500 - 40) / 2 = 230. The
    // 400 wide picture alone would give 180.
    canvas.view.centerHorizontally();
    QCOMPARE(canvas.object(0).bounds, QRectF(230, 10, 40, 20));

    // The box still stands at y = 10, so a centring that went ahead would show up as a command.
    canvas.view.setInteractionGeometryProvider([] { return EditorView::InteractionGeometry {}; });
    const int before = canvas.undo()->count();
    canvas.view.centerVertically();
    QCOMPARE(canvas.undo()->count(), before);
}

void EditorViewCommandsTest::noCommandActsDuringABackgroundPreview()
{
    CanvasFixture canvas;
    const QStringList ids = addFiveRectangles(canvas);
    // The topmost object is selected and lies off the centre, so outside a preview each call below
    // would have something to do.
    canvas.view.selectAnnotation(ids.last());
    BackgroundStyle previewed;
    previewed.enabled = true;
    canvas.view.previewBackground(previewed);
    const int before = canvas.undo()->count();

    canvas.view.deleteSelection();
    canvas.view.sendToBack();
    canvas.view.sendBackward();
    canvas.view.centerHorizontally();
    canvas.view.centerVertically();
    QCOMPARE(canvas.undo()->count(), before);

    canvas.view.endBackgroundPreview();
    QCOMPARE(canvas.undo()->count(), before);
    // The preview ends with the next pass of the event loop.
    QCoreApplication::processEvents();
    canvas.view.deleteSelection();
    // The call that was ignored above now works, so the preview held it back, not a lost
    // selection.
    QCOMPARE(canvas.undo()->count(), before + 1);
    QCOMPARE(canvas.undo()->text(before), QStringLiteral("Objekt löschen"));
}

ORVANTHELIX_TEST_MAIN(EditorViewCommandsTest)
#include "tst_editor_view_commands.moc"
