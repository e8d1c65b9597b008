/*
 * Turns panel input into background changes on the document and runs the live preview of a slider
 * drag. Discrete edits pass through applyStyleChange, which commits a pending preview before
 * changing a copy of the current background. A drag starts in sliderPressed with such a copy, is
 * edited and announced by sliderValueChanged, and is committed by sliderReleased. A change of the
 * document cancels the preview, and a generation counter tells a queued commit that its preview is
 * gone. Pictures are read on a thread pool and applied only if the same document is still shown.
 */
#include "editor/BackgroundPanel.h"

#include "document/Document.h"
#include "document/PictureFile.h"
#include "editor/BackgroundPresetFile.h"
#include "editor/BackgroundPrompts.h"
#include "video/widgets/TransientErrorLabel.h"

#include <QEvent>
#include <QThreadPool>
#include <QtConcurrent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace orvanthelix {

BackgroundPanel::BackgroundPanel(Document& document, QWidget* parent, QString presetFile)
    : QWidget(parent)
    , m_document(document)
    , m_documentGuard(&document)
    , m_prompts(std::make_unique<DialogBackgroundPrompts>())
    , m_presetFile(presetFile.isEmpty() ? defaultBackgroundPresetFile() : std::move(presetFile))
{
    // The controls come first because the calls after it fill and style them.
    buildControls();
    connect(&document, &Document::changed, this, &BackgroundPanel::documentChanged);
    reloadPresetList();
    refreshTheme();
    syncControls();
}

// Defined here because the header only forward-declares BackgroundPrompts, and destroying the
// unique_ptr needs the complete type.
BackgroundPanel::~BackgroundPanel() = default;

void BackgroundPanel::setPrompts(std::unique_ptr<BackgroundPrompts> prompts)
{
    // A null argument keeps the current prompts, so the dialog calls can use m_prompts without a
    // check.
    if (prompts)
        m_prompts = std::move(prompts);
}

bool BackgroundPanel::hasBaseImage() const
{
    // The guard is tested first because m_document is a plain reference that must not be touched
    // once the document is gone.
    return documentAlive() && !m_document.state().baseImage.isNull();
}

bool BackgroundPanel::editsRefused() const
{
    return m_interactionBlocked || !isEnabled() || !documentAlive();
}

bool BackgroundPanel::showError(const QString& text)
{
    m_errorLabel->showMessage(text);
    return text.isEmpty();
}

bool BackgroundPanel::setDocumentBackground(const BackgroundStyle& style)
{
    if (m_document.setBackground(style))
        return true;
    showError(tr("Diese Hintergrundgröße ist für die Aufnahme zu groß. Bitte kleinere Werte wählen."));
    return false;
}

void BackgroundPanel::applyStyleChange(const std::function<void(BackgroundStyle&)>& change)
{
    if (editsRefused()) {
        // Undoes whatever checked state the click left behind.
        syncControls();
        return;
    }
    // Must precede the copy below. Otherwise the dragged value would be missing from the style,
    // and the resulting document change would discard the preview.
    commitPendingPreview();
    BackgroundStyle style = m_document.state().background;
    change(style);
    // Cleared before the attempt, so that a message from a refused style stays visible.
    showError(QString());
    setDocumentBackground(style);
    syncControls();
}

void BackgroundPanel::documentChanged()
{
    // Whatever changed the document wins over a previewed value.
    cancelPendingPreview();
    syncControls();
}

void BackgroundPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reloadPresetList();
    syncControls();
}

void BackgroundPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Committed on a later pass of the event loop rather than from inside the hide event.
    scheduleDeferredCommit();
}

void BackgroundPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        if (!isEnabled())
            scheduleDeferredCommit();
        break;
    case QEvent::ApplicationPaletteChange:
    case QEvent::PaletteChange:
        refreshTheme();
        break;
    default:
        break;
    }
}

void BackgroundPanel::sliderPressed(std::size_t row)
{
    if (m_interactionBlocked)
        return;
    // Ends an earlier preview first, so that the copy taken below already contains its value.
    commitPendingPreview();
    m_ignoredSlider = nullptr;
    if (!isEnabled() || !hasBaseImage())
        return;
    // Makes any commit still queued for an earlier preview do nothing.
    ++m_previewGeneration;
    m_deferredCommitPending = false;
    m_previewSlider = m_numberRows.at(row).slider;
    m_previewStyle = m_document.state().background;
    showError(QString());
}

