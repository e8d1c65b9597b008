#include "video/widgets/VideoOverlayTrack.h"

namespace orvanthelix {

VideoOverlayTrack::VideoOverlayTrack(VideoTimeline& timeline, QWidget* parent)
    : TimelineItemLane(timeline, false, parent)
{
    setObjectName(QStringLiteral("videoOverlayTrack"));
    setAccessibleName(tr("Einblendungsspuren"));
    setToolTip(tr("Eine Einblendung anklicken. Den Balken zum Verschieben ziehen, seine Ränder zum Ändern der Dauer. "
                  "Entf entfernt die ausgewählte Einblendung.")
        + QLatin1Char('\n') + tr("Ziehen rastet am Abspielkopf und an Zeitgrenzen ein. Alt: ohne Einrasten."));
}

void VideoOverlayTrack::setSelectedOverlay(const QString& overlayId)
{
    selectItem(overlayId);
}

} // namespace orvanthelix
