// Between the media rows: presses that mark clips across tracks, keeping the
// marks to what is shown, the clip-move preview on every row, and removing
// and moving the clips.

#include "video/editor/VideoEditor.h"

#include "video/editor/CutMarkers.h"
#include "video/widgets/VideoAudioTrack.h"
#include "video/widgets/VideoFilmstrip.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QMediaPlayer>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

// Keeps one clip selection, m_clipSelection, in step with the filmstrip's selected segment, the
// marks in the row widgets and the gain field. A press changes the selection first, then the
// filmstrip, and syncClipSelection() carries the result to the other widgets. Selecting a segment
// by index goes through the same press path. Removing and moving clips change the timeline only,
// while the move preview touches the widgets and leaves the timeline as it is.
void VideoEditor::pressMediaClip(const QString& clipId, Qt::KeyboardModifiers modifiers, qint64)
{
    if (isBlocked())
        return;
    QList<QList<MediaClip>> rows;
    for (const MediaTrack& track : shownTracks())
        rows.append(track.clips);
    m_clipSelection.press(rows, clipId, modifiers);

    // Stays -1 when the selected clip is not on the main video track, which takes the selection
    // off the filmstrip.
    int segment = -1;
    for (const MediaTrack& track : m_timeline.mediaTracks()) {
        if (track.id != kMainVideoTrackId)
            continue;
        for (const MediaClip& clip : track.clips) {
            if (clip.id == m_clipSelection.selected)
                segment = m_timeline.segmentIndexAt(clip.startMs);
        }
    }
    if (m_filmstrip->selectedSegment() != segment)
        m_filmstrip->setSelectedSegment(segment);
    syncClipSelection();
    updateControls();
    Q_EMIT propertiesChanged();
    Q_EMIT editorStateChanged();
}

void VideoEditor::syncClipSelection()
{
    // The clip group belongs to the panel this method fills; until it exists there is nothing to
    // sync.
    if (!m_audioClipGroup)
        return;
    QStringList shownIds;
    int segment = -1;
    const MediaClip* selectedAudio = nullptr;
    // Held in a local list because selectedAudio points into it and is still read at the end of
    // the method.
    const QList<MediaTrack> tracks = shownTracks();
    for (const MediaTrack& track : tracks) {
        for (const MediaClip& clip : track.clips) {
            shownIds.append(clip.id);
            if (clip.id != m_clipSelection.selected)
                continue;
            if (track.id == kMainVideoTrackId)
                segment = m_timeline.segmentIndexAt(clip.startMs);
            else if (track.kind == MediaTrackAudio)
                selectedAudio = &clip;
        }
    }
    // Drops marks of clips that are no longer shown. This has to precede the loop, which compares
    // each row with the remaining marks and repaints only the rows that differ.
    m_clipSelection.retain(shownIds);

    for (QWidget* widget : std::as_const(m_trackWidgets)) {
        if (auto* strip = qobject_cast<VideoFilmstrip*>(widget); strip && strip->markedClipIds() != markedClipIds()) {
            strip->markedClipIds() = markedClipIds();
            strip->update();
        } else if (auto* audio = qobject_cast<VideoAudioTrack*>(widget);
                   audio && audio->selectedClipIds() != markedClipIds()) {
            audio->selectedClipIds() = markedClipIds();
            audio->update();
        }
    }
    if (m_filmstrip->selectedSegment() != segment)
        m_filmstrip->setSelectedSegment(segment);

    m_audioClipGroup->setVisible(selectedAudio && m_audioTrackVisible);
    if (!selectedAudio)
        return;
    // Without the blocker, setting the field would look like a user's edit and write the rounded
    // value back: a gain of 0.754 shows as 75 and would become 0.75.
    const QSignalBlocker blocker(m_clipGainSpin);
    m_clipGainSpin->setValue(double(std::lround(selectedAudio->gain * 100)));
    m_clipGainSpin->setEnabled(!isBlocked());
}

void VideoEditor::clearClipSelection()
{
    m_clipSelection.clear();
    // The selection is emptied before the filmstrip changes, and the sync afterwards finds no
    // selected clip and hides the gain group.
    m_filmstrip->setSelectedSegment(-1);
    syncClipSelection();
}

void VideoEditor::selectSegmentClip(int index)
{
    QString clipId;
    // A negative index leaves the id empty, and the press below is then made with no clip.
    if (index >= 0) {
        const qint64 start = m_timeline.segmentStartMs(index);
        for (const MediaTrack& track : m_timeline.mediaTracks()) {
            if (track.id != kMainVideoTrackId)
                continue;
            for (const MediaClip& clip : track.clips) {
                // The end is exclusive: for a segment starting at 5000 ms, a clip from 0 to 5000
                // does not match, but one from 5000 to 8000 does.
                if (clip.startMs <= start && clip.endMs() > start)
                    clipId = clip.id;
            }
        }
    }
    pressMediaClip(clipId, Qt::NoModifier, 0);
}

bool VideoEditor::canRemoveMarkedSegments() const
{
    return !markedClipIds().isEmpty() && !m_videoPath.isEmpty() && !isBlocked();
}

void VideoEditor::removeMarkedSegments()
{
    if (isBlocked() || !canRemoveMarkedSegments())
        return;
    pause();
    m_timeline.removeClips(markedClipIds());
}

void VideoEditor::moveClipFromLane(const QString& clipId, qint64 deltaMs)
{
    if (!isBlocked() && !m_videoPath.isEmpty())
        m_timeline.moveClip(clipId, deltaMs);
}

void VideoEditor::distributeClipMovePreview(const detail::MediaClipMovePreview& preview)
{
    for (QWidget* widget : std::as_const(m_trackWidgets)) {
        if (auto* strip = qobject_cast<VideoFilmstrip*>(widget))
            strip->setClipMovePreview(preview);
        else if (auto* audio = qobject_cast<VideoAudioTrack*>(widget))
            audio->setClipMovePreview(preview);
    }
    if (!m_cutMarkers)
        return;
    // Without a shift, or with the markers hidden, the preview cuts are withdrawn.
    if (preview.deltaMs == 0 || !m_cutMarkers->isVisible()) {
        m_cutMarkers->setPreviewCuts({}, false);
        return;
    }
    const qint64 editedMs = m_timeline.editedDurationMs();
    QList<qint64> cuts;
    for (const MediaTrack& track : m_timeline.mediaTracks()) {
        // Disabled tracks and hidden audio rows contribute no cut lines.
        if (!track.enabled || (track.kind == MediaTrackAudio && !m_audioTrackVisible))
            continue;
        // An empty result means there is no moved arrangement for this track, so its present clips
        // are used.
        QList<MediaClip> clips = applyClipMovePreview(track.clips, preview);
        if (clips.isEmpty())
            clips = track.clips;
        for (const MediaClip& clip : std::as_const(clips)) {
            // The outer edges of the edit are not cuts. With 9000 ms edited, clips from 0 to 4000
            // and from 4000 to 9000 add 4000 twice and nothing else.
            if (clip.startMs > 0)
                cuts.append(clip.startMs);
            if (clip.endMs() < editedMs)
                cuts.append(clip.endMs());
        }
    }
    // Sorting comes first because std::unique removes only neighbouring duplicates.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    m_cutMarkers->setPreviewCuts(cuts, true);
}

} // namespace orvanthelix
