#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QVideoFrame>

namespace orvanthelix {

// One decoded frame of the webcam stream and the source times it covers
// (µs, normalised like the main frames). image is its converted picture,
// null until someone needs it.
struct WebcamFrameEntry {
    QVideoFrame frame;
    qint64 startUs = 0;
    qint64 endUs = 0;
    QImage image;
};

// How many webcam frames the editor keeps: a 32 MiB budget of 4-byte
// pixels, one to four frames.
int webcamCacheLimit(QSize webcamSize);

// How far the playing webcam player may drift from the main one before it is
// moved: two webcam frames, at least 80 ms.
qint64 webcamDriftToleranceMs(double webcamFps);

// Whether a decoded frame has the webcam's size; a frame turned by 90 or 270
// degrees counts with its sides swapped.
bool hasWebcamFrameSize(QSize frameSize, QVideoFrame::RotationAngle rotation, QSize webcamSize);

// The facts a frame lookup compares on: the main picture's frame rate, the
// length of the file the player plays and of its webcam stream.
struct WebcamFrameGrid {
    double fps = 30;
    qint64 durationMs = 0;
    qint64 webcamDurationMs = 0;
};

// The last few webcam frames, sorted by start, so that the preview finds the
// webcam frame that belongs to the main frame on display.
class WebcamFrameCache {
public:
    // Keeps the entry (a frame of the same start replaces the one there, unless
    // it is that frame) and trims the cache to limit entries: while playing the
    // oldest frames go, while paused the ones farthest from displayedUs.
    void insert(WebcamFrameEntry entry, int limit, qint64 displayedUs, bool playing);
    // The entry that shows source time sourceMs, newest first, or null. Times
    // are compared as frame numbers on the main picture's grid; a webcam
    // stream one frame shorter than the video serves the video's last frame
    // with its own last one.
    const WebcamFrameEntry* find(qint64 sourceMs, const WebcamFrameGrid& grid) const;
    // The picture of that entry, converted on first use and kept with it;
    // null when no entry shows the time.
    QImage pictureAt(qint64 sourceMs, const WebcamFrameGrid& grid);

    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<WebcamFrameEntry>& entries() const { return m_entries; }

private:
    QList<WebcamFrameEntry> m_entries;
};

} // namespace orvanthelix
