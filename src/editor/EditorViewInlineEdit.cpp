// The inline text editor and the dimension value input of the canvas.

#include "editor/EditorView.h"

#include "document/Dimension.h"
#include "document/Document.h"
#include "editor/InlineTextItem.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

bool EditorView::commitPendingEdits()
{
    return finishDimensionInput(true) && finishTextEdit(true);
}

void EditorView::beginTextEdit(Annotation annotation, bool isNew)
{
    if (!commitPendingEdits())
        return;
    textEditAnnotation = std::move(annotation);
    textEditDocumentId = document.state().id;
    textEditIsNew = isNew;

    textEditor = new InlineTextItem;
    textEditor->setTextInteractionFlags(Qt::TextEditorInteraction);
    textEditor->setDefaultTextColor(textEditAnnotation.stroke);
    textEditor->setOpacity(textEditAnnotation.opacity);
    QFont font(textEditAnnotation.fontFamily);
    font.setPixelSize(int(std::round(textEditAnnotation.fontSize)));
    font.setWeight(textEditAnnotation.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(textEditAnnotation.italic);
    font.setUnderline(textEditAnnotation.underline);
    font.setStrikeOut(textEditAnnotation.strikeOut);
    textEditor->setFont(font);
    textEditor->document()->setDocumentMargin(0);
    textEditor->setPlainText(textEditAnnotation.text);
    QTextCursor whole(textEditor->document());
    whole.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(Qt::Alignment(textEditAnnotation.textAlignment));
    format.setLineHeight(textEditAnnotation.lineHeight, QTextBlockFormat::ProportionalHeight);
    whole.mergeBlockFormat(format);
    textEditor->setTextWidth(-1);
    scene()->addItem(textEditor);
    textEditor->setZValue(10);
    updateTextEditorTransform();
    textEditor->finishCallback = [this](bool commit) { finishTextEdit(commit); };
    connect(textEditor->document(), &QTextDocument::contentsChanged, this, &EditorView::syncInlineText);

    hoveredId.clear();
    setSelectedId(isNew ? QString() : textEditAnnotation.id);
    syncInlineText();
    renderDocument(document.state());

    setFocus(Qt::OtherFocusReason);
    textEditor->setFocus(Qt::OtherFocusReason);
    QTextCursor end = textEditor->textCursor();
    end.movePosition(QTextCursor::End);
    textEditor->setTextCursor(end);
}

void EditorView::updateTextEditorTransform()
{
    textEditor->setTransform(QTransform::fromTranslate(textEditAnnotation.bounds.left(), textEditAnnotation.bounds.top())
        * annotationTransform(textEditAnnotation) * imageTransform);
}

void EditorView::syncInlineText()
{
    if (!textEditor)
        return;
    textEditAnnotation.text = textEditor->toPlainText();
    const QRectF box = textEditor->boundingRect();
    textEditAnnotation.bounds.setSize(QSizeF(std::max(12.0, box.width()), std::max(12.0, box.height())));
    updateTextEditorTransform();
    viewport()->update();
}

bool EditorView::finishTextEdit(bool commit)
{
    if (!textEditor)
        return true;
    syncInlineText();
    const Annotation edited = textEditAnnotation;
    const bool sameDocument = document.state().id == textEditDocumentId;
    InlineTextItem* editor = textEditor;
    textEditor = nullptr;

    if (commit && sameDocument) {
        bool stored = true;
        const Annotation* existing = findAnnotation(edited.id);
        if (edited.text.trimmed().isEmpty()) {
            // Clearing an existing text deletes the object.
            if (!textEditIsNew && existing)
                stored = document.removeObject(edited.id);
        } else if (textEditIsNew) {
            stored = document.addObject(edited);
        } else if (existing && existing->text != edited.text) {
            stored = document.editObject(edited.id, edited);
        }
        if (!stored) {
            // The document said why; the editor keeps the text for a correction.
            textEditor = editor;
            renderDocument(document.state());
            return false;
        }
    }

    editor->finishCallback = nullptr;
    disconnect(editor->document(), nullptr, this, nullptr);
    scene()->removeItem(editor);
    editor->deleteLater();
    if (commit && sameDocument && findAnnotation(edited.id)) {
        if (textEditIsNew)
            selectInsertedAnnotation(edited);
        else
            setSelectedId(edited.id);
    }
    renderDocument(document.state());
    return true;
}

bool EditorView::finishDimensionInput(bool commit)
{
    if (!dimensionInput)
        return true;
    const QString typed = dimensionInput->text().trimmed();
    const bool changed = dimensionDraftIsNew || typed != dimensionDraft.text;
    if (commit && changed && !isValidReferenceMeasure(typed)) {
        const QString hint = tr("Eine positive Länge eingeben, bei Bedarf mit Einheit.");
        dimensionInput->setToolTip(hint);
        QToolTip::showText(dimensionInput->mapToGlobal(dimensionInput->rect().bottomLeft()), hint, dimensionInput);
        dimensionInput->setFocus(Qt::OtherFocusReason);
        return false;
    }
    Annotation dimension = dimensionDraft;
    QLineEdit* input = dimensionInput;
    dimensionInput = nullptr;
    if (commit && changed) {
        dimension.input = typed;
        const bool stored = dimensionDraftIsNew ? document.addObject(dimension) : document.editObject(dimension.id, dimension);
        if (!stored) {
            dimensionInput = input;
            return false;
        }
    }
    input->removeEventFilter(this);
    input->setObjectName(QString());
    input->hide();
    input->deleteLater();
    dimensionDraft = Annotation();
    dimensionPhase = DimensionPhase::Idle;
    snapGuideVisible = false;
    if (commit && dimensionDraftIsNew)
        selectInsertedAnnotation(dimension);
    viewport()->update();
    return true;
}

void EditorView::cancelDimensionDraft()
{
    if (dimensionPhase == DimensionPhase::Idle)
        return;
    finishDimensionInput(false);
    dimensionDraft = Annotation();
    dimensionPhase = DimensionPhase::Idle;
    snapGuideVisible = false;
    viewport()->update();
}

void EditorView::positionDimensionInput()
{
    if (!dimensionInput)
        return;
    const QRectF label = imageToViewport().mapRect(dimensionLabelRect(dimensionDraft));
    const int viewportWidth = viewport()->width();
    const int viewportHeight = viewport()->height();
    const int placeholderWidth = QFontMetrics(dimensionInput->font()).horizontalAdvance(dimensionInput->placeholderText());
    const int width = std::min(std::max(placeholderWidth + 20, int(std::round(label.width())) + 12), viewportWidth);
    const int height = dimensionInput->sizeHint().height();
    const int x = std::clamp(int(std::round(label.center().x())) - width / 2, 0, std::max(0, viewportWidth - width));
    const int y = std::clamp(int(std::round(label.center().y())) - height / 2, 0, std::max(0, viewportHeight - height));
    dimensionInput->setGeometry(x, y, width, height);
}

} // namespace orvanthelix
