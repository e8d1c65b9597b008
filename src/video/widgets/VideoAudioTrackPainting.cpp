// The audio lane's picture: the rounded strip, the track's name, an outline
// per clip, the waveform of the heard sound and the playhead.

#include "video/widgets/VideoAudioTrack.h"

#include "app/Theme.h"
#include "video/model/VideoTimeline.h"
#include "video/widgets/VideoTimelinePalette.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

// Computes the loudness of the lane over a span of timeline time and paints the lane with it.
// levelAt turns timeline time into source time, through the kept segments when the lane has no
// track id and otherwise through the clips, and takes the peaks from the lane or decoder that
// analysed the source. paintEvent asks it once per pixel column, so what is drawn includes gain
// and edge fades. While a clip drag touches the lane, the preview clips take the place of the real
// ones in both. Clips that run on without a break in timeline and source are joined without a fade
// between them.
bool continues(const MediaClip& earlier, const MediaClip& later)
{
    return earlier.path == later.path && earlier.stream == later.stream && earlier.endMs() == later.startMs
        && earlier.outMs == later.inMs;
}

} // namespace

float VideoAudioTrack::levelAt(qint64 fromMs, qint64 toMs, bool usePreview) const
{
    if (!m_timeline)
        return 0;
    float level = 0;
    // Segments hold source times and lie end to end on the timeline, so segmentStart adds up their
    // lengths. With segments 0 to 1000 and 3000 to 5000, timeline time 1500 to 1600 falls into the
    // second one, which starts at 1000, and reads source time 3500 to 3600.
    if (m_trackId.isEmpty()) {
        // The recording's sound through the kept segments, at its own level.
        qint64 segmentStart = 0;
        for (const VideoSegment& segment : m_timeline->segments()) {
            const qint64 segmentEnd = segmentStart + segment.endMs - segment.startMs;
            const qint64 from = std::max(fromMs, segmentStart);
            const qint64 to = std::min(toMs, segmentEnd);
            if (from < to) {
                level = std::max(level,
                    peakMaximum(segment.startMs + from - segmentStart, segment.startMs + to - segmentStart));
            }
            if (segmentEnd >= toMs)
                break;
            segmentStart = segmentEnd;
        }
        return level;
    }

    // Clips and decoders must come from the same pair of lists, because a decoder is found by the
    // position of its clip.
    const bool preview = usePreview && !m_previewClips.isEmpty();
    const QList<MediaClip>& clips = preview ? m_previewClips : m_clips;
    const QList<VideoAudioTrack*>& decoders = preview ? m_previewDecoders : m_clipDecoders;
    // Finds the first clip that ends after fromMs; one that ends exactly there is not heard. The
    // binary search needs the clips ordered by their end.
    auto it = std::upper_bound(
        clips.begin(), clips.end(), fromMs, [](qint64 time, const MediaClip& clip) { return time < clip.endMs(); });
    for (; it != clips.end() && it->startMs < toMs; ++it) {
        const qsizetype index = it - clips.begin();
        const VideoAudioTrack* decoder = decoders.value(index);
        if (!decoder)
            continue;
        const MediaClip& clip = *it;
        const double length = double(clip.outMs - clip.inMs);
        // Each fade lasts 10 ms, or half the clip when it is shorter than 20 ms, so the two never
        // overlap. A clip of 12 ms rises for 6 ms and falls for 6 ms.
        const double fade = std::min(0.5 * length, 10.0);
        const qint64 localStart = std::max(fromMs, clip.startMs) - clip.startMs;
        const qint64 localEnd = std::min(clip.endMs(), toMs) - clip.startMs;
        // A clip that continues its neighbour seamlessly does not dip there.
        const bool joinsNext = index + 1 < clips.size() && continues(clip, clips.at(index + 1));
        // After a seamless join the gain moves from the previous clip's value instead of from 0.
        // From gain 0.5 to gain 1.0 it stands at 0.75 after 5 of the 10 ms.
        const double previousGain = index > 0 && continues(clips.at(index - 1), clip) ? clips.at(index - 1).gain : 0;
        const auto envelope = [&](double x) {
            const double rise = previousGain + (clip.gain - previousGain) * std::clamp(x / fade, 0.0, 1.0);
            return rise * (joinsNext ? 1.0 : std::clamp((length - x) / fade, 0.0, 1.0));
        };
        // The envelope is made of straight pieces, so its maximum over the span lies at one of the
        // ends or where the first fade is complete. A lone clip asked about in full has 0 at both
        // ends and is only heard because of the check at the fade point below.
        double gain = std::max(envelope(double(localEnd)), envelope(double(localStart)));
        if (double(localStart) <= fade && fade <= double(localEnd))
            gain = std::max(gain, clip.gain);
        const float peak = decoder->peakMaximum(clip.inMs + localStart, clip.inMs + localEnd);
        level = std::max(level, float(std::min(double(peak) * gain, 1.0)));
    }
    return std::max(level, 0.0f);
}

