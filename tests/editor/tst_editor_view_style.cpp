/*
 * Checks the style setters of EditorView against the two things they may change: the selected
 * object, through an undoable command, and the style kept for the next object. Table rows carry
 * the calls themselves as std::function values, so one test body runs many setters and compares
 * the document, the undo count and the next style. The remaining tests cover states that hold
 * setters back or make them act in a set order: a background preview, a running colour pick and a
 * text editor that is still open.
 */
#include "support/TestMain.h"

#include "CanvasFixture.h"

#include "document/AnnotationLimits.h"

#include <QUndoStack>

#include <cmath>
#include <functional>
#include <limits>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

using ViewCall = std::function<void(EditorView&)>;
using ObjectEdit = std::function<void(Annotation&)>;

// An object of the kind that the document accepts as it is.
Annotation objectOf(int kind)
{
    if (kind == AnnotationArrow)
        return polylineOf(AnnotationArrow, {QPointF(20, 20), QPointF(120, 80)});
    // The box is 48 wide and centred on (100, 100). The step diameter rows rely on both: 48 is a
    // step's own diameter, and a change to 64 must keep that centre.
    Annotation object = rectangleAt(QRectF(76, 76, 48, 48));
    object.kind = kind;
    if (kind == AnnotationText)
        object.text = QStringLiteral("Hallo");
    if (kind == AnnotationRedaction)
        object.fill = Qt::black;
    return object;
}

// Typed as ObjectEdit because QTest takes a cell's type from the streamed operand and checks it
// against the column; a bare lambda would not match.
const ObjectEdit unchanged = [](Annotation&) {};

} // namespace

// The macro specialises a Qt template and has to stand at global scope, outside the unnamed
// namespace. QTest needs the metatypes to store the functions in its table.
Q_DECLARE_METATYPE(ViewCall)
Q_DECLARE_METATYPE(ObjectEdit)

class EditorViewStyleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void callsThatIssueNoCommand_data();
    void callsThatIssueNoCommand();
    void callsThatEditTheSelection_data();
    void callsThatEditTheSelection();
    void aBackgroundPreviewIgnoresEverySetter_data();
    void aBackgroundPreviewIgnoresEverySetter();
    void aColourPickRefusesTheSettersThatWouldDisturbIt();
    void settersStoreTheOpenTextFirst();
};

