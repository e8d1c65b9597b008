#pragma once

#include "video/widgets/TimelineItemLane.h"

namespace orvanthelix {

// The lanes of the presentation's zoom sections below the video track. A
// dragged section never runs into another one, whatever lane it sits in.
class VideoZoomTrack : public TimelineItemLane {
    Q_OBJECT

public:
    VideoZoomTrack(VideoTimeline& timeline, QWidget* parent = nullptr);

    // Selects without a signal; an empty id clears the selection.
    void setSelectedZoom(const QString& zoomId);
    const QString& hoveredZoomId() const { return m_hoveredZoomId; }

Q_SIGNALS:
    // A bar was pressed, or (empty id) a press hit nothing.
    void zoomSelected(QString id);

protected:
    QList<TimedItem> timedItems() const override;
    double hitWidening() const override { return 4; }
    QString laneLabel() const override;
    void announceSelection(const QString& id) override;
    void pressedNothing() override;
    std::pair<qint64, qint64> dragRoom(const TimedItem& pressed) const override;
    QList<qint64> snapCandidates(const QString& draggedId) const override;
    void hover(QPointF point) override;
    BarLook barLook(int index, const TimedItem& shown, bool selected) const override;

    void changeEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHoveredZoom(const QString& zoomId);

    QString m_hoveredZoomId;
};

} // namespace orvanthelix
