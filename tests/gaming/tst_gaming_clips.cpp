// The clips of the gaming controller with the real archive: the ledger on
// disk, the road of a saved clip through import and verification to its
// deletion, failed saves, a clip that changes while it is compared, and
// the retry after a crash.

#include "support/TestMain.h"

#include "GamingControllerFixture.h"

#include "archive/ArchiveFixture.h"
#include "support/FixtureVideo.h"
#include "gaming/ClipLedger.h"
#include "gaming/ClipVerification.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>
#include <QUuid>

using namespace orvanthelix;
using test::GamingControllerFixture;

namespace {

// Runs the ledger functions and a GamingController against real files, and judges them by the log
// of what was said, by the clip folder and by the archive's entries. The ledger and comparison
// tests call readClipLedger, writeClipLedger and clipsMatch directly on hand-made files. The
// controller tests emit saveRequested, let onSaveClip play the recorder by putting a file at the
// requested path, and report it through clipSaved. The crash tests write clip, archive entry and
// ledger first and call makeController afterwards, because the new controller has to find them.
// The fixture video must exist before cutClip is used, which initTestCase sees to.
const char kKept[] = "Archivkopie oder Bereinigung konnte nicht bestätigt werden. Die Exportdatei bleibt erhalten.";
const char kStoreUnavailable[] = "Clipspeicher ist nicht verfügbar.";
// A well-formed UUID without braces, fixed so that the tests can name the clip's path and its
// ledger entry in advance.
const QString kClipId = QStringLiteral("6f1c2c7e-3a55-4b8e-9d0a-2f4b9c1e7a10");

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Parses the file without readClipLedger, so an entry that function would drop still counts here.
// Broken or empty text also yields an empty array, so an empty result does not prove that a valid
// ledger exists.
QJsonArray ledgerOf(const QString& clipDirectory)
{
    return QJsonDocument::fromJson(test::readFile(clipDirectory + QStringLiteral("/pending.json"))).array();
}

// Builds the outcome of a successful save. It does not look at the disk, so a test can report a
// path where nothing lies; failedSaves overwrites the status afterwards.
VideoRecordingOutcome savedAt(const QString& path)
{
    VideoRecordingOutcome outcome;
    outcome.status = 0;
    outcome.reason = 0;
    outcome.videoPath = path;
    return outcome;
}

} // namespace

// Qt Test calls initTestCase first and feeds each slot from the _data slot of the same name. The
// test functions make their own folders or fixture; what they share is the video, which they copy
// and read but do not change.
class GamingClipsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void ledgerEntries_data();
    void ledgerEntries();
    void theLedgerIsReadUpToItsCap();
    void clipsMatch_data();
    void clipsMatch();

    void aSavedClipIsArchivedVerifiedAndDeleted();
    void failedSaves_data();
    void failedSaves();
    void aLedgerThatCannotBeWrittenRefuses();
    void aLinkedClipFolderIsRefused();
    void aClipChangedWhileComparedStays();
    void afterACrashTheArchivedEntryIsSavedAgain();
    void afterACrashAGoneEntryIsImportedAgain();

private:
    // Puts a copy of the fixture video where the recorder would cut the clip.
    bool cutClip(const QString& path) const { return QFile::copy(m_video, path); }
    // The state a crash between import and verification leaves: the clip in
    // its folder, the archive's copy of it, and the ledger naming both.
    QString leaveImportedClip(GamingControllerFixture& f);

    // Has to be a member: QTemporaryDir deletes its folder when destroyed, and the video must
    // outlast initTestCase.
    QTemporaryDir m_videoFolder;
    QString m_video;
};

void GamingClipsTest::initTestCase()
{
    // An empty path means that no video was made. A failure here makes Qt Test skip the test
    // functions, so none of them runs without a video.
    m_video = test::makeFixtureVideo(m_videoFolder.filePath(QStringLiteral("clip.mp4")));
    QVERIFY2(!m_video.isEmpty(), "ffmpeg made no fixture video");
}

