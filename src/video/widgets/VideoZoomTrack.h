#pragma once

#include "video/widgets/TimelineItemLane.h"

namespace orvanthelix {

// The lanes of the presentation's zoom sections below the video track.
class VideoZoomTrack : public TimelineItemLane {
    Q_OBJECT

public:
    VideoZoomTrack(VideoTimeline& timeline, QWidget* parent = nullptr);

    // Selects without a signal; an empty id clears the selection.
    void setSelectedZoom(const QString& zoomId);

Q_SIGNALS:
    // A bar was pressed, or (empty id) a press hit nothing.
    void zoomSelected(QString id);
};

} // namespace orvanthelix
