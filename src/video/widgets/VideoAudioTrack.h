#pragma once

#include "video/widgets/MediaClipMovePreview.h"

#include <QString>
#include <QWidget>

namespace orvanthelix {

class VideoTimeline;

// One audio track of the editor's timeline with the waveform of its clips.
// Like every lane it only emits requests; the editor edits the model.
class VideoAudioTrack : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 60;

    explicit VideoAudioTrack(VideoTimeline* timeline, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The playhead in timeline time, kept within the edit (0 without a
    // timeline).
    void setPlayhead(qint64 timelineMs);
    qint64 playheadMs() const { return m_playheadMs; }

Q_SIGNALS:
    void clipPressed(QString id, Qt::KeyboardModifiers modifiers, qlonglong time);
    void clipMoveRequested(QString id, qlonglong delta);
    void clipMovePreviewChanged(orvanthelix::detail::MediaClipMovePreview preview);
    void importRequested(qlonglong time);
    void peaksReady();
    void analysisFailed(QString message);

private:
    VideoTimeline* m_timeline;
    qint64 m_playheadMs = 0;
};

} // namespace orvanthelix
