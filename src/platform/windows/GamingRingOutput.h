#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace orvanthelix::windows {

// What the ring's showinfo filters reported of each stream: wall-clock
// microseconds of the first and newest frames (0: none yet) and the session
// milliseconds at which each stream last delivered one.
struct RingStreamTimes {
    qint64 firstVideoUs = 0; // the screen or window picture ("showinfo@cursor")
    qint64 lastVideoUs = 0;
    qint64 firstCameraUs = 0; // "showinfo@camera"
    qint64 lastCameraUs = 0;
    qint64 firstMicrophoneUs = 0; // "ashowinfo@microphone"
    qint64 lastVideoAtMs = 0;
    qint64 lastCameraAtMs = 0;
    qint64 lastMicrophoneAtMs = 0;
    bool videoTimeBaseConfirmed = false; // the stream's time base is 1/1000000
    bool cameraTimeBaseConfirmed = false;
};

enum class RingOutputError {
    None,
    TimeBaseUnconfirmed, // a picture or camera time stamp before its time base was confirmed
    SourceTimeAmbiguous, // a time stamp over 10 s before the session start or over 2 s ahead
    InvalidMetadata,     // an unfinished line over kMaxLineBytes
};

// Reads what the ring prints while it records: the frame lines of its
// showinfo filters on standard error, which carry each frame's wall-clock
// time, and its progress on standard output, which tells when frames flow.
// Chunks may end anywhere; an unfinished line waits for its end.
class RingOutputReader {
public:
    static constexpr qsizetype kTailBytes = 16384;
    static constexpr qsizetype kMaxLineBytes = 262144;
    static constexpr qsizetype kProgressBytes = 8192;
    static constexpr qint64 kPastToleranceUs = 10000000;
    static constexpr qint64 kFutureToleranceUs = 2000000;

    void clear();

    // One chunk of standard error; nowUs is the wall clock, sessionMs the
    // session clock, both read once for the chunk. Reading stops at the
    // first error.
    RingOutputError readDiagnostics(const QByteArray& chunk, qint64 sessionStartUs, qint64 nowUs, qint64 sessionMs);
    // One chunk of standard output; ignored once frames flow.
    void readProgress(const QByteArray& chunk);

    const RingStreamTimes& times() const { return m_times; }
    // The progress counted a frame.
    bool framesFlowing() const { return m_framesFlowing; }
    // Frames flow and every recorded stream has its first time stamp: the
    // history is real.
    bool historyStarted(bool camera, bool microphone) const;
    // The last kTailBytes of standard error.
    const QByteArray& stderrTail() const { return m_stderrTail; }

private:
    RingOutputError readLine(QByteArrayView line, qint64 sessionStartUs, qint64 limitUs, qint64 sessionMs);

    RingStreamTimes m_times;
    QByteArray m_stderrLines;
    QByteArray m_stderrTail;
    QByteArray m_progress;
    bool m_framesFlowing = false;
};

} // namespace orvanthelix::windows
