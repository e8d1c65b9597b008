#pragma once

#include "scroll/ScrollStitchState.h"
#include "scroll/ScrollStitchStep.h"

#include <QImage>
#include <QList>
#include <QtGlobal>

namespace orvanthelix {

// One accepted full frame of a session and where it goes in the output.
struct StitchFrame {
    QImage image;   // the full frame, unchanged
    int y = 0;      // its output row
    int top = 0;    // first row of its own contribution: top inset + fixed top rows
    int bottom = 0; // fixed rows at its bottom: bottom inset + fixed bottom rows
    int seam = -1;  // row from which it is used when frames are joined at seams; -1 = none

    bool operator==(const StitchFrame&) const = default;
};

// Turns a series of full frames of a scrolling area into one tall picture:
// the engine measures on a narrow probe strip of each frame, the full frames
// are kept with their output rows, and the output is composed from them, so
// fixed bars at the window's edges stay out of the measurement while every
// column reaches the output. A value type: callers copy it to try a frame and
// keep the copy only when the attempt succeeds. Runs on the caller's thread.
class ScrollStitchSession {
public:
    static constexpr int kMaxFrames = 100;
    static constexpr qint64 kMaxFrameBytes = 201'326'592; // 192 MiB of full frames
    static constexpr int kMinFrameSide = 128;

    // Starts afresh with firstFrame; finalFrame (of the same size) is what
    // finish adds last. The insets are the rows cut from the top and the
    // bottom of each frame for the probe strip. False (and an empty session)
    // for frames under 128 × 128 or over 64,000,000 pixels, negative insets
    // or insets over half the height.
    bool begin(const QImage& firstFrame, const QImage& finalFrame, int topInset, int bottomInset);

    // Joins the next frame; on failure the session stays as it was.
    ScrollStitchStep add(const QImage& frame, int measuredStep, int tolerance, bool allowUniformSeam);

    // The composition with finalFrame added, on a copy: the session is not changed.
    ScrollStitchStep finish(int measuredStep, int tolerance) const;

    // The composition of the frames as they are.
    ScrollStitchStep compose() const;

    int frameCount() const { return int(m_frames.size()); }
    const QList<StitchFrame>& frames() const { return m_frames; }
    const ScrollStitchState& engine() const { return m_engine; }
    qint64 frameBytes() const { return m_frameBytes; }
    int offset() const { return m_offset; }

    bool operator==(const ScrollStitchSession&) const = default;

private:
    bool seamMode() const;
    int findSeam(const QImage& frame, int step, int after) const;

    ScrollStitchState m_engine; // over the probe strips
    QList<StitchFrame> m_frames;
    QImage m_finalFrame;
    qint64 m_frameBytes = 0; // held by the frames and the final frame
    int m_offset = 0;        // output row of the newest frame
    int m_topInset = 0;
    int m_bottomInset = 0;
};

} // namespace orvanthelix
