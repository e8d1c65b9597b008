// Exporting: the export source, the flow through the export dialog, the save
// dialog and the target checks, the export job's outcome, and the edit state
// the host stores.

#include "video/editor/VideoEditor.h"

#include "document/BackgroundGeometry.h"
#include "editor/EditorView.h"
#include "video/editor/ExportTarget.h"
#include "video/editor/VideoEditorPrompts.h"
#include "video/editor/VideoNoticeBar.h"
#include "video/export/VideoExportDialog.h"
#include "video/tools/VideoToolsPanel.h"
#include "video/widgets/VideoFilmstrip.h"

#include <QStatusBar>
#include <QTemporaryDir>
#include <QUndoStack>

#include <utility>

namespace orvanthelix {
namespace {

// Runs an export from the request to its outcome. exportVideo() settles pending edits and seeks,
// marks the editor as busy and hands over to runExportFlow(), which takes a snapshot, asks for
// options and target and starts the job. The job then ends in finishExport(), exportFailed() or
// exportCancelled(), which reset the flags for GIF and for closing afterwards and report the
// editor as free. GIF previews run in a separate job that lives no longer than the dialog. The
// last two methods store and restore the edit as JSON.
constexpr int kExportedMessageMs = 15000;
constexpr int kCancelledMessageMs = 6000;

} // namespace

VideoExportSource VideoEditor::exportSource() const
{
    return exportSourceOf(m_videoPath, m_mediaInfo, m_timeline);
}

void VideoEditor::announceEditingBusy()
{
    // The controls are refreshed before the signal, so its receivers find them up to date.
    updateControls();
    Q_EMIT editingBusyChanged(isEditingBusy());
}

bool VideoEditor::exportVideo(bool allowGif)
{
    // One export at a time: the preparing flag also refuses a second call made while the dialogs
    // of the first are open. A commit the view refuses stops the export too.
    if (m_videoPath.isEmpty() || m_loading || m_exportPreparing || m_exportJob.isRunning() || m_hostBusy
        || !m_annotationView->commitPendingEdits())
        return false;
    commitPendingEdits();
    // An unfinished scrub is ended by a real seek to the playhead before pausing.
    if (m_scrubDragActive || m_seekPending) {
        cancelScrub(true);
        seekTimeline(m_playheadMs);
    }
    pause();

    // Set before the dialogs open and announced at once, so the editor counts as busy while the
    // user is still choosing.
    m_exportPreparing = true;
    updateControls();
    Q_EMIT editingBusyChanged(true);
    const bool started = runExportFlow(allowGif);
    // A flow that ended before the job started hands the editor back.
    if (std::exchange(m_exportPreparing, false))
        announceEditingBusy();
    return started;
}

bool VideoEditor::runExportFlow(bool allowGif)
{
    // The snapshot is a member because startGifPreview() reads it while the dialog is open;
    // preview and final export thus use the same segments, overlays and presentation.
    m_exportFlow = {exportSource(), m_timeline.overlays(), m_timeline.presentation(), m_timeline.cursorTrack()};
    const VideoExportSource& source = m_exportFlow.source;

    const QSize canvas = backgroundGeometry(m_mediaInfo.size, m_exportFlow.presentation.background).canvasSize;
    VideoExportDialog dialog(canvas, m_timeline.editedDurationMs(), source.info.fps, source.hasAudio(), this);
    dialog.setGifAvailable(allowGif);
    dialog.setGifPreviewAvailable(allowGif);
    const int segment = m_filmstrip->selectedSegment();
    // Offers the selected segment as the GIF range, in timeline time. A segment kept from 10000 to
    // 12500 that starts at 4000 on the timeline gives 4000 to 6500.
    if (segment >= 0 && segment < m_timeline.segments().size()) {
        const qint64 start = m_timeline.segmentStartMs(segment);
        const VideoSegment& kept = m_timeline.segments().at(segment);
        dialog.setGifRange(start, start + kept.endMs - kept.startMs);
    }
    // Points to a local object, so it must be reset before this method returns; startGifPreview()
    // does nothing while it is null.
    m_exportDialog = &dialog;
    connect(&dialog, &VideoExportDialog::gifPreviewRequested, this, &VideoEditor::startGifPreview);
    connect(&dialog, &VideoExportDialog::gifPreviewCancelled, this, [this] { m_gifPreviewJob.reset(); });
    const bool accepted = m_prompts->runExportDialog(dialog);
    const bool gif = accepted && dialog.isGifSelected();
    const VideoGifOptions gifOptions = dialog.gifOptions();
    const VideoExportOptions mp4Options = dialog.exportOptions();
    // Ends the preview job while the dialog it reports to still exists, whether the dialog was
    // accepted or not.
    endGifPreview();
    m_exportDialog = nullptr;
    if (!accepted)
        return false;

    const QString suffix = gif ? QStringLiteral("gif") : QStringLiteral("mp4");
    const QString target = m_prompts->saveFileName(this,
        gif ? tr("Animiertes GIF speichern") : tr("Geschnittenes Video speichern"),
        proposedExportTarget(m_videoPath, gif), gif ? tr("Animiertes GIF (*.gif)") : tr("MP4-Video (*.mp4)"),
        suffix);
    if (target.isEmpty())
        return false;
    // The target is compared with the open video and with the media tracks, since inserted clips
    // are read during the export as well.
    if (overwritesSourceFile(target, m_videoPath, m_timeline.mediaTracks()))
        return rejectExportTarget(tr("Eine Quelldatei kann nicht überschrieben werden."));
    if (gif && !hasGifSuffix(target))
        return rejectExportTarget(tr("Bitte einen Dateinamen mit der Endung .gif wählen."));

    // Both flags are set before the start, because a refusal reaches the failure handler while
    // start is still running. Clearing the preparing flag here also tells exportVideo() that the
    // busy state has been announced already.
    m_exportPreparing = false;
    m_exportIsGif = gif;
    const ExportFlow& flow = m_exportFlow;
    // A refusal reports its reason through failed, before start returns.
    const bool started = gif ? m_exportJob.startGif(source.sourcePath, target, source.segments, source.info,
                                   flow.overlays, flow.presentation, flow.cursorTrack, gifOptions, source.tracks)
                             : m_exportJob.start(source.sourcePath, target, source.segments, source.info,
                                   flow.overlays, flow.presentation, flow.cursorTrack, mp4Options, source.tracks);
    if (!started)
        m_exportIsGif = false;
    announceEditingBusy();
    return started;
}

bool VideoEditor::rejectExportTarget(const QString& message)
{
    reportFailure(message, NoticeKind::Export);
    return false;
}

void VideoEditor::startGifPreview(const VideoGifOptions& options)
{
    if (!m_exportDialog)
        return;
    // One temporary folder serves all previews of a dialog; each run writes to the same file name
    // in it.
    if (!m_gifPreviewDir || !m_gifPreviewDir->isValid())
        m_gifPreviewDir = std::make_unique<QTemporaryDir>();
    if (!m_gifPreviewDir->isValid()) {
        m_exportDialog->showGifPreviewError(tr("Die GIF-Vorschau konnte nicht vorbereitet werden."));
        return;
    }
    // The previous preview job stops as it goes.
    m_gifPreviewJob = std::make_unique<VideoExportJob>();
    VideoExportDialog* dialog = m_exportDialog;
    // A queued call can still arrive after its job was deleted. The guarded pointer is null by
    // then, so an old preview cannot replace the newer one.
    const QPointer<VideoExportJob> job = m_gifPreviewJob.get();
    // Queued, and dropped once the job that made them was replaced.
    connect(
        job, &VideoExportJob::completed, dialog,
        [dialog, job](const QString& path) {
            if (job)
                dialog->showGifPreview(path);
        },
        Qt::QueuedConnection);
    connect(
        job, &VideoExportJob::failed, dialog,
        [dialog, job](const QString& message) {
            if (job)
                dialog->showGifPreviewError(message);
        },
        Qt::QueuedConnection);
    const VideoExportSource& source = m_exportFlow.source;
    job->startGif(source.sourcePath, m_gifPreviewDir->filePath(QStringLiteral("preview.gif")), source.segments,
        source.info, m_exportFlow.overlays, m_exportFlow.presentation, m_exportFlow.cursorTrack, options,
        source.tracks);
}

void VideoEditor::endGifPreview()
{
    // The job goes before the folder it writes to.
    m_gifPreviewJob.reset();
    m_gifPreviewDir.reset();
}

void VideoEditor::finishExport(const QString& path)
{
    m_noticeBar->clearNoticeOfKind(NoticeKind::Export);
    // A GIF does not mark the edits as saved: the undo stack stays as it was, so closing the
    // window still asks about them.
    if (std::exchange(m_exportIsGif, false)) {
        updateControls();
        Q_EMIT editingBusyChanged(false);
        m_closeAfterExport = false;
        statusBar()->showMessage(tr("GIF gespeichert: %1").arg(path), kExportedMessageMs);
        Q_EMIT gifExported(path);
        return;
    }
    // The cut is now kept in a file of its own.
    m_timeline.undoStack()->setClean();
    updateControls();
    Q_EMIT editingBusyChanged(false);
    Q_EMIT exported(path);
    statusBar()->showMessage(tr("Video gespeichert: %1").arg(path), kExportedMessageMs);
    // Comes last, after the signals and the clean mark, so that closeEvent() does not ask again
    // about the edits just exported.
    if (std::exchange(m_closeAfterExport, false))
        close();
}

void VideoEditor::exportFailed(const QString& message)
{
    m_exportIsGif = false;
    // After a failure the window stays open, even if the export was started from the closing
    // question.
    m_closeAfterExport = false;
    reportFailure(message, NoticeKind::Export);
    updateControls();
    Q_EMIT editingBusyChanged(false);
}

void VideoEditor::exportCancelled()
{
    m_exportIsGif = false;
    m_closeAfterExport = false;
    updateControls();
    Q_EMIT editingBusyChanged(false);
    statusBar()->showMessage(tr("Export abgebrochen; vorhandene Dateien bleiben erhalten."), kCancelledMessageMs);
}

QJsonObject VideoEditor::editState()
{
    // Input still open in the view or the panel is committed first, otherwise the stored state
    // would lack it.
    m_annotationView->commitPendingEdits();
    m_toolsPanel->commitPendingPresentation();
    return m_timeline.toJson();
}

bool VideoEditor::restoreEditState(const QJsonObject& state)
{
    // An empty state means nothing was stored: it counts as success and leaves the timeline
    // untouched.
    if (state.isEmpty())
        return true;
    QString error;
    if (!m_timeline.restore(state, &error)) {
        reportFailure(tr("Die gespeicherten Videoschnitte konnten nicht geladen werden: %1").arg(error),
            NoticeKind::RestoreEdits);
        return false;
    }
    m_noticeBar->clearNoticeOfKind(NoticeKind::RestoreEdits);
    // Restored tracks can change which audio rows there are to show, so their visibility is worked
    // out anew.
    refreshAudioLaneVisibility();
    return true;
}

} // namespace orvanthelix
