// The filmstrip's state, geometry and the way it follows the model and ends
// its gestures.

#include "video/widgets/VideoFilmstrip.h"

#include "app/ActionIcon.h"
#include "video/model/VideoTimeline.h"
#include "video/widgets/LaneTimeAxis.h"
#include "video/widgets/VideoTimelinePalette.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPolygonF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

namespace {

// Keeps what one video lane shows, such as its clips, selection, playhead and running gesture, and
// converts between timeline time and pixels for it. The hit tests build on that conversion to tell
// which clip, cut or trim edge lies under a point. A clip drag runs through beginClipDrag,
// updateClipDrag and finishClipDrag; its preview is published by signal, and the move itself
// leaves only as a request. When the timeline reports a change, followTimeline ends the gestures
// and brings selection and playhead back into range.
constexpr int kHandleRowTop = 57; // below the clip band
constexpr int kHandleSize = 16;
constexpr double kCutBandTolerance = 4;
constexpr double kCutHandleTolerance = 8;
constexpr double kTrimEdgeReach = 8;

} // namespace

VideoFilmstrip::VideoFilmstrip(VideoTimeline& timeline, QWidget* parent)
    : QWidget(parent)
    , m_timeline(timeline)
{
    detail::registerMediaClipMovePreview();
    setObjectName(QStringLiteral("videoFilmstrip"));
    new detail::VideoTimelinePaletteWatcher(this);
    m_splitIcon = actionIcon(ActionIcon::SplitClip, QPalette::Text, this);
    setAccessibleName(tr("Video-Filmstreifen mit Schnittmarken"));
    // Delivers move events without a pressed button too, which hover feedback depends on.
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
    connect(&m_timeline, &VideoTimeline::changed, this, &VideoFilmstrip::followTimeline);
}

QSize VideoFilmstrip::sizeHint() const
{
    return {900, minimumHeight()};
}

void VideoFilmstrip::setTrack(const MediaTrack& track, bool showsRuler, bool showsCutHandles)
{
    m_trackId = track.id;
    m_trackName = track.name;
    m_trackKind = track.kind;
    m_trackEnabled = track.enabled;
    m_clips = track.clips;
    m_showsRuler = showsRuler;
    m_showsCutHandles = showsCutHandles;
    // A preview already on display is applied again to the new clips, otherwise the lane would
    // keep showing the old ones.
    m_previewClips = applyClipMovePreview(m_clips, m_displayedPreview);
    setAccessibleName(track.name);
    // The handles start 57 pixels below the ruler and are 16 high, so 19 leaves 3 pixels beneath
    // them.
    setFixedHeight(rulerHeight() + (m_showsCutHandles ? kHandleRowTop + 19 : kBandHeight));
    update();
}

// -1 means no selection, and an index out of range is ignored. A trim in progress belongs to the
// old selection and is dropped. The signal is sent even when the index stays the same.
void VideoFilmstrip::setSelectedSegment(int index)
{
    if (index < -1 || index >= m_timeline.segments().size())
        return;
    m_trimMode = 0;
    m_selectedSegment = index;
    update();
    Q_EMIT selectedSegmentChanged(index);
}

void VideoFilmstrip::setSelectedSegmentAndNotify(int index)
{
    // setSelectedSegment does not report whether it accepted the index, so the range is tested
    // here as well; otherwise a request could go out for a segment that does not exist.
    if (index < -1 || index >= m_timeline.segments().size())
        return;
    setSelectedSegment(index);
    Q_EMIT segmentSelectionRequested(index);
}

void VideoFilmstrip::setPlayhead(qint64 timelineMs)
{
    m_playheadMs = std::clamp<qint64>(timelineMs, 0, duration());
    update();
}

// Sends no signal; a caller whose listeners must know that scrubbing ended emits scrubbingChanged
// itself, as event does.
void VideoFilmstrip::cancelScrub()
{
    m_scrubbing = false;
    m_scrubSnapTimes.clear();
}

void VideoFilmstrip::setThumbnail(qint64 sourceMs, const QImage& image)
{
    m_thumbnails.insert(sourceMs, image);
    update();
}

void VideoFilmstrip::clearThumbnails()
{
    m_thumbnails.clear();
    m_wheelRemainder = 0;
    update();
}

