#pragma once

#include "video/widgets/TimelineItemLane.h"

namespace orvanthelix {

// The display name of an overlay's annotation kind; "Einblendung" for a kind
// without one.
QString videoOverlayKindName(int kind);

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

protected:
    QList<TimedItem> timedItems() const override;
    double hitWidening() const override { return 5; }
    QString laneLabel() const override;
    void announceSelection(const QString& id) override;
    QList<qint64> snapCandidates(const QString& draggedId) const override;
    BarLook barLook(int index, const TimedItem& shown, bool selected) const override;
};

} // namespace orvanthelix
