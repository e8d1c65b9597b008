#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace orvanthelix::windows {

// The frames a sound source delivers, and how a WAV file describes them.
struct SoundFormat {
    int sampleRate = 0;     // frames per second
    int blockAlign = 0;     // bytes per frame
    QByteArray formatBlock; // the body of the WAV "fmt " chunk (a WAVEFORMATEX), byte for byte
};

// One block of frames as the source delivered it.
struct SoundPacket {
    const char* data = nullptr; // frames × blockAlign bytes; valid until release()
    qint64 frames = 0;
    qint64 positionUs = 0;       // wall-clock microseconds of its first frame
    bool silent = false;         // stands for silence, whatever data holds
    bool timestampError = false; // positionUs cannot be trusted
};

enum class SoundPacketRead {
    Packet,  // *packet holds the next block; release() it before asking again
    Nothing, // no block waits yet
    Lost,    // the device went away: nothing more will come
    Failed,  // the next block could not be read
};

// Where the system-sound recorder's blocks come from: the audio engine's
// loopback of one output. Every call comes from the recorder's capture
// thread, in the order open, start, next/release …, close; after close the
// source may be opened again for the next capture.
class SoundPacketSource {
public:
    virtual ~SoundPacketSource() = default;

    // Prepares capturing the output device (empty: the default one); nothing
    // when the device does not exist or cannot be captured.
    virtual std::optional<SoundFormat> open(const QString& device) = 0;
    // Starts delivering; false when capture cannot start. *startUs receives
    // the wall-clock position capture starts at: the first block's when one
    // arrived while starting, else the time capture began.
    virtual bool start(qint64* startUs) = 0;
    // The next block, without waiting.
    virtual SoundPacketRead next(SoundPacket* packet) = 0;
    // Gives back the block that next() handed out.
    virtual void release() = 0;
    // Ends capture and frees what open() and start() took.
    virtual void close() = 0;
};

} // namespace orvanthelix::windows
