#pragma once

#include "document/Document.h"
#include "editor/EditorView.h"
#include "video/editor/ClipSelection.h"
#include "video/editor/FrameTimeNormalizer.h"
#include "video/editor/NoticeKind.h"
#include "video/editor/PlaybackSegments.h"
#include "video/editor/PresentationPreview.h"
#include "video/editor/TrackRenderJob.h"
#include "video/editor/TrackRowAction.h"
#include "video/editor/VideoExportSource.h"
#include "video/editor/WebcamFrameCache.h"
#include "video/export/VideoExportJob.h"
#include "video/export/VideoMediaInfo.h"
#include "video/model/VideoTimeline.h"
#include "video/widgets/MediaClipMovePreview.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QMap>
#include <QMediaPlayer>
#include <QPointF>
#include <QPointer>
#include <QProcess>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTransform>
#include <QVariant>
#include <QVideoFrame>

#include <functional>
#include <memory>

class QAction;
class QAudioOutput;
class QCheckBox;
class QDockWidget;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QMediaDevices;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSlider;
class QTemporaryDir;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QVideoSink;
template <typename T>
class QFutureWatcher;

namespace orvanthelix {

class CutMarkers;
class TrackGutter;
class LaneLayoutScheduler;
class PlaybackHoverOverlay;
class VideoAudioTrack;
class VideoEditorPrompts;
class VideoEditorSplitter;
class VideoExportDialog;
class VideoFilmstrip;
class VideoNoticeBar;
class VideoOverlayTrack;
class VideoTimelineHandle;
class VideoToolsPanel;
class VideoZoomTrack;

// The window in which a screen recording is cut, decorated and exported. It
// stands alone or lives embedded in the main window's studio, which then
// shows the sidebar in its own column and handles undo, redo, export and
// removal with its own keys.
//
// The editor owns one timeline model; every lane and the tools panel read it,
// and every edit goes through it. The window builds its widgets and parts and
// wires them; each part keeps its own state (the notice bar, the lane layout,
// the tools panel, the lanes), and the facet files VideoEditor*.cpp hold the
// editor's own coordination, one concern each.
class VideoEditor : public QMainWindow {
    Q_OBJECT

public:
    explicit VideoEditor(QWidget* parent = nullptr);
    ~VideoEditor() override;

    // Starts opening a recording: true when its probe runs, false when the
    // open was refused (busy, or the user kept the unexported edits) or
    // failed at once. The outcome comes as videoOpened or operationFailed;
    // until then, and after a failure, the open video stays as it is.
    bool openVideo(const QString& path);
    // Closes the open video (and any open in progress) and empties the editor.
    void clear();
    // Commits what the canvas and the tools panel hold back, then tells
    // whether the edit has steps not yet exported or stored.
    bool hasUnsavedEdits();
    // Replaces the dialogs the editor asks with (tests answer them).
    void setPrompts(std::unique_ptr<VideoEditorPrompts> prompts);

    // The open recording: empty path, default facts when none is open.
    const QString& videoPath() const { return m_videoPath; }
    const VideoMediaInfo& mediaInfo() const { return m_mediaInfo; }
    // Recorded source ("systemAudio", "microphone") to its audio track id.
    const QMap<QString, QString>& recordedAudioTracks() const { return m_recordedAudioTracks; }
    // Whether the recorded input holds mouse-button presses, key presses.
    bool hasClickEvents() const { return m_hasClickEvents; }
    bool hasKeyEvents() const { return m_hasKeyEvents; }

    // Export. exportVideo asks the export dialog for options and the save
    // dialog for a target, checks the target and starts the export job: true
    // when an export was started. GIF is offered only when allowed.
    bool exportVideo(bool allowGif);
    // The recording and the edit as an export or a share needs them.
    VideoExportSource exportSource() const;
    // The edit state the host stores with the video, after the canvas and
    // the tools panel have committed what they hold back.
    QJsonObject editState();
    // Restores a stored edit state of the open video; an empty object
    // restores nothing. False, with a notice, when it does not fit.
    bool restoreEditState(const QJsonObject& state);

    // Embedded: a plain child widget without tool bar, status bar and dock,
    // icon-only tools, the sidebar handed to the host and the host's keys
    // left to the host. Back to false restores tool bar and dock only.
    void setEmbedded(bool embedded);
    bool isEmbedded() const { return m_embedded; }