// The refused rows are built so that one property is wrong and the rest holds. Where kept is
// false, the last two columns are not compared, because ledgerEntries returns before it reaches
// them.
void GamingClipsTest::ledgerEntries_data()
{
    QTest::addColumn<QString>("entry"); // %DIR%, %OUT%, %ID% and %LINK% stand for the fixture's names
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("archiveId");
    QTest::addColumn<bool>("blackbox");

    QTest::addRow("a whole entry") << R"({"id":"%ID%","path":"%DIR%/%ID%.mp4","archiveId":"a-1","blackbox":true})"
                                   << true << "a-1" << true;
    QTest::addRow("no archive id, no flag") << R"({"id":"%ID%","path":"%DIR%/%ID%.mp4"})" << true << "" << false;
    // A string in place of the bool does not cost the entry its place; the flag reads as false.
    QTest::addRow("a flag that is no bool") << R"({"id":"%ID%","path":"%DIR%/%ID%.mp4","blackbox":"yes"})" << true
                                            << "" << false;
    // ledgerEntries puts a real file at this path, so the entry is refused for its folder and not
    // for a missing file.
    QTest::addRow("another folder") << R"({"id":"%ID%","path":"%OUT%/%ID%.mp4"})" << false << "" << false;
    // The file exists in the right folder, but its name is not the id plus .mp4.
    QTest::addRow("another file name") << R"({"id":"%ID%","path":"%DIR%/other.mp4"})" << false << "" << false;
    QTest::addRow("a relative path") << R"({"id":"%ID%","path":"%ID%.mp4"})" << false << "" << false;
    // The link's name fits its id and its target is a regular file in the same folder, so being a
    // link is what rules it out.
    QTest::addRow("a symbolic link") << R"({"id":"%LINK%","path":"%DIR%/%LINK%.mp4"})" << false << "" << false;
    QTest::addRow("a missing file") << R"({"id":"0b3f0d56-8c1e-4d2a-b1a1-5d8e2c0f9e44",)"
                                       R"("path":"%DIR%/0b3f0d56-8c1e-4d2a-b1a1-5d8e2c0f9e44.mp4"})"
                                    << false << "" << false;
    // clip-1.mp4 exists and matches the id, which leaves the form of the id as the reason for the
    // refusal.
    QTest::addRow("an id that is no UUID") << R"({"id":"clip-1","path":"%DIR%/clip-1.mp4"})" << false << "" << false;
    // The leading exclamation mark is a sign to ledgerEntries, which removes it and writes the
    // object without the enclosing brackets.
    QTest::addRow("not an array") << R"(!{"id":"%ID%","path":"%DIR%/%ID%.mp4"})" << false << "" << false;
}

void GamingClipsTest::ledgerEntries()
{
    QFETCH(QString, entry);
    QFETCH(bool, kept);
    QFETCH(QString, archiveId);
    QFETCH(bool, blackbox);

    QTemporaryDir folder;
    // The temporary path may itself lead through a link, so it is resolved first. That is done on
    // the root because canonicalFilePath returns an empty string for a path that does not exist
    // yet, as the subfolders do not.
    const QString dir = QFileInfo(folder.path()).canonicalFilePath() + QStringLiteral("/clips");
    const QString out = QFileInfo(folder.path()).canonicalFilePath() + QStringLiteral("/elsewhere");
    const QString link = QStringLiteral("9c2d7b1a-0e4f-4c3b-8a6d-1f2e3d4c5b6a");
    QVERIFY(QDir().mkpath(dir) && QDir().mkpath(out));
    for (const QString& path : {dir + "/" + kClipId + ".mp4", out + "/" + kClipId + ".mp4", dir + "/other.mp4",
             dir + "/clip-1.mp4"})
        QVERIFY(test::writeFile(path, "clip"));
    // Points at other.mp4, which the loop above has already written, so the link is not a dangling
    // one.
    QVERIFY(QFile::link(dir + QStringLiteral("/other.mp4"), dir + "/" + link + ".mp4"));

    QString text = entry;
    text.replace(QStringLiteral("%DIR%"), dir).replace(QStringLiteral("%OUT%"), out);
    text.replace(QStringLiteral("%ID%"), kClipId).replace(QStringLiteral("%LINK%"), link);
    // An entry {..} becomes [{..}], a ledger of one. With the mark, !{..} becomes {..}, valid JSON
    // whose top level is an object.
    const bool asArray = !text.startsWith(QLatin1Char('!'));
    text = asArray ? QLatin1Char('[') + text + QLatin1Char(']') : text.mid(1);
    QVERIFY(test::writeFile(dir + QStringLiteral("/pending.json"), text.toUtf8()));

    const QHash<QString, PendingClip> clips = readClipLedger(dir);
    QCOMPARE(clips.size(), kept ? 1 : 0);
    if (!kept)
        return;
    // value() returns a default-made clip if the hash uses another key, and the path comparison
    // below would then fail.
    const PendingClip clip = clips.value(kClipId);
    QCOMPARE(clip.path, dir + "/" + kClipId + ".mp4");
    QCOMPARE(clip.archiveId, archiveId);
    QCOMPARE(clip.blackbox, blackbox);
    // These flags describe work in progress, which the entry's text does not mention, so a clip
    // read from disk starts with all four unset.
    QVERIFY(!clip.saving && !clip.archiving && !clip.verifying && !clip.saveAnnounced);
}

