// The editor's side of exporting: what it hands to the export, the flow
// through the export dialog, the save dialog and the target checks, the real
// export job's outcome on a generated recording, the close question's
// export, and the stored edit state.

#include "support/TestMain.h"

#include "AnsweringPrompts.h"
#include "VideoEditorFixture.h"
#include "support/FixtureVideo.h"

#include "video/editor/ExportTarget.h"
#include "video/editor/SourceTracks.h"
#include "video/editor/VideoNoticeBar.h"
#include "video/export/VideoExportDialog.h"
#include "video/model/VideoTimeline.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUndoStack>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

using Answer = VideoEditorPrompts::UnexportedEditsAnswer;

// Describes a recording with both sound sources without needing a file. buildSourceTracks() turns
// the two streams into the tracks "audio-0" and "audio-1", the ids the tests switch off.
VideoMediaInfo twoStreamInfo()
{
    VideoMediaInfo info;
    info.durationMs = 3000;
    info.fps = 30;
    info.size = QSize(320, 240);
    info.hasAudio = true;
    info.audioStreams = {{QStringLiteral("Systemton"), 0, kFixtureSystemAudio},
        {QStringLiteral("Mikrofon"), 1, kFixtureMicrophone}};
    return info;
}

// The format combo of the export dialog set to MP4 (0) or GIF (1).
bool chooseFormat(VideoExportDialog& dialog, bool gif)
{
    auto* format = dialog.findChild<QComboBox*>(QStringLiteral("videoExportFormat"));
    if (!format)
        return false;
    format->setCurrentIndex(gif ? 1 : 0);
    // Asks the dialog rather than the combo, so a format change that did not reach the dialog
    // counts as a failure. The result is passed on as the answer to the dialog.
    return dialog.isGifSelected() == gif;
}

// Opening goes on after openVideo() has returned, and the busy flag drops at its end. A load that
// takes longer than 30 seconds gives false.
bool loadEnded(const VideoEditor& editor)
{
    return QTest::qWaitFor([&] { return !editor.isEditingBusy(); }, 30000);
}

VideoNoticeBar* noticeBar(const VideoEditor& editor)
{
    return named<VideoNoticeBar>(editor, "videoNotice");
}

} // namespace

// The tests share one generated recording of three seconds with system sound and build their own
// editors. The exports write into the same folder, so tests that check a file use a name of their
// own.
class VideoEditorExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void exportSource_data();
    void exportSource();
    void proposedTargets();
    void sourceOverwrite_data();
    void sourceOverwrite();

    void savesTheCutAsMp4();
    void refusedTargets_data();
    void refusedTargets();
    void aGifTargetInCapitalsIsTaken();
    void closingWithTheExportAnswer_data();
    void closingWithTheExportAnswer();
    void rejectedDialogStartsNothing();
    void editState();

private:
    bool open(VideoEditor& editor);
    // Opens the recording with one cut made and the dialog answered with
    // MP4 and saveFile.
    AnsweringPrompts* cutAndAnswer(VideoEditor& editor, const QString& saveFile, bool gif = false);

    QTemporaryDir m_folder;
    QString m_recording;
};

void VideoEditorExportTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    FixtureVideoSpec spec;
    spec.sounds = {{kFixtureSystemAudio, false}};
    m_recording = makeFixtureVideo(m_folder.filePath(QStringLiteral("aufnahme.mp4")), spec);
    QVERIFY(!m_recording.isEmpty());
}

void VideoEditorExportTest::init()
{
    clearSettings();
}

// The spy is set up before openVideo() so that no signal is missed. Its count is read last, after
// the load has ended, and has to be exactly one.
bool VideoEditorExportTest::open(VideoEditor& editor)
{
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    return editor.openVideo(m_recording) && loadEnded(editor) && opened.count() == 1;
}

