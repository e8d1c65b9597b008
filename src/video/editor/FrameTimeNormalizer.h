#pragma once

#include <QtGlobal>

namespace orvanthelix {

// Makes the frame times of one player comparable with the positions it is
// asked for. GStreamer stamps every frame of an MP4 with reordered frames
// (B-frames: the program's own exports and most files from elsewhere) late
// by the decoder's delay, 66.7 ms at 30 fps: a paused seek to 1501 ms shows
// the frame that covers 1501 ms but says it starts at 1567.666 ms. The delay
// shows in the first frame that a paused player delivers after loading: it
// starts that much after the position the player stands at. A delay of up to
// 250 ms is taken as the offset of that player and source and subtracted
// from every later frame time; anything else (a file without reordering, a
// frame of a later request) leaves the times as they are.
//
// One per player; begin() for every new source, expectFirstFrame() once the
// paused player has loaded it.
class FrameTimeNormalizer {
public:
    static constexpr qint64 kMaxOffsetUs = 250'000;

    // A new source: nothing is known of it until its first frame.
    void begin();
    // The player has loaded its source and stands paused at positionMs: the
    // next frame it delivers tells the offset.
    void expectFirstFrame(qint64 positionMs);
    // The player has loaded its source while playing: no frame can tell the
    // offset, so its times stay as they are.
    void settleWithoutMeasuring();
    // Every frame start the player delivers, before it is normalised: the
    // first after expectFirstFrame sets the offset. True when this frame did.
    bool observe(qint64 startUs);

    // Whether the player's first frame after loading has come (or will not
    // be waited for): until then a seek of the paused player is lost.
    bool isSettled() const { return m_state == State::Settled; }
    bool awaitsFirstFrame() const { return m_state == State::Awaiting; }

    // A frame time without the offset; a negative time (none) stays as it is.
    qint64 normalize(qint64 us) const;
    qint64 offsetUs() const { return m_enabled ? m_offsetUs : 0; }

    // Off: the offset is still measured, never applied (tests see what the
    // raw times of a decoder with delay do).
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    enum class State { Unloaded, Awaiting, Settled };

    State m_state = State::Unloaded;
    qint64 m_askedUs = 0;
    qint64 m_offsetUs = 0;
    bool m_enabled = true;
};

} // namespace orvanthelix
