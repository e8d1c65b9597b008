// The video session over a real video editor and no window: opening, the
// editor's failures, its busy state, its hidden status bar, and the archive's
// answers for the video and its frames.

#include "support/TestMain.h"

#include "FlowHost.h"
#include "MainWindowFixture.h"

#include "archive/CaptureArchive.h"
#include "mainwindow/VideoSession.h"
#include "support/FixtureVideo.h"
#include "video/editor/VideoEditor.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace orvanthelix;
using namespace orvanthelix::test;

// Each test pairs a VideoSession with a FlowHost, which stands in for the window: it records the
// calls made to it and offers switches such as busy that the session reads. Only the temporary
// folder and one short video are shared.
class VideoSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void opensAndSwitchesOnlyOnTheAnswer();
    void refusedInput_data();
    void refusedInput();
    void nothingWhileBusyOrWithoutAPath();
    void aRecordingIsKeptUntilOpenedOrRefused_data();
    void aRecordingIsKeptUntilOpenedOrRefused();
    void mirrorsTheEditorsStatusBar();
    void removingEmptiesTheEditorAndLeavesTheFile();
    void archiveAnswersShowForTheirTime_data();
    void archiveAnswersShowForTheirTime();
    void framesIgnored_data();
    void framesIgnored();
    void aFiledVideoWaitsAndRefusesForTheirTime();

private:
    QTemporaryDir m_folder;
    QString m_video;
};

// A failure here stops the whole run, since nearly all tests open this video.
void VideoSessionTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_video = makeFixtureVideo(m_folder.filePath(QStringLiteral("fixture.mp4")));
    QVERIFY(!m_video.isEmpty());
}

// Opening has two phases. The request only marks the session as opening, and the switch to the
// video page waits for the editor's answer.
void VideoSessionTest::opensAndSwitchesOnlyOnTheAnswer()
{
    FlowHost host;
    VideoEditor editor;
    editor.setEmbedded(true);
    VideoSession session(host, nullptr);
    session.setEditor(&editor);
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);

    session.openVideo(m_video);
    QVERIFY(session.isOpeningVideo());
    // Switching already here would show an empty video page when the file turns out to be
    // unreadable.
    QVERIFY(host.videoModeCalls.isEmpty());
    QVERIFY(opened.wait(20000));
    QVERIFY(!session.isOpeningVideo());
    // The editor's busy spell reached the window before the switch.
    QCOMPARE(host.busyCalls, (QList<bool>{true, false}));
    QCOMPARE(host.videoModeCalls, QList<bool>{true});
    QCOMPARE(host.recentFiles, QStringList{m_video});
    QVERIFY(session.hasVideo());
    QVERIFY(session.isVideoIdle());
    QCOMPARE(session.canvasSize(), QSize(320, 240));
    // Opening a video is not an edit, so closing it right away must not ask about changes.
    QVERIFY(!session.hasUnsavedEdits());
}

void VideoSessionTest::refusedInput_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("contents"); // null: no file
    QTest::addColumn<QString>("message");

    // The buffer starts uninitialized and is then filled completely. The fixed seed gives the same
    // bytes on each run.
    QByteArray noise(4096, Qt::Uninitialized);
    QRandomGenerator generator(86);
    for (char& byte : noise)
        byte = char(generator.bounded(256));
    QTest::addRow("random bytes") << QStringLiteral("x.mp4") << noise
                                  << QStringLiteral("Die Datei konnte nicht als Video gelesen werden.");
    // A null QByteArray means that no file is written. The message differs from the row above
    // because the file cannot be read at all.
    QTest::addRow("missing file") << QStringLiteral("missing.mp4") << QByteArray()
                                  << QStringLiteral("Die Videodatei ist nicht lesbar oder FFmpeg/ffprobe fehlt.");
}