// Takes a preview from outside and does not emit it again. If a preview this lane published is
// handed back to it, the comparison ends the round trip here.
void VideoFilmstrip::setClipMovePreview(const detail::MediaClipMovePreview& preview)
{
    if (preview == m_displayedPreview)
        return;
    showClipMovePreview(preview);
}

void VideoFilmstrip::showClipMovePreview(const detail::MediaClipMovePreview& preview)
{
    m_displayedPreview = preview;
    m_previewClips = applyClipMovePreview(m_clips, m_displayedPreview);
    update();
}

void VideoFilmstrip::publishClipMovePreview(const detail::MediaClipMovePreview& preview)
{
    // The lane updates its own picture first; the signal goes out even when nothing changed here.
    if (preview != m_displayedPreview)
        showClipMovePreview(preview);
    Q_EMIT clipMovePreviewChanged(preview);
}

bool VideoFilmstrip::beginClipDrag(const QString& clipId, double x)
{
    if (!isEnabled())
        return false;
    const auto clip = std::find_if(
        m_clips.cbegin(), m_clips.cend(), [&](const MediaClip& candidate) { return candidate.id == clipId; });
    return clip != m_clips.cend() && m_clipDrag.begin(m_timeline, *clip, x);
}

void VideoFilmstrip::updateClipDrag(double x, bool noSnap)
{
    if (m_clipDrag.update(m_timeline, width(), x, noSnap))
        publishClipMovePreview(m_clipDrag.preview);
    if (m_ownsDragCursor && m_clipDrag.started)
        setCursor(Qt::ClosedHandCursor);
}

bool VideoFilmstrip::finishClipDrag(double x, bool noSnap)
{
    if (!m_clipDrag.isArmed())
        return false;
    // Applies the release position first, so the requested move matches where the pointer was let
    // go.
    updateClipDrag(x, noSnap);
    // The values are copied because resetClipDrag replaces m_clipDrag. The reset comes before the
    // signal, so that a model change made in response finds no drag left to cancel. The return
    // value tells whether a drag had started, even if it ended with no shift.
    const QString id = m_clipDrag.clipId;
    const qint64 delta = m_clipDrag.preview.deltaMs;
    const bool started = m_clipDrag.started;
    resetClipDrag();
    if (delta != 0)
        Q_EMIT clipMoveRequested(id, delta);
    return started;
}

void VideoFilmstrip::resetClipDrag()
{
    if (!m_clipDrag.isArmed())
        return;
    // Disarmed before the empty preview is published, so a listener that leads back here returns
    // at the check above.
    m_clipDrag = MediaClipDrag();
    // Every lane drops the preview with this one.
    if (!m_displayedPreview.clipIds.isEmpty())
        publishClipMovePreview({});
    if (m_ownsDragCursor)
        setCursor(Qt::OpenHandCursor);
    m_ownsDragCursor = false;
}

QString VideoFilmstrip::clipIdAtCut(qint64 timelineMs) const
{
    // With tolerance 0 only a cut at exactly the same x counts. If several share it, the later one
    // offered wins.
    const Cut cut = nearestCut(xForTime(timelineMs), 0);
    return cut.owner >= 0 ? m_clips.at(cut.owner).id : QString();
}

void VideoFilmstrip::endTrim()
{
    if (m_trimMode == 0)
        return;
    m_trimMode = 0;
    update();
}

// The gestures hold positions from before the change, so they end without a request. With segment
// 4 selected and three segments left, the selection moves to 2; with none left it becomes -1.
void VideoFilmstrip::followTimeline()
{
    m_trimMode = 0;
    resetClipDrag();
    cancelScrub();
    const qsizetype segments = m_timeline.segments().size();
    m_selectedSegment = m_selectedSegment >= 0 && segments > 0
        ? std::min<int>(m_selectedSegment, int(segments) - 1)
        : -1;
    m_playheadMs = std::clamp<qint64>(m_playheadMs, 0, duration());
    update();
    Q_EMIT selectedSegmentChanged(m_selectedSegment);
}