void GamingClipsTest::theLedgerIsReadUpToItsCap()
{
    QTemporaryDir folder;
    const QString dir = QFileInfo(folder.path()).canonicalFilePath();
    QVERIFY(test::writeFile(clipPathFor(dir, kClipId), "clip"));
    // arg() with both strings replaces them in one pass, so a percent sign inside the path cannot
    // be taken for a placeholder.
    const QByteArray entry = QStringLiteral(R"([{"id":"%1","path":"%2"}])")
                                 .arg(kClipId, clipPathFor(dir, kClipId))
                                 .toUtf8();
    const QString ledger = dir + QStringLiteral("/pending.json");

    // Trailing spaces are valid JSON, so they bring the file to the cap without changing its
    // meaning. An entry of 150 bytes would get 1048426 spaces, 1048576 bytes together.
    QVERIFY(test::writeFile(ledger, entry + QByteArray(kMaxClipLedgerBytes - entry.size(), ' ')));
    // The size is written out here instead of using the constant, so a change of the cap fails the
    // test.
    QCOMPARE(QFileInfo(ledger).size(), 1048576);
    QCOMPARE(readClipLedger(dir).size(), 1);

    // One space more, 1048577 bytes. The entry is still whole and valid, yet nothing is returned:
    // a ledger over the cap is refused, not cut off.
    QVERIFY(test::writeFile(ledger, entry + QByteArray(kMaxClipLedgerBytes - entry.size() + 1, ' ')));
    QVERIFY(readClipLedger(dir).isEmpty());

    // A ledger behind a link is not read either.
    QVERIFY(test::writeFile(dir + QStringLiteral("/real.json"), entry));
    // The old file has to go first, since QFile::link does not replace an existing one.
    QVERIFY(QFile::remove(ledger) && QFile::link(dir + QStringLiteral("/real.json"), ledger));
    QVERIFY(readClipLedger(dir).isEmpty());
    // And not written through it.
    QVERIFY(!writeClipLedger(dir, {}));
    // The call above asked for an empty ledger, so unchanged bytes show that the link's target was
    // neither emptied nor replaced.
    QCOMPARE(test::readFile(dir + QStringLiteral("/real.json")), entry);
}

void GamingClipsTest::clipsMatch_data()
{
    QTest::addColumn<QByteArray>("clip");
    QTest::addColumn<QString>("media"); // "copy", "changed", "longer", "same path", "none", "link to copy"
    QTest::addColumn<bool>("matches");

    QTest::addRow("an equal copy") << QByteArray("clip bytes") << "copy" << true;
    // The length stays the same, so a comparison of sizes would not notice; the content has to be
    // read.
    QTest::addRow("one byte changed") << QByteArray("clip bytes") << "changed" << false;
    QTest::addRow("a longer copy") << QByteArray("clip bytes") << "longer" << false;
    // The bytes are bound to be equal, but a clip compared with itself proves no second copy, and
    // a match is what leads to the clip's deletion.
    QTest::addRow("the clip itself") << QByteArray("clip bytes") << "same path" << false;
    QTest::addRow("no media path") << QByteArray("clip bytes") << "none" << false;
    QTest::addRow("a link to an equal copy") << QByteArray("clip bytes") << "link to copy" << false;
    // Both files are empty and therefore equal, but an empty clip must not count as archived.
    QTest::addRow("an empty clip") << QByteArray() << "copy" << false;
}

