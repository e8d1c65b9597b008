// The audio lane: its time axis and presses, the clip drag and its preview,
// and the waveform it paints from a real analysis of generated sound.

#include "support/TestMain.h"

#include "LaneEvents.h"
#include "VideoModelFixtures.h"

#include "ocr/ExecutableLookup.h"
#include "video/widgets/VideoAudioTrack.h"
#include "video/widgets/VideoTimelinePalette.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

using Preview = detail::MediaClipMovePreview;

const QString kMissingFile = QStringLiteral("/nonexistent/sound.wav");

MediaTrack laneTrack(QList<MediaClip> clips)
{
    return mediaTrack(QStringLiteral("audio-1"), MediaTrackAudio, std::move(clips));
}

} // namespace

class AudioLaneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void timesAndPresses();
    void clickDragAndEscape();
    void waveformFromTheAnalysis();

private:
    QTemporaryDir m_folder;
    QString m_fullScale; // 3 s of constant full-scale sound
};

void AudioLaneTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_fullScale = m_folder.filePath(QStringLiteral("full.wav"));
    QProcess ffmpeg;
    ffmpeg.start(locateExecutable(QStringLiteral("ffmpeg")),
        {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("aevalsrc=exprs=1:s=48000:d=3"), QStringLiteral("-c:a"),
            QStringLiteral("pcm_s16le"), m_fullScale});
    QVERIFY(ffmpeg.waitForFinished(30000));
    QCOMPARE(ffmpeg.exitCode(), 0);
}

void AudioLaneTest::timesAndPresses()
{
    auto timeline = trackModeTimeline({mediaTrack(QStringLiteral("video-0"), MediaTrackVideo, {}),
                                          laneTrack({mediaClip(QStringLiteral("c"), 30000, 0, 15000, kMissingFile),
                                              mediaClip(QStringLiteral("d"), 50000, 0, 10000, kMissingFile)})},
        60000);
    QVERIFY(timeline);
    VideoAudioTrack lane(timeline.get());
    lane.resize(900, VideoAudioTrack::kHeight);
    lane.setTrack(timeline->mediaTracks().at(1), QString(), 0);
    QSignalSpy pressed(&lane, &VideoAudioTrack::clipPressed);
    QSignalSpy imports(&lane, &VideoAudioTrack::importRequested);

    // x 16 is 0 ms, x 884 is 60,000 ms; the clip 30,000..45,000 lies over
    // x 450..667.
    press(lane, QPointF(16, 30));
    press(lane, QPointF(449, 30));
    press(lane, QPointF(10, 30));
    QCOMPARE(imports.count(), 2);
    QCOMPARE(imports.at(0).at(0).toLongLong(), 0);
    QCOMPARE(imports.at(1).at(0).toLongLong(), qint64(std::llround(60000.0 * 433 / 868)));

    // Shift and Ctrl select at once and never drag; the right end hits the
    // clip that ends there.
    press(lane, QPointF(451, 30), Qt::ShiftModifier);
    press(lane, QPointF(884, 30), Qt::ControlModifier);
    QCOMPARE(pressed.count(), 2);
    QCOMPARE(pressed.at(0).at(0).toString(), QStringLiteral("c"));
    QCOMPARE(pressed.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    QCOMPARE(pressed.at(0).at(2).toLongLong(), qint64(std::llround(60000.0 * 435 / 868)));
    QCOMPARE(pressed.at(1).at(0).toString(), QStringLiteral("d"));
    QCOMPARE(pressed.at(1).at(2).toLongLong(), 60000);

    // A disabled lane takes no press.
    lane.setEnabled(false);
    press(lane, QPointF(200, 30));
    press(lane, QPointF(500, 30), Qt::ShiftModifier);
    QCOMPARE(imports.count(), 2);
    QCOMPARE(pressed.count(), 2);
}

void AudioLaneTest::clickDragAndEscape()
{
    auto timeline = trackModeTimeline({mediaTrack(QStringLiteral("video-0"), MediaTrackVideo, {}),
                                          laneTrack({mediaClip(QStringLiteral("c"), 3000, 0, 2000, kMissingFile)})},
        12000);
    QVERIFY(timeline);
    VideoAudioTrack lane(timeline.get());
    lane.resize(kLaneWidth, VideoAudioTrack::kHeight);
    lane.setTrack(timeline->mediaTracks().at(1), QString(), 0);
    QSignalSpy pressed(&lane, &VideoAudioTrack::clipPressed);
    QSignalSpy moves(&lane, &VideoAudioTrack::clipMoveRequested);
    QSignalSpy previews(&lane, &VideoAudioTrack::clipMovePreviewChanged);
    const QPointF onClip(16 + 400, 30); // 4000 ms
    const int distance = QApplication::startDragDistance();

    // Within the drag distance a press and release is a click, at release,
    // with the time of the press.
    press(lane, onClip);
    QCOMPARE(pressed.count(), 0);
    moveHeld(lane, onClip + QPointF(distance - 1, 0));
    release(lane, onClip + QPointF(distance - 1, 0));
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(2).toLongLong(), 4000);
    QCOMPARE(previews.count(), 0);

    // Escape before the drag started ends it without a signal.
    press(lane, onClip);
    sendKey(lane, Qt::Key_Escape);
    release(lane, onClip);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(previews.count(), 0);

    // Escape withdraws a shown move on every lane.
    press(lane, onClip);
    moveHeld(lane, onClip + QPointF(100, 0), Qt::AltModifier);
    QCOMPARE(previews.count(), 1);
    QCOMPARE(previews.last().at(0).value<Preview>().deltaMs, 1000);
    QCOMPARE(lane.previewClips().first().startMs, 4000);
    sendKey(lane, Qt::Key_Escape);
    QCOMPARE(previews.count(), 2);
    QCOMPARE(previews.last().at(0).value<Preview>(), Preview());
    QVERIFY(lane.previewClips().isEmpty());
    release(lane, onClip + QPointF(100, 0));
    QCOMPARE(moves.count(), 0);

    // A finished drag asks for the move.
    drag(lane, onClip, onClip + QPointF(50, 0), Qt::AltModifier);
    QCOMPARE(moves.count(), 1);
    QCOMPARE(moves.at(0).at(1).toLongLong(), 500);
    QCOMPARE(pressed.count(), 1);
}

