// What the screen recorder adds after a stop: from stop() to completed() for
// 60 s of 1280 x 720 without sound (the rewrite of the fragmented file, the
// check, the digest of the video and the publishing of both files), against
// one rewrite of the same file alone, in the same run. The recording itself
// is the tests' stand-in ffmpeg (tests/platform/windows/fake-recorder-ffmpeg.sh),
// which hands over a file made by the real ffmpeg as ffmpeg 5.1 records it;
// the rewrite and the check run the real ffmpeg and ffprobe. Runs offscreen
// on the scripted desktop.

#include "support/BenchmarkRatios.h"

#include "ocr/ExecutableLookup.h"
#include "platform/os/ActiveBackend.h"
#include "platform/os/fake/FakeBackend.h"
#include "platform/os/fake/FakeDesktop.h"
#include "platform/windows/VideoRecorder.h"
#include "video/recording/FfmpegSpellings.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

using namespace orvanthelix;

namespace {

constexpr int kWaitMs = 120000;

struct Fixture {
    QTemporaryDir folder;
    QString video;    // 60 s of 1280 x 720, fragmented as ffmpeg 5.1 records
    QString scenario; // the stand-in's folder
    QString ffmpeg;   // the real one
    std::shared_ptr<os::FakeDesktop> desktop;
    std::unique_ptr<windows::VideoRecorder> recorder;
    bool ready = false;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

bool waitFor(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(kWaitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(200);
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

bool makeFixture()
{
    Fixture& f = fixture();
    f.ffmpeg = locateExecutable(QStringLiteral("ffmpeg"));
    if (!f.folder.isValid() || f.ffmpeg.isEmpty())
        return false;
    f.video = f.folder.filePath(QStringLiteral("fragmented.mp4"));
    QProcess make;
    make.start(f.ffmpeg,
        {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30", "-t", "60",
            "-c:v", "libx264", "-preset", "ultrafast", "-crf", "20", "-pix_fmt", "yuv420p", "-g", "30", "-movflags",
            fragmentedRecordingMovflags(false), f.video});
    if (!make.waitForFinished(kWaitMs) || make.exitCode() != 0)
        return false;

    // The stand-in programs first on PATH.
    const QString programs = f.folder.filePath(QStringLiteral("programs"));
    f.scenario = f.folder.filePath(QStringLiteral("scenario"));
    const QString script = QStringLiteral(ORVANTHELIX_SOURCE_DIR "/tests/platform/windows/fake-recorder-ffmpeg.sh");
    if (!QDir().mkpath(programs) || !QDir().mkpath(f.scenario))
        return false;
    for (const QString& name : {QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")})
        if (!QFile::copy(script, programs + u'/' + name)
            || !QFile::setPermissions(programs + u'/' + name, QFile::ReadOwner | QFile::ExeOwner))
            return false;
    if (!QFile::link(f.video, f.scenario + QStringLiteral("/video"))
        || !writeFile(f.scenario + QStringLiteral("/stdout"), "frame=1\nprogress=continue\n"))
        return false;
    qputenv("PATH", QFile::encodeName(programs) + ':' + qgetenv("PATH"));
    qputenv("ORVANTHELIX_RECORDER_SCENARIO", QFile::encodeName(f.scenario));

    f.desktop = std::make_shared<os::FakeDesktop>();
    os::replaceActiveBackend(std::make_unique<os::FakeBackend>(f.desktop));
    f.desktop->setMonitors(os::FakeDesktop::monitorsForQtScreens());
    f.desktop->update([](os::FakeDesktopState& state) {
        state.display = QStringLiteral(":99.0");
        state.cursor = QPoint(150, 150);
    });
    // The pointer sampler keeps to about real time on the scripted clock.
    f.desktop->setCallHook(
        os::FakeCall::SleepUntil, [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(30)); });

    f.recorder = std::make_unique<windows::VideoRecorder>();
    bool probed = false;
    QObject::connect(f.recorder.get(), &VideoRecordingService::capabilitiesChanged, [&] { probed = true; });
    f.recorder->refreshCapabilities();
    return waitFor([&] { return probed; }) && f.recorder->capabilities().available;
}

// The stand-in's frame times, on the scripted wall clock of this recording.
QByteArray frameLines(qint64 startUs)
{
    QByteArray lines = "[showinfo@cursor @ 0x55d0c3a4e2c0] config in time_base: 1/1000000, frame_rate: 30/1\n";
    for (int n = 0; n < 30; ++n)
        lines += "[showinfo@cursor @ 0x55d0c3a4e2c0] n:" + QByteArray::number(n)
            + " pts:" + QByteArray::number(startUs + n * 33333) + " pts_time:0 duration:33333\n";
    return lines;
}

void BM_StopToCompleted(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("no ffmpeg, or the fixture could not be made");
        return;
    }
    const QString output = f.folder.filePath(QStringLiteral("out.mp4"));
    VideoRecordingOptions options;
    options.region = QRect(100, 100, 1280, 720);
    options.outputPath = output;

    for (auto _ : state) {
        QFile::remove(output);
        QFile::remove(output + QStringLiteral(".cursor.json"));
        if (!writeFile(f.scenario + QStringLiteral("/stderr"), frameLines(f.desktop->wallClockUs() + 1000))) {
            state.SkipWithError("the scenario could not be written");
            return;
        }
        bool prepared = false;
        bool started = false;
        std::optional<VideoRecordingOutcome> outcome;
        QObject context;
        QObject::connect(f.recorder.get(), &VideoRecordingService::prepared, &context, [&] { prepared = true; });
        QObject::connect(
            f.recorder.get(), &VideoRecordingService::recordingStarted, &context, [&] { started = true; });
        QObject::connect(f.recorder.get(), &VideoRecordingService::completed, &context,
            [&](const VideoRecordingOutcome& o) { outcome = o; });
        f.recorder->prepare(options);
        if (!waitFor([&] { return prepared || outcome; }) || outcome) {
            state.SkipWithError("not prepared");
            return;
        }
        f.recorder->start();
        if (!waitFor([&] { return started || outcome; }) || outcome) {
            state.SkipWithError("not started");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        f.recorder->stop();
        if (!waitFor([&] { return outcome.has_value(); }) || outcome->status != 0) {
            state.SkipWithError(outcome ? qPrintable(outcome->message) : "no outcome");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_RemuxAlone(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("no ffmpeg, or the fixture could not be made");
        return;
    }
    const QString output = f.folder.filePath(QStringLiteral("remux.mp4"));
    for (auto _ : state) {
        QFile::remove(output);
        QElapsedTimer timer;
        timer.start();
        QProcess remux;
        remux.start(f.ffmpeg, faststartRemuxArguments(f.video, output));
        if (!remux.waitForFinished(kWaitMs) || remux.exitCode() != 0) {
            state.SkipWithError("the rewrite failed");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

BENCHMARK(BM_StopToCompleted)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemuxAlone)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir screens;
    if (!bench::useOffscreenScreens(
            R"({"screens":[{"name":"A","x":0,"y":0,"width":1920,"height":1080,"dpr":1}]})", screens.path()))
        return 1;
    QApplication app(argc, argv);
    fixture().ready = makeFixture();
    bench::runBenchmarksWithRatios(argc, argv,
        {{"stop to completed / rewrite alone (goal <= 2)", "BM_StopToCompleted/iterations:1/repeats:7/manual_time",
            "BM_RemuxAlone/iterations:1/repeats:7/manual_time"}});
    fixture().recorder.reset();
    return 0;
}