void GamingClipsTest::clipsMatch()
{
    QFETCH(QByteArray, clip);
    QFETCH(QString, media);
    QFETCH(bool, matches);

    QTemporaryDir folder;
    const QString clipPath = folder.filePath(QStringLiteral("clip.mp4"));
    const QString copy = folder.filePath(QStringLiteral("media.mp4"));
    QVERIFY(test::writeFile(clipPath, clip));
    QByteArray copied = clip;
    if (media == QLatin1String("changed"))
        copied[0] = 'C';
    else if (media == QLatin1String("longer"))
        copied.append('!');
    // The copy is written in every row. Where the path is missing or names the clip itself, an
    // equal file still lies nearby, so the result has to come from the path handed over.
    QVERIFY(test::writeFile(copy, copied));
    QString mediaPath = copy;
    if (media == QLatin1String("same path")) {
        mediaPath = clipPath;
    } else if (media == QLatin1String("none")) {
        mediaPath.clear();
    } else if (media == QLatin1String("link to copy")) {
        mediaPath = folder.filePath(QStringLiteral("link.mp4"));
        QVERIFY(QFile::link(copy, mediaPath));
    }
    // The namespace is needed because the test slot of the same name hides the free function.
    QCOMPARE(orvanthelix::clipsMatch(clipPath, mediaPath), matches);
}

void GamingClipsTest::aSavedClipIsArchivedVerifiedAndDeleted()
{
    GamingControllerFixture f;
    f.startRecording(false);
    QCOMPARE(test::posixMode(f.clipDirectory()), 0700);
    QCOMPARE(ledgerOf(f.clipDirectory()), QJsonArray());

    // The recorder cuts the clip later, announcing it twice.
    f.recorder.onSaveClip = [&](const QString& id, const QString& path) {
        // The zero timer fires from the event loop, so the checks below see the state at the
        // moment of the request. The id and path are captured by value because the call's
        // references may be gone by then.
        QTimer::singleShot(0, &f.recorder, [&, id, path] {
            QVERIFY(cutClip(path));
            Q_EMIT f.recorder.clipSaveStarted(id);
            Q_EMIT f.recorder.clipSaveStarted(id);
            Q_EMIT f.recorder.clipSaved(id, savedAt(path));
        });
    };
    Q_EMIT f.environment.saveRequested();
    QCOMPARE(f.recorder.clipRequests.size(), 1);
    const auto [id, path] = f.recorder.clipRequests.first();
    QVERIFY(!QUuid::fromString(id).isNull());
    // QUuid::fromString accepts the form with braces too, so the check above would not catch them;
    // they would end up in the file name.
    QVERIFY(!id.contains(QLatin1Char('{')));
    QCOMPARE(path, f.clipDirectory() + "/" + id + ".mp4");

    // The ledger names the clip before the recorder is asked for it.
    const QString ledgerPath = f.clipDirectory() + QStringLiteral("/pending.json");
    const QByteArray text = test::readFile(ledgerPath);
    // Parsing and writing again in compact form must give the same bytes, so the file holds
    // compact JSON and nothing around it.
    QCOMPARE(QJsonDocument::fromJson(text).toJson(QJsonDocument::Compact), text);
    const QJsonArray entries = QJsonDocument::fromJson(text).array();
    QCOMPARE(entries.size(), 1);
    const QJsonObject entry = entries.first().toObject();
    // keys() returns the names sorted, so this list is alphabetical whatever their order in the
    // file.
    QCOMPARE(entry.keys(), (QStringList{"archiveId", "blackbox", "id", "path"}));
    QCOMPARE(entry.value("id").toString(), id);
    QCOMPARE(entry.value("path").toString(), path);
    QCOMPARE(entry.value("archiveId").toString(), QString());
    // The default of true makes a missing or mistyped flag fail instead of passing as false.
    QCOMPARE(entry.value("blackbox").toBool(true), false);
    QCOMPARE(test::posixMode(ledgerPath), 0600);

    // The run ends while the clip is on its way: busy for quit until it is done.
    f.log.clear();
    f.controller->stop();
    f.recorder.finish(0);
    // The recorder has finished, but the timer that cuts the clip has not fired, as no event loop
    // has run since. The run stays active until the clip is handed over.
    QVERIFY(f.controller->isActive());
    QVERIFY(f.log.contains(QStringLiteral("status Gaming-Aufnahme beendet.")));
    // Waiting here runs the event loop, which lets the timer fire and the import and comparison
    // take place.
    QTRY_VERIFY(f.log.contains(QStringLiteral("archived")));
    QVERIFY(!f.controller->isBusyForQuit());

    QCOMPARE(f.log.count(QStringLiteral("cue started 0")), 1);
    const QStringList road{"active 0", u("status Gaming-Clip wird im Archiv gespeichert …"), "archived",
        "cue completed 0", u("status Gaming-Clip im Archiv gespeichert."), "busy 0"};
    // Each line is looked for behind the previous one, so other lines may lie between but the
    // order is fixed. With the cue at index 1, the search for the next line begins at 2. A missing
    // line gives -1 and fails the same check.
    qsizetype at = f.log.indexOf(QStringLiteral("cue started 0"));
    for (const QString& line : road) {
        const qsizetype next = f.log.indexOf(line, at + 1);
        QVERIFY2(next > at, qPrintable(line + QStringLiteral(" in ") + f.log.join(QStringLiteral(" | "))));
        at = next;
    }
    // Joined first, because contains() on the list would match whole lines, while error lines
    // carry a message.
    QVERIFY(!f.log.join(QLatin1Char('\n')).contains(QStringLiteral("error")));

    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(ledgerOf(f.clipDirectory()), QJsonArray());
    QVERIFY(!f.controller->hasPendingClips());
    const QList<CaptureArchiveEntry> archived = f.archive->entries();
    QCOMPARE(archived.size(), 1);
    // The clip is already deleted, so the archived bytes are compared with the video it was cut
    // from.
    QCOMPARE(test::readFile(f.archive->mediaPath(archived.first().id)), test::readFile(m_video));
}