// Rows call a setter that must leave the undo stack and the document alone, for reasons such as a
// refused value, a selected kind that does not use it, or an object that already has it. The third
// column tells what the next object's style takes even so.
void EditorViewStyleTest::callsThatIssueNoCommand_data()
{
    QTest::addColumn<int>("selectedKind"); // -1: nothing selected
    QTest::addColumn<ViewCall>("call");
    QTest::addColumn<ObjectEdit>("nextStyle");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int none = -1;

    QTest::newRow("arrow head 4") << none << ViewCall([](EditorView& v) { v.setArrowHead(4, false); }) << unchanged;
    QTest::newRow("arrow head on a rectangle")
        << int(AnnotationRectangle) << ViewCall([](EditorView& v) { v.setArrowHead(2, true); }) << unchanged;
    QTest::newRow("the arrow's own head")
        << int(AnnotationArrow) << ViewCall([](EditorView& v) { v.setArrowHead(0, false); }) << unchanged;
    QTest::newRow("block size 1") << none << ViewCall([](EditorView& v) { v.setBlockSize(1); }) << unchanged;
    QTest::newRow("block size 257") << none << ViewCall([](EditorView& v) { v.setBlockSize(257); }) << unchanged;
    // A redaction has no use for a block size, so no command is issued, yet the next object's
    // style still remembers 20.
    QTest::newRow("block size of a redaction")
        << int(AnnotationRedaction) << ViewCall([](EditorView& v) { v.setBlockSize(20); })
        << ObjectEdit([](Annotation& next) { next.blockSize = 20; });
    QTest::newRow("shape appearance 4")
        << none << ViewCall([](EditorView& v) { v.setShapeAppearance(4); }) << unchanged;
    QTest::newRow("the rectangle's own appearance")
        << int(AnnotationRectangle) << ViewCall([](EditorView& v) { v.setShapeAppearance(ShapeAutomatic); })
        << unchanged;
    QTest::newRow("step appearance 3") << none << ViewCall([](EditorView& v) { v.setStepAppearance(3); }) << unchanged;
    QTest::newRow("step diameter 0.5") << none << ViewCall([](EditorView& v) { v.setStepDiameter(0.5); }) << unchanged;
    // NaN compares false with every number, so a check such as value < minimum would not catch it.
    // The setter has to refuse it even with a step selected.
    QTest::newRow("step diameter NaN")
        << int(AnnotationStep) << ViewCall([nan](EditorView& v) { v.setStepDiameter(nan); }) << unchanged;
    QTest::newRow("the step's own diameter")
        << int(AnnotationStep) << ViewCall([](EditorView& v) { v.setStepDiameter(48); }) << unchanged;
    // Qt::AlignLeft is 1 and Qt::AlignRight is 2, so 3 is both flags at once and no single
    // alignment. The whole call is refused, including the bold flag, which is valid by itself.
    QTest::newRow("text alignment 3")
        << int(AnnotationText) << ViewCall([](EditorView& v) { v.setTextFormat(3, 100, true, false, false, false); })
        << unchanged;
    // One above the largest line height: 400 is taken in the other table, 401 is refused together
    // with the bold flag.
    QTest::newRow("line height 401")
        << int(AnnotationText) << ViewCall([](EditorView& v) { v.setTextFormat(1, 401, true, false, false, false); })
        << unchanged;
    // The number belongs to an object and not to the next style, so without a selection nothing
    // takes it.
    QTest::newRow("sequence value without a selection")
        << none << ViewCall([](EditorView& v) { v.setSequenceValue(5); }) << unchanged;
    // QColor() is invalid, and a label background that is switched on needs a colour.
    QTest::newRow("label background without a colour")
        << none << ViewCall([](EditorView& v) { v.setDimensionLabelBackground(true, QColor()); }) << unchanged;
    // Values the document would refuse: neither the selection nor the next
    // object takes them, so no later object is refused.
    const double infinity = std::numeric_limits<double>::infinity();
    const int rectangle = int(AnnotationRectangle);
    const int text = int(AnnotationText);
    QTest::newRow("width NaN")
        << rectangle << ViewCall([nan](EditorView& v) { v.setAnnotationStyle(Qt::blue, Qt::green, nan, 1); }) << unchanged;
    QTest::newRow("width infinite") << rectangle
        << ViewCall([infinity](EditorView& v) { v.setAnnotationStyle(Qt::blue, Qt::green, infinity, 1); }) << unchanged;
    QTest::newRow("width above the limit") << none
        << ViewCall([](EditorView& v) { v.setAnnotationStyle(Qt::blue, Qt::green, kMaxStrokeWidth + 1, 1); }) << unchanged;
    QTest::newRow("width negative")
        << rectangle << ViewCall([](EditorView& v) { v.setAnnotationStyle(Qt::blue, Qt::green, -1, 1); }) << unchanged;
    QTest::newRow("opacity above 1")
        << rectangle << ViewCall([](EditorView& v) { v.setAnnotationStyle(Qt::blue, Qt::green, 3, 1.5); }) << unchanged;
    // One bad argument refuses all four: the green fill, width 3 and opacity 1 are not taken
    // either.
    QTest::newRow("invalid colour")
        << rectangle << ViewCall([](EditorView& v) { v.setAnnotationStyle(QColor(), Qt::green, 3, 1); }) << unchanged;
    QTest::newRow("font size above the limit") << text
        << ViewCall([](EditorView& v) { v.setAnnotationFont(QStringLiteral("DejaVu Sans"), kMaxFontSize + 1); }) << unchanged;
    QTest::newRow("font size NaN")
        << none << ViewCall([nan](EditorView& v) { v.setAnnotationFont(QStringLiteral("DejaVu Sans"), nan); }) << unchanged;
    QTest::newRow("font size 0")
        << text << ViewCall([](EditorView& v) { v.setAnnotationFont(QStringLiteral("DejaVu Sans"), 0); }) << unchanged;
    QTest::newRow("font family too long") << none
        << ViewCall([](EditorView& v) { v.setAnnotationFont(QString(kMaxFontFamilyLength + 1, QLatin1Char('a')), 20); })
        << unchanged;
    // Of the four values a spotlight uses the opacity alone. It is 1 already, so the object needs
    // no command, while the next style takes blue, green, 7 and 1.
    QTest::newRow("new colours for a spotlight of the same opacity")
        << int(AnnotationSpotlight)
        << ViewCall([](EditorView& v) { v.setAnnotationStyle(Qt::blue, Qt::green, 7, 1); })
        << ObjectEdit([](Annotation& next) {
               next.stroke = Qt::blue;
               next.fill = Qt::green;
               next.strokeWidth = 7;
               next.opacity = 1;
           });
}

