#pragma once

// The gaming recorder on the scripted desktop with a stand-in ffmpeg
// (fake-gaming-ffmpeg.sh) first on PATH: monitors A and B of DesktopFixture
// on the display ":99.0", PulseAudio sources "null.monitor" and "mic1", and
// a scenario folder that tells the stand-in ring what to print and do.

#include "StandInTools.h"
#include "support/DesktopFixture.h"

#include "platform/windows/WindowsGamingRecorder.h"

#include <QSignalSpy>

#include <memory>

namespace orvanthelix::test {

// The stand-in ffmpeg (and ffprobe) with a ring scenario that quits.
class StandInGamingTools : public StandInTools {
public:
    explicit StandInGamingTools(bool withFfprobe = true)
        : StandInTools(QStringLiteral("fake-gaming-ffmpeg.sh"), "ORVANTHELIX_GAMING_SCENARIO",
              withFfprobe ? QStringList{QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")}
                          : QStringList{QStringLiteral("ffmpeg")},
              withFfprobe)
    {
        requireReady(write(QStringLiteral("pulse-sources"), kStandInPulseSources)
            && write(QStringLiteral("mode"), "quit"));
    }
};

// The scripted desktop the recorder runs on, with a display to grab.
inline std::shared_ptr<os::FakeDesktop> installGamingDesktop()
{
    std::shared_ptr<os::FakeDesktop> desktop = installFakeDesktop();
    desktop->setMonitors(twoMonitors());
    desktop->update([](os::FakeDesktopState& state) { state.display = QStringLiteral(":99.0"); });
    return desktop;
}

// A recorder once its first probe has answered; null when it never did.
inline std::unique_ptr<windows::WindowsGamingRecorder> probedGamingRecorder()
{
    auto recorder = std::make_unique<windows::WindowsGamingRecorder>();
    QSignalSpy probed(recorder.get(), &GamingRecordingService::capabilitiesChanged);
    if (!probed.wait(20000))
        return nullptr;
    return recorder;
}

// One frame line of the ring's showinfo filters.
inline QByteArray ringFrameLine(const char* instance, qint64 pts)
{
    return QByteArray("[") + instance + " @ 0x55d0c3a4e2c0] n:   0 pts:" + QByteArray::number(pts)
        + " pts_time:1798761600.05 duration:1 fmt:bgr0\n";
}

} // namespace orvanthelix::test