// Returns null as soon as a step fails, so callers check the pointer before they go on. The
// prompts are replaced before the recording is opened, so no real dialog can block the test.
AnsweringPrompts* VideoEditorExportTest::cutAndAnswer(VideoEditor& editor, const QString& saveFile, bool gif)
{
    AnsweringPrompts* prompts = answerPrompts(editor);
    if (!showEditor(editor) || !open(editor))
        return nullptr;
    // Keeps 0..1000 and 2000..3000 ms.
    if (!editor.timeline().splitAt(1000) || !editor.timeline().splitAt(2000)
        || !editor.timeline().removeClips({editor.timeline().mediaTracks().first().clips.at(1).id}))
        return nullptr;
    // Two splits make three clips and the middle one is removed, which leaves 2000 of 3000 ms. The
    // format is captured by value because the function is called later, when this one has
    // returned.
    prompts->exportDialog = [gif](VideoExportDialog& dialog) { return chooseFormat(dialog, gif); };
    prompts->saveFile = saveFile;
    return prompts;
}

void VideoEditorExportTest::exportSource_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("handsTracks");
    QTest::addColumn<QList<VideoSegment>>("segments");
    const QList<VideoSegment> whole{{0, 3000}};
    // Without a mix the export needs nothing but the kept segments, and the list of tracks stays
    // empty.
    QTest::addRow("no mix: the kept segments") << "one stream, trim" << false << QList<VideoSegment>{{500, 2500}};
    // What still plays is the first sound stream alone, which needs no mix. With the first stream
    // off instead, the tracks are handed over although a single stream plays in that case too.
    QTest::addRow("only the second sound stream off") << "second off" << false << whole;
    QTest::addRow("the first sound stream off") << "first off" << true << whole;
    // The kept pieces 0..1000 and 2000..3000 already lie in the clips of the tracks. The segment
    // then covers the finished timeline of 2000 ms; listing the source pieces as well would cut
    // twice.
    QTest::addRow("a cut and a mix: one segment") << "cut, first off" << true << QList<VideoSegment>{{0, 2000}};
}

void VideoEditorExportTest::exportSource()
{
    QFETCH(QString, edit);
    QFETCH(bool, handsTracks);
    QFETCH(QList<VideoSegment>, segments);
    VideoMediaInfo info = twoStreamInfo();
    // Has to happen before the tracks are built from the stream list, or the timeline would still
    // hold a second sound track.
    if (edit.contains(QLatin1String("one stream")))
        info.audioStreams.removeLast();
    VideoTimeline timeline;
    QVERIFY(timeline.reset(info.durationMs, info.fps, buildSourceTracks(info)));
    if (edit.contains(QLatin1String("cut"))) {
        QVERIFY(timeline.splitAt(1000) && timeline.splitAt(2000));
        QVERIFY(timeline.removeClips({timeline.mediaTracks().first().clips.at(1).id}));
    }
    if (edit.contains(QLatin1String("trim")))
        QVERIFY(timeline.trimSegment(0, 500, 2500));
    if (edit.contains(QLatin1String("second off")))
        QVERIFY(timeline.setTrackEnabled(QStringLiteral("audio-1"), false));
    if (edit.contains(QLatin1String("first off")))
        QVERIFY(timeline.setTrackEnabled(QStringLiteral("audio-0"), false));

    const VideoExportSource source = exportSourceOf(QStringLiteral("/videos/a.mp4"), info, timeline);
    QCOMPARE(source.sourcePath, QStringLiteral("/videos/a.mp4"));
    QCOMPARE(source.info.durationMs, info.durationMs);
    QCOMPARE(source.info.audioStreams, info.audioStreams);
    QCOMPARE(source.segments, segments);
    QCOMPARE(source.tracks.isEmpty(), !handsTracks);
    if (handsTracks)
        QCOMPARE(source.tracks, timeline.mediaTracks());
}

void VideoEditorExportTest::proposedTargets()
{
    QCOMPARE(proposedExportTarget(QStringLiteral("/videos/aufnahme.mp4"), false),
        QStringLiteral("/videos/aufnahme-Schnitt.mp4"));
    // The proposal replaces just the last suffix, so the ".1" in the name is kept.
    QCOMPARE(proposedExportTarget(QStringLiteral("/videos/aufnahme.1.mkv"), true),
        QStringLiteral("/videos/aufnahme.1-Schnitt.gif"));
    QVERIFY(hasGifSuffix(QStringLiteral("/x/a.GIF")));
    QVERIFY(!hasGifSuffix(QStringLiteral("/x/a.png")));
    // A file simply called "gif" has no suffix, so comparing the end of the path without the dot
    // would be wrong.
    QVERIFY(!hasGifSuffix(QStringLiteral("/x/gif")));
}

