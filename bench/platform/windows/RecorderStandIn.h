#pragma once

// The screen recorder over the tests' stand-in ffmpeg
// (tests/platform/windows/fake-recorder-ffmpeg.sh) on the scripted desktop:
// the stand-in hands over 60 s of 1280 x 720 made by the real ffmpeg as
// ffmpeg 5.1 records it, and the rewrite and the check run the real ffmpeg
// and ffprobe.

#include "support/FfmpegMedia.h"

#include "platform/os/ActiveBackend.h"
#include "platform/os/fake/FakeBackend.h"
#include "platform/os/fake/FakeDesktop.h"
#include "video/recording/FfmpegSpellings.h"
#include "video/recording/VideoRecordingService.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace orvanthelix::bench {

inline constexpr int kRecorderWaitMs = 120000;

inline bool waitFor(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(kRecorderWaitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(200);
    }
    return true;
}

inline bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

struct RecorderStandIn {
    QTemporaryDir folder;
    QString video;    // 60 s of 1280 x 720, fragmented as ffmpeg 5.1 records
    QString scenario; // the stand-in's folder
    QString ffmpeg;   // the real one
    std::shared_ptr<os::FakeDesktop> desktop;
    bool ready = false; // made, with the benchmark's recorders probed

    // Whether it is ready; skips the benchmark when not.
    bool readyFor(benchmark::State& state) const
    {
        if (!ready)
            state.SkipWithError("no ffmpeg, or the fixture could not be made");
        return ready;
    }

    // Makes the video (with comment in its comment tag, as the recorder
    // writes the recording options), puts the stand-ins first on PATH and
    // installs the scripted desktop; false when something is missing.
    bool make(const QString& comment = QString())
    {
        ffmpeg = ffmpegProgram(); // looked up, and kept, before the stand-ins go first on PATH
        if (!folder.isValid() || ffmpeg.isEmpty())
            return false;
        video = folder.filePath(QStringLiteral("fragmented.mp4"));
        QStringList arguments{"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                              "testsrc2=size=1280x720:rate=30", "-t", "60", "-c:v", "libx264", "-preset", "ultrafast",
                              "-crf", "20", "-pix_fmt", "yuv420p", "-g", "30", "-movflags",
                              fragmentedRecordingMovflags(false)};
        if (!comment.isEmpty())
            arguments << QStringLiteral("-metadata") << QStringLiteral("comment=") + comment;
        if (!makeWithFfmpeg(arguments, video, kRecorderWaitMs))
            return false;

        const QString programs = folder.filePath(QStringLiteral("programs"));
        scenario = folder.filePath(QStringLiteral("scenario"));
        const QString script =
            QStringLiteral(ORVANTHELIX_SOURCE_DIR "/tests/platform/windows/fake-recorder-ffmpeg.sh");
        if (!QDir().mkpath(programs) || !QDir().mkpath(scenario))
            return false;
        for (const QString& name : {QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")})
            if (!QFile::copy(script, programs + u'/' + name)
                || !QFile::setPermissions(programs + u'/' + name, QFile::ReadOwner | QFile::ExeOwner))
                return false;
        if (!QFile::link(video, scenario + QStringLiteral("/video"))
            || !writeFile(scenario + QStringLiteral("/stdout"), "frame=1\nprogress=continue\n"))
            return false;
        qputenv("PATH", QFile::encodeName(programs) + ':' + qgetenv("PATH"));
        qputenv("ORVANTHELIX_RECORDER_SCENARIO", QFile::encodeName(scenario));

        desktop = std::make_shared<os::FakeDesktop>();
        os::replaceActiveBackend(std::make_unique<os::FakeBackend>(desktop));
        desktop->setMonitors(os::FakeDesktop::monitorsForQtScreens());
        desktop->update([](os::FakeDesktopState& state) {
            state.display = QStringLiteral(":99.0");
            state.cursor = QPoint(150, 150);
        });
        // The pointer sampler keeps to about real time on the scripted clock.
        desktop->setCallHook(
            os::FakeCall::SleepUntil, [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(30)); });
        return true;
    }

    // The frame times the stand-in prints for the next recording, which
    // starts now on the scripted wall clock.
    bool scriptNextRecording() const
    {
        const qint64 startUs = desktop->wallClockUs() + 1000;
        QByteArray lines = "[showinfo@cursor @ 0x55d0c3a4e2c0] config in time_base: 1/1000000, frame_rate: 30/1\n";
        for (int n = 0; n < 30; ++n)
            lines += "[showinfo@cursor @ 0x55d0c3a4e2c0] n:" + QByteArray::number(n)
                + " pts:" + QByteArray::number(startUs + n * 33333) + " pts_time:0 duration:33333\n";
        return writeFile(scenario + QStringLiteral("/stderr"), lines);
    }
};

// Whether recorder answers its capability probe as available.
inline bool probedAvailable(VideoRecordingService& recorder)
{
    bool answered = false;
    QObject context;
    QObject::connect(&recorder, &VideoRecordingService::capabilitiesChanged, &context, [&] { answered = true; });
    recorder.refreshCapabilities();
    return waitFor([&] { return answered; }) && recorder.capabilities().available;
}

// Removes a recorded video and its cursor track.
inline void removeRecording(const QString& video)
{
    QFile::remove(video);
    QFile::remove(video + QStringLiteral(".cursor.json"));
}

// Records one take on recorder and gives how long its stop took to the
// outcome, in nanoseconds; nothing, with the reason, when the take failed.
inline std::optional<qint64> timeStopToCompleted(
    VideoRecordingService& recorder, const VideoRecordingOptions& options, QString* why)
{
    bool prepared = false;
    bool started = false;
    std::optional<VideoRecordingOutcome> outcome;
    QObject context;
    QObject::connect(&recorder, &VideoRecordingService::prepared, &context, [&] { prepared = true; });
    QObject::connect(&recorder, &VideoRecordingService::recordingStarted, &context, [&] { started = true; });
    QObject::connect(&recorder, &VideoRecordingService::completed, &context,
        [&](const VideoRecordingOutcome& o) { outcome = o; });
    recorder.prepare(options);
    if (!waitFor([&] { return prepared || outcome; }) || outcome) {
        *why = QStringLiteral("not prepared");
        return std::nullopt;
    }
    recorder.start();
    if (!waitFor([&] { return started || outcome; }) || outcome) {
        *why = QStringLiteral("not started");
        return std::nullopt;
    }
    QElapsedTimer timer;
    timer.start();
    recorder.stop();
    if (!waitFor([&] { return outcome.has_value(); }) || outcome->status != 0) {
        *why = outcome ? outcome->message : QStringLiteral("no outcome");
        return std::nullopt;
    }
    return timer.nsecsElapsed();
}

// Each iteration records one take on recorder into options' output, over a
// scenario scripted anew, and times its stop to its outcome (manual time).
inline void measureStopsToCompleted(benchmark::State& state, const RecorderStandIn& standIn,
    VideoRecordingService& recorder, const VideoRecordingOptions& options)
{
    for (auto _ : state) {
        removeRecording(options.outputPath);
        if (!standIn.scriptNextRecording()) {
            state.SkipWithError("the scenario could not be written");
            return;
        }
        QString why;
        const std::optional<qint64> stopNs = timeStopToCompleted(recorder, options, &why);
        if (!stopNs) {
            state.SkipWithError(qPrintable(why));
            return;
        }
        state.SetIterationTime(double(*stopNs) / 1e9);
    }
    removeRecording(options.outputPath);
}

} // namespace orvanthelix::bench
