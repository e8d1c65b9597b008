#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <utility>

namespace orvanthelix {

class VideoFilmstrip;
class VideoTimeline;

// The row of cut markers below the media tracks: one square per cut of any
// shown track, from which the clip that owns the cut is dragged along the
// timeline. The drag itself is the owning filmstrip's; the row only finds
// the clip and hands the pointer on (every row shares the same width and
// insets, so x needs no mapping).
class CutMarkers : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 18;

    struct Marker {
        qint64 timeMs = 0;
        QRect square;
    };

    CutMarkers(const VideoTimeline& timeline, QWidget* parent);

    // The cut times (ascending, unique) and the shown video rows in order. A
    // change of either ends a drag started here.
    void setCuts(const QList<qint64>& times, const QList<QPointer<VideoFilmstrip>>& filmstrips);
    const QList<qint64>& cuts() const { return m_cuts; }
    // The cuts while a clip move is previewed; inactive shows the cuts again.
    void setPreviewCuts(const QList<qint64>& times, bool active);
    bool hasPreview() const { return m_hasPreview; }
    const QList<qint64>& previewCuts() const { return m_previewCuts; }

    // The marker squares of the times; a marker that would overlap the one
    // kept before it is dropped.
    QList<Marker> markerRects(const QList<qint64>& times) const;
    // The filmstrip and clip whose cut lies under the point; (null, empty)
    // when none.
    std::pair<VideoFilmstrip*, QString> hitTest(QPoint point) const;
    // Ends a drag started here without an edit.
    void cancelDrag();
    bool isDragging() const { return !m_dragTarget.isNull(); }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const VideoTimeline& m_timeline;
    QList<qint64> m_cuts;
    QList<qint64> m_previewCuts;
    bool m_hasPreview = false;
    QList<QPointer<VideoFilmstrip>> m_filmstrips;
    QPointer<VideoFilmstrip> m_dragTarget;
    QIcon m_markerIcon;
};

} // namespace orvanthelix