// Whatever the reason, a refused file must leave the session as if nothing had been opened: no
// page switch, no entry among the recent files and no video.
void VideoSessionTest::refusedInput()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    const QString path = m_folder.filePath(fileName);
    if (!contents.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    FlowHost host;
    VideoEditor editor;
    editor.setEmbedded(true);
    VideoSession session(host, nullptr);
    session.setEditor(&editor);
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);
    session.openVideo(path);
    QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 20000);

    QVERIFY(!session.isOpeningVideo());
    // Other status texts may come before or after it, so the message is searched for and not
    // expected last.
    QVERIFY(host.statuses.contains(message));
    // The host keeps texts and timeouts in two parallel lists, so the index of the text also finds
    // its time.
    QCOMPARE(host.statusTimeouts.at(host.statuses.lastIndexOf(message)), 6000);
    QVERIFY(host.videoModeCalls.isEmpty());
    QVERIFY(host.recentFiles.isEmpty());
    QVERIFY(!session.hasVideo());
}

// Covers the cases in which a request must end before it reaches the editor: no editor set, a busy
// window and an empty path.
void VideoSessionTest::nothingWhileBusyOrWithoutAPath()
{
    FlowHost host;
    VideoEditor editor;
    VideoSession session(host, nullptr);
    session.openVideo(m_video); // no editor yet
    QVERIFY(!session.isOpeningVideo());

    session.setEditor(&editor);
    host.busy = true;
    session.openVideo(m_video);
    QVERIFY(!session.isOpeningVideo());
    QVERIFY(!editor.isLoading());
    // The host hands out this prepared answer when a file dialog is opened. It is still there
    // afterwards, so no dialog was shown.
    host.files = {m_video};
    session.chooseOpenVideo();
    QCOMPARE(host.files.size(), 1); // no dialog while busy

    host.busy = false;
    session.openVideo(QString());
    QVERIFY(!session.isOpeningVideo());
    // Holds for the whole test: none of the refused requests made the window busy, not even for a
    // moment.
    QVERIFY(host.busyCalls.isEmpty());
}

// The three rows cover the ways a recording can end: opened, taken but found unreadable, and
// turned away at once.
void VideoSessionTest::aRecordingIsKeptUntilOpenedOrRefused_data()
{
    QTest::addColumn<QString>("fileName"); // empty: the fixture
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("opens");

    QTest::addRow("opened") << QString() << false << true;
    QTest::addRow("refused later") << QStringLiteral("noise.mp4") << false << false;
    QTest::addRow("refused while busy") << QString() << true << false;
}

void VideoSessionTest::aRecordingIsKeptUntilOpenedOrRefused()
{
    QFETCH(QString, fileName);
    QFETCH(bool, busy);
    QFETCH(bool, opens);
    QString path = m_video;
    if (!fileName.isEmpty()) {
        path = m_folder.filePath(fileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 times the letter x is a readable file but no video, so the session takes it and the
        // editor refuses it later.
        file.write(QByteArray(4096, 'x'));
    }

    FlowHost host;
    host.busy = busy;
    VideoEditor editor;
    editor.setEmbedded(true);
    VideoSession session(host, nullptr);
    session.setEditor(&editor);
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);

    const bool taken = session.openRecordedVideo({path, QStringLiteral("Firefox"), QStringLiteral("example.org"), QString()});
    // The return value only says whether the session took the recording, not whether it opens. The
    // noise file is taken as well.
    QCOMPARE(taken, !busy);
    if (busy) {
        // A recording that was turned away must leave no trace, or its origin could be attached to
        // the next video.
        QVERIFY(session.incomingRecording().path.isEmpty());
        QVERIFY(!editor.isLoading());
        return;
    }
    QCOMPARE(session.incomingRecording().path, path);
    QCOMPARE(session.incomingRecording().application, QStringLiteral("Firefox"));
    QCOMPARE(session.incomingRecording().website, QStringLiteral("example.org"));
    // Waits for either answer, so that a wrong one fails the comparison below at once and not
    // after the full timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty() || !failed.isEmpty(), 20000);
    QCOMPARE(opened.size(), opens ? 1 : 0);
    // The origin is forgotten after success and failure alike, because it belongs to this one file
    // only.
    QVERIFY(session.incomingRecording().path.isEmpty());
    QVERIFY(session.incomingRecording().application.isEmpty());
    QVERIFY(session.incomingRecording().website.isEmpty());
}