void BackgroundPanel::sliderValueChanged(std::size_t row, int value)
{
    if (!documentAlive())
        return;
    const NumberRow& number = m_numberRows.at(row);
    QSlider* slider = number.slider;
    // Only the slider that started the preview may change it; during a refused change its row goes
    // back to the previewed value, other rows to the document's.
    const bool ownsPreview = m_previewStyle && m_previewSlider == slider;
    if (m_interactionBlocked || !isEnabled() || !slider->isEnabled()) {
        const BackgroundStyle& shown = ownsPreview ? *m_previewStyle : m_document.state().background;
        showRowValue(number, shown.*number.field, true);
        return;
    }
    // Covers a drag whose preview already ended and one that never got a preview, for instance
    // because there was no base image.
    if (slider == m_ignoredSlider || (slider->isSliderDown() && !ownsPreview)) {
        showRowValue(number, m_document.state().background.*number.field, false);
        return;
    }
    if (slider->isSliderDown()) {
        (*m_previewStyle).*number.field = value;
        // Keeps the spin box from reporting this update as an edit of its own.
        const QSignalBlocker blocker(number.spinBox);
        number.spinBox->setValue(value);
        Q_EMIT previewRequested(*m_previewStyle);
        return;
    }
    // Reached when the slider moves without being held, as with the keyboard or wheel; there is no
    // release to wait for.
    applyNumber(number.field, value);
}

void BackgroundPanel::sliderReleased(std::size_t row)
{
    QSlider* slider = m_numberRows.at(row).slider;
    // The release ends the ignored drag, so the next press works normally again.
    if (slider == m_ignoredSlider) {
        m_ignoredSlider = nullptr;
        return;
    }
    if (!m_previewStyle || m_previewSlider != slider)
        return;
    // A slider disabled during its drag leaves the commit to the timer, and a commit already
    // scheduled is not repeated here.
    if (!isEnabled() || !slider->isEnabled())
        scheduleDeferredCommit();
    else if (!m_deferredCommitPending)
        commitPendingPreview();
}

bool BackgroundPanel::commitPendingPreview()
{
    if (m_interactionBlocked)
        return false;
    // Nothing pending counts as success, so a caller can go on with its action.
    if (!m_previewStyle)
        return true;
    // The style is taken out and the preview dropped before the document changes. Otherwise
    // documentChanged would find the preview still open and emit previewFinished a second time.
    const BackgroundStyle style = std::move(*m_previewStyle);
    dropPreview();

    const bool accepted = documentAlive() && setDocumentBackground(style);
    syncControls();
    Q_EMIT previewFinished();
    return accepted;
}

void BackgroundPanel::cancelPendingPreview()
{
    if (!m_previewStyle)
        return;
    dropPreview();
    Q_EMIT previewFinished();
}

// A slider still held when its preview ends ignores the rest of its drag.
void BackgroundPanel::dropPreview()
{
    m_previewStyle.reset();
    // Has to read m_previewSlider before the next line clears it.
    m_ignoredSlider = m_previewSlider && m_previewSlider->isSliderDown() ? m_previewSlider : nullptr;
    m_previewSlider = nullptr;
    ++m_previewGeneration;
    m_deferredCommitPending = false;
}

void BackgroundPanel::scheduleDeferredCommit()
{
    if (!m_previewStyle)
        return;
    m_deferredCommitPending = true;
    const quint64 generation = m_previewGeneration;
    // The captured generation ties the timer to one preview: queued at 4, it does nothing once a
    // cancel has raised the counter to 5. Passing this as context drops the call if the panel is
    // destroyed first.
    QTimer::singleShot(0, this, [this, generation] {
        if (documentAlive() && m_previewStyle && generation == m_previewGeneration)
            commitPendingPreview();
    });
}

void BackgroundPanel::setInteractionBlocked(bool blocked)
{
    if (blocked == m_interactionBlocked)
        return;
    // Set before the cleanup, so that slots triggered by it already refuse edits.
    m_interactionBlocked = blocked;
    if (blocked) {
        cancelPendingPreview();
        for (const NumberRow& row : m_numberRows) {
            // Lifting the slider would emit sliderReleased, which must not run as the end of a
            // normal drag.
            const QSignalBlocker blocker(row.slider);
            row.slider->setSliderDown(false);
            if (QWidget::mouseGrabber() == row.slider)
                row.slider->releaseMouse();
        }
        m_previewSlider = nullptr;
        // The cancel above may have marked the held slider as ignored. Its release was silenced,
        // so the mark has to be removed here or the next drag would be ignored.
        m_ignoredSlider = nullptr;
        m_deferredCommitPending = false;
        ++m_previewGeneration;
    }
    syncControls();
}

