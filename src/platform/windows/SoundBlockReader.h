#pragma once

#include "platform/windows/SoundPacketSource.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace orvanthelix::windows {

// Reads what ffmpeg's capture of a PulseAudio source prints (see
// PulseMonitorSource): each line of its "ashowinfo@systemaudio" filter on
// standard error announces the next block on standard output with its
// wall-clock position ("pts", microseconds) and frame count ("nb_samples");
// the block's bytes, frames × 4 of 48 kHz stereo s16le, follow on standard
// output. The two pipes are read separately, so either side may come first.
// Chunks may split lines and blocks anywhere.
class SoundBlockReader {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kBlockAlign = 4;
    static constexpr qint64 kMaxBlockFrames = kSampleRate * 10;
    static constexpr qsizetype kMaxLineBytes = 4096;                 // longer lines are dropped
    static constexpr qsizetype kMaxWaitingBytes = 8 * 1024 * 1024;   // sound waiting for its line
    static constexpr qsizetype kMaxWaitingHeaders = 4096;            // announcements without sound yet

    // A chunk of standard error / standard output.
    void readDiagnostics(QByteArrayView chunk);
    void readSamples(QByteArrayView chunk);

    // ffmpeg reported its input open ("Input #0, pulse, from …").
    bool inputOpened() const { return m_inputOpened; }
    // A block was announced in another format or badly, or more waits on
    // either side than the limits allow; nothing more is delivered.
    bool failed() const { return m_failed; }

    // The oldest complete block; its data stay valid until dropBlock() or
    // the next read.
    std::optional<SoundPacket> peekBlock() const;
    void dropBlock();

private:
    struct Header {
        qint64 positionUs = 0;
        qint64 frames = 0;
        bool timestampError = false;
    };

    void readLine(QByteArrayView line);

    bool m_inputOpened = false;
    bool m_failed = false;
    QByteArray m_unfinishedLine;
    bool m_lineTooLong = false;
    QList<Header> m_headers;
    QByteArray m_samples;
    qsizetype m_consumed = 0; // bytes at the front of m_samples already handed out
};

} // namespace orvanthelix::windows
