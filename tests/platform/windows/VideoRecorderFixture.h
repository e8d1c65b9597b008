#pragma once

// The screen recorder with a stand-in ffmpeg and ffprobe
// (fake-recorder-ffmpeg.sh) first on PATH, on the scripted desktop of
// DesktopFixture with the display ":99.0", or on the real one. Records what
// the recorder emits, in order.

#include "StandInTools.h"
#include "support/DesktopFixture.h"

#include "platform/windows/VideoRecorder.h"

#include <QSignalSpy>
#include <QStringList>

#include <chrono>
#include <memory>
#include <thread>

namespace orvanthelix::test {

inline constexpr char kRecorderCameras[] = "Auto-detected sources for video4linux2,v4l2:\n"
                                           "* /dev/video0 [UVC Camera (046d:0825)] (none)\n";

// The stand-in ffmpeg and ffprobe, which note every call.
class StandInRecorderTools : public StandInTools {
public:
    StandInRecorderTools()
        : StandInTools(QStringLiteral("fake-recorder-ffmpeg.sh"), "ORVANTHELIX_RECORDER_SCENARIO",
              {QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")})
    {
        requireReady(write(QStringLiteral("pulse-sources"), kStandInPulseSources)
            && write(QStringLiteral("v4l2-sources"), kRecorderCameras));
    }

    // The calls of the stand-ins, "<program> <arguments>" each.
    QStringList calls() const
    {
        return QString::fromUtf8(read(QStringLiteral("calls"))).split(u'\n', Qt::SkipEmptyParts);
    }
};

// The scripted desktop the recorder runs on. Each sleep of the pointer
// sampler takes a little real time, so that the scripted clock runs about as
// fast as the real one instead of racing ahead.
inline std::shared_ptr<os::FakeDesktop> installRecorderDesktop(bool pacedSampler = true)
{
    std::shared_ptr<os::FakeDesktop> desktop = installFakeDesktop();
    desktop->setMonitors(twoMonitors());
    desktop->update([](os::FakeDesktopState& state) {
        state.display = QStringLiteral(":99.0");
        state.cursor = QPoint(150, 150);
    });
    if (pacedSampler)
        desktop->setCallHook(os::FakeCall::SleepUntil,
            [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(25)); });
    return desktop;
}

// What the recorder emitted, in order: "capabilities", "prepared",
// "started", "state <n>", "completed".
class RecorderEvents : public QObject {
public:
    explicit RecorderEvents(windows::VideoRecorder& recorder)
    {
        connect(&recorder, &VideoRecordingService::capabilitiesChanged, this,
            [this] { names << QStringLiteral("capabilities"); });
        connect(&recorder, &VideoRecordingService::prepared, this, [this] { names << QStringLiteral("prepared"); });
        connect(&recorder, &VideoRecordingService::recordingStarted, this,
            [this] { names << QStringLiteral("started"); });
        connect(&recorder, &VideoRecordingService::stateChanged, this,
            [this](VideoRecordingState state) { names << QStringLiteral("state %1").arg(int(state)); });
        connect(&recorder, &VideoRecordingService::completed, this, [this](const VideoRecordingOutcome& outcome) {
            names << QStringLiteral("completed");
            outcomes << outcome;
        });
    }

    // Exactly one completed, right after the Idle state.
    bool endedOnce() const
    {
        return outcomes.size() == 1 && names.size() >= 2 && names.last() == QStringLiteral("completed")
            && names.at(names.size() - 2) == QStringLiteral("state 0");
    }

    QStringList names;
    QList<VideoRecordingOutcome> outcomes;
};

// A recorder once its probe has answered; null when it never did.
inline std::unique_ptr<windows::VideoRecorder> probedRecorder(int timeoutMs = 20000)
{
    auto recorder = std::make_unique<windows::VideoRecorder>();
    QSignalSpy probed(recorder.get(), &VideoRecordingService::capabilitiesChanged);
    recorder->refreshCapabilities();
    if (!probed.wait(timeoutMs))
        return nullptr;
    return recorder;
}

// One frame line of the live recording's showinfo filters, as ffmpeg 5.1
// prints it.
inline QByteArray showinfoFrameLine(const char* instance, int n, qint64 pts)
{
    return QByteArray("[") + instance + " @ 0x55d0c3a4e2c0] n:" + QByteArray::number(n).rightJustified(4, ' ')
        + " pts:" + QByteArray::number(pts) + " pts_time:" + QByteArray::number(double(pts) / 1e6, 'f', 6)
        + " duration:33333 fmt:bgr0 sar:1/1 s:320x240 i:P iskey:1 type:I checksum:00000000\n";
}

} // namespace orvanthelix::test
