#pragma once

#include "video/widgets/TimelineItemLane.h"

namespace orvanthelix {

// The lanes of the timeline's overlays below the zoom lanes.
class VideoOverlayTrack : public TimelineItemLane {
    Q_OBJECT

public:
    VideoOverlayTrack(VideoTimeline& timeline, QWidget* parent = nullptr);

    // Selects without a signal; an empty id clears the selection.
    void setSelectedOverlay(const QString& overlayId);

Q_SIGNALS:
    // A bar was pressed.
    void overlaySelected(QString id);
};

} // namespace orvanthelix
