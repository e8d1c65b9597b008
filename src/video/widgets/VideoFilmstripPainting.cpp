// How the filmstrip paints: ruler, clips with their pictures, cut handles,
// the selected segment and the playhead.

#include "video/widgets/VideoFilmstrip.h"

#include "app/Theme.h"
#include "video/model/VideoTimeline.h"
#include "video/widgets/LaneTimeAxis.h"
#include "video/widgets/VideoTimelinePalette.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

namespace {

// Paints the lane from back to front: background, ruler, items with their cut handles, selection
// outline and finally the playhead, which stays on top. paintEvent lays the kept segments end to
// end in segment mode; otherwise it takes the preview clips while there are some, else the track's
// own clips. Both kinds go through paintItem, which fills them with picture tiles. Positions along
// the lane come from the same time-to-x mapping, which keeps ticks, items and playhead aligned.
// Tiles have a fixed pixel width, so zooming changes how many fit, not their size.
constexpr int kTileWidth = 96;

// The picture whose time lies nearest, the later one on a tie.
const QImage& nearestThumbnail(const QMap<qint64, QImage>& thumbnails, qint64 sourceMs)
{
    // The map must not be empty, since std::prev would then step before its start; paintItem
    // checks this. The returned reference points into the map.
    auto later = thumbnails.lowerBound(sourceMs);
    if (later == thumbnails.cend())
        return std::prev(later).value();
    if (later == thumbnails.cbegin())
        return later.value();
    const auto earlier = std::prev(later);
    // With pictures at 1000 and 2000, a time of 1400 gives the first and 1500 the second.
    return later.key() - sourceMs <= sourceMs - earlier.key() ? later.value() : earlier.value();
}

} // namespace

void VideoFilmstrip::paintEvent(QPaintEvent* event)
{
    const detail::VideoTimelinePalette colours = detail::videoTimelinePalette(palette());
    const QRect area = event->rect();
    const int top = rulerHeight();
    QPainter painter(this);
    painter.fillRect(rect(), workspaceBackground(palette()));
    painter.setRenderHint(QPainter::Antialiasing);
    QFont labelFont = painter.font();
    // paintRuler and paintItem draw their text with this font as well.
    labelFont.setPixelSize(11);
    painter.setFont(labelFont);
    QRectF body = rect();
    // Moves the left corners, which have a radius of 5, out of the widget, so the lane's left edge
    // looks straight.
    if (property("videoTrackWithGutter").toBool())
        body.setLeft(-5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.base);
    painter.drawRoundedRect(body, 5, 5);

    if (m_showsRuler)
        paintRuler(painter, area, colours.text);

    const bool segmentMode = m_trackId.isEmpty();
    // A preview counts as content, so the hint disappears while a dragged clip is shown in an
    // empty lane.
    if (!segmentMode && m_previewClips.isEmpty() && m_clips.isEmpty()) {
        painter.setPen(colours.strongText);
        const QRectF hint(21, top, width() - 42, kBandHeight);
        painter.drawText(hint, Qt::AlignLeft | Qt::AlignVCenter, m_trackName);
        painter.drawText(hint, Qt::AlignCenter, tr("Klicken um Datei zuzufügen"));
    }

    // Starts far to the left so that the first handle is never taken for an overlap.
    double lastHandleLeft = -1e18;
    const auto paintHandle = [&](qint64 startMs) {
        // The start of the edit is not a cut and gets no handle.
        if (!m_showsCutHandles || startMs < 1)
            return;
        const double left = double(std::lround(xForTime(startMs))) - 8;
        // A handle that would overlap the previous one is left out.
        if (left <= lastHandleLeft + 15)
            return;
        // Stored before the exposure test, so a partial repaint leaves out the same handles as a
        // full one. After a handle at 100, the next one needs a left edge beyond 115. This relies
        // on items coming in time order.
        lastHandleLeft = left;
        const QRectF square(left, top + 57, 16, 16);
        if (!square.intersects(area))
            return;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.raised);
        painter.drawRoundedRect(square, 4, 4);
        m_splitIcon.paint(&painter, square.adjusted(2, 2, -2, -2).toAlignedRect(), Qt::AlignCenter, QIcon::Normal,
            QIcon::Off);
    };
    if (segmentMode) {
        const QList<VideoSegment>& segments = m_timeline.segments();
        qint64 start = 0;
        for (const VideoSegment& segment : segments) {
            // Segments hold source times, so their place in the edit is summed up: 0 to 4000 and
            // 10000 to 12000 are drawn at 0 to 4000 and 4000 to 6000.
            const qint64 end = start + segment.endMs - segment.startMs;
            paintHandle(start);
            paintItem(painter, area, start, end, segment.startMs, segment.endMs, nullptr);
            start = end;
        }
    } else {
        const QList<MediaClip>& shown = m_previewClips.isEmpty() ? m_clips : m_previewClips;
        for (const MediaClip& clip : shown) {
            paintHandle(clip.startMs);
            paintItem(painter, area, clip.startMs, clip.endMs(), clip.inMs, clip.outMs, &clip);
            // The marks are hidden while a trim is running.
            if (m_trimMode == 0 && m_markedClipIds.contains(clip.id)) {
                painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(innerRect(itemRect(clip.startMs, clip.endMs())).adjusted(1, 1, -1, -1), 4, 4);
            }
        }
    }

    const bool showsSelection = segmentMode || m_trimMode != 0;
    if (showsSelection && m_selectedSegment >= 0 && m_selectedSegment < m_timeline.segments().size()) {
        QRectF selected = segmentRect(m_selectedSegment);
        // Both edges are placed relative to the original start, and the other segments stay put
        // until the trim is applied. With an edit start of 2000 and a source start moved from 5000
        // to 5500, the left edge is drawn at 2500.
        if (m_trimMode != 0) {
            const qint64 editedStart = m_timeline.segmentStartMs(m_selectedSegment);
            selected.setLeft(xForTime(editedStart + m_trimCurrent.startMs - m_trimOriginal.startMs));
            selected.setRight(xForTime(editedStart + m_trimCurrent.endMs - m_trimOriginal.startMs));
        }
        const QRectF inner = innerRect(selected);
        // The pen takes at most half the width, so a segment 2 pixels wide gets a 1 pixel outline.
        // Insetting by half the pen keeps the stroke inside the item.
        const double penWidth = std::min(inner.width() / 2, 2.0);
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), penWidth));
        painter.setBrush(Qt::NoBrush);
        const double half = penWidth / 2;
        painter.drawRoundedRect(inner.adjusted(half, half, -half, -half), 5 - half, 5 - half);
    }

    const double playheadX = xForTime(m_playheadMs);
    painter.setPen(QPen(colours.accent, 2));
    // With a ruler the line starts at 30, beneath the handle drawn over it next; without one it
    // spans the whole height.
    painter.drawLine(QPointF(playheadX, m_showsRuler ? 30 : 0), QPointF(playheadX, height()));
    if (m_showsRuler) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.accent);
        painter.drawPolygon(QPolygonF{{playheadX - 6, 23}, {playheadX + 6, 23}, {playheadX + 6, 29},
            {playheadX, 35}, {playheadX - 6, 29}});
    }
}