    // Follows the host window's busy state: while busy, gestures end and
    // sections, lanes and sidebar edits are refused.
    void setHostBusy(bool busy);
    bool isHostBusy() const { return m_hostBusy; }
    // A video is loading, the export flow asks its questions, or an export runs.
    bool isEditingBusy() const;
    bool isLoading() const { return m_loading; }
    bool isExporting() const;

    // Opens a tools-panel section (0..3) or closes it (-1). Opening needs an
    // editor that is not busy; closing always works.
    void setVideoToolSection(int section);
    int videoToolSection() const { return m_toolSection; }

    // Finishes an open edit on the canvas and commits the tools panel's
    // pending presentation; the host calls it before saving and sharing.
    void commitPendingEdits();
    // The host's archive message; an empty one clears only such a message.
    void setArchiveNotice(const QString& message);
    // Re-reads the output device, the audio lane and the timeline height.
    void reloadPreferences();

    // Playback. The playhead is in timeline (edited) milliseconds; source
    // times are times in the file the main player plays.
    void pause();
    void togglePlayback();
    qint64 playheadMs() const { return m_playheadMs; }
    // The source time the playhead asks for: at the end of the edit the last
    // frame's, not the end itself; -1 without segments.
    qint64 playheadSourceMs() const;
    // Whether the decoded frame on display shows that source time (it may
    // start up to 1 ms after it).
    bool frameCoversSourceMs(qint64 sourceMs) const;
    // Where the picture on display comes from: the start of the decoded frame
    // while it is the one asked for, else the playhead's source time.
    qint64 displayedSourceMs() const;
    // The timeline time the picture on display stands for: during a drag the
    // confirmed frame held, while playing or between frames the frame's own
    // time, else the playhead's.
    qint64 displayedTimelineMs() const;
    // A decoded frame that shows the playhead is on display, no seek waits,
    // and the webcam frame to go with it is there when the webcam is shown.
    bool hasCurrentFrame() const;
    // The decoded frame on display at the source size; a placeholder before
    // the first one.
    const QImage& currentSourceFrame() const { return m_currentSourceFrame; }

    // How long a confirmed seek may take to deliver its frame (ms): every
    // attempt during a playhead drag, else the first attempt and its retry.
    struct SeekDeadlines {
        int dragMs = 3000;
        int firstMs = 2000;
        int retryMs = 1000;
    };
    void setSeekDeadlines(SeekDeadlines deadlines) { m_seekDeadlines = deadlines; }
    // On by default: frame times of a decoder with delay are moved back by
    // that delay. Tests switch it off to see what raw times do.
    void setFrameTimeCorrection(bool enabled);

    // The composed picture. The canvas shows a preview composed off the GUI
    // thread; these tell the host whether that preview shows the playhead
    // exactly, bring the display there before a screen capture, and give the
    // archive its card picture.
    bool isPreviewReady() const;
    bool prepareForCapture();
    QImage thumbnailImage() const;
    // The part of the source frame (overlay coordinates) the canvas shows.
    QRectF visibleVideoRect() const;
    // The frame on display at full size with everything the state draws,
    // edits not yet written to the timeline included.
    QImage composeCurrentFrame(const DocumentState& state);
    // The preview on display: its picture and timeline time (-1 none).
    const QImage& displayedImage() const { return m_displayedImage; }
    qint64 displayTimeMs() const { return m_displayTimeMs; }
    // Runs one preview composition; the default hands it to the global
    // thread pool. Tests hold results back with their own.
    using PreviewTask = std::function<QFuture<VideoPreviewResult>(const PresentationPreviewInputs&)>;
    void setPreviewTask(PreviewTask task);

    // Overlays, selected alike on the canvas, the overlay lane and the sidebar.
    const QString& selectedOverlayId() const { return m_selectedOverlayId; }
    // The canvas tool (an EditorView::Tool); Crop becomes Select.
    void setTool(int tool);
    bool applyStyleToAllOverlays(const QString& property, const QVariant& value);
    // What Delete would remove: the canvas object, the zoom section, the
    // overlay or the marked clips, in that order.
    bool canDeleteSelection() const;
    bool deleteSelection();

    // What the host reads and drives directly.
    VideoTimeline& timeline() { return m_timeline; }
    const VideoTimeline& timeline() const { return m_timeline; }
    // The timeline's steps; clean once exported or stored.
    QUndoStack* undoStack() const { return m_timeline.undoStack(); }
    Document& overlayDocument() { return m_overlayDocument; }
    EditorView* annotationView() const { return m_annotationView; }
    // Null once the host has taken and deleted it.
    QWidget* sidebar() const { return m_sidebar; }
    QAction* splitAction() const { return m_splitAction; }
    QAction* removeAction() const { return m_removeAction; }

