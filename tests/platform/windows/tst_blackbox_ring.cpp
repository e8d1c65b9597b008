// A blackbox run with Debian's ffmpeg on the scripted desktop: the window
// in front reaches the real ring through the feed's socket, and the ring's
// segments show its picture letterboxed on black. The scripted clocks follow
// the real ones, since ffmpeg stamps frames with the real wall clock.

#include "support/TestMain.h"

#include "GamingRecorderFixture.h"

#include "ocr/ExecutableLookup.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace orvanthelix;
using windows::WindowsGamingRecorder;

namespace {

constexpr quint64 kGame = 0x100;
const QRect kGameFrame(200, 100, 800, 600);

// A file that can't be opened reads as empty, so the wait for segments.csv simply finds no match
// yet and tries again.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class BlackboxRingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot first, and a skip here skips the whole class, so the ring test never
    // starts without both programs.
    void initTestCase();
    void theRingRecordsTheWindowInFront();
};

void BlackboxRingTest::initTestCase()
{
    if (locateExecutable(QStringLiteral("ffmpeg")).isEmpty() || locateExecutable(QStringLiteral("ffprobe")).isEmpty())
        QSKIP("ffmpeg and ffprobe are needed");
}

void BlackboxRingTest::theRingRecordsTheWindowInFront()
{
    std::shared_ptr<os::FakeDesktop> desktop = test::installGamingDesktop();
    QImage picture(kGameFrame.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(230, 30, 30));
    desktop->update([&picture](os::FakeDesktopState& state) {
        state.windows = {test::fakeWindow(kGame, kGameFrame)};
        state.frameSources[kGame] = {kGameFrame.size(), kGameFrame, {{picture, 0}}};
        state.foreground = kGame;
    });
    // The scripted clocks run with the real ones.
    QElapsedTimer real;
    real.start();
    // The scripted monotonic clock need not start at zero. Taking its value as the base and adding
    // the real elapsed time gives an absolute target, so a late timer tick catches up instead of
    // losing time.
    const qint64 clockStartNs = desktop->monotonicNs();
    desktop->setWallClockUs(QDateTime::currentMSecsSinceEpoch() * 1000);
    QTimer follow;
    // Ticks arrive only while an event loop runs, which the waits below provide. The lambda holds
    // references to locals declared before the timer, so they outlive it.
    connect(&follow, &QTimer::timeout, this,
        [&] { desktop->advanceClockTo(clockStartNs + real.nsecsElapsed()); });
    follow.start(5);

    std::unique_ptr<WindowsGamingRecorder> recorder = test::probedGamingRecorder();
    QVERIFY(recorder);
    QVERIFY2(recorder->capabilities().available, qPrintable(recorder->capabilities().description));
    GamingRecordingOptions options;
    options.blackbox = true;
    options.maxVideoHeight = 720;
    options.cursor = false;
    // QSignalSpy::wait() counts only signals that arrive after it is called, so prepared has to
    // come through the event loop, not from inside prepare().
    QSignalSpy prepared(recorder.get(), &GamingRecordingService::prepared);
    recorder->prepare(options);
    QVERIFY(prepared.wait(5000));
    QSignalSpy started(recorder.get(), &GamingRecordingService::recordingStarted);
    // Watched from before start(), so that a recording that ends instead of starting can explain
    // itself with its outcome's message.
    QSignalSpy completed(recorder.get(), &GamingRecordingService::completed);
    recorder->start();
    QVERIFY2(started.wait(WindowsGamingRecorder::kStartResponseMs),
        qPrintable(completed.isEmpty() ? QString() : completed.last().at(0).value<VideoRecordingOutcome>().message));

    const QString session = recorder->sessionFolder();
    QTRY_VERIFY_WITH_TIMEOUT(readFile(session + QStringLiteral("/segments.csv")).contains("ring-000000000.mp4"), 15000);
    QTemporaryDir kept;
    QVERIFY(kept.isValid());
    const QString segment = kept.filePath(QStringLiteral("segment.mp4"));
    // Copied before stop(), so the picture check does not depend on what becomes of the session
    // folder.
    QVERIFY(QFile::copy(session + QStringLiteral("/ring-000000000.mp4"), segment));

    recorder->stop();
    QVERIFY(completed.wait(WindowsGamingRecorder::kStopResponseMs + 5000));
    const VideoRecordingOutcome outcome = completed.last().at(0).value<VideoRecordingOutcome>();
    QVERIFY2(outcome.status == 0, qPrintable(outcome.message));

    // The last picture of the segment: the window centred on black.
    const QString still = kept.filePath(QStringLiteral("still.png"));
    QProcess ffmpeg;
    // Seeks to half a second before the end and writes one picture from there. If ffmpeg fails, no
    // still exists and the null image fails the size check.
    ffmpeg.start(locateExecutable(QStringLiteral("ffmpeg")),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-sseof"), QStringLiteral("-0.5"),
            QStringLiteral("-i"), segment, QStringLiteral("-frames:v"), QStringLiteral("1"), still});
    QVERIFY(ffmpeg.waitForFinished(20000));
    const QImage frame(still);
    QCOMPARE(frame.size(), QSize(1280, 720));
    // The window was filled with (230, 30, 30); the margins allow for lossy video.
    const QColor centre = frame.pixelColor(640, 360);
    QVERIFY2(centre.red() > 190 && centre.green() < 70 && centre.blue() < 70, qPrintable(centre.name()));
    // Enlarged to the full 720 lines, the 800x600 window would be 960x720 and span x 160 to 1119.
    // The outer two points would still be black, but (640, 20) would be red, so it rules that
    // enlargement out.
    for (const QPoint& border : {QPoint(100, 360), QPoint(640, 20), QPoint(1180, 700)}) {
        const QColor black = frame.pixelColor(border);
        QVERIFY2(black.red() < 40 && black.green() < 40 && black.blue() < 40, qPrintable(black.name()));
    }
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(BlackboxRingTest, orvanthelix::test::kTwoScreens)

#include "tst_blackbox_ring.moc"
