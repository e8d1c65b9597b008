// The gaming ring with Debian's ffmpeg on a private X server: x11grab of the
// whole screen into two-second segments on the session's time axis, the end
// by "q", system sound from a private PulseAudio beside it, and a clip cut
// from the ring by the real export and check.

#include "support/TestMain.h"

#include "GamingRecorderFixture.h"
#include "support/PrivatePulseAudio.h"

#include "ocr/ExecutableLookup.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/GamingOutputSize.h"
#include "platform/windows/GamingSessionDirectory.h"

#include <QGuiApplication>
#include <QProcess>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace orvanthelix;
using windows::WindowsGamingRecorder;

namespace {

// Checks what the real tools write: segment names and times, picture size, sound files and the
// streams of a finished clip. The test case settles the backend, the tools and the sound server
// once, then each test gets a fresh recorder, starts it through prepareAndStart and polls the
// files in its session folder. Those files must be examined before the run ends, because the
// folder goes with it. The end is read from the last completed signal, and a default outcome
// stands in when none has arrived, so callers check the wait first.
VideoRecordingOutcome outcomeOf(const QSignalSpy& completed)
{
    return completed.isEmpty() ? VideoRecordingOutcome() : completed.last().at(0).value<VideoRecordingOutcome>();
}

QByteArray readFile(const QString& path)
{
    // A file that does not exist yet reads as empty, which lets the polling loops start before
    // ffmpeg has written its list.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class WindowsGamingRecorderX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void theRingKeepsSegmentsUntilStopped();
    void aStopBeforeFfmpegStartedQuitsItOnceStarted();
    void systemSoundFromAPrivateServer();
    void aSaveSixSecondsIntoARunGivesACheckedClip();

private:
    GamingRecordingOptions screenOptions() const;
    bool prepareAndStart(const GamingRecordingOptions& options);

    // Shared by all tests and created once in initTestCase, while the recorder below is replaced
    // for each test.
    std::unique_ptr<test::PrivatePulseAudio> m_pulse;
    std::unique_ptr<WindowsGamingRecorder> m_recorder;
};

void WindowsGamingRecorderX11Test::initTestCase()
{
    QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
    QVERIFY2(os::activeBackend().isAvailable(), qPrintable(os::activeBackend().unavailableReason()));
    // A skip in initTestCase skips every test of the class, so the tests can take both programs
    // for granted.
    if (locateExecutable(QStringLiteral("ffmpeg")).isEmpty() || locateExecutable(QStringLiteral("ffprobe")).isEmpty())
        QSKIP("ffmpeg and ffprobe are needed");
    // Before anything in the process talks to a sound server.
    m_pulse = std::make_unique<test::PrivatePulseAudio>();
}

void WindowsGamingRecorderX11Test::init()
{
    m_recorder = test::probedGamingRecorder();
    QVERIFY(m_recorder);
    QVERIFY2(m_recorder->capabilities().available, qPrintable(m_recorder->capabilities().description));
}

void WindowsGamingRecorderX11Test::cleanup()
{
    // Destroying the recorder must also clear away a run that a failed check left open; the root
    // is examined after that.
    m_recorder.reset();
    QCOMPARE(QDir(windows::GamingSessionDirectory::defaultRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList());
}

GamingRecordingOptions WindowsGamingRecorderX11Test::screenOptions() const
{
    GamingRecordingOptions options;
    // This is in Qt's logical coordinates. The size check in the ring test multiplies by the
    // device pixel ratio, because the grab works in physical pixels.
    options.monitor = QGuiApplication::primaryScreen()->geometry();
    options.maxVideoHeight = 720;
    return options;
}

bool WindowsGamingRecorderX11Test::prepareAndStart(const GamingRecordingOptions& options)
{
    QSignalSpy prepared(m_recorder.get(), &GamingRecordingService::prepared);
    m_recorder->prepare(options);
    if (!prepared.wait(5000))
        return false;
    QSignalSpy started(m_recorder.get(), &GamingRecordingService::recordingStarted);
    m_recorder->start();
    // Both waits need their signal to arrive from the event loop, and a second recordingStarted
    // within the wait counts as a failure.
    return started.wait(WindowsGamingRecorder::kStartResponseMs) && started.size() == 1;
}

void WindowsGamingRecorderX11Test::theRingKeepsSegmentsUntilStopped()
{
    QVERIFY(prepareAndStart(screenOptions()));
    const QString session = m_recorder->sessionFolder();
    const QString list = session + QStringLiteral("/segments.csv");
    QTRY_VERIFY_WITH_TIMEOUT(readFile(list).contains("ring-000000000.mp4"), 10000);
    // The muxer lists a segment as it closes it, then opens the next.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(session + QStringLiteral("/ring-000000001.mp4")), 5000);
    QCOMPARE(m_recorder->state(), VideoRecordingState::Recording);

    // Its times are seconds of the session (ffmpeg starts after it), the cut
    // on the key frame of the two-second grid.
    const QByteArray line = readFile(list).split('\n').first();
    const QList<QByteArray> entry = line.split(',');
    QCOMPARE(entry.size(), 3);
    QCOMPARE(entry.at(0), QByteArrayLiteral("ring-000000000.mp4"));
    const double start = entry.at(1).toDouble();
    const double end = entry.at(2).toDouble();
    // The first segment may be shorter than two seconds, because recording can begin between two
    // points of the grid; 2.1 leaves some room above the full length.
    QVERIFY2(start >= 0 && start < 10 && end > start && end - start <= 2.1, line.constData());
    // Tests that the end is near a multiple of two: 4.0 / 2 = 2.0 passes, while 4.12 / 2 = 2.06 is
    // 0.06 off and fails. The tolerance on the end itself is thus just under 0.1 s.
    QVERIFY2(qAbs(end / 2 - std::round(end / 2)) < 0.05, line.constData());

    QProcess probe;
    // The segment is already closed, so it can be probed while the ring goes on recording. csv=p=0
    // leaves out the section name, so the output is just width, height and frame rate.
    probe.start(locateExecutable(QStringLiteral("ffprobe")),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
            QStringLiteral("-show_entries"), QStringLiteral("stream=width,height,avg_frame_rate"),
            QStringLiteral("-of"), QStringLiteral("csv=p=0"), session + QStringLiteral("/ring-000000000.mp4")});
    QVERIFY(probe.waitForFinished(10000));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize expected = windows::outputVideoSize(screen->geometry().size() * screen->devicePixelRatio(), 720);
    QCOMPARE(probe.readAllStandardOutput().trimmed(),
        QStringLiteral("%1,%2,30/1").arg(expected.width()).arg(expected.height()).toUtf8());

    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->stop();
    QVERIFY(completed.wait(WindowsGamingRecorder::kStopResponseMs + 5000));
    QCOMPARE(outcomeOf(completed).status, 0);
    QVERIFY2(outcomeOf(completed).message.isEmpty(), qPrintable(outcomeOf(completed).message));
    // The folder must be gone by the time completed is handled, not some time later.
    QVERIFY(!QFileInfo::exists(session));
}

void WindowsGamingRecorderX11Test::aStopBeforeFfmpegStartedQuitsItOnceStarted()
{
    QSignalSpy prepared(m_recorder.get(), &GamingRecordingService::prepared);
    m_recorder->prepare(screenOptions());
    QVERIFY(prepared.wait(5000));
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->start();
    // No event loop runs between the two calls, so the recorder cannot yet have handled a start of
    // ffmpeg. The stop has to be remembered and carried out later, and still counts as a normal
    // end with no message.
    m_recorder->stop();
    QVERIFY(completed.wait(WindowsGamingRecorder::kStopResponseMs + 5000));
    QVERIFY2(outcomeOf(completed).status == 0, qPrintable(outcomeOf(completed).message));
    QCOMPARE(outcomeOf(completed).status, 0);
    QVERIFY2(outcomeOf(completed).message.isEmpty(), qPrintable(outcomeOf(completed).message));
}

void WindowsGamingRecorderX11Test::systemSoundFromAPrivateServer()
{
    if (!m_pulse || !m_pulse->isRunning())
        QSKIP(qPrintable(QStringLiteral("no private PulseAudio: ") + (m_pulse ? m_pulse->error() : QString())));
    // PulseAudio names the source that carries a sink's output after the sink, with ".monitor"
    // added.
    const QString output = QString::fromLatin1(test::PrivatePulseAudio::kFirstSink) + QStringLiteral(".monitor");
    QVERIFY(m_recorder->capabilities().systemAudio);
    const QList<RecordingDevice> outputs = m_recorder->capabilities().systemAudioDevices;
    QVERIFY(std::any_of(outputs.cbegin(), outputs.cend(), [&output](const RecordingDevice& d) { return d.first == output; }));

    GamingRecordingOptions options = screenOptions();
    options.systemAudio = true;
    options.systemAudioDevice = output;
    QVERIFY(prepareAndStart(options));
    const QString session = m_recorder->sessionFolder();
    // Once the second file exists the first one is finished, so its size can be judged.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(session + QStringLiteral("/audio-000000001.wav")), 10000);
    // A 44-byte WAV header and two seconds at 48000 samples of 4 bytes: 44 + 384000 = 384044 bytes
    // at least.
    QVERIFY(QFileInfo(session + QStringLiteral("/audio-000000000.wav")).size() >= 44 + 2 * 48000 * 4);

    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->stop();
    QVERIFY(completed.wait(WindowsGamingRecorder::kStopResponseMs + 5000));
    QCOMPARE(outcomeOf(completed).status, 0);
    QVERIFY2(outcomeOf(completed).message.isEmpty(), qPrintable(outcomeOf(completed).message));
}

void WindowsGamingRecorderX11Test::aSaveSixSecondsIntoARunGivesACheckedClip()
{
    // ffmpeg behind a wrapper that notes the nice value of the export.
    QTemporaryDir tools;
    QVERIFY(tools.isValid());
    const QString niceFile = tools.filePath(QStringLiteral("export-nice"));
    QFile wrapper(tools.filePath(QStringLiteral("ffmpeg")));
    QVERIFY(wrapper.open(QIODevice::WriteOnly));
    // An argument that is exactly "concat" marks the export; the spaces around $* let it match at
    // either end as well. The ring's own call passes without a note. exec replaces the shell, so
    // ffmpeg keeps the process id and the standard input through which "q" reaches it. Its path is
    // looked up before PATH changes, otherwise the wrapper would call itself.
    wrapper.write("#!/bin/sh\ncase \" $* \" in *\" concat \"*) nice > '" + QFile::encodeName(niceFile)
        + "' ;; esac\nexec '" + QFile::encodeName(locateExecutable(QStringLiteral("ffmpeg"))) + "' \"$@\"\n");
    // The script must be closed before it is run, since Linux refuses to execute a file that is
    // open for writing. The owner's read permission is needed too, because the shell reads it.
    wrapper.close();
    QVERIFY(wrapper.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(tools.path()) + ':' + path);
    // Runs on an early return from a failed check as well. Without it later tests would search a
    // folder that is deleted with this test.
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });

    QElapsedTimer sinceStart;
    sinceStart.start();
    QVERIFY(prepareAndStart(screenOptions()));
    const qint64 startedAtMs = sinceStart.elapsed();
    const QString list = m_recorder->sessionFolder() + QStringLiteral("/segments.csv");
    // The third segment in the list shows that the ring has moved on twice, and the next line
    // makes sure that six seconds have passed since recordingStarted.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(list).contains("ring-000000002.mp4"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(sinceStart.elapsed() - startedAtMs >= 6000, 8000);

    const QString target = tools.filePath(QStringLiteral("clip.mp4"));
    QSignalSpy accepted(m_recorder.get(), &GamingRecordingService::clipSaveStarted);
    QSignalSpy saved(m_recorder.get(), &GamingRecordingService::clipSaved);
    // Taken just before the request, so that the time spent on the export does not count towards
    // the expected length.
    const double savedAfterSeconds = (sinceStart.elapsed() - startedAtMs) / 1000.0;
    m_recorder->saveClip(QStringLiteral("key"), target);
    QCOMPARE(accepted.size(), 1);
    // The last seconds are still being written; the export waits for them.
    QVERIFY(saved.wait(40000));
    const VideoRecordingOutcome outcome = saved.at(0).at(1).value<VideoRecordingOutcome>();
    QVERIFY2(outcome.status == 0, qPrintable(outcome.message));
    QCOMPARE(outcome.videoPath, target);
    // Also proves that the export went through the wrapper, since nothing else writes this file.
    QCOMPARE(readFile(niceFile).trimmed(), QByteArrayLiteral("10"));

    QProcess probe;
    probe.start(locateExecutable(QStringLiteral("ffprobe")),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"), QStringLiteral("-of"),
            QStringLiteral("json"), target});
    QVERIFY(probe.waitForFinished(10000));
    const QJsonArray streams = QJsonDocument::fromJson(probe.readAllStandardOutput())
                                   .object()
                                   .value(QStringLiteral("streams"))
                                   .toArray();
    // One stream, because screenOptions() asks for no sound.
    QCOMPARE(streams.size(), 1);
    const QJsonObject picture = streams.at(0).toObject();
    const qint64 frames = picture.value(QStringLiteral("nb_frames")).toString().toLongLong();
    const double duration = picture.value(QStringLiteral("duration")).toString().toDouble();
    // The clip holds what the ring recorded up to the save, frame for frame.
    QVERIFY2(frames >= (savedAfterSeconds - 1.5) * 30 && frames <= (savedAfterSeconds + 0.1) * 30,
        qPrintable(QStringLiteral("%1 frames after %2 s").arg(frames).arg(savedAfterSeconds)));
    // A little more than one frame of 1 / 30 = 0.033 s: 180 frames must last 6.0 s to within 0.04
    // s.
    QVERIFY2(qAbs(duration - frames / 30.0) <= 0.04, qPrintable(QString::number(duration)));
    QCOMPARE(picture.value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("30/1"));

    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->stop();
    QVERIFY(completed.wait(WindowsGamingRecorder::kStopResponseMs + 5000));
    QCOMPARE(outcomeOf(completed).status, 0);
}

ORVANTHELIX_TEST_MAIN(WindowsGamingRecorderX11Test)

#include "tst_windows_gaming_recorder_x11.moc"
