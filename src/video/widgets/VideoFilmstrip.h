#pragma once

#include "video/widgets/MediaClipMovePreview.h"

#include <QPointF>
#include <QString>
#include <QWidget>

namespace orvanthelix {

class VideoTimeline;

// One video track of the editor's timeline: a time ruler with the playhead
// handle, the clip band and a row of cut handles. It never changes the model
// itself: it emits requests that the editor turns into timeline edits.
class VideoFilmstrip : public QWidget {
    Q_OBJECT

public:
    // Height of the ruler, the clip band and the cut-handle row together.
    static constexpr int kFullHeight = 112;

    VideoFilmstrip(VideoTimeline& timeline, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The kept segment whose bounds the editor's clip fields show; -1 none.
    int selectedSegment() const { return m_selectedSegment; }
    // Ignored outside -1..segment count - 1; else stores and announces it.
    void setSelectedSegment(int index);

    // The playhead in timeline time, kept within the edit; no signal.
    void setPlayhead(qint64 timelineMs);
    qint64 playheadMs() const { return m_playheadMs; }
    // Ends a drag of the playhead handle without announcing it.
    void cancelScrub();
    bool isScrubbing() const { return m_scrubbing; }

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

private:
    VideoTimeline& m_timeline;
    int m_selectedSegment = -1;
    qint64 m_playheadMs = 0;
    bool m_scrubbing = false;
};

} // namespace orvanthelix
