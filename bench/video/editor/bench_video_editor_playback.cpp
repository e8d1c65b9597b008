// Playback in the editor, on a 60 s 1280 × 720 recording through the
// GStreamer backend:
// - a paused seek until its confirmed frame is on display, against a bare
//   QMediaPlayer with a sink sought to the same times until the frame comes
//   (goal: at most 1.3 times);
// - the editor's handling of one decoded frame, against converting that
//   frame to a QImage alone (goal: at most 1.2 times). The frames are
//   copies of decoded ones, handed to the editor's sink the way the player
//   hands them while it plays.

#include "EditorBench.h"
#include "LongRecording.h"
#include "support/BenchmarkRatios.h"
#include "support/FixtureVideo.h"

#include "video/editor/VideoEditor.h"
#include "video/tools/VideoToolsPanel.h"

#include <QApplication>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstdlib>
#include <cstring>
#include <functional>

using namespace orvanthelix;

namespace {

using bench::mainPlayerOf;

constexpr int kWaitMs = 10000;

using bench::spinUntil;

// Seek targets spread over the file, each far from the one before.
qint64 targetAt(qint64 iteration)
{
    return (iteration * 7919 + 1234) % 59000 + 500;
}

bool openEditor(VideoEditor& editor)
{
    if (!editor.openVideo(bench::longRecording()))
        return false;
    return spinUntil([&] { return !editor.isEditingBusy() && editor.hasCurrentFrame(); });
}

void BM_EditorConfirmedSeek(benchmark::State& state)
{
    VideoEditor editor;
    if (!openEditor(editor)) {
        state.SkipWithError("the recording did not open");
        return;
    }
    auto* panel = editor.findChild<VideoToolsPanel*>(QStringLiteral("videoToolsPanel"));
    qint64 iteration = 0;
    for (auto _ : state) {
        const qint64 target = targetAt(iteration++);
        Q_EMIT panel->seekRequested(target);
        if (!spinUntil([&] { return editor.hasCurrentFrame() && editor.frameCoversSourceMs(target); })) {
            state.SkipWithError("no confirmed frame");
            break;
        }
    }
}
BENCHMARK(BM_EditorConfirmedSeek)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();

void BM_BarePlayerSeek(benchmark::State& state)
{
    QMediaPlayer player;
    QVideoSink sink;
    player.setVideoSink(&sink);
    player.setSource(QUrl::fromLocalFile(bench::longRecording()));
    if (!spinUntil([&] { return player.mediaStatus() == QMediaPlayer::LoadedMedia; })) {
        state.SkipWithError("the recording did not load");
        return;
    }
    player.pause();
    if (!spinUntil([&] { return sink.videoFrame().isValid(); })) {
        state.SkipWithError("no first frame");
        return;
    }
    qint64 iteration = 0;
    for (auto _ : state) {
        const qint64 target = targetAt(iteration++);
        player.setPosition(target + 1);
        const auto landed = [&] {
            const QVideoFrame frame = sink.videoFrame();
            return frame.isValid() && frame.startTime() <= (target + 1) * 1000 && frame.endTime() > target * 1000;
        };
        if (!spinUntil(landed)) {
            state.SkipWithError("no frame");
            break;
        }
    }
}
BENCHMARK(BM_BarePlayerSeek)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();

// A copy of a frame in memory of its own, stamped at the start of the file.
// QVideoFrame keeps its converted picture, so every frame handed over or
// converted is a fresh copy, as every frame of a playing player is new.
QVideoFrame freshCopy(const QVideoFrame& frame)
{
    QVideoFrame source = frame;
    QVideoFrame copy(source.surfaceFormat());
    if (!source.map(QVideoFrame::ReadOnly))
        return {};
    if (copy.map(QVideoFrame::WriteOnly)) {
        for (int plane = 0; plane < source.planeCount(); ++plane)
            std::memcpy(copy.bits(plane), source.bits(plane),
                size_t(std::min(source.mappedBytes(plane), copy.mappedBytes(plane))));
        copy.unmap();
    }
    source.unmap();
    copy.setStartTime(0);
    copy.setEndTime(33'333);
    return copy;
}

// Decoded frames of the recording, copied so that holding them does not
// starve the decoder.
QList<QVideoFrame> decodedFrames()
{
    static const QList<QVideoFrame> frames = [] {
        QList<QVideoFrame> copies;
        QMediaPlayer player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame& frame) {
            if (copies.size() < 30 && frame.isValid())
                copies << freshCopy(frame);
        });
        player.setSource(QUrl::fromLocalFile(bench::longRecording()));
        player.play();
        spinUntil([&] { return copies.size() >= 30; });
        player.stop();
        return copies;
    }();
    return frames;
}

void BM_EditorHandlesFrame(benchmark::State& state)
{
    const QList<QVideoFrame> frames = decodedFrames();
    VideoEditor editor;
    if (frames.isEmpty() || !openEditor(editor)) {
        state.SkipWithError("no frames or no recording");
        return;
    }
    QVideoSink* sink = mainPlayerOf(editor)->videoSink();
    const QImage* shown = &editor.currentSourceFrame();
    qsizetype next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QVideoFrame frame = freshCopy(frames[next++ % frames.size()]);
        const qint64 before = shown->cacheKey();
        state.ResumeTiming();
        sink->setVideoFrame(frame);
        // The editor takes the frame on the next turn of the event loop.
        QCoreApplication::processEvents();
        if (shown->cacheKey() == before) {
            state.SkipWithError("the editor did not take the frame");
            break;
        }
    }
}
BENCHMARK(BM_EditorHandlesFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();

void BM_FrameToImage(benchmark::State& state)
{
    const QList<QVideoFrame> frames = decodedFrames();
    if (frames.isEmpty()) {
        state.SkipWithError("no frames");
        return;
    }
    if (freshCopy(frames.constFirst()).toImage().size() != QSize(1280, 720)) {
        state.SkipWithError("the frames do not convert");
        return;
    }
    qsizetype next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QVideoFrame frame = freshCopy(frames[next++ % frames.size()]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(frame.toImage());
    }
}
BENCHMARK(BM_FrameToImage)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBenchmarks(argc, argv,
        {{"confirmed paused seek / bare player seek (goal <= 1.3)", "BM_EditorConfirmedSeek/repeats:5/real_time",
             "BM_BarePlayerSeek/repeats:5/real_time"},
            {"handling one frame / toImage alone (goal <= 1.2)", "BM_EditorHandlesFrame/repeats:5/real_time",
                "BM_FrameToImage/repeats:5/real_time"}});
}
