#pragma once

#include "video/model/MediaTrack.h"
#include "video/model/VideoSegment.h"
#include "video/widgets/MediaClipDrag.h"
#include "video/widgets/MediaClipMovePreview.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace orvanthelix {

class VideoTimeline;

// One video track of the editor's timeline: a time ruler with the playhead
// handle, the clip band and a row of cut handles. Without a track it shows
// the timeline's kept segments (segment mode). It never changes the model
// itself: it emits requests that the editor turns into timeline edits, and
// follows the timeline's changes.
class VideoFilmstrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRulerHeight = 36;
    static constexpr int kBandHeight = 54;
    // Height of the ruler, the clip band and the cut-handle row together.
    static constexpr int kFullHeight = kRulerHeight + kBandHeight + 22;

    VideoFilmstrip(VideoTimeline& timeline, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Shows the track (an empty id: the kept segments) with or without the
    // ruler and the cut-handle row; the height follows.
    void setTrack(const MediaTrack& track, bool showsRuler, bool showsCutHandles);
    const QString& trackId() const { return m_trackId; }
    bool showsRuler() const { return m_showsRuler; }
    bool showsCutHandles() const { return m_showsCutHandles; }

    // The kept segment whose bounds the editor's clip fields show; -1 none.
    int selectedSegment() const { return m_selectedSegment; }
    // Ignored outside -1..segment count - 1; else ends a trim, stores and
    // announces it; the second also asks the editor to select it.
    void setSelectedSegment(int index);
    void setSelectedSegmentAndNotify(int index);

    // The playhead in timeline time, kept within the edit; no signal.
    void setPlayhead(qint64 timelineMs);
    qint64 playheadMs() const { return m_playheadMs; }
    // Ends a drag of the playhead handle without announcing it.
    void cancelScrub();
    bool isScrubbing() const { return m_scrubbing; }

    // Pictures of the recording by source time, drawn in its clips.
    void setThumbnail(qint64 sourceMs, const QImage& image);
    void clearThumbnails();
    const QMap<qint64, QImage>& thumbnails() const { return m_thumbnails; }
    // Pictures of inserted files by path, and the clips marked for removal:
    // the editor assigns them and repaints.
    QHash<QString, QImage>& clipThumbnails() { return m_clipThumbnails; }
    QStringList& markedClipIds() { return m_markedClipIds; }

    // Shows another lane's clip drag; nothing when it is already shown.
    void setClipMovePreview(const detail::MediaClipMovePreview& preview);
    const QList<MediaClip>& previewClips() const { return m_previewClips; }
    // The clip drag that the editor's cut-marker row drives.
    bool beginClipDrag(const QString& clipId, double x);
    void updateClipDrag(double x, bool noSnap);
    // False when no drag was armed; else whether it had started.
    bool finishClipDrag(double x, bool noSnap);
    void resetClipDrag();
    // The clip that owns the cut exactly at that time, empty when none.
    QString clipIdAtCut(qint64 timelineMs) const;
    // The ruler's ticks with their labels between two x positions.
    struct RulerTick {
        qint64 timeMs = 0;
        QString text;
    };
    QList<RulerTick> rulerTicks(int fromX, int toX) const;
    // Where the ruler's first label begins; the editor aligns its track
    // boxes with it.
    int rulerLabelLeftInset() const;

Q_SIGNALS:
    void segmentSelectionRequested(int index);
    void mediaPressed(QString id, Qt::KeyboardModifiers modifiers, qlonglong position);
    void importRequested(qlonglong position);
    void seekRequested(qlonglong milliseconds);
    void scrubbingChanged(bool active);
    void selectedSegmentChanged(int index);
    // New bounds of a kept segment, in source time.
    void trimRequested(int index, qlonglong inMs, qlonglong outMs);
    void clipMoveRequested(QString id, qlonglong delta);
    void clipMovePreviewChanged(orvanthelix::detail::MediaClipMovePreview preview);
    void timelineZoomRequested(int steps, QPointF position);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Cut {
        qint64 timeMs = 0;
        int owner = -1; // index into the clips
    };

    // Geometry (VideoFilmstrip.cpp).
    int rulerHeight() const { return m_showsRuler ? kRulerHeight : 0; }
    qint64 duration() const;
    double xForTime(qint64 timelineMs) const;
    qint64 timeAtX(double x) const;
    qint64 rulerStepMs() const;
    QRectF rulerLabelRect(qint64 timeMs, const QString& text) const;
    bool isOnPlayheadHandle(QPointF point) const;
    bool isInClipBand(QPointF point) const;
    QRectF itemRect(qint64 startMs, qint64 endMs) const;
    QRectF innerRect(const QRectF& item) const;
    QRectF segmentRect(int index) const;
    int clipIndexAt(qint64 timelineMs) const;
    bool isMainVideoTrack() const;
    Cut nearestCut(double x, double tolerance) const;
    Cut cutAt(QPointF point) const;
    int trimEdgeAt(QPointF point) const;
    void publishClipMovePreview(const detail::MediaClipMovePreview& preview);
    void showClipMovePreview(const detail::MediaClipMovePreview& preview);
    void followTimeline();
    void endTrim();

    // Gestures (VideoFilmstripInput.cpp).
    void clickAt(QPointF point, Qt::KeyboardModifiers modifiers);
    void scrubTo(double x, bool noSnap);
    void updateTrim(double x, bool noSnap);
    void updateHoverCursor(QPointF point);
    bool showItemToolTip(const QPoint& position, const QPoint& globalPosition);

    // Painting (VideoFilmstripPainting.cpp).
    void paintRuler(QPainter& painter, const QRect& area, const QColor& pen) const;
    void paintItem(QPainter& painter, const QRect& area, qint64 startMs, qint64 endMs, qint64 sourceInMs,
        qint64 sourceOutMs, const MediaClip* clip) const;

    VideoTimeline& m_timeline;
    QIcon m_splitIcon;

    QString m_trackId; // empty: segment mode
    QString m_trackName;
    int m_trackKind = MediaTrackVideo;
    bool m_trackEnabled = true;
    QList<MediaClip> m_clips;
    QStringList m_markedClipIds;
    QHash<QString, QImage> m_clipThumbnails;
    QMap<qint64, QImage> m_thumbnails;
    bool m_showsRuler = true;
    bool m_showsCutHandles = true;

    qint64 m_playheadMs = 0;
    int m_selectedSegment = -1;

    int m_trimMode = 0; // -1 start edge, +1 end edge
    double m_trimPressX = 0;
    VideoSegment m_trimOriginal;
    VideoSegment m_trimCurrent;

    bool m_scrubbing = false;
    double m_scrubPressX = 0;
    qint64 m_scrubStartMs = 0;
    QList<qint64> m_scrubSnapTimes;

    MediaClipDrag m_clipDrag;
    QPointF m_clipPressPos;
    bool m_ownsDragCursor = false;
    detail::MediaClipMovePreview m_displayedPreview;
    QList<MediaClip> m_previewClips;

    double m_wheelRemainder = 0;
};

} // namespace orvanthelix
