// The requests of the rows' handles and buttons and of the lanes that become
// timeline edits: tracks and lanes added, removed and moved, zoom sections
// removed and retimed, kept segments trimmed.

#include "video/editor/VideoEditor.h"

#include "video/editor/LaneLayoutScheduler.h"
#include "video/widgets/TimelineLanes.h"
#include "video/widgets/VideoAudioTrack.h"

#include <QMediaPlayer>

#include <algorithm>

namespace orvanthelix {
namespace {

// Turns row and lane requests into edits on m_timeline. applyTrackAction drops requests while
// editing is busy, hands lane requests to applyLaneAction and sends the rest to the track list.
// Lane and zoom edits follow one pattern: copy the presentation, change the copy, then hand it
// back whole with an undo-style label, so an early return leaves the timeline as it was.
constexpr qsizetype kMaxLanes = 1024;

} // namespace

// A non-zero delta means a move and wins over the row flags; with delta 0 the flags choose between
// removing and adding.
void VideoEditor::applyTrackAction(const TrackRowAction& action, int delta)
{
    if (isEditingBusy())
        return;
    if (action.presentationLane) {
        applyLaneAction(action, delta);
        return;
    }
    if (delta != 0) {
        m_timeline.moveTrack(action.trackId, delta);
    } else if (action.silentAudioRow) {
        const auto* lane = qobject_cast<VideoAudioTrack*>(trackWidgetFor(action.trackId));
        // A missing row or one of another widget type casts to null and gives an empty list, so it
        // ends in a rebuilt layout and not in a removal.
        const QStringList clipIds = lane ? lane->clipIdsWithSilentSource() : QStringList();
        // The source changed since it was found silent: the row is rebuilt.
        if (clipIds.isEmpty())
            scheduleLaneLayout();
        else
            m_timeline.removeTrack(action.trackId, clipIds);
    } else if (action.emptyRow) {
        m_timeline.removeTrack(action.trackId, {});
    } else {
        m_timeline.addTrackAfter(action.trackId);
    }
}

void VideoEditor::applyLaneAction(const TrackRowAction& action, int delta)
{
    VideoPresentation presentation = m_timeline.presentation();
    // A reference into the local copy: every change to lanes below also changes presentation.
    QList<QStringList>& lanes = action.zoomLane ? presentation.zoomLanes : presentation.overlayLanes;
    // Every item gets its lane before the lanes are rearranged.
    lanes = assignTimelineLanes(m_timeline, action.zoomLane);
    if (action.laneIndex < 0 || action.laneIndex >= lanes.size())
        return;
    QString label;
    if (delta != 0) {
        const int target = action.laneIndex + delta;
        // With three lanes, moving lane 2 by 1 gives target 3, so nothing is edited.
        if (target < 0 || target >= lanes.size())
            return;
        lanes.move(action.laneIndex, target);
        label = tr("Spur verschieben");
    } else if (action.emptyRow) {
        lanes.removeAt(action.laneIndex);
        label = tr("Spur entfernen");
    } else {
        if (lanes.size() < kMaxLanes)
            lanes.insert(action.laneIndex + 1, QStringList());
        label = tr("Spur hinzufügen");
    }
    // Only moving an overlay lane changes which overlay covers which; everything else needs just
    // the presentation.
    if (action.zoomLane || delta == 0) {
        m_timeline.setPresentation(presentation, label);
        return;
    }
    // Overlays of later lanes are drawn first, so lane 0 lies on top.
    const auto laneOf = [&lanes](const VideoOverlay& overlay) {
        for (int i = 0; i < lanes.size(); ++i) {
            if (lanes.at(i).contains(overlay.annotation.id))
                return i;
        }
        // An overlay listed in no lane counts as lane 0.
        return 0;
    };
    QList<VideoOverlay> overlays = m_timeline.overlays();
    // Stable, so overlays sharing a lane keep their order: A, B, C in lanes 0, 1, 0 become B, A,
    // C.
    std::stable_sort(overlays.begin(), overlays.end(),
        [&laneOf](const VideoOverlay& a, const VideoOverlay& b) { return laneOf(a) > laneOf(b); });
    m_timeline.setOverlays(overlays, label, lanes);
}

void VideoEditor::removeZoomSection(const QString& id)
{
    VideoPresentation presentation = m_timeline.presentation();
    presentation.zooms.removeIf([&id](const VideoZoom& zoom) { return zoom.id == id; });
    m_timeline.setPresentation(presentation, tr("Zoom entfernen"));
}

void VideoEditor::setZoomSectionTiming(const QString& id, qint64 inMs, qint64 outMs)
{
    pause();
    VideoPresentation presentation = m_timeline.presentation();
    for (VideoZoom& zoom : presentation.zooms) {
        if (zoom.id == id) {
            zoom.inMs = inMs;
            zoom.outMs = outMs;
        }
    }
    m_timeline.setPresentation(presentation, tr("Zoom bearbeiten"));
}

void VideoEditor::trimSegmentRequested(int index, qint64 inMs, qint64 outMs)
{
    pause();
    m_timeline.trimSegment(index, inMs, outMs);
}

} // namespace orvanthelix
