/*
 * Drives the two inline editors of EditorView, the line edit for a dimension's value and the text
 * item in the scene, with synthesized mouse and key events. Clicks open an editor, keystrokes fill
 * it, and a key, a click elsewhere, commitPendingEdits(), disabling the view or a document change
 * ends it. The outcome is read from the undo stack, the stored annotations and the view's state.
 * Typing depends on keyboard focus, so the tests first check that their window became active.
 */
#include "support/TestMain.h"

#include "CanvasFixture.h"

#include "document/Dimension.h"

#include <QAction>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <algorithm>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Looks the input up afresh by object name. Null means no input is open, which the tests use as
// their check for a closed one.
QLineEdit* valueInput(EditorView& view)
{
    return view.findChild<QLineEdit*>(QStringLiteral("dimensionValueInput"));
}

// The inline text editor is an item of the view's scene.
bool textEditorOpen(EditorView& view)
{
    const QList<QGraphicsItem*> items = view.scene()->items();
    // Plain graphics items have no object name; toGraphicsObject() returns null for them, so they
    // are skipped before the name is compared.
    return std::any_of(items.cbegin(), items.cend(), [](QGraphicsItem* item) {
        const QGraphicsObject* object = item->toGraphicsObject();
        return object && object->objectName() == QLatin1String("inlineAnnotationText");
    });
}

// An active canvas whose keyboard input reaches the inline editors.
struct ActiveCanvas : CanvasFixture {
    ActiveCanvas()
    {
        view.activateWindow();
        // A failed check inside a constructor would not stop the test function, so the result is
        // kept and each test verifies it itself.
        active = QTest::qWaitForWindowActive(&view);
    }

    // The four clicks of a new horizontal dimension from (50, 100) to (250, 100).
    void placeDimension()
    {
        view.setTool(EditorView::Dimension);
        // The first two points span 200 image pixels. The last two clicks share one point, 20
        // pixels above that line, and after the fourth the value input is open.
        for (const QPointF& point : {QPointF(50, 100), QPointF(250, 100), QPointF(150, 80), QPointF(150, 80)}) {
            driver.move(point);
            driver.click(point);
        }
    }

    // A double click, which opens the text editor on a text object.
    void doubleClick(QPointF image)
    {
        driver.click(image);
        const QPoint pos = driver.at(image);
        // Qt delivers a double click as press, release, double click, release. The event therefore
        // takes the place of the second press and is followed by a release alone.
        QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(pos), QPointF(view.viewport()->mapToGlobal(pos)),
            Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(view.viewport(), &second);
        driver.release(image);
    }

    bool active = false;
};

Annotation textAt(QRectF bounds, const QString& text)
{
    Annotation object;
    object.kind = AnnotationText;
    object.bounds = bounds;
    object.text = text;
    return object;
}

} // namespace

// Qt Test runs a slot whose name ends in _data before the slot of the same name, which then runs
// once for each row and reads it with QFETCH.
class EditorViewInlineEditingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theValueInputTakesOnlyAPositiveLength_data();
    void theValueInputTakesOnlyAPositiveLength();
    void theShownLabelTextClosesTheInputWithoutACommand();
    void escapeInTheValueInputDropsTheDimensionAndNoShortcutFires();

    void textToolCommitsTypedText();
    void aNewTextEndsByItsKeysOrAClickElsewhere_data();
    void aNewTextEndsByItsKeysOrAClickElsewhere();
    void committingAnExistingText_data();
    void committingAnExistingText();
    void aDocumentChangeKeepsTypedText();
};

void EditorViewInlineEditingTest::theValueInputTakesOnlyAPositiveLength_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::addRow("a length with a unit") << QStringLiteral("2,24 m") << true;
    QTest::addRow("letters") << QStringLiteral("abc") << false;
    // keyClicks() sends no key for an empty string, so this row presses Return in an untouched
    // input.
    QTest::addRow("nothing") << QString() << false;
    // Has the form of a length with a unit, like the first row, but is refused because zero is not
    // positive.
    QTest::addRow("zero") << QStringLiteral("0 m") << false;
}

