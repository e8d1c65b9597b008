// The connections between the editor's parts, made once by the constructor.
// Every connection to the editor uses the editor as its context, so that
// disconnectEditorSignals can cut them all on the way out.

#include "video/editor/VideoEditor.h"

#include "editor/EditorView.h"
#include "video/editor/LaneLayoutScheduler.h"
#include "video/editor/VideoEditorSplitter.h"
#include "video/editor/VideoNoticeBar.h"
#include "video/tools/VideoToolsPanel.h"
#include "video/editor/VideoTimelineHandle.h"
#include "video/widgets/VideoAudioTrack.h"
#include "video/widgets/VideoFilmstrip.h"
#include "video/widgets/VideoOverlayTrack.h"
#include "video/widgets/VideoZoomTrack.h"

#include <QAction>
#include <QAudioOutput>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QShortcut>
#include <QUndoStack>
#include <QVideoSink>

namespace orvanthelix {

// Runs after the actions, the workspace and the media objects are made, since it dereferences the
// scroll area for its scroll bars and hands the other parts to connect as senders. Values set on
// those widgets while they were built raised no call here, so the starting state has to be right
// without these slots. A second run would double every connection, because none of them is made
// unique.
void VideoEditor::connectParts()
{
    connect(m_openAction, &QAction::triggered, this, &VideoEditor::promptOpenVideo);
    // A tool button does not follow its action's visibility, so it is copied over by hand. changed
    // also fires for text, icon or enabled state; setting the same visibility again then does
    // nothing.
    connect(m_saveToArchiveAction, &QAction::changed, this,
        [this] { m_saveToArchiveButton->setVisible(m_saveToArchiveAction->isVisible()); });

    // Lane layout.
    connect(m_filmstripScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &VideoEditor::pinVideoLane);
    // A moved handle emits splitterMoved, but setSizes does not, so code that sets the sizes
    // itself has to ask for the lane layout too.
    connect(m_splitter, &QSplitter::splitterMoved, this, &VideoEditor::scheduleLaneLayout);
    connect(m_trackZoomSlider, &QSlider::valueChanged, this, &VideoEditor::relayoutTimeline);
    connect(m_filmstripScroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
        &VideoEditor::positionTrackControls);
    // A plain callback member, not a signal: QObject::disconnect does not reach it, and it holds
    // the bare editor pointer.
    m_timelineHandle->onMoved = [this] { saveTimelineHeight(); };

    // Lane requests that become edits.
    connect(m_zoomTrack, &VideoZoomTrack::removeRequested, this, &VideoEditor::removeZoomSection);
    connect(m_zoomTrack, &VideoZoomTrack::timingRequested, this, &VideoEditor::setZoomSectionTiming);
    connect(m_filmstrip, &VideoFilmstrip::trimRequested, this, &VideoEditor::trimSegmentRequested);
    connect(m_removeAction, &QAction::triggered, this, &VideoEditor::removeMarkedSegments);

    // Tools panel and the zoom and overlay lanes.
    connect(m_toolsPanel, &VideoToolsPanel::webcamSelectionChanged, this, [this] {
        m_annotationView->viewport()->update();
        m_annotationView->cancelColorPick();
    });
    // Without the guard, a section switch made by the editor would come back as if the user had
    // asked for it and enter setVideoToolSection once more.
    connect(m_toolsPanel, &VideoToolsPanel::sectionChanged, this, [this](VideoToolsPanel::Section section) {
        // The panel also reports the switches the editor makes itself.
        if (!m_switchingToolSection)
            setVideoToolSection(section);
    });
    // Goes from the panel to the lane with the lane as receiver, so cutting the connections that
    // have the editor as receiver leaves this one in place. The other direction, a zoom picked in
    // the lane, passes through the editor.
    connect(m_toolsPanel, &VideoToolsPanel::zoomSelectionChanged, m_zoomTrack, &VideoZoomTrack::setSelectedZoom);
    connect(m_zoomTrack, &VideoZoomTrack::zoomSelected, this, &VideoEditor::selectZoomFromLane);
    // The signal's second value is dropped; the editor is told only which lane was pressed. The
    // overlay lane below is handled the same way.
    connect(m_zoomTrack, &VideoZoomTrack::emptyLanePressed, this,
        [this](int lane, qlonglong) { pressEmptyZoomLane(lane); });
    connect(m_overlayTrack, &VideoOverlayTrack::emptyLanePressed, this,
        [this](int lane, qlonglong) { pressEmptyOverlayLane(lane); });

    // Segment selection and the clip fields.
    connect(m_filmstrip, &VideoFilmstrip::selectedSegmentChanged, this, [this] {
        // The fields and controls are brought up to date before the two signals go out, so that a
        // listener that asks the editor back finds them matching the new selection.
        syncClipSpinBoxes();
        updateControls();
        Q_EMIT propertiesChanged();
        Q_EMIT editorStateChanged();
    });
    // editingFinished comes on Enter or when the field loses focus, not at each digit, so a
    // half-typed time does not trim. Values set by code do not emit it either, which keeps
    // syncClipSpinBoxes from starting a trim.
    connect(m_clipInSpin, &QDoubleSpinBox::editingFinished, this, &VideoEditor::trimFromClipSpinBoxes);
    connect(m_clipOutSpin, &QDoubleSpinBox::editingFinished, this, &VideoEditor::trimFromClipSpinBoxes);

    // The model and its history.
    connect(&m_timeline, &VideoTimeline::changed, this, &VideoEditor::onTimelineChanged);
    // Fires only when the stack enters or leaves its clean state. The first step after a clean
    // state passes false and marks the window modified; undoing that step passes true and takes
    // the mark away.
    connect(m_timeline.undoStack(), &QUndoStack::cleanChanged, this, [this](bool clean) {
        setWindowModified(!clean);
        Q_EMIT editorStateChanged();
    });
    // Needed beside cleanChanged: a second step on a stack that is already modified changes the
    // index but not the clean state, and the controls must still follow it.
    connect(m_timeline.undoStack(), &QUndoStack::indexChanged, this, [this] {
        updateControls();
        Q_EMIT editorStateChanged();
    });

    // The probe of a recording being opened.
    connect(&m_probeProcess, &QProcess::readyReadStandardOutput, this, &VideoEditor::readProbeOutput);
    // Read and thrown away, because QProcess would otherwise keep the unread error output in its
    // buffer.
    connect(&m_probeProcess, &QProcess::readyReadStandardError, this,
        [this] { m_probeProcess.readAllStandardError(); });
    // A program that cannot be started never emits finished, so this is the one place that learns
    // of it. A crash emits both signals; handling it here as well would deal with the same run
    // twice.
    connect(&m_probeProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Every other error ends in finished.
        if (error == QProcess::FailedToStart)
            probeFailedToStart();
    });
    connect(&m_probeProcess, &QProcess::finished, this, &VideoEditor::finishLoad);
    // A timeout that arrives when no load is under way is ignored, so it cannot stop anything
    // after the probe has done its work.
    connect(&m_probeTimer, &QTimer::timeout, this, [this] {
        if (m_loading)
            stopProbeAtLimit(tr("Die Videoprüfung hat zu lange gedauert."));
    });
    connect(m_player, &QMediaPlayer::tracksChanged, this, &VideoEditor::followPlayerTracks);

