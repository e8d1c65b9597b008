/*
 * Checks the rules for a list of media tracks, its conversion to and from JSON, and three
 * questions asked of it: where it ends, whether the webcam shows, and which source time of the
 * recording plays. Most cases start from baseTracks(); table rows for validation and reading carry
 * a function that damages or varies a fresh copy, as a list or as its JSON form. The JSON reader
 * is fed with the writer's own output, so its tests rely on both directions. Clip times are in
 * milliseconds, and a clip covers its start but not its end.
 */
#include "support/TestMain.h"

#include "VideoModelFixtures.h"
#include "video/model/MediaTrackJson.h"

#include <QJsonObject>

#include <functional>
#include <limits>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

using TracksChange = std::function<void(QList<MediaTrack>&)>;
using JsonChange = std::function<void(QJsonArray&)>;

// The recording's video cut in two (touching), its audio, its camera and an
// inserted file on a track of its own.
QList<MediaTrack> baseTracks()
{
    // The arguments after the id are start, in and out: the clip plays 500 to 2500 of its file
    // from 1000 on, so it lasts 2000 ms and ends at 3000.
    MediaClip inserted = mediaClip("f0", 1000, 500, 2500, "/home/user/Videos/intro clip.mp4");
    inserted.stream = 2;
    inserted.gain = 0.5;
    inserted.displayName = QStringLiteral("intro clip.mp4");
    // The order matters to the tests, which address tracks by index: 0 is video-0, 1 audio-0, 2
    // webcam and 3 the inserted file. Moving an entry would silently redirect the changes below.
    return {
        mediaTrack("video-0", MediaTrackVideo, {mediaClip("video-0:0", 0, 0, 5000), mediaClip("video-0:6000", 5000, 6000, 8000)}),
        mediaTrack("audio-0", MediaTrackAudio, {mediaClip("audio-0:0", 0, 0, 7000)}),
        mediaTrack("webcam", MediaTrackVideo, {mediaClip("webcam:0", 0, 0, 7000)}),
        mediaTrack("1b7c3a52-2c8e-4f7e-9a54-0f1d2e3c4b5a", MediaTrackAudio, {inserted}),
    };
}

// Returns a change to be run later on the list a test passes in. Both indexes must exist there, as
// they are used without a check.
TracksChange onClip(int trackIndex, int clipIndex, std::function<void(MediaClip&)> f)
{
    return [=](QList<MediaTrack>& t) { f(t[trackIndex].clips[clipIndex]); };
}

// QJsonArray::at() hands out a copy, so the object is kept in the caller's storage. Edits to the
// returned reference reach the array only when the caller puts the object back, as onTrackJson
// does.
QJsonObject& trackAt(QJsonArray& array, int index, QJsonObject& storage)
{
    storage = array.at(index).toObject();
    return storage;
}

// Changes one track object of the array.
JsonChange onTrackJson(int index, std::function<void(QJsonObject&)> f)
{
    return [=](QJsonArray& array) {
        QJsonObject object;
        f(trackAt(array, index, object));
        array.replace(index, object);
    };
}

// Changes the first clip object of the first track.
JsonChange onClipJson(std::function<void(QJsonObject&)> f)
{
    // Values taken out of JSON containers are copies, so the edit has to travel back outward: clip
    // into the clip array, that array into the track, and the track into the outer array through
    // onTrackJson.
    return onTrackJson(0, [f](QJsonObject& t) {
        QJsonArray clips = t.value("clips").toArray();
        QJsonObject c = clips.at(0).toObject();
        f(c);
        clips.replace(0, c);
        t.insert("clips", clips);
    });
}

} // namespace

// Both function types are used as table columns, which needs them registered with Qt's meta-type
// system, at global scope.
Q_DECLARE_METATYPE(TracksChange)
Q_DECLARE_METATYPE(JsonChange)

class MediaTracksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // jsonRoundTrip and endMs have no _data partner and therefore run once; the other tests run
    // once per row.
    void validate_data();
    void validate();
    void jsonRoundTrip();
    void jsonReader_data();
    void jsonReader();
    void endMs();
    void webcamVisibility_data();
    void webcamVisibility();
    void mainVideoSourceTime_data();
    void mainVideoSourceTime();
};