void EditorViewStyleTest::callsThatIssueNoCommand()
{
    QFETCH(int, selectedKind);
    QFETCH(ViewCall, call);
    QFETCH(ObjectEdit, nextStyle);
    CanvasFixture canvas;
    if (selectedKind >= 0)
        canvas.view.selectAnnotation(canvas.add(objectOf(selectedKind)));
    const int commands = canvas.undo()->count();
    const DocumentState before = canvas.document.state();
    Annotation expectedNext = canvas.view.nextObjectStyle();
    nextStyle(expectedNext);

    call(canvas.view);
    QCOMPARE(canvas.undo()->count(), commands);
    QVERIFY(canvas.document.state() == before);
    QVERIFY(canvas.view.nextObjectStyle() == expectedNext);
    QCOMPARE(canvas.view.nextStepDiameter(), 48.0);
    // The next object is one the document accepts.
    Annotation next = canvas.view.nextObjectStyle();
    // Kind, id and bounds are supplied here and are plain, so a refusal by the document would
    // point to one of the values left in the next style.
    next.kind = AnnotationRectangle;
    next.id = QStringLiteral("next");
    next.bounds = QRectF(10, 10, 30, 20);
    QVERIFY(canvas.document.addObject(next));
}

void EditorViewStyleTest::callsThatEditTheSelection_data()
{
    QTest::addColumn<Annotation>("object");
    QTest::addColumn<ViewCall>("call");
    QTest::addColumn<ObjectEdit>("edit");

    // Leaving the automatic look sets more than the appearance: the fill becomes the stroke colour
    // with its alpha raised from 90 to 255, and the stroke width of 0 becomes 3. The stroke itself
    // keeps its alpha of 90.
    Annotation automatic = objectOf(AnnotationRectangle);
    automatic.stroke = QColor(10, 120, 200, 90);
    automatic.strokeWidth = 0;
    QTest::newRow("out of the automatic look")
        << automatic << ViewCall([](EditorView& v) { v.setShapeAppearance(ShapeOutline); })
        << ObjectEdit([](Annotation& o) {
               o.shapeAppearance = ShapeOutline;
               o.fill = QColor(10, 120, 200, 255);
               o.strokeWidth = 3;
           });
    // The centre (100, 100) stays: 100 - 64 / 2 = 68, so the box grows by 8 on each side.
    QTest::newRow("step diameter about the centre")
        << objectOf(AnnotationStep) << ViewCall([](EditorView& v) { v.setStepDiameter(64); })
        << ObjectEdit([](Annotation& o) { o.bounds = QRectF(68, 68, 64, 64); });
    // The alignment is missing from the edit because the object is left-aligned already. Of the
    // four flags the first is bold and the third underline.
    QTest::newRow("text format at the largest line height")
        << objectOf(AnnotationText)
        << ViewCall([](EditorView& v) { v.setTextFormat(Qt::AlignLeft, 400, true, false, true, false); })
        << ObjectEdit([](Annotation& o) {
               o.lineHeight = 400;
               o.bold = true;
               o.underline = true;
           });
    QTest::newRow("arrow head") << objectOf(AnnotationArrow)
                                << ViewCall([](EditorView& v) { v.setArrowHead(ArrowHeadStealth, true); })
                                << ObjectEdit([](Annotation& o) {
                                       o.arrowHeadStyle = ArrowHeadStealth;
                                       o.doubleHeaded = true;
                                   });
    QTest::newRow("block size of a blur") << objectOf(AnnotationBlur)
                                          << ViewCall([](EditorView& v) { v.setBlockSize(20); })
                                          << ObjectEdit([](Annotation& o) { o.blockSize = 20; });
    QTest::newRow("number of a step") << objectOf(AnnotationStep)
                                      << ViewCall([](EditorView& v) { v.setSequenceValue(7); })
                                      << ObjectEdit([](Annotation& o) { o.sequenceValue = 7; });
    QTest::newRow("step appearance") << objectOf(AnnotationStep)
                                     << ViewCall([](EditorView& v) { v.setStepAppearance(StepRaised); })
                                     << ObjectEdit([](Annotation& o) { o.stepAppearance = StepRaised; });
    QTest::newRow("font of a step")
        << objectOf(AnnotationStep)
        << ViewCall([](EditorView& v) { v.setAnnotationFont(QStringLiteral("DejaVu Serif"), 30); })
        << ObjectEdit([](Annotation& o) {
               o.fontFamily = QStringLiteral("DejaVu Serif");
               o.fontSize = 30;
           });
    // Blue, green and 7 are passed as well, but a spotlight takes the opacity alone. The pixelate
    // row below gets the same call and takes all four values.
    QTest::newRow("only the opacity of a spotlight")
        << objectOf(AnnotationSpotlight)
        << ViewCall([](EditorView& v) { v.setAnnotationStyle(Qt::blue, Qt::green, 7, 0.3); })
        << ObjectEdit([](Annotation& o) { o.opacity = 0.3; });
    QTest::newRow("all four of a pixelate area")
        << objectOf(AnnotationPixelate)
        << ViewCall([](EditorView& v) { v.setAnnotationStyle(Qt::blue, Qt::green, 7, 0.3); })
        << ObjectEdit([](Annotation& o) {
               o.stroke = Qt::blue;
               o.fill = Qt::green;
               o.strokeWidth = 7;
               o.opacity = 0.3;
           });
}