    // The pictures of the recording; what a run says on standard error is dropped.
    m_thumbnailProcess.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard output is drained as well, so finishSourceThumbnail finds none of this text left to
    // read when the run ends.
    connect(&m_thumbnailProcess, &QProcess::readyReadStandardOutput, this,
        [this] { m_thumbnailProcess.readAllStandardOutput(); });
    connect(&m_thumbnailProcess, &QProcess::readyReadStandardError, this,
        [this] { m_thumbnailProcess.readAllStandardError(); });
    connect(&m_thumbnailProcess, &QProcess::finished, this, &VideoEditor::finishSourceThumbnail);
    // The process itself is the receiver. Killing it still ends in finished, so a run that hits
    // the limit reaches finishSourceThumbnail like any other; kill does nothing when no process is
    // running.
    connect(&m_thumbnailWatchdog, &QTimer::timeout, &m_thumbnailProcess, &QProcess::kill);

    // Playback and the playhead.
    connect(m_player, &QMediaPlayer::positionChanged, this, &VideoEditor::advancePlayback);
    // The same slot serves the player's own position reports and this tick. A timeout carries no
    // value, so advancePlayback takes none and has to find the position itself; it must also bear
    // two calls for the same position.
    connect(&m_playbackTick, &QTimer::timeout, this, &VideoEditor::advancePlayback);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &VideoEditor::handlePlaybackState);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &VideoEditor::handleMediaStatus);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &VideoEditor::handlePlayerError);
    // Queued: Qt 6.4's GStreamer sink hands a frame over while its streaming
    // thread waits (at most 300 ms) for this thread. A seek made inside that
    // hand-over, of either player, stalls until the wait runs out, and the
    // waiting pipeline then fails with "Internal data stream error".
    connect(m_videoSink, &QVideoSink::videoFrameChanged, this, &VideoEditor::handleVideoFrame,
        Qt::QueuedConnection);
    connect(m_playButton, &QPushButton::clicked, this, &VideoEditor::togglePlayback);
    // The shortcut takes the key before the focused widget sees it. Otherwise Space on a focused
    // play button would also count as a click there.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    space->setContext(Qt::WindowShortcut);
    connect(space, &QShortcut::activated, this, &VideoEditor::togglePlayback);
    connect(m_toolsPanel, &VideoToolsPanel::seekRequested, this, &VideoEditor::seekFromLane);
    connect(&m_scrubSeekTimer, &QTimer::timeout, this, &VideoEditor::runScrubSeek);
    connect(&m_seekDeadline, &QTimer::timeout, this, &VideoEditor::expireSeekDeadline);
    connect(&m_scrubPairDeadline, &QTimer::timeout, this, &VideoEditor::checkScrubPair);
    connect(&m_webcamWatchdog, &QTimer::timeout, this, &VideoEditor::expireWebcamWatchdog);

    // Sound of the preview.
    connect(m_mediaDevices, &QMediaDevices::audioOutputsChanged, this, &VideoEditor::applyAudioOutputDevice);
    // The slider's 0 to 100 becomes the output's 0.0 to 1.0: 80 gives 0.8 and 100 gives full
    // volume. The division is done in float, since whole numbers would give 0 for everything below
    // 100.
    connect(m_volumeSlider, &QSlider::valueChanged, this,
        [this](int value) { m_audioOutput->setVolume(float(value) / 100.0f); });
    connect(m_audioTrackToggle, &QToolButton::toggled, this, &VideoEditor::setAudioLaneVisible);
    // Muting leaves the volume alone, so unmuting returns to what the slider shows.
    connect(m_muteButton, &QPushButton::toggled, this, [this](bool muted) {
        m_audioOutput->setMuted(muted);
        showMuted(muted);
    });

    // Export.
    connect(m_cancelExportButton, &QPushButton::clicked, this, [this] { m_exportJob.cancel(); });
    connect(&m_exportJob, &VideoExportJob::progress, this, [this](int percent) { m_exportProgress->setValue(percent); });
    connect(&m_exportJob, &VideoExportJob::completed, this, &VideoEditor::finishExport);
    connect(&m_exportJob, &VideoExportJob::failed, this, &VideoEditor::exportFailed);
    connect(&m_exportJob, &VideoExportJob::cancelled, this, &VideoEditor::exportCancelled);
    // A lambda, because triggered carries the action's checked flag. Connected directly, it would
    // hand over false for this action, which is not checkable, in place of the true wanted here.
    connect(m_exportAction, &QAction::triggered, this, [this] { exportVideo(true); });

    connect(m_noticeBar, &VideoNoticeBar::noticeCleared, this, &VideoEditor::errorNoticeCleared);

    connectCanvas();
}

