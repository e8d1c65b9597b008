// The seventeen pictures the editor takes of an opened recording: their
// times and command lines, one run after the other, the pause while the
// playhead is dragged, a run the watchdog kills, no ffmpeg, a list file
// posing as a video, and a second recording.

#include "support/TestMain.h"

#include "PlaybackFixture.h"
#include "support/FixtureVideo.h"
#include "support/StandInFfmpeg.h"

#include "ocr/ExecutableLookup.h"
#include "video/editor/SourceThumbnails.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The times are 10000 * index / 16 ms, so index 1 gives 625. Index 16 would give 10000, the end
// itself, where no frame starts; it is held back by one 33.3 ms frame to 9966.
const QList<qint64> kTenSecondTimes{0, 625, 1250, 1875, 2500, 3125, 3750, 4375, 5000, 5625, 6250, 6875, 7500, 8125,
    8750, 9375, 9966};

// Polls while the event loop runs, so the editor can go on taking pictures meanwhile. The map is
// keyed by time, so two pictures of the same time would count once; the recordings here are long
// enough for seventeen distinct times.
bool allPicturesTaken(const VideoFilmstrip& strip, qsizetype count)
{
    return QTest::qWaitFor([&] { return strip.thumbnails().size() == count; }, kMediaWaitMs);
}

// The pictures are JPEG files, whose compression can shift black slightly, so a channel value up
// to 23 still passes as black.
bool nearlyBlack(QColor colour)
{
    return colour.red() < 24 && colour.green() < 24 && colour.blue() < 24;
}

} // namespace

// The two recordings and m_ffmpeg are shared by the tests, while each editor test builds its own
// VideoEditor. Tests compare exact call counts, so the list of recorded runs has to start empty
// for each of them.
class SourceThumbnailsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void pictureTimes_data();
    void pictureTimes();
    void seventeenRunsOneAfterTheOther();
    void scrubbingDelaysTheRestAndSkipsNone();
    void aKilledRunLetsTheSeriesGoOn();
    void withoutFfmpegTheSeriesStopsSilently();
    void aListFilePosingAsAVideoGivesNoPicture();
    void anotherRecordingStartsAgain();

private:
    QTemporaryDir m_folder;
    QString m_recording; // 10 s, 320 × 240
    QString m_second;
    StandInFfmpeg m_ffmpeg;
};

void SourceThumbnailsTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    FixtureVideoSpec spec;
    spec.seconds = 10;
    m_recording = makeFixtureVideo(m_folder.filePath(QStringLiteral("recording.mp4")), spec);
    spec.seconds = 2;
    m_second = makeFixtureVideo(m_folder.filePath(QStringLiteral("second.mp4")), spec);
    QVERIFY(!m_recording.isEmpty() && !m_second.isEmpty());
    QVERIFY(m_ffmpeg.install());
}

// Runs before each test and undoes what the previous one left behind: its settings, a mode such as
// "hang-once", and its recorded calls, which would otherwise add to the next count of 17.
void SourceThumbnailsTest::init()
{
    clearSettings();
    QVERIFY(m_ffmpeg.setMode("real"));
    m_ffmpeg.resetCalls();
}

void SourceThumbnailsTest::pictureTimes_data()
{
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<double>("fps");
    QTest::addColumn<QList<qint64>>("times");

    QTest::newRow("10 s at 30 fps: the last at its last frame") << qint64(10000) << 30.0 << kTenSecondTimes;
    QList<qint64> start(17, 0);
    QTest::newRow("shorter than a frame: all at the start") << qint64(20) << 30.0 << start;
    // The step is 200 ms: index 13 gives 2600, while 14, 15 and 16 would give 2800, 3000 and 3200
    // and are held at 3200 - 500 = 2700. The expected list therefore ends with 2700 three times.
    QList<qint64> slow;
    // A frame lasts 500 ms: none is taken after the last frame's start.
    for (int index = 0; index <= 16; ++index)
        slow << std::min<qint64>(3200 * index / 16, 2700);
    QTest::newRow("3.2 s at 2 fps") << qint64(3200) << 2.0 << slow;
}

