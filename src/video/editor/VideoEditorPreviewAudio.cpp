// The audio-mix player: plays a rendered mix of the edit's sound beside the
// silent main player and follows the playhead.

#include "video/editor/VideoEditor.h"

#include "video/editor/PlaybackMixPlan.h"
#include "video/editor/VideoNoticeBar.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace orvanthelix {

// Creates the player on first use and loads the mix. Loading is asynchronous, so playback does not
// start here: syncPreviewAudio does that once the media becomes seekable or is loaded.
void VideoEditor::playPreviewAudio(const QString& path)
{
    if (!m_previewAudioPlayer) {
        m_previewAudioPlayer = new QMediaPlayer(this);
        m_previewAudioPlayer->setObjectName(QStringLiteral("videoPreviewAudio"));
        connect(m_previewAudioPlayer, &QMediaPlayer::seekableChanged, this, [this](bool seekable) {
            if (seekable)
                syncPreviewAudio(true);
        });
        connect(m_previewAudioPlayer, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status != QMediaPlayer::LoadedMedia)
                    return;
                syncPreviewAudio(true);
                m_noticeBar->clearNoticeOfKind(NoticeKind::MixedAudio);
            });
        connect(m_previewAudioPlayer, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) {
                // An error that arrives after stopPreviewAudio has emptied the source concerns no
                // mix in use and is not reported.
                if (error == QMediaPlayer::NoError || m_audioRender.durationMs < 0
                    || m_previewAudioPlayer->source().isEmpty())
                    return;
                reportFailure(tr("Die Vorschau konnte nicht abgespielt werden: %1").arg(text), NoticeKind::MixedAudio);
            });
    }
    // Set on each call, because stopPreviewAudio takes the output away.
    m_previewAudioPlayer->setAudioOutput(m_audioOutput);
    m_previewAudioPlayer->setSource(QUrl::fromLocalFile(path));
}

void VideoEditor::stopPreviewAudio()
{
    if (!m_previewAudioPlayer)
        return;
    m_previewAudioPlayer->stop();
    m_previewAudioPlayer->setSource(QUrl());
    m_previewAudioPlayer->setAudioOutput(nullptr);
}

// Pauses, positions and starts the mix after the main player. It does nothing while there is no
// rendered mix or the media cannot be sought; the signals connected in playPreviewAudio call it
// again later.
void VideoEditor::syncPreviewAudio(bool force)
{
    if (!m_previewAudioPlayer || m_audioRender.durationMs < 0 || m_previewAudioPlayer->source().isEmpty()
        || !m_previewAudioPlayer->isSeekable())
        return;
    const bool mainPlays = isPlaying();
    if (!mainPlays && m_previewAudioPlayer->playbackState() == QMediaPlayer::PlayingState)
        m_previewAudioPlayer->pause();
    const qint64 target =
        previewAudioSeekMs(force, m_previewAudioPlayer->position(), m_previewAudioPlayer->duration(), m_playheadMs);
    // A negative target means that the position is left alone, which avoids an audible jump.
    if (target >= 0)
        m_previewAudioPlayer->setPosition(target);
    // At the end of the edit the mix is not started again, even if the main player still reports
    // that it plays.
    if (mainPlays && m_previewAudioPlayer->playbackState() != QMediaPlayer::PlayingState
        && m_playheadMs < m_timeline.editedDurationMs())
        m_previewAudioPlayer->play();
}

} // namespace orvanthelix