void VideoEditorExportTest::sourceOverwrite_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("refused");
    QTest::addRow("the recording") << "rec.mp4" << true;
    QTest::addRow("a link to the recording") << "link.mp4" << true;
    // The word "relative" is no file name: the test replaces it with "../rec.mp4", seen from the
    // folder "sub".
    QTest::addRow("a relative path to the recording") << "relative" << true;
    QTest::addRow("a clip's file") << "clip.wav" << true;
    QTest::addRow("another existing file") << "other.mp4" << false;
    QTest::addRow("a file that does not exist yet") << "new.mp4" << false;
}

void VideoEditorExportTest::sourceOverwrite()
{
    QFETCH(QString, target);
    QFETCH(bool, refused);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("sub"))));
    for (const char* name : {"rec.mp4", "clip.wav", "other.mp4"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("rec.mp4")), folder.filePath(QStringLiteral("link.mp4"))));
    MediaTrack track{QStringLiteral("a"), {}, MediaTrackAudio, true, {}};
    MediaClip clip;
    clip.path = folder.filePath(QStringLiteral("clip.wav"));
    // The second clip names no file of its own. It must not match a target, in particular not
    // "new.mp4", which does not exist yet.
    track.clips = {clip, MediaClip{}};

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.filePath(QStringLiteral("sub"))));
    const QString path = target == QLatin1String("relative") ? QStringLiteral("../rec.mp4") : folder.filePath(target);
    const bool result = overwritesSourceFile(path, folder.filePath(QStringLiteral("rec.mp4")), {track});
    // The current folder belongs to the whole process, so it is set back before the comparison,
    // which leaves the function when it fails.
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(result, refused);
}

void VideoEditorExportTest::savesTheCutAsMp4()
{
    VideoEditor editor;
    const QString target = m_folder.filePath(QStringLiteral("cut.mp4"));
    AnsweringPrompts* prompts = cutAndAnswer(editor, target);
    QVERIFY(prompts);
    QVERIFY(editor.hasUnsavedEdits());
    // Both spies are created after the recording has loaded, so the busy changes of opening it do
    // not count as part of the export.
    QSignalSpy exported(&editor, &VideoEditor::exported);
    QSignalSpy busy(&editor, &VideoEditor::editingBusyChanged);

    // True means that the export was started. The job runs on afterwards, which is why the editor
    // is still busy below and the test waits for the signal.
    QVERIFY(editor.exportVideo(true));
    QCOMPARE(prompts->asked, (QStringList{QStringLiteral("export dialog"), QStringLiteral("Geschnittenes Video speichern")}));
    // The proposal holds the path, the file filter and the default suffix, in this order.
    QCOMPARE(prompts->saveProposal, (QStringList{m_folder.filePath(QStringLiteral("aufnahme-Schnitt.mp4")),
                                        QStringLiteral("MP4-Video (*.mp4)"), QStringLiteral("mp4")}));
    QVERIFY(editor.isEditingBusy());
    QVERIFY(exported.wait(60000));
    QCOMPARE(exported.at(0).at(0).toString(), target);
    QVERIFY(QFileInfo(target).size() > 0);
    QVERIFY(!editor.isEditingBusy());
    // A finished MP4 holds the cut, so the edits no longer count as unsaved.
    QVERIFY(!editor.hasUnsavedEdits());
    QCOMPARE(busy.first().at(0).toBool(), true);
    QCOMPARE(busy.last().at(0).toBool(), false);
    QCOMPARE(editor.statusBar()->currentMessage(), QStringLiteral("Video gespeichert: %1").arg(target));
}

