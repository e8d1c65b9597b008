// Opening a recording: the question and the checks before, the ffprobe run
// and its limits, the cursor data read on the pool, and making the probed
// recording the open video.

#include "video/editor/VideoEditor.h"

#include "editor/EditorView.h"
#include "ocr/ExecutableLookup.h"
#include "video/editor/SourceTracks.h"
#include "video/editor/VideoEditorPrompts.h"
#include "video/editor/VideoNoticeBar.h"
#include "video/model/CursorSidecar.h"
#include "video/recording/RecordingMetadata.h"
#include "video/tools/VideoToolsPanel.h"
#include "video/widgets/VideoAudioTrack.h"
#include "video/widgets/VideoFilmstrip.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QMediaPlayer>
#include <QUndoStack>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent>

namespace orvanthelix {
namespace {

// The most of a probe answer the editor reads; more is no answer of a video.
constexpr qsizetype kMaxProbeOutput = 1'048'576;

// What the cursor data task hands back.
struct CursorLoad {
    VideoCursorTrack track;
    bool defaultVisible = true;
    QString error; // empty: read without error
};

} // namespace

void VideoEditor::promptOpenVideo()
{
    const QString path = m_prompts->openFileName(
        this, tr("Video öffnen"), tr("Videos (*.mp4 *.mkv *.webm *.mov *.avi);;Alle Dateien (*)"));
    if (!path.isEmpty())
        openVideo(path);
}

bool VideoEditor::openVideo(const QString& path)
{
    commitPendingEdits();
    if (isEditingBusy())
        return false;
    if (!m_timeline.undoStack()->isClean()
        && m_prompts->question(this, tr("Anderes Video öffnen"),
               tr("Die aktuellen Schnitte sind noch nicht exportiert. Schnitte verwerfen?"),
               QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel)
            != QMessageBox::Discard)
        return false;

    const QFileInfo file(path);
    const QString ffprobe = locateExecutable(QStringLiteral("ffprobe"));
    if (!file.isFile() || !file.isReadable() || ffprobe.isEmpty()
        || locateExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
        reportFailure(tr("Die Videodatei ist nicht lesbar oder FFmpeg/ffprobe fehlt."), NoticeKind::Open);
        return false;
    }

    // A probe killed by closing the window may not have been reaped yet; its
    // end must come before this load begins.
    endProcess(m_probeProcess);
    cancelScrub(true);
    resetPresentationPreview(false);
    pause();
    ++m_loadGeneration;
    m_pendingPath = file.absoluteFilePath();
    m_probeOutput.clear();
    m_probeError.clear();
    m_loading = true;
    updateControls();
    Q_EMIT editingBusyChanged(true);

    m_probeTimer.start();
    m_probeProcess.start(ffprobe, mediaInfoProbeArguments(m_pendingPath), QIODevice::ReadWrite);
    // A start that failed on the spot has already been reported.
    return m_loading;
}

void VideoEditor::readProbeOutput()
{
    const QByteArray chunk = m_probeProcess.readAllStandardOutput();
    // After a limit's kill the rest is no answer.
    if (!m_probeError.isEmpty())
        return;
    m_probeOutput.append(chunk);
    if (m_probeOutput.size() > kMaxProbeOutput) {
        m_probeOutput.clear();
        stopProbeAtLimit(tr("Die Video-Prüfantwort ist zu groß."));
    }
}

void VideoEditor::stopProbeAtLimit(const QString& message)
{
    // The first limit reached is the one reported.
    if (!m_probeError.isEmpty())
        return;
    m_probeError = message;
    m_probeProcess.kill();
}

void VideoEditor::probeFailedToStart()
{
    if (!m_loading)
        return;
    m_loading = false;
    m_probeTimer.stop();
    reportFailure(tr("ffprobe konnte nicht gestartet werden."), NoticeKind::Open);
    updateControls();
    Q_EMIT editingBusyChanged(false);
}

void VideoEditor::finishLoad(int exitCode, QProcess::ExitStatus status)
{
    if (!m_loading)
        return;
    m_probeTimer.stop();
    m_loading = false;
    readProbeOutput();

    QString parseError;
    if (exitCode == 0 && status == QProcess::NormalExit && m_probeError.isEmpty()) {
        VideoMediaInfo info;
        if (parseVideoMediaInfo(m_probeOutput, &info, &parseError)) {
            // The parser bounds the streams it turns into tracks, not every
            // stream before the camera picture; a file whose tracks the
            // timeline would refuse is no video to open.
            if (validateMediaTracks(buildSourceTracks(info))) {
                m_loading = true;
                if (QFileInfo::exists(cursorSidecarPath(m_pendingPath)))
                    startCursorLoad(info);
                else
                    applyLoadedVideo(info, VideoCursorTrack(), true, QString());
                return;
            }
            parseError.clear();
        }
    }

    QString message = m_probeError;
    if (message.isEmpty())
        message = parseError.isEmpty() ? tr("Die Datei konnte nicht als Video gelesen werden.") : parseError;
    reportFailure(message, NoticeKind::Open);
    if (!m_videoPath.isEmpty())
        m_annotationView->refresh();
    updateControls();
    Q_EMIT editingBusyChanged(false);
}

void VideoEditor::startCursorLoad(const VideoMediaInfo& info)
{
    const QString path = m_pendingPath;
    const qint64 generation = m_loadGeneration;
    auto* watcher = new QFutureWatcher<CursorLoad>(this);
    connect(watcher, &QFutureWatcher<CursorLoad>::finished, this, [this, watcher, path, generation, info] {
        watcher->deleteLater();
        if (!m_loading || m_loadGeneration != generation || m_pendingPath != path)
            return;
        CursorLoad result = watcher->result();
        applyLoadedVideo(info, std::move(result.track), result.defaultVisible, result.error);
    });
    // The task reads copies only; the sidecar is bound to the video by a
    // hash of all of it, which is why it runs on the pool.
    watcher->setFuture(QtConcurrent::run([path, size = info.size, durationMs = info.durationMs] {
        CursorLoad load;
        loadCursorTrack(path, size, durationMs, &load.track, &load.defaultVisible, &load.error);
        return load;
    }));
}

void VideoEditor::applyLoadedVideo(
    const VideoMediaInfo& info, VideoCursorTrack track, bool defaultVisible, const QString& cursorError)
{
    m_noticeBar->clearNotice();
    cancelScrub(true);
    m_pausedAtSeek = false;
    stopSourceThumbnails();
    m_loading = true;

    // Nothing of the previous video stays on screen or in the player.
    m_player->stop();
    m_player->setSource(QUrl());
    m_videoSink->setVideoFrame(QVideoFrame());
    releaseWebcamPlayer();
    forgetFrame();
    m_playbackSegments.clear();
    m_playbackSourcePath.clear();
    m_filmstrip->clearThumbnails();
    m_pendingOverlayLane = -1;

    m_videoPath = m_pendingPath;
    m_mediaInfo = info;
    m_playbackInfo = info;

    m_recordedAudioTracks.clear();
    for (const VideoAudioStream& stream : info.audioStreams) {
        const QString trackId = QStringLiteral("audio-%1").arg(stream.audioIndex);
        if (stream.handlerName == recordingSystemAudioHandlerName())
            m_recordedAudioTracks.insert(QStringLiteral("systemAudio"), trackId);
        else if (stream.handlerName == recordingMicrophoneHandlerName())
            m_recordedAudioTracks.insert(QStringLiteral("microphone"), trackId);
    }

    m_hasClickEvents = false;
    m_hasKeyEvents = false;
    if (cursorError.isEmpty()) {
        for (const VideoInputEvent& event : track.inputEvents) {
            (event.button != 0 ? m_hasClickEvents : m_hasKeyEvents) = true;
            if (m_hasClickEvents && m_hasKeyEvents)
                break;
        }
    }
    m_audioTrack->setPeakSource(m_videoPath, info.durationMs, info.hasAudio, 0);
    applyAudioLaneVisibility();

    m_playheadMs = 0;
    m_segmentIndex = 0;
    m_timeline.reset(info.durationMs, info.fps, buildSourceTracks(info));
    refreshAudioLaneVisibility();
    m_toolsPanel->resetForVideo(info.size);
    m_toolsPanel->setWebcamSourceSize(info.webcamSize);

    if (cursorError.isEmpty())
        m_timeline.setCursorTrack(std::move(track));
    applyRecordedPresentation(info, cursorError.isEmpty(), defaultVisible);
    if (!cursorError.isEmpty())
        reportFailure(cursorError, NoticeKind::ApplyVideo);

    // The first clip of the main video starts out selected.
    m_clipSelection.clear();
    const QList<MediaTrack> tracks = m_timeline.mediaTracks();
    for (const MediaTrack& track : tracks) {
        if (track.id == kMainVideoTrackId && !track.clips.isEmpty()) {
            m_clipSelection.marked = {track.clips.first().id};
            m_clipSelection.anchor = m_clipSelection.selected = track.clips.first().id;
        }
    }
    m_filmstrip->setSelectedSegment(0);
    m_selectedOverlayId.clear();
    m_pendingOverlayLane = -1;
    resetPresentationPreview(false);
    rebuildOverlayDocument();

    m_currentSourceFrame = QImage(info.size, QImage::Format_ARGB32);
    m_currentSourceFrame.fill(QColor(0x10, 0x12, 0x18));
    m_blackFrame = QImage(info.size, QImage::Format_RGB32);
    m_blackFrame.fill(Qt::black);
    m_annotationView->fitToWindow();

    m_loading = false;
    updatePlaybackMix();

    setWindowTitle(tr("%1[*] · Orvanthelix Videoeditor").arg(QFileInfo(m_videoPath).fileName()));
    m_sourceDetailsLabel->setText(tr("%1 × %2 px · %3 Bilder/s · %4 · Original bleibt erhalten")
                                      .arg(info.size.width())
                                      .arg(info.size.height())
                                      .arg(frameRateText(info.fps), info.hasAudio ? tr("mit Ton") : tr("ohne Ton")));
    updateControls();
    refreshPropertiesPanel();
    relayoutTimeline();

    Q_EMIT editingBusyChanged(false);
    Q_EMIT videoOpened(m_videoPath);
}

void VideoEditor::applyRecordedPresentation(const VideoMediaInfo& info, bool cursorLoaded, bool defaultVisible)
{
    const QJsonObject& options = info.recordingOptions;
    // The recording's own choices are where the edit starts, not a step of it.
    if (info.hasWebcam()) {
        VideoPresentation presentation = m_timeline.presentation();
        presentation.webcam = defaultWebcamStyle(info.size, info.webcamSize);
        presentation.webcam.visible = options.value(QLatin1String("webcam")).toBool(presentation.webcam.visible);
        m_timeline.setPresentation(presentation);
        m_timeline.undoStack()->clear();
    }
    if (cursorLoaded) {
        VideoPresentation presentation = m_timeline.presentation();
        presentation.cursorVisible = options.value(QLatin1String("cursor")).toBool(defaultVisible);
        presentation.clicksVisible = options.value(QLatin1String("clickHighlight")).toBool(true);
        presentation.shortcutsVisible = options.value(QLatin1String("shortcutOverlay")).toBool(true);
        m_timeline.setPresentation(presentation);
        m_timeline.undoStack()->clear();
    }
}

void VideoEditor::reportFailure(const QString& message, NoticeKind kind)
{
    showNotice(message, kind);
    Q_EMIT operationFailed(message);
}

} // namespace orvanthelix