QList<VideoFilmstrip::RulerTick> VideoFilmstrip::rulerTicks(int fromX, int toX) const
{
    const qint64 step = rulerStepMs();
    const bool withMilliseconds = step < 1000;
    const qint64 length = duration();
    QList<RulerTick> ticks;
    // The integer division rounds down to a multiple of the step: 12300 with a step of 5000 starts
    // at 10000. The 80 pixel margin on both sides keeps labels whose tick lies just outside the
    // area.
    for (qint64 t = timeAtX(fromX - 80) / step * step; t <= length && xForTime(t) <= toX + 80; t += step)
        ticks.append({t, videoTimeText(t, withMilliseconds)});
    return ticks;
}

// The area only limits which ticks are drawn; each label goes into the rectangle that
// rulerLabelRect gives.
void VideoFilmstrip::paintRuler(QPainter& painter, const QRect& area, const QColor& pen) const
{
    painter.setPen(pen);
    for (const RulerTick& tick : rulerTicks(area.left(), area.right())) {
        const double x = xForTime(tick.timeMs);
        painter.drawLine(QPointF(x, 26), QPointF(x, 33));
        painter.drawText(rulerLabelRect(tick.timeMs, tick.text), Qt::AlignCenter, tick.text);
    }
}

// startMs and endMs are timeline times, sourceInMs and sourceOutMs are times in the media. A null
// clip stands for a kept segment.
void VideoFilmstrip::paintItem(QPainter& painter, const QRect& area, qint64 startMs, qint64 endMs,
    qint64 sourceInMs, qint64 sourceOutMs, const MediaClip* clip) const
{
    const QRectF item = itemRect(startMs, endMs);
    const QRectF inner = innerRect(item);
    if (!inner.intersects(area))
        return;
    // Paired with restore() at the end, so the rounded clip path does not cut off later items; a
    // return in between would break that.
    painter.save();
    QPainterPath clipPath;
    clipPath.addRoundedRect(inner, 5, 5);
    painter.setClipPath(clipPath);
    painter.fillRect(inner, detail::videoTimelinePalette(palette()).raised);

    // Source clips on other tracks take the second branch and are labelled with the track's name.
    const bool showsRecording = !clip || (clip->isSourceClip() && m_trackId == kMainVideoTrackId);
    if (showsRecording) {
        if (!m_thumbnails.isEmpty()) {
            // Tiles are counted from the item's left edge, so they do not shift with the exposed
            // area. For an item at 100 and an area from 500, four tiles are skipped and drawing
            // starts at 484.
            const int first = std::max(int((area.left() - item.left()) / kTileWidth), 0);
            for (double left = item.left() + first * kTileWidth; left < item.right() && left < area.right() + 1;
                 left += kTileWidth) {
                // The last tile may reach past the item, so its centre is taken from the visible
                // part only.
                const double centre = (left + std::min(item.right(), left + kTileWidth)) / 2;
                qint64 sourceMs = timeAtX(centre) - startMs + sourceInMs;
                // The out point is exclusive, hence the 1 ms. The in point is applied last and
                // wins if the range is empty.
                sourceMs = std::max(std::min(sourceMs, sourceOutMs - 1), sourceInMs);
                painter.drawImage(QRectF(left, inner.top(), kTileWidth, inner.height()),
                    nearestThumbnail(m_thumbnails, sourceMs));
            }
        }
    } else {
        // An inserted file has one picture, repeated in each tile. Without it the label is still
        // drawn on the plain fill.
        const auto picture = m_clipThumbnails.constFind(clip->path);
        if (picture != m_clipThumbnails.cend()) {
            const int first = std::max(int((area.left() - item.left()) / kTileWidth), 0);
            for (double left = item.left() + first * kTileWidth; left < item.right() && left <= area.right();
                 left += kTileWidth)
                painter.drawImage(QRectF(left, item.top(), kTileWidth, kBandHeight), *picture);
        }
        QString label = m_trackName;
        if (!clip->isSourceClip())
            label = clip->displayName.isEmpty() ? QFileInfo(clip->path).fileName() : clip->displayName;
        painter.setPen(detail::videoTimelinePalette(palette()).text);
        painter.drawText(inner.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    painter.restore();
}

} // namespace orvanthelix