    // The clips marked across the media tracks (in the order they were
    // marked), and the one whose properties the sidebar shows.
    const QStringList& markedClipIds() const { return m_clipSelection.marked; }
    const QString& selectedClipId() const { return m_clipSelection.selected; }
    // Marks are there, a video is open and nothing blocks the edit.
    bool canRemoveMarkedSegments() const;
    void removeMarkedSegments();
    void clearClipSelection();

Q_SIGNALS:
    void videoOpened(QString path);
    void operationFailed(QString message);
    void errorNoticeCleared(QString message);
    void exported(QString path);
    void gifExported(QString path);
    void editingBusyChanged(bool busy);
    void propertiesChanged();
    void videoToolSectionChanged(int section);
    void editorStateChanged();
    void projectChanged();
    void thumbnailReady();
    void presentationPreviewStarted();
    void presentationPreviewDisplayed();
    void presentationPreviewFrameDisplayed(qlonglong timelineMs, qlonglong sourceMs);
    void frameCaptured(QImage image);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The canvas hooks, the frame geometry and frame capture (VideoEditorCanvas.cpp).
    void installCanvasHooks();
    EditorView::InteractionGeometry interactionGeometry();
    QImage colorPickSourceImage();
    // The presentation the picture shows: the panel's pending one, else the timeline's.
    const VideoPresentation& shownPresentation() const;
    QRectF webcamElementRect() const;
    bool isWebcamElementAvailable() const;
    bool hitsWebcamElement(QPointF point, const QRectF& rect) const;
    bool isOverlaySelectable(const QString& id) const;
    void captureFrame();
    void selectWebcamElement();
    void centerWebcam(bool horizontal);
    // The cursor track for a moment of the recording; none where the moment
    // does not come from it.
    VideoCursorTrack cursorTrackFor(qint64 sourceMs) const;
    // The webcam picture for a source time, converted once per cached frame.
    QImage webcamPictureAt(qint64 sourceMs);

    // The presentation preview (VideoEditorPreview.cpp).
    QImage renderCanvasImage(const DocumentState& state);
    void startPresentationPreview();
    struct PreviewRun;
    void applyPresentationPreview(QFutureWatcher<VideoPreviewResult>* watcher, const PreviewRun& run);
    void resetPresentationPreview(bool keepCurrent);
    void startPresentationTimer();
    void forgetDisplay();
    bool isComposedFrameCurrent() const;
    bool zoomFrameMatches(const QImage& frame, const QImage& webcam, qint64 timeMs, qint64 sourceMs,
        const VideoPresentation& zoomPresentation, const QList<Annotation>& annotations) const;

    // Overlay editing and selection (VideoEditorOverlays.cpp).
    void rebuildOverlayDocument();
    void applyOverlayDocumentEdit();
    void selectOverlay(const QString& id, bool seekIntoView);
    void applyOverlayTimingFields();
    void applyOverlayLaneTiming(const QString& id, qint64 inMs, qint64 outMs);
    void splitAtPlayhead();
    void closeToolSection();
    void followCanvasSelection(const QString& id);
    void followCanvasTool(EditorView::Tool tool);

    // Keys, presses and click-to-play across the window (VideoEditorInput.cpp).
    bool handleEditorKey(QKeyEvent* event);
    void handleWindowPress(QWidget* widget);
    void followCanvasViewport(QObject* watched, QEvent* event);
    void runClickAction(bool playingAtPress, qint64 pressLoadGeneration);
    bool isPlaybackClickPoint(QPoint viewportPos) const;
    void updatePlaybackHover();
    // Nothing loads, asks, exports, and the host is not busy.
    bool isNothingBusy() const { return !isBlocked(); }
    // The canvas scene's focus is a text being typed.
    bool isTypingOnCanvas() const;

    // The properties page (VideoEditorProperties.cpp).
    void refreshPropertiesPanel();
    void refreshRecordedSources();
    void setRecordedSourceVisible(const QString& key, bool visible);

