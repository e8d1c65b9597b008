// Seeks confirmed by a decoded frame: the picture shown after a paused seek
// really is the frame of the asked time (also for files whose decoder stamps
// its frames late), the deadlines, the retry and its failure, a held frame
// during a drag, and play during a drag.

#include "support/TestMain.h"

#include "PlaybackFixture.h"
#include "support/FixtureVideo.h"

#include "ocr/ExecutableLookup.h"
#include "video/editor/VideoNoticeBar.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVideoSink>

#include <cstdlib>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

constexpr int kFps = 30;
constexpr qint64 kDurationMs = 3000;
// Each far from the one before, so that every one but the first takes a
// seek; 33 and 1499 lie 1 ms before a frame's start.
const QList<qint64> kPositions{0, 1001, 34, 1499, 500, 2966, 1500, 33, 2500, 2000};

// The frames that show a time: the one it lies in and, where a frame starts
// within the next millisecond, that one (the seek asks for 1 ms past it).
QList<int> framesShowing(qint64 timeMs)
{
    const int lower = int(timeMs * kFps / 1000);
    const int upper = int(std::min(timeMs + 1, kDurationMs - 1) * kFps / 1000);
    return lower == upper ? QList<int>{lower} : QList<int>{lower, upper};
}

bool runFfmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(locateExecutable(QStringLiteral("ffmpeg")),
        QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-y")}
            + arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Frames of the main picture by number, decoded by ffmpeg.
QMap<int, QImage> referenceFrames(const QString& video, const QString& folder)
{
    QStringList picks;
    QList<int> indices;
    for (const qint64 position : kPositions) {
        const QList<int> showing = framesShowing(position);
        for (int near = showing.constFirst() - 1; near <= showing.constLast() + 1; ++near) {
            if (near >= 0 && near < kFps * 3 && !indices.contains(near))
                indices << near;
        }
    }
    std::sort(indices.begin(), indices.end());
    for (const int index : std::as_const(indices))
        picks << QStringLiteral("eq(n\\,%1)").arg(index);
    QDir().mkpath(folder);
    if (!runFfmpeg({QStringLiteral("-i"), video, QStringLiteral("-map"), QStringLiteral("0:v:0"),
            QStringLiteral("-vf"), QStringLiteral("select='%1'").arg(picks.join(QLatin1Char('+'))),
            QStringLiteral("-fps_mode"), QStringLiteral("passthrough"), folder + QStringLiteral("/%03d.png")}))
        return {};
    QMap<int, QImage> frames;
    for (qsizetype i = 0; i < indices.size(); ++i)
        frames.insert(indices[i], QImage(QStringLiteral("%1/%2.png").arg(folder).arg(i + 1, 3, 10, QLatin1Char('0')))
                                      .convertToFormat(QImage::Format_RGB32));
    return frames;
}

// Mean difference of the colour channels.
double difference(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    if (left.size() != b.size())
        return 255;
    qint64 sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < left.width(); ++x)
            sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x]))
                + std::abs(qBlue(p[x]) - qBlue(q[x]));
    }
    return double(sum) / (3.0 * left.width() * left.height());
}

// Opens the recording and waits until the player has decoded a frame, which
// the editor may not accept.
bool openUntilDecoded(VideoEditor& editor, const QString& path)
{
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    return editor.openVideo(path) && QTest::qWaitFor([&] { return opened.count() == 1; }, kMediaWaitMs)
        && QTest::qWaitFor([&] { return mainPlayer(editor)->videoSink()->videoFrame().isValid(); }, kMediaWaitMs);
}

// Ends a playhead drag at timelineMs, leaving the seek pending.
void dragTo(VideoEditor& editor, qint64 timelineMs)
{
    VideoFilmstrip* strip = filmstrip(editor);
    Q_EMIT strip->scrubbingChanged(true);
    Q_EMIT strip->seekRequested(timelineMs);
    Q_EMIT strip->scrubbingChanged(false);
}

} // namespace

class VideoEditorScrubTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void pausedSeeksShowTheFrameOfTheTime_data();
    void pausedSeeksShowTheFrameOfTheTime();
    void rawLateTimesMissRetryAndFail();
    void aRequestThatMovesOnIsNoMiss();
    void aDragHoldsTheConfirmedFrame();
    void playDuringADragSeeksFirst();

private:
    QTemporaryDir m_folder;
    QString m_recording; // libx264 ultrafast: no reordered frames
    QString m_webcam;    // the same with a webcam stream
    QString m_bframes;   // libx264 veryfast: B-frames
    QString m_matroska;  // the B-frame stream copied into Matroska
};

void VideoEditorScrubTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_recording = makeFixtureVideo(m_folder.filePath(QStringLiteral("recording.mp4")));
    FixtureVideoSpec webcam;
    webcam.webcamSize = QSize(160, 120);
    m_webcam = makeFixtureVideo(m_folder.filePath(QStringLiteral("webcam.mp4")), webcam);
    FixtureVideoSpec reordered;
    reordered.preset = QStringLiteral("veryfast");
    m_bframes = makeFixtureVideo(m_folder.filePath(QStringLiteral("bframes.mp4")), reordered);
    QVERIFY(!m_recording.isEmpty() && !m_webcam.isEmpty() && !m_bframes.isEmpty());
    m_matroska = m_folder.filePath(QStringLiteral("bframes.mkv"));
    QVERIFY(runFfmpeg({QStringLiteral("-i"), m_bframes, QStringLiteral("-c"), QStringLiteral("copy"), m_matroska}));
}

void VideoEditorScrubTest::init()
{
    clearSettings();
}

void VideoEditorScrubTest::pausedSeeksShowTheFrameOfTheTime_data()
{
    QTest::addColumn<QString>("file");
    QTest::addRow("MP4 without B-frames") << QStringLiteral("recording.mp4");
    QTest::addRow("MP4 with a webcam stream") << QStringLiteral("webcam.mp4");
    QTest::addRow("MP4 with B-frames") << QStringLiteral("bframes.mp4");
    QTest::addRow("Matroska copy") << QStringLiteral("bframes.mkv");
}

void VideoEditorScrubTest::pausedSeeksShowTheFrameOfTheTime()
{
    QFETCH(QString, file);
    const QString video = m_folder.filePath(file);
    const QMap<int, QImage> references = referenceFrames(video, m_folder.filePath(file + QStringLiteral(".frames")));
    QVERIFY(!references.isEmpty());

    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, video));
    QAction* capture = named<QAction>(editor, "videoCaptureFrame");
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);
    for (const qint64 position : kPositions) {
        const QString where = QStringLiteral("at %1 ms").arg(position);
        seekFromPanel(editor, position);
        QVERIFY2(frameLanded(editor),
            qPrintable(where + QStringLiteral(", player at %1, %2").arg(mainPlayer(editor)->position())
                           .arg(failed.value(0).value(0).toString())));
        // The frame on display covers the time: it starts at most 1 ms after
        // it and ends after it.
        QVERIFY2(editor.frameCoversSourceMs(position), qPrintable(where));
        QVERIFY2(editor.displayedSourceMs() <= position + 1, qPrintable(where));
        QVERIFY2(capture->isEnabled(), qPrintable(where));

        // And it is such a frame, not one of their neighbours.
        const QList<int> showing = framesShowing(position);
        const QImage shown = editor.currentSourceFrame();
        int closest = -1;
        double smallest = 256;
        for (int near = showing.constFirst() - 1; near <= showing.constLast() + 1; ++near) {
            if (!references.contains(near))
                continue;
            const double distance = difference(shown, references.value(near));
            if (distance < smallest) {
                smallest = distance;
                closest = near;
            }
        }
        QVERIFY2(showing.contains(closest),
            qPrintable(QStringLiteral("%1: frame %2 shown").arg(where).arg(closest)));
    }
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
}

void VideoEditorScrubTest::rawLateTimesMissRetryAndFail()
{
    VideoEditor editor;
    editor.setFrameTimeCorrection(false);
    QVERIFY(showEditor(editor));
    QVERIFY(openUntilDecoded(editor, m_bframes));
    QTimer* deadline = namedTimer(editor, "videoSeekDeadline");
    QMediaPlayer* player = mainPlayer(editor);
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);

    // Every attempt during a drag gets 3000 ms.
    VideoFilmstrip* strip = filmstrip(editor);
    Q_EMIT strip->scrubbingChanged(true);
    Q_EMIT strip->seekRequested(1500);
    QVERIFY(QTest::qWaitFor([&] { return deadline->isActive(); }, kMediaWaitMs));
    QCOMPARE(deadline->interval(), 3000);
    QCOMPARE(player->position(), 1501);

    editor.setSeekDeadlines({3000, 400, 300});
    Q_EMIT strip->scrubbingChanged(false);
    // The first attempt after the drag, then one retry at the exact time.
    QVERIFY(QTest::qWaitFor([&] { return deadline->isActive(); }, kMediaWaitMs));
    QCOMPARE(deadline->interval(), 400);
    QVERIFY(QTest::qWaitFor([&] { return player->position() == 1500; }, kMediaWaitMs));
    QCOMPARE(deadline->interval(), 300);
    QVERIFY(deadline->isActive());
    QCOMPARE(failed.count(), 0);

    const QString message =
        QStringLiteral("Die Videovorschau hat kein passendes Bild geliefert. Wähle die Position erneut.");
    QVERIFY(QTest::qWaitFor([&] { return failed.count() == 1; }, kMediaWaitMs));
    QCOMPARE(failed.at(0).at(0).toString(), message);
    auto* notice = named<VideoNoticeBar>(editor, "videoNotice");
    QCOMPARE(notice->text(), message);
    QCOMPARE(notice->kind(), NoticeKind::Preview);
    QVERIFY(!named<QAction>(editor, "videoCaptureFrame")->isEnabled());
    QVERIFY(!editor.hasCurrentFrame());
    QVERIFY(!deadline->isActive());
    QTest::qWait(100);
    QCOMPARE(failed.count(), 1);
}