bool VideoFilmstrip::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // When no item has a tip of its own, the event goes on to QWidget, which shows the general
        // one.
        if (showItemToolTip(help->pos(), help->globalPos()))
            return true;
    }
    const bool nowDisabled = type == QEvent::EnabledChange && !isEnabled();
    if (nowDisabled)
        m_wheelRemainder = 0;
    const bool ends = nowDisabled || type == QEvent::UngrabMouse || type == QEvent::Hide
        || type == QEvent::WindowDeactivate;
    // A resize ends trims and clip drags, whose pixel positions no longer fit, but lets scrubbing
    // go on.
    if (ends || type == QEvent::Resize) {
        endTrim();
        resetClipDrag();
    }
    if (ends && m_scrubbing) {
        cancelScrub();
        Q_EMIT scrubbingChanged(false);
    }
    return QWidget::event(event);
}

qint64 VideoFilmstrip::duration() const
{
    return m_timeline.editedDurationMs();
}

double VideoFilmstrip::xForTime(qint64 timelineMs) const
{
    return laneXForTime(timelineMs, width(), duration());
}

qint64 VideoFilmstrip::timeAtX(double x) const
{
    // Points in the margins beside the lane give 0 or the full duration.
    return std::clamp<qint64>(laneTimeForDistance(x - kLaneInset, width(), duration()), 0, duration());
}

qint64 VideoFilmstrip::rulerStepMs() const
{
    static constexpr qint64 kSteps[] = {100, 250, 500, 1000, 2000, 5000, 10000, 30000, 60000, 120000, 300000,
        600000, 1800000, 3600000};
    // The lower limits avoid a division by zero in a very narrow strip or an empty edit; a
    // duration of 0 ends up with the smallest step.
    const double msPerPixel = std::max(double(duration()) / std::max(width() - 2 * kLaneInset, 1), 0.001);
    for (const qint64 step : kSteps) {
        // Picks the smallest step at least 80 pixels wide. For 60000 ms on 900 pixels, 5000 ms
        // would take 75 pixels, so the step becomes 10000 ms with 150.
        if (double(step) / msPerPixel >= 80)
            return step;
    }
    return 3600000;
}

QRectF VideoFilmstrip::rulerLabelRect(qint64 timeMs, const QString& text) const
{
    QFont labelFont = font();
    labelFont.setPixelSize(11);
    const double labelWidth = QFontMetricsF(labelFont).horizontalAdvance(text) + 2;
    double left = xForTime(timeMs) - labelWidth / 2;
    // Labels near the ends are pushed inside instead of staying centred on their time; one wider
    // than the strip starts at 0.
    left = std::max(std::min(left, std::max(width() - labelWidth, 0.0)), 0.0);
    return {left, 7, labelWidth, 18};
}

int VideoFilmstrip::rulerLabelLeftInset() const
{
    return int(std::lround(rulerLabelRect(0, videoTimeText(0, rulerStepMs() < 1000)).left() + 1));
}

bool VideoFilmstrip::isOnPlayheadHandle(QPointF point) const
{
    if (!m_showsRuler)
        return false;
    const double x = xForTime(m_playheadMs);
    const QPolygonF handle{{x - 6, 23}, {x + 6, 23}, {x + 6, 29}, {x, 35}, {x - 6, 29}};
    return handle.containsPoint(point, Qt::OddEvenFill);
}

bool VideoFilmstrip::isInClipBand(QPointF point) const
{
    const int top = rulerHeight();
    return point.y() >= top && point.y() < top + kBandHeight && point.x() >= kLaneInset
        && point.x() <= width() - kLaneInset;
}

QRectF VideoFilmstrip::itemRect(qint64 startMs, qint64 endMs) const
{
    const double left = xForTime(startMs);
    return {left, double(rulerHeight()), xForTime(endMs) - left, double(kBandHeight)};
}

QRectF VideoFilmstrip::innerRect(const QRectF& item) const
{
    // Items under 8 pixels give up an eighth of their width per side instead of a full pixel, so a
    // 4 pixel item keeps 3 and never vanishes.
    const double gap = std::min(item.width() / 8, 1.0);
    return item.adjusted(gap, 0, -gap, 0);
}

// The index must be valid. A segment stores source times, so only its length is used here, and its
// place comes from segmentStartMs.
QRectF VideoFilmstrip::segmentRect(int index) const
{
    const VideoSegment& segment = m_timeline.segments().at(index);
    const qint64 start = m_timeline.segmentStartMs(index);
    return itemRect(start, start + segment.endMs - segment.startMs);
}