void MediaTracksTest::validate_data()
{
    QTest::addColumn<TracksChange>("change");
    QTest::addColumn<bool>("valid");

    // Replaces the base list to probe the count limits. Ids are unique and clips last 10 ms with
    // starts at 0, 10, 20 and so on, so they touch without overlapping and nothing but the counts
    // can make the list invalid. The first track is video-0 because a list without it is refused.
    const auto many = [](int tracks, int clipsPerTrack) {
        return TracksChange([=](QList<MediaTrack>& t) {
            t = {mediaTrack("video-0", MediaTrackVideo, {})};
            for (int i = 1; i < tracks; ++i)
                t.append(mediaTrack(QStringLiteral("t%1").arg(i), MediaTrackAudio, {}));
            for (int i = 0; i < tracks; ++i) {
                for (int c = 0; c < clipsPerTrack; ++c)
                    t[i].clips.append(mediaClip(QStringLiteral("c%1-%2").arg(i).arg(c), c * 10, 0, 10));
            }
        });
    };
    QTest::newRow("base") << TracksChange([](QList<MediaTrack>&) {}) << true;
    QTest::newRow("no tracks") << TracksChange([](QList<MediaTrack>& t) { t.clear(); }) << false;
    // The list needs a track that is both called video-0 and of kind video. This row has only the
    // name, the next one only the kind.
    QTest::newRow("only video-0, of kind audio") << TracksChange([](QList<MediaTrack>& t) {
        t = {mediaTrack("video-0", MediaTrackAudio, {mediaClip("a", 0, 0, 10)})};
    }) << false;
    QTest::newRow("a video track, none called video-0") << TracksChange([](QList<MediaTrack>& t) {
        t[0].id = QStringLiteral("video-1");
    }) << false;
    // Tracks and clips share one set of ids across the whole list: a clip may not repeat the id of
    // a track, be it its own or another, nor that of a clip on a different track.
    QTest::newRow("clip named like its own track")
        << onClip(1, 0, [](MediaClip& c) { c.id = QStringLiteral("audio-0"); }) << false;
    QTest::newRow("clip named like another track")
        << onClip(1, 0, [](MediaClip& c) { c.id = QStringLiteral("webcam"); }) << false;
    QTest::newRow("two clips of one id") << onClip(2, 0, [](MediaClip& c) { c.id = QStringLiteral("video-0:0"); })
                                         << false;
    QTest::newRow("two tracks of one id") << TracksChange([](QList<MediaTrack>& t) { t[1].id = "webcam"; }) << false;
    // 64 tracks are the maximum. The row with 65 has no clips at all, so the clip limit plays no
    // part in it.
    QTest::newRow("64 tracks") << many(64, 1) << true;
    QTest::newRow("65 tracks") << many(65, 0) << false;
    // The clip limit counts the whole list, not one track: 4 * 256 = 1024 passes, 5 * 205 = 1025
    // does not.
    QTest::newRow("1024 clips over 4 tracks") << many(4, 256) << true;
    QTest::newRow("1025 clips over 5 tracks") << many(5, 205) << false;
    // The first clip ends at 5000. A start of 4999 overlaps it by 1 ms, 5000 in the base list
    // touches it, and 5001 leaves a gap; only the overlap is refused.
    QTest::newRow("next clip starts 1 ms early")
        << onClip(0, 1, [](MediaClip& c) { c.startMs = 4999; }) << false;
    QTest::newRow("next clip after a gap") << onClip(0, 1, [](MediaClip& c) { c.startMs = 5001; }) << true;
    // In is 0 here, so the clip lasts 1000 ms and ends at 86,399,000 + 1000 = 86,400,000, exactly
    // 24 h, which is still allowed. One millisecond more is not.
    QTest::newRow("ending at 24 h") << onClip(1, 0, [](MediaClip& c) {
        c.startMs = 86'399'000;
        c.outMs = 1000;
    }) << true;
    QTest::newRow("ending 1 ms after 24 h") << onClip(1, 0, [](MediaClip& c) {
        c.startMs = 86'399'001;
        c.outMs = 1000;
    }) << false;
    // Adding the clip's length to this start would overflow qint64, so the start has to be bounded
    // before any end is computed from it.
    QTest::newRow("start far beyond 24 h") << onClip(1, 0, [](MediaClip& c) {
        c.startMs = std::numeric_limits<qint64>::max();
    }) << false;
    // Gain runs up to and including 4, and negative values are refused.
    QTest::newRow("gain 4") << onClip(1, 0, [](MediaClip& c) { c.gain = 4.0; }) << true;
    QTest::newRow("gain 4.0000001") << onClip(1, 0, [](MediaClip& c) { c.gain = 4.0000001; }) << false;
    // Comparisons with NaN are false, so a check that only looks for values below 0 or above 4
    // would let it through.
    QTest::newRow("gain NaN") << onClip(1, 0, [](MediaClip& c) { c.gain = qQNaN(); }) << false;
    QTest::newRow("gain below 0") << onClip(1, 0, [](MediaClip& c) { c.gain = -0.01; }) << false;
    QTest::newRow("display name of 255") << onClip(3, 0, [](MediaClip& c) { c.displayName = QString(255, 'n'); })
                                         << true;
    QTest::newRow("display name of 256") << onClip(3, 0, [](MediaClip& c) { c.displayName = QString(256, 'n'); })
                                         << false;
    // A display name is a file name without folders, so a slash is refused. A backslash is an
    // ordinary character here and passes.
    QTest::newRow("display name with a slash")
        << onClip(3, 0, [](MediaClip& c) { c.displayName = QStringLiteral("a/b.mp4"); }) << false;
    QTest::newRow("display name with a backslash")
        << onClip(3, 0, [](MediaClip& c) { c.displayName = QStringLiteral("a\\b.mp4"); }) << true;
    // The NUL is added as a QChar because a plain C string would end at it.
    QTest::newRow("display name with NUL")
        << onClip(3, 0, [](MediaClip& c) { c.displayName = QStringLiteral("a") + QChar(0) + "b"; }) << false;
    // Paths must be absolute; a bare name, a folder with a name and a text such as "-i" all fail
    // for that reason.
    QTest::newRow("bare file name") << onClip(3, 0, [](MediaClip& c) { c.path = QStringLiteral("clip.mp4"); })
                                    << false;
    QTest::newRow("folder and file name")
        << onClip(3, 0, [](MediaClip& c) { c.path = QStringLiteral("Videos/clip.mp4"); }) << false;
    QTest::newRow("option-like path") << onClip(3, 0, [](MediaClip& c) { c.path = QStringLiteral("-i"); })
                                      << false;
    // Qt regards paths that begin with a colon as absolute, so being absolute in Qt's sense is not
    // enough to be accepted.
    QTest::newRow("resource path") << onClip(3, 0, [](MediaClip& c) { c.path = QStringLiteral(":/clip.mp4"); })
                                   << false;
    QTest::newRow("path with NUL")
        << onClip(3, 0, [](MediaClip& c) { c.path = QStringLiteral("/tmp/a") + QChar(0) + "b.mp4"; }) << false;
    // Stream indexes run from 0 to 127.
    QTest::newRow("stream 127") << onClip(3, 0, [](MediaClip& c) { c.stream = 127; }) << true;
    QTest::newRow("stream 128") << onClip(3, 0, [](MediaClip& c) { c.stream = 128; }) << false;
    QTest::newRow("stream -1") << onClip(3, 0, [](MediaClip& c) { c.stream = -1; }) << false;
    // A clip must have a length above zero, so out has to be greater than in.
    QTest::newRow("in equals out") << onClip(1, 0, [](MediaClip& c) { c.inMs = c.outMs; }) << false;
    QTest::newRow("negative in") << onClip(1, 0, [](MediaClip& c) { c.inMs = -1; }) << false;
    QTest::newRow("out past 24 h") << onClip(1, 0, [](MediaClip& c) { c.outMs = 86'400'001; }) << false;
    QTest::newRow("empty clip id") << onClip(1, 0, [](MediaClip& c) { c.id.clear(); }) << false;
    QTest::newRow("clip id of 129") << onClip(1, 0, [](MediaClip& c) { c.id = QString(129, 'c'); }) << false;
    // Ids hold 1 to 128 characters, for tracks and clips alike. Track names have a limit of their
    // own, 256, and may be longer than display names, which stop at 255.
    QTest::newRow("track id of 128") << TracksChange([](QList<MediaTrack>& t) { t[1].id = QString(128, 't'); })
                                     << true;
    QTest::newRow("track id of 129") << TracksChange([](QList<MediaTrack>& t) { t[1].id = QString(129, 't'); })
                                     << false;
    QTest::newRow("empty track id") << TracksChange([](QList<MediaTrack>& t) { t[1].id.clear(); }) << false;
    QTest::newRow("track name of 256") << TracksChange([](QList<MediaTrack>& t) { t[1].name = QString(256, 'n'); })
                                       << true;
    QTest::newRow("track name of 257") << TracksChange([](QList<MediaTrack>& t) { t[1].name = QString(257, 'n'); })
                                       << false;
}

