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
    hide();
}

QSize VideoAudioTrack::sizeHint() const
{
    return {900, kHeight};
}

void VideoAudioTrack::setPlayhead(qint64 timelineMs)
{
    m_playheadMs = m_timeline ? std::clamp<qint64>(timelineMs, 0, m_timeline->editedDurationMs()) : 0;
    update();
}

} // namespace orvanthelix