    // Construction (VideoEditorWorkspace.cpp, VideoEditorSidebar.cpp).
    void createActions();
    void buildToolBar();
    void buildWorkspace();
    QWidget* buildTransportBar();
    void addBoundaryButton(QHBoxLayout* row, bool forward);
    void buildTimelinePane();
    void buildSidebar();
    void buildPropertiesPage(QVBoxLayout* contents);
    QVBoxLayout* addPropertyGroup(const QString& objectName, const QString& heading);
    QDoubleSpinBox* createTimeSpinBox(const char* objectName);
    void createMediaObjects();

    // How long the editor waits for a child process it kills.
    static constexpr int kProcessEndWaitMs = 1000;
    static void endProcess(QProcess& process);

    // Wiring (VideoEditorWiring.cpp).
    void connectParts();
    void connectCanvas();
    void connectTrackWidget(QWidget* widget, const QString& trackId);
    void disconnectEditorSignals(QObject* object);

    // Theme (VideoEditorTheme.cpp).
    void applyEditorTheme();
    void showMuted(bool muted);

    // Shared state (VideoEditorState.cpp).
    bool isBlocked() const;
    bool isPlaying() const;
    void onTimelineChanged();
    void showNotice(const QString& text, NoticeKind kind);
    void selectZoomFromLane(const QString& zoomId);
    void pressEmptyZoomLane(int lane);
    void pressEmptyOverlayLane(int lane);

    // Lane layout and lane interactions (VideoEditorLanes.cpp).
    void scheduleLaneLayout();
    void relayoutTimeline();
    bool layOutLanes();
    void endLaneInteraction();
    void pinVideoLane();
    bool isWidgetOfWindow(const QWidget* widget) const;
    bool isLaneWidget(QWidget* widget) const;
    void followLaneEvent(QObject* watched, QEvent* event);

    // Opening and closing (VideoEditorOpening.cpp, VideoEditorClosing.cpp).
    void promptOpenVideo();
    void readProbeOutput();
    void stopProbeAtLimit(const QString& message);
    void probeFailedToStart();
    void finishLoad(int exitCode, QProcess::ExitStatus status);
    void startCursorLoad(const VideoMediaInfo& info);
    void applyLoadedVideo(const VideoMediaInfo& info, VideoCursorTrack track, bool defaultVisible,
        const QString& cursorError);
    void applyRecordedPresentation(const VideoMediaInfo& info, bool cursorLoaded, bool defaultVisible);
    void reportFailure(const QString& message, NoticeKind kind);
    // A frame rate in the editor's texts: whole rates without decimals, others with two.
    static QString frameRateText(double fps);
    // Ready: a video is open and nothing loads, asks or exports.
    bool isReady() const;
    void updateControls();

    // What the main player plays (VideoEditorPlayback.cpp, VideoEditorPlaybackMix.cpp).
    void setPlaybackSource(const QString& path, qint64 durationOverrideMs);
    // The source the main player plays has loaded and can take a seek.
    bool isPlayerSettled() const;
    void seekTimeline(qint64 timelineMs);
    void advancePlayback();
    void handleMediaStatus(QMediaPlayer::MediaStatus status);
    void showLanePlayheads();
    void syncTrackPlayheads();
    void updateTimeLabel();
    // The main player's position for a source time: 1 ms past it, so that the
    // decoder lands inside the wanted frame, and inside the file.
    qint64 seekPositionFor(qint64 sourceMs) const;

    // Decoded frames of the main player (VideoEditorFrames.cpp).
    void handleVideoFrame(const QVideoFrame& frame);
    void enableFrameCapture();
    // Forgets the decoded frame on display.
    void forgetFrame();

    // Play, pause, frame steps and jumps (VideoEditorTransport.cpp).
    void handlePlaybackState(QMediaPlayer::PlaybackState state);
    void showPlaybackState(bool playing);
    void handlePlayerError(QMediaPlayer::Error error, const QString& text);
    void stepFrames(int frames);
    void seekFromLane(qint64 timelineMs);
    void jumpToBoundary(bool forward);

    // Confirmed seeks while the playhead is dragged (VideoEditorScrub.cpp).
    void setScrubbing(bool active);
    void cancelScrub(bool alsoFilmstrip);
    void scheduleScrubSeek();
    void runScrubSeek();
    void expireSeekDeadline();
    void checkScrubPair();
    // The timeline time of the frame on display in a segment, its start
    // clamped into the segment.
    qint64 heldTimeOfFrame(int segment) const;
    // The last timeline time that shows a frame: one before the end.
    qint64 lastFrameTimelineMs() const;