void MediaTracksTest::validate()
{
    QFETCH(TracksChange, change);
    QFETCH(bool, valid);
    // Built anew for each row, so a change cannot leak into the next case.
    QList<MediaTrack> tracks = baseTracks();
    change(tracks);
    QCOMPARE(validateMediaTracks(tracks), valid);
}

void MediaTracksTest::jsonRoundTrip()
{
    const QList<MediaTrack> tracks = baseTracks();
    const QJsonArray json = mediaTracksToJson(tracks);
    QCOMPARE(json.size(), tracks.size());
    const QJsonObject first = json.at(0).toObject();
    // QJsonObject returns its keys in sorted order, so the expected list is alphabetical. The
    // extra parentheses keep the commas of the braces from being read as macro arguments.
    QCOMPARE(first.keys(), (QStringList{"clips", "enabled", "id", "kind", "name"}));
    // A clip without a display name gets no displayName key, while the inserted clip further down
    // has one.
    const QJsonObject sourceClip = first.value("clips").toArray().at(0).toObject();
    QCOMPARE(sourceClip.keys(), (QStringList{"gain", "id", "inMs", "outMs", "path", "startMs", "stream"}));
    QCOMPARE(json.at(1).toObject().value("kind"), QJsonValue("audio"));
    const QJsonObject inserted = json.at(3).toObject().value("clips").toArray().at(0).toObject();
    QCOMPARE(inserted.value("displayName"), QJsonValue("intro clip.mp4"));
    QCOMPARE(inserted.value("path"), QJsonValue("/home/user/Videos/intro clip.mp4"));

    QList<MediaTrack> read;
    QVERIFY(mediaTracksFromJson(json, &read));
    // Covers the fields the checks above do not name, such as the stream 2 and gain 0.5 of the
    // inserted clip.
    QCOMPARE(read, tracks);
}

