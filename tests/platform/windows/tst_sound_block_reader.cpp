// The reader of ffmpeg's system-sound capture output: announcements on
// standard error paired with the bytes on standard output, however the two
// pipes interleave, and what it refuses.

#include "support/TestMain.h"

#include "ocr/ExecutableLookup.h"
#include "platform/windows/SoundBlockReader.h"

#include <QProcess>

using namespace orvanthelix;
using windows::SoundBlockReader;
using windows::SoundPacket;

namespace {

// One piece of output: from standard output (sound) or standard error.
struct Piece {
    bool sound = false;
    QByteArray bytes;
};
using Pieces = QList<Piece>;

// What a block of the reader held.
struct Block {
    qint64 positionUs = 0;
    qint64 frames = 0;
    bool timestampError = false;
    // The one byte value that fills the block; it shows whose sound the reader handed out with
    // which announcement.
    char fill = 0;
    bool operator==(const Block&) const = default;
};
using Blocks = QList<Block>;

// Qt Test finds this through argument-dependent lookup when a comparison fails, and releases the
// text with delete[], hence qstrdup.
char* toString(const Block& block)
{
    return qstrdup(QByteArray::number(block.positionUs).append(" / ").append(QByteArray::number(block.frames))
                       .append(block.timestampError ? " untimed" : "")
                       .append(" / ")
                       .append(QByteArray::number(int(block.fill)))
                       .constData());
}

// One announcement as ffmpeg's ashowinfo filter prints it, newline included. The time is text, not
// a number, so that tests can pass "NOPTS" or something unreadable; rate and channel count default
// to values the reader accepts.
QByteArray line(QByteArray pts, qint64 frames, int rate = 48000, int channels = 2, int n = 0)
{
    return "[ashowinfo@systemaudio @ 0x55d0c0a4b2c0] n:" + QByteArray::number(n) + " pts:" + pts
        + " pts_time:1.79839e+09 pos:-1 fmt:s16 channels:" + QByteArray::number(channels)
        + " chlayout:stereo rate:" + QByteArray::number(rate) + " nb_samples:" + QByteArray::number(frames)
        + " checksum:5A8FD3E7 plane_checksums: [ 5A8FD3E7 ]\n";
}

Piece announce(QByteArray pts, qint64 frames)
{
    return {false, line(std::move(pts), frames)};
}

Piece sound(qint64 frames, char fill)
{
    // Sized in whole frames, so that it matches the nb_samples of an announcement with the same
    // count.
    return {true, QByteArray(frames * SoundBlockReader::kBlockAlign, fill)};
}

// The same output in pieces of at most size bytes, the pipes taking turns.
Pieces splitInto(const Pieces& pieces, qsizetype size)
{
    // Gathers each pipe's bytes first and then cuts both at the same offsets. The order within a
    // pipe is kept, the order between the two is not. Past the end of the shorter one mid() gives
    // empty arrays, so the reader is fed empty pieces as well.
    QByteArray errors;
    QByteArray sounds;
    for (const Piece& piece : pieces)
        (piece.sound ? sounds : errors) += piece.bytes;
    Pieces split;
    for (qsizetype at = 0; at < std::max(errors.size(), sounds.size()); at += size) {
        split.append({false, errors.mid(at, size)});
        split.append({true, sounds.mid(at, size)});
    }
    return split;
}

// Takes all blocks that are complete so far. The bytes are copied before dropBlock(), and at(0)
// needs at least one of them, which holds because an announcement of no frames is refused. As -1
// marks a mixed block, tests should not use it as a fill.
Blocks drain(SoundBlockReader& reader)
{
    Blocks blocks;
    while (const std::optional<SoundPacket> packet = reader.peekBlock()) {
        const QByteArray data(packet->data, packet->frames * SoundBlockReader::kBlockAlign);
        // A block is made of one byte value here; a mixed one shows as -1.
        const char fill = data.count(data.at(0)) == data.size() ? data.at(0) : char(-1);
        blocks.append({packet->positionUs, packet->frames, packet->timestampError, fill});
        reader.dropBlock();
    }
    return blocks;
}

} // namespace

Q_DECLARE_METATYPE(Pieces)
Q_DECLARE_METATYPE(Blocks)

class SoundBlockReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pairsLinesWithSound_data();
    void pairsLinesWithSound();
    void readsRealFfmpegOutput();
};

