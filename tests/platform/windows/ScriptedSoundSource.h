#pragma once

// A sound source that plays a script on the scripted desktop's clock, in
// place of the audio engine, for the system-sound recorder's tests and
// benchmark. The recorder's sleeps move that clock at once, so a script of
// minutes runs in moments.

#include "platform/os/fake/FakeDesktop.h"
#include "platform/windows/PulseMonitorSource.h"
#include "platform/windows/SoundPacketSource.h"

#include <QByteArray>
#include <QList>
#include <QSemaphore>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <utility>

namespace orvanthelix::test {

// One block of the script; times in microseconds after the script's start.
struct ScriptedPacket {
    qint64 arrivalUs = 0; // when next() hands it out
    qint64 positionUs = 0;
    qint64 frames = 0;
    char fill = 1; // the byte its frames are made of; 0 would read as silence
    bool silent = false;
    bool timestampError = false;
    bool unreadable = false; // next() fails on it
};

struct SoundScript {
    windows::SoundFormat format = windows::PulseMonitorSource::captureFormat();
    QStringList devices;   // accepted beside the default ("")
    bool opens = true;
    bool starts = true;
    QList<ScriptedPacket> packets; // by arrival
    std::optional<qint64> lostAtUs; // from then on the device is gone
    qint64 endAtUs = 1000000;       // from then on the test's end is called
};

class ScriptedSoundSource final : public windows::SoundPacketSource {
public:
    // end runs once, on the capture thread, when the clock passes the script's
    // end; tests stop the recorder there (requestStop).
    ScriptedSoundSource(os::FakeDesktop& desktop, SoundScript script, std::function<void()> end)
        : m_desktop(desktop)
        , m_script(std::move(script))
        , m_end(std::move(end))
        , m_originUs(desktop.wallClockUs())
    {
    }

    qint64 originUs() const { return m_originUs; }
    int starts() const { return m_starts.load(); }
    // Waits until the capture has let go of the source, after its end or an error.
    bool waitForClose(int timeoutMs = 60000) { return m_closed.tryAcquire(1, timeoutMs); }

    std::optional<windows::SoundFormat> open(const QString& device) override
    {
        if (!m_script.opens || (!device.isEmpty() && !m_script.devices.contains(device)))
            return std::nullopt;
        return m_script.format;
    }

    bool start(qint64* startUs) override
    {
        ++m_starts;
        *startUs = m_originUs;
        return m_script.starts;
    }

    windows::SoundPacketRead next(windows::SoundPacket* packet) override
    {
        const qint64 now = m_desktop.wallClockUs() - m_originUs;
        if (now >= m_script.endAtUs && m_end)
            std::exchange(m_end, nullptr)();
        if (m_script.lostAtUs && now >= *m_script.lostAtUs)
            return windows::SoundPacketRead::Lost;
        if (m_next >= m_script.packets.size() || m_script.packets.at(m_next).arrivalUs > now)
            return windows::SoundPacketRead::Nothing;
        const ScriptedPacket& scripted = m_script.packets.at(m_next);
        if (scripted.unreadable)
            return windows::SoundPacketRead::Failed;
        m_data.fill(scripted.fill, qsizetype(scripted.frames * m_script.format.blockAlign));
        *packet = {m_data.constData(), scripted.frames, m_originUs + scripted.positionUs, scripted.silent,
            scripted.timestampError};
        return windows::SoundPacketRead::Packet;
    }

    void release() override { ++m_next; }

    void close() override { m_closed.release(); }

private:
    os::FakeDesktop& m_desktop;
    const SoundScript m_script;
    std::function<void()> m_end;
    const qint64 m_originUs;
    qsizetype m_next = 0;
    QByteArray m_data;
    std::atomic<int> m_starts = 0;
    QSemaphore m_closed;
};

} // namespace orvanthelix::test
