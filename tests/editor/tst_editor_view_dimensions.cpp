/*
 * Walks the Dimension tool through mouse and keyboard input: placing a dimension, typing its
 * length, snapping its line, dragging its label and cancelling. Four clicks lead the view from the
 * two ends through the line to the label. Without a document scale a text field then asks for the
 * length, and the typed value sets the scale that labels later dimensions. The tests follow this
 * path through the dimension phase, the child line edit and the undo count, which a half-placed
 * dimension must not raise.
 */
#include "support/TestMain.h"

#include "CanvasFixture.h"

#include "document/Dimension.h"

#include <QLineEdit>
#include <QSignalSpy>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// A horizontal dimension from (from, y) to (to, y) with its line at y and
// the given typed length (empty: labelled from the scale).
Annotation horizontalDimension(double from, double to, double y, const QString& input = QString())
{
    Annotation dimension;
    dimension.kind = AnnotationDimension;
    dimension.points = {QPointF(from, y), QPointF(to, y), QPointF((from + to) / 2, y)};
    dimension.input = input;
    // The label is made against a default DocumentState, not that of the canvas the object will
    // join.
    updateDimensionLabel(dimension, DocumentState());
    return dimension;
}

// findChild gives null when the view has no such field, which the tests take as no value input
// being open.
QLineEdit* valueInput(EditorView& view)
{
    return view.findChild<QLineEdit*>(QStringLiteral("dimensionValueInput"));
}

// The four clicks of the Dimension tool: both ends, the line, the label.
void placeDimension(CanvasDriver& driver, QPointF from, QPointF to, QPointF line, QPointF label)
{
    for (const QPointF& point : {from, to, line, label}) {
        driver.move(point);
        driver.click(point);
    }
}

} // namespace

class EditorViewDimensionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theFirstDimensionAsksForItsLengthLaterOnesAreAdded();
    void escapeDropsTheDimensionButKeepsTheTool();
    void aLineSnapsToParallelDimensionsUnlessAltIsHeld();
    void aLabelDraggedPastAnEndKeepsItsFraction_data();
    void aLabelDraggedPastAnEndKeepsItsFraction();
    void aClickOnALabelOpensItsValue();
};

void EditorViewDimensionsTest::theFirstDimensionAsksForItsLengthLaterOnesAreAdded()
{
    CanvasFixture canvas;
    // A field reports hasFocus only in the active window, so the window must be active before the
    // tool opens the field.
    canvas.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&canvas.view));
    canvas.view.setTool(EditorView::Dimension);
    placeDimension(canvas.driver, QPointF(50, 100), QPointF(250, 100), QPointF(150, 80), QPointF(150, 80));

    // Without a scale the new dimension waits for the length it measures.
    QCOMPARE(canvas.undo()->count(), 0);
    QCOMPARE(canvas.view.currentDimensionPhase(), EditorView::DimensionPhase::ValueInput);
    QLineEdit* input = valueInput(canvas.view);
    QVERIFY(input && input->isVisible() && input->hasFocus());
    QVERIFY(input->text().isEmpty());
    QCOMPARE(input->placeholderText(), QStringLiteral("Maß eingeben, z. B. 2,24 m"));
    QTest::keyClicks(input, QStringLiteral("2 m"));
    QTest::keyClick(input, Qt::Key_Return);

    // The object and the scale it sets arrive as one undo step. 2 m over the 200 pixels from x =
    // 50 to 250 is 0.01 units per pixel.
    QCOMPARE(canvas.undo()->count(), 1);
    QCOMPARE(canvas.undo()->text(0), QStringLiteral("Objekt hinzufügen"));
    QCOMPARE(canvas.document.state().dimensionScale.unitsPerPixel, 0.01);
    const Annotation first = canvas.object(0);
    QCOMPARE(first.points, QList<QPointF>({QPointF(50, 100), QPointF(250, 100), QPointF(150, 80)}));
    QCOMPARE(first.text, QStringLiteral("2 m"));
    QCOMPARE(canvas.view.selectedAnnotation()->id, first.id);
    QCOMPARE(canvas.view.currentDimensionPhase(), EditorView::DimensionPhase::Idle);

    // With a scale, the next one is added at its fourth click and labelled from it.
    placeDimension(canvas.driver, QPointF(100, 200), QPointF(100, 250), QPointF(300, 225), QPointF(300, 225));
    // The ends lie one above the other, 50 pixels apart, so the scale gives 50 x 0.01 = 0.5,
    // written with a decimal comma. No length was typed.
    QCOMPARE(canvas.undo()->count(), 2);
    const Annotation& second = canvas.object(1);
    QVERIFY(second.vertical);
    QCOMPARE(second.text, QStringLiteral("0,5 m"));
    QVERIFY(second.canvasOverlay);
    QCOMPARE(canvas.view.selectedAnnotation()->id, second.id);
    QVERIFY(!valueInput(canvas.view));
    QCOMPARE(canvas.view.currentTool(), EditorView::Dimension);
}

