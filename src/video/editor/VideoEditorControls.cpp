// The refresh of enabled states and texts that every change of the open
// video, its loading and its playback ends with.

#include "video/editor/VideoEditor.h"

#include "document/BackgroundGeometry.h"
#include "editor/EditorView.h"
#include "video/editor/VideoTimelineHandle.h"
#include "video/tools/VideoToolsPanel.h"
#include "video/widgets/VideoFilmstrip.h"
#include "video/widgets/VideoOverlayTrack.h"
#include "video/widgets/VideoZoomTrack.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QUndoStack>

#include <cmath>
#include <initializer_list>

namespace orvanthelix {
namespace {

// An encoder takes even sides only: an odd one grows by a pixel.
int evenSide(int side)
{
    return side + side % 2;
}

} // namespace

QString VideoEditor::frameRateText(double fps)
{
    return QString::number(fps, 'f', fps == std::floor(fps) ? 0 : 2);
}

bool VideoEditor::isReady() const
{
    return !m_videoPath.isEmpty() && !isEditingBusy();
}

void VideoEditor::updateControls()
{
    const bool ready = isReady();
    if (!ready) {
        // A press on the picture made before is no click any more.
        m_clickToPlayArmed = false;
        m_canvasPressActive = false;
    }
    m_timelineHandle->setLocked(m_hostBusy || isEditingBusy());
    m_playButton->setEnabled(ready && !m_playbackSourcePath.isEmpty());
    m_toolsPanel->setEnabled(ready);
    m_toolsPanel->setPlayhead(m_playheadMs);
    applyAudioLaneVisibility();

    const QSize source = m_mediaInfo.size;
    if (!m_videoPath.isEmpty() && source.isValid()) {
        const QSize canvas = backgroundGeometry(source, m_timeline.presentation().background).canvasSize;
        m_sourceDetailsLabel->setText(tr("Original: %1 × %2 px · %3 Bilder/s\nMP4: %4 × %5 px")
                                          .arg(source.width())
                                          .arg(source.height())
                                          .arg(frameRateText(m_mediaInfo.fps))
                                          .arg(evenSide(canvas.width()))
                                          .arg(evenSide(canvas.height())));
    }

    m_openAction->setEnabled(!isEditingBusy());
    for (QAction* action : {m_splitAction, m_exportAction})
        action->setEnabled(ready);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_clipInSpin, m_clipOutSpin, m_filmstrip, m_overlayTrack,
             m_zoomTrack, m_annotationView})
        widget->setEnabled(ready);
    // The other rows follow the busy state only; their boxes the blocked one.
    for (QWidget* widget : std::as_const(m_trackWidgets)) {
        if (widget != m_filmstrip)
            widget->setEnabled(!isEditingBusy());
    }
    positionTrackControls();
    m_captureFrameAction->setEnabled(ready && hasCurrentFrame());
    m_removeAction->setEnabled(canRemoveMarkedSegments());
    m_undoAction->setEnabled(ready && m_timeline.undoStack()->canUndo());
    m_redoAction->setEnabled(ready && m_timeline.undoStack()->canRedo());

    const bool exporting = m_exportJob.isRunning();
    m_exportProgress->setVisible(exporting);
    m_cancelExportButton->setVisible(exporting);
    updateTimeLabel();

    const QString checking = tr("Video wird geprüft …");
    if (m_loading)
        statusBar()->showMessage(checking);
    else if (statusBar()->currentMessage() == checking)
        statusBar()->clearMessage();
    updatePlaybackHover();
}

} // namespace orvanthelix
