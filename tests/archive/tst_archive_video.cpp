#include "support/TestMain.h"

#include "support/FixtureVideo.h"
#include "ArchiveFixture.h"
#include "ArchiveSignalLog.h"

#include "archive/ArchiveVideoProject.h"
#include "archive/CaptureArchive.h"

#include <QImageReader>

#include <sys/stat.h>

#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

const QString Unreadable = "Die Videodatei ist nicht lesbar oder das Archivziel ist bereits vorhanden.";
const QString BadMetadata = "Die Videometadaten sind ungültig oder zu groß.";
const QString UnsafeUpdate = "Die Videobearbeitung konnte nicht sicher gespeichert werden.";
const QString UnsafeRead = "Die Videobearbeitung konnte nicht sicher gelesen werden.";

QImage picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    return image;
}

// An edit with one inserted file, one clip of the recording and one track
// element that is not an object.
QJsonObject editWith(const QString& insertedPath)
{
    const QJsonArray clips{QJsonObject{{"path", insertedPath}, {"gain", 1}}, QJsonObject{{"path", ""}}};
    return {{"version", 3}, {"segments", QJsonArray{QJsonArray{0, 1000}}}, {"overlays", QJsonArray()},
        {"mediaTracks", QJsonArray{QJsonObject{{"clips", clips}, {"name", "Musik"}}, 5}}};
}

QString clipPath(const QJsonObject& project)
{
    return project.value("mediaTracks")[0].toObject().value("clips")[0].toObject().value("path").toString();
}

QStringList assetFiles(const QString& folder)
{
    return QDir(folder).entryList({"asset-*.media"}, QDir::Files, QDir::Name);
}

ino_t inode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

class ArchiveVideoTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_fixtures;
    QString m_video; // the generated fixture
    std::unique_ptr<ArchiveRoot> m_base;
    QString m_root;
    int m_serial = 0;

    // A fresh copy of the fixture video outside the archive.
    QString sourceVideo(const QString& suffix = "mp4")
    {
        const QString path = m_base->base() + QStringLiteral("/source-%1.%2").arg(++m_serial).arg(suffix);
        return QFile::copy(m_video, path) ? path : QString();
    }

    QString inserted(const QByteArray& bytes = "inserted media")
    {
        const QString path = m_base->base() + QStringLiteral("/inserted-%1.wav").arg(++m_serial);
        return writeFile(path, bytes) ? path : QString();
    }

    QString folderOf(const QString& id) const { return archiveFilePath(m_root, id, ".video"); }

    // A stored video entry of an edit without inserted media.
    QString storedVideo(CaptureArchive& archive)
    {
        const QString id = archive.addVideo(sourceVideo(), QImage(), 2000, QJsonObject{{"segments", QJsonArray()}}, 1,
            "Aufnahme", QString(), QString());
        return waitUntilIdle(archive) && !archive.mediaPath(id).isEmpty() ? id : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fixtures.isValid());
        m_video = makeFixtureVideo(m_fixtures.filePath("fixture.mp4"));
        QVERIFY2(!m_video.isEmpty(), "ffmpeg could not make the fixture video");
    }

    void init()
    {
        m_base = std::make_unique<ArchiveRoot>();
        QVERIFY(m_base->isValid());
        m_root = m_base->root();
    }

    void importPublishesACompleteFolder()
    {
        CaptureArchive archive(m_root);
        ArchiveSignalLog log(archive);
        const QString source = sourceVideo("MOV");
        QVERIFY(writeCursorSidecarFor(source));
        const QString media = inserted();
        const QString id = archive.addVideo(source, picture(QSize(1920, 1080)), 2000, editWith(media), 1,
            QString(600, 'L'), "Recorder", "example.org");
        QVERIFY(isValidEntryId(id));
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(log.lines, (QStringList{"idle false", "entries", "saved " + id + " 1", "idle true"}));

        const QString folder = folderOf(id);
        const QStringList assets = assetFiles(folder);
        QCOMPARE(assets.size(), 1);
        QVERIFY(isAssetName(assets[0]));
        QCOMPARE(folderNames(folder), (QStringList{assets[0], "manifest.json", "media.mov", "media.mov.cursor.json",
                                          "project.json", "thumbnail.png"}));
        QCOMPARE(posixMode(folder), 0700);
        for (const QString& name : folderNames(folder))
            QCOMPARE(posixMode(folder + "/" + name), 0600);
        QCOMPARE(readFile(folder + "/media.mov"), readFile(source));
        QCOMPARE(readFile(folder + "/media.mov.cursor.json"), readFile(source + ".cursor.json"));
        QCOMPARE(readFile(folder + "/" + assets[0]), QByteArray("inserted media"));
        QCOMPARE(QImageReader(folder + "/thumbnail.png").size(), QSize(960, 540));
        const QJsonObject manifest = readJson(folder + "/manifest.json");
        QCOMPARE(manifest, (QJsonObject{{"version", 1}, {"type", "video"}, {"mediaFile", "media.mov"},
                               {"durationMs", 2000}, {"label", QString(512, 'L')}}));
        const QJsonObject stored = readJson(folder + "/project.json");
        QCOMPARE(clipPath(stored), assets[0]);
        QCOMPARE(stored.value("archiveAssets").toArray(), QJsonArray{assets[0]});
        QCOMPARE(stored.value("mediaTracks")[1].toObject(), (QJsonObject{{"clips", QJsonArray()}}));
        QCOMPARE(readJson(sidecarPath(m_root, id)).value("website").toString(), "example.org");
        QCOMPARE(stagingFolders(m_root), QStringList());

        // What the archive hands out again.
        QCOMPARE(archive.mediaPath(id), folder + "/media.mov");
        QCOMPARE(archive.filePath(id), folder + "/media.mov");
        QCOMPARE(archive.idForPath(folder + "/media.mov"), id);
        QCOMPARE(archive.videoProjectPath(id), folder + "/project.json");
        QString error = "stale";
        const QJsonObject edit = archive.videoProject(id, &error);
        QVERIFY(error.isEmpty());
        QCOMPARE(clipPath(edit), folder + "/" + assets[0]);
        QVERIFY(!edit.contains("archiveAssets"));
        QCOMPARE(edit.value("segments"), editWith(media).value("segments"));
        const QList<CaptureArchiveEntry> entries = archive.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].kind, CaptureArchiveEntryKind::Video);
        QCOMPARE(entries[0].application, "Recorder");
        qint64 folderBytes = 0;
        for (const QString& name : folderNames(folder))
            folderBytes += QFileInfo(folder + "/" + name).size();
        QCOMPARE(entries[0].sizeBytes, folderBytes + QFileInfo(sidecarPath(m_root, id)).size());
    }

    void importRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty source") << "empty" << qint64(0) << Unreadable;
        QTest::newRow("relative source") << "relative" << qint64(0) << Unreadable;
        QTest::newRow("source through a link") << "linked" << qint64(0) << Unreadable;
        QTest::newRow("other file type") << "text" << qint64(0) << Unreadable;
        QTest::newRow("negative duration") << "video" << qint64(-1) << BadMetadata;
        QTest::newRow("damaged cursor sidecar")
            << "damaged sidecar" << qint64(0)
            << "Die getrennten Cursordaten sind beschädigt oder gehören nicht zu diesem Video.";
        QTest::newRow("tracks that are no array")
            << "object tracks" << qint64(0) << "Die Videobearbeitung konnte nicht gespeichert werden.";
        QTest::newRow("inserted file that never existed")
            << "missing insert" << qint64(0) << "Die Videobearbeitung konnte nicht gespeichert werden.";
    }

    void importRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, durationMs);
        QFETCH(QString, message);
        QString source = sourceVideo();
        QJsonObject project;
        if (kind == "empty")
            QVERIFY(writeFile(source, QByteArray()));
        if (kind == "relative")
            source = QFileInfo(source).fileName();
        if (kind == "linked") {
            QVERIFY(QFile::link(m_base->base(), m_base->base() + "/via"));
            source = m_base->base() + "/via/" + QFileInfo(source).fileName();
        }
        if (kind == "text") {
            QVERIFY(QFile::rename(source, source + ".txt"));
            source += ".txt";
        }
        if (kind == "damaged sidecar")
            QVERIFY(writeFile(source + ".cursor.json", "{}"));
        if (kind == "object tracks")
            project.insert("mediaTracks", QJsonObject());
        if (kind == "missing insert")
            project = editWith(m_base->base() + "/never-there.wav");

        CaptureArchive archive(m_root);
        ArchiveSignalLog log(archive);
        const QString id = archive.addVideo(source, picture(QSize(40, 30)), durationMs, project, 1, QString(),
            "App", QString());
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(log.lines, (QStringList{"idle false", "failed " + id + " 1 " + message, "idle true"}));
        QCOMPARE(folderNames(m_root), QStringList()); // neither entry, staging nor sidecar
        QVERIFY(archive.entries().isEmpty());
        // The id stays reserved for a new attempt.
        QVERIFY(!archive.addVideo(sourceVideo(), QImage(), 0, {}, 2, QString(), QString(), QString(), id).isEmpty());
        QVERIFY(waitUntilIdle(archive));
        QVERIFY(!archive.mediaPath(id).isEmpty());
    }

    void largestEditThatFits()
    {
        CaptureArchive archive(m_root);
        const QString id = storedVideo(archive);
        QVERIFY(!id.isEmpty());
        // {"pad":"…"} is 10 bytes around the padding.
        QJsonObject edit{{"pad", QString(4'194'304 - 10, 'x')}};
        QVERIFY(archive.updateVideo(id, edit, 2, QImage(), QString(), QString(), -1));
        QVERIFY(waitUntilIdle(archive));
        QVERIFY(archive.lastError().isEmpty());
        QCOMPARE(QFileInfo(folderOf(id) + "/project.json").size(), 4'194'304);

        ArchiveSignalLog log(archive);
        edit.insert("pad", QString(4'194'304 - 9, 'x'));
        QVERIFY(archive.updateVideo(id, edit, 3, QImage(), QString(), QString(), -1));
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(log.lines, (QStringList{"idle false", "failed " + id + " 3 " + BadMetadata, "idle true"}));
    }

    void reopenedArchiveManagesWhatItLists()
    {
        QString id;
        {
            CaptureArchive archive(m_root);
            id = storedVideo(archive);
            QVERIFY(!id.isEmpty());
        }
        // A folder without a manifest is no entry of the archive.
        const QString bare = entryIdAt(QDateTime::currentDateTimeUtc());
        QVERIFY(QDir().mkpath(folderOf(bare)));

        CaptureArchive archive(m_root);
        ArchiveSignalLog log(archive);
        QCOMPARE(archive.addVideo(sourceVideo(), QImage(), -1, QJsonObject{{"step", 2}}, 2, QString(), QString(),
                     QString(), id),
            id);
        QVERIFY(archive.addVideo(sourceVideo(), QImage(), 0, {}, 1, QString(), QString(), QString(), bare).isEmpty());
        QVERIFY(!archive.updateImage(id, DocumentState(), 3, QString(), QString()));
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(log.lines,
            (QStringList{"idle false",
                "failed " + bare + " 1 Der Videoeintrag kann gerade nicht im Archiv gespeichert werden.",
                "failed " + id + " 3 Der Eintrag gehört nicht zu diesem Aufnahmearchiv.", "entries",
                "saved " + id + " 2", "idle true"}));
        QCOMPARE(readJson(folderOf(id) + "/project.json"), (QJsonObject{{"step", 2}}));
    }

    void updatesChangeOnlyTheEdit()
    {
        CaptureArchive archive(m_root);
        const QString id = storedVideo(archive);
        QVERIFY(!id.isEmpty());
        const QString folder = folderOf(id);
        const ino_t mediaInode = inode(folder + "/media.mp4");
        ArchiveSignalLog log(archive);

        // Through addVideo with the stored id: no second copy, label kept.
        const QString again = archive.addVideo(sourceVideo(), picture(QSize(400, 300)), -1,
            QJsonObject{{"step", 2}}, 2, "Neuer Name", QString(), QString(), id);
        QCOMPARE(again, id);
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(inode(folder + "/media.mp4"), mediaInode);
        QCOMPARE(readJson(folder + "/manifest.json").value("label").toString(), "Aufnahme");
        QCOMPARE(readJson(folder + "/manifest.json").value("durationMs").toInt(), 2000);
        QCOMPARE(readJson(folder + "/project.json"), (QJsonObject{{"step", 2}}));
        QCOMPARE(QImageReader(folder + "/thumbnail.png").size(), QSize(400, 300));

        QVERIFY(archive.updateVideo(id, QJsonObject{{"step", 3}}, 3, QImage(), QString(), QString(), 0));
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(readJson(folder + "/manifest.json").value("durationMs").toInt(-1), 0);
        QVERIFY(QFileInfo::exists(folder + "/thumbnail.png")); // no new picture, the old one stays

        QVERIFY(archive.updateVideo(id, QJsonObject{{"step", 4}}, 4, QImage(), QString(), QString(), -2));
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(log.lines.filter("failed"), QStringList{"failed " + id + " 4 " + BadMetadata});
        QCOMPARE(readJson(folder + "/project.json"), (QJsonObject{{"step", 3}}));
    }

    void replacedUpdateKeepsWhatItWouldHaveChanged()
    {
        CaptureArchive archive(m_root);
        const QString id = storedVideo(archive);
        QVERIFY(!id.isEmpty());
        ArchiveSignalLog log(archive);
        QVERIFY(archive.updateVideo(id, QJsonObject{{"step", 1}}, 2, picture(QSize(100, 50)), "App", QString(), 5000));
        QVERIFY(archive.updateVideo(id, QJsonObject{{"step", 2}}, 3, QImage(), QString(), QString(), -1));
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(log.lines, (QStringList{"idle false", "entries", "saved " + id + " 3", "idle true"}));
        const QString folder = folderOf(id);
        QCOMPARE(readJson(folder + "/project.json"), (QJsonObject{{"step", 2}}));
        QCOMPARE(readJson(folder + "/manifest.json").value("durationMs").toInt(), 5000);
        QCOMPARE(QImageReader(folder + "/thumbnail.png").size(), QSize(100, 50));
        QCOMPARE(readJson(sidecarPath(m_root, id)).value("application").toString(), "App");
    }

    void updateMergesIntoAWaitingImport()
    {
        CaptureArchive archive(m_root);
        ArchiveSignalLog log(archive);
        const QString id = archive.addVideo(sourceVideo(), picture(QSize(20, 20)), 1000, QJsonObject{{"step", 1}},
            1, "Clip", "Game", QString());
        QVERIFY(archive.updateVideo(id, QJsonObject{{"step", 2}}, 2, picture(QSize(64, 32)), QString(), QString(), -1));
        QVERIFY(archive.updateVideo(id, QJsonObject{{"step", 3}}, 3, QImage(), QString(), QString(), 1500));
        // A further import of an id that waits is refused.
        QVERIFY(archive.addVideo(sourceVideo(), QImage(), 0, {}, 4, QString(), QString(), QString(), id).isEmpty());
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(log.lines,
            (QStringList{"idle false",
                "failed " + id + " 4 Der Videoeintrag kann gerade nicht im Archiv gespeichert werden.", "entries",
                "saved " + id + " 3", "idle true"}));
        const QString folder = folderOf(id);
        QCOMPARE(readJson(folder + "/project.json"), (QJsonObject{{"step", 3}}));
        QCOMPARE(readJson(folder + "/manifest.json").value("durationMs").toInt(), 1500);
        QCOMPARE(readJson(folder + "/manifest.json").value("label").toString(), "Clip");
        QCOMPARE(QImageReader(folder + "/thumbnail.png").size(), QSize(64, 32));
        QCOMPARE(readJson(sidecarPath(m_root, id)).value("application").toString(), "Game");
    }

    void refusedVideoOperations()
    {
        CaptureArchive archive(m_root);
        const QString video = storedVideo(archive);
        QVERIFY(!video.isEmpty());
        ArchiveSignalLog log(archive);
        const QString unknown = entryIdAt(QDateTime::currentDateTimeUtc());
        QVERIFY(!archive.updateVideo(unknown, {}, 1, QImage(), QString(), QString(), 0));
        QVERIFY(!archive.updateVideo("nope", {}, 1, QImage(), QString(), QString(), 0));
        QVERIFY(archive.addVideo(m_video, QImage(), 0, {}, 1, QString(), QString(), QString(), unknown).isEmpty());
        QVERIFY(!archive.updateImage(video, DocumentState(), 5, QString(), QString()));
        const QString noVideo = "Kein gespeicherter oder gerade importierter Videoeintrag im Archiv.";
        QCOMPARE(log.lines, (QStringList{"failed " + unknown + " 1 " + noVideo, "failed nope 1 " + noVideo,
                                "failed " + unknown + " 1 Der Videoeintrag kann gerade nicht im Archiv gespeichert werden.",
                                "failed " + video + " 5 Der Eintrag gehört nicht zu diesem Aufnahmearchiv."}));
        QVERIFY(!archive.isBusy());
    }

    void insertedMediaIsCopiedOnce()
    {
        CaptureArchive archive(m_root);
        const QString id = storedVideo(archive);
        QVERIFY(!id.isEmpty());
        const QString folder = folderOf(id);
        const QString media = inserted("first take");
        QVERIFY(archive.updateVideo(id, editWith(media), 2, QImage(), QString(), QString(), -1));
        QVERIFY(waitUntilIdle(archive));
        const QStringList first = assetFiles(folder);
        QCOMPARE(first.size(), 1);
        const ino_t copied = inode(folder + "/" + first[0]);

        // The same file again, and the edit as read back: nothing is copied.
        QVERIFY(archive.updateVideo(id, editWith(media), 3, QImage(), QString(), QString(), -1));
        QVERIFY(archive.updateVideo(id, archive.videoProject(id), 3, QImage(), QString(), QString(), -1));
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(assetFiles(folder), first);
        QCOMPARE(inode(folder + "/" + first[0]), copied);

        // A changed file is a new asset; the old one stays owned.
        QVERIFY(writeFile(media, "second take, longer"));
        QVERIFY(archive.updateVideo(id, editWith(media), 4, QImage(), QString(), QString(), -1));
        QVERIFY(waitUntilIdle(archive));
        const QStringList both = assetFiles(folder);
        QCOMPARE(both.size(), 2);
        const QString newest = QSet<QString>(both.begin(), both.end()).subtract({first[0]}).values().value(0);
        QCOMPARE(readJson(folder + "/project.json").value("archiveAssets").toArray(),
            (QJsonArray{first[0], newest}));

        // Deleted at its place: the newest earlier copy of that path serves.
        QVERIFY(QFile::remove(media));
        QVERIFY(archive.updateVideo(id, editWith(media), 5, QImage(), QString(), QString(), -1));
        QVERIFY(waitUntilIdle(archive));
        QVERIFY(archive.lastError().isEmpty());
        QCOMPARE(clipPath(readJson(folder + "/project.json")), newest);
        QCOMPARE(readFile(clipPath(archive.videoProject(id))), QByteArray("second take, longer"));

        // A path that was never stored and is gone fails and copies nothing.
        QJsonObject broken = editWith(inserted("fresh"));
        QJsonArray tracks = broken.value("mediaTracks").toArray();
        QJsonObject track = tracks[0].toObject();
        QJsonArray clips = track.value("clips").toArray();
        clips.append(QJsonObject{{"path", m_base->base() + "/never-there.wav"}});
        track.insert("clips", clips);
        tracks.replace(0, track);
        broken.insert("mediaTracks", tracks);
        const QByteArray before = readFile(folder + "/project.json");
        QVERIFY(archive.updateVideo(id, broken, 6, QImage(), QString(), QString(), -1));
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(archive.lastError(), UnsafeUpdate);
        QCOMPARE(assetFiles(folder), both);
        QCOMPARE(readFile(folder + "/project.json"), before);
    }

    void assetNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        const QString digest(64, 'a');
        QTest::newRow("valid") << "asset-" + digest + ".media" << true;
        QTest::newRow("upper-case hex") << "asset-" + digest.toUpper() + ".media" << false;
        QTest::newRow("short digest") << "asset-" + digest.left(63) + ".media" << false;
        QTest::newRow("trailing line feed") << "asset-" + digest + ".media\n" << false;
        QTest::newRow("path part") << "../asset-" + digest + ".media" << false;
    }

    void assetNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(isAssetName(name), valid);
    }

    void storedEditsMustNameOwnedAssets()
    {
        CaptureArchive archive(m_root);
        const QString id = storedVideo(archive);
        QVERIFY(!id.isEmpty());
        const QString folder = folderOf(id);
        const QString upper = "asset-" + QString(64, 'A') + ".media";
        QVERIFY(writeFile(folder + "/" + upper, "x"));
        QJsonObject stored = editWith(upper);
        stored.insert("archiveAssets", QJsonArray{upper});
        QVERIFY(writeJson(folder + "/project.json", stored));
        QString error;
        QVERIFY(archive.videoProject(id, &error).isEmpty());
        QCOMPARE(error, UnsafeRead);

        QVERIFY(writeJson(folder + "/project.json", QJsonObject{{"mediaTracks", QJsonObject()}}));
        QVERIFY(archive.videoProject(id, &error).isEmpty());
        QCOMPARE(error, UnsafeRead);

        // Damaged, linked or missing: no edit, never an empty one.
        QVERIFY(writeFile(folder + "/project.json", "[1]"));
        QVERIFY(archive.videoProject(id, &error).isEmpty());
        QCOMPARE(error, UnsafeRead);
        QVERIFY(writeJson(m_base->base() + "/edit.json", QJsonObject{{"step", 1}}));
        QVERIFY(QFile::remove(folder + "/project.json"));
        QVERIFY(QFile::link(m_base->base() + "/edit.json", folder + "/project.json"));
        QVERIFY(archive.videoProject(id, &error).isEmpty());
        QCOMPARE(error, UnsafeRead);
        QVERIFY(QFile::remove(folder + "/project.json"));
        QVERIFY(archive.videoProject(id, &error).isEmpty());
        QCOMPARE(error, UnsafeRead);
        QVERIFY(writeJson(folder + "/project.json", QJsonObject()));
        QVERIFY(archive.videoProject(id, &error).isEmpty());
        QVERIFY(error.isEmpty());
    }

    void removesVideoEntries()
    {
        CaptureArchive archive(m_root);
        const QString id = archive.addVideo(sourceVideo(), picture(QSize(30, 20)), 2000, editWith(inserted()), 1,
            QString(), "App", QString());
        QVERIFY(waitUntilIdle(archive));
        QVERIFY(QFileInfo::exists(sidecarPath(m_root, id)));
        const QString folder = folderOf(id);

        // A foreign file stops the removal before anything is deleted.
        QVERIFY(writeFile(folder + "/notes.txt", "mine"));
        const QStringList before = folderNames(folder);
        QString error;
        QVERIFY(!archive.remove(id, &error));
        QCOMPARE(error, "Der Videoeintrag enthält unverwaltete oder verknüpfte Dateien und wurde nicht gelöscht.");
        QCOMPARE(folderNames(folder), before);
        QVERIFY(QFileInfo::exists(sidecarPath(m_root, id)));

        // So does a link with a managed name.
        QVERIFY(QFile::remove(folder + "/notes.txt"));
        QVERIFY(QFile::rename(folder + "/thumbnail.png", m_base->base() + "/thumb.png"));
        QVERIFY(QFile::link(m_base->base() + "/thumb.png", folder + "/thumbnail.png"));
        QVERIFY(!archive.remove(id, &error));
        QCOMPARE(error, "Der Videoeintrag enthält unverwaltete oder verknüpfte Dateien und wurde nicht gelöscht.");
        QVERIFY(QFileInfo::exists(m_base->base() + "/thumb.png"));

        QVERIFY(QFile::remove(folder + "/thumbnail.png"));
        // A name merely like a save's leftover is foreign.
        QVERIFY(writeFile(folder + "/project.json.tmp-01", "half"));
        QVERIFY(!archive.remove(id, &error));
        QCOMPARE(error, "Der Videoeintrag enthält unverwaltete oder verknüpfte Dateien und wurde nicht gelöscht.");
        QVERIFY(QFile::remove(folder + "/project.json.tmp-01"));

        // What a save killed before its rename leaves goes with the entry.
        QVERIFY(writeFile(folder + "/project.json.Ab12Cd", "half"));
        QVERIFY(writeFile(folder + "/manifest.json.x9Y8z7", "half"));
        ArchiveSignalLog log(archive);
        QVERIFY2(archive.remove(id, &error), qPrintable(error));
        QCOMPARE(log.lines, (QStringList{"removed " + id, "entries"}));
        QCOMPARE(folderNames(m_root), QStringList());
        QVERIFY(!archive.updateVideo(id, {}, 9, QImage(), QString(), QString(), 0));
    }
};

ORVANTHELIX_TEST_MAIN(ArchiveVideoTest)
#include "tst_archive_video.moc"