    // The recording's webcam stream, played beside the main player
    // (VideoEditorWebcam.cpp).
    void setupWebcamPlayer();
    void releaseWebcamPlayer();
    void bindWebcamTrack();
    void followWebcam(qint64 sourceMs, bool forced);
    void handleWebcamFrame(const QVideoFrame& frame);
    void handleWebcamStatus(QMediaPlayer::MediaStatus status);
    void handleWebcamError(QMediaPlayer::Error error, const QString& text);
    void expireWebcamWatchdog();
    const WebcamFrameEntry* cachedWebcamFrame(qint64 sourceMs) const;
    // The webcam is shown at the frame on display: the recording's stream
    // covers it and the presentation shows the webcam.
    bool showsWebcamAt(qint64 timelineMs) const;
    bool isWebcamTrackActive() const;
    // Re-plans how the edit plays; true when anything about it changed
    // (VideoEditorPlaybackMix.cpp).
    bool updatePlaybackMix();
    void applyPlaybackAudio();
    void followPlayerTracks();
    // Renders of the media tracks for playback (VideoEditorTrackRenders.cpp).
    void scheduleTrackRender(TrackRenderJob& job, QList<MediaTrack> tracks, qint64 durationMs);
    void startTrackRender(TrackRenderJob& job);
    void finishTrackRender(
        TrackRenderJob& job, QProcess* process, quint64 generation, int exitCode, QProcess::ExitStatus status);
    void cancelTrackRender(TrackRenderJob& job);
    void cancelTrackRenders();
    // Inserting a media file into a track (VideoEditorMediaInsert.cpp).
    struct MediaProbeRequest;
    static constexpr int kMediaProbeLimitMs = 15000;
    void promptInsertMedia(const QString& trackId, qint64 atMs);
    void finishMediaProbe(MediaProbeRequest& request, int exitCode, QProcess::ExitStatus status);
    // Pictures of inserted and camera clips (VideoEditorClipThumbnails.cpp).
    static constexpr int kMaxClipThumbnailRuns = 2;
    static constexpr int kClipThumbnailLimitMs = 15000;
    static QStringList clipThumbnailArguments(const QString& file, const MediaClip& clip);
    void requestClipThumbnail(VideoFilmstrip* lane, const MediaClip& clip);
    // The audio-mix player (VideoEditorPreviewAudio.cpp).
    void playPreviewAudio(const QString& path);
    void stopPreviewAudio();
    void syncPreviewAudio(bool force);
    // The segments playback walks through, and the time mapping over them.
    PlaybackSegmentMap playbackSegmentMap() const { return {m_playbackSegments, m_timeline}; }
    int playbackSegmentCount() const;
    int playbackSegmentAt(qint64 timelineMs) const;
    qint64 playbackSegmentStartMs(int index) const;
    VideoSegment playbackSegmentSource(int index) const;
    qint64 playbackSourceTimeAt(qint64 timelineMs, int index) const;
    qint64 playbackTimelineTimeAt(int index, qint64 sourceMs) const;
    bool isPlaybackWebcamVisibleAt(qint64 timelineMs) const;
    // The picture to compose at a timeline time: the gap picture where a
    // planned playback shows no recording, else the decoded frame.
    QImage playbackFrameImage(const QVideoFrame& frame, qint64 timelineMs) const;

    // The rows of the timeline pane (VideoEditorTimelineRows.cpp).
    struct TimelineRow {
        QString trackId;
        QWidget* widget = nullptr;
        int effectRow = -1;
        int offset = 0;
        int height = 0;
        bool empty = false;
        int kind = 0;
        bool silent = false;
    };
    void arrangeTracks();
    void buildTrackControls(const QList<TimelineRow>& rows);
    void positionTrackControls();
    void zoomTimelineAt(int steps, QPointF position);
    void applyTimelineHeight();
    void saveTimelineHeight();
    QWidget* trackWidgetFor(const QString& trackId) const { return m_trackWidgets.value(trackId); }

    // Between the rows: clip presses, the marks, the clip-move preview and
    // the lane requests that become edits (VideoEditorClipSelection.cpp,
    // VideoEditorTrackActions.cpp).
    void pressMediaClip(const QString& clipId, Qt::KeyboardModifiers modifiers, qint64 position);
    void syncClipSelection();
    void selectSegmentClip(int index);
    void distributeClipMovePreview(const detail::MediaClipMovePreview& preview);
    void moveClipFromLane(const QString& clipId, qint64 deltaMs);
    void applyTrackAction(const TrackRowAction& action, int delta);
    void applyLaneAction(const TrackRowAction& action, int delta);
    void removeZoomSection(const QString& id);
    void setZoomSectionTiming(const QString& id, qint64 inMs, qint64 outMs);
    void trimSegmentRequested(int index, qint64 inMs, qint64 outMs);
    // The media tracks the rows show: video tracks, then audio tracks while
    // the audio rows are shown, each enabled and in timeline order.
    QList<MediaTrack> shownTracks() const;