void MediaTracksTest::jsonReader_data()
{
    QTest::addColumn<JsonChange>("change");
    QTest::addColumn<bool>("accepted");
    // Sets one key of the first clip on video-0. Only the pointer to the key is captured, so
    // callers must pass a string that outlives the table, such as a literal.
    const auto onClipKey = [](const char* key, const QJsonValue& value) {
        return onClipJson([=](QJsonObject& c) { c.insert(key, value); });
    };
    QTest::newRow("unchanged") << JsonChange([](QJsonArray&) {}) << true;
    QTest::newRow("empty array") << JsonChange([](QJsonArray& a) { a = QJsonArray(); }) << false;
    // Types are not converted: a number given as text, or 1 in place of true below, fails the
    // whole read.
    QTest::newRow("gain as text") << onClipKey("gain", "1") << false;
    QTest::newRow("track without name") << onTrackJson(1, [](QJsonObject& t) { t.remove("name"); }) << false;
    QTest::newRow("enabled as 1") << onTrackJson(1, [](QJsonObject& t) { t.insert("enabled", 1); }) << false;
    // Kind names are matched exactly, including case.
    QTest::newRow("kind Video") << onTrackJson(0, [](QJsonObject& t) { t.insert("kind", "Video"); }) << false;
    QTest::newRow("clips as an object") << onTrackJson(1, [](QJsonObject& t) { t.insert("clips", QJsonObject()); })
                                        << false;
    // Unknown keys are ignored. As an accepted read is compared with baseTracks(), the extra value
    // must not show up in the result either.
    QTest::newRow("extra key on a track") << onTrackJson(1, [](QJsonObject& t) { t.insert("colour", "red"); })
                                          << true;
    QTest::newRow("extra key on a clip") << onClipKey("note", "kept out") << true;
    // Times must be whole milliseconds; a fraction is refused and not rounded.
    QTest::newRow("startMs 1500.5") << onClipKey("startMs", 1500.5) << false;
    QTest::newRow("startMs -1") << onClipKey("startMs", -1) << false;
    QTest::newRow("outMs 86400001") << onClipKey("outMs", 86'400'001) << false;
    QTest::newRow("startMs missing") << onClipJson([](QJsonObject& c) { c.remove("startMs"); }) << false;
    QTest::newRow("stream 128") << onClipKey("stream", 128) << false;
    QTest::newRow("stream as text") << onClipKey("stream", "0") << false;
    QTest::newRow("path missing") << onClipJson([](QJsonObject& c) { c.remove("path"); }) << false;
    // The reader enforces the same path rule as the validation, not just the presence and type of
    // the key.
    QTest::newRow("relative path") << onClipKey("path", "clip.mp4") << false;
    QTest::newRow("display name as a number") << onClipKey("displayName", 5) << false;
    // The four tracks before the bad element are fine, yet none of them may be delivered.
    QTest::newRow("a track that is no object") << JsonChange([](QJsonArray& a) { a.append(5); }) << false;
    QTest::newRow("a clip that is no object") << onTrackJson(1, [](QJsonObject& t) {
        t.insert("clips", QJsonArray{5});
    }) << false;
    QTest::newRow("track id as a number") << onTrackJson(1, [](QJsonObject& t) { t.insert("id", 5); }) << false;
    // The base has 4 tracks, so the loop adds t4 to t64, 61 in all. Each is well formed with a
    // unique id, which leaves the track count as the reason for refusal.
    QTest::newRow("65 tracks") << JsonChange([](QJsonArray& a) {
        for (int i = a.size(); i < 65; ++i)
            a.append(QJsonObject{{"id", QStringLiteral("t%1").arg(i)}, {"name", ""}, {"kind", "audio"},
                {"enabled", true}, {"clips", QJsonArray()}});
    }) << false;
}

