#pragma once

#include "platform/windows/SoundPacketSource.h"

#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace orvanthelix::os {
class Clock;
} // namespace orvanthelix::os

namespace orvanthelix::windows {

// One finished WAV chunk of segment mode. Both times are wall-clock
// microseconds counted from the recorder's startUs() by the frames written
// before them, so consecutive chunks meet without a gap.
struct SystemAudioSegment {
    QString path;
    qint64 startUs = 0; // its first frame
    qint64 endUs = 0;   // just after its last frame
};

// Records what the computer plays, on a thread of its own, into WAV files
// whose first frame has a known wall-clock time. Every block is placed by
// its own position, so frame k of the recording (counting every chunk) lies
// at startUs() + k × 1,000,000 / sample rate: gaps are filled with silence,
// and in segment mode silence is also written, about 100 ms behind real
// time, while nothing plays.
//
// File mode (the screen recorder) writes one WAV file and pads it with
// silence up to the stop. Segment mode (the gaming ring) writes numbered
// chunks of 2 seconds, "audio-000000000.wav", "audio-000000001.wav" … in a
// folder, hands the finished ones out through takeSegments() and drops
// frames that overlap what was already written.
//
// Not a QObject; the owner keeps it by value and calls it from one thread.
// Errors are the untranslated texts below, kept until the next start.
class SystemAudioRecorder {
public:
    static constexpr int kSegmentSeconds = 2;
    static constexpr int kMaxWaitingSegments = 4096;
    static constexpr qint64 kMaxWavBytes = 0xF0000000;
    static constexpr int kMaxGapSeconds = 10; // segment mode: a block further ahead breaks the capture
    static constexpr qint64 kIdleLagUs = 100000;
    static constexpr qint64 kPollIntervalNs = 5000000;
    static constexpr qint64 kSilenceFrames = 16384; // written per call at most

    // The default output's monitor source through ffmpeg, on the active
    // backend's clock.
    SystemAudioRecorder();
    // Blocks from source; the clock (which must outlive the recorder) must be
    // the one the source's positions are on.
    SystemAudioRecorder(std::unique_ptr<SoundPacketSource> source, os::Clock& clock);
    // Stops the capture and joins its thread before anything else goes.
    ~SystemAudioRecorder();

    SystemAudioRecorder(const SystemAudioRecorder&) = delete;
    SystemAudioRecorder& operator=(const SystemAudioRecorder&) = delete;

    // File mode on the default output into wavPath (truncated). Stops an
    // earlier capture first; returns once the capture runs (true) or failed
    // to start (false; stop() then tells why).
    bool startFile(const QString& wavPath);
    // Segment mode into directory: deviceId empty or "default" is the
    // default output, anything else must name a listed one. Chunk files are
    // created new; an existing one is an error.
    bool startSegments(const QString& directory, const QString& deviceId);
    // Asks the capture to end without waiting; safe from any thread.
    void requestStop();
    // Ends the capture, joins its thread and returns its error text (empty:
    // none). Safe when nothing runs.
    QString stop();
    // The finished chunks not taken yet, oldest first; safe while capturing.
    QList<SystemAudioSegment> takeSegments();

    // The wall-clock microseconds of the first frame (0 before a start).
    // Capture begins with the first block: its position is final once a
    // block arrived or the capture stopped.
    qint64 startUs() const { return m_startUs.load(); }
    // The last capture ended with an error; cleared by the next start.
    // Safe while capturing.
    bool failed() const { return m_failed.load(); }

private:
    class Capture;

    bool begin(const QString& target, bool segmented, const QString& deviceId);

    std::unique_ptr<SoundPacketSource> m_source;
    os::Clock& m_clock;
    std::thread m_thread;
    std::atomic<bool> m_stopRequested = false;
    QSemaphore m_startSignal; // released once per capture, when it started or failed to
    QString m_error;          // written by the thread while it runs
    bool m_started = false;   // read after m_startSignal
    std::atomic<qint64> m_startUs = 0;
    bool m_segmented = false;
    QString m_deviceId;
    QMutex m_segmentsLock;
    QList<SystemAudioSegment> m_segments; // guarded by m_segmentsLock
    std::atomic<bool> m_failed = false;
};

} // namespace orvanthelix::windows