void EditorViewStyleTest::callsThatEditTheSelection()
{
    QFETCH(Annotation, object);
    QFETCH(ViewCall, call);
    QFETCH(ObjectEdit, edit);
    CanvasFixture canvas;
    canvas.view.selectAnnotation(canvas.add(object));
    Annotation expected = canvas.object(0);
    edit(expected);

    call(canvas.view);
    // Adding the object is command 0 and the edit command 1, so one call to a setter makes exactly
    // one undo step, even where it changes several fields.
    QCOMPARE(canvas.undo()->count(), 2);
    QCOMPARE(canvas.undo()->text(1), QStringLiteral("Objekt bearbeiten"));
    QVERIFY(canvas.object(0) == expected);
    // The same values again leave the history alone.
    call(canvas.view);
    QCOMPARE(canvas.undo()->count(), 2);
}

// With a step selected a setter could edit the object; without a selection it could still alter
// the next style. Both ways must be closed during a preview.
void EditorViewStyleTest::aBackgroundPreviewIgnoresEverySetter_data()
{
    QTest::addColumn<bool>("stepSelected");
    QTest::newRow("a step selected") << true;
    QTest::newRow("nothing selected") << false;
}

void EditorViewStyleTest::aBackgroundPreviewIgnoresEverySetter()
{
    QFETCH(bool, stepSelected);
    CanvasFixture canvas;
    const QString step = canvas.add(objectOf(AnnotationStep));
    if (stepSelected)
        canvas.view.selectAnnotation(step);
    BackgroundStyle style;
    style.enabled = true;
    canvas.view.previewBackground(style);
    const Annotation next = canvas.view.nextObjectStyle();

    // Values such as a block size of 20 or a diameter of 64 are taken in the other tests, so it is
    // the preview that holds these calls back.
    canvas.view.setArrowHead(2, true);
    canvas.view.setBlockSize(20);
    canvas.view.setSequenceValue(9);
    canvas.view.setShapeAppearance(ShapeFill);
    canvas.view.setStepAppearance(StepFlat);
    canvas.view.setStepDiameter(64);
    canvas.view.setAnnotationStyle(Qt::blue, Qt::green, 7, 0.3);
    canvas.view.setTextFormat(Qt::AlignRight, 150, true, true, true, true);
    canvas.view.setAnnotationFont(QStringLiteral("DejaVu Serif"), 30);
    canvas.view.setDimensionLabelBackground(true, Qt::yellow);
    canvas.view.setDimensionStyle(DimensionMechanical, true);

    QCOMPARE(canvas.undo()->count(), 1);
    QVERIFY(canvas.view.nextObjectStyle() == next);
    QCOMPARE(canvas.view.nextStepDiameter(), 48.0);
}