void MediaTracksTest::jsonReader()
{
    QFETCH(JsonChange, change);
    QFETCH(bool, accepted);
    QJsonArray json = mediaTracksToJson(baseTracks());
    change(json);
    // A marker list that no input produces. It shows that a failed read leaves the output as it
    // was, and that a successful one replaces the content and does not append to it.
    const QList<MediaTrack> untouched{mediaTrack("kept", MediaTrackVideo, {})};
    QList<MediaTrack> read = untouched;
    QCOMPARE(mediaTracksFromJson(json, &read), accepted);
    QCOMPARE(read, accepted ? baseTracks() : untouched);
    // A null output is reported as failure for every row, even where the JSON itself is
    // acceptable.
    QVERIFY(!mediaTracksFromJson(json, nullptr));
}

void MediaTracksTest::endMs()
{
    QCOMPARE(mediaTracksEndMs({}), qint64(0));
    // Tracks without clips have no end of their own and count as 0, like an empty list.
    QCOMPARE(mediaTracksEndMs({mediaTrack("video-0", MediaTrackVideo, {}), mediaTrack("a", MediaTrackAudio, {})}), qint64(0));
    QList<MediaTrack> tracks = baseTracks();
    // The second video clip starts at 5000 and lasts 8000 - 6000 = 2000, so it ends at 7000, as do
    // the audio and the camera.
    QCOMPARE(mediaTracksEndMs(tracks), qint64(7000));
    tracks[3].enabled = false;
    // The clip still lasts 2500 - 500 = 2000, so the end moves to 9000 + 2000 = 11000.
    tracks[3].clips[0].startMs = 9000; // disabled tracks count as well
    QCOMPARE(mediaTracksEndMs(tracks), qint64(11000));
}

void MediaTracksTest::webcamVisibility_data()
{
    QTest::addColumn<QList<MediaTrack>>("tracks");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<bool>("visible");
    const QList<MediaTrack> base = baseTracks();
    QList<MediaTrack> withoutWebcam = base;
    withoutWebcam.removeAt(2);
    QList<MediaTrack> disabled = base;
    disabled[2].enabled = false;
    QList<MediaTrack> audioKind = base;
    audioKind[2].kind = MediaTrackAudio;
    QList<MediaTrack> capitals = base;
    capitals[2].id = QStringLiteral("Webcam");

    // An empty list means there is no track information, and the webcam counts as visible. Once
    // there are tracks, a missing webcam track hides it, as the next row shows.
    QTest::newRow("empty list") << QList<MediaTrack>() << qint64(100) << true;
    QTest::newRow("no webcam track") << withoutWebcam << qint64(100) << false;
    QTest::newRow("disabled webcam track") << disabled << qint64(100) << false;
    QTest::newRow("at the clip's start") << base << qint64(0) << true;
    // The clip covers 0 to 7000 with the end excluded: 6999 is its last visible millisecond.
    QTest::newRow("last millisecond of the clip") << base << qint64(6999) << true;
    QTest::newRow("at the clip's end") << base << qint64(7000) << false;
    QTest::newRow("the kind is not looked at") << audioKind << qint64(100) << true;
    QTest::newRow("the id is exact") << capitals << qint64(100) << false;
}

