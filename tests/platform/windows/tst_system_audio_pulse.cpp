// The system-sound recorder against a real sound server: a private
// PulseAudio with two null outputs, a tone played into the default one by
// ffmpeg, and what happens when no server answers at all.

#include "support/TestMain.h"

#include "WavContents.h"

#include "ocr/ExecutableLookup.h"
#include "platform/os/Clock.h"
#include "platform/windows/PulseMonitorSource.h"
#include "platform/windows/SystemAudioDevices.h"
#include "platform/windows/SystemAudioRecorder.h"
#include "support/PrivatePulseAudio.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <memory>

using namespace orvanthelix;

namespace {

constexpr int kReadyTimeoutMs = 5000;

// Asks politely first and kills only after two seconds. Does nothing for a process that is not
// running, so the player can be ended both in a test and again in the clean-up.
void endProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

// The monitor of the server's default output, which the tone plays into.
QString defaultMonitor()
{
    return QString::fromLatin1(test::PrivatePulseAudio::kFirstSink) + QStringLiteral(".monitor");
}

} // namespace

class SystemAudioPulseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test runs the slots in this order, and it matters: the first three need the server, the
    // fourth stops it, and the last one points the environment away from it.
    void listsTheNullOutputsMonitor();
    void recordsWhatPlays();
    void recordsAListedMonitorInChunks();
    void losesTheDeviceWithTheServer(); // ends the server
    void withoutAServerNothingStarts();

private:
    // Plays a tone into the null output until the test ends.
    void playTone();

    QTemporaryDir m_folder;
    std::unique_ptr<test::PrivatePulseAudio> m_server;
    QProcess m_player;
    QString m_skipReason; // why there is no private server
};

void SystemAudioPulseTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
        // Only remembers the reason, because QSKIP in this slot would skip every test, and
        // withoutAServerNothingStarts() can run without an installed server.
        m_skipReason = QStringLiteral("pulseaudio and pactl are not installed (pulseaudio, pulseaudio-utils)");
        return;
    }
    m_server = std::make_unique<test::PrivatePulseAudio>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
}

void SystemAudioPulseTest::cleanupTestCase()
{
    // The player goes before the server it plays into.
    endProcess(m_player);
    m_server.reset();
}

void SystemAudioPulseTest::playTone()
{
    // The recording tests share one player; if the tone from an earlier test is still playing, it
    // is used again.
    if (m_player.state() != QProcess::NotRunning)
        return;
    // Nobody reads the player's output, so it is discarded instead of piling up in this process.
    m_player.setStandardOutputFile(QProcess::nullDevice());
    m_player.setStandardErrorFile(QProcess::nullDevice());
    // The -re option feeds the tone in real time; without it ffmpeg would generate the 60 seconds
    // as fast as the output takes them. "tone" names the stream, not a device, so the sound goes
    // to the default output.
    m_player.start(locateExecutable(QStringLiteral("ffmpeg")),
        {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-re"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=48000"),
            QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-f"), QStringLiteral("pulse"),
            QStringLiteral("tone")});
    QVERIFY(m_player.waitForStarted(kReadyTimeoutMs));
}

void SystemAudioPulseTest::listsTheNullOutputsMonitor()
{
    if (!m_skipReason.isEmpty())
        QSKIP(qPrintable(m_skipReason));
    const QList<QPair<QString, QString>> devices = windows::systemAudioDevices();
    // Both null outputs have a monitor, and the default one is expected first.
    QCOMPARE(devices.size(), 2);
    QCOMPARE(devices.at(0).first, defaultMonitor());
    QCOMPARE(devices.at(0).second, QStringLiteral("Monitor of Null Output"));
    QCOMPARE(devices.at(1).first, QString::fromLatin1(test::PrivatePulseAudio::kSecondSink) + QStringLiteral(".monitor"));
    QVERIFY(windows::systemAudioAvailable());
}

