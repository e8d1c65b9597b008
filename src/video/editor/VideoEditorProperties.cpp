// The properties page of the sidebar: which face and groups show, the
// selected overlay's times, and the switches of the recorded sources.

#include "video/editor/VideoEditor.h"

#include "video/tools/VideoToolsPanel.h"
#include "video/widgets/VideoFilmstrip.h"
#include "video/widgets/VideoOverlayTrack.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QMediaPlayer>
#include <QScopedValueRollback>

#include <algorithm>

namespace orvanthelix {

// Brings the sidebar in line with the open tool section, the selection and the running jobs.
// Properties page and tools panel take turns: a negative m_toolSection shows the page, otherwise
// the panel.
void VideoEditor::refreshPropertiesPanel()
{
    refreshRecordedSources();
    const QList<VideoOverlay>& overlays = m_timeline.overlays();
    const auto found = std::find_if(overlays.cbegin(), overlays.cend(),
        [&](const VideoOverlay& overlay) { return overlay.annotation.id == m_selectedOverlayId; });
    // Points into overlays, so that list must not change before the last use below. It is null
    // when no overlay has the selected id, and the page then shows its unselected state.
    const VideoOverlay* selected = found == overlays.cend() ? nullptr : &*found;
    const bool noSection = m_toolSection < 0;

    m_propertiesPage->setVisible(noSection);
    m_toolsPanel->setVisible(!noSection);
    if (QLayout* container = m_propertiesPage->parentWidget()->layout())
        container->setContentsMargins(noSection ? QMargins(20, 20, 20, 20) : QMargins(10, 8, 10, 8));
    m_sourceDetailsLabel->setVisible(noSection);
    m_overlayControls->setVisible(noSection && selected);
    // The clip group gives way to a selected overlay, so the two groups do not appear together.
    m_clipGroup->setVisible(noSection && !selected && m_filmstrip->selectedSegment() >= 0);
    syncClipSelection();
    m_trackZoomGroup->setVisible(noSection && !m_videoPath.isEmpty());
    m_sidebarHelpLabel->setVisible(noSection && !selected);

    // Ranges and values set below make the spin boxes emit valueChanged. The flag marks this as
    // filling, not as input by the user, and the rollback restores its former value at the end of
    // the method.
    const QScopedValueRollback filling(m_updatingOverlayFields, true);
    const bool editable = selected && !m_loading && !m_exportPreparing && !m_exportJob.isRunning();
    const double durationSeconds = m_timeline.editedDurationMs() / 1000.0;
    for (QDoubleSpinBox* spin : {m_overlayInSpin, m_overlayOutSpin, m_overlayFadeInSpin, m_overlayFadeOutSpin}) {
        spin->setEnabled(editable);
        // The range must be set before the values, because setValue clamps to it: with an old
        // limit of 5 s, an outMs of 8000 would appear as 5 instead of 8.
        spin->setRange(0, durationSeconds);
        spin->setSingleStep(0.1);
    }
    m_overlayHeading->setText(selected ? tr("Einblendung · %1").arg(videoOverlayKindName(selected->annotation.kind))
                                       : tr("Einblendung auswählen"));
    if (selected) {
        m_overlayInSpin->setValue(selected->inMs / 1000.0);
        m_overlayOutSpin->setValue(selected->outMs / 1000.0);
        m_overlayFadeInSpin->setValue(selected->fadeInMs / 1000.0);
        m_overlayFadeOutSpin->setValue(selected->fadeOutMs / 1000.0);
    }
}

// Shows a check box for each source the recording has and ticks it if that source is switched on.
// The states of the sounds come from their tracks, the others from the presentation.
void VideoEditor::refreshRecordedSources()
{
    const VideoPresentation& presentation = m_timeline.presentation();
    const QList<MediaTrack> tracks = m_timeline.editedTracks() ? m_timeline.mediaTracks() : m_timeline.sourceTracks();
    // Null both for a sound that was not recorded and for a track that is no longer in the list;
    // the check box is hidden in either case. The pointer refers to the local list and must not
    // outlive this method.
    const auto audioTrack = [&](const QString& key) -> const MediaTrack* {
        const QString id = m_recordedAudioTracks.value(key);
        if (id.isEmpty())
            return nullptr;
        const auto track = std::find_if(
            tracks.cbegin(), tracks.cend(), [&](const MediaTrack& candidate) { return candidate.id == id; });
        return track == tracks.cend() ? nullptr : &*track;
    };

    bool anyShown = false;
    const auto show = [&](const char* key, bool exists, bool on) {
        QCheckBox* box = m_sourceCheckBoxes.value(QString::fromLatin1(key));
        // Without the blocker setChecked would emit toggled as if the user had clicked.
        const QSignalBlocker blocker(box);
        box->setVisible(exists);
        box->setChecked(exists && on);
        anyShown = anyShown || exists;
    };
    show("cursor", !m_timeline.cursorTrack().samples.isEmpty(), presentation.cursorVisible);
    show("clickHighlight", m_hasClickEvents, presentation.clicksVisible);
    show("shortcutOverlay", m_hasKeyEvents, presentation.shortcutsVisible);
    show("webcam", m_mediaInfo.hasWebcam(), presentation.webcam.visible);
    for (const char* key : {"systemAudio", "microphone"}) {
        const MediaTrack* track = audioTrack(QString::fromLatin1(key));
        show(key, track, track && track->enabled);
    }

    m_recordingSourcesGroup->setVisible(anyShown && !m_videoPath.isEmpty()
        && m_annotationView->currentTool() == EditorView::Select && m_toolSection < 0);
    m_recordingSourcesGroup->setEnabled(!m_loading && !m_exportPreparing && !m_exportJob.isRunning());
}

// Sounds are switched by enabling their track, the other sources by a flag in the presentation.
// The track map is asked first, so a key found there does not reach the presentation.
void VideoEditor::setRecordedSourceVisible(const QString& key, bool visible)
{
    if (m_videoPath.isEmpty() || isBlocked())
        return;
    pause();
    if (const QString trackId = m_recordedAudioTracks.value(key); !trackId.isEmpty()) {
        // A sound switched on opens the audio lanes so that its track can be seen. The stored
        // setting is not written here, so this is no lasting choice.
        if (m_timeline.setTrackEnabled(trackId, visible) && visible && !m_audioTrackVisible) {
            m_audioTrackVisible = true;
            applyAudioLaneVisibility();
            scheduleLaneLayout();
        }
        return;
    }
    // The change is made on a copy and handed back whole, so it reaches the timeline through
    // setPresentation.
    VideoPresentation presentation = m_timeline.presentation();
    if (key == QLatin1String("cursor"))
        presentation.cursorVisible = visible;
    else if (key == QLatin1String("webcam"))
        presentation.webcam.visible = visible;
    else if (key == QLatin1String("clickHighlight"))
        presentation.clicksVisible = visible;
    else if (key == QLatin1String("shortcutOverlay"))
        presentation.shortcutsVisible = visible;
    else
        return;
    m_timeline.setPresentation(presentation);
}

} // namespace orvanthelix