void EditorViewStyleTest::aColourPickRefusesTheSettersThatWouldDisturbIt()
{
    CanvasFixture canvas;
    QVERIFY(canvas.view.startColorPick());
    canvas.view.setArrowHead(ArrowHeadBlock, true);
    canvas.view.setStepDiameter(64);
    canvas.view.setTextFormat(Qt::AlignRight, 150, true, true, true, true);
    QCOMPARE(canvas.view.nextObjectStyle().arrowHeadStyle, int(ArrowHeadClassic));
    QCOMPARE(canvas.view.nextStepDiameter(), 48.0);
    QCOMPARE(canvas.view.nextObjectStyle().textAlignment, int(Qt::AlignLeft));

    // The colour and the font are what a pick is taken for.
    canvas.view.setAnnotationStyle(Qt::blue, Qt::green, 7, 0.3);
    canvas.view.setAnnotationFont(QStringLiteral("DejaVu Serif"), 30);
    // The block size is neither a colour nor a font, yet it is taken during a pick too.
    canvas.view.setBlockSize(20);
    QCOMPARE(canvas.view.nextObjectStyle().stroke, QColor(Qt::blue));
    QCOMPARE(canvas.view.nextObjectStyle().fontFamily, QStringLiteral("DejaVu Serif"));
    QCOMPARE(canvas.view.nextObjectStyle().blockSize, 20);
    // None of the three accepted calls ends the pick.
    QVERIFY(canvas.view.isColorPickActive());
}

void EditorViewStyleTest::settersStoreTheOpenTextFirst()
{
    CanvasFixture canvas;
    canvas.view.activateWindow();
    // Keyboard focus needs an active window, so the test waits for the activation before it clicks
    // and types.
    QVERIFY(QTest::qWaitForWindowActive(&canvas.view));
    canvas.view.setTool(EditorView::Text);
    canvas.driver.click(QPointF(50, 60));
    QTest::keyClicks(&canvas.view, QStringLiteral("Hallo"));

    // A call refused for its values leaves the editor open.
    canvas.view.setArrowHead(4, false);
    QCOMPARE(canvas.undo()->count(), 0);
    // The text format stores the text first, and checks its values only then.
    canvas.view.setTextFormat(3, 100, false, false, false, false);
    // The one command stores the text. Alignment 3 is refused after that, so no edit follows.
    QCOMPARE(canvas.undo()->count(), 1);
    QCOMPARE(canvas.object(0).text, QStringLiteral("Hallo"));

    canvas.driver.click(QPointF(50, 160));
    QTest::keyClicks(&canvas.view, QStringLiteral("Zwei"));
    canvas.view.setTextFormat(Qt::AlignHCenter, 150, false, true, false, false);
    // Three commands: "Hallo" stored by the refused call, "Zwei" stored by this one, then the
    // format as an edit of its own. A single undo would take back the format and keep the text.
    QCOMPARE(canvas.undo()->count(), 3);
    QCOMPARE(canvas.undo()->text(1), QStringLiteral("Objekt hinzufügen"));
    QCOMPARE(canvas.undo()->text(2), QStringLiteral("Objekt bearbeiten"));
    QCOMPARE(canvas.object(1).text, QStringLiteral("Zwei"));
    QCOMPARE(canvas.object(1).textAlignment, int(Qt::AlignHCenter));
    QCOMPARE(canvas.object(1).lineHeight, 150.0);
    QVERIFY(canvas.object(1).italic);
}

ORVANTHELIX_TEST_MAIN(EditorViewStyleTest)
#include "tst_editor_view_style.moc"