void BackgroundPanel::useParentScrolling()
{
    auto* scroll = findChild<QScrollArea*>(QStringLiteral("backgroundScroll"));
    if (!scroll)
        return;
    // takeWidget hands over ownership, so deleting the scroll area leaves the contents alive.
    // Reparenting hides them, hence the show call below.
    QWidget* contents = scroll->takeWidget();
    layout()->removeWidget(scroll);
    if (contents) {
        contents->setParent(this);
        layout()->addWidget(contents);
        contents->show();
    }
    delete scroll;
}

void BackgroundPanel::chooseCustomColor()
{
    if (m_interactionBlocked || !documentAlive()) {
        syncControls();
        return;
    }
    const QColor color = m_prompts->chooseColor(this, tr("Hintergrundfarbe"), m_document.state().background.color);
    // An invalid colour means the dialog was cancelled; syncing restores the checked state the
    // click changed.
    if (!color.isValid()) {
        syncControls();
        return;
    }
    applySolidColor(color);
}

void BackgroundPanel::applySolidColor(const QColor& color)
{
    applyStyleChange([color](BackgroundStyle& style) {
        style.enabled = true;
        style.kind = BackgroundSolid;
        style.color = color;
    });
}

void BackgroundPanel::chooseBackgroundImage()
{
    if (m_interactionBlocked)
        return;
    const QString path = m_prompts->chooseImageFile(this, tr("Hintergrundbild öffnen"),
        tr("Bilder (*.png *.jpg *.jpeg)"));
    if (!path.isEmpty())
        loadBackgroundImage(path);
}

bool BackgroundPanel::loadBackgroundImage(const QString& path)
{
    // One picture is read at a time; another request is refused until the running one has
    // finished.
    if (editsRefused() || m_backgroundLoad)
        return false;
    commitPendingPreview();

    // Read and decoded on the pool: a slow disk or a large file never stalls
    // the window. The document it was chosen for must still be shown after.
    const QString documentId = m_document.state().id;
    m_backgroundLoad = new QFutureWatcher<PictureFile>(this);
    // Connected before setFuture, so that a read that finishes at once is not missed.
    connect(m_backgroundLoad, &QFutureWatcherBase::finished, this, [this, documentId] {
        const PictureFile picture = m_backgroundLoad->result();
        // Deleted later because this runs inside the watcher's own signal. Clearing the pointer
        // allows the next load even when this picture is discarded.
        m_backgroundLoad->deleteLater();
        m_backgroundLoad = nullptr;
        if (documentAlive() && m_document.state().id == documentId && !editsRefused())
            applyBackgroundPicture(picture);
    });
    // The worker captures only the path, by value, and so touches no panel or document state.
    m_backgroundLoad->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [path] { return readPictureFile(path); }));
    return true;
}

bool BackgroundPanel::applyBackgroundPicture(const PictureFile& picture)
{
    switch (picture.status) {
    case PictureFile::Status::Read:
        break;
    case PictureFile::Status::NotRegularFile:
        showError(notRegularFileMessage());
        return false;
    case PictureFile::Status::Refused:
        showError(tr("Das Hintergrundbild ist ungültig oder zu groß (höchstens 64 Millionen Pixel)."));
        return false;
    case PictureFile::Status::Unreadable:
    case PictureFile::Status::Undecodable:
        showError(tr("Das Hintergrundbild konnte nicht geöffnet werden."));
        return false;
    }

    // Copied now rather than when the read began, so edits made in the meantime are kept.
    BackgroundStyle style = m_document.state().background;
    style.enabled = true;
    style.kind = BackgroundImage;
    style.image = picture.image;
    // Bypasses setDocumentBackground because a refusal here shows a message about the picture
    // instead of one about the size values.
    const bool accepted = m_document.setBackground(style);
    showError(accepted ? QString() : tr("Das Hintergrundbild konnte nicht übernommen werden."));
    syncControls();
    return accepted;
}

} // namespace orvanthelix
