// Closing: back to the empty editor, and the questions when the window closes.

#include "video/editor/VideoEditor.h"

#include "editor/EditorView.h"
#include "video/editor/VideoEditorPrompts.h"
#include "video/editor/VideoNoticeBar.h"
#include "video/tools/VideoToolsPanel.h"
#include "video/widgets/VideoAudioTrack.h"
#include "video/widgets/VideoFilmstrip.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QUndoStack>

#include <utility>

namespace orvanthelix {

bool VideoEditor::hasUnsavedEdits()
{
    commitPendingEdits();
    return !m_timeline.undoStack()->isClean();
}

void VideoEditor::clear()
{
    m_playbackSegments.clear();
    m_playbackSourcePath.clear();
    m_blackFrame = QImage();

    if (!m_switchingToolSection) {
        const int previous = m_toolSection;
        m_toolSection = -1;
        if (previous >= 0)
            Q_EMIT videoToolSectionChanged(-1);
    }

    cancelScrub(true);
    m_pausedAtSeek = false;
    // A load in progress ends here; its late answers find a new generation.
    ++m_loadGeneration;
    m_loading = false;
    m_probeTimer.stop();
    endProcess(m_probeProcess);
    if (m_exportJob.isRunning())
        m_exportJob.cancel();

    stopSourceThumbnails();
    m_playbackTick.stop();
    m_player->stop();
    m_player->setSource(QUrl());
    releaseWebcamPlayer();

    m_videoPath.clear();
    m_pendingPath.clear();
    m_probeOutput.clear();
    m_probeError.clear();
    m_mediaInfo = VideoMediaInfo();
    m_playbackInfo = VideoMediaInfo();
    m_recordedAudioTracks.clear();
    m_hasClickEvents = false;
    m_hasKeyEvents = false;
    forgetFrame();
    m_currentSourceFrame = QImage();
    m_playheadMs = 0;
    m_segmentIndex = 0;
    m_awaitingSeekLanding = false;

    m_filmstrip->clearThumbnails();
    m_audioTrack->clear();
    m_clipSelection.clear();
    m_timeline.clear();
    m_toolsPanel->resetForVideo(QSize());
    m_toolsPanel->setWebcamSourceSize(QSize());
    m_overlayDocument.clear();
    m_selectedOverlayId.clear();
    m_pendingOverlayLane = -1;
    m_clickToPlayArmed = false;
    m_canvasPressActive = false;
    clearClipSelection();
    resetPresentationPreview(false);

    // The title names no file that is closed.
    setWindowTitle(tr("Orvanthelix · Videoeditor"));
    m_sourceDetailsLabel->setText(tr("Video öffnen oder eine Aufnahme beenden."));
    m_noticeBar->clearNotice();
    updateControls();
    refreshPropertiesPanel();
    updatePlaybackHover();
    Q_EMIT propertiesChanged();
    Q_EMIT editorStateChanged();
}

void VideoEditor::closeEvent(QCloseEvent* event)
{
    // A value or text the canvas cannot take yet stays open there, with its hint.
    if (!m_annotationView->commitPendingEdits()) {
        event->ignore();
        return;
    }
    m_toolsPanel->commitPendingPresentation();
    if (m_scrubDragActive || m_seekPending) {
        cancelScrub(true);
        seekTimeline(m_playheadMs);
    }
    pause();

    if (m_exportJob.isRunning()) {
        if (m_prompts->question(this, tr("Videoexport läuft"), tr("Export abbrechen und Videoeditor schließen?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        m_exportJob.cancel();
    }
    if (!m_timeline.undoStack()->isClean()) {
        switch (m_prompts->askUnexportedEdits(
            this, tr("Schnitte noch nicht exportiert"), tr("Die Schnitte wurden noch nicht als Video gespeichert."))) {
        case VideoEditorPrompts::UnexportedEditsAnswer::Discard:
            break;
        case VideoEditorPrompts::UnexportedEditsAnswer::ExportMp4:
            // The window closes once this export has completed.
            m_closeAfterExport = exportVideo(false);
            event->ignore();
            return;
        case VideoEditorPrompts::UnexportedEditsAnswer::Cancel:
            event->ignore();
            return;
        }
    }

    m_probeTimer.stop();
    // No wait here: a new open reaps it.
    if (m_probeProcess.state() != QProcess::NotRunning)
        m_probeProcess.kill();
    stopSourceThumbnails();
    event->accept();
    // The abandoned load must not leave the host waiting for its end.
    if (std::exchange(m_loading, false))
        Q_EMIT editingBusyChanged(false);
}

} // namespace orvanthelix