void SourceThumbnailsTest::pictureTimes()
{
    QFETCH(qint64, durationMs);
    QFETCH(double, fps);
    QFETCH(QList<qint64>, times);
    QList<qint64> computed;
    for (int index = 0; index <= kLastSourceThumbnail; ++index)
        computed << sourceThumbnailTimeMs(index, durationMs, fps);
    QCOMPARE(computed, times);
}

void SourceThumbnailsTest::seventeenRunsOneAfterTheOther()
{
    VideoEditor editor;
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    VideoFilmstrip* strip = filmstrip(editor);
    QVERIFY(allPicturesTaken(*strip, 17));
    // The map returns its keys in ascending order, so this compares the times whatever the order
    // in which the pictures arrived.
    QCOMPARE(strip->thumbnails().keys(), kTenSecondTimes);

    const QList<QStringList> calls = m_ffmpeg.calls();
    QCOMPARE(calls.size(), 17);
    QVERIFY(!m_ffmpeg.sawOverlap());
    // The command line carries the canonical path. The temporary folder may itself lie behind a
    // symbolic link, and then the plain path would not compare equal.
    const QString canonical = QFileInfo(m_recording).canonicalFilePath();
    for (int index = 0; index < calls.size(); ++index) {
        const QStringList& arguments = calls.at(index);
        QCOMPARE(arguments.size(), 24);
        // The output folder is chosen by the editor, so the expected arguments below borrow the
        // path from the call itself. That comparison cannot notice a wrong file name, which is why
        // the name is checked here first.
        QVERIFY(arguments.last().endsWith(QStringLiteral("/%1.jpg").arg(index)));
        QCOMPARE(arguments, sourceThumbnailArguments(canonical, index, kTenSecondTimes.at(index), arguments.last()));
    }
    // The seek time is written in seconds with three decimals, so 625 ms becomes 0.625.
    QCOMPARE(calls.at(1).at(6), QStringLiteral("0.625"));

    // The first picture keeps the recording's aspect within 1280 × 720; the
    // others are 160 × 90 with the picture centred on black.
    QCOMPARE(strip->thumbnails().value(0).size(), QSize(960, 720));
    for (const qint64 time : kTenSecondTimes.mid(1)) {
        const QImage picture = strip->thumbnails().value(time);
        QCOMPARE(picture.size(), QSize(160, 90));
        // A 4:3 picture 90 px high is 120 px wide, which leaves 20 px of black on either side.
        // Columns 5 and 154 lie in those bars, and column 80 lies in the picture.
        QVERIFY(nearlyBlack(picture.pixelColor(5, 45)));
        QVERIFY(nearlyBlack(picture.pixelColor(154, 45)));
        QVERIFY(!nearlyBlack(picture.pixelColor(80, 20)));
    }
}

void SourceThumbnailsTest::scrubbingDelaysTheRestAndSkipsNone()
{
    VideoEditor editor;
    VideoFilmstrip* strip = filmstrip(editor);
    // The drag begins while the first picture is being taken.
    connect(&editor, &VideoEditor::videoOpened, strip, [strip] { Q_EMIT strip->scrubbingChanged(true); });
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    QVERIFY(editor.openVideo(m_recording));
    QVERIFY(QTest::qWaitFor([&] { return opened.count() == 1; }, kMediaWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return strip->thumbnails().size() == 1; }, kMediaWaitMs));
    // Nothing signals that a run did not start, so the test gives a second one 300 ms to show up
    // before it counts.
    QTest::qWait(300);
    QCOMPARE(m_ffmpeg.calls().size(), 1);
    QCOMPARE(strip->thumbnails().size(), 1);

    Q_EMIT strip->scrubbingChanged(false);
    QVERIFY(allPicturesTaken(*strip, 17));
    QCOMPARE(strip->thumbnails().keys(), kTenSecondTimes);
    // Seventeen calls in total mean that the series resumed at index 1: the first picture was not
    // taken again after the drag, and no later one was dropped.
    QCOMPARE(m_ffmpeg.calls().size(), 17);
}