// An embedded editor hides its status bar, so the session passes its messages on to the window.
// The signals are emitted by hand to check the forwarding alone, without an export or an error.
void VideoSessionTest::mirrorsTheEditorsStatusBar()
{
    FlowHost host;
    VideoEditor editor;
    editor.setEmbedded(true);
    VideoSession session(host, nullptr);
    session.setEditor(&editor);

    const QString saved = QStringLiteral("Video gespeichert: /tmp/out.mp4");
    editor.statusBar()->showMessage(saved);
    QCOMPARE(host.lastStatus(), saved);
    // As in QStatusBar, 0 means that the message stays until something replaces or clears it.
    QCOMPARE(host.statusTimeouts.last(), 0);
    editor.statusBar()->clearMessage();
    // The host is told which text has gone, so it can leave a newer message of its own alone.
    QCOMPARE(host.clearedStatuses, QStringList{saved});

    // An error notice the editor drops clears the window's text of it.
    Q_EMIT editor.errorNoticeCleared(QStringLiteral("Fehler"));
    QCOMPARE(host.clearedStatuses.last(), QStringLiteral("Fehler"));

    // A GIF's path stays longer than the editor's own message.
    Q_EMIT editor.gifExported(QStringLiteral("/tmp/out.gif"));
    QCOMPARE(host.lastStatus(), QStringLiteral("GIF gespeichert: /tmp/out.gif"));
    QCOMPARE(host.statusTimeouts.last(), 15000);

    // Once detached, nothing of the editor reaches the window.
    const QStringList shown = host.statuses;
    session.detach();
    editor.statusBar()->showMessage(QStringLiteral("später"));
    Q_EMIT editor.gifExported(QStringLiteral("/tmp/later.gif"));
    QCOMPARE(host.statuses, shown);
}

// Removing takes the video out of the editor and leaves the video page, but the user's file stays
// on disk.
void VideoSessionTest::removingEmptiesTheEditorAndLeavesTheFile()
{
    FlowHost host;
    VideoEditor editor;
    editor.setEmbedded(true);
    VideoSession session(host, nullptr);
    session.setEditor(&editor);
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    session.openVideo(m_video);
    QVERIFY(opened.wait(20000));
    const qint64 size = QFileInfo(m_video).size();

    // While the window is busy the request is ignored and the video stays.
    host.busy = true;
    session.removeCurrentVideo();
    QVERIFY(session.hasVideo());
    host.busy = false;
    session.removeCurrentVideo();
    QVERIFY(!session.hasVideo());
    QCOMPARE(host.videoModeCalls.last(), false);
    // The same size as before shows that the file is still there and was not emptied.
    QCOMPARE(QFileInfo(m_video).size(), size);
}

namespace {

// A session over a real archive, which hears the archive's answers as the
// window's archive link hands them over.
struct ArchivedSession {
    // The order of the members matters. The archive lies inside the folder, and the session refers
    // to the host, the editor and the archive. Members are destroyed in reverse, so the session
    // goes first and the folder last.
    QTemporaryDir folder;
    CaptureArchive archive{folder.filePath(QStringLiteral("archive"))};
    FlowHost host;
    VideoEditor editor;
    VideoSession session{host, nullptr};

    ArchivedSession()
    {
        editor.setEmbedded(true);
        session.setEditor(&editor);
        session.setArchive(&archive);
        // The session is the context object, so these connections end with it and no answer
        // reaches a session that is gone.
        QObject::connect(&archive, &CaptureArchive::saved, &session,
            [this](const QString& id, int revision) { session.takeSaved(id, revision); });
        QObject::connect(&archive, &CaptureArchive::failed, &session,
            [this](const QString& id, int revision, const QString& error) { session.takeFailed(id, revision, error); });
    }

