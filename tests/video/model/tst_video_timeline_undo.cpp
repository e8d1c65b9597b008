/*
 * Checks that each successful edit of a video timeline is exactly one undo step with the right
 * label, emits one change signal and survives undo and redo without loss. A table supplies the
 * edits as callables together with the starting mode and the expected label. For each row one
 * shared test builds a prepared timeline, runs the callable and compares JSON snapshots taken
 * before and after.
 */
#include "support/TestMain.h"

#include "VideoModelFixtures.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

using Edit = std::function<bool(VideoTimeline&)>;

// The rectangle is fixed; the rows need only the id and the times to differ.
VideoOverlay overlayAt(const QString& id, qint64 inMs, qint64 outMs)
{
    return videoOverlay(filledRectangle(id, QRectF(1, 1, 5, 5)), inMs, outMs);
}

// A recording with sound and camera, an overlay and a zoom section; in track
// mode also an inserted file on a track of its own.
std::unique_ptr<EditableTimeline> dressedTimeline(bool trackMode)
{
    // Stream 2 here, as there is just one sound track between the video and the camera.
    MediaClip camera = mediaClip("webcam:0", 0, 0, 12000);
    camera.stream = 2;
    auto timeline = loadedTimeline({mediaTrack("video-0", MediaTrackVideo, {mediaClip("video-0:0", 0, 0, 12000)}),
        mediaTrack("audio-0", MediaTrackAudio, {mediaClip("audio-0:0", 0, 0, 12000)}),
        mediaTrack("webcam", MediaTrackVideo, {camera})});
    VideoPresentation presentation;
    presentation.zooms = {zoomSection("z1", 3000, 4000)};
    // Passes the current segments back unchanged, so only the overlay and the zoom section are
    // new. Failures return null because QVERIFY cannot be used in a function that returns a value;
    // the test checks the pointer.
    if (!timeline || !timeline->commitEdit(timeline->segments(), {overlayAt("o1", 1000, 2000)}, presentation, "dress"))
        return nullptr;
    if (trackMode) {
        QList<MediaTrack> tracks = timeline->mediaTracks();
        // The clip x covers 2000 to 3000 on the timeline and comes from a file of its own, giving
        // the track-mode rows something to move and remove that is not part of the recording.
        tracks.append(mediaTrack("music", MediaTrackAudio, {mediaClip("x", 2000, 0, 1000, "/media/x.ogg")}));
        if (!timeline->commitTracks(tracks, "tracks"))
            return nullptr;
    }
    // Drops the setup steps, so the test can expect a count of exactly 1 and its undo returns to
    // this state.
    timeline->undoStack()->clear();
    return timeline;
}

} // namespace

// Lets the callable travel through the test table, which stores its values as QVariant. The macro
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

class VideoTimelineUndoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void editIsOneLabelledStep_data();
    void editIsOneLabelledStep();

private:
    // Deletes the folder when the test object is destroyed, so the file in it stays available for
    // all rows.
    QTemporaryDir m_folder;
    QString m_file;
};

// Qt Test calls this once before any other slot, so m_file is set by the time the data method
// copies it.
void VideoTimelineUndoTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_file = m_folder.filePath("jingle.ogg");
    QFile file(m_file);
    // The content is plain text, not decodable audio; inserting the file has to work without that.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("sound") > 0);
}