void VideoEditorExportTest::refusedTargets_data()
{
    QTest::addColumn<bool>("gif");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    const QString source = QStringLiteral("Eine Quelldatei kann nicht überschrieben werden.");
    QTest::addRow("the recording") << false << "aufnahme.mp4" << source;
    QTest::addRow("the recording through a relative path") << false << "../%1/aufnahme.mp4" << source;
    QTest::addRow("a GIF named .png") << true << "a.png" << QStringLiteral("Bitte einen Dateinamen mit der Endung .gif wählen.");
}

void VideoEditorExportTest::refusedTargets()
{
    QFETCH(bool, gif);
    QFETCH(QString, target);
    QFETCH(QString, message);
    const QDir folder(m_folder.path());
    // The temporary folder has a random name, so the path that leaves it and comes back in can be
    // put together only at run time.
    if (target.contains(QLatin1String("%1")))
        target = target.arg(folder.dirName());
    VideoEditor editor;
    const QString previous = QDir::currentPath();
    // The targets are relative, so the recording's folder has to be the current one while the
    // export checks them. It is left again before the checks that follow the export.
    QVERIFY(QDir::setCurrent(m_folder.path()));
    AnsweringPrompts* prompts = cutAndAnswer(editor, target, gif);
    QVERIFY(prompts);
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);
    QSignalSpy busy(&editor, &VideoEditor::editingBusyChanged);

    const bool started = editor.exportVideo(true);
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(!started);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), message);
    QCOMPARE(noticeBar(editor)->kind(), NoticeKind::Export);
    // The editor turns busy before it asks for a target, so a refusal gives two changes: on, then
    // off again.
    QCOMPARE(busy.count(), 2);
    QVERIFY(!editor.isEditingBusy());
    QVERIFY(editor.hasUnsavedEdits());
    QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("a.png"))));
}

void VideoEditorExportTest::aGifTargetInCapitalsIsTaken()
{
    VideoEditor editor;
    const QString target = m_folder.filePath(QStringLiteral("a.GIF"));
    AnsweringPrompts* prompts = cutAndAnswer(editor, target, true);
    QVERIFY(prompts);
    QSignalSpy gifExported(&editor, &VideoEditor::gifExported);

    QVERIFY(editor.exportVideo(true));
    QCOMPARE(prompts->saveProposal.first(), m_folder.filePath(QStringLiteral("aufnahme-Schnitt.gif")));
    QCOMPARE(prompts->saveProposal.at(1), QStringLiteral("Animiertes GIF (*.gif)"));
    QVERIFY(gifExported.wait(60000));
    // The name is used as typed: the suffix check ignores case, and no second ".gif" is added.
    QCOMPARE(gifExported.at(0).at(0).toString(), target);
    // A GIF is no export of the cut: the edits still count as unsaved.
    QVERIFY(editor.hasUnsavedEdits());
    QCOMPARE(editor.statusBar()->currentMessage(), QStringLiteral("GIF gespeichert: %1").arg(target));
}

void VideoEditorExportTest::closingWithTheExportAnswer_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("closes");
    QTest::addRow("completed") << "complete" << true;
    QTest::addRow("failed") << "fail" << false;
    QTest::addRow("cancelled") << "cancel" << false;
}

