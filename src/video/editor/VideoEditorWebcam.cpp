// The webcam player: the recording's webcam stream played a second time,
// kept at the main player's source time, its last frames cached for the
// picture on display.

#include "video/editor/VideoEditor.h"

#include "editor/EditorView.h"

#include <QMediaMetaData> // videoTracks() lists them
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvanthelix {

bool VideoEditor::showsWebcamAt(qint64 timelineMs) const
{
    return isPlaybackWebcamVisibleAt(timelineMs) && m_timeline.presentation().webcam.visible;
}

bool VideoEditor::isWebcamTrackActive() const
{
    return m_webcamPlayer && m_webcamPlayer->activeVideoTrack() == m_playbackInfo.webcamVideoOrdinal;
}

void VideoEditor::setupWebcamPlayer()
{
    releaseWebcamPlayer();
    if (!m_mediaInfo.hasWebcam())
        return;
    m_webcamPlayer = new QMediaPlayer(this);
    m_webcamPlayer->setObjectName(QStringLiteral("videoWebcamPlayer"));
    m_webcamSink = new QVideoSink(this);
    m_webcamSink->setObjectName(QStringLiteral("videoWebcamSink"));
    // Frames of a player released meanwhile, or of another video, are late.
    // Queued like the main sink's frames, so that no seek runs inside the
    // sink's hand-over (VideoEditorWiring.cpp).
    connect(
        m_webcamSink, &QVideoSink::videoFrameChanged, this,
        [this, generation = m_webcamGeneration, path = m_videoPath](const QVideoFrame& frame) {
            if (generation == m_webcamGeneration && path == m_videoPath)
                handleWebcamFrame(frame);
        },
        Qt::QueuedConnection);
    connect(m_webcamPlayer, &QMediaPlayer::tracksChanged, this, &VideoEditor::bindWebcamTrack);
    connect(m_webcamPlayer, &QMediaPlayer::mediaStatusChanged, this, &VideoEditor::handleWebcamStatus);
    connect(m_webcamPlayer, &QMediaPlayer::errorOccurred, this, &VideoEditor::handleWebcamError);
    m_webcamFrameTimes.begin();
    // No audio output: the webcam player plays no sound.
    m_webcamPlayer->setSource(QUrl::fromLocalFile(m_playbackSourcePath));
    m_webcamWatchdog.start();
}

void VideoEditor::releaseWebcamPlayer()
{
    ++m_webcamGeneration;
    m_webcamWatchdog.stop();
    m_webcamFrames.clear();
    m_lastWebcamRequestMs = -1;
    m_webcamFailed = false;
    if (m_webcamPlayer) {
        disconnect(m_webcamPlayer, nullptr, this, nullptr);
        m_webcamPlayer->stop();
        m_webcamPlayer->setVideoSink(nullptr);
        m_webcamPlayer->setSource(QUrl());
        // Not the webcam player any more while it waits for its deletion.
        m_webcamPlayer->setObjectName(QString());
        m_webcamPlayer->deleteLater();
        m_webcamPlayer = nullptr;
    }
    if (m_webcamSink) {
        disconnect(m_webcamSink, nullptr, this, nullptr);
        m_webcamSink->setObjectName(QString());
        m_webcamSink->deleteLater();
        m_webcamSink = nullptr;
    }
}

void VideoEditor::bindWebcamTrack()
{
    const int ordinal = m_playbackInfo.webcamVideoOrdinal;
    if (!m_webcamPlayer || !m_mediaInfo.hasWebcam()
        || m_webcamPlayer->source() != QUrl::fromLocalFile(m_playbackSourcePath)
        || m_webcamPlayer->videoTracks().size() <= ordinal)
        return;
    if (m_webcamPlayer->activeAudioTrack() != -1)
        m_webcamPlayer->setActiveAudioTrack(-1);
    if (m_webcamPlayer->activeVideoTrack() != ordinal) {
        // The sink joins only after the switch: Qt 6.4's GStreamer player
        // may keep the first stream when its sink is taken and given back
        // around the switch.
        if (m_webcamPlayer->videoSink())
            m_webcamPlayer->setVideoSink(nullptr);
        m_webcamFrames.clear();
        m_lastWebcamRequestMs = -1;
        m_webcamPlayer->setActiveVideoTrack(ordinal);
    }
    if (m_webcamPlayer->videoSink() != m_webcamSink) {
        m_webcamSink->setVideoFrame(QVideoFrame());
        m_webcamPlayer->setVideoSink(m_webcamSink);
    }
}

void VideoEditor::handleWebcamStatus(QMediaPlayer::MediaStatus status)
{
    if (status != QMediaPlayer::LoadedMedia)
        return;
    bindWebcamTrack();
    if (isPlaying()) {
        m_webcamFrameTimes.settleWithoutMeasuring();
        followWebcam(m_player->position(), true);
        m_webcamPlayer->play();
        return;
    }
    // Like the main player, it takes a seek only once its first paused
    // frame is there (handleWebcamFrame).
    m_webcamFrameTimes.expectFirstFrame(m_webcamPlayer->position());
    m_webcamPlayer->pause();
}

void VideoEditor::handleWebcamError(QMediaPlayer::Error error, const QString& text)
{
    if (error == QMediaPlayer::NoError)
        return;
    m_webcamFailed = true;
    m_webcamWatchdog.stop();
    m_webcamFrames.clear();
    resetPresentationPreview(false);
    m_annotationView->refresh();
    updateControls();
    reportFailure(tr("Die Webcamspur konnte nicht als Vorschau abgespielt werden: %1").arg(text), NoticeKind::Webcam);
}

void VideoEditor::expireWebcamWatchdog()
{
    if (m_loading || !showsWebcamAt(displayedTimelineMs()))
        return;
    if (m_frameKnown && cachedWebcamFrame(displayedSourceMs()))
        return;
    m_webcamFailed = true;
    m_webcamFrames.clear();
    resetPresentationPreview(false);
    m_annotationView->refresh();
    updateControls();
    reportFailure(tr("Die Webcamspur liefert kein passendes Vorschaubild. Das Video kann erneut geöffnet oder "
                     "die Webcam ausgeblendet werden."),
        NoticeKind::Webcam);
}

void VideoEditor::followWebcam(qint64 sourceMs, bool forced)
{
    if (!m_webcamPlayer || m_webcamFailed || m_loading)
        return;
    if (!isPlaybackWebcamVisibleAt(displayedTimelineMs())) {
        m_webcamWatchdog.stop();
        return;
    }
    bindWebcamTrack();
    if (!isWebcamTrackActive())
        return;
    if (cachedWebcamFrame(sourceMs)) {
        m_webcamWatchdog.stop();
        return;
    }
    if ((forced || !m_webcamWatchdog.isActive()) && m_timeline.presentation().webcam.visible)
        m_webcamWatchdog.start();
    if (sourceMs == m_lastWebcamRequestMs)
        return;
    if (!forced && isPlaying()
        && std::abs(sourceMs - m_webcamPlayer->position()) <= webcamDriftToleranceMs(m_mediaInfo.webcamFps))
        return;
    // A seek before its first frame would be lost; that frame asks again.
    if (!m_webcamFrameTimes.isSettled())
        return;
    m_lastWebcamRequestMs = sourceMs;
    m_webcamPlayer->setPosition(
        std::min(sourceMs + 1, std::min(m_playbackInfo.webcamDurationMs, m_playbackInfo.durationMs) - 1));
}

void VideoEditor::handleWebcamFrame(const QVideoFrame& frame)
{
    if (!frame.isValid() || m_loading || !m_webcamPlayer || !m_mediaInfo.hasWebcam()
        || m_webcamPlayer->source() != QUrl::fromLocalFile(m_playbackSourcePath) || !isWebcamTrackActive()
        || frame.startTime() < 0)
        return;
    if (!hasWebcamFrameSize(frame.size(), frame.rotationAngle(), m_mediaInfo.webcamSize))
        return;
    const bool settledNow = m_webcamFrameTimes.observe(frame.startTime());
    const qint64 start = m_webcamFrameTimes.normalize(frame.startTime());
    const qint64 end = frame.endTime() > frame.startTime()
        ? m_webcamFrameTimes.normalize(frame.endTime())
        : start + std::llround(1e6 / m_mediaInfo.webcamFps);
    m_webcamFrames.insert({frame, start, end, QImage()}, webcamCacheLimit(m_mediaInfo.webcamSize),
        displayedSourceMs() * 1000, isPlaying());
    // The first frame after loading: only from now on does the player take
    // the seek to the main player's time.
    if (settledNow)
        followWebcam(m_player->position(), true);

    enableFrameCapture();
    if (cachedWebcamFrame(displayedSourceMs()))
        m_webcamWatchdog.stop();
    m_annotationView->refresh();
    scheduleScrubSeek();
}

const WebcamFrameEntry* VideoEditor::cachedWebcamFrame(qint64 sourceMs) const
{
    if (!m_mediaInfo.hasWebcam() || m_webcamFailed)
        return nullptr;
    return m_webcamFrames.find(
        sourceMs, {m_mediaInfo.fps, m_playbackInfo.durationMs, m_playbackInfo.webcamDurationMs});
}

} // namespace orvanthelix
