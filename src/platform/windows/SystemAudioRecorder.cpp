/*
 * Records sound blocks on a capture thread and places them on one time line counted in frames.
 * begin() starts the thread and waits on a semaphore until the source runs or has failed;
 * Capture::run() opens the source and the first file, then capture() polls for blocks. place()
 * turns a block's position into a frame number, and writeFrames() fills gaps and splits chunks.
 * The error text steers the thread: once it is set, polling and writing end. Finished chunks cross
 * to the owner under a mutex, and the other results are read after the start signal, after the
 * join or through atomics.
 */
#include "platform/windows/SystemAudioRecorder.h"

#include "platform/os/ActiveBackend.h"
#include "platform/os/Clock.h"
#include "platform/windows/PulseMonitorSource.h"
#include "platform/windows/WavFileWriter.h"

#include <QDir>
#include <QMutexLocker>

#include <algorithm>
#include <utility>

namespace orvanthelix::windows {

namespace {

// The texts the screen recorder and the gaming mode show after "Systemton
// fehlgeschlagen: ".
const QString kInitializationFailed = QStringLiteral("WASAPI loopback initialization failed");
const QString kDeviceLost = QStringLiteral("WASAPI device lost");
const QString kPacketFailed = QStringLiteral("WASAPI packet failed");
const QString kTimestampUnavailable = QStringLiteral("WASAPI timestamp unavailable");
const QString kClockDiscontinuity = QStringLiteral("WASAPI clock discontinuity");
const QString kSizeLimitReached = QStringLiteral("WASAPI WAV size limit reached");
const QString kWriteFailed = QStringLiteral("WASAPI WAV write failed");
const QString kConsumerStalled = QStringLiteral("WASAPI segment consumer stalled");

} // namespace

// What the capture thread holds while it runs: the current file, the frames
// written so far (W, silence included) and the start position (S).
class SystemAudioRecorder::Capture {
public:
    Capture(SystemAudioRecorder& owner, QString target)
        : m_owner(owner)
        , m_target(std::move(target))
        , m_segmented(owner.m_segmented)
    {
    }

    void run()
    {
        SoundPacketSource& source = *m_owner.m_source;
        QString& error = m_owner.m_error;
        // The text is set in advance, so an early exit while opening or starting leaves a reason
        // behind; capture() clears it once the source runs.
        error = kInitializationFailed;
        if (const std::optional<SoundFormat> format = source.open(m_owner.m_deviceId);
            format && format->sampleRate > 0 && format->blockAlign > 0) {
            m_format = *format;
            // One zeroed buffer serves for silence of any length; writeFrames() writes it
            // repeatedly.
            m_silence = QByteArray(qsizetype(kSilenceFrames * m_format.blockAlign), '\0');
            if (openNextFile())
                capture(source);
        }
        // The source is closed on failed starts too, and before m_failed is published.
        source.close();
        m_owner.m_failed = !error.isEmpty();
        // begin() is still waiting if the source never started. Without this release it would
        // block forever; a second release after a successful start would let the next begin()
        // return too early.
        if (!m_released)
            m_owner.m_startSignal.release();
    }

private:
    void capture(SoundPacketSource& source)
    {
        os::Clock& clock = m_owner.m_clock;
        QString& error = m_owner.m_error;
        // "Now" on the positions' axis runs with the monotonic clock, so a
        // change of the system's time cannot pad or fill hours of silence.
        m_wallMinusMonotonicUs = clock.wallClockUs() - clock.monotonicNs() / 1000;
        qint64 startUs = 0;
        if (!source.start(&startUs)) {
            closeFile();
            return;
        }
        setStart(startUs);
        // Set before the release, because begin() reads it as soon as it wakes.
        m_owner.m_started = true;
        error.clear();
        m_owner.m_startSignal.release();
        m_released = true;

        // A stop is noticed between two reads, so while nothing plays it takes about one 5 ms
        // poll.
        while (!m_owner.m_stopRequested.load() && error.isEmpty()) {
            SoundPacket packet;
            const SoundPacketRead read = source.next(&packet);
            if (read == SoundPacketRead::Lost) {
                error = kDeviceLost;
            } else if (read == SoundPacketRead::Failed) {
                error = kPacketFailed;
            } else if (read == SoundPacketRead::Nothing) {
                // The lag leaves room for blocks that arrive late. One second after the start, at
                // 48,000 frames per second, silence reaches frame 43,200; a block for the last 100
                // ms can still land whole.
                if (m_segmented)
                    writeSilenceUpTo(framesSinceStart(nowUs() - kIdleLagUs));
                clock.sleepUntilMonotonicNs(clock.monotonicNs() + kPollIntervalNs);
            } else {
                // The packet's data are valid only until release(), so they are written first. The
                // release follows even when place() sets an error.
                place(packet);
                source.release();
            }
        }
        // The file lasts until the stop.
        if (error.isEmpty())
            writeSilenceUpTo(framesSinceStart(nowUs()));
        closeFile();
    }