void VideoEditorExportTest::closingWithTheExportAnswer()
{
    QFETCH(QString, ending);
    QFETCH(bool, closes);
    VideoEditor editor;
    // The folder "missing" is not created, so the export cannot write there and ends in the error
    // path.
    const QString target = ending == QLatin1String("fail") ? m_folder.filePath(QStringLiteral("missing/cut.mp4"))
                                                           : m_folder.filePath(QStringLiteral("closing.mp4"));
    AnsweringPrompts* prompts = cutAndAnswer(editor, target);
    QVERIFY(prompts);
    prompts->unexported = Answer::ExportMp4;
    QSignalSpy exported(&editor, &VideoEditor::exported);
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);

    // The close is turned down at first because the export has just begun. The window closes by
    // itself later, once the export has completed.
    QVERIFY(!editor.close());
    QVERIFY(editor.isVisible());
    // The close question offers MP4 only.
    QVERIFY(!prompts->asked.contains(QStringLiteral("Animiertes GIF speichern")));
    if (ending == QLatin1String("fail")) {
        // The failure has already been reported when close() returns, so nothing is waited for
        // here.
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.at(0).at(0).toString().startsWith(QStringLiteral("Exportziel oder Video ist ungültig.")));
        QCOMPARE(noticeBar(editor)->kind(), NoticeKind::Export);
    } else if (ending == QLatin1String("cancel")) {
        // The export has to be still running at this point, or there would be nothing to cancel.
        QVERIFY(editor.isEditingBusy());
        named<QPushButton>(editor, "videoCancelExport")->click();
        QVERIFY(QTest::qWaitFor([&] { return !editor.isEditingBusy(); }, 10000));
        QCOMPARE(editor.statusBar()->currentMessage(),
            QStringLiteral("Export abgebrochen; vorhandene Dateien bleiben erhalten."));
    } else {
        QVERIFY(exported.wait(60000));
    }
    // After a failure or a cancel the window stays open and the edits stay unsaved, so the user
    // can try again without losing the cut.
    QCOMPARE(!editor.isVisible(), closes);
    QCOMPARE(editor.hasUnsavedEdits(), !closes);
}

void VideoEditorExportTest::rejectedDialogStartsNothing()
{
    VideoEditor editor;
    AnsweringPrompts* prompts = cutAndAnswer(editor, m_folder.filePath(QStringLiteral("never.mp4")));
    QVERIFY(prompts);
    // With no function to answer it, the export dialog counts as rejected. The save dialog must
    // then not appear, so the list of questions holds one entry.
    prompts->exportDialog = nullptr;
    QSignalSpy busy(&editor, &VideoEditor::editingBusyChanged);
    QVERIFY(!editor.exportVideo(true));
    QCOMPARE(prompts->asked, QStringList{QStringLiteral("export dialog")});
    QCOMPARE(busy.count(), 2);
    QVERIFY(!editor.isEditingBusy());
    // Without a video there is nothing to ask about.
    editor.clear();
    // The list keeps the earlier question, so it is emptied to show that a further attempt adds
    // none.
    prompts->asked.clear();
    QVERIFY(!editor.exportVideo(true));
    QVERIFY(prompts->asked.isEmpty());
}

void VideoEditorExportTest::editState()
{
    VideoEditor editor;
    answerPrompts(editor);
    QVERIFY(showEditor(editor));
    QVERIFY(open(editor));
    QVERIFY(editor.timeline().splitAt(1000));
    const QJsonObject state = editor.editState();
    QCOMPARE(state, editor.timeline().toJson());
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);
    const int steps = editor.timeline().undoStack()->count();

    // An empty state means that nothing was stored. It is accepted, but it neither resets the
    // split made above nor adds an undo step.
    QVERIFY(editor.restoreEditState({}));
    QCOMPARE(editor.timeline().toJson(), state);
    QCOMPARE(editor.timeline().undoStack()->count(), steps);

    VideoTimeline foreign;
    VideoMediaInfo other = twoStreamInfo();
    other.durationMs = 9000;
    // The state itself is valid, but it describes 9000 ms while the open recording has 3000, so it
    // cannot belong to this video.
    QVERIFY(foreign.reset(other.durationMs, 25, buildSourceTracks(other)));
    QVERIFY(!editor.restoreEditState(foreign.toJson()));
    const QString message = QStringLiteral("Die gespeicherten Videoschnitte konnten nicht geladen werden: Ungültiger "
                                           "oder nicht zur Videodatei passender Schnittstand.");
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), message);
    QCOMPARE(noticeBar(editor)->kind(), NoticeKind::RestoreEdits);
    // A refused state must leave the timeline as it was, without parts of the foreign one.
    QCOMPARE(editor.timeline().toJson(), state);

    // A state that fits clears that notice again.
    QVERIFY(editor.restoreEditState(state));
    QCOMPARE(noticeBar(editor)->kind(), NoticeKind::None);
}

ORVANTHELIX_TEST_MAIN(VideoEditorExportTest)
#include "tst_video_editor_export.moc"
