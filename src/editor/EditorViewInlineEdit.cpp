// The inline text editor and the dimension value input of the canvas.

#include "editor/EditorView.h"

#include "document/Dimension.h"
#include "document/Document.h"
#include "editor/InlineTextItem.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

// Runs the two editors that open on top of the canvas: a text item inside the scene and a line
// edit laid over the viewport for dimension values. Each begin method puts a working copy of the
// annotation aside and creates its editor. The matching finish method writes that copy to the
// document and takes the editor down. A non-null textEditor or dimensionInput means an edit is
// open. Both finish methods clear that pointer before they call the document and put it back if
// the document refuses, so the typed input survives.
constexpr int maxDimensionInputLength = 128;

} // namespace

bool EditorView::commitPendingEdits()
{
    // True means no editor is left open, also when there was none. A rejected dimension value
    // stops here and leaves an open text editor untouched.
    return finishDimensionInput(true) && finishTextEdit(true);
}

void EditorView::beginTextEdit(Annotation annotation, bool isNew)
{
    // An earlier edit has to be finished first, because the next lines overwrite the textEdit
    // session it is stored from. The annotation comes in by value, so it stays valid if that
    // commit changes the document.
    if (!commitPendingEdits())
        return;
    textEdit.annotation = std::move(annotation);
    // finishTextEdit compares this id and stores nothing if another document has been opened in
    // the meantime.
    textEdit.documentId = document.state().id;
    textEdit.isNew = isNew;
    const Annotation& edited = textEdit.annotation;

    textEditor = new InlineTextItem;
    textEditor->setTextInteractionFlags(Qt::TextEditorInteraction);
    textEditor->setDefaultTextColor(edited.stroke);
    textEditor->setOpacity(edited.opacity);
    QFont font(edited.fontFamily);
    // setPixelSize takes whole pixels, so a size of 13.6 is shown as 14.
    font.setPixelSize(int(std::round(edited.fontSize)));
    font.setWeight(edited.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(edited.italic);
    font.setUnderline(edited.underline);
    font.setStrikeOut(edited.strikeOut);
    textEditor->setFont(font);
    // The default margin of QTextDocument would shift the letters away from the top left corner of
    // the bounds.
    textEditor->document()->setDocumentMargin(0);
    textEditor->setPlainText(edited.text);
    // The selection spans the whole text, so alignment and line height reach every paragraph and
    // not just the one at the cursor.
    QTextCursor whole(textEditor->document());
    whole.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(Qt::Alignment(edited.textAlignment));
    // ProportionalHeight reads the number as a percentage: 100 is normal spacing, 150 one and a
    // half lines.
    format.setLineHeight(edited.lineHeight, QTextBlockFormat::ProportionalHeight);
    whole.mergeBlockFormat(format);
    // A width of -1 turns wrapping off, so lines break only where the user breaks them.
    textEditor->setTextWidth(-1);
    scene()->addItem(textEditor);
    textEditor->setZValue(10);
    updateTextEditorTransform();
    textEditor->finishCallback = [this](bool commit) { finishTextEdit(commit); };
    // Connected after the text and format are set, so the setup does not trigger a sync for each
    // step. The direct call to syncInlineText below makes up for it.
    connect(textEditor->document(), &QTextDocument::contentsChanged, this, &EditorView::syncInlineText);

    hoveredId.clear();
    // A new text is not in the document yet, so there is no object to select.
    setSelectedId(isNew ? QString() : edited.id);
    syncInlineText();
    renderDocument(document.state());

    setFocus(Qt::OtherFocusReason);
    textEditor->setFocus(Qt::OtherFocusReason);
    // textCursor() returns a copy. Moving it has no effect on the editor until it is set back.
    QTextCursor end = textEditor->textCursor();
    end.movePosition(QTextCursor::End);
    textEditor->setTextCursor(end);
}

// Qt applies the factors from left to right: the text origin moves to the top left of the bounds,
// then the annotation's own transform applies, then the step from image to scene. With bounds at
// (40, 30) the first letter starts at (40, 30) before the second step. The callers make sure that
// textEditor is set.
void EditorView::updateTextEditorTransform()
{
    const Annotation& edited = textEdit.annotation;
    textEditor->setTransform(QTransform::fromTranslate(edited.bounds.left(), edited.bounds.top())
        * annotationTransform(edited) * imageTransform);
}

void EditorView::syncInlineText()
{
    if (!textEditor)
        return;
    // The session takes the size along with the text, and the transform is then rebuilt from the
    // session's annotation.
    textEdit.takeText(textEditor->toPlainText(), textEditor->boundingRect().size());
    updateTextEditorTransform();
    viewport()->update();
}

// Returns false only when the document refuses the change; the editor then stays open. Without an
// editor it returns true at once.
bool EditorView::finishTextEdit(bool commit)
{
    if (!textEditor)
        return true;
    syncInlineText();
    const Annotation edited = textEdit.annotation;
    const bool isNew = textEdit.isNew;
    const bool sameDocument = document.state().id == textEdit.documentId;
    InlineTextItem* editor = textEditor;
    // With the pointer cleared, a nested call of finishTextEdit or syncInlineText during the
    // document change returns immediately.
    textEditor = nullptr;

    // If the document was replaced, the text is dropped, but the editor is still closed below.
    if (commit && sameDocument) {
        bool stored = true;
        // The session decides from the stored object, if there is one. Nothing leaves stored at
        // true and so counts as success.
        switch (textEdit.storeOnCommit(findAnnotation(edited.id))) {
        case TextEditSession::Store::Nothing:
            break;
        case TextEditSession::Store::Add:
            stored = document.addObject(edited);
            break;
        case TextEditSession::Store::Edit:
            stored = document.editObject(edited.id, edited);
            break;
        case TextEditSession::Store::Remove:
            // Clearing an existing text deletes the object.
            stored = document.removeObject(edited.id);
            break;
        }
        if (!stored) {
            // The document said why; the editor keeps the text for a correction.
            textEditor = editor;
            renderDocument(document.state());
            return false;
        }
    }

    // The item lives on until the event loop deletes it, so its ways back into the view are cut
    // before it leaves the scene.
    editor->finishCallback = nullptr;
    disconnect(editor->document(), nullptr, this, nullptr);
    scene()->removeItem(editor);
    // This can run inside the item's own finishCallback, where deleting it directly would destroy
    // the object that is still executing.
    editor->deleteLater();
    // The lookup fails after a removal, or when a new text was not stored, and then there is
    // nothing to select.
    if (commit && sameDocument && findAnnotation(edited.id)) {
        if (isNew)
            selectInsertedAnnotation(edited);
        else
            setSelectedId(edited.id);
    }
    renderDocument(document.state());
    return true;
}

void EditorView::beginDimensionInput(Annotation dimension, bool isNew)
{
    // A second request is ignored while an input is open; it neither commits nor replaces the
    // first one.
    if (dimensionInput)
        return;
    setSelectedId(isNew ? QString() : dimension.id);
    hoveredId.clear();
    dimensionPlacement.draft = std::move(dimension);
    dimensionPlacement.phase = DimensionPhase::ValueInput;
    dimensionPlacement.draftIsNew = isNew;

    auto* input = new QLineEdit(viewport());
    input->setObjectName(QStringLiteral("dimensionValueInput"));
    const QString placeholder = tr("Maß eingeben, z. B. 2,24 m");
    input->setPlaceholderText(placeholder);
    input->setAccessibleName(placeholder);
    input->setMaxLength(maxDimensionInputLength);
    if (!isNew)
        input->setText(dimensionPlacement.draft.text);
    input->installEventFilter(this);
    // editingFinished comes with Return and also when the focus is lost, for example while the
    // input is being hidden. By then dimensionInput no longer equals the captured pointer, so the
    // late signal does nothing.
    connect(input, &QLineEdit::editingFinished, this, [this, input] {
        if (input == dimensionInput)
            finishDimensionInput(true);
    });
    // Must be set before positionDimensionInput, which returns at once without it.
    dimensionInput = input;
    positionDimensionInput();
    input->show();
    input->setFocus(Qt::OtherFocusReason);
    input->selectAll();
    viewport()->update();
}

bool EditorView::finishDimensionInput(bool commit)
{
    if (!dimensionInput)
        return true;
    const QString typed = dimensionInput->text().trimmed();
    const bool isNew = dimensionPlacement.draftIsNew;
    // An unchanged value closes without validation and without a document change: " 2,24 m " over
    // a stored "2,24 m" is trimmed and equal. A new dimension always counts as changed, so its
    // value is always checked.
    const bool changed = isNew || typed != dimensionPlacement.draft.text;
    if (commit && changed && !isValidReferenceMeasure(typed)) {
        const QString hint = tr("Eine positive Länge eingeben, bei Bedarf mit Einheit.");
        dimensionInput->setToolTip(hint);
        QToolTip::showText(dimensionInput->mapToGlobal(dimensionInput->rect().bottomLeft()), hint, dimensionInput);
        dimensionInput->setFocus(Qt::OtherFocusReason);
        return false;
    }
    Annotation dimension = dimensionPlacement.draft;
    QLineEdit* input = dimensionInput;
    // The document change of the command below must not close the input a second time.
    dimensionInput = nullptr;
    if (commit && changed) {
        dimension.input = typed;
        const bool stored = isNew ? document.addObject(dimension) : document.editObject(dimension.id, dimension);
        // The input comes back with its text, and the draft has not been reset yet, so the user
        // can go on typing.
        if (!stored) {
            dimensionInput = input;
            return false;
        }
    }
    input->removeEventFilter(this);
    // The old widget stays a child of the viewport until it is deleted. Without its name, a search
    // by name finds only a newer input.
    input->setObjectName(QString());
    input->hide();
    input->deleteLater();
    // Clears the draft, so the selection below works with the local copy.
    dimensionPlacement.reset();
    if (commit && isNew)
        selectInsertedAnnotation(dimension);
    viewport()->update();
    return true;
}

void EditorView::cancelDimensionDraft()
{
    if (dimensionPlacement.phase == DimensionPhase::Idle)
        return;
    // Closes the input if the phase has one. In the earlier phases it returns without doing
    // anything, which is why the reset follows here as well.
    finishDimensionInput(false);
    dimensionPlacement.reset();
    viewport()->update();
}

void EditorView::positionDimensionInput()
{
    if (!dimensionInput)
        return;
    const QRectF label = imageToViewport().mapRect(dimensionLabelRect(dimensionPlacement.draft));
    const int viewportWidth = viewport()->width();
    const int viewportHeight = viewport()->height();
    const int placeholderWidth = QFontMetrics(dimensionInput->font()).horizontalAdvance(dimensionInput->placeholderText());
    // The wider of placeholder and label decides, but never more than the viewport: a placeholder
    // of 150 and a label of 100 give max(170, 112) = 170, or 120 in a viewport 120 wide.
    const int width = std::min(std::max(placeholderWidth + 20, int(std::round(label.width())) + 12), viewportWidth);
    const int height = dimensionInput->sizeHint().height();
    // Centred on the label, then pushed inside: centre 390 and width 170 give 305, which a
    // viewport 400 wide limits to 230. The inner max keeps the upper limit at 0 or more, as
    // std::clamp requires.
    const int x = std::clamp(int(std::round(label.center().x())) - width / 2, 0, std::max(0, viewportWidth - width));
    const int y = std::clamp(int(std::round(label.center().y())) - height / 2, 0, std::max(0, viewportHeight - height));
    dimensionInput->setGeometry(x, y, width, height);
}

bool EditorView::eventFilter(QObject* watched, QEvent* event)
{
    // Both event types arrive as QKeyEvent, so the cast below is valid only after this test.
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (watched == dimensionInput && keyEvent && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting the override keeps window shortcuts bound to Escape from firing.
        event->accept();
        // Qt sends the override before the key press. Only the press cancels, so the input still
        // exists when the second event arrives.
        if (event->type() == QEvent::KeyPress) {
            cancelDimensionDraft();
            setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    return QGraphicsView::eventFilter(watched, event);
}

} // namespace orvanthelix