    // Pictures of the recording for the filmstrip (VideoEditorThumbnails.cpp).
    void startSourceThumbnails();
    void runNextSourceThumbnail();
    void finishSourceThumbnail(int exitCode, QProcess::ExitStatus status);
    void stopSourceThumbnails();
    qint64 sourceThumbnailTime(int index) const;

    // Preferences (VideoEditorPreferences.cpp).
    void applyAudioOutputDevice();
    void applyAudioLaneVisibility();
    void setAudioLaneVisible(bool visible);
    void refreshAudioLaneVisibility();

    // The export flow and its outcome (VideoEditorExport.cpp).
    bool runExportFlow(bool allowGif);
    bool rejectExportTarget(const QString& message);
    void startGifPreview(const VideoGifOptions& options);
    void endGifPreview();
    void finishExport(const QString& path);
    void exportFailed(const QString& message);
    void exportCancelled();
    void announceEditingBusy();

    // Clip fields (VideoEditorClipFields.cpp).
    void syncClipSpinBoxes();
    void trimFromClipSpinBoxes();
    void setSelectedClipGain(double percent);

    // The model and the document that stands for its overlays on the canvas.
    VideoTimeline m_timeline{this};
    Document m_overlayDocument{this};

    // Jobs and processes.
    VideoExportJob m_exportJob{this};
    QProcess m_probeProcess{this};
    QProcess m_thumbnailProcess;
    // One JPEG per picture; absent before the first picture of a recording.
    std::unique_ptr<QTemporaryDir> m_thumbnailDirectory;
    int m_thumbnailIndex = 0; // the run in progress or next; above 16 done

    // Timers, named so that tests can shorten them.
    QTimer m_presentationTimer{this};
    QTimer m_webcamWatchdog{this};
    QTimer m_scrubSeekTimer{this};
    QTimer m_seekDeadline{this};
    QTimer m_scrubPairDeadline{this};
    QTimer m_playbackTick{this};
    QTimer m_probeTimer{this};
    QTimer m_thumbnailWatchdog{this};

    // Media.
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audioOutput = nullptr;
    QVideoSink* m_videoSink = nullptr;
    QMediaDevices* m_mediaDevices = nullptr;
    // Plays a rendered sound mix; made on first use.
    QMediaPlayer* m_previewAudioPlayer = nullptr;

    // Parts.
    LaneLayoutScheduler* m_laneLayout = nullptr;
    VideoNoticeBar* m_noticeBar = nullptr;
    VideoToolsPanel* m_toolsPanel = nullptr;

    // Widgets.
    QToolBar* m_toolBar = nullptr;
    QDockWidget* m_propertiesDock = nullptr;
    QPointer<QWidget> m_sidebar;
    VideoEditorSplitter* m_splitter = nullptr;
    VideoTimelineHandle* m_timelineHandle = nullptr;
    EditorView* m_annotationView = nullptr;
    PlaybackHoverOverlay* m_hoverOverlay = nullptr;
    QWidget* m_timelinePane = nullptr;
    QWidget* m_transportBar = nullptr;
    QScrollArea* m_filmstripScroll = nullptr;
    QWidget* m_timelineContents = nullptr;
    VideoFilmstrip* m_filmstrip = nullptr;
    VideoAudioTrack* m_audioTrack = nullptr;
    VideoZoomTrack* m_zoomTrack = nullptr;
    VideoOverlayTrack* m_overlayTrack = nullptr;
    QLabel* m_timeLabel = nullptr;
    QLabel* m_sourceDetailsLabel = nullptr;
    QPushButton* m_playButton = nullptr;
    QPushButton* m_muteButton = nullptr;
    QSlider* m_volumeSlider = nullptr;
    QToolButton* m_audioTrackToggle = nullptr;
    QToolButton* m_saveToArchiveButton = nullptr;
    QSlider* m_trackZoomSlider = nullptr;
    QProgressBar* m_exportProgress = nullptr;
    QPushButton* m_cancelExportButton = nullptr;
    QDoubleSpinBox* m_clipInSpin = nullptr;
    QDoubleSpinBox* m_clipOutSpin = nullptr;
    QDoubleSpinBox* m_clipGainSpin = nullptr;
    QDoubleSpinBox* m_overlayInSpin = nullptr;
    QDoubleSpinBox* m_overlayOutSpin = nullptr;
    QDoubleSpinBox* m_overlayFadeInSpin = nullptr;
    QDoubleSpinBox* m_overlayFadeOutSpin = nullptr;
    QLabel* m_overlayHeading = nullptr;
    QLabel* m_sidebarHelpLabel = nullptr;
    QWidget* m_propertiesPage = nullptr;
    QWidget* m_recordingSourcesGroup = nullptr;
    QWidget* m_clipGroup = nullptr;
    QWidget* m_audioClipGroup = nullptr;
    QWidget* m_overlayControls = nullptr;
    QWidget* m_trackZoomGroup = nullptr;