    // Monotonic time moved onto the wall-clock axis by the offset taken once at the start of
    // capture.
    qint64 nowUs() const { return m_owner.m_clock.monotonicNs() / 1000 + m_wallMinusMonotonicUs; }

    void setStart(qint64 startUs)
    {
        m_startUs = startUs;
        m_owner.m_startUs = startUs;
    }

    // The frames from the start to the wall-clock time atUs; 0 before it.
    qint64 framesSinceStart(qint64 atUs) const
    {
        // The division truncates: 2,500 µs at 48,000 frames per second are 120 frames.
        return atUs > m_startUs ? m_format.sampleRate * (atUs - m_startUs) / 1000000 : 0;
    }

    qint64 timeOfFrame(qint64 frame) const { return m_startUs + frame * 1000000 / m_format.sampleRate; }

    // Fits a block into the recording: silence up to its position, then the part not written yet.
    // The start may move to the block's position only while no frame is written, as later frame
    // times are computed from it.
    void place(const SoundPacket& packet)
    {
        QString& error = m_owner.m_error;
        if (packet.timestampError) {
            error = kTimestampUnavailable;
            return;
        }
        // Capture begins with the first block: the time ffmpeg took to open
        // its input is not silence.
        if (m_written == 0)
            setStart(packet.positionUs);
        // With the start at 1,000,000 µs, a block at 1,500,000 µs belongs at frame 24,000 at
        // 48,000 Hz. If 23,000 frames are written, 1,000 frames of silence go in first.
        const qint64 expected = packet.positionUs > m_startUs
            ? qint64(double(packet.positionUs - m_startUs) * m_format.sampleRate / 1000000.0)
            : 0;
        if (expected > m_written) {
            // In segment mode a jump of over 10 seconds ends the capture instead of filling chunks
            // with silence; file mode pads a gap of any length.
            if (m_segmented && expected - m_written > qint64(kMaxGapSeconds) * m_format.sampleRate) {
                error = kClockDiscontinuity;
                return;
            }
            writeFrames(nullptr, expected - m_written);
        }
        // A chunk is a piece of one time line: what it already covers is not
        // written twice. One file takes every frame.
        const qint64 covered = m_segmented ? std::clamp(m_written - expected, qint64(0), packet.frames) : 0;
        // If the block belongs at frame 24,000 but 24,480 are written, its first 480 frames are
        // skipped. The clamp lets a wholly covered block write nothing.
        const char* data = packet.silent ? nullptr : packet.data + covered * m_format.blockAlign;
        writeFrames(data, packet.frames - covered);
        // WAV stores its sizes in 32 bits, so the file must end below 4 GiB. In segment mode
        // writeFrames() may just have closed the file, hence the isOpen() test.
        if (error.isEmpty() && m_file.isOpen() && m_file.size() > kMaxWavBytes)
            error = kSizeLimitReached;
    }

    void writeSilenceUpTo(qint64 frames)
    {
        if (frames > m_written)
            writeFrames(nullptr, frames - m_written);
    }

    // Sound from data, or silence when data is null.
    void writeFrames(const char* data, qint64 frames)
    {
        QString& error = m_owner.m_error;
        // At 48,000 Hz a chunk holds 96,000 frames. With the chunk starting at 96,000 and 191,000
        // written, a block of 1,024 frames puts 1,000 here and the last 24 into the next file.
        const qint64 chunkFrames = qint64(kSegmentSeconds) * m_format.sampleRate;
        while (frames > 0 && error.isEmpty()) {
            // Must come before the room is computed, because opening moves m_chunkFirstFrame to
            // the current frame.
            if (!m_file.isOpen() && !openNextFile())
                return;
            const qint64 room = m_segmented ? m_chunkFirstFrame + chunkFrames - m_written : frames;
            qint64 count = std::min(room, frames);
            if (data) {
                if (!m_file.write(data, count * m_format.blockAlign, &error))
                    return;
                data += count * m_format.blockAlign;
            } else {
                // m_silence holds only kSilenceFrames frames, so longer silence takes several
                // rounds.
                count = std::min(count, kSilenceFrames);
                if (!m_file.write(m_silence.constData(), count * m_format.blockAlign, &error))
                    return;
            }
            m_written += count;
            frames -= count;
            // A full chunk goes to the consumer at once; the next one opens
            // when frames come for it.
            if (m_segmented && m_written == m_chunkFirstFrame + chunkFrames)
                closeFile();
        }
    }