void VideoEditorScrubTest::aRequestThatMovesOnIsNoMiss()
{
    VideoEditor editor;
    editor.setFrameTimeCorrection(false);
    editor.setSeekDeadlines({3000, 400, 400});
    QVERIFY(showEditor(editor));
    QVERIFY(openUntilDecoded(editor, m_bframes));
    QMediaPlayer* player = mainPlayer(editor);
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);

    dragTo(editor, 1000);
    // The retry for 1000 ms is in flight when the playhead moves on.
    QVERIFY(QTest::qWaitFor([&] { return player->position() == 1000; }, kMediaWaitMs));
    seekFromPanel(editor, 2000);
    // Its deadline counts no miss: the new request is sought.
    QVERIFY(QTest::qWaitFor([&] { return player->position() == 2000 || failed.count() > 0; }, kMediaWaitMs));
    QCOMPARE(failed.count(), 0);
    QVERIFY(QTest::qWaitFor([&] { return failed.count() == 1; }, kMediaWaitMs));
}

void VideoEditorScrubTest::aDragHoldsTheConfirmedFrame()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    QTimer* deadline = namedTimer(editor, "videoSeekDeadline");
    VideoFilmstrip* strip = filmstrip(editor);
    QAction* capture = named<QAction>(editor, "videoCaptureFrame");

    Q_EMIT strip->scrubbingChanged(true);
    QVERIFY(!capture->isEnabled());
    Q_EMIT strip->seekRequested(1000);
    QVERIFY(QTest::qWaitFor([&] { return std::abs(editor.displayedTimelineMs() - 1000) <= 1; }, kMediaWaitMs));
    QVERIFY(!deadline->isActive());
    const qint64 held = editor.displayedTimelineMs();

    // The next request keeps the confirmed frame on display until its own comes.
    Q_EMIT strip->seekRequested(2000);
    QCOMPARE(editor.playheadMs(), 2000);
    QCOMPARE(editor.displayedTimelineMs(), held);
    QVERIFY(QTest::qWaitFor([&] { return deadline->isActive(); }, kMediaWaitMs));
    QCOMPARE(deadline->interval(), 3000);
    QCOMPARE(editor.displayedTimelineMs(), held);
    QVERIFY(QTest::qWaitFor([&] { return std::abs(editor.displayedTimelineMs() - 2000) <= 1; }, kMediaWaitMs));
    QVERIFY(!editor.hasCurrentFrame()); // not while dragging

    Q_EMIT strip->scrubbingChanged(false);
    QVERIFY(frameLanded(editor));
    QCOMPARE(editor.playheadMs(), 2000);
    QVERIFY(capture->isEnabled());
}

void VideoEditorScrubTest::playDuringADragSeeksFirst()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    VideoFilmstrip* strip = filmstrip(editor);
    Q_EMIT strip->scrubbingChanged(true);
    Q_EMIT strip->seekRequested(1500);
    editor.togglePlayback();
    QVERIFY(QTest::qWaitFor([&] { return isPlaying(editor) && editor.playheadMs() > 1500; }, kMediaWaitMs));
    editor.pause();
    QVERIFY2(editor.playheadMs() < 2500, qPrintable(QString::number(editor.playheadMs())));
    // The drag is over: the seek lands as an ordinary one.
    QVERIFY(frameLanded(editor));
}

ORVANTHELIX_TEST_MAIN(VideoEditorScrubTest)
#include "tst_video_editor_scrub.moc"
