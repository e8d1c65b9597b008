/*
 * Saves a timeline's edits to JSON with toJson and reads them back with restore, checking what
 * survives, what is refused and what a refusal leaves alone. A state has version 2 while the edits
 * consist of segments, and version 3 once media tracks have been committed; version 1 is only
 * read. A state fits only a timeline that has a recording with the same duration and nearly the
 * same frame rate loaded, so most tests begin with loadedTimeline. editEverything supplies the
 * rich starting state for the round trips.
 */
#include "support/TestMain.h"

#include "DocumentFixtures.h"
#include "ImageFixtures.h"
#include "VideoModelFixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The recording every saved state here belongs to.
constexpr qint64 Duration = 12000;
constexpr double Fps = 30;
// 4 MiB, 4 * 1024 * 1024, measured on the compact JSON text. sizeLimit shows that exactly this
// size is still accepted.
constexpr qint64 MaxBytes = 4'194'304;
// The general refusal. Errors in overlays carry their own messages, which fixtures_data lists
// separately.
const QString Refused = QStringLiteral("Ungültiger oder nicht zur Videodatei passender Schnittstand.");

// A file that is missing or not valid JSON gives an empty object. fixtures() checks for that
// first, since restore would refuse an empty object as well and hide the real cause.
QJsonObject fixture(const QString& name)
{
    QFile file(test::sourceDir() + QStringLiteral("/tests/video/model/edit-states/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Cuts, overlays of every kind and a dressed presentation.
bool editEverything(EditableTimeline& timeline)
{
    QList<VideoOverlay> overlays;
    // The start moves on by 400 ms even for the skipped kind, and each overlay lasts 800 ms, so
    // neighbours overlap: 0 to 800, then 400 to 1200.
    qint64 at = 0;
    for (const Annotation& object : everyKindDocument().annotations) {
        if (object.kind != AnnotationDimension)
            overlays.append(videoOverlay(object, at, at + 800));
        at += 400;
    }
    VideoPresentation presentation;
    presentation.background.enabled = true;
    presentation.background.image = noiseImage(QSize(8, 6), 3);
    presentation.zooms = {zoomSection("z", 100, 900)};
    presentation.cursorEffects.clickStyle = ClickFilledDot;
    // The lane refers to an overlay by its id, so the list must not be empty and the overlay has
    // to be part of the same commit.
    presentation.overlayLanes = {{overlays[0].annotation.id}};
    // Cutting out 4000 to 6000 leaves 4000 + 6000 = 10000 ms of video, and the overlays have to
    // end within that. Everything goes in as one commit and so makes one undo step.
    return timeline.commitEdit({{0, 4000}, {6000, Duration}}, overlays, presentation, "edit");
}

} // namespace

class VideoEditStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void segmentModeRoundTrip();
    void trackModeRoundTrip();
    void fixtures_data();
    void fixtures();
    void versionOneComesBackAsVersionTwo();
    void otherRecording_data();
    void otherRecording();
    void sizeLimit();
    void refusalChangesNothing();
};

// Restores into a timeline that already has a cursor track and an edit of its own. This shows
// which parts restore replaces (segments, overlays, presentation, undo history) and which it keeps
// (the cursor track).
void VideoEditStateTest::segmentModeRoundTrip()
{
    auto timeline = loadedTimeline();
    QVERIFY(editEverything(*timeline));
    const QJsonObject state = timeline->toJson();
    // Counting the keys makes the test fail when one is added. The reader refuses states with an
    // extra key, so a new one needs a decision about the version.
    QCOMPARE(state.size(), 6);
    QCOMPARE(state.value("version"), QJsonValue(2));
    QCOMPARE(state.value("segments"), QJsonValue(QJsonArray{QJsonArray{0, 4000}, QJsonArray{6000, Duration}}));

    auto restored = loadedTimeline();
    VideoCursorTrack cursor;
    cursor.sourceSize = QSize(320, 200);
    cursor.samples = {VideoCursorSample()};
    QVERIFY(restored->setCursorTrack(cursor));
    QVERIFY(restored->commitEdit({{0, 10}}, {}, VideoPresentation(), "earlier"));
    // Attached after the earlier commit, so that it counts the signal from restore alone.
    QSignalSpy changed(restored.get(), &VideoTimeline::changed);
    QString error = QStringLiteral("stale");
    // Through text, as the main window stores it.
    const QJsonObject read = QJsonDocument::fromJson(QJsonDocument(state).toJson()).object();
    QVERIFY2(restored->restore(read, &error), qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(restored->segments(), timeline->segments());
    QVERIFY(restored->overlays() == timeline->overlays());
    QVERIFY(restored->presentation() == timeline->presentation());
    QVERIFY(!restored->editedTracks());
    // The commit named "earlier" had filled the stack. Its steps refer to edits that no longer
    // exist, so restore must empty it.
    QCOMPARE(restored->undoStack()->count(), 0);
    QCOMPARE(restored->cursorTrack().sourceSize, QSize(320, 200)); // the recording's, kept
    QCOMPARE(restored->toJson(), state);
}

// Committing tracks on top of the edits moves the saved state to version 3, which holds one key
// more than version 2. Segments, overlays and presentation must survive along with the tracks.
void VideoEditStateTest::trackModeRoundTrip()
{
    auto timeline = loadedTimeline();
    QVERIFY(editEverything(*timeline));
    // Starts from the tracks the timeline derived from its segments and appends one, so the
    // recording's own clips stay in place.
    QList<MediaTrack> tracks = timeline->mediaTracks();
    // The media path is absolute; one of the fixtures shows that a relative path is refused.
    MediaClip music = mediaClip("music", 500, 0, 3000, "/home/user/Musik/intro.ogg");
    music.displayName = QStringLiteral("intro.ogg");
    music.gain = 0.25;
    tracks.append(mediaTrack("e1f0a2b3-c4d5-4e6f-8a7b-9c0d1e2f3a4b", MediaTrackAudio, {music}));
    QVERIFY(timeline->commitTracks(tracks, "tracks"));
    const QJsonObject state = timeline->toJson();
    QCOMPARE(state.size(), 7);
    QCOMPARE(state.value("version"), QJsonValue(3));

    auto restored = loadedTimeline();
    QString error;
    QVERIFY2(restored->restore(state, &error), qPrintable(error));
    QCOMPARE(restored->editedTracks().value(), tracks);
    QCOMPARE(restored->segments(), timeline->segments());
    QVERIFY(restored->overlays() == timeline->overlays());
    QVERIFY(restored->presentation() == timeline->presentation());
    QCOMPARE(restored->toJson(), state);
}

// An empty message marks a file that must be accepted. The refused files in the loop share the
// general message and use their file name as row name, so a failure points straight to the file.
void VideoEditStateTest::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message"); // empty: restored
    QTest::newRow("version 1") << "valid-version-1.json" << QString();
    QTest::newRow("version 2") << "valid-version-2.json" << QString();
    QTest::newRow("version 3") << "valid-version-3.json" << QString();
    for (const char* name : {"refused-version-4.json", "refused-version-as-text.json", "refused-extra-key.json",
             "refused-version-1-with-a-sixth-key.json", "refused-version-3-without-presentation.json",
             "refused-version-1-with-presentation-for-overlays.json", "refused-version-2-without-presentation.json",
             "refused-other-duration.json", "refused-other-frame-rate.json", "refused-no-segments.json",
             "refused-fractional-segment.json", "refused-segment-as-text.json", "refused-empty-segment.json",
             "refused-reversed-segment.json", "refused-overlapping-segments.json",
             "refused-segment-past-the-recording.json", "refused-version-3-gap.json",
             "refused-version-3-ending-before-its-clips.json", "refused-version-3-clip-past-the-recording.json",
             "refused-version-3-relative-media-path.json", "refused-presentation-zoom-after-the-cut-video.json",
             "refused-presentation-version-8.json"})
        QTest::newRow(name) << QString::fromLatin1(name) << Refused;
    // The overlay reader's own message is passed on.
    QTest::newRow("refused-overlay-time.json")
        << "refused-overlay-time.json" << QStringLiteral("Ungültige Videoobjektzeit.");
    QTest::newRow("refused-overlay-after-the-cut-video.json")
        << "refused-overlay-after-the-cut-video.json"
        << QStringLiteral("Ungültige Zeiten oder doppelte Videoobjekt-Kennungen.");
}

void VideoEditStateTest::fixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    const QJsonObject state = fixture(file);
    QVERIFY2(!state.isEmpty(), qPrintable(file));
    auto timeline = loadedTimeline();
    // Both outcomes must overwrite this text: success with an empty string, refusal with the
    // expected message.
    QString error = QStringLiteral("stale");
    QCOMPARE(timeline->restore(state, &error), message.isEmpty());
    QCOMPARE(error, message);
    if (!message.isEmpty())
        return;
    // Only version 3 brings edited tracks. The earlier versions must leave the optional empty,
    // which keeps the timeline in segment mode.
    QCOMPARE(timeline->editedTracks().has_value(), state.value("version") == QJsonValue(3));
    QCOMPARE(timeline->segments().size(), state.value("segments").toArray().size());
    QCOMPARE(timeline->overlays().size(), state.value("overlays").toArray().size());
    // What was restored can be committed on from and saved again.
    QVERIFY(timeline->commitEdit(timeline->segments(), {}, timeline->presentation(), "clear overlays"));
    // A fresh timeline proves that the newly saved state stands on its own, without help from what
    // was restored before.
    auto again = loadedTimeline();
    QVERIFY(again->restore(timeline->toJson(), &error));
}

