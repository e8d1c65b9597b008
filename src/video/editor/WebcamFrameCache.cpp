/*
 * Holds a few webcam frames in order of start time and looks up the one matching a moment of the
 * main video. Both sides are rounded to frame numbers at the main frame rate, so small timestamp
 * differences do not cause misses. Pictures are converted lazily, and a changed frame loses its
 * old picture.
 */
#include "video/editor/WebcamFrameCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvanthelix {
namespace {

constexpr qint64 kWebcamCacheBytes = 33'554'432;
constexpr int kMaxWebcamFrames = 4;
constexpr qint64 kMinDriftToleranceMs = 80;

qint64 nearest(double value)
{
    return qint64(std::llround(value));
}

} // namespace

int webcamCacheLimit(QSize webcamSize)
{
    // At least 1, so an empty size cannot divide by zero. A 2560x1440 frame takes 14,745,600
    // bytes, which gives a limit of 2.
    const qint64 frameBytes = std::max<qint64>(qint64(webcamSize.width()) * webcamSize.height() * 4, 1);
    return int(std::clamp<qint64>(kWebcamCacheBytes / frameBytes, 1, kMaxWebcamFrames));
}

qint64 webcamDriftToleranceMs(double webcamFps)
{
    // At 15 fps this gives 133 ms; at 30 fps two frames are 67 ms, so the minimum of 80 applies.
    return std::max(kMinDriftToleranceMs, nearest(2000.0 / webcamFps));
}

bool hasWebcamFrameSize(QSize frameSize, QVideoFrame::RotationAngle rotation, QSize webcamSize)
{
    const bool turned = rotation == QVideoFrame::Rotation90 || rotation == QVideoFrame::Rotation270;
    return (turned ? frameSize.transposed() : frameSize) == webcamSize;
}

void WebcamFrameCache::insert(WebcamFrameEntry entry, int limit, qint64 displayedUs, bool playing)
{
    const auto same = std::find_if(m_entries.begin(), m_entries.end(),
        [&](const WebcamFrameEntry& held) { return held.startUs == entry.startUs; });
    if (same != m_entries.end()) {
        // The same frame keeps its converted picture; a different one must not inherit any.
        if (same->frame != entry.frame) {
            entry.image = QImage();
            *same = std::move(entry);
        }
        return;
    }
    m_entries.append(std::move(entry));
    std::stable_sort(m_entries.begin(), m_entries.end(),
        [](const WebcamFrameEntry& a, const WebcamFrameEntry& b) { return a.startUs < b.startUs; });
    while (m_entries.size() > std::max(limit, 1)) {
        // While paused, with 100 on display and ends at 0 and 150, the first entry goes. On a tie
        // the last one goes.
        const bool lastIsNearer = std::abs(m_entries.constLast().startUs - displayedUs)
            < std::abs(m_entries.constFirst().startUs - displayedUs);
        if (playing || lastIsNearer)
            m_entries.removeFirst();
        else
            m_entries.removeLast();
    }
}

const WebcamFrameEntry* WebcamFrameCache::find(qint64 sourceMs, const WebcamFrameGrid& grid) const
{
    const double rate = grid.fps;
    const qint64 last = nearest(double(grid.durationMs) * rate / 1000.0) - 1;
    const qint64 webcamFrames = nearest(double(grid.webcamDurationMs) * rate / 1000.0);
    const qint64 wanted = std::min(nearest(double(sourceMs) * rate / 1000.0), std::max<qint64>(last, 0));
    for (auto entry = m_entries.crbegin(); entry != m_entries.crend(); ++entry) {
        const qint64 first = nearest(double(entry->startUs) * rate / 1e6);
        const qint64 end = nearest(double(entry->endUs) * rate / 1e6);
        // At 30 fps, a 1000 ms video ends with frame 29. A 967 ms webcam stream has 29 frames, so
        // its last entry ends at 29 and serves that frame too.
        if ((first <= wanted && wanted < end) || (last == webcamFrames && webcamFrames == wanted && wanted == end))
            return &*entry;
    }
    return nullptr;
}

QImage WebcamFrameCache::pictureAt(qint64 sourceMs, const WebcamFrameGrid& grid)
{
    const WebcamFrameEntry* found = find(sourceMs, grid);
    if (!found)
        return QImage();
    // Taken as an index because the non-const access may detach the list and leave the found
    // pointer behind.
    WebcamFrameEntry& entry = m_entries[found - m_entries.constData()];
    if (entry.image.isNull())
        entry.image = entry.frame.toImage();
    return entry.image;
}

} // namespace orvanthelix
