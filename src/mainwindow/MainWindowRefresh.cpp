// Action refresh: every action state and status text is derived from the
// window's state here, in one fixed order, after each change.

#include "mainwindow/MainWindow.h"

#include "archive/CaptureArchive.h"
#include "document/BackgroundGeometry.h"
#include "editor/BackgroundPanel.h"
#include "editor/EditorView.h"
#include "mainwindow/ArchiveCaptureTitle.h"
#include "mainwindow/ArchiveLink.h"
#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/CaptureFlow.h"
#include "mainwindow/TextRecognitionFlow.h"
#include "mainwindow/StatusIndicator.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUndoStack>

namespace orvanthelix {

void MainWindow::handleDocumentChanged()
{
    m_session->advanceRevision();
    // The clipboard no longer holds anything of the window's older document.
    m_clipboard->releaseHold();
    m_textRecognition->cancelTextRecognition();
    m_clipboard->scheduleAutomaticClipboard();
    refreshActions();
    refreshPropertiesPanel();
    m_archiveLink->updateArchivedImage();
}

// Later steps overwrite earlier ones for the same action (the archive view
// after the image-dependent default, the tool checks after both), so the
// order below is binding.
void MainWindow::refreshActions()
{
    const DocumentState& state = m_document.state();
    const bool hasImage = !state.baseImage.isNull();
    const bool free = !editingBlocked();
    const bool imageInArchive = m_archiveLink->isImageInArchive();
    const bool archiveBusy = m_archive && m_archive->isBusy();
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    const bool clipboardHasImage = clipboard && clipboard->hasImage();

    // Share: a video is shared from the video page, an image from the canvas.
    const bool shareable = free && !m_archiveViewActive && !m_videoMode && hasImage;
    m_shareAction->setEnabled(shareable);
    for (QAction* action : m_shareAction->menu()->actions())
        action->setEnabled(shareable);

    if (hasImage) {
        const QSize baseSize = state.crop.isEmpty() ? state.baseImage.size() : state.crop.size();
        const QSize output = backgroundGeometry(baseSize, state.background).canvasSize;
        m_sizeLabel->setText(
            tr("%1 × %2 Pixel · %3 Objekte").arg(output.width()).arg(output.height()).arg(state.annotations.size()));
    } else {
        m_sizeLabel->setText(tr("Kein Bild"));
    }

    for (QAction* action : std::as_const(m_imageDependentActions))
        action->setEnabled(hasImage && free);
    m_backgroundTool->setEnabled(hasImage && free && !m_videoMode && !m_archiveViewActive);
    if (m_backgroundPanel)
        m_backgroundPanel->setEnabled(hasImage && free);

    const bool offerArchiveSave = m_archive && hasImage && !m_videoMode && !m_archiveViewActive
        && !m_archiveLink->autoArchiveImages() && m_archiveLink->archivedRevision() < 0;
    m_saveImageToArchiveAction->setVisible(offerArchiveSave);
    m_saveImageToArchiveAction->setEnabled(
        offerArchiveSave && free && !archiveBusy && (!imageInArchive || m_archiveLink->saveFailed()));

    m_removeCurrentImageAction->setText(imageInArchive ? tr("Aktuelle Aufnahme löschen") : tr("Aktuelles Bild verwerfen"));
    m_removeCurrentImageAction->setProperty("toolHelp", imageInArchive
            ? tr("Aktuelle Aufnahme einschließlich Bearbeitungen aus dem Archiv löschen. Andere Dateien bleiben erhalten.")
            : tr("Aktuelles Bild ohne Rückfrage aus dem Editor entfernen. Gespeicherte Dateien bleiben erhalten."));

    const bool recognising = m_textRecognition->isRunning();
    m_recognizeTextAction->setEnabled(hasImage && free && !recognising);
    m_recognizeTextAction->setText(recognising ? tr("Texterkennung läuft …") : tr("Text erkennen (OCR)"));

    m_pinImageAction->setEnabled(hasImage && free && !m_videoMode && !m_archiveViewActive);

    // Escape cancels while a capture keeps the editor on screen.
    const bool cancelable = recognising || (m_busy && m_capture->isCancelable());
    m_cancelAction->setVisible(cancelable && !(m_busy && m_capture->editorStaysVisible()));
    m_cancelAction->setEnabled(cancelable);

    setWindowModified(hasUnsavedChanges());
    QString name = m_session->projectPath().isEmpty() ? tr("Unbenannt") : QFileInfo(m_session->projectPath()).fileName();
    if (imageInArchive && !m_session->projectPath().isEmpty() && m_archive->filePath(m_archiveLink->entryId()) == m_session->projectPath())
        name = tr("Aufnahme im Archiv");
    setWindowTitle(tr("%1[*] – Orvanthelix").arg(name));
    refreshCanvasHeader(hasImage, name);

    QUndoStack* stack = activeUndoStack();
    m_undoAction->setEnabled(free && stack->canUndo());
    m_redoAction->setEnabled(free && stack->canRedo());

    m_editCaptureTagsAction->setVisible(!m_archiveViewActive);
    m_editCaptureTagsAction->setEnabled(imageInArchive && free && !archiveBusy);
    const QStringList tags = m_archiveLink->tags(m_archiveLink->entryId());
    m_editCaptureTagsAction->setProperty("toolHelp", tags.isEmpty()
            ? tr("Bestehende Tags wählen oder neue erstellen (Strg+Umschalt+T)")
            : tr("Tags: %1 — bearbeiten mit Strg+Umschalt+T").arg(tags.join(QStringLiteral(", "))));

    if (m_archiveViewActive) {
        for (QAction* action : std::as_const(m_imageDependentActions))
            action->setEnabled(false);
        for (QAction* action : {m_undoAction, m_redoAction, m_recognizeTextAction, m_removeCurrentImageAction})
            action->setEnabled(false);
    }

    m_pasteImageAction->setEnabled(free && clipboardHasImage);
    const bool insertable = free && !m_archiveViewActive && !m_videoMode && hasImage;
    m_insertImageAction->setEnabled(insertable);
    m_insertImageFileAction->setEnabled(insertable);
    m_insertClipboardImageAction->setEnabled(insertable && clipboardHasImage);

    syncArrowControls(nullptr);
    updateObjectArrangeControls();
    syncToolActionChecks();

    for (QAction* action : std::as_const(m_unofferedActions))
        action->setEnabled(false);
}

void MainWindow::refreshCanvasHeader(bool hasImage, const QString& name)
{
    if (!m_imageTitle)
        return;
    const bool imageInArchive = m_archiveLink->isImageInArchive();
    const bool imageArchived = imageInArchive && !m_archiveLink->saveFailed()
        && m_archiveLink->archivedRevision() == m_session->revision();

    m_imageArchiveStatus->setVisible(hasImage);
    const QString title = imageInArchive ? archiveCaptureTitle(m_archiveLink->entryId(), name) : name;
    m_imageTitle->setText(hasImage ? title : tr("Dein nächster Screenshot"));

    QString archiveStatus;
    if (!hasImage)
        archiveStatus.clear();
    else if (imageArchived)
        archiveStatus = tr("Im Archiv");
    else if (!imageInArchive)
        archiveStatus = tr("Nicht im Archiv");
    else if (m_archiveLink->saveFailed())
        archiveStatus = tr("Archivspeicherung fehlgeschlagen");
    else if (m_archive->isBusy())
        archiveStatus = tr("Wird gespeichert …");
    else
        archiveStatus = tr("Änderungen ungespeichert");
    setStatusIndicator(m_imageArchiveStatus, imageArchived, archiveStatus);

    if (!m_videoMode) {
        if (!m_saveStatus->accessibleName().isEmpty())
            m_saveStatus->setAccessibleName(QString());
        if (!hasImage)
            m_saveStatus->clear();
        else if (!m_session->isModified() && m_document.undoStack()->isClean())
            m_saveStatus->setText(tr("✓ Gespeichert"));
        else
            m_saveStatus->setText(tr("Ungespeichert"));
    }

    m_emptyState->setVisible(!hasImage);
    m_editorView->setVisible(hasImage);
}

} // namespace orvanthelix