// An entry stays in the ledger exactly in the rows where something, even an empty file, lies at
// the clip's path. The error is the recorder's message if it gave one, otherwise the fallback.
void GamingClipsTest::failedSaves_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reported"); // "clip", "other", "" for the outcome's path
    QTest::addColumn<QString>("written");  // "video", "empty" or "" for what lies at the clip's path
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("kept");

    const QString fallback = u("Clip konnte nicht gespeichert werden.");
    QTest::addRow("saved under another path") << 0 << "other" << "video" << "" << fallback << true;
    QTest::addRow("an empty clip") << 0 << "clip" << "empty" << "" << fallback << true;
    QTest::addRow("no file at all") << 0 << "clip" << "" << "" << fallback << false;
    QTest::addRow("the recorder's failure") << 2 << "" << "" << u("Kein Verlauf vorhanden.")
                                            << u("Kein Verlauf vorhanden.") << false;
    QTest::addRow("a failure that left a file") << 2 << "clip" << "video" << "" << fallback << true;
}

void GamingClipsTest::failedSaves()
{
    QFETCH(int, status);
    QFETCH(QString, reported);
    QFETCH(QString, written);
    QFETCH(QString, message);
    QFETCH(QString, error);
    QFETCH(bool, kept);

    GamingControllerFixture f;
    f.startRecording(true);
    // The recorder answers inside the call.
    f.recorder.onSaveClip = [&](const QString& id, const QString& path) {
        if (written == QLatin1String("video"))
            QVERIFY(cutClip(path));
        else if (written == QLatin1String("empty"))
            QVERIFY(test::writeFile(path, QByteArray()));
        VideoRecordingOutcome outcome = savedAt(reported == QLatin1String("clip") ? path : QString());
        if (reported == QLatin1String("other")) {
            outcome.videoPath = path + QStringLiteral(".other.mp4");
            // The other file is a real video, so the outcome is rejected because its path differs,
            // not because nothing is there.
            QVERIFY(cutClip(outcome.videoPath));
        }
        outcome.status = status;
        outcome.message = message;
        Q_EMIT f.recorder.clipSaved(id, outcome);
    };
    f.log.clear();
    Q_EMIT f.environment.saveRequested();
    // The whole log is compared, so a cue or an archived line would fail too. No waiting is needed
    // because the recorder has answered before the emit returns.
    QCOMPARE(f.log, (QStringList{"recorder saveClip", "error " + error, "status " + error}));
    QCOMPARE(ledgerOf(f.clipDirectory()).size(), kept ? 1 : 0);
    QCOMPARE(f.controller->hasPendingClips(), kept);
    QVERIFY(f.archive->entries().isEmpty());
    // Only the recording keeps the controller busy.
    f.controller->stop();
    f.recorder.finish(0);
    QVERIFY(!f.controller->isBusyForQuit());
}

