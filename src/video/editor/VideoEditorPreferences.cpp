// The stored preferences the editor follows: the preview's output device,
// the audio lane and the timeline height.

#include "video/editor/VideoEditor.h"

#include "app/SettingsKeys.h"
#include "video/editor/PreferredAudioOutput.h"

#include <QAudioOutput>
#include <QSignalBlocker>
#include <QToolButton>
#include <QSettings>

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
    // The toggle shows the state; it is no request to change it.
    const QSignalBlocker blocker(m_audioTrackToggle);
    m_audioTrackToggle->setChecked(m_audioTrackVisible);
    const QString tip = m_audioTrackVisible ? tr("Audiospur ausblenden") : tr("Audiospur einblenden");
    m_audioTrackToggle->setToolTip(tip);
    m_audioTrackToggle->setAccessibleName(tip);
}

} // namespace orvanthelix
