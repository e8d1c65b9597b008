#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>

namespace orvanthelix {

class VideoTimeline;

// What the zoom lane and the overlay lane share: a stack of lanes of timed
// items (the zoom sections or the overlays of the timeline), laid out again
// after every change of the model, the selected item, and the drag that
// moves an item or one of its edges. The lanes never change the model: they
// emit requests for the editor.
class TimelineItemLane : public QWidget {
    Q_OBJECT

public:
    // Pitch of the stacked lanes; each lane is 4 px less high.
    static constexpr int kLanePitch = 42;
    static constexpr int kLaneHeight = kLanePitch - 4;

    const QList<QStringList>& lanes() const { return m_lanes; }
    const QString& selectedId() const { return m_selectedId; }
    // The playhead in timeline time as last given, drawn even outside the edit.
    void setPlayhead(qint64 timelineMs);
    qint64 playheadMs() const { return m_playheadMs; }
    bool isDragging() const { return m_dragMode != DragMode::None; }

    // How one bar looks; the twins choose colours, ramps and text.
    struct BarLook {
        QColor fill;
        QColor outline;
        double outlineWidth = 1;
        double startRamp = 0; // px
        double endRamp = 0;
        QColor ramp;
        QString text;
        QColor textColour;
        QColor grip;
    };

Q_SIGNALS:
    // A left press into a lane that holds no item, at that time.
    void emptyLanePressed(int lane, qlonglong position);
    // A drag ended with a changed in- or out-time.
    void timingRequested(QString id, qlonglong inMs, qlonglong outMs);
    // Entf or Backspace with an item selected.
    void removeRequested(QString id);

protected:
    // The times of one item, as the model holds it or as a drag moved it.
    struct TimedItem {
        QString id;
        qint64 inMs = 0;
        qint64 outMs = 0;
    };
    enum class DragMode { None, StartEdge, EndEdge, Move };

    TimelineItemLane(VideoTimeline& timeline, bool zoomSections, QWidget* parent);

    // Selects without a signal; a running drag ends when the id changes.
    void selectItem(const QString& id);

    // The twins' differences.
    // The items in model order.
    virtual QList<TimedItem> timedItems() const = 0;
    // How far beyond its bar on each side an item takes a press.
    virtual double hitWidening() const = 0;
    virtual QString laneLabel() const = 0;
    // A bar was pressed: announce the selection.
    virtual void announceSelection(const QString& id) = 0;
    // A press hit no lane and no bar.
    virtual void pressedNothing() {}
    // The in- and out-times between which the pressed item may be dragged.
    virtual std::pair<qint64, qint64> dragRoom(const TimedItem& pressed) const;
    // The edges a dragged item may snap to, the item itself left out.
    virtual QList<qint64> snapCandidates(const QString& draggedId) const = 0;
    // Hover feedback when no drag runs.
    virtual void hover(QPointF point) { Q_UNUSED(point) }
    // The look of the item at that index of timedItems(), with its times as shown.
    virtual BarLook barLook(int index, const TimedItem& shown, bool selected) const = 0;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Geometry.
    double xForTime(qint64 timelineMs) const;
    int laneOf(const QString& id) const;
    // The bar of the item at that index of timedItems(); the dragged item's
    // as the drag has moved it.
    QRectF itemRect(const TimedItem& item) const;
    QRectF hitRect(const TimedItem& item) const;
    DragMode edgeZone(const QRectF& bar, double x) const;
    // The item whose widened bar holds the point; -1 none.
    int itemIndexAt(QPointF point) const;
    TimedItem shownItem(const TimedItem& item) const;
    // Ends a running drag without a request.
    void dropDrag();

    VideoTimeline& m_timeline;

private:
    void relayout();
    void updateDrag(double x, bool noSnap);

    const bool m_zoomSections;
    QList<QStringList> m_lanes;
    QString m_selectedId;
    qint64 m_playheadMs = 0;

    DragMode m_dragMode = DragMode::None;
    double m_pressX = 0;
    qint64 m_dragMinMs = 0;
    qint64 m_dragMaxMs = 0;
    TimedItem m_dragOriginal;
    TimedItem m_dragCurrent;
};

} // namespace orvanthelix
