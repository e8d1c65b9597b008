// The system-sound recorder's capture loop: 60 s of scripted 10 ms blocks
// (on the scripted desktop's clock, whose sleeps end at once) into a WAV
// file, against writing the same bytes to a QFile in the same pieces.

#include "support/BenchmarkRatios.h"

#include "ScriptedSoundSource.h"

#include "platform/os/fake/FakeBackend.h"
#include "platform/windows/SystemAudioRecorder.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace orvanthelix;

namespace {

constexpr int kBlocks = 6000; // 60 s
// One block is 480 frames per 10 ms, or 48,000 frames a second; at 4 bytes a frame that makes
// 1,920 bytes.
constexpr qint64 kBlockFrames = 480;
constexpr qint64 kBlockBytes = kBlockFrames * 4;
constexpr qint64 kHeaderBytes = 46;

// Block i carries its end and its start in microseconds, so block 0 has 10000 and 0. The fill byte
// cycles through 1 to 100 and is never zero, which keeps scripted sound distinct from zero
// padding.
test::SoundScript minuteOfBlocks()
{
    test::SoundScript script;
    for (int i = 0; i < kBlocks; ++i) {
        const qint64 positionUs = i * qint64(10000);
        script.packets.append({positionUs + 10000, positionUs, kBlockFrames, char(1 + i % 100)});
    }
    // The last block ends at 60,000,000 µs, so the script ends one block later, at 60,010,000.
    script.endAtUs = kBlocks * qint64(10000) + 10000;
    return script;
}

void BM_CaptureLoopIntoWav(benchmark::State& state)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("take.wav"));
    const test::SoundScript script = minuteOfBlocks();
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto desktop = std::make_shared<os::FakeDesktop>();
        os::FakeBackend backend(desktop);
        // The source needs its callback before the recorder exists, so the callback captures this
        // pointer by reference. It must be set before startFile, as the callback dereferences it
        // unchecked.
        windows::SystemAudioRecorder* running = nullptr;
        auto source =
            std::make_unique<test::ScriptedSoundSource>(*desktop, script, [&running] { running->requestStop(); });
        // Taken before the move, which leaves source null; the reference is used below to wait for
        // the close.
        test::ScriptedSoundSource& scripted = *source;
        windows::SystemAudioRecorder recorder(std::move(source), backend.clock());
        running = &recorder;
        state.ResumeTiming();

        if (!recorder.startFile(path) || !scripted.waitForClose() || !recorder.stop().isEmpty())
            state.SkipWithError("the capture failed");
        bytes = QFile(path).size();
    }
    // A lower bound, because padding may lengthen the file: 46 + 6000 × 1920 = 11,520,046 bytes.
    if (bytes < kHeaderBytes + kBlocks * kBlockBytes)
        state.SkipWithError("the file is short");
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_CaptureLoopIntoWav)->Unit(benchmark::kMillisecond)->UseRealTime(); // the loop runs on its own thread

void BM_SameBytesIntoQFile(benchmark::State& state)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bare.wav"));
    const QByteArray header(kHeaderBytes, 'h');
    // One buffer serves all blocks; refilling it repeats the script's byte pattern without a new
    // allocation per block.
    QByteArray block(kBlockBytes, '\0');
    qint64 bytes = 0;
    for (auto _ : state) {
        QFile file(path);
        bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(header) == kHeaderBytes;
        // A short write clears written, which ends the loop and skips the padding and size writes.
        for (int i = 0; written && i < kBlocks; ++i) {
            block.fill(char(1 + i % 100));
            written = file.write(block) == kBlockBytes;
        }
        // The recorder pads up to the stop and fills in the sizes.
        written = written && file.write(QByteArray(2 * kBlockBytes, '\0')) == 2 * kBlockBytes && file.seek(4)
            && file.write("size") == 4 && file.seek(kHeaderBytes - 4) && file.write("size") == 4 && file.flush();
        file.close();
        if (!written)
            state.SkipWithError("the file could not be written");
        bytes = QFile(path).size();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SameBytesIntoQFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The names must equal the registered ones, including the /real_time suffix that UseRealTime
    // adds.
    return bench::runWithRatios(argc, argv,
        {{"capture loop into a WAV / the same bytes into a QFile (goal <= 1.5)", "BM_CaptureLoopIntoWav/real_time",
            "BM_SameBytesIntoQFile/real_time"}});
}