void SoundBlockReaderTest::pairsLinesWithSound_data()
{
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<Blocks>("blocks");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("inputOpened");

    // The positions lie 50604 µs apart although 1799 frames last only about 37479 µs at 48000 Hz,
    // so the expected blocks hold only if positions come from the announcements and are not
    // counted up from frames.
    const Pieces two{announce("1798390083891354", 1799), sound(1799, 1), announce("1798390083941958", 1689),
        sound(1689, 2)};
    const Blocks twoBlocks{{1798390083891354, 1799, false, 1}, {1798390083941958, 1689, false, 2}};
    QTest::newRow("line, then its sound") << two << twoBlocks << false << false;
    // Sound that arrives first has to wait in the reader, then be shared out in order: 1799 frames
    // to the first line, 1689 to the second.
    QTest::newRow("sound, then its line")
        << Pieces{sound(1799, 1), sound(1689, 2), announce("1798390083891354", 1799),
               announce("1798390083941958", 1689)}
        << twoBlocks << false << false;
    // Seven bytes cut the lines in mid-word and, being odd, also cut through 16-bit samples.
    QTest::newRow("split anywhere") << splitInto(two, 7) << twoBlocks << false << false;
    // Progress output ends in a carriage return or just in spaces, so an announcement can begin in
    // the middle of a line. The single piece of 20 frames is divided between two announcements of
    // 10.
    QTest::newRow("behind the statistics")
        << Pieces{{false, "size=       7kB time=00:00:00.00 bitrate=N/A speed=N/A    \r" + line("5", 10)},
               {false, "size=  110kB time=00:00:00.57 speed=1.15x    " + line("7", 10)}, sound(20, 3)}
        << Blocks{{5, 10, false, 3}, {7, 10, false, 3}} << false << false;
    // A missing time is no failure: the block comes out at position 0 with its error flag set.
    QTest::newRow("a block without time") << Pieces{announce("NOPTS", 480), sound(480, 4)}
                                          << Blocks{{0, 480, true, 4}} << false << false;
    QTest::newRow("the input opens")
        << Pieces{{false, "Input #0, pulse, from '@DEFAULT_MONITOR@':\n  Duration: N/A, start: 1798390083.891356\n"}}
        << Blocks() << false << true;
    // Neither the line of a filter with another name nor a line without a frame count announces
    // anything; the sound is left waiting, which is not yet a failure.
    QTest::newRow("other filters and messages")
        << Pieces{{false, "[ashowinfo@microphone @ 0x1] n:0 pts:5 fmt:s16 channels:2 rate:48000 nb_samples:9\n"},
               {false, "[ashowinfo@systemaudio @ 0x2] config in time_base: 1/1000000\n"}, sound(10, 5)}
        << Blocks() << false << false;
    // The filler has no newline, so the announcement after it belongs to the same overlong line
    // and is lost with it. The reader does not fail over this.
    QTest::newRow("a line longer than kept")
        << Pieces{{false, QByteArray(SoundBlockReader::kMaxLineBytes, 'x')}, {false, line("5", 10)}, sound(10, 6)}
        << Blocks() << false << false;
    // From here on the reader is expected to fail and hand out nothing: a rate other than 48000,
    // one channel, a time that is no number, zero frames, and finally one byte more waiting sound
    // than the limit.
    QTest::newRow("another rate") << Pieces{{false, line("5", 10, 44100)}, sound(10, 1)} << Blocks() << true << false;
    QTest::newRow("mono") << Pieces{{false, line("5", 10, 48000, 1)}, sound(10, 1)} << Blocks() << true << false;
    QTest::newRow("an unreadable time") << Pieces{announce("soon", 10), sound(10, 1)} << Blocks() << true << false;
    QTest::newRow("no frames") << Pieces{announce("5", 0)} << Blocks() << true << false;
    QTest::newRow("sound nobody announces")
        << Pieces{{true, QByteArray(SoundBlockReader::kMaxWaitingBytes + 1, '\1')}} << Blocks() << true << false;
}

void SoundBlockReaderTest::pairsLinesWithSound()
{
    QFETCH(Pieces, pieces);
    QFETCH(Blocks, blocks);
    QFETCH(bool, failed);
    QFETCH(bool, inputOpened);

    SoundBlockReader reader;
    Blocks read;
    for (const Piece& piece : pieces) {
        if (piece.sound)
            reader.readSamples(piece.bytes);
        else
            reader.readDiagnostics(piece.bytes);
        // Drained after every piece, as blocks become complete, so the reader is also exercised
        // with part of its input already consumed.
        read += drain(reader);
    }
    QCOMPARE(read, blocks);
    QCOMPARE(reader.failed(), failed);
    QCOMPARE(reader.inputOpened(), inputOpened);
}

// The capture's filter chain on a generated stereo tone instead of PulseAudio:
// every byte belongs to an announced block, and the positions follow the
// frames.
void SoundBlockReaderTest::readsRealFfmpegOutput()
{
    QProcess ffmpeg;
    // The asettb filter sets the time base to a millionth of a second, so the printed pts are
    // microseconds and can be compared with positionUs directly. ashowinfo prints at log level
    // info, so a quieter level would leave the sound unannounced.
    ffmpeg.start(locateExecutable(QStringLiteral("ffmpeg")),
        {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
            QStringLiteral("info"), QStringLiteral("-copyts"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=48000:duration=1,pan=stereo|c0=c0|c1=c0"),
            QStringLiteral("-af"), QStringLiteral("asettb=1/1000000,ashowinfo@systemaudio"), QStringLiteral("-ac"),
            QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-f"),
            QStringLiteral("s16le"), QStringLiteral("pipe:1")});
    // QProcess collects both pipes while it waits, so ffmpeg does not block on a full one.
    QVERIFY(ffmpeg.waitForFinished(30000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    const QByteArray samples = ffmpeg.readAllStandardOutput();
    // One second of 48000 frames, each of two 16-bit channels: 192000 bytes.
    QCOMPARE(samples.size(), 48000 * 4);

    SoundBlockReader reader;
    // Here all announcements arrive before the first byte of sound.
    reader.readDiagnostics(ffmpeg.readAllStandardError());
    reader.readSamples(samples);
    qint64 frames = 0;
    while (const std::optional<SoundPacket> packet = reader.peekBlock()) {
        // The count holds the frames before this block, hence its expected start: after 1024
        // frames that is 21333 µs, the division dropping the fraction.
        QVERIFY(qAbs(packet->positionUs - frames * 1000000 / 48000) <= 1); // ffmpeg rounds
        frames += packet->frames;
        reader.dropBlock();
    }
    QVERIFY(!reader.failed());
    // Together with the sample size checked above, this shows that no sound was left over without
    // an announcement.
    QCOMPARE(frames, 48000);
}

ORVANTHELIX_TEST_MAIN(SoundBlockReaderTest)
#include "tst_sound_block_reader.moc"
