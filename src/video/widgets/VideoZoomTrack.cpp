#include "video/widgets/VideoZoomTrack.h"

namespace orvanthelix {

VideoZoomTrack::VideoZoomTrack(VideoTimeline& timeline, QWidget* parent)
    : TimelineItemLane(timeline, true, parent)
{
    setObjectName(QStringLiteral("videoZoomTrack"));
    setAccessibleName(tr("Zoomspur"));
    setToolTip(tr("Einen Zoombereich anklicken. Den Balken verschieben oder seine Ränder ziehen. Entf entfernt den "
                  "ausgewählten Zoom.")
        + QLatin1Char('\n') + tr("Ziehen rastet am Abspielkopf und an Zeitgrenzen ein. Alt: ohne Einrasten."));
}

void VideoZoomTrack::setSelectedZoom(const QString& zoomId)
{
    selectItem(zoomId);
}

} // namespace orvanthelix