    // Actions.
    QAction* m_openAction = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QAction* m_splitAction = nullptr;
    QAction* m_removeAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_captureFrameAction = nullptr;
    QAction* m_saveToArchiveAction = nullptr;

    // Lane widgets by media track id, and the recorded-source switches by key.
    QHash<QString, QWidget*> m_trackWidgets;
    // The rows' handle and button boxes by track id and lane index, built
    // again only when the rows' signature changes.
    QHash<QString, QWidget*> m_trackControls;
    QStringList m_trackControlsSignature;
    QWidget* m_videoLaneRow = nullptr; // the top row, pinned
    CutMarkers* m_cutMarkers = nullptr;
    TrackGutter* m_trackGutter = nullptr;
    bool m_arranging = false;
    // The clip selection across the media tracks.
    ClipSelection m_clipSelection;
    QHash<QString, QCheckBox*> m_sourceCheckBoxes;

    std::unique_ptr<VideoEditorPrompts> m_prompts;

    // The open recording and the one being opened.
    QString m_videoPath;
    QString m_pendingPath;
    // Counts opens and clears; a late result of an older load is dropped.
    qint64 m_loadGeneration = 0;
    QByteArray m_probeOutput;
    // Set before a limit kills the probe, so that the kill reports it.
    QString m_probeError;
    VideoMediaInfo m_mediaInfo;
    // The facts of what the main player plays: the recording, or a rendered
    // mix of the edited tracks.
    VideoMediaInfo m_playbackInfo;
    QMap<QString, QString> m_recordedAudioTracks;
    bool m_hasClickEvents = false;
    bool m_hasKeyEvents = false;

    // Playback.
    QString m_playbackSourcePath;
    // Planned by the media-track mix; empty while the kept segments serve.
    QList<PlaybackSegment> m_playbackSegments;
    // The recorded audio stream the main player plays itself; -1 silent.
    int m_activeAudioStream = -1;
    // Clip pictures by file and stream ("<path>\n<stream>"); null: failed.
    QHash<QString, QImage> m_clipThumbnails;
    QSet<QString> m_pendingClipThumbnails;
    TrackRenderJob m_videoRender{true, this, "videoPictureRenderDelay"};
    TrackRenderJob m_audioRender{false, this, "videoAudioMixDelay"};
    qint64 m_playheadMs = 0;
    int m_segmentIndex = 0;
    qint64 m_requestedSourceMs = 0;
    bool m_seekPendingUntilLoaded = false;
    // Player positions are ignored until one lands near the requested time.
    bool m_awaitingSeekLanding = false;
    bool m_pausedAtSeek = false;
    FrameTimeNormalizer m_mainFrameTimes;

    // The decoded frame on display; times in µs, normalised, -1 none.
    bool m_frameKnown = false;
    QVideoFrame m_frame;
    qint64 m_frameStartUs = -1;
    qint64 m_frameEndUs = -1;
    // The frame on display does not show the requested source time.
    bool m_frameStale = false;
    QImage m_currentSourceFrame;
    QImage m_blackFrame; // the gap picture