int VideoFilmstrip::clipIndexAt(qint64 timelineMs) const
{
    if (m_trackId.isEmpty())
        return m_timeline.segmentIndexAt(timelineMs);
    // Clip ends are exclusive, so a time at the end of the edit is moved back by 1 ms: at 5000 of
    // 5000 ms the clip ending there is still found. Gaps between clips give -1.
    const qint64 t = std::min(timelineMs, std::max<qint64>(duration() - 1, 0));
    for (qsizetype i = 0; i < m_clips.size(); ++i) {
        if (m_clips[i].startMs <= t && t < m_clips[i].endMs())
            return int(i);
    }
    return -1;
}

bool VideoFilmstrip::isMainVideoTrack() const
{
    return m_trackId.isEmpty() || m_trackId == kMainVideoTrackId;
}

VideoFilmstrip::Cut VideoFilmstrip::nearestCut(double x, double tolerance) const
{
    Cut best;
    double bestDistance = tolerance;
    // A later cut wins a tie.
    const auto offer = [&](qint64 time, int owner) {
        const double distance = std::abs(xForTime(time) - x);
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = {time, owner};
        }
    };
    // Touching clips share one cut, owned by the later clip; a gap has one at each side. Clips at
    // 0 to 2000 and 3000 to 5000 in an edit of 8000 ms offer 3000, 2000 and 5000. The cut at 2000
    // belongs to the first clip, or to the second if the first is a source clip. The clips must be
    // in timeline order.
    for (qsizetype i = 0; i < m_clips.size(); ++i) {
        const MediaClip& clip = m_clips[i];
        if (clip.startMs > 0)
            offer(clip.startMs, int(i));
        if (i > 0) {
            const MediaClip& previous = m_clips[i - 1];
            if (previous.endMs() < clip.startMs)
                offer(previous.endMs(), previous.isSourceClip() ? int(i) : int(i - 1));
        }
    }
    if (!m_clips.isEmpty() && m_clips.last().endMs() < duration())
        offer(m_clips.last().endMs(), int(m_clips.size() - 1));
    return best;
}

VideoFilmstrip::Cut VideoFilmstrip::cutAt(QPointF point) const
{
    const double y = point.y() - rulerHeight();
    // Stays negative outside the clip band and the handle row, where no cut can be hit.
    double tolerance = -1;
    if (y >= 0 && y < kBandHeight)
        tolerance = kCutBandTolerance;
    else if (m_showsCutHandles && y >= kHandleRowTop && y < kHandleRowTop + kHandleSize)
        tolerance = kCutHandleTolerance;
    if (tolerance < 0)
        return {};
    // If a cut and the start edge of the selected segment both lie at pixel 200, the band's
    // tolerance of 4 leaves the cut pixels 196 to 198; nearer or further right the trim edge wins.
    const Cut cut = nearestCut(point.x(), tolerance);
    const int edge = trimEdgeAt(point);
    // On a trim edge the cut needs the pointer beyond it on the outer side.
    if (cut.owner >= 0 && edge != 0 && (point.x() - xForTime(cut.timeMs)) * edge < 2)
        return {};
    return cut;
}

int VideoFilmstrip::trimEdgeAt(QPointF point) const
{
    // The range check also protects segmentRect, which reads the segment without testing the
    // index.
    if (m_selectedSegment < 0 || m_selectedSegment >= m_timeline.segments().size() || !isMainVideoTrack())
        return 0;
    const int top = rulerHeight();
    if (point.y() < top || point.y() > top + kBandHeight)
        return 0;
    const QRectF rect = segmentRect(m_selectedSegment);
    const double toStart = std::abs(point.x() - rect.left());
    const double toEnd = std::abs(point.x() - rect.right());
    // In a narrow segment both edges can be in reach; the nearer one wins, and the start wins a
    // tie. In a segment 6 pixels wide, a point 2 pixels in gives the start, one 4 pixels in the
    // end. The reach extends outside the segment as well.
    if (toStart <= kTrimEdgeReach && toStart <= toEnd)
        return -1;
    if (toEnd <= kTrimEdgeReach)
        return 1;
    return 0;
}

} // namespace orvanthelix