void EditorViewInlineEditingTest::theValueInputTakesOnlyAPositiveLength()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    ActiveCanvas canvas;
    QVERIFY(canvas.active);
    canvas.placeDimension();
    QLineEdit* input = valueInput(canvas.view);
    QVERIFY(input);
    QTest::keyClicks(input, typed);
    QTest::keyClick(input, Qt::Key_Return);

    if (taken) {
        QVERIFY(!valueInput(canvas.view));
        // One command covers both the new object and the document's dimension scale, so a single
        // undo step takes back the two changes checked below.
        QCOMPARE(canvas.undo()->count(), 1);
        QCOMPARE(canvas.object(0).text, typed);
        QCOMPARE(canvas.document.state().dimensionScale.format, typed);
        return;
    }
    // The input stays open with the hint, and so does every commit that needs it closed.
    QCOMPARE(valueInput(canvas.view), input);
    QVERIFY(input->isVisible() && input->hasFocus());
    QCOMPARE(input->toolTip(), QStringLiteral("Eine positive Länge eingeben, bei Bedarf mit Einheit."));
    // The refused value also makes commitPendingEdits() return false, so a caller can tell that an
    // edit is still pending.
    QVERIFY(!canvas.view.commitPendingEdits());
    QCOMPARE(canvas.undo()->count(), 0);
    QCOMPARE(canvas.view.currentDimensionPhase(), EditorView::DimensionPhase::ValueInput);
}

void EditorViewInlineEditingTest::theShownLabelTextClosesTheInputWithoutACommand()
{
    ActiveCanvas canvas;
    QVERIFY(canvas.active);
    Annotation dimension;
    dimension.kind = AnnotationDimension;
    dimension.points = {QPointF(50, 150), QPointF(250, 150), QPointF(150, 150)};
    dimension.input = QStringLiteral("2 m");
    canvas.add(dimension);
    canvas.view.setTool(EditorView::Dimension);
    // The label's place is computed from the stored object rather than written down, so the click
    // hits it wherever the layout puts it.
    const QPointF label = dimensionLabelRect(canvas.object(0)).center();
    canvas.driver.move(label);
    canvas.driver.click(label);
    QLineEdit* input = valueInput(canvas.view);
    QVERIFY(input);
    // Nothing is typed first, so Return confirms the text the input opened with.
    QTest::keyClick(input, Qt::Key_Return);

    QVERIFY(!valueInput(canvas.view));
    // The one command is the canvas.add() above; confirming the unchanged value added none.
    QCOMPARE(canvas.undo()->count(), 1);
    QCOMPARE(canvas.view.currentDimensionPhase(), EditorView::DimensionPhase::Idle);
}

void EditorViewInlineEditingTest::escapeInTheValueInputDropsTheDimensionAndNoShortcutFires()
{
    // Declared before the window, so the document outlives the view that refers to it.
    Document document;
    QVERIFY(setWhiteImage(document, QSize(400, 300)));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new EditorView(document);
    view->setFrameShape(QFrame::NoFrame);
    // The layout makes the window the view's parent, and the window then deletes it.
    layout->addWidget(view);
    auto* closing = new QAction(&window);
    closing->setShortcut(Qt::Key_Escape);
    // A shortcut takes effect once its action belongs to a widget; being a child object of the
    // window is not enough.
    window.addAction(closing);
    QSignalSpy triggered(closing, &QAction::triggered);
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->setZoomPreference(QStringLiteral("custom"), 1);

    CanvasDriver driver(*view);
    view->setTool(EditorView::Dimension);
    for (const QPointF& point : {QPointF(50, 100), QPointF(250, 100), QPointF(150, 80), QPointF(150, 80)})
        driver.click(point);
    QLineEdit* input = valueInput(*view);
    QVERIFY(input && input->hasFocus());
    QTest::keyClicks(input, QStringLiteral("3"));
    QTest::keyClick(input, Qt::Key_Escape);

    // The input used up the Escape key itself, although the window has an active shortcut for it.
    QCOMPARE(triggered.count(), 0);
    QVERIFY(!valueInput(*view));
    QCOMPARE(view->currentDimensionPhase(), EditorView::DimensionPhase::Idle);
    QCOMPARE(view->currentTool(), EditorView::Dimension);
    QVERIFY(view->hasFocus());
    QVERIFY(document.state().annotations.isEmpty());
    QCOMPARE(document.undoStack()->count(), 0);
    // Once the input is gone the shortcut works again.
    QTest::keyClick(view, Qt::Key_A);
    QTest::keyClick(&window, Qt::Key_Escape);
    // The count covers the whole test, so one means the Escape in the input never fired the action
    // and the later one did.
    QCOMPARE(triggered.count(), 1);
}