    bool openNextFile()
    {
        const QString path = m_segmented
            ? QDir(m_target).filePath(QStringLiteral("audio-%1.wav").arg(m_nextChunk++, 9, 10, QLatin1Char('0')))
            : m_target;
        if (!m_file.open(path, m_segmented, m_format.formatBlock, &m_owner.m_error))
            return false;
        // m_written runs on across chunks, so this is the chunk's offset in the whole recording.
        m_chunkFirstFrame = m_written;
        return true;
    }

    void closeFile()
    {
        if (!m_file.isOpen())
            return;
        QString& error = m_owner.m_error;
        // An earlier error is kept, since it names the first cause.
        if (!m_file.close() && error.isEmpty())
            error = kWriteFailed;
        // Only chunks with frames and without an error are handed out. The last one may be shorter
        // than 2 seconds when the capture stops.
        if (!m_segmented || m_written == m_chunkFirstFrame || !error.isEmpty())
            return;
        // The times come from frame counts and not from the clock, so one chunk's end equals the
        // next one's start. When the list is full, the chunk is not queued and the capture ends.
        const QMutexLocker lock(&m_owner.m_segmentsLock);
        if (m_owner.m_segments.size() >= kMaxWaitingSegments)
            error = kConsumerStalled;
        else
            m_owner.m_segments.append({m_file.path(), timeOfFrame(m_chunkFirstFrame), timeOfFrame(m_written)});
    }

    SystemAudioRecorder& m_owner;
    const QString m_target; // the file, or the folder of the chunks
    const bool m_segmented;
    SoundFormat m_format;
    QByteArray m_silence;
    WavFileWriter m_file;
    // Counts frames over the whole recording, silence included; it is never reset between chunks.
    qint64 m_written = 0;
    qint64 m_chunkFirstFrame = 0;
    int m_nextChunk = 0;
    qint64 m_startUs = 0;
    qint64 m_wallMinusMonotonicUs = 0;
    // Tells run() whether capture() has already given the start signal.
    bool m_released = false;
};

// The source and the recorder share one clock, so block positions and the recorder's own time can
// be compared.
SystemAudioRecorder::SystemAudioRecorder()
    : SystemAudioRecorder(std::make_unique<PulseMonitorSource>(os::activeBackend().clock()),
          os::activeBackend().clock())
{
}

SystemAudioRecorder::SystemAudioRecorder(std::unique_ptr<SoundPacketSource> source, os::Clock& clock)
    : m_source(std::move(source))
    , m_clock(clock)
{
}

SystemAudioRecorder::~SystemAudioRecorder()
{
    // The thread uses this object's members through a reference, so it must have ended before they
    // are destroyed.
    stop();
}

bool SystemAudioRecorder::startFile(const QString& wavPath)
{
    return begin(wavPath, false, QString());
}

bool SystemAudioRecorder::startSegments(const QString& directory, const QString& deviceId)
{
    return begin(directory, true, deviceId);
}

bool SystemAudioRecorder::begin(const QString& target, bool segmented, const QString& deviceId)
{
    // Joining the earlier thread first makes the unguarded fields below free to reset. stop() also
    // sets m_stopRequested, which therefore has to be cleared afterwards, before the new thread
    // starts.
    stop();
    m_error.clear();
    m_started = false;
    m_startUs = 0;
    m_failed = false;
    m_segmented = segmented;
    m_deviceId = deviceId;
    // Chunks of an earlier capture that were not taken are forgotten here; a start in file mode
    // leaves them in the list.
    if (segmented) {
        const QMutexLocker lock(&m_segmentsLock);
        m_segments.clear();
    }
    m_stopRequested = false;
    // target is captured by value because the thread outlives this call.
    m_thread = std::thread([this, target] { Capture(*this, target).run(); });
    m_startSignal.acquire();
    // After a failed start the thread stays joinable until stop() or the next begin() joins it.
    return m_started;
}

void SystemAudioRecorder::requestStop()
{
    m_stopRequested = true;
}

QString SystemAudioRecorder::stop()
{
    m_stopRequested = true;
    if (m_thread.joinable())
        m_thread.join();
    // Read only after the join, when the thread no longer writes it. Further calls return the same
    // text until the next start.
    return m_error;
}

QList<SystemAudioSegment> SystemAudioRecorder::takeSegments()
{
    const QMutexLocker lock(&m_segmentsLock);
    // The list is swapped out under the lock, so a chunk is delivered once and the capture thread
    // is held up only briefly.
    return std::exchange(m_segments, {});
}

} // namespace orvanthelix::windows
