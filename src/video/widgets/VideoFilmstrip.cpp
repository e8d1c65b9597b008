#include "video/widgets/VideoFilmstrip.h"

#include "video/model/VideoTimeline.h"
#include "video/widgets/VideoTimelinePalette.h"

#include <QStringList>

#include <algorithm>

namespace orvanthelix {

VideoFilmstrip::VideoFilmstrip(VideoTimeline& timeline, QWidget* parent)
    : QWidget(parent)
    , m_timeline(timeline)
{
    detail::registerMediaClipMovePreview();
    setObjectName(QStringLiteral("videoFilmstrip"));
    new detail::VideoTimelinePaletteWatcher(this);
    setAccessibleName(tr("Video-Filmstreifen mit Schnittmarken"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kFullHeight);
    setToolTip(QStringList{
        tr("In die Zeitskala klicken oder den Abspielkopf am Anfasser ziehen."),
        tr("Clip oder Schnitt ziehen, um den Abschnitt zu verschieben."),
        tr("Markierte Clipränder ziehen: kürzen. S: teilen. Entf: Clip entfernen."),
        tr("Alt: ohne Einrasten ziehen."),
        tr("Mausrad: Spur-Zoom ändern."),
    }.join(QLatin1Char('\n')));
}

QSize VideoFilmstrip::sizeHint() const
{
    return {900, minimumHeight()};
}

void VideoFilmstrip::setSelectedSegment(int index)
{
    if (index < -1 || index >= m_timeline.segments().size())
        return;
    m_selectedSegment = index;
    update();
    Q_EMIT selectedSegmentChanged(index);
}

void VideoFilmstrip::setPlayhead(qint64 timelineMs)
{
    m_playheadMs = std::clamp<qint64>(timelineMs, 0, m_timeline.editedDurationMs());
    update();
}

void VideoFilmstrip::cancelScrub()
{
    m_scrubbing = false;
}

} // namespace orvanthelix