// The last step of connectParts. The canvas hooks and an empty preview task are set before the
// presentation timer and the canvas signals are connected, so no slot wired here runs ahead of
// them.
void VideoEditor::connectCanvas()
{
    installCanvasHooks();
    setPreviewTask({});
    connect(&m_presentationTimer, &QTimer::timeout, this, &VideoEditor::startPresentationPreview);
    connect(m_captureFrameAction, &QAction::triggered, this, &VideoEditor::captureFrame);
    connect(m_splitAction, &QAction::triggered, this, &VideoEditor::splitAtPlayhead);

    // The canvas, its webcam element and the panel's pending presentation.
    connect(m_annotationView, &EditorView::selectionChanged, this, &VideoEditor::followCanvasSelection);
    connect(m_annotationView, &EditorView::toolChanged, this, &VideoEditor::followCanvasTool);
    connect(m_annotationView, &EditorView::presentationElementSelected, this, &VideoEditor::selectWebcamElement);
    // The rectangle of a running gesture and its cancelling go straight to the panel, while the
    // selection of the element above goes to the editor.
    connect(m_annotationView, &EditorView::presentationElementRectChanged, m_toolsPanel,
        &VideoToolsPanel::updateWebcamGesture);
    connect(m_annotationView, &EditorView::presentationElementCancelled, m_toolsPanel,
        &VideoToolsPanel::cancelWebcamGesture);
    connect(m_toolsPanel, &VideoToolsPanel::webcamCenterRequested, this, &VideoEditor::centerWebcam);
    connect(m_toolsPanel, &VideoToolsPanel::previewChanged, this, [this] {
        if (!m_player)
            return;
        // A running colour pick is given up before the picture under it changes. Playback is then
        // paused for a presentation that is still pending, and the refresh comes last so that it
        // draws the state left by both.
        m_annotationView->cancelColorPick();
        if (m_toolsPanel->hasPendingPresentation())
            pause();
        m_annotationView->refresh();
    });
    connect(m_toolsPanel, &VideoToolsPanel::zoomPreviewRequested, this, [this] {
        if (!m_toolsPanel->isZoomSectionShown())
            return;
        // The next render takes a new snapshot whatever it shows.
        m_snapshotTimeMs = -1;
        m_annotationView->refresh();
    });

    // Overlays: the canvas document, the overlay lane and the sidebar fields.
    connect(&m_overlayDocument, &Document::changed, this, &VideoEditor::applyOverlayDocumentEdit);
    // Brought into view: the canvas selects only what it shows.
    connect(m_overlayTrack, &VideoOverlayTrack::overlaySelected, this,
        [this](const QString& id) { selectOverlay(id, true); });
    // The removal goes directly to the model, while a timing request from the same lane passes
    // through the editor first.
    connect(m_overlayTrack, &VideoOverlayTrack::removeRequested, this,
        [this](const QString& id) { m_timeline.removeOverlay(id); });
    connect(m_overlayTrack, &VideoOverlayTrack::timingRequested, this, &VideoEditor::applyOverlayLaneTiming);
    // The signal does not say which of the four fields was left, so the shared slot has to read
    // the fields for itself.
    for (QDoubleSpinBox* spin : {m_overlayInSpin, m_overlayOutSpin, m_overlayFadeInSpin, m_overlayFadeOutSpin})
        connect(spin, &QDoubleSpinBox::editingFinished, this, &VideoEditor::applyOverlayTimingFields);
    // Only boxes already in the map are wired, so it must be filled before this runs. The key is
    // copied into the lambda because the iterator is gone by the time a box is toggled.
    for (auto box = m_sourceCheckBoxes.cbegin(); box != m_sourceCheckBoxes.cend(); ++box) {
        connect(box.value(), &QAbstractButton::toggled, this,
            [this, key = box.key()](bool visible) { setRecordedSourceVisible(key, visible); });
    }
}

