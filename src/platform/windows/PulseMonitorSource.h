#pragma once

#include "platform/windows/SoundBlockReader.h"
#include "platform/windows/SoundPacketSource.h"

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace orvanthelix::os {
class Clock;
} // namespace orvanthelix::os

namespace orvanthelix::windows {

// System sound from the monitor source of an output, captured by ffmpeg's
// PulseAudio input (PipeWire's PulseAudio service answers the same) as
// 48 kHz stereo 16-bit blocks on its standard output; each block's
// wall-clock position comes from the line its "ashowinfo@systemaudio" filter
// prints (SoundBlockReader). The capture thread starts ffmpeg, tied to the
// program's life, and ends it again in close(): SIGTERM, then a kill after
// kEndTimeoutMs.
//
// The device is lost when ffmpeg ends, and also when no block came for
// kStallTimeoutMs: a monitor delivers all the time, silence included, and
// ffmpeg may hang instead of ending when the sound server goes away.
class PulseMonitorSource final : public SoundPacketSource {
public:
    static constexpr int kStartTimeoutMs = 5000;
    static constexpr int kEndTimeoutMs = 2000;
    static constexpr int kStallTimeoutMs = 5000;

    // clock: the wall clock capture starts on when no block came yet, and
    // the monotonic one the stall is measured on.
    explicit PulseMonitorSource(os::Clock& clock);
    ~PulseMonitorSource() override;

    // The ffmpeg arguments that capture the PulseAudio source.
    static QStringList captureArguments(const QString& source);
    // The 18-byte WAVEFORMATEX of 48 kHz stereo 16-bit PCM.
    static SoundFormat captureFormat();

    // device: empty or "default" for the default output's monitor, else a
    // monitor that systemAudioDevices() lists.
    std::optional<SoundFormat> open(const QString& device) override;
    // Returns once ffmpeg reports its input open or a block arrived; false
    // when ffmpeg ends first or kStartTimeoutMs pass.
    bool start(qint64* startUs) override;
    SoundPacketRead next(SoundPacket* packet) override;
    void release() override;
    void close() override;

private:
    // Moves whatever ffmpeg printed meanwhile into the reader.
    void readOutput();

    os::Clock& m_clock;
    QString m_ffmpeg;
    QString m_source;
    std::unique_ptr<QProcess> m_process; // lives on the capture thread
    SoundBlockReader m_reader;
    qint64 m_lastBlockMs = 0; // the monotonic clock at the last block (or the start)
};

} // namespace orvanthelix::windows
