#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace orvanthelix {

class VideoTimeline;

// What the zoom lane and the overlay lane share: a stack of lanes of timed
// items (the zoom sections or the overlays of the timeline), laid out again
// after every change of the model, and the selected item. The lanes never
// change the model: they emit requests for the editor.
class TimelineItemLane : public QWidget {
    Q_OBJECT

public:
    // Pitch of the stacked lanes; each lane is 4 px less high.
    static constexpr int kLanePitch = 42;

    const QList<QStringList>& lanes() const { return m_lanes; }
    const QString& selectedId() const { return m_selectedId; }
    // The playhead in timeline time as last given, drawn even outside the edit.
    void setPlayhead(qint64 timelineMs);
    qint64 playheadMs() const { return m_playheadMs; }

Q_SIGNALS:
    // A left press into a lane that holds no item, at that time.
    void emptyLanePressed(int lane, qlonglong position);
    // A drag ended with a changed in- or out-time.
    void timingRequested(QString id, qlonglong inMs, qlonglong outMs);
    // Entf or Backspace with an item selected.
    void removeRequested(QString id);

protected:
    TimelineItemLane(VideoTimeline& timeline, bool zoomSections, QWidget* parent);

    void selectItem(const QString& id);

    VideoTimeline& m_timeline;

private:
    void relayout();
    bool holdsItem(const QString& id) const;

    const bool m_zoomSections;
    QList<QStringList> m_lanes;
    QString m_selectedId;
    qint64 m_playheadMs = 0;
};

} // namespace orvanthelix