// Two seconds of file mode: the tone is in the file, which lasts from its
// start time to the stop.
void SystemAudioPulseTest::recordsWhatPlays()
{
    if (!m_skipReason.isEmpty())
        QSKIP(qPrintable(m_skipReason));
    playTone();
    os::SteadyClock clock;
    // Source and recorder work on the same clock as the test, so the recorder's start can be
    // compared with the times taken here. The clock is declared first and so outlives both.
    windows::SystemAudioRecorder recorder(std::make_unique<windows::PulseMonitorSource>(clock), clock);
    const QString path = m_folder.filePath(QStringLiteral("take.wav"));
    const qint64 startedAt = clock.wallClockUs();
    QVERIFY(recorder.startFile(path));
    QThread::msleep(2000);
    const qint64 stoppedAt = clock.wallClockUs();
    QCOMPARE(recorder.stop(), QString());

    // Null outputs report up to two seconds of latency.
    const qint64 startOffsetUs = recorder.startUs() - startedAt;
    // The two seconds of latency plus one of slack, in either direction.
    QVERIFY2(qAbs(startOffsetUs) < 3000000, qPrintable(QString::number(startOffsetUs)));
    const test::WavContents wav = test::readWav(path);
    QVERIFY2(wav.problem.isEmpty(), qPrintable(wav.problem));
    QCOMPARE(wav.formatBlock, windows::PulseMonitorSource::captureFormat().formatBlock);
    // 48000 frames a second of 4 bytes each, so a take of two seconds has about 384000 bytes.
    const double seconds = double(wav.data.size()) / (48000 * 4);
    QVERIFY2(seconds >= 1.9, qPrintable(QString::number(seconds)));
    // Measured from the recorder's own start, not from startedAt, since latency may have moved
    // that start; the end has to agree with the stop to within 0.2 seconds.
    QVERIFY2(qAbs(seconds - double(stoppedAt - recorder.startUs()) / 1e6) < 0.2, qPrintable(QString::number(seconds)));
    const auto* frames = reinterpret_cast<const qint16*>(wav.data.constData());
    int loudest = 0;
    // Walks over single 16-bit samples of both channels. Widening to int before abs() keeps -32768
    // from overflowing.
    for (qsizetype i = 0; i < wav.data.size() / 2; ++i)
        loudest = std::max(loudest, std::abs(int(frames[i])));
    // Tells the tone from the silence an idle null output delivers; full scale is 32767.
    QVERIFY2(loudest > 1000, qPrintable(QString::number(loudest)));
}

void SystemAudioPulseTest::recordsAListedMonitorInChunks()
{
    if (!m_skipReason.isEmpty())
        QSKIP(qPrintable(m_skipReason));
    playTone();
    os::SteadyClock clock;
    windows::SystemAudioRecorder recorder(std::make_unique<windows::PulseMonitorSource>(clock), clock);
    // Names the monitor explicitly, whereas the file recording above leaves the choice to the
    // recorder.
    QVERIFY(recorder.startSegments(m_folder.path(), defaultMonitor()));
    QList<windows::SystemAudioSegment> segments;
    // The comma expression runs on every retry: it first adds what the recorder hands over, then
    // tests whether anything has come.
    QTRY_VERIFY_WITH_TIMEOUT((segments += recorder.takeSegments(), !segments.isEmpty()), 10000);
    QCOMPARE(recorder.stop(), QString());
    const windows::SystemAudioSegment& first = segments.constFirst();
    QCOMPARE(first.path, m_folder.filePath(QStringLiteral("audio-000000000.wav")));
    QCOMPARE(first.startUs, recorder.startUs());
    // Chunks are cut to exactly two seconds, which makes 2 * 48000 * 4 = 384000 bytes of sound in
    // the file below.
    QCOMPARE(first.endUs - first.startUs, 2000000);
    QCOMPARE(test::readWav(first.path).data.size(), 2 * 48000 * 4);
}

void SystemAudioPulseTest::losesTheDeviceWithTheServer()
{
    if (!m_skipReason.isEmpty())
        QSKIP(qPrintable(m_skipReason));
    os::SteadyClock clock;
    windows::SystemAudioRecorder recorder(std::make_unique<windows::PulseMonitorSource>(clock), clock);
    QVERIFY(recorder.startFile(m_folder.filePath(QStringLiteral("cut.wav"))));
    // The recording is already running when first the player and then the server go away, so the
    // loss hits it in the middle.
    endProcess(m_player);
    m_server->stop();
    // ffmpeg ends, or hangs and stops delivering.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.failed(), windows::PulseMonitorSource::kStallTimeoutMs + 5000);
    // The message names WASAPI with PulseAudio too; the comparison is with that exact text.
    QCOMPARE(recorder.stop(), QStringLiteral("WASAPI device lost"));
    // Even a recording cut short has to leave a readable WAV file behind.
    const test::WavContents wav = test::readWav(m_folder.filePath(QStringLiteral("cut.wav")));
    QVERIFY2(wav.problem.isEmpty(), qPrintable(wav.problem));
}

void SystemAudioPulseTest::withoutAServerNothingStarts()
{
    // Points PulseAudio clients, including processes started from here, at a socket path in the
    // test folder where no server listens.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_folder.filePath(QStringLiteral("nothing"))));
    QVERIFY(windows::systemAudioDevices().isEmpty());
    QVERIFY(!windows::systemAudioAvailable());
    os::SteadyClock clock;
    windows::SystemAudioRecorder recorder(std::make_unique<windows::PulseMonitorSource>(clock), clock);
    QVERIFY(!recorder.startFile(m_folder.filePath(QStringLiteral("silent.wav"))));
    // stop() gives the reason even though the start failed, and failed() still holds afterwards.
    QCOMPARE(recorder.stop(), QStringLiteral("WASAPI loopback initialization failed"));
    QVERIFY(recorder.failed());
    if (m_server)
        qputenv("PULSE_SERVER", m_server->serverAddress().toLocal8Bit());
}

ORVANTHELIX_TEST_MAIN(SystemAudioPulseTest)
#include "tst_system_audio_pulse.moc"
