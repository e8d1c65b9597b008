#include "video/widgets/VideoAudioTrack.h"

#include "video/widgets/VideoTimelinePalette.h"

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

} // namespace orvanthelix