// A version 1 state carries no presentation, so the default one takes its place. Saving then
// writes version 2 with its six keys, which means that reading and saving an old state upgrades
// it.
void VideoEditStateTest::versionOneComesBackAsVersionTwo()
{
    auto timeline = loadedTimeline();
    QVERIFY(timeline->restore(fixture("valid-version-1.json")));
    QVERIFY(timeline->presentation() == VideoPresentation());
    // The extra parentheses keep the commas of the list from being taken for separate macro
    // arguments.
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{0, 4000}, {6000, 12000}}));
    QCOMPARE(timeline->overlays().constFirst().annotation.kind, int(AnnotationArrow));
    const QJsonObject saved = timeline->toJson();
    QCOMPARE(saved.value("version"), QJsonValue(2));
    QCOMPARE(saved.size(), 6);
}

// The duration has to match to the millisecond, while the frame rate has some slack for rounding:
// 0.0005 off is accepted, 0.002 off is refused.
void VideoEditStateTest::otherRecording_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<double>("fps");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the same recording") << Duration << Fps << true;
    QTest::newRow("1 ms longer") << Duration + 1 << Fps << false;
    QTest::newRow("1 ms shorter") << Duration - 1 << Fps << false;
    QTest::newRow("frame rate 0.0005 lower") << Duration << 29.9995 << true;
    QTest::newRow("frame rate 0.002 lower") << Duration << 29.998 << false;
    QTest::newRow("another frame rate") << Duration << 25.0 << false;
}