void GamingClipsTest::aLedgerThatCannotBeWrittenRefuses()
{
    GamingControllerFixture f;
    f.startRecording(false);
    const QString ledger = f.clipDirectory() + QStringLiteral("/pending.json");
    // A folder in the ledger's place stops the write even for a user whom file permissions would
    // not hold back.
    QVERIFY(QFile::remove(ledger) && QDir().mkdir(ledger));

    f.log.clear();
    Q_EMIT f.environment.saveRequested();
    QCOMPARE(f.log, (QStringList{u("error ") + u(kStoreUnavailable), u("status ") + u(kStoreUnavailable)}));
    // A clip the ledger cannot name is not even requested, so no file arises that a later start
    // would not know of.
    QVERIFY(f.recorder.clipRequests.isEmpty());
    QVERIFY(!f.controller->hasPendingClips());

    // The first run has to end, because a start during a run is ignored and would not reach the
    // ledger.
    f.controller->stop();
    f.recorder.finish(0);
    f.log.clear();
    f.controller->start(5, QStringLiteral("F8"), {});
    QCOMPARE(f.log, (QStringList{u("error ") + u(kStoreUnavailable), u("status ") + u(kStoreUnavailable)}));
    QVERIFY(!f.controller->isActive());
}

void GamingClipsTest::aLinkedClipFolderIsRefused()
{
    GamingControllerFixture f;
    QVERIFY(QDir().mkpath(f.base + QStringLiteral("/elsewhere")));
    // Must come before the start, while the clip folder does not exist, or the link could not be
    // made.
    QVERIFY(QFile::link(f.base + QStringLiteral("/elsewhere"), f.clipDirectory()));
    f.controller->start(5, QStringLiteral("F8"), {});
    QCOMPARE(f.log, QStringList{u("status ") + u(kStoreUnavailable)});
    QVERIFY(f.recorder.preparedWith.isEmpty());
    QVERIFY(!QFileInfo::exists(f.base + QStringLiteral("/elsewhere/pending.json")));
}

void GamingClipsTest::aClipChangedWhileComparedStays()
{
    GamingControllerFixture f;
    f.startRecording(false);
    f.recorder.onSaveClip = [&](const QString& id, const QString& path) {
        QVERIFY(cutClip(path));
        Q_EMIT f.recorder.clipSaved(id, savedAt(path));
    };
    // After the controller has taken its snapshot and started comparing.
    QString clip;
    // Relies on the archive emitting saved from the event loop, after clip has been filled below;
    // with an empty name the file would not open. Both this change and the comparison work on the
    // clip itself, not on the archive's copy.
    QObject::connect(f.archive.get(), &CaptureArchive::saved, f.controller.get(), [&] {
        QFile file(clip);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write("more") == 4);
    });
    Q_EMIT f.environment.saveRequested();
    clip = f.recorder.clipRequests.first().second;
    QTRY_VERIFY(f.log.contains(u("error ") + u(kKept)));
    QVERIFY(f.log.contains(u("status ") + u(kKept)));
    QVERIFY(!f.log.contains(QStringLiteral("archived")));
    QVERIFY(!f.log.contains(QStringLiteral("cue completed 0")));

    QVERIFY(QFileInfo::exists(clip));
    const QJsonArray ledger = ledgerOf(f.clipDirectory());
    QCOMPARE(ledger.size(), 1);
    // The import itself succeeded, so the ledger keeps the archive's id beside the clip that
    // stayed.
    QVERIFY(!ledger.first().toObject().value("archiveId").toString().isEmpty());
    QVERIFY(f.controller->hasPendingClips());
    QCOMPARE(f.archive->entries().size(), 1);
    // Kept, the clip no longer holds up quitting.
    f.controller->stop();
    f.recorder.finish(0);
    QVERIFY(!f.controller->isBusyForQuit());
}