void EditorViewDimensionsTest::escapeDropsTheDimensionButKeepsTheTool()
{
    CanvasFixture canvas;
    canvas.view.setTool(EditorView::Dimension);
    // Two clicks fix the ends, so the place of the line comes next.
    canvas.driver.click(QPointF(50, 50));
    canvas.driver.click(QPointF(150, 50));
    QCOMPARE(canvas.view.currentDimensionPhase(), EditorView::DimensionPhase::LinePlacement);
    QCOMPARE(canvas.driver.cursor(), Qt::CrossCursor);

    canvas.driver.keyClick(Qt::Key_Escape);
    QCOMPARE(canvas.view.currentDimensionPhase(), EditorView::DimensionPhase::Idle);
    QCOMPARE(canvas.view.currentTool(), EditorView::Dimension);
    // A second Escape leaves the tool.
    canvas.driver.keyClick(Qt::Key_Escape);
    QCOMPARE(canvas.view.currentTool(), EditorView::Select);
    QCOMPARE(canvas.undo()->count(), 0);
}

void EditorViewDimensionsTest::aLineSnapsToParallelDimensionsUnlessAltIsHeld()
{
    CanvasFixture canvas(QSize(400, 300), 2);
    canvas.add(horizontalDimension(0, 100, 100, QStringLiteral("1 m")));
    canvas.view.setTool(EditorView::Dimension);
    // 3 image pixels are 6 viewport pixels at this zoom.
    const QPointF nearLine(90, 103);
    placeDimension(canvas.driver, QPointF(20, 40), QPointF(160, 40), nearLine, nearLine);
    // Only the y of the line is pulled, from 103 to the existing 100; x stays at the pointer's 90.
    QCOMPARE(canvas.object(1).points.at(2), QPointF(90, 100));

    canvas.driver.click(QPointF(20, 40));
    canvas.driver.click(QPointF(160, 40));
    canvas.driver.move(nearLine, Qt::AltModifier);
    canvas.driver.click(nearLine, Qt::AltModifier);
    // Alt is up for the label click. The click before has already fixed the line, so it must not
    // snap now.
    canvas.driver.click(nearLine);
    QCOMPARE(canvas.object(2).points.at(2), nearLine);
}

void EditorViewDimensionsTest::aLabelDraggedPastAnEndKeepsItsFraction_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<double>("travel");
    QTest::addColumn<double>("fraction");
    QTest::addRow("Select tool, past the right end") << int(EditorView::Select) << 150.0 << 1.25;
    QTest::addRow("Dimension tool, past the left end") << int(EditorView::Dimension) << -130.0 << -0.15;
}

void EditorViewDimensionsTest::aLabelDraggedPastAnEndKeepsItsFraction()
{
    QFETCH(int, tool);
    QFETCH(double, travel);
    QFETCH(double, fraction);
    CanvasFixture canvas;
    canvas.add(horizontalDimension(50, 250, 150, QStringLiteral("2 m")));
    // With the Dimension tool, too, a press on an existing label must move it and not begin a new
    // dimension.
    canvas.view.setTool(EditorView::Tool(tool));
    const QPointF label = dimensionLabelRect(canvas.object(0)).center();
    const int before = canvas.undo()->count();

    canvas.driver.move(label);
    canvas.driver.press(label);
    canvas.driver.move(label + QPointF(travel / 2, 0));
    canvas.driver.move(label + QPointF(travel, 0));
    QCOMPARE(canvas.driver.cursor(), Qt::SizeHorCursor);
    canvas.driver.release(label + QPointF(travel, 0));

    QCOMPARE(canvas.undo()->count(), before + 1);
    QCOMPARE(canvas.undo()->text(before), QStringLiteral("Objekt bearbeiten"));
    QCOMPARE(canvas.object(0).labelFraction, fraction);
    // A drag must not open the value field, as a click on the same label does.
    QVERIFY(!valueInput(canvas.view));
}

void EditorViewDimensionsTest::aClickOnALabelOpensItsValue()
{
    CanvasFixture canvas;
    canvas.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&canvas.view));
    const QString id = canvas.add(horizontalDimension(50, 250, 150, QStringLiteral("2 m")));
    canvas.view.setTool(EditorView::Dimension);
    const QPointF label = dimensionLabelRect(canvas.object(0)).center();
    canvas.driver.move(label);
    QCOMPARE(canvas.driver.cursor(), Qt::IBeamCursor);

    // A press that moves less than the drag distance is a click.
    canvas.driver.press(label);
    canvas.driver.move(label + QPointF(1, 0));
    canvas.driver.release(label + QPointF(1, 0));
    QLineEdit* input = valueInput(canvas.view);
    QVERIFY(input);
    QCOMPARE(input->text(), QStringLiteral("2 m"));
    // The whole text is selected, so typing replaces the old value.
    QCOMPARE(input->selectedText(), QStringLiteral("2 m"));
    QCOMPARE(canvas.view.selectedAnnotation()->id, id);
    QCOMPARE(canvas.view.currentDimensionPhase(), EditorView::DimensionPhase::ValueInput);
    // The one entry is the add from the setup: opening the field is not yet an edit.
    QCOMPARE(canvas.undo()->count(), 1);
    // The view also goes away safely with the input open and focused.
}

ORVANTHELIX_TEST_MAIN(EditorViewDimensionsTest)
#include "tst_editor_view_dimensions.moc"