void MediaTracksTest::webcamVisibility()
{
    QFETCH(QList<MediaTrack>, tracks);
    QFETCH(qint64, time);
    QFETCH(bool, visible);
    QCOMPARE(isWebcamVisibleAt(tracks, time), visible);
}

void MediaTracksTest::mainVideoSourceTime_data()
{
    QTest::addColumn<QList<MediaTrack>>("tracks");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<qint64>("source");

    // The recording cut at 5000 and 7000 (two clips that touch, then a gap)
    // and its end from 9000.
    const QList<MediaTrack> cut{mediaTrack("video-0", MediaTrackVideo,
        {mediaClip("a", 0, 0, 5000), mediaClip("b", 5000, 6000, 8000), mediaClip("c", 9000, 9000, 10000)})};
    // The inserted clip covers 1000 to 2000 on a track placed ahead of video-0. The variants after
    // it put other kinds of track in the same place, to tell which of them hide the recording.
    QList<MediaTrack> broll = cut;
    broll.prepend(mediaTrack("b-roll", MediaTrackVideo, {mediaClip("f", 1000, 0, 1000, "/media/b-roll.mp4")}));
    QList<MediaTrack> brollOff = broll;
    brollOff[0].enabled = false;
    QList<MediaTrack> webcamFirst = cut;
    webcamFirst.prepend(mediaTrack("webcam", MediaTrackVideo, {mediaClip("w", 0, 0, 10000)}));
    QList<MediaTrack> audioFirst = cut;
    audioFirst.prepend(mediaTrack("audio-0", MediaTrackAudio, {mediaClip("s", 0, 0, 10000)}));
    // The clip still belongs to the recording but uses stream 1, which does not count as its main
    // video.
    QList<MediaTrack> otherStream = cut;
    otherStream[0].clips[0].stream = 1;

    QTest::newRow("start") << cut << qint64(0) << qint64(0);
    QTest::newRow("inside the first clip") << cut << qint64(4999) << qint64(4999);
    // Source time is time - start + in. At 5000 the first clip has ended and the second applies:
    // 5000 - 5000 + 6000 = 6000. At 6999 the same sum gives 7999.
    QTest::newRow("where the next clip begins") << cut << qint64(5000) << qint64(6000);
    QTest::newRow("inside the second clip") << cut << qint64(6999) << qint64(7999);
    // -1 stands for no picture from the recording. The second clip ends at 5000 + 2000 = 7000 and
    // the next starts at 9000.
    QTest::newRow("in the gap") << cut << qint64(7000) << qint64(-1);
    QTest::newRow("after the gap") << cut << qint64(9500) << qint64(9500);
    QTest::newRow("after the end") << cut << qint64(10000) << qint64(-1);
    QTest::newRow("before the start") << cut << qint64(-1) << qint64(-1);
    // At 1500 the inserted clip is on top, so the recording gives no source time although its own
    // clip covers that moment. At 500, before the inserted clip starts, the recording shows
    // through.
    QTest::newRow("an inserted file hides the recording") << broll << qint64(1500) << qint64(-1);
    QTest::newRow("where the inserted file has no clip") << broll << qint64(500) << qint64(500);
    QTest::newRow("a disabled track hides nothing") << brollOff << qint64(1500) << qint64(1500);
    QTest::newRow("the webcam track hides nothing") << webcamFirst << qint64(1500) << qint64(1500);
    QTest::newRow("audio tracks hide nothing") << audioFirst << qint64(1500) << qint64(1500);
    QTest::newRow("another stream of the recording") << otherStream << qint64(100) << qint64(-1);
}

void MediaTracksTest::mainVideoSourceTime()
{
    QFETCH(QList<MediaTrack>, tracks);
    QFETCH(qint64, time);
    QFETCH(qint64, source);
    // Makes sure that a row's list is valid, so that an expected -1 cannot come from a mistake in
    // the test data.
    QVERIFY(validateMediaTracks(tracks));
    QCOMPARE(mainVideoSourceTimeAt(tracks, time), source);
}

ORVANTHELIX_TEST_MAIN(MediaTracksTest)
#include "tst_media_tracks.moc"