// Returns the archive's id, or an empty string if a step fails, since QVERIFY cannot be used in a
// function that returns a value.
QString GamingClipsTest::leaveImportedClip(GamingControllerFixture& f)
{
    const QString path = clipPathFor(f.clipDirectory(), kClipId);
    if (!QDir().mkpath(f.clipDirectory()) || !cutClip(path))
        return {};
    // Set up before the import so that its signal cannot be missed. addVideo returns the id at
    // once, and the copy is finished when saved arrives.
    QSignalSpy saved(f.archive.get(), &CaptureArchive::saved);
    const QString archiveId = f.archive->addVideo(path, QImage(), 0, {}, 0, QStringLiteral("Blackbox-Clip"), {}, {});
    if (archiveId.isEmpty() || !saved.wait(5000))
        return {};
    const QJsonArray ledger{QJsonObject{
        {"id", kClipId}, {"path", path}, {"archiveId", archiveId}, {"blackbox", true}}};
    return test::writeFile(f.clipDirectory() + QStringLiteral("/pending.json"), QJsonDocument(ledger).toJson())
        ? archiveId
        : QString();
}

void GamingClipsTest::afterACrashTheArchivedEntryIsSavedAgain()
{
    GamingControllerFixture f;
    const QString archiveId = leaveImportedClip(f);
    QVERIFY(!archiveId.isEmpty());
    // The controller made here finds the ledger that leaveImportedClip has just written.
    f.makeController();
    QVERIFY(f.controller->hasPendingClips());
    // Nothing moves until the retry.
    QTest::qWait(20);
    QVERIFY(QFileInfo::exists(clipPathFor(f.clipDirectory(), kClipId)));

    QSignalSpy archived(f.controller.get(), &GamingController::clipArchived);
    f.log.clear();
    f.controller->retryArchiving();
    QVERIFY(f.controller->isBusyForQuit());
    QTRY_COMPARE(archived.size(), 1);
    // The same id as before the crash: the existing copy was compared and no second import made.
    // The missing progress message and the single archive entry below say the same.
    QCOMPARE(archived.first().first().toString(), archiveId);
    // The 1 comes from the blackbox flag in the ledger; the gaming clip above was announced with
    // 0.
    QVERIFY(f.log.contains(QStringLiteral("cue completed 1")));
    QVERIFY(f.log.contains(u("status Blackbox-Clip im Archiv gespeichert.")));
    QVERIFY(!f.log.contains(u("status Blackbox-Clip wird im Archiv gespeichert …")));
    QVERIFY(!QFileInfo::exists(clipPathFor(f.clipDirectory(), kClipId)));
    QCOMPARE(f.archive->entries().size(), 1);
    QCOMPARE(ledgerOf(f.clipDirectory()), QJsonArray());
    QVERIFY(!f.controller->hasPendingClips());
}

void GamingClipsTest::afterACrashAGoneEntryIsImportedAgain()
{
    GamingControllerFixture f;
    const QString removedId = leaveImportedClip(f);
    QVERIFY(!removedId.isEmpty());
    // The clip and the ledger stay, so the entry now names an archive id that leads nowhere.
    QVERIFY(f.archive->remove(removedId));
    f.makeController();

    QSignalSpy archived(f.controller.get(), &GamingController::clipArchived);
    f.controller->retryArchiving();
    QVERIFY(f.log.contains(u("status Blackbox-Clip wird im Archiv gespeichert …")));
    // Read before the event loop runs again: the new id is in the ledger as soon as the import has
    // begun, not after it ends.
    const QString newId = ledgerOf(f.clipDirectory()).first().toObject().value("archiveId").toString();
    QVERIFY(!newId.isEmpty() && newId != removedId);
    QTRY_COMPARE(archived.size(), 1);
    QCOMPARE(archived.first().first().toString(), newId);
    QVERIFY(!QFileInfo::exists(clipPathFor(f.clipDirectory(), kClipId)));
    const QList<CaptureArchiveEntry> entries = f.archive->entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().id, newId);
}

ORVANTHELIX_TEST_MAIN(GamingClipsTest)
#include "tst_gaming_clips.moc"