void SourceThumbnailsTest::aKilledRunLetsTheSeriesGoOn()
{
    QVERIFY(m_ffmpeg.setMode("hang-once"));
    VideoEditor editor;
    // Shortened before the recording is opened, so that the hanging run is ended after 300 ms
    // instead of holding up the test.
    namedTimer(editor, "videoThumbnailWatchdog")->setInterval(300);
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    VideoFilmstrip* strip = filmstrip(editor);
    QVERIFY(allPicturesTaken(*strip, 16));
    // The hanging run is the first, so time 0 is missing from the pictures. Its call is still
    // among the 17 below, which shows that the series moved on without a second try.
    QCOMPARE(strip->thumbnails().keys(), kTenSecondTimes.mid(1));
    QCOMPARE(m_ffmpeg.calls().size(), 17);
}

void SourceThumbnailsTest::withoutFfmpegTheSeriesStopsSilently()
{
    // ffmpeg goes once the open has begun, which needs it.
    VideoEditor editor;
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    QVERIFY(editor.openVideo(m_recording));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    // The result is kept instead of checked at once: a failing QVERIFY leaves the function, and
    // PATH is process-wide, so the following tests would then run without their programs.
    const bool shown = QTest::qWaitFor([&] { return opened.count() == 1 && editor.hasCurrentFrame(); }, kMediaWaitMs);
    QTest::qWait(200);
    qputenv("PATH", path);
    QVERIFY(shown);
    QVERIFY(filmstrip(editor)->thumbnails().isEmpty());
    QCOMPARE(failed.count(), 0);
    QCOMPARE(m_ffmpeg.calls().size(), 0);
}

void SourceThumbnailsTest::aListFilePosingAsAVideoGivesNoPicture()
{
    // A concatenation list would make ffmpeg read the files it names; the
    // same run on the recording itself does write its picture.
    QTemporaryDir folder;
    QVERIFY(QFile::copy(m_recording, folder.filePath(QStringLiteral("inner.mp4"))));
    const QString list = folder.filePath(QStringLiteral("list.mp4"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("ffconcat version 1.0\nfile inner.mp4\n");
    file.close();
    // Runs ffmpeg directly with the editor's own arguments for index 1 at 625 ms. The outcome is
    // judged by whether the output file exists, not by the exit code.
    const auto pictureOf = [&](const QString& source, const QString& name) {
        const QString output = folder.filePath(name);
        QProcess process;
        process.start(locateExecutable(QStringLiteral("ffmpeg")),
            sourceThumbnailArguments(QFileInfo(source).canonicalFilePath(), 1, 625, output));
        return process.waitForFinished(kMediaWaitMs) && QFile::exists(output);
    };
    QVERIFY(pictureOf(folder.filePath(QStringLiteral("inner.mp4")), QStringLiteral("inner.jpg")));
    QVERIFY(!pictureOf(list, QStringLiteral("list.jpg")));
}

void SourceThumbnailsTest::anotherRecordingStartsAgain()
{
    VideoEditor editor;
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    VideoFilmstrip* strip = filmstrip(editor);
    QVERIFY(allPicturesTaken(*strip, 17));
    // The last argument of a call is its picture, so its folder is where the series writes. It has
    // to be read before resetCalls() empties the list.
    const QString firstFolder = QFileInfo(m_ffmpeg.calls().first().last()).path();
    QVERIFY(QFileInfo::exists(firstFolder));

    m_ffmpeg.resetCalls();
    QVERIFY(openAndShowFirstFrame(editor, m_second));
    // Opening the second recording has to remove the folder of the first series, not just leave
    // its pictures unused.
    QVERIFY(!QFileInfo::exists(firstFolder));
    QVERIFY(allPicturesTaken(*strip, 17));
    const QList<QStringList> calls = m_ffmpeg.calls();
    QCOMPARE(calls.size(), 17);
    QCOMPARE(calls.first().at(6), QStringLiteral("0.000"));
    QVERIFY(calls.first().contains(QFileInfo(m_second).canonicalFilePath()));
    // Two seconds at 30 fps: 2000 - 33.3 gives 1966, so the pictures of the first recording, which
    // reach 9966, are gone from the map.
    QCOMPARE(strip->thumbnails().lastKey(), qint64(1966));
}

ORVANTHELIX_TEST_MAIN(SourceThumbnailsTest)
#include "tst_source_thumbnails.moc"
