#include "video/widgets/VideoAudioTrack.h"

#include "video/model/VideoTimeline.h"
#include "video/widgets/VideoTimelinePalette.h"

#include <algorithm>

namespace orvanthelix {

VideoAudioTrack::VideoAudioTrack(VideoTimeline* timeline, QWidget* parent)
    : QWidget(parent)
    , m_timeline(timeline)
{
    detail::registerMediaClipMovePreview();
    setObjectName(QStringLiteral("videoAudioTrack"));
    setAccessibleName(tr("Audiospur"));
    setFixedHeight(kHeight);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    new detail::VideoTimelinePaletteWatcher(this);
    m_idleTimer.setObjectName(QStringLiteral("audioPeakIdleTimer"));
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(30000);
    m_deadlineTimer.setObjectName(QStringLiteral("audioPeakDeadlineTimer"));
    m_deadlineTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this,
        [this] { failPeakAnalysis(tr("Die Audioanalyse antwortet nicht mehr.")); });
    connect(&m_deadlineTimer, &QTimer::timeout, this,
        [this] { failPeakAnalysis(tr("Die Audioanalyse hat zu lange gedauert.")); });
    hide();
}

VideoAudioTrack::~VideoAudioTrack()
{
    stopPeakAnalysis();
}

QSize VideoAudioTrack::sizeHint() const
{
    return {900, kHeight};
}

void VideoAudioTrack::setTrack(const MediaTrack& track, const QString& sourcePath, qint64 sourceDurationMs)
{
    m_trackId = track.id;
    m_trackName = track.name;
    m_trackKind = track.kind;
    m_trackEnabled = track.enabled;
    m_clips = track.clips;
    setUpPeakDecoders(sourcePath, sourceDurationMs);
    setAccessibleName(m_trackName);
    update();
}

void VideoAudioTrack::setPlayhead(qint64 timelineMs)
{
    m_playheadMs = m_timeline ? std::clamp<qint64>(timelineMs, 0, m_timeline->editedDurationMs()) : 0;
    update();
}

} // namespace orvanthelix