    // Confirmed seeks during and after a playhead drag.
    SeekDeadlines m_seekDeadlines;
    bool m_scrubDragActive = false;
    bool m_seekPending = false;
    bool m_seekInFlight = false;
    bool m_holdFrame = false;
    // Outside a drag: the position for this request was handed over.
    bool m_seekIssued = false;
    qint64 m_heldTimelineMs = 0;
    qint64 m_seekTargetSourceMs = 0;
    qint64 m_seekTargetTimelineMs = 0;
    int m_seekSegment = -1;
    int m_seekRetries = 0;
    // Tells a webcam wait armed before a cancel, a drag end or a landing
    // from the current one.
    qint64 m_scrubToken = 0;
    qint64 m_pairTargetMs = -1;
    qint64 m_pairArmedToken = -1;
    int m_pairRetries = 0;

    // The webcam player, while the recording has a webcam stream.
    QMediaPlayer* m_webcamPlayer = nullptr;
    QVideoSink* m_webcamSink = nullptr;
    FrameTimeNormalizer m_webcamFrameTimes;
    WebcamFrameCache m_webcamFrames;
    qint64 m_lastWebcamRequestMs = -1;
    bool m_webcamFailed = false;
    // Frames of a released webcam player still on their way are dropped.
    qint64 m_webcamGeneration = 0;

    // The export flow: what it exports while its dialogs ask, and the GIF
    // preview of its export dialog.
    struct ExportFlow {
        VideoExportSource source;
        QList<VideoOverlay> overlays;
        VideoPresentation presentation;
        VideoCursorTrack cursorTrack;
    };
    ExportFlow m_exportFlow;
    QPointer<VideoExportDialog> m_exportDialog;
    std::unique_ptr<VideoExportJob> m_gifPreviewJob;
    std::unique_ptr<QTemporaryDir> m_gifPreviewDir;
    bool m_exportIsGif = false;
    // Set by the close question: the window closes when the export completes.
    bool m_closeAfterExport = false;

    // State shared by the facets.
    bool m_loading = false;
    bool m_exportPreparing = false;
    bool m_hostBusy = false;
    bool m_embedded = false;
    int m_toolSection = -1;
    bool m_switchingToolSection = false;
    // Also what keeps the clip fields' own writes from counting as edits.
    bool m_syncingClipControls = false;
    bool m_clipTrimInProgress = false;
    int m_pendingOverlayLane = -1;

    // The picture on display and its geometry.
    QImage m_displayedImage;
    bool m_displayIsPreview = false;
    bool m_displayExact = false;
    qint64 m_displayTimeMs = -1;
    qint64 m_displaySourceMs = -1;
    QString m_displaySourcePath;
    VideoPresentation m_displayPresentation;
    QList<VideoOverlay> m_displayOverlays;
    bool m_displayWebcamShown = false;
    QSize m_displaySize;
    QTransform m_displayTransform;
    QRectF m_displaySourceRect;

    // The preview pipeline: one task at a time, snapshots coalesce, and
    // generation and serial drop stale results.
    PreviewTask m_previewTask;
    qint64 m_previewGeneration = 0;
    qint64 m_previewSerial = 0;
    bool m_previewRunning = false;
    bool m_previewPending = false;
    bool m_handingOverPreview = false;
    DocumentState m_snapshotState;
    QImage m_snapshotFrame;
    QImage m_snapshotWebcam;
    VideoPresentation m_snapshotPresentation;
    qint64 m_snapshotTimeMs = -1;
    qint64 m_snapshotSourceMs = -1;
    bool m_snapshotExact = false;
    QImage m_thumbnail;
    qint64 m_thumbnailGeneration = -1;
    QImage m_fallbackThumbnail;
    // The zoom page's last frame and what it was made from.
    struct ZoomFrameCache {
        QImage image;
        qint64 frameKey = 0;
        qint64 webcamKey = 0;
        qint64 timeMs = -1;
        qint64 sourceMs = -1;
        VideoPresentation presentation;
        QList<Annotation> annotations;
    } m_cachedZoomFrame;

    // Overlay editing.
    QString m_selectedOverlayId;
    bool m_applyingCanvasEdit = false;
    bool m_rebuildingOverlayDocument = false;
    bool m_updatingOverlayFields = false;

    // The canvas viewport: hover button and click-to-play.
    bool m_viewportHovered = false;
    QPoint m_hoverPosition;
    bool m_clickToPlayArmed = false;
    bool m_canvasPressActive = false;
    bool m_playingAtPress = false;
    QPoint m_pressPosition;
    qint64 m_pressLoadGeneration = 0;
    int m_timelineHeightPreference = 0; // 0: automatic
    bool m_audioTrackVisible = false;   // as stored
    bool m_audioLanesShown = false;     // as last applied
};

} // namespace orvanthelix
