#pragma once

#include "video/model/VideoTimeline.h"

#include <QUndoCommand>

namespace orvanthelix {

// One edit of the timeline as an undo step: the whole state before and
// after it. Redo installs the after state, undo the before state; neither
// touches the recording's own tracks, cursor track, duration or frame rate.
// Never merged: each edit is its own step.
class VideoTimelineCommand : public QUndoCommand {
public:
    // Copies the before state from the timeline, which outlives its undo
    // stack's commands, and takes the after state.
    VideoTimelineCommand(VideoTimeline* timeline, QList<VideoSegment> segments, QList<VideoOverlay> overlays,
        VideoPresentation presentation, std::optional<QList<MediaTrack>> tracks, const QString& label);
    ~VideoTimelineCommand() override;

    void undo() override;
    void redo() override;

private:
    VideoTimeline* m_timeline;
    QList<VideoSegment> m_segmentsBefore;
    QList<VideoSegment> m_segmentsAfter;
    QList<VideoOverlay> m_overlaysBefore;
    QList<VideoOverlay> m_overlaysAfter;
    VideoPresentation m_presentationBefore;
    VideoPresentation m_presentationAfter;
    std::optional<QList<MediaTrack>> m_tracksBefore;
    std::optional<QList<MediaTrack>> m_tracksAfter;
};

} // namespace orvanthelix
