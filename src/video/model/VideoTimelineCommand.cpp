/*
 * Swaps whole edit states in and out of the timeline. The constructor reads the before state from
 * the timeline itself, so a command must be built while the old state is still installed. Each
 * swap emits changed only after installState, so listeners read the new state.
 */
#include "video/model/VideoTimelineCommand.h"

namespace orvanthelix {

VideoTimelineCommand::VideoTimelineCommand(VideoTimeline* timeline, QList<VideoSegment> segments,
    QList<VideoOverlay> overlays, VideoPresentation presentation, std::optional<QList<MediaTrack>> tracks,
    const QString& label)
    : QUndoCommand(label)
    , m_timeline(timeline)
    , m_segmentsBefore(timeline->segments())
    , m_segmentsAfter(std::move(segments))
    , m_overlaysBefore(timeline->overlays())
    , m_overlaysAfter(std::move(overlays))
    , m_presentationBefore(timeline->presentation())
    , m_presentationAfter(std::move(presentation))
    , m_tracksBefore(timeline->editedTracks())
    , m_tracksAfter(std::move(tracks))
{
}

VideoTimelineCommand::~VideoTimelineCommand() = default;

void VideoTimelineCommand::undo()
{
    m_timeline->installState(m_segmentsBefore, m_overlaysBefore, m_presentationBefore, m_tracksBefore);
    emit m_timeline->changed();
}

void VideoTimelineCommand::redo()
{
    // QUndoStack::push calls redo at once, so this also applies the edit the first time.
    m_timeline->installState(m_segmentsAfter, m_overlaysAfter, m_presentationAfter, m_tracksAfter);
    emit m_timeline->changed();
}

} // namespace orvanthelix
