// The system-sound recorder against a real sound server: a private
// PulseAudio with a null output per test run, a tone played into it by
// ffmpeg, and what happens when no server answers at all.

#include "support/TestMain.h"

#include "WavContents.h"

#include "ocr/ExecutableLookup.h"
#include "platform/os/Clock.h"
#include "platform/windows/PulseMonitorSource.h"
#include "platform/windows/SystemAudioDevices.h"
#include "platform/windows/SystemAudioRecorder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <memory>

using namespace orvanthelix;

namespace {

constexpr int kReadyTimeoutMs = 5000;

bool answers(const QString& pactl)
{
    QProcess info;
    info.start(pactl, {QStringLiteral("info")});
    return info.waitForFinished(1000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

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

} // namespace

class SystemAudioPulseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void listsTheNullOutputsMonitor();
    void recordsWhatPlays();
    void recordsAListedMonitorInChunks();
    void losesTheDeviceWithTheServer(); // ends the server
    void withoutAServerNothingStarts();

private:
    // Plays a tone into the null output until the test ends.
    void playTone();

    QTemporaryDir m_folder;
    QProcess m_server;
    QProcess m_player;
    QByteArray m_serverAddress;
    QString m_skipReason; // why there is no private server
};

void SystemAudioPulseTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    const QString pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    if (pulseaudio.isEmpty() || pactl.isEmpty()) {
        m_skipReason = QStringLiteral("pulseaudio and pactl are not installed (pulseaudio, pulseaudio-utils)");
        return;
    }
    // A server of its own: its own runtime folder and home, nothing loaded
    // but a null output and the local socket.
    const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
    const QString home = m_folder.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(runtime) && QDir().mkpath(home));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("HOME"), home);
    m_server.setProcessEnvironment(environment);
    m_server.setStandardOutputFile(QProcess::nullDevice());
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(pulseaudio,
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
            QStringLiteral("-L"), QStringLiteral("module-null-sink"), QStringLiteral("-L"),
            QStringLiteral("module-native-protocol-unix")});
    QVERIFY(m_server.waitForStarted(kReadyTimeoutMs));
    m_serverAddress = "unix:" + QFile::encodeName(runtime) + "/pulse/native";
    qputenv("PULSE_SERVER", m_serverAddress);
    const QDeadlineTimer ready(kReadyTimeoutMs);
    while (!answers(pactl) && !ready.hasExpired() && m_server.state() == QProcess::Running)
        QThread::msleep(50);
    QVERIFY2(answers(pactl), "the private PulseAudio did not answer within 5 s");
}

void SystemAudioPulseTest::cleanupTestCase()
{
    endProcess(m_player);
    endProcess(m_server);
}

void SystemAudioPulseTest::playTone()
{
    if (m_player.state() != QProcess::NotRunning)
        return;
    m_player.setStandardOutputFile(QProcess::nullDevice());
    m_player.setStandardErrorFile(QProcess::nullDevice());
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
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.at(0).first, QStringLiteral("null.monitor"));
    QCOMPARE(devices.at(0).second, QStringLiteral("Monitor of Null Output"));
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
    windows::SystemAudioRecorder recorder(std::make_unique<windows::PulseMonitorSource>(clock), clock);
    const QString path = m_folder.filePath(QStringLiteral("take.wav"));
    const qint64 startedAt = clock.wallClockUs();
    QVERIFY(recorder.startFile(path));
    QThread::msleep(2000);
    const qint64 stoppedAt = clock.wallClockUs();
    QCOMPARE(recorder.stop(), QString());

    // Null outputs report up to two seconds of latency.
    const qint64 startOffsetUs = recorder.startUs() - startedAt;
    QVERIFY2(qAbs(startOffsetUs) < 3000000, qPrintable(QString::number(startOffsetUs)));
    const test::WavContents wav = test::readWav(path);
    QVERIFY2(wav.problem.isEmpty(), qPrintable(wav.problem));
    QCOMPARE(wav.formatBlock, windows::PulseMonitorSource::captureFormat().formatBlock);
    const double seconds = double(wav.data.size()) / (48000 * 4);
    QVERIFY2(seconds >= 1.9, qPrintable(QString::number(seconds)));
    QVERIFY2(qAbs(seconds - double(stoppedAt - recorder.startUs()) / 1e6) < 0.2, qPrintable(QString::number(seconds)));
    const auto* frames = reinterpret_cast<const qint16*>(wav.data.constData());
    int loudest = 0;
    for (qsizetype i = 0; i < wav.data.size() / 2; ++i)
        loudest = std::max(loudest, std::abs(int(frames[i])));
    QVERIFY2(loudest > 1000, qPrintable(QString::number(loudest)));
}

void SystemAudioPulseTest::recordsAListedMonitorInChunks()
{
    if (!m_skipReason.isEmpty())
        QSKIP(qPrintable(m_skipReason));
    playTone();
    os::SteadyClock clock;
    windows::SystemAudioRecorder recorder(std::make_unique<windows::PulseMonitorSource>(clock), clock);
    QVERIFY(recorder.startSegments(m_folder.path(), QStringLiteral("null.monitor")));
    QList<windows::SystemAudioSegment> segments;
    QTRY_VERIFY_WITH_TIMEOUT((segments += recorder.takeSegments(), !segments.isEmpty()), 10000);
    QCOMPARE(recorder.stop(), QString());
    const windows::SystemAudioSegment& first = segments.constFirst();
    QCOMPARE(first.path, m_folder.filePath(QStringLiteral("audio-000000000.wav")));
    QCOMPARE(first.startUs, recorder.startUs());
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
    endProcess(m_player);
    endProcess(m_server);
    // ffmpeg ends, or hangs and stops delivering.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.failed(), windows::PulseMonitorSource::kStallTimeoutMs + 5000);
    QCOMPARE(recorder.stop(), QStringLiteral("WASAPI device lost"));
    const test::WavContents wav = test::readWav(m_folder.filePath(QStringLiteral("cut.wav")));
    QVERIFY2(wav.problem.isEmpty(), qPrintable(wav.problem));
}

void SystemAudioPulseTest::withoutAServerNothingStarts()
{
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_folder.filePath(QStringLiteral("nothing"))));
    QVERIFY(windows::systemAudioDevices().isEmpty());
    QVERIFY(!windows::systemAudioAvailable());
    os::SteadyClock clock;
    windows::SystemAudioRecorder recorder(std::make_unique<windows::PulseMonitorSource>(clock), clock);
    QVERIFY(!recorder.startFile(m_folder.filePath(QStringLiteral("silent.wav"))));
    QCOMPARE(recorder.stop(), QStringLiteral("WASAPI loopback initialization failed"));
    QVERIFY(recorder.failed());
    qputenv("PULSE_SERVER", m_serverAddress);
}

ORVANTHELIX_TEST_MAIN(SystemAudioPulseTest)
#include "tst_system_audio_pulse.moc"
