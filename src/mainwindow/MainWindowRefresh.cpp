// The refresh after each change: the record the actions follow, built from
// the flows' states, and the window's own size text, title and canvas header.

#include "mainwindow/MainWindow.h"

#include "archive/CaptureArchive.h"
#include "document/BackgroundGeometry.h"
#include "editor/BackgroundPanel.h"
#include "editor/EditorView.h"
#include "mainwindow/ArchiveCaptureTitle.h"
#include "mainwindow/EditorActions.h"
#include "mainwindow/StatusIndicator.h"
#include "video/editor/VideoEditor.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QUndoStack>

namespace orvanthelix {

// The revision advances first, because the refresh below compares it with the archived one to
// decide whether the archive is up to date. Running text recognition is cancelled, as it was
// started on the earlier content.
void MainWindow::handleDocumentChanged()
{
    m_session->advanceRevision();
    // The clipboard no longer holds anything of the window's older document.
    m_clipboard->releaseHold();
    m_textRecognition->cancelTextRecognition();
    m_clipboard->scheduleAutomaticClipboard();
    refreshActions();
    m_properties->refreshPropertiesPanel();
    m_archiveLink->updateArchivedImage();
}

// The actions follow the window's state first; the arrow, arrangement and
// tool controls then overwrite the image-dependent default for their actions,
// and the commands not offered yet stay disabled whatever came before.
void MainWindow::refreshActions()
{
    const DocumentState& state = m_document.state();
    // May be null, which is why it is tested before hasImage() is called on it.
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    QUndoStack* stack = activeUndoStack();
    ActionState actionState;
    actionState.hasImage = !state.baseImage.isNull();
    actionState.free = !isEditingBlocked();
    actionState.videoMode = m_modes.video;
    // Without an active video editor both video flags keep the defaults of ActionState.
    if (const VideoEditor* video = activeVideoEditor()) {
        actionState.videoEditable = !video->videoPath().isEmpty() && !video->isEditingBusy();
        actionState.canDeleteVideoSelection = video->canDeleteSelection();
    }
    actionState.archiveViewActive = m_modes.archiveView;
    actionState.shareDialogOpen = m_share->isDialogOpen();
    CaptureArchive* archive = m_archiveLink->archive();
    actionState.hasArchive = archive != nullptr;
    actionState.archiveBusy = archive && archive->isBusy();
    actionState.autoArchiveImages = m_archiveLink->autoArchiveImages();
    actionState.imageInArchive = m_archiveLink->isImageInArchive();
    actionState.archivedRevision = m_archiveLink->archivedRevision();
    actionState.archiveSaveFailed = m_archiveLink->saveFailed();
    actionState.videoInArchive = archive && !m_video->archiveEntryId().isEmpty();
    actionState.tags = m_archiveLink->tags(m_modes.video ? m_video->archiveEntryId() : m_archiveLink->entryId());
    actionState.clipboardHasImage = clipboard && clipboard->hasImage();
    actionState.recognisingText = m_textRecognition->isRunning();
    // Text recognition can be cancelled whenever it runs, a capture only while the window is busy
    // and the capture allows it.
    actionState.cancelable = actionState.recognisingText || (m_busy && m_capture->isCancelable());
    actionState.editorStaysUsable = m_busy && m_capture->editorStaysVisible();
    actionState.canUndo = stack->canUndo();
    actionState.canRedo = stack->canRedo();
    m_actions->refresh(actionState);

    const bool hasImage = actionState.hasImage;
    // The mode alone is not enough: the editor may be absent, and the title below dereferences it.
    const bool videoPage = m_modes.video && m_video->editor();
    if (videoPage) {
        const QSize canvas = m_video->canvasSize();
        m_sizeLabel->setText(tr("Video · %1 × %2 Pixel").arg(canvas.width()).arg(canvas.height()));
    } else if (hasImage) {
        // An empty crop means the whole image. For an 800 × 500 image cropped to 300 × 200 the
        // geometry starts from 300 × 200, and the label shows the canvas size that results with
        // the background.
        const QSize baseSize = state.crop.isEmpty() ? state.baseImage.size() : state.crop.size();
        const QSize output = backgroundGeometry(baseSize, state.background).canvasSize;
        m_sizeLabel->setText(
            tr("%1 × %2 Pixel · %3 Objekte").arg(output.width()).arg(output.height()).arg(state.annotations.size()));
    } else {
        m_sizeLabel->setText(tr("Kein Bild"));
    }
    if (m_backgroundPanel)
        m_backgroundPanel->setEnabled(hasImage && actionState.free);

    const QString projectPath = m_session->projectPath();
    QString name = projectPath.isEmpty() ? tr("Unbenannt") : QFileInfo(projectPath).fileName();
    // Relies on imageInArchive being true only while an archive exists, since the pointer is used
    // without a test. The neutral name replaces the file name only if the project path is the
    // entry's own file.
    if (actionState.imageInArchive && !projectPath.isEmpty()
        && archive->filePath(m_archiveLink->entryId()) == projectPath)
        name = tr("Aufnahme im Archiv");
    // The title and its mark follow what the page shows.
    setWindowModified(videoPage ? m_video->hasUnsavedEdits() : hasUnsavedChanges());
    const QString shownName = videoPage ? QFileInfo(m_video->editor()->videoPath()).fileName() : name;
    // Qt shows the [*] as a modified mark, or hides it, according to setWindowModified().
    setWindowTitle(tr("%1[*] – Orvanthelix").arg(shownName));
    // Gets the image document's name and not shownName, because the header describes the image
    // even while a video is shown.
    refreshCanvasHeader(hasImage, name);
    refreshVideoActions(actionState);

    m_properties->syncArrowControls(nullptr);
    m_properties->updateObjectArrangeControls();
    m_properties->syncToolActionChecks();
}

void MainWindow::refreshCanvasHeader(bool hasImage, const QString& name)
{
    // The title label stands for the whole header: the other widgets used below are not tested, so
    // they have to exist once it does.
    if (!m_imageTitle)
        return;
    const bool imageInArchive = m_archiveLink->isImageInArchive();
    // Archived means that the entry holds exactly this revision. An entry written at revision 7 no
    // longer counts once the document is at 8.
    const bool imageArchived = imageInArchive && !m_archiveLink->saveFailed()
        && m_archiveLink->archivedRevision() == m_session->revision();

    m_imageArchiveStatus->setVisible(hasImage);
    const QString title = imageInArchive ? archiveCaptureTitle(m_archiveLink->entryId(), name) : name;
    m_imageTitle->setText(hasImage ? title : tr("Dein nächster Screenshot"));

    // The order of the cases decides the text: a failed save is reported even if the archive is
    // busy again. The archive is asked only after the test for an entry, so it must exist by then.
    QString archiveStatus;
    if (!hasImage)
        archiveStatus.clear();
    else if (imageArchived)
        archiveStatus = tr("Im Archiv");
    else if (!imageInArchive)
        archiveStatus = tr("Nicht im Archiv");
    else if (m_archiveLink->saveFailed())
        archiveStatus = tr("Archivspeicherung fehlgeschlagen");
    else if (m_archiveLink->archive()->isBusy())
        archiveStatus = tr("Wird gespeichert …");
    else
        archiveStatus = tr("Änderungen ungespeichert");
    setStatusIndicator(m_imageArchiveStatus, imageArchived, archiveStatus);

    // In video mode the save status is left alone, as it does not speak for the image then.
    if (!m_modes.video) {
        // A leftover accessible name would be read out in place of the label's text.
        if (!m_saveStatus->accessibleName().isEmpty())
            m_saveStatus->setAccessibleName(QString());
        // Saved needs both tests: the undo stack becomes clean again when the user steps back to
        // the saved state, while the modified flag covers what no undo step records, such as an
        // opened recovery copy.
        if (!hasImage)
            m_saveStatus->clear();
        else if (!m_session->isModified() && m_document.undoStack()->isClean())
            m_saveStatus->setText(tr("✓ Gespeichert"));
        else
            m_saveStatus->setText(tr("Ungespeichert"));
    }

    // One of the two is shown at a time: the placeholder without an image, the editor with one.
    m_emptyState->setVisible(!hasImage);
    m_editorView->setVisible(hasImage);
}

} // namespace orvanthelix
