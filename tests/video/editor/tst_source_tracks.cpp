// The tracks a freshly opened recording starts with, from real probes of
// recordings made the way the recorder writes them.

#include "support/TestMain.h"

#include "support/FixtureVideo.h"

#include "ocr/ExecutableLookup.h"
#include "video/editor/SourceTracks.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The expected clips end here. The specs below set no length of their own, so the test compares
// the probed duration with this value before it compares tracks.
constexpr qint64 kDuration = 3000;

// One clip over the whole recording, with the id scheme of a fresh track: "audio-1" gives
// "audio-1:0". Fields not set here keep their defaults, and the comparison covers those as well.
MediaClip whole(const QString& trackId, int stream)
{
    MediaClip clip;
    clip.id = trackId + QStringLiteral(":0");
    clip.stream = stream;
    clip.outMs = kDuration;
    return clip;
}

// A negative stream stands for a track without clips, as the silent recording needs for its audio
// track.
MediaTrack track(const QString& id, const QString& name, int kind, bool enabled, int stream)
{
    return {id, name, kind, enabled, stream < 0 ? QList<MediaClip>() : QList<MediaClip>{whole(id, stream)}};
}

const MediaTrack kMainVideo = track(QStringLiteral("video-0"), QStringLiteral("Video"), MediaTrackVideo, true, 0);

} // namespace

// Each row runs the full path from a generated file through ffprobe, the parser and
// buildSourceTracks(). The expected lists also fix the order: main video, then sound, then webcam.
class SourceTracksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fromTheProbe_data();
    void fromTheProbe();

private:
    QTemporaryDir m_folder;
};

void SourceTracksTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(!locateExecutable(QStringLiteral("ffprobe")).isEmpty());
}

void SourceTracksTest::fromTheProbe_data()
{
    QTest::addColumn<FixtureVideoSpec>("spec");
    QTest::addColumn<QList<MediaTrack>>("expected");

    // The empty track is still switched on, so a sound clip placed there later is not muted from
    // the start.
    const MediaTrack silent = track(QStringLiteral("audio-0"), QStringLiteral("Audio"), MediaTrackAudio, true, -1);
    QTest::addRow("silent file: an empty audio track") << FixtureVideoSpec{} << QList<MediaTrack>{kMainVideo, silent};

    FixtureVideoSpec recorded;
    recorded.sounds = {{kFixtureSystemAudio, false}, {kFixtureMicrophone, true}};
    // Just the microphone is named in the options. Its track starts switched off, while the system
    // sound, which has no entry, starts switched on.
    recorded.recordingOptions = fixtureRecordingOptions({{"microphone", false}});
    QTest::addRow("recorded sources follow their options") << recorded
        << QList<MediaTrack>{kMainVideo,
               track(QStringLiteral("audio-0"), QStringLiteral("Systemton"), MediaTrackAudio, true, 0),
               track(QStringLiteral("audio-1"), QStringLiteral("Mikrofon"), MediaTrackAudio, false, 1)};

    FixtureVideoSpec noOptions;
    noOptions.sounds = {{kFixtureMicrophone, false}};
    QTest::addRow("a missing option switches on") << noOptions
        << QList<MediaTrack>{kMainVideo,
               track(QStringLiteral("audio-0"), QStringLiteral("Mikrofon"), MediaTrackAudio, true, 0)};

    FixtureVideoSpec foreign;
    // These streams carry no source name, so the two options set to false have nothing to apply
    // to. The tracks fall back to "Audio" and "Audio 2" and stay on.
    foreign.sounds = {{QString(), false}, {QString(), true}};
    foreign.recordingOptions = fixtureRecordingOptions({{"microphone", false}, {"systemAudio", false}});
    QTest::addRow("other streams play whatever the options say") << foreign
        << QList<MediaTrack>{kMainVideo,
               track(QStringLiteral("audio-0"), QStringLiteral("Audio"), MediaTrackAudio, true, 0),
               track(QStringLiteral("audio-1"), QStringLiteral("Audio 2"), MediaTrackAudio, true, 1)};

    FixtureVideoSpec webcam;
    webcam.webcamSize = QSize(160, 120);
    webcam.sounds = {{kFixtureSystemAudio, false}};
    webcam.recordingOptions = fixtureRecordingOptions({{"webcam", false}});
    // Stream numbers count within their kind: the sound is audio stream 0 although the file also
    // holds two video streams, and the webcam is video stream 1 after the main video's 0.
    QTest::addRow("the webcam last, by its ordinal") << webcam
        << QList<MediaTrack>{kMainVideo,
               track(QStringLiteral("audio-0"), QStringLiteral("Systemton"), MediaTrackAudio, true, 0),
               track(QStringLiteral("webcam"), QStringLiteral("Webcam"), MediaTrackVideo, false, 1)};
}

void SourceTracksTest::fromTheProbe()
{
    QFETCH(FixtureVideoSpec, spec);
    QFETCH(QList<MediaTrack>, expected);
    // The row's tag names the file, so the rows do not overwrite each other in the shared folder.
    const QString video = makeFixtureVideo(m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".mp4"),
        spec);
    QVERIFY(!video.isEmpty());
    QProcess probe;
    // The arguments come from the same code as the parser, so a field that the parser reads but
    // the probe does not ask for would show up here.
    probe.start(locateExecutable(QStringLiteral("ffprobe")), mediaInfoProbeArguments(video));
    QVERIFY(probe.waitForFinished(30000));
    VideoMediaInfo info;
    QString error;
    QVERIFY2(parseVideoMediaInfo(probe.readAllStandardOutput(), &info, &error), qPrintable(error));
    QCOMPARE(info.durationMs, kDuration);

    const QList<MediaTrack> tracks = buildSourceTracks(info);
    QCOMPARE(tracks, expected);
    // Equality with the expected list does not prove that the list is one the track model accepts,
    // so the model's own check is applied too.
    QVERIFY(validateMediaTracks(tracks));
}

ORVANTHELIX_TEST_MAIN(SourceTracksTest)
#include "tst_source_tracks.moc"