// Called once for each lane widget: a second call for the same widget would connect it twice, and
// a single press would then be handled two times. A widget that is neither a filmstrip nor an
// audio track gets the property but no connections.
void VideoEditor::connectTrackWidget(QWidget* widget, const QString& trackId)
{
    // The event filter tells lanes by this property.
    widget->setProperty("mediaTrackId", trackId);
    if (auto* strip = qobject_cast<VideoFilmstrip*>(widget)) {
        connect(strip, &VideoFilmstrip::seekRequested, this, &VideoEditor::seekFromLane);
        connect(strip, &VideoFilmstrip::scrubbingChanged, this, &VideoEditor::setScrubbing);
        connect(strip, &VideoFilmstrip::timelineZoomRequested, this, &VideoEditor::zoomTimelineAt);
        connect(strip, &VideoFilmstrip::mediaPressed, this, &VideoEditor::pressMediaClip);
        connect(strip, &VideoFilmstrip::clipMoveRequested, this, &VideoEditor::moveClipFromLane);
        connect(strip, &VideoFilmstrip::clipMovePreviewChanged, this, &VideoEditor::distributeClipMovePreview);
        // Segment selection belongs to the main lane alone. The comparison works only if
        // m_filmstrip is assigned before its strip is passed in, as buildTimelinePane does.
        if (strip == m_filmstrip)
            connect(strip, &VideoFilmstrip::segmentSelectionRequested, this, &VideoEditor::selectSegmentClip);
    } else if (auto* audio = qobject_cast<VideoAudioTrack*>(widget)) {
        // Presses and moves of clips share their slots with the filmstrips, so both kinds of lane
        // take the same path into the edit. Seeking, scrubbing and zooming are not wired for audio
        // lanes here.
        connect(audio, &VideoAudioTrack::clipPressed, this, &VideoEditor::pressMediaClip);
        connect(audio, &VideoAudioTrack::clipMoveRequested, this, &VideoEditor::moveClipFromLane);
        connect(audio, &VideoAudioTrack::clipMovePreviewChanged, this, &VideoEditor::distributeClipMovePreview);
        // The peaks can arrive after the lane was laid out, so the layout is asked for again then.
        connect(audio, &VideoAudioTrack::peaksReady, this, &VideoEditor::scheduleLaneLayout);
    }
}

} // namespace orvanthelix