    // The recorded video is an archive entry too. Filtering by kind leaves only the saved frames.
    QList<CaptureArchiveEntry> images() const
    {
        QList<CaptureArchiveEntry> found;
        for (const CaptureArchiveEntry& entry : archive.entries()) {
            if (entry.kind == CaptureArchiveEntryKind::Image)
                found.append(entry);
        }
        return found;
    }
};

QImage frameImage()
{
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

// Crosses the two kinds of write, video and frame, with success and failure. Each answer has its
// own text and its own display time.
void VideoSessionTest::archiveAnswersShowForTheirTime_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<bool>("rootGone"); // a file stands where the root was
    QTest::addColumn<QString>("status"); // %1: the archive's error
    QTest::addColumn<int>("timeoutMs");
    const QString firefox = QStringLiteral("Firefox");
    // The archive refuses to record an origin this long.
    const QString tooLong(600, QLatin1Char('a'));
    QTest::addRow("video written") << firefox << false << false << QStringLiteral("Video im Archiv gespeichert.")
                                   << 6000;
    QTest::addRow("video refused") << tooLong << false << false
                                   << QStringLiteral("Archivspeicherung fehlgeschlagen: %1") << 6000;
    QTest::addRow("frame written") << firefox << true << false
                                   << QStringLiteral("Frame als neue Bildaufnahme im Archiv gespeichert.") << 8000;
    // For frames the origin is fine and the failure comes from the missing archive folder instead.
    QTest::addRow("frame refused")
        << firefox << true << true
        << QStringLiteral("Frame konnte nicht im Archiv gespeichert werden: %1. Bitte die Frame-Aufnahme erneut versuchen.")
        << 6000;
}

void VideoSessionTest::archiveAnswersShowForTheirTime()
{
    QFETCH(QString, application);
    QFETCH(bool, frame);
    QFETCH(bool, rootGone);
    QFETCH(QString, status);
    QFETCH(int, timeoutMs);
    ArchivedSession setup;
    QSignalSpy opened(&setup.editor, &VideoEditor::videoOpened);
    // Opened as a recording and not with openVideo(), because a recording brings its origin along
    // and is filed in the archive by itself.
    QVERIFY(setup.session.openRecordedVideo({m_video, application, QStringLiteral("example.org"), QString()}));
    QVERIFY(opened.wait(20000));
    // Lets the video's own write finish first, so that the last status later on belongs to the
    // frame.
    settle();
    if (frame) {
        setup.session.saveVideoFrameToArchive(frameImage());
        QCOMPARE(setup.host.lastStatus(), QStringLiteral("Frame wird als neue Bildaufnahme im Archiv gespeichert …"));
        // The progress text has no time limit. It has to stay until the archive's answer replaces
        // it.
        QCOMPARE(setup.host.statusTimeouts.last(), 0);
        // The write starts from the event loop, on a root that is gone.
        if (rootGone) {
            QDir folder(setup.folder.path());
            QVERIFY(folder.rename(QStringLiteral("archive"), QStringLiteral("moved")));
            // A plain file now occupies the name of the archive folder, so the folder cannot
            // simply be created again and the write has to fail.
            QFile file(folder.filePath(QStringLiteral("archive")));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        settle();
    }

    const QString shown = setup.host.lastStatus();
    // Splits the expected text around %1, since the wording of the archive's error is not fixed
    // here.
    const qsizetype error = status.indexOf(QLatin1StringView("%1"));
    if (error < 0) {
        QCOMPARE(shown, status);
    } else {
        // The size check asks for an error text that is not empty. "Archivspeicherung
        // fehlgeschlagen: %1" has 36 characters, so with the placeholder taken out 34 remain and
        // the message shown must be longer than that.
        QVERIFY2(shown.startsWith(status.left(error)) && shown.endsWith(status.mid(error + 2))
                && shown.size() > status.size() - 2,
            qPrintable(shown));
    }
    QCOMPARE(setup.host.statusTimeouts.last(), timeoutMs);
    // The image entry of a written frame carries the video's origin.
    const QList<CaptureArchiveEntry> images = setup.images();
    // Only a frame that was really written may add an image entry. It takes over the application
    // and website of the video it was cut from.
    if (frame && error < 0) {
        QCOMPARE(images.size(), 1);
        QCOMPARE(images.first().application, application);
        QCOMPARE(images.first().website, QStringLiteral("example.org"));
    } else {
        QVERIFY(images.isEmpty());
    }
}

// The names are only read by the test below, which turns each into a single changed condition.
void VideoSessionTest::framesIgnored_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addRow("null frame") << "null";
    QTest::addRow("image page") << "image";
    QTest::addRow("busy") << "busy";
    QTest::addRow("archive view") << "archive";
}

// In each row a request to save a frame is dropped in silence, without a progress text and without
// an archive entry.
void VideoSessionTest::framesIgnored()
{
    QFETCH(QString, condition);
    ArchivedSession setup;
    QSignalSpy opened(&setup.editor, &VideoEditor::videoOpened);
    setup.session.openVideo(m_video);
    QVERIFY(opened.wait(20000));
    QVERIFY(setup.host.videoMode);
    QImage frame = frameImage();
    if (condition == QLatin1StringView("null"))
        frame = QImage();
    // Each line spoils its condition only in its own row and otherwise keeps the value that allows
    // saving. A row therefore fails for one reason alone.
    setup.host.videoMode = condition != QLatin1StringView("image");
    setup.host.busy = condition == QLatin1StringView("busy");
    setup.host.archiveViewActive = condition == QLatin1StringView("archive");
    const QStringList before = setup.host.statuses;

    setup.session.saveVideoFrameToArchive(frame);
    settle();
    QCOMPARE(setup.host.statuses, before);
    // Stays empty altogether, as a video opened with openVideo() is not filed by itself.
    QVERIFY(setup.archive.entries().isEmpty());
}

// Follows one archived video through three steps: it is filed, then edited and not yet stored
// again, then reopened with a project file that the archive will not read.
void VideoSessionTest::aFiledVideoWaitsAndRefusesForTheirTime()
{
    ArchivedSession setup;
    QSignalSpy opened(&setup.editor, &VideoEditor::videoOpened);
    setup.session.openVideo(m_video);
    QVERIFY(opened.wait(20000));
    setup.session.saveVideoToArchive();
    settle();
    const QString id = setup.session.archiveEntryId();
    QVERIFY(!id.isEmpty());
    // Equal revisions mean that the archive holds the latest state of the video.
    QCOMPARE(setup.session.archivedRevision(), setup.session.videoRevision());

    // Deleting while the entry's next revision waits is put off.
    QVERIFY(setup.editor.timeline().splitAt(1000));
    QVERIFY(setup.archive.isBusy());
    setup.session.removeCurrentVideo();
    QCOMPARE(setup.host.lastStatus(), QStringLiteral("Diese Aufnahme wird noch gespeichert. Bitte kurz warten."));
    QCOMPARE(setup.host.statusTimeouts.last(), 6000);
    settle();
    // The request was refused and not merely delayed: the video is still there after the write has
    // finished.
    QVERIFY(setup.session.hasVideo());

    // Stored edits that cannot be read safely are explained for longer.
    const QString project = setup.archive.videoProjectPath(id);
    const QString moved = setup.folder.filePath(QStringLiteral("elsewhere.json"));
    QVERIFY(QFile::rename(project, moved));
    // The project is now a link to the moved file. Its contents are unchanged and reachable, so it
    // is the link itself that the archive turns down.
    QVERIFY(QFile::link(moved, project));
    setup.session.openVideo(setup.archive.mediaPath(id));
    // The video still opens, only without its stored edits, and the explanation stays for 15 s.
    QVERIFY(opened.wait(20000));
    QCOMPARE(setup.host.lastStatus(), QStringLiteral("Die Videobearbeitung konnte nicht sicher gelesen werden."));
    QCOMPARE(setup.host.statusTimeouts.last(), 15000);
    // The session is no longer tied to the entry, so new edits are not written over the stored
    // ones that could not be read.
    QVERIFY(setup.session.archiveEntryId().isEmpty());
}

ORVANTHELIX_TEST_MAIN(VideoSessionTest)
#include "tst_video_session.moc"
