// The stored preferences the editor follows: the preview's output device,
// the audio lane and the timeline height.

#include "video/editor/VideoEditor.h"

#include "app/SettingsKeys.h"
#include "video/editor/PreferredAudioOutput.h"
#include "video/widgets/VideoAudioTrack.h"

#include <QAudioOutput>
#include <QSettings>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace orvanthelix {

void VideoEditor::reloadPreferences()
{
    applyAudioOutputDevice();
    const QSettings settings;
    m_audioTrackVisible = readBoolSetting(settings, settingKeys::videoAudioTrackVisible);
    // Takes effect at the next lane layout.
    m_timelineHeightPreference = readVideoTimelineHeight(settings);
    applyAudioLaneVisibility();
}

void VideoEditor::applyAudioOutputDevice()
{
    const QByteArray stored = QSettings().value(settingKeys::audioOutputDevice).toByteArray();
    const QAudioDevice chosen = preferredAudioOutput(stored);
    // Switching restarts the output, so only a real change touches it.
    if (m_audioOutput->device().id() != chosen.id())
        m_audioOutput->setDevice(chosen);
}

void VideoEditor::applyAudioLaneVisibility()
{
    if (!m_audioTrack || !m_audioTrackToggle)
        return;
    const bool open = !m_videoPath.isEmpty();
    {
        // The toggle shows the state; it is no request to change it.
        const QSignalBlocker blocker(m_audioTrackToggle);
        m_audioTrackToggle->setChecked(m_audioTrackVisible);
    }
    m_audioTrackToggle->setVisible(open);
    m_audioTrackToggle->setEnabled(open && !isEditingBusy());
    const QString tip = m_audioTrackVisible ? tr("Audiospur ausblenden") : tr("Audiospur einblenden");
    m_audioTrackToggle->setToolTip(tip);
    m_audioTrackToggle->setAccessibleName(tip);

    const bool shown = open && m_audioTrackVisible;
    if (!shown)
        m_audioTrack->hide();
    if (shown == m_audioLanesShown)
        return;
    m_audioLanesShown = shown;
    relayoutTimeline();
    scheduleLaneLayout();
}

void VideoEditor::setAudioLaneVisible(bool visible)
{
    if (isBlocked() || m_videoPath.isEmpty()) {
        // Snaps the toggle back.
        applyAudioLaneVisibility();
        return;
    }
    const QList<MediaTrack> tracks = m_timeline.mediaTracks();
    const bool hasAudioTrack = std::any_of(tracks.begin(), tracks.end(),
        [](const MediaTrack& track) { return track.kind == MediaTrackAudio && track.enabled; });
    // Showing the audio rows always shows one to drop sound on.
    if (visible && !hasAudioTrack)
        m_timeline.addTrack(MediaTrackAudio);
    QSettings settings;
    settings.setValue(settingKeys::videoAudioTrackVisible, visible);
    settings.sync();
    reloadPreferences();
}

void VideoEditor::refreshAudioLaneVisibility()
{
    bool recordedSoundOn = false;
    const QList<MediaTrack>& tracks = m_timeline.editedTracks() ? *m_timeline.editedTracks() : m_timeline.sourceTracks();
    for (const MediaTrack& track : tracks) {
        for (const QString& recorded : m_recordedAudioTracks) {
            if (track.enabled && track.id == recorded)
                recordedSoundOn = true;
        }
    }
    // A recording with its sound switched on shows its audio rows.
    m_audioTrackVisible = readBoolSetting(QSettings(), settingKeys::videoAudioTrackVisible) || recordedSoundOn;
    applyAudioLaneVisibility();
}

} // namespace orvanthelix