void VideoAudioTrack::paintEvent(QPaintEvent* event)
{
    const detail::VideoTimelinePalette colours = detail::videoTimelinePalette(palette());
    const int w = width();
    const int h = height();
    const int middle = h / 2;
    QPainter painter(this);
    painter.fillRect(rect(), workspaceBackground(palette()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.base);
    // Beside the gutter the body meets its tab without rounded left corners.
    painter.drawRoundedRect(property("videoTrackWithGutter").toBool() ? rect().adjusted(-5, 0, 0, 0) : rect(), 5, 5);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(colours.sunken);
    // The right end never falls left of 16, so a lane narrower than 32 pixels does not get a line
    // drawn backwards.
    painter.drawLine(16, middle, std::max(w - 16, 16), middle);

    const QList<MediaClip>& shown = m_previewClips.isEmpty() ? m_clips : m_previewClips;
    if (!m_trackId.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(detail::blendColor(colours.base, colours.strongText, 0.55));
        painter.drawText(rect().adjusted(21, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, m_trackName);
        if (m_clips.isEmpty())
            painter.drawText(rect(), Qt::AlignCenter, tr("Klicken um Datei zuzufügen"));
        painter.setBrush(Qt::NoBrush);
        for (const MediaClip& clip : shown) {
            // One pixel is taken off at each side so that the outlines of touching clips do not
            // coincide; the width below stays at least 1 for very short clips.
            const double left = xForTime(clip.startMs) + 1;
            const double right = xForTime(clip.endMs()) - 1;
            const bool selected = m_selectedClipIds.contains(clip.id);
            QPen pen(selected ? palette().color(QPalette::Highlight) : colours.raised, selected ? 2 : 1, Qt::SolidLine,
                Qt::SquareCap, Qt::BevelJoin);
            painter.setPen(pen);
            painter.drawRoundedRect(QRectF(left, 1, std::max(right - left, 1.0), h - 2), 4, 4);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    const qint64 length = duration();
    if ((!m_peaks.isEmpty() || !m_peakDecoders.isEmpty()) && m_timeline && length > 0) {
        const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
        painter.setPen(isEnabled() ? highlight : detail::blendColor(colours.base, highlight, 0.65));
        // Only the columns of the area to repaint are measured, with one more on each side, and
        // never outside the 16 pixel margins.
        const int first = std::max(event->rect().left() - 1, 16);
        const int last = std::min(event->rect().right() + 1, w - 17);
        // The columns at a clip's edges stay empty, so that clips read apart.
        QList<int> skipped;
        for (const MediaClip& clip : shown) {
            for (const double edge : {xForTime(clip.startMs), xForTime(clip.endMs())}) {
                if (edge < first - 2 || edge > last + 2)
                    continue;
                // Skips the columns less than 2 pixels from the edge. An edge at 100 clears 99 to
                // 101, one at 100.5 clears 99 to 102.
                for (int j = int(std::floor(edge)) - 1; j <= int(std::ceil(edge)) + 1; ++j) {
                    if (std::abs(edge - j) < 2)
                        skipped.append(j);
                }
            }
        }
        const int reach = std::max(middle - 3, 0);
        for (int i = first; i <= last; ++i) {
            if (skipped.contains(i))
                continue;
            const qint64 from = timeAtX(i);
            // A column covers the time up to the next column but at least 1 ms, since neighbouring
            // columns can share the same millisecond at high zoom. The square root lifts quiet
            // sound: level 0.25 becomes 0.5, which with a reach of 27 draws 14 pixels up and down.
            const double amplitude = std::sqrt(double(levelAt(from, std::max(from + 1, timeAtX(i + 1)), true)));
            if (amplitude <= 0)
                continue;
            const int half = int(std::lround(reach * amplitude));
            painter.drawLine(i, middle - half, i, middle + half);
        }
    }

    if (m_timeline && length > 0) {
        painter.setPen(QPen(colours.accent, 1));
        // In a lane 932 pixels wide, a playhead at 4500 of 9000 ms stands at 16 + 900 * 0.5 = 466.
        const double x = 16 + double(std::max(w - 32, 1)) * double(m_playheadMs) / double(length);
        painter.drawLine(QPointF(x, 0), QPointF(x, h));
    }
}

} // namespace orvanthelix