void EditorViewInlineEditingTest::textToolCommitsTypedText()
{
    ActiveCanvas canvas;
    QVERIFY(canvas.active);
    canvas.view.setTool(EditorView::Text);
    canvas.driver.click(QPointF(50, 60));
    QCOMPARE(canvas.undo()->count(), 0);
    // Keys go to the view, which passes them through its scene to the item that has the focus.
    QTest::keyClicks(&canvas.view, QStringLiteral("Hallo"));
    canvas.driver.keyClick(Qt::Key_Return, Qt::ControlModifier);

    QCOMPARE(canvas.undo()->count(), 1);
    QCOMPARE(canvas.undo()->text(0), QStringLiteral("Objekt hinzufügen"));
    const Annotation& text = canvas.object(0);
    QCOMPARE(text.kind, int(AnnotationText));
    QCOMPARE(text.text, QStringLiteral("Hallo"));
    // The click point becomes the top left corner of the stored box.
    QCOMPARE(text.bounds.topLeft(), QPointF(50, 60));
    QVERIFY(text.bounds.width() >= 12 && text.bounds.height() >= 12);
    QCOMPARE(canvas.view.selectedAnnotation()->id, text.id);

    // An empty text adds nothing.
    canvas.driver.click(QPointF(200, 200));
    canvas.driver.keyClick(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(canvas.undo()->count(), 1);

    // Disabling the view stores what was typed.
    canvas.driver.click(QPointF(200, 200));
    QTest::keyClicks(&canvas.view, QStringLiteral("Zwei"));
    canvas.view.setEnabled(false);
    QCOMPARE(canvas.undo()->count(), 2);
    QCOMPARE(canvas.object(1).text, QStringLiteral("Zwei"));
    QVERIFY(!canvas.view.hoveredAnnotation());
}

void EditorViewInlineEditingTest::aNewTextEndsByItsKeysOrAClickElsewhere_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("stored");
    // An empty stored text stands for a discarded edit, after which the document must hold no
    // object.
    QTest::addRow("Escape discards") << QStringLiteral("escape") << QString();
    QTest::addRow("plain Return breaks the line") << QStringLiteral("return") << QStringLiteral("Eins\nZwei");
    QTest::addRow("a click elsewhere commits") << QStringLiteral("click") << QStringLiteral("Eins");
}

void EditorViewInlineEditingTest::aNewTextEndsByItsKeysOrAClickElsewhere()
{
    QFETCH(QString, ending);
    QFETCH(QString, stored);
    ActiveCanvas canvas;
    QVERIFY(canvas.active);
    canvas.view.setTool(EditorView::Text);
    canvas.driver.click(QPointF(50, 60));
    QTest::keyClicks(&canvas.view, QStringLiteral("Eins"));
    if (ending == QLatin1String("escape")) {
        canvas.driver.keyClick(Qt::Key_Escape);
    } else if (ending == QLatin1String("return")) {
        canvas.driver.keyClick(Qt::Key_Return);
        QTest::keyClicks(&canvas.view, QStringLiteral("Zwei"));
        QCOMPARE(canvas.undo()->count(), 0);
        // Covers the keypad's Enter key; textToolCommitsTypedText() does the same with Return.
        canvas.driver.keyClick(Qt::Key_Enter, Qt::ControlModifier);
    } else {
        // Beside the picture, where the Text tool starts nothing new.
        canvas.driver.pressAt(QPoint(20, 20));
        canvas.driver.releaseAt(QPoint(20, 20));
    }

    QVERIFY(!textEditorOpen(canvas.view));
    if (stored.isEmpty()) {
        QVERIFY(canvas.document.state().annotations.isEmpty());
        QCOMPARE(canvas.undo()->count(), 0);
        return;
    }
    QCOMPARE(canvas.undo()->count(), 1);
    QCOMPARE(canvas.object(0).text, stored);
}

