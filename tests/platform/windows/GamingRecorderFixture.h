#pragma once

// The gaming recorder on the scripted desktop with a stand-in ffmpeg
// (fake-gaming-ffmpeg.sh) first on PATH: monitors A and B of DesktopFixture
// on the display ":99.0", PulseAudio sources "null.monitor" and "mic1", and
// a scenario folder that tells the stand-in ring what to print and do.

#include "support/DesktopFixture.h"
#include "support/TestEnvironment.h"

#include "platform/windows/WindowsGamingRecorder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace orvanthelix::test {

inline constexpr char kGamingPulseSources[] = "Auto-detected sources for pulse:\n"
                                              "* null.monitor [Monitor of Null Output] (audio)\n"
                                              "  mic1 [USB-Mikrofon] (audio)\n";

// Programs and a scenario of their own; PATH and the scenario variable point
// at them for as long as the object lives. Without ffprobe, PATH holds the
// stand-in alone, so that the system's ffprobe is not found either.
class StandInGamingTools {
public:
    explicit StandInGamingTools(bool withFfprobe = true)
        : m_path(qgetenv("PATH"))
    {
        const QString script = sourceDir() + QStringLiteral("/tests/platform/windows/fake-gaming-ffmpeg.sh");
        for (const QString& name : {QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")}) {
            if (name == QStringLiteral("ffprobe") && !withFfprobe)
                continue;
            m_ready = m_ready && QFile::copy(script, m_programs.filePath(name))
                && QFile::setPermissions(m_programs.filePath(name), QFile::ReadOwner | QFile::ExeOwner);
        }
        m_ready = m_ready && m_programs.isValid() && m_scenario.isValid()
            && write(QStringLiteral("pulse-sources"), kGamingPulseSources) && write(QStringLiteral("mode"), "quit");
        qputenv("PATH", QFile::encodeName(m_programs.path()) + (withFfprobe ? ':' + m_path : QByteArray()));
        qputenv("ORVANTHELIX_GAMING_SCENARIO", QFile::encodeName(m_scenario.path()));
    }
    ~StandInGamingTools()
    {
        qputenv("PATH", m_path);
        qunsetenv("ORVANTHELIX_GAMING_SCENARIO");
    }

    bool isReady() const { return m_ready; }
    QString scenarioFile(const QString& name) const { return m_scenario.filePath(name); }
    bool write(const QString& name, const QByteArray& contents) const
    {
        QFile file(scenarioFile(name));
        return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
    }
    QByteArray read(const QString& name) const
    {
        QFile file(scenarioFile(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QByteArray m_path;
    QTemporaryDir m_programs;
    QTemporaryDir m_scenario;
    bool m_ready = true;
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

// One showinfo line of the ring.
inline QByteArray ringConfigLine(const char* instance)
{
    return QByteArray("[") + instance + " @ 0x55d0c3a4e2c0] config in time_base: 1/1000000, frame_rate: 30/1\n";
}
inline QByteArray ringFrameLine(const char* instance, qint64 pts)
{
    return QByteArray("[") + instance + " @ 0x55d0c3a4e2c0] n:   0 pts:" + QByteArray::number(pts)
        + " pts_time:1798761600.05 duration:1 fmt:bgr0\n";
}

} // namespace orvanthelix::test
