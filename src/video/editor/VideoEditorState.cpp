// The state the whole editor shares: the reaction to every timeline change,
// the busy states and what they block, the tools-panel sections and the
// notice bar.

#include "video/editor/VideoEditor.h"

#include "editor/EditorView.h"
#include "video/editor/LaneLayoutScheduler.h"
#include "video/editor/VideoNoticeBar.h"
#include "video/editor/VideoTimelineHandle.h"
#include "video/tools/VideoToolsPanel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMediaPlayer>

#include <algorithm>

namespace orvanthelix {

bool VideoEditor::isEditingBusy() const
{
    return m_loading || isExporting();
}

bool VideoEditor::isExporting() const
{
    return m_exportPreparing || m_exportJob.isRunning();
}

bool VideoEditor::isBlocked() const
{
    return isEditingBusy() || m_hostBusy;
}

bool VideoEditor::isPlaying() const
{
    // The player goes first when the editor is destroyed.
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

void VideoEditor::onTimelineChanged()
{
    // The lane under the pressed button changed anyway: lay out now.
    m_laneLayout->endInteraction();
    // Every scrub and seek wait ends with the model they were made for.
    cancelScrub(true);
    pause();
    const bool playbackChanged = updatePlaybackMix();
    // The picture on display may stay while only playback was re-planned,
    // or a trim kept its moment, and it still shows the edit.
    const bool sameMoment = m_clipTrimInProgress && m_displayTimeMs == m_playheadMs
        && m_displaySourcePath == m_playbackSourcePath
        && m_displaySourceMs == m_timeline.sourceTimeAt(m_playheadMs) && m_displayOverlays == m_timeline.overlays();
    resetPresentationPreview((playbackChanged || sameMoment) && isComposedFrameCurrent());
    if (!m_applyingCanvasEdit)
        rebuildOverlayDocument();
    seekTimeline(std::clamp<qint64>(m_playheadMs, 0, m_timeline.editedDurationMs()));
    syncClipSpinBoxes();
    refreshPropertiesPanel();
    relayoutTimeline();
    updateControls();
    Q_EMIT projectChanged();
    Q_EMIT editorStateChanged();
}

void VideoEditor::setHostBusy(bool busy)
{
    if (busy && !m_hostBusy)
        m_annotationView->finishPendingDrag();
    m_hostBusy = busy;
    m_timelineHandle->setLocked(busy || isEditingBusy());
    positionTrackControls();
    m_toolsPanel->setBusy(busy);
    if (!busy && !isPlaying()) {
        m_annotationView->setPresentationElementInteractive(true);
        updatePlaybackHover();
        return;
    }
    m_annotationView->setPresentationElementInteractive(false);
    if (!busy) {
        updatePlaybackHover();
        return;
    }
    m_clickToPlayArmed = false;
    // The pressed lane drops its own drag as if it had lost the mouse.
    if (QWidget* lane = m_laneLayout->interactionWidget()) {
        QEvent ungrab(QEvent::UngrabMouse);
        QCoreApplication::sendEvent(lane, &ungrab);
    }
    endLaneInteraction();
    if (m_scrubDragActive || m_seekPending) {
        cancelScrub(true);
        seekTimeline(m_playheadMs);
    }
    updatePlaybackHover();
}

void VideoEditor::setVideoToolSection(int section)
{
    if (section < -1 || section > VideoToolsPanel::Webcam || m_switchingToolSection)
        return;
    if (section >= 0 && isBlocked())
        return;
    const int previous = m_toolSection;
    m_switchingToolSection = true;
    m_toolSection = section;
    if (section >= 0) {
        commitPendingEdits();
        pause();
        clearClipSelection();
        m_annotationView->setTool(EditorView::Select);
        m_annotationView->selectAnnotation(QString());
        m_toolsPanel->setCurrentSection(section);
    }
    m_switchingToolSection = false;
    refreshPropertiesPanel();
    updatePlaybackHover();
    if (section != previous)
        Q_EMIT videoToolSectionChanged(section);
}

void VideoEditor::commitPendingEdits()
{
    // A refused inline edit stays open on the canvas and says why there.
    m_annotationView->commitPendingEdits();
    m_toolsPanel->commitPendingPresentation();
}

void VideoEditor::setArchiveNotice(const QString& message)
{
    if (message.isEmpty())
        m_noticeBar->clearNoticeOfKind(NoticeKind::Archive);
    else
        showNotice(message, NoticeKind::Archive);
}

void VideoEditor::showNotice(const QString& text, NoticeKind kind)
{
    m_noticeBar->showNotice(text, kind);
}

void VideoEditor::selectZoomFromLane(const QString& zoomId)
{
    m_annotationView->selectAnnotation(QString());
    m_toolsPanel->selectZoom(zoomId);
    if (!zoomId.isEmpty())
        setVideoToolSection(VideoToolsPanel::Zoom);
}

void VideoEditor::pressEmptyZoomLane(int lane)
{
    if (isBlocked())
        return;
    setVideoToolSection(VideoToolsPanel::Zoom);
    m_toolsPanel->selectZoom(QString());
    m_toolsPanel->setRequestedZoomLane(lane);
}

void VideoEditor::pressEmptyOverlayLane(int lane)
{
    if (!isBlocked())
        m_pendingOverlayLane = lane;
}

} // namespace orvanthelix