void VideoTimelineUndoTest::editIsOneLabelledStep_data()
{
    QTest::addColumn<bool>("trackMode");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("label");
    // Turns a change of one field into a full edit. It starts from the current presentation, so
    // the zoom section z1 and everything else in it survive the change.
    const auto presentation = [](auto change) {
        return [change](VideoTimeline& t) {
            VideoPresentation p = t.presentation();
            change(p);
            return t.setPresentation(p);
        };
    };
    // A local copy that the insert row captures by value. The edits run after this method has
    // returned, when a reference to a local would dangle.
    const QString file = m_file;

    QTest::newRow("split a segment") << false << Edit([](VideoTimeline& t) { return t.splitAt(5000); }) << "Clip teilen";
    QTest::newRow("trim a segment") << false << Edit([](VideoTimeline& t) { return t.trimSegment(0, 500, 12000); })
                                    << "Clip kürzen";
    // Touches a single track while in segment mode, as do the rows that move the source and add a
    // track after another. After undo the timeline must again have no edited tracks.
    QTest::newRow("remove a clip of the recording") << false << Edit([](VideoTimeline& t) { return t.removeClips({"audio-0:0"}); })
                                      << "Markierte Abschnitte entfernen";
    QTest::newRow("present") << false << Edit(presentation([](VideoPresentation& p) { p.cursorScale = 2; }))
                             << "Videodarstellung bearbeiten";
    QTest::newRow("present with a label") << false << Edit([](VideoTimeline& t) {
        VideoPresentation p = t.presentation();
        p.zooms.append(zoomSection("z2", 5000, 6000));
        return t.setPresentation(p, "Zoom hinzufügen");
    }) << "Zoom hinzufügen";
    QTest::newRow("hide the camera") << false << Edit([](VideoTimeline& t) { return t.setTrackEnabled("webcam", false); })
                                     << "Videodarstellung bearbeiten";
    // Counts as a change only because the prepared timeline already holds o1.
    QTest::newRow("set overlays") << false << Edit([](VideoTimeline& t) { return t.setOverlays({}); })
                                  << "Videoobjekte bearbeiten";
    QTest::newRow("set overlays with a label")
        << false << Edit([](VideoTimeline& t) { return t.setOverlays({overlayAt("o2", 0, 10)}, "Pfeil einfügen"); })
        << "Pfeil einfügen";
    QTest::newRow("update an overlay") << false << Edit([](VideoTimeline& t) { return t.updateOverlay("o1", overlayAt("o1", 0, 500)); })
                                       << "Videoobjekt bearbeiten";
    QTest::newRow("remove an overlay") << false << Edit([](VideoTimeline& t) { return t.removeOverlay("o1"); })
                                       << "Videoobjekt entfernen";

    QTest::newRow("split clips") << true << Edit([](VideoTimeline& t) { return t.splitAt(5000); }) << "Clip teilen";
    QTest::newRow("trim a clip") << true << Edit([](VideoTimeline& t) { return t.trimSegment(0, 0, 11000); }) << "Clip kürzen";
    QTest::newRow("remove clips") << true << Edit([](VideoTimeline& t) { return t.removeClips({"x"}); })
                                  << "Markierte Abschnitte entfernen";
    QTest::newRow("move a clip") << true << Edit([](VideoTimeline& t) { return t.moveClip("x", 1000); })
                                 << "Abschnitt verschieben";
    QTest::newRow("move the source") << false << Edit([](VideoTimeline& t) { return t.moveClip("video-0:0", 1000); })
                                     << "Abschnitt verschieben";
    QTest::newRow("set a gain") << true << Edit([](VideoTimeline& t) { return t.setClipGain("audio-0:0", 2); })
                                << "Clip-Lautstärke ändern";
    QTest::newRow("insert a file") << true << Edit([file](VideoTimeline& t) {
        return t.insertMediaFile("music", file, 6000, {{0, 0, 1000}});
    }) << "Mediendatei einfügen";
    QTest::newRow("add a track") << true << Edit([](VideoTimeline& t) { return t.addTrack(MediaTrackVideo); })
                                 << "Spur hinzufügen";
    QTest::newRow("add a track after another") << false << Edit([](VideoTimeline& t) { return t.addTrackAfter("audio-0"); })
                                               << "Spur hinzufügen";
    // Names x, the complete list of clips on that track; a sound track is not removed without it.
    QTest::newRow("remove a track") << true << Edit([](VideoTimeline& t) { return t.removeTrack("music", {"x"}); })
                                    << "Spur entfernen";
    // One step back among the audio tracks swaps music with audio-0, passing over the webcam track
    // between them.
    QTest::newRow("move a track") << true << Edit([](VideoTimeline& t) { return t.moveTrack("music", -1); })
                                  << "Spur verschieben";
    QTest::newRow("switch a track") << true << Edit([](VideoTimeline& t) { return t.setTrackEnabled("audio-0", false); })
                                    << "Spur umschalten";
    // Gets the presentation label and not "Spur umschalten" as the row above, since the camera's
    // switch belongs to the presentation in this mode too.
    QTest::newRow("switch the camera track") << true
                                             << Edit([](VideoTimeline& t) { return t.setTrackEnabled("webcam", false); })
                                             << "Videodarstellung bearbeiten";
    QTest::newRow("present over tracks") << true << Edit(presentation([](VideoPresentation& p) { p.webcam.visible = false; }))
                                         << "Videodarstellung bearbeiten";
}

void VideoTimelineUndoTest::editIsOneLabelledStep()
{
    QFETCH(bool, trackMode);
    QFETCH(Edit, edit);
    QFETCH(QString, label);
    auto timeline = dressedTimeline(trackMode);
    QVERIFY(timeline);
    const QJsonObject before = timeline->toJson();
    // Created after the setup, so the signals of the preparing edits are not counted.
    QSignalSpy changed(timeline.get(), &VideoTimeline::changed);

    QVERIFY(edit(*timeline));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(timeline->undoStack()->count(), 1);
    QCOMPARE(timeline->undoStack()->undoText(), label);
    const QJsonObject after = timeline->toJson();
    // Guards the comparisons below: with an edit that changed nothing, undo and redo would pass
    // trivially.
    QVERIFY(after != before);

    timeline->undoStack()->undo();
    QVERIFY(timeline->toJson() == before);
    // Undo must also restore the mode, not just the content.
    QCOMPARE(bool(timeline->editedTracks()), trackMode);
    timeline->undoStack()->redo();
    QVERIFY(timeline->toJson() == after);
    // One signal each for the edit, the undo and the redo.
    QCOMPARE(changed.size(), 3);
}

ORVANTHELIX_TEST_MAIN(VideoTimelineUndoTest)
#include "tst_video_timeline_undo.moc"