void EditorViewInlineEditingTest::committingAnExistingText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("command");
    QTest::addRow("cleared, it is deleted") << QString() << QStringLiteral("Objekt löschen");
    // An empty command stands for no new entry on the undo stack.
    QTest::addRow("unchanged, nothing is stored") << QStringLiteral("Notiz") << QString();
    QTest::addRow("changed, it is edited") << QStringLiteral("Neu") << QStringLiteral("Objekt bearbeiten");
}

void EditorViewInlineEditingTest::committingAnExistingText()
{
    QFETCH(QString, typed);
    QFETCH(QString, command);
    ActiveCanvas canvas;
    QVERIFY(canvas.active);
    canvas.add(textAt(QRectF(100, 100, 80, 30), QStringLiteral("Notiz")));
    // Marks the state after the add, so isClean() shows later whether the stack has moved on.
    canvas.undo()->setClean();
    canvas.doubleClick(QPointF(140, 115));
    QVERIFY(textEditorOpen(canvas.view));

    // The whole text is replaced by what is typed.
    canvas.driver.keyClick(Qt::Key_A, Qt::ControlModifier);
    canvas.driver.keyClick(Qt::Key_Delete);
    QTest::keyClicks(&canvas.view, typed);
    QVERIFY(canvas.view.commitPendingEdits());

    if (command.isEmpty()) {
        QCOMPARE(canvas.undo()->count(), 1);
        QVERIFY(canvas.undo()->isClean());
        QCOMPARE(canvas.object(0).text, QStringLiteral("Notiz"));
        return;
    }
    QCOMPARE(canvas.undo()->count(), 2);
    // Index 0 is the canvas.add(), so index 1 is the command of the commit.
    QCOMPARE(canvas.undo()->text(1), command);
    if (typed.isEmpty())
        QVERIFY(canvas.document.state().annotations.isEmpty());
    else
        QCOMPARE(canvas.object(0).text, typed);
}

void EditorViewInlineEditingTest::aDocumentChangeKeepsTypedText()
{
    ActiveCanvas canvas;
    QVERIFY(canvas.active);
    canvas.view.setTool(EditorView::Text);
    canvas.driver.click(QPointF(50, 60));
    QTest::keyClicks(&canvas.view, QStringLiteral("Notiz"));

    BackgroundStyle style;
    style.enabled = true;
    // The text editor is still open here. The typed text is stored as an object by this change,
    // without an explicit commit.
    canvas.document.setBackground(style);

    QCOMPARE(canvas.document.state().annotations.size(), 1);
    QCOMPARE(canvas.object(0).text, QStringLiteral("Notiz"));
    QVERIFY(canvas.document.state().background.enabled);
    QVERIFY(canvas.view.commitPendingEdits());
    // One command for the text and one for the background. The commit just before had nothing left
    // to store.
    QCOMPARE(canvas.undo()->count(), 2);

    // The view also goes away safely with an editor open.
    canvas.driver.click(QPointF(200, 200));
    // The test ends without a commit, so the canvas is destroyed while the editor still holds
    // typed text.
    QTest::keyClicks(&canvas.view, QStringLiteral("offen"));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
ORVANTHELIX_TEST_MAIN(EditorViewInlineEditingTest)
#include "tst_editor_view_inline_editing.moc"