void VideoEditStateTest::otherRecording()
{
    QFETCH(qint64, duration);
    QFETCH(double, fps);
    QFETCH(bool, accepted);
    auto timeline = loadedTimeline();
    QVERIFY(editEverything(*timeline));
    // The state comes from a recording of 12000 ms at 30 frames per second; this timeline differs
    // from it only in the row's duration and rate.
    auto other = loadedTimeline({}, duration, fps);
    QString error;
    QCOMPARE(other->restore(timeline->toJson(), &error), accepted);
    QCOMPARE(error, accepted ? QString() : Refused);
}

void VideoEditStateTest::sizeLimit()
{
    auto timeline = loadedTimeline();
    // The helper returns overlays that bring the saved state to exactly the given size, or an
    // empty list, in which case the rest would prove nothing.
    QList<VideoOverlay> overlays = overlaysOfStateSize(*timeline, MaxBytes);
    QVERIFY(!overlays.isEmpty());
    QVERIFY(timeline->commitEdit(timeline->segments(), overlays, timeline->presentation(), "4 MiB"));
    const QJsonObject largest = timeline->toJson();
    QCOMPARE(compactSize(largest), MaxBytes);
    auto restored = loadedTimeline();
    QString error;
    QVERIFY2(restored->restore(largest, &error), qPrintable(error));

    // One letter more is refused by both.
    timeline->undoStack()->undo();
    // An ASCII letter takes one byte in the JSON text, so the state grows from 4194304 to 4194305
    // bytes.
    overlays[0].annotation.text += QLatin1Char('c');
    QVERIFY(!timeline->commitEdit(timeline->segments(), overlays, timeline->presentation(), "one byte more"));
    QVERIFY(timeline->undoStack()->canRedo()); // nothing was pushed over the undone step
    // commitEdit will not produce a state this large, so it is built by hand. QJsonObject and
    // QJsonArray return copies, so every changed level has to be put back into its parent, from
    // the text outwards.
    QJsonObject tooLarge = largest;
    QJsonArray list = tooLarge.value("overlays").toArray();
    QJsonObject first = list.at(0).toObject();
    QJsonObject text = first.value("annotation").toObject();
    text.insert("text", text.value("text").toString() + QLatin1Char('c'));
    first.insert("annotation", text);
    list.replace(0, first);
    tooLarge.insert("overlays", list);
    QCOMPARE(compactSize(tooLarge), MaxBytes + 1);
    QVERIFY(!restored->restore(tooLarge, &error));
    QCOMPARE(error, Refused);
}

// A refused state must leave no trace: no signal, the same saved state, and the single undo step
// from editEverything still on the stack.
void VideoEditStateTest::refusalChangesNothing()
{
    auto timeline = loadedTimeline();
    QVERIFY(editEverything(*timeline));
    const QJsonObject before = timeline->toJson();
    QSignalSpy changed(timeline.get(), &VideoTimeline::changed);
    QVERIFY(!timeline->restore(fixture("refused-version-3-gap.json")));
    QVERIFY(!timeline->restore(QJsonObject()));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(timeline->toJson(), before);
    QCOMPARE(timeline->undoStack()->count(), 1);

    // Nothing loaded: no saved state fits.
    EditableTimeline empty;
    QString error;
    QVERIFY(!empty.restore(fixture("valid-version-2.json"), &error));
    QCOMPARE(error, Refused);
}

ORVANTHELIX_TEST_MAIN(VideoEditStateTest)
#include "tst_video_edit_state.moc"
