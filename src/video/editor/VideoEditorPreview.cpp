// The presentation preview: the canvas's render hook returns the picture on
// display at once and records a snapshot of what the next picture needs; a
// short timer hands the snapshot to one task on the thread pool, and its
// result is accepted or dropped by generation, serial and time. The archive
// thumbnail and the zoom page's frame come from the same results.

#include "video/editor/VideoEditor.h"

#include "document/BackgroundGeometry.h"
#include "document/DocumentEnums.h"
#include "video/editor/VideoNoticeBar.h"
#include "video/model/VideoFrameGeometry.h"
#include "video/tools/VideoToolsPanel.h"

#include <QFutureWatcher>
#include <QMediaPlayer>
#include <QtConcurrent/QtConcurrentRun>

namespace orvanthelix {

// What a running preview was started with, to judge its result by.
struct VideoEditor::PreviewRun {
    // A result counts only if this still equals m_previewGeneration on arrival;
    // resetPresentationPreview raises that counter, so a run started before a reset is dropped.
    qint64 generation = 0;
    qint64 serial = 0;
    qint64 timeMs = 0;
    qint64 sourceMs = 0;
    bool exact = false;
    bool webcamActive = false;
    bool held = false;
    // Judged for held runs only: once the editor's token has changed, the picture belongs to a
    // hold that is over and is dropped even if its time would fit.
    qint64 scrubToken = 0;
    // QImage cache keys replace a comparison of pixels: equal keys mean the same unmodified image
    // data.
    qint64 frameKey = 0;
    qint64 webcamKey = 0;
    VideoPresentation presentation;
    VideoPresentation zoomPresentation;
    QList<Annotation> annotations;
    QList<VideoOverlay> overlays;
};

// An empty task restores the default, which runs renderPresentationPreview on the thread pool with
// its own copy of the inputs, so that the worker does not read the editor's members.
void VideoEditor::setPreviewTask(PreviewTask task)
{
    m_previewTask = task ? std::move(task) : [](const PresentationPreviewInputs& inputs) {
        return QtConcurrent::run(renderPresentationPreview, inputs);
    };
}

// Image and geometry are cleared together, because a null m_displayedImage is what makes
// renderCanvasImage work out the geometry anew.
void VideoEditor::forgetDisplay()
{
    m_displayedImage = QImage();
    m_displaySize = QSize();
    m_displayTransform = QTransform();
    m_displaySourceRect = QRectF();
}

QImage VideoEditor::renderCanvasImage(const DocumentState& state)
{
    // Set while applyPresentationPreview hands a finished picture to the view: the picture is
    // returned as it is, and no snapshot is taken in the middle of the handover.
    if (m_handingOverPreview)
        return m_displayedImage;
    const QSize sourceSize = m_mediaInfo.size;
    if (m_videoPath.isEmpty() || state.baseImage.isNull() || !sourceSize.isValid()) {
        forgetDisplay();
        return QImage();
    }

    const VideoPresentation& presentation = shownPresentation();
    const qint64 t = displayedTimelineMs();
    const qint64 s = m_timeline.sourceTimeAt(t);
    m_toolsPanel->setWebcamCanvasGeometry(backgroundGeometry(sourceSize, presentation.background).canvasSize,
        webcamCanvasRect(sourceSize, presentation, t, m_timeline.cursorTrack(), s));

    // Until the first render arrives a single black pixel stands in, while size and transform are
    // worked out at once so that the canvas already has its real geometry.
    if (m_displayedImage.isNull()) {
        const VideoPreviewResult geometry = previewGeometry(sourceSize, presentation, t, m_timeline.cursorTrack(), s);
        m_displaySize = geometry.canvasSize;
        m_displayTransform = geometry.sourceToCanvas;
        m_displaySourceRect = geometry.sourceRect;
        m_displayedImage = QImage(1, 1, QImage::Format_RGB32);
        m_displayedImage.fill(Qt::black);
    }

    // A stale frame is not worth a snapshot, except in a scrub drag that holds its frame on
    // purpose.
    if ((m_frameStale && !(m_scrubDragActive && m_holdFrame)) || m_loading || m_playbackSourcePath.isEmpty())
        return m_displayedImage;

    const QImage frame = playbackFrameImage(m_frame, t);
    const bool webcamWanted = isPlaybackWebcamVisibleAt(t) && presentation.webcam.visible;
    const QImage webcam = webcamWanted ? webcamPictureAt(displayedSourceMs()) : QImage();

    // Serves a zoom page opened after its frame was rendered: if the inputs are unchanged, the
    // cached frame is shown without a new run.
    if (m_toolsPanel->isZoomSectionShown() && !m_cachedZoomFrame.image.isNull()
        && zoomFrameMatches(frame, webcam, t, s, zoomPreviewPresentation(presentation), state.annotations))
        m_toolsPanel->setZoomPreviewFrame(m_cachedZoomFrame.image, m_cachedZoomFrame.timeMs);

    // The preview waits for the webcam frame rather than compose without it.
    if (webcamWanted && webcam.isNull())
        return m_displayedImage;

    // An exact snapshot shows the settled state: known frame, no scrub or seek under way, nothing
    // pending in the panel, and the annotations of the overlay document. The thumbnail is
    // requested for exact snapshots only.
    const bool exact = m_frameKnown && !m_scrubDragActive && !m_seekPending
        && !m_toolsPanel->hasPendingPresentation()
        && annotationsEqual(state.annotations, m_overlayDocument.state().annotations);
    // Repaints without a change end here; otherwise each one would raise the serial and ask for
    // another render.
    if (m_snapshotFrame.cacheKey() == frame.cacheKey() && m_snapshotWebcam.cacheKey() == webcam.cacheKey()
        && m_snapshotTimeMs == t && m_snapshotSourceMs == s && m_snapshotExact == exact
        && m_snapshotPresentation == presentation && annotationsEqual(m_snapshotState.annotations, state.annotations))
        return m_displayedImage;

    m_snapshotState = state;
    m_snapshotFrame = frame;
    m_snapshotWebcam = webcam;
    m_snapshotPresentation = presentation;
    m_snapshotTimeMs = t;
    m_snapshotSourceMs = s;
    m_snapshotExact = exact;
    ++m_previewSerial;
    m_previewPending = true;
    // During a run the timer is left alone. applyPresentationPreview starts it afterwards, so of
    // several snapshots taken meanwhile only the last is rendered.
    if (!m_previewRunning && !m_presentationTimer.isActive())
        startPresentationTimer();
    return m_displayedImage;
}

void VideoEditor::startPresentationTimer()
{
    // Bursts coalesce while idle; playing and scrubbing want every frame.
    const bool urgent = m_scrubDragActive || m_seekPending || isPlaying();
    // With 0 the timer fires as soon as the event loop gets to it; with 16 ms, later snapshots can
    // still replace the first before a run starts.
    m_presentationTimer.start(urgent ? 0 : 16);
}

// Callers pass a presentation that has already gone through zoomPreviewPresentation, since the
// cache stores it in that form.
bool VideoEditor::zoomFrameMatches(const QImage& frame, const QImage& webcam, qint64 timeMs, qint64 sourceMs,
    const VideoPresentation& zoomPresentation, const QList<Annotation>& annotations) const
{
    const ZoomFrameCache& cache = m_cachedZoomFrame;
    return cache.frameKey == frame.cacheKey() && cache.webcamKey == webcam.cacheKey() && cache.timeMs == timeMs
        && cache.sourceMs == sourceMs && cache.presentation == zoomPresentation
        && annotationsEqual(cache.annotations, annotations);
}

// Copies the pending snapshot into a PreviewRun, by which the result is judged later, and into the
// inputs for the task. Only one run exists at a time: m_previewRunning stays set until
// applyPresentationPreview clears it.
void VideoEditor::startPresentationPreview()
{
    if (m_previewRunning || !m_previewPending || m_videoPath.isEmpty() || m_loading)
        return;
    m_previewRunning = true;
    // Cleared before the task starts, so that a snapshot taken during the run can mark itself as
    // pending again.
    m_previewPending = false;

    PreviewRun run;
    run.generation = m_previewGeneration;
    run.serial = m_previewSerial;
    run.timeMs = m_snapshotTimeMs;
    run.sourceMs = m_snapshotSourceMs;
    run.exact = m_snapshotExact;
    // The presentation's own visibility is the renderer's to apply.
    run.webcamActive = isPlaybackWebcamVisibleAt(m_snapshotTimeMs);
    run.held = m_scrubDragActive && m_holdFrame;
    run.scrubToken = m_scrubToken;
    run.frameKey = m_snapshotFrame.cacheKey();
    run.webcamKey = m_snapshotWebcam.cacheKey();
    run.presentation = m_snapshotPresentation;
    run.zoomPresentation = zoomPreviewPresentation(m_snapshotPresentation);
    run.annotations = m_snapshotState.annotations;
    // Drawn but not yet an overlay: shown at this frame only.
    run.overlays = overlaysForAnnotations(
        run.annotations, m_timeline.overlays(), m_snapshotTimeMs, m_snapshotTimeMs + 1);

    PresentationPreviewInputs inputs;
    inputs.frame = m_snapshotFrame;
    inputs.webcam = m_snapshotWebcam;
    inputs.webcamActive = run.webcamActive;
    inputs.overlays = run.overlays;
    inputs.presentation = run.presentation;
    inputs.cursorTrack = cursorTrackFor(m_snapshotSourceMs);
    inputs.timeMs = m_snapshotTimeMs;
    inputs.sourceMs = m_snapshotSourceMs;
    // One thumbnail per generation is enough; once m_thumbnailGeneration has caught up, later
    // exact runs do not ask for another.
    inputs.wantThumbnail = m_snapshotExact && m_thumbnailGeneration != m_previewGeneration;
    inputs.wantZoomFrame = m_toolsPanel->isZoomSectionShown();
    inputs.zoomPresentation = run.zoomPresentation;
    if (!m_cachedZoomFrame.image.isNull()
        && zoomFrameMatches(m_snapshotFrame, m_snapshotWebcam, m_snapshotTimeMs, m_snapshotSourceMs,
            run.zoomPresentation, run.annotations))
        inputs.reusableZoomFrame = m_cachedZoomFrame.image;

    // The editor is both parent of the watcher and context of the connection, so no result is
    // delivered to a destroyed editor.
    auto* watcher = new QFutureWatcher<VideoPreviewResult>(this);
    watcher->setObjectName(QStringLiteral("videoPresentationPreview"));
    connect(watcher, &QFutureWatcher<VideoPreviewResult>::finished, this,
        [this, watcher, run = std::move(run)] { applyPresentationPreview(watcher, run); });
    // Set after connecting, so that the finished signal of a very quick task is not missed.
    watcher->setFuture(m_previewTask(inputs));
    Q_EMIT presentationPreviewStarted();
}

// Judges one result against the present state. If accepted, it becomes the picture on display with
// its geometry and may also supply the zoom page and the thumbnail; if dropped, the old picture
// stays. Either way a snapshot that came in meanwhile gets its turn.
void VideoEditor::applyPresentationPreview(QFutureWatcher<VideoPreviewResult>* watcher, const PreviewRun& run)
{
    // A cancelled future holds no result to fetch; the default value has a null image and is
    // rejected below.
    const VideoPreviewResult result =
        watcher->future().resultCount() > 0 ? watcher->future().result() : VideoPreviewResult();
    watcher->deleteLater();
    m_previewRunning = false;

    const bool sameTime = !m_frameStale && run.timeMs == m_snapshotTimeMs && run.sourceMs == m_snapshotSourceMs;
    const bool playing = isPlaying();
    const bool heldMatch = run.held && m_scrubDragActive && run.scrubToken == m_scrubToken;
    const bool serialCurrent = run.serial == m_previewSerial;

    // The order of the cases matters. A held run of the current drag passes even on a stale frame,
    // so it is tested before staleness. Playback accepts late pictures, since waiting for an exact
    // match could leave the canvas standing still. When paused, the time must match: at 2000 ms a
    // run for 1960 ms is dropped, while in playback it is shown.
    bool accept = false;
    if (run.generation != m_previewGeneration || (run.held && run.scrubToken != m_scrubToken)
        || result.image.isNull() || m_videoPath.isEmpty())
        accept = false;
    else if (heldMatch)
        accept = true;
    else if (m_frameStale)
        accept = false;
    else if (playing)
        accept = true;
    else if (!sameTime)
        accept = false;
    else if (serialCurrent)
        accept = true;
    else
        accept = !m_snapshotExact; // else a newer exact preview is on its way

    if (accept) {
        m_displayedImage = result.image;
        m_displayIsPreview = true;
        // A late picture accepted in playback is shown but not marked exact, so isPreviewReady
        // does not count it.
        m_displayExact = run.exact && serialCurrent && sameTime && m_snapshotExact;
        m_displayTimeMs = run.timeMs;
        m_displaySourceMs = run.sourceMs;
        m_displaySourcePath = m_playbackSourcePath;
        m_displayPresentation = run.presentation;
        m_displayOverlays = run.overlays;
        m_displayWebcamShown = run.webcamActive && run.presentation.webcam.visible;
        m_displaySize = result.canvasSize;
        m_displayTransform = result.sourceToCanvas;
        m_displaySourceRect = result.sourceRect;

        // Judged apart from the main picture: the serial may have moved on, as long as the inputs
        // of the zoom frame are still those of the latest snapshot.
        const bool zoomStillCurrent = sameTime && run.frameKey == m_snapshotFrame.cacheKey()
            && run.webcamKey == m_snapshotWebcam.cacheKey()
            && zoomPreviewPresentation(m_snapshotPresentation) == run.zoomPresentation
            && annotationsEqual(m_snapshotState.annotations, run.annotations);
        if ((zoomStillCurrent || playing || heldMatch) && !result.zoomFrame.isNull()) {
            m_cachedZoomFrame = {result.zoomFrame, run.frameKey, run.webcamKey, run.timeMs, run.sourceMs,
                run.zoomPresentation, run.annotations};
            if (m_toolsPanel->isZoomSectionShown())
                m_toolsPanel->setZoomPreviewFrame(result.zoomFrame, run.timeMs);
        }

        // The display fields must be complete by now, because the view fetches m_displayedImage
        // through renderCanvasImage during the refresh.
        m_handingOverPreview = true;
        const bool shown = m_annotationView->refreshExternalRender();
        m_handingOverPreview = false;
        if (!shown) {
            // A colour pick holds the canvas: the picture is kept, not counted.
            m_displayExact = false;
            // The value -1 matches no playhead time, so the picture is not taken for current until
            // one is really shown.
            m_displayTimeMs = -1;
        } else if ((m_noticeBar->kind() == NoticeKind::Preview || m_noticeBar->kind() == NoticeKind::Webcam)
            && (m_displayExact || (playing && run.exact)) && hasCurrentFrame()) {
            // In playback an exact run is enough to clear the notice, as the playhead may have
            // moved on while it was rendered.
            m_noticeBar->clearNotice();
        }
        updatePlaybackHover();
        Q_EMIT presentationPreviewDisplayed();
        Q_EMIT presentationPreviewFrameDisplayed(run.timeMs, run.sourceMs);

        // Stricter than the display: the thumbnail must come from the latest exact snapshot, with
        // nothing pending in the panel, and is stored once per generation.
        if (run.exact && serialCurrent && sameTime && m_snapshotExact && !m_toolsPanel->hasPendingPresentation()
            && m_thumbnailGeneration != run.generation && !result.thumbnail.isNull()) {
            m_thumbnail = result.thumbnail;
            m_fallbackThumbnail = QImage();
            m_thumbnailGeneration = run.generation;
            Q_EMIT thumbnailReady();
        }
    }

    // Runs for dropped results too; otherwise a snapshot taken during the run would wait for the
    // next repaint that brings a change.
    if (m_previewPending && !m_presentationTimer.isActive())
        startPresentationTimer();
}

// Invalidates finished and running previews. A running task is not stopped: the raised generation
// gets its result dropped, and m_previewRunning stays set until then, so the next run waits for
// it. With keepCurrent the old picture stays on the canvas but no longer counts as exact.
void VideoEditor::resetPresentationPreview(bool keepCurrent)
{
    m_annotationView->cancelColorPick();
    m_fallbackThumbnail = QImage();
    // The old picture may stand in as thumbnail only if it was exact and still fits playhead,
    // source and overlays. This is tested before the display fields are reset below.
    if (keepCurrent && m_displayExact && m_displayTimeMs == m_playheadMs
        && m_displaySourcePath == m_playbackSourcePath && m_displaySourceMs == m_timeline.sourceTimeAt(m_playheadMs)
        && m_displayOverlays == m_timeline.overlays())
        m_fallbackThumbnail = m_displayedImage;

    ++m_previewGeneration;
    ++m_previewSerial;
    m_previewPending = false;
    m_presentationTimer.stop();

    // The emptied snapshot differs from the next real one, so the comparison in renderCanvasImage
    // does not skip it.
    m_snapshotState = DocumentState();
    m_snapshotFrame = QImage();
    m_snapshotWebcam = QImage();
    m_snapshotPresentation = VideoPresentation();
    m_snapshotTimeMs = -1;
    m_snapshotSourceMs = -1;
    m_snapshotExact = false;
    m_thumbnail = QImage();

    if (!keepCurrent) {
        forgetDisplay();
        m_displayOverlays.clear();
        m_displaySourceMs = -1;
        m_displaySourcePath.clear();
        m_displayIsPreview = false;
    }
    m_displayExact = false;
    m_displayTimeMs = -1;
    m_cachedZoomFrame = ZoomFrameCache();
    m_toolsPanel->setZoomPreviewFrame(QImage(), -1);
}

// Tells whether the picture on display still represents the edit at the playhead. Presentation,
// webcam and area effects must agree; the time has to match only if there are area effects.
bool VideoEditor::isComposedFrameCurrent() const
{
    if (m_displayedImage.isNull() || !(m_displayPresentation == m_timeline.presentation()))
        return false;
    // A playhead at the very end is moved back to the last frame: with the playhead at 5000 and
    // the last frame at 4960, c is 4960.
    const qint64 c = std::min(m_playheadMs, lastFrameTimelineMs());
    const qint64 source = m_timeline.sourceTimeAt(c);
    bool showsPicture = source >= 0;
    // A negative source time means no main picture here, but a clip on another enabled video track
    // can still supply one; the webcam track does not count.
    if (!showsPicture) {
        for (const MediaTrack& track : m_timeline.mediaTracks()) {
            if (track.kind != MediaTrackVideo || !track.enabled || track.id == QLatin1String("webcam"))
                continue;
            // The end is exclusive: a clip with startMs 1000, inMs 500 and outMs 2500 covers 1000
            // to 2999.
            for (const MediaClip& clip : track.clips)
                showsPicture = showsPicture || (c >= clip.startMs && c < clip.startMs + clip.outMs - clip.inMs);
        }
    }
    if (!showsPicture)
        return false;
    if (m_displayWebcamShown != (m_timeline.presentation().webcam.visible && isPlaybackWebcamVisibleAt(c)))
        return false;
    // Only these four kinds are compared, so a change to another overlay leaves the picture
    // current.
    const auto areaEffects = [](const QList<VideoOverlay>& overlays) {
        QList<VideoOverlay> effects;
        for (const VideoOverlay& overlay : overlays) {
            const int kind = overlay.annotation.kind;
            if (kind == AnnotationRedaction || kind == AnnotationPixelate || kind == AnnotationBlur
                || kind == AnnotationBlurSmooth)
                effects.append(overlay);
        }
        return effects;
    };
    const QList<VideoOverlay> effects = areaEffects(m_displayOverlays);
    if (!(effects == areaEffects(m_timeline.overlays())))
        return false;
    return effects.isEmpty()
        || (m_displayTimeMs == c && !m_playbackSourcePath.isEmpty() && m_displaySourcePath == m_playbackSourcePath
            && m_displaySourceMs == source);
}

// Also demands that no run, snapshot or panel change is outstanding, so true means that the
// picture will not be replaced by work already under way.
bool VideoEditor::isPreviewReady() const
{
    if (m_videoPath.isEmpty() || !hasCurrentFrame() || !m_frameKnown)
        return false;
    const qint64 p = playheadSourceMs();
    // Frame bounds are in microseconds, the playhead in milliseconds. The 1000 of leeway makes up
    // for cut fractions: with p = 33 and a frame from 33366 to 66733, 33000 alone would miss the
    // start, 34000 reaches it.
    if (!(m_frameStartUs >= 0 && m_frameStartUs <= p * 1000 + 1000 && p * 1000 < m_frameEndUs))
        return false;
    return m_displayIsPreview && m_displayExact && m_displayTimeMs == displayedTimelineMs() && !m_previewRunning
        && !m_previewPending && !m_toolsPanel->hasPendingPresentation();
}

// Settles open input and brings the player to the playhead. True means the preparation has begun,
// not that the picture is there; isPreviewReady answers that. On false nothing has been paused or
// sought.
bool VideoEditor::prepareForCapture()
{
    if (!isReady())
        return false;
    if (!m_annotationView->commitPendingEdits())
        return false;
    // Drag and panel values are committed before the seek or refresh, so that the next snapshot
    // contains them.
    m_annotationView->finishPendingDrag();
    m_toolsPanel->commitPendingPresentation();
    pause();
    const qint64 p = playheadSourceMs();
    if (m_scrubDragActive || m_seekPending) {
        cancelScrub(true);
        seekTimeline(m_playheadMs);
    } else if (!m_frameStale && frameCoversSourceMs(p)) {
        // The frame at hand already covers the playhead, so the position is noted as if a seek had
        // been issued, and the refresh alone brings the committed changes into a snapshot.
        m_requestedSourceMs = p;
        m_seekIssued = true;
        followWebcam(p, true);
        m_annotationView->refresh();
    } else {
        seekTimeline(m_playheadMs);
    }
    return true;
}

// Falls back step by step: the thumbnail of this generation, the picture kept by
// resetPresentationPreview, then a black placeholder in the proportions of the canvas.
QImage VideoEditor::thumbnailImage() const
{
    if (m_videoPath.isEmpty() || !m_mediaInfo.size.isValid())
        return QImage();
    if (m_thumbnailGeneration == m_previewGeneration && !m_thumbnail.isNull())
        return m_thumbnail;
    if (!m_fallbackThumbnail.isNull())
        return m_fallbackThumbnail;
    QSize size = backgroundGeometry(m_mediaInfo.size, m_timeline.presentation().background).canvasSize;
    // A canvas of 1920 x 1080 becomes 160 x 90. A very flat one such as 20000 x 50 gets height 0,
    // which would make a null image, hence the check below.
    size.scale(160, 100, Qt::KeepAspectRatio);
    if (size.isEmpty())
        size = QSize(1, 1);
    QImage placeholder(size, QImage::Format_RGB32);
    placeholder.fill(Qt::black);
    return placeholder;
}

} // namespace orvanthelix
