/*
 * Times the reader that takes frame times from a recording's diagnostic output against a plain
 * split of the same output into lines. One generated minute of output is kept for both, and each
 * cuts it into equal chunks before its loop, as if it came from a pipe. Chunk borders ignore line
 * ends, so both sides have to carry unfinished lines over. Their ratio shows what interpreting the
 * lines costs beyond finding them.
 */
#include "support/BenchmarkRatios.h"

#include "video/recording/RecordingOutputReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

using namespace orvanthelix;

namespace {

constexpr qsizetype kChunk = 4096;

// A minute of what a 30 fps recording with a microphone prints on standard
// error, in the form of ffmpeg 5.1: two lines per screen frame, a sound block
// every 50 ms, the statistics every 200 ms glued to the next line.
QByteArray minuteOfOutput()
{
    QByteArray output = "[showinfo@cursor @ 0x55c2479e8340] config in time_base: 1/1000000, frame_rate: 30/1\n"
                        "[showinfo@cursor @ 0x55c2479e8340] config out time_base: 0/0, frame_rate: 0/0\n";
    // The time base above is 1/1000000, so this and the steps added to it are microseconds.
    const qint64 start = 1798347976078884;
    for (int ms = 0, frame = 0, block = 0; ms < 60000; ++ms) {
        // Comparing products avoids the drift of a rounded 33 ms step: frame 1 comes at 34 ms, as
        // 34 × 30 = 1,020 reaches 1,000 and 33 × 30 = 990 does not. A minute gives 1,800 frames.
        if (ms * 30 >= frame * 1000) {
            output += "[showinfo@cursor @ 0x55c2479e8340] n:" + QByteArray::number(frame).rightJustified(4, ' ')
                + " pts:" + QByteArray::number(start + frame * 33333)
                + " pts_time:1.79835e+09 pos:       -1 fmt:bgr0 sar:1/1 s:1920x1080 i:P iskey:1 type:I \n"
                  "[showinfo@cursor @ 0x55c2479e8340] color_range:unknown color_space:unknown "
                  "color_primaries:unknown color_trc:unknown\n";
            ++frame;
        }
        // A block of 2,400 samples at 48,000 per second lasts 50 ms, matching the step of 50,000
        // in its pts. The sound starts 20,000 microseconds after the picture.
        if (ms % 50 == 0) {
            output += "[ashowinfo@microphone @ 0x55c247bc8a40] n:" + QByteArray::number(block)
                + " pts:" + QByteArray::number(start + 20000 + qint64(block) * 50000)
                + " pts_time:1.79835e+09 pos:-1 fmt:s16 channels:2 chlayout:stereo rate:48000 nb_samples:2400 "
                  "checksum:0AE4E6AB plane_checksums: [ 0AE4E6AB ]\n";
            ++block;
        }
        // Ends in a carriage return without a line feed, so a split at line feeds sees it and the
        // following line as one.
        if (ms % 200 == 0)
            output += "frame=" + QByteArray::number(frame).rightJustified(5, ' ')
                + " fps= 30 q=29.0 size=    1024kB time=00:00:01.00 bitrate=8388.6kbits/s speed=   1x    \r";
    }
    return output;
}

// The views point into bytes and copy nothing, so bytes must outlive the list. The last chunk may
// be shorter: 10,000 bytes give 4,096, 4,096 and 1,808.
QList<QByteArrayView> chunksOf(const QByteArray& bytes)
{
    QList<QByteArrayView> chunks;
    for (qsizetype at = 0; at < bytes.size(); at += kChunk)
        chunks.append(QByteArrayView(bytes).sliced(at, std::min(kChunk, bytes.size() - at)));
    return chunks;
}

const QByteArray& output()
{
    static const QByteArray bytes = minuteOfOutput();
    return bytes;
}

void BM_readFrameTimes(benchmark::State& state)
{
    const QList<QByteArrayView> chunks = chunksOf(output());
    for (auto _ : state) {
        // Needs to be new in each iteration, as the reader keeps its times from one chunk to the
        // next.
        RecordingOutputReader reader;
        // A made-up clock that advances 1 ms per chunk, so no system clock is read inside the
        // loop.
        qint64 clockMs = 0;
        for (const QByteArrayView chunk : chunks)
            reader.readDiagnostics(chunk, ++clockMs);
        // Without microphone times, or with timestamps marked as broken, the reader has not done
        // the work to be measured.
        if (reader.times().microphoneFirstPts == 0 || reader.times().timestampsBroken) {
            state.SkipWithError("the output was misread");
            return;
        }
        benchmark::DoNotOptimize(reader.times().screenLastPts);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * output().size());
}
BENCHMARK(BM_readFrameTimes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The least any reader of these lines does: the same chunks split at line
// feeds, an unfinished line carried into the next chunk.
void BM_splitLines(benchmark::State& state)
{
    const QList<QByteArrayView> chunks = chunksOf(output());
    for (auto _ : state) {
        QByteArray rest;
        qsizetype lines = 0;
        for (const QByteArrayView chunk : chunks) {
            rest.append(chunk);
            qsizetype start = 0;
            // Each search goes on behind the last line feed. With no feed in the buffer the loop
            // is skipped and start stays 0.
            for (qsizetype end = rest.indexOf('\n'); end >= 0; end = rest.indexOf('\n', start)) {
                benchmark::DoNotOptimize(QByteArrayView(rest).sliced(start, end - start).data());
                ++lines;
                start = end + 1;
            }
            // Removes the finished lines in one go, not line by line; what is left is the
            // unfinished line the next chunk continues.
            rest.remove(0, start);
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * output().size());
}
BENCHMARK(BM_splitLines)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {{"frame times of a minute of output / splitting it at line feeds", "BM_readFrameTimes/real_time",
            "BM_splitLines/real_time"}});
}
