/*
 * Runs ffmpeg as a child process and passes its output on as timed sound packets. open() settles
 * the executable and the source without launching anything, and start() launches ffmpeg and finds
 * the capture's start time. After that, next() offers a block and release() drops it, while
 * readOutput() feeds both pipes to the reader. close() ends the process and empties the reader.
 */
#include "platform/windows/PulseMonitorSource.h"

#include "ocr/ExecutableLookup.h"
#include "platform/os/ChildProcess.h"
#include "platform/os/Clock.h"
#include "platform/windows/SystemAudioDevices.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QtEndian>

#include <algorithm>

namespace orvanthelix::windows {

namespace {

// PulseAudio's name for the monitor of whichever output is the default.
const QString kDefaultMonitor = QStringLiteral("@DEFAULT_MONITOR@");

// How long one look for ffmpeg's first report waits.
constexpr int kStartPollMs = 10;

} // namespace

PulseMonitorSource::PulseMonitorSource(os::Clock& clock)
    : m_clock(clock)
{
}

PulseMonitorSource::~PulseMonitorSource() = default;

QStringList PulseMonitorSource::captureArguments(const QString& source)
{
    // The info level lets the filter's lines through, and -copyts keeps the input's own timestamps
    // instead of shifting them to start at zero. asettb comes before ashowinfo so that the printed
    // timestamps count microseconds. At 48 kHz and four bytes a frame, a 9600-byte fragment is
    // 2400 frames, or 50 ms.
    return {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
        QStringLiteral("info"), QStringLiteral("-copyts"), QStringLiteral("-f"), QStringLiteral("pulse"),
        QStringLiteral("-fragment_size"), QStringLiteral("9600"), QStringLiteral("-i"), source,
        QStringLiteral("-af"), QStringLiteral("asettb=1/1000000,ashowinfo@systemaudio"), QStringLiteral("-ac"),
        QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-f"),
        QStringLiteral("s16le"), QStringLiteral("pipe:1")};
}

SoundFormat PulseMonitorSource::captureFormat()
{
    constexpr int kChannels = 2;
    constexpr int kBitsPerSample = 16;
    QByteArray block(18, '\0');
    char* at = block.data();
    qToLittleEndian<quint16>(1, at); // PCM
    qToLittleEndian<quint16>(kChannels, at + 2);
    qToLittleEndian<quint32>(SoundBlockReader::kSampleRate, at + 4);
    // Bytes per second: 48,000 frames of 4 bytes (two channels of 16 bits) make 192,000.
    qToLittleEndian<quint32>(SoundBlockReader::kSampleRate * SoundBlockReader::kBlockAlign, at + 8);
    qToLittleEndian<quint16>(SoundBlockReader::kBlockAlign, at + 12);
    qToLittleEndian<quint16>(kBitsPerSample, at + 14);
    // at + 16: no extra bytes
    return {SoundBlockReader::kSampleRate, SoundBlockReader::kBlockAlign, block};
}

std::optional<SoundFormat> PulseMonitorSource::open(const QString& device)
{
    m_ffmpeg = locateExecutable(QStringLiteral("ffmpeg"));
    if (m_ffmpeg.isEmpty())
        return std::nullopt;
    if (device.isEmpty() || device == QLatin1StringView("default")) {
        m_source = kDefaultMonitor;
    } else {
        const QList<QPair<QString, QString>> listed = systemAudioDevices();
        // A named monitor that is no longer listed fails here rather than falling back to the
        // default one.
        if (std::none_of(listed.cbegin(), listed.cend(), [&](const auto& entry) { return entry.first == device; }))
            return std::nullopt;
        m_source = device;
    }
    return captureFormat();
}

bool PulseMonitorSource::start(qint64* startUs)
{
    m_reader = SoundBlockReader();
    m_process = std::make_unique<QProcess>();
    os::endChildWithProgram(*m_process);
    m_process->start(m_ffmpeg, captureArguments(m_source), QIODevice::ReadOnly);
    // Set before the launch, so launching and waiting for the first report share one limit: after
    // a launch of 2 s, 3 s remain.
    const QDeadlineTimer deadline(kStartTimeoutMs);
    if (!m_process->waitForStarted(kStartTimeoutMs))
        return false;
    while (!deadline.hasExpired() && m_process->state() == QProcess::Running && !m_reader.failed()) {
        m_process->waitForReadyRead(kStartPollMs);
        readOutput();
        m_lastBlockMs = m_clock.monotonicMs();
        // Tried before the opened-input report because a block carries its own position, while the
        // fallback can only take the current wall clock. The block is only peeked at, so next()
        // still delivers it.
        if (const std::optional<SoundPacket> block = m_reader.peekBlock()) {
            *startUs = block->positionUs;
            return true;
        }
        if (m_reader.inputOpened()) {
            *startUs = m_clock.wallClockUs();
            return true;
        }
    }
    return false;
}

SoundPacketRead PulseMonitorSource::next(SoundPacket* packet)
{
    if (!m_process)
        return SoundPacketRead::Failed;
    // Reads both pipes without waiting; a process that ended has handed
    // over all it printed.
    m_process->waitForReadyRead(0);
    readOutput();
    if (m_reader.failed())
        return SoundPacketRead::Failed;
    const qint64 now = m_clock.monotonicMs();
    // Checked before the process state, so blocks already read are still delivered after ffmpeg
    // has ended. Until release() drops it, the same block stays at the front.
    if (const std::optional<SoundPacket> block = m_reader.peekBlock()) {
        m_lastBlockMs = now;
        *packet = *block;
        return SoundPacketRead::Packet;
    }
    // Measured from the last delivered block, or from start() if there was none. A gap of exactly
    // 5000 ms still counts as Nothing; 5001 ms is Lost.
    const bool stalled = now - m_lastBlockMs > kStallTimeoutMs;
    return m_process->state() == QProcess::NotRunning || stalled ? SoundPacketRead::Lost : SoundPacketRead::Nothing;
}

void PulseMonitorSource::release()
{
    m_reader.dropBlock();
}

void PulseMonitorSource::close()
{
    // Each wait is bounded, so an ffmpeg that ignores the request holds the capture thread for
    // about 4 s at most.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(kEndTimeoutMs)) {
            m_process->kill();
            m_process->waitForFinished(kEndTimeoutMs);
        }
    }
    // With the process gone, next() returns Failed until start() creates another.
    m_process.reset();
    m_reader = SoundBlockReader();
}

void PulseMonitorSource::readOutput()
{
    // The diagnostics go in first because they carry the positions of the blocks whose samples
    // follow. m_process must be set here.
    m_reader.readDiagnostics(m_process->readAllStandardError());
    m_reader.readSamples(m_process->readAllStandardOutput());
}

} // namespace orvanthelix::windows