void AudioLaneTest::waveformFromTheAnalysis()
{
    // 10 ms per pixel: the clip spans x 16..316.
    auto timeline = trackModeTimeline({mediaTrack(QStringLiteral("video-0"), MediaTrackVideo, {}),
                                          laneTrack({mediaClip(QStringLiteral("c"), 0, 0, 3000, m_fullScale)})},
        3000);
    QVERIFY(timeline);
    QWidget window;
    VideoAudioTrack lane(timeline.get(), &window);
    lane.setGeometry(0, 0, 332, VideoAudioTrack::kHeight);
    QSignalSpy ready(&lane, &VideoAudioTrack::peaksReady);
    lane.setTrack(timeline->mediaTracks().at(1), QString(), 0);
    lane.show();
    window.show();
    QVERIFY(ready.wait(30000));

    // A full level reaches from y 3 to y 57.
    const QColor highlight = lane.palette().color(QPalette::Active, QPalette::Highlight);
    QImage picture = lane.grab().toImage();
    QCOMPARE(picture.pixelColor(166, 3), highlight);
    QCOMPARE(picture.pixelColor(166, 57), highlight);
    QVERIFY(picture.pixelColor(166, 2) != highlight);
    QVERIFY(picture.pixelColor(166, 58) != highlight);
    // A lone clip fades out over its last 10 ms.
    QVERIFY(std::abs(lane.levelAt(1000, 1010, true) - 1) < 0.01);
    QVERIFY(std::abs(lane.levelAt(2995, 2996, true) - 0.5) < 0.01);

    // Two clips cut from the file at 1500 ms continue each other: no dip.
    QVERIFY(timeline->splitAt(1500));
    lane.setTrack(timeline->mediaTracks().at(1), QString(), 0);
    QCOMPARE(lane.clips().size(), 2);
    QVERIFY(std::abs(lane.levelAt(1499, 1500, true) - 1) < 0.01);
    QVERIFY(std::abs(lane.levelAt(1500, 1501, true) - 1) < 0.01);

    // Disabled, it draws in the base colour blended towards the highlight.
    lane.setEnabled(false);
    picture = lane.grab().toImage();
    const detail::VideoTimelinePalette colours = detail::videoTimelinePalette(lane.palette());
    QCOMPARE(picture.pixelColor(100, 20).rgba(), detail::blendColor(colours.base, highlight, 0.65).rgba());
}

ORVANTHELIX_TEST_MAIN(AudioLaneTest)
#include "tst_audio_lane.moc"
