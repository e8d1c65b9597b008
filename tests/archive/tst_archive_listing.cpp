#include "support/TestMain.h"

#include "ArchiveFixture.h"
#include "ArchiveSignalLog.h"

#include "archive/ArchiveSidecar.h"
#include "archive/CaptureArchive.h"

#include <QLocale>

#include <unistd.h>

#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

QDateTime at(int day, int hour = 10, int ms = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, 0, 0, ms), QTimeZone::utc());
}

// An image entry made by hand: a project file of the given bytes, a thumbnail
// and, when given, a sidecar.
void makeImage(const QString& root, const QString& id, const QByteArray& project = "project",
    const QByteArray& sidecar = QByteArray())
{
    QVERIFY(writeFile(archiveFilePath(root, id, ".orvanthelix"), project));
    QVERIFY(writeFile(archiveFilePath(root, id, ".png"), "thumbnail"));
    if (!sidecar.isEmpty())
        QVERIFY(writeFile(sidecarPath(root, id), sidecar));
}

// A video entry folder made by hand.
QString makeVideo(const QString& root, const QString& id, const QString& label = QString(), qint64 durationMs = 2000)
{
    const QString folder = archiveFilePath(root, id, ".video");
    if (!QDir().mkpath(folder))
        return {};
    writeFile(folder + "/media.mp4", "0123456789");
    writeFile(folder + "/thumbnail.png", "thumb");
    writeFile(folder + "/project.json", "{}");
    writeJson(folder + "/manifest.json",
        {{"version", 1}, {"type", "video"}, {"mediaFile", "media.mp4"}, {"durationMs", durationMs}, {"label", label}});
    return folder;
}

} // namespace

class ArchiveListingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ArchiveRoot> m_base;
    QString m_root;

    QString project(const QString& id) const { return archiveFilePath(m_root, id, ".orvanthelix"); }

private Q_SLOTS:
    void init()
    {
        m_base = std::make_unique<ArchiveRoot>();
        QVERIFY(m_base->isValid());
        m_root = m_base->root();
        QVERIFY(openArchiveRoot(m_root, nullptr));
    }

    void listsNewestFirstWithSizes()
    {
        const QString oldImage = entryIdAt(at(1));
        const QString video = entryIdAt(at(2));
        const QString newImage = entryIdAt(at(3));
        const QByteArray sidecar = R"({"version":1,"tags":["Rechnung"],"application":"Mail"})";
        makeImage(m_root, newImage, "newer project");
        makeImage(m_root, oldImage, "project", sidecar);
        QVERIFY(!makeVideo(m_root, video, "Aufnahme").isEmpty());
        QVERIFY(writeFile(archiveFilePath(m_root, video, ".video/media.mp4.cursor.json"), "cursor"));
        QVERIFY(writeFile(archiveFilePath(m_root, video, ".video/asset-" + QString(64, 'a') + ".media"), "asset"));
        QVERIFY(writeFile(archiveFilePath(m_root, video, ".video/asset-" + QString(64, 'A') + ".media"), "ignored"));

        CaptureArchive archive(m_root);
        const QList<CaptureArchiveEntry> entries = archive.entries();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].id, newImage);
        QCOMPARE(entries[1].id, video);
        QCOMPARE(entries[2].id, oldImage);

        const CaptureArchiveEntry& image = entries[2];
        QCOMPARE(image.kind, CaptureArchiveEntryKind::Image);
        QCOMPARE(image.created, at(1));
        QCOMPARE(image.label, QLocale().toString(at(1).toLocalTime(), QLocale::ShortFormat));
        QCOMPARE(image.filePath, project(oldImage));
        QCOMPARE(image.thumbnailPath, archiveFilePath(m_root, oldImage, ".png"));
        QVERIFY(image.mediaPath.isEmpty() && image.projectPath.isEmpty());
        QCOMPARE(image.sizeBytes, qint64(7 + 9 + sidecar.size()));
        QCOMPARE(image.tags, QStringList{"Rechnung"});
        QCOMPARE(image.application, "Mail");

        const CaptureArchiveEntry& clip = entries[1];
        const QString folder = archiveFilePath(m_root, video, ".video");
        QCOMPARE(clip.kind, CaptureArchiveEntryKind::Video);
        QCOMPARE(clip.label, "Aufnahme");
        QCOMPARE(clip.durationMs, 2000);
        QCOMPARE(clip.filePath, folder + "/media.mp4");
        QCOMPARE(clip.mediaPath, clip.filePath);
        QCOMPARE(clip.projectPath, folder + "/project.json");
        QCOMPARE(clip.thumbnailPath, folder + "/thumbnail.png");
        const qint64 manifestSize = QFileInfo(folder + "/manifest.json").size();
        QCOMPARE(clip.sizeBytes, 10 + 5 + 2 + manifestSize + 6 + 5);

        QCOMPARE(archive.totalSize(), entries[0].sizeBytes + clip.sizeBytes + image.sizeBytes);
    }

    void skipsWhatIsNoEntry()
    {
        makeImage(m_root, entryIdAt(at(1)), QByteArray());          // empty project
        makeImage(m_root, "20240301T100000000-not-an-id");         // invalid name
        makeImage(m_root, "20241301T100000000-" + entryIdAt(at(1)).mid(19)); // month 13
        const QString outside = m_base->base() + "/outside.orvanthelix";
        QVERIFY(writeFile(outside, "project"));
        QVERIFY(QFile::link(outside, project(entryIdAt(at(2)))));
        QVERIFY(QDir().mkpath(archiveFilePath(m_root, entryIdAt(at(3)), ".video"))); // no manifest
        const QString upperSuffix = makeVideo(m_root, entryIdAt(at(4)));
        QJsonObject manifest = readJson(upperSuffix + "/manifest.json");
        manifest.insert("mediaFile", "media.MP4");
        QVERIFY(QFile::rename(upperSuffix + "/media.mp4", upperSuffix + "/media.MP4"));
        QVERIFY(writeJson(upperSuffix + "/manifest.json", manifest));

        CaptureArchive archive(m_root);
        QVERIFY(archive.entries().isEmpty());
        QCOMPARE(archive.totalSize(), 0);
    }

    void linkedThumbnailIsNotShown()
    {
        const QString id = entryIdAt(at(1));
        makeImage(m_root, id);
        const QString thumb = archiveFilePath(m_root, id, ".png");
        QVERIFY(QFile::remove(thumb));
        QVERIFY(writeFile(m_base->base() + "/elsewhere.png", "elsewhere"));
        QVERIFY(QFile::link(m_base->base() + "/elsewhere.png", thumb));
        const QList<CaptureArchiveEntry> entries = CaptureArchive(m_root).entries();
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries[0].thumbnailPath.isEmpty());
        QCOMPARE(entries[0].sizeBytes, 7);
    }

    void pathLookups()
    {
        const QString image = entryIdAt(at(1));
        const QString video = entryIdAt(at(2));
        makeImage(m_root, image);
        const QString folder = makeVideo(m_root, video);
        CaptureArchive archive(m_root);

        QCOMPARE(archive.idForPath(project(image)), image);
        QCOMPARE(archive.idForPath(folder + "/media.mp4"), video);
        for (const QString& path : {folder + "/thumbnail.png", folder + "/project.json", folder + "/manifest.json",
                 archiveFilePath(m_root, image, ".png"), m_root + "/./" + image + ".orvanthelix",
                 folder + "/../" + image + ".orvanthelix", image + ".orvanthelix", m_root,
                 m_base->base() + "/" + image + ".orvanthelix"})
            QVERIFY2(archive.idForPath(path).isEmpty(), qPrintable(path));

        QCOMPARE(archive.filePath(image), project(image));
        QCOMPARE(archive.filePath(video), folder + "/media.mp4");
        const QString unwritten = entryIdAt(at(5));
        QCOMPARE(archive.filePath(unwritten), project(unwritten)); // where it will be
        QVERIFY(archive.filePath("20240301T100000000-nope").isEmpty());
        // A listed video whose manifest broke has no main file at all.
        QVERIFY(writeFile(folder + "/manifest.json", "{"));
        QVERIFY(archive.filePath(video).isEmpty());
        QVERIFY(archive.idForPath(folder + "/media.mp4").isEmpty());
    }

    void removesImageEntries()
    {
        const QString plain = entryIdAt(at(1));
        const QString tagged = entryIdAt(at(2));
        makeImage(m_root, plain);
        makeImage(m_root, tagged, "project", R"({"version":1,"tags":["a"]})");
        CaptureArchive archive(m_root);
        ArchiveSignalLog log(archive);
        QString error = "stale";
        QVERIFY(archive.remove(plain, &error));
        QVERIFY(error.isEmpty());
        QVERIFY(archive.remove(tagged));
        QCOMPARE(log.lines, (QStringList{"removed " + plain, "entries", "removed " + tagged, "entries"}));
        QCOMPARE(folderNames(m_root), QStringList());
        QVERIFY(!archive.updateImage(plain, DocumentState(), 1, QString(), QString()));
    }

    void refusedRemovalsChangeNothing()
    {
        const QString linkedSidecar = entryIdAt(at(1));
        const QString linkedThumb = entryIdAt(at(2));
        makeImage(m_root, linkedSidecar);
        makeImage(m_root, linkedThumb);
        const QString outside = m_base->base() + "/outside";
        QVERIFY(writeFile(outside, R"({"version":1})"));
        QVERIFY(QFile::link(outside, sidecarPath(m_root, linkedSidecar)));
        QVERIFY(QFile::remove(archiveFilePath(m_root, linkedThumb, ".png")));
        QVERIFY(QFile::link(outside, archiveFilePath(m_root, linkedThumb, ".png")));
        CaptureArchive archive(m_root);
        const QStringList before = folderNames(m_root);
        ArchiveSignalLog log(archive);

        const struct {
            QString id;
            QString message;
        } cases[] = {
            {"20240301T100000000-nope", "Kein verwalteter Archiveintrag."},
            {entryIdAt(at(9)), "Kein verwalteter Archiveintrag."},
            {linkedSidecar, "Die Archivmetadaten sind nicht sicher löschbar."},
            {linkedThumb, "Der Archiveintrag ist nicht sicher löschbar."},
        };
        for (const auto& c : cases) {
            QString error;
            QVERIFY(!archive.remove(c.id, &error));
            QCOMPARE(error, c.message);
        }
        QCOMPARE(folderNames(m_root), before);
        QCOMPARE(readFile(outside), QByteArray(R"({"version":1})"));
        QVERIFY(log.lines.isEmpty());
    }

    void failedRemovalKeepsTagsOfAListedEntry()
    {
        if (::geteuid() == 0)
            QSKIP("the super-user may delete from a read-only folder");
        const QString id = entryIdAt(at(1));
        makeImage(m_root, id, "project", R"({"version":1,"tags":["a"]})");
        CaptureArchive archive(m_root);
        QVERIFY(QFile::setPermissions(m_root, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QString error;
        const bool removed = archive.remove(id, &error);
        QFile::setPermissions(m_root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!removed);
        QCOMPARE(error, "Die Archivdatei konnte nicht gelöscht werden.");
        const QList<CaptureArchiveEntry> entries = archive.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].tags, QStringList{"a"});
        QVERIFY(!entries[0].thumbnailPath.isEmpty());
    }

    void setTagsRewritesOnlyTags()
    {
        const QString first = entryIdAt(at(1));
        const QString second = entryIdAt(at(2));
        makeImage(m_root, first, "project",
            QJsonDocument(QJsonObject{{"version", 1}, {"application", "App"}, {"website", "example.org"},
                              {"stepCapture", true}, {"tags", QJsonArray{"old"}}})
                .toJson());
        makeImage(m_root, second);
        CaptureArchive archive(m_root);
        ArchiveSignalLog log(archive);

        QVERIFY(archive.setTags({second, first, second}, {" Rechnung ", "2024", "Rechnung"}));
        QCOMPARE(log.lines, QStringList{"entries"});
        const QJsonObject kept = readJson(sidecarPath(m_root, first));
        QCOMPARE(kept.value("tags").toArray(), (QJsonArray{"Rechnung", "2024"}));
        QCOMPARE(kept.value("application").toString(), "App");
        QCOMPARE(kept.value("website").toString(), "example.org");
        QVERIFY(kept.value("stepCapture").toBool());
        QCOMPARE(readFile(sidecarPath(m_root, second)), QByteArray(R"({"tags":["Rechnung","2024"],"version":1})"));
        QCOMPARE(posixMode(sidecarPath(m_root, second)), 0600);

        QVERIFY(archive.setTags({first, second}, {}));
        QCOMPARE(readJson(sidecarPath(m_root, second)).value("tags").toArray(), QJsonArray());
        log.lines.clear();
        QVERIFY(archive.setTags({}, {"a"}));
        QVERIFY(log.lines.isEmpty());
    }

    void setTagsChecksEverythingFirst_data()
    {
        QTest::addColumn<QString>("secondSidecar"); // of the entry listed second
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<bool>("missingSecond");
        QTest::addColumn<bool>("linkedSecond");
        QTest::addColumn<QString>("message");
        const QString tooMany = "Bitte höchstens 64 Tags mit jeweils maximal 128 Zeichen ohne Steuerzeichen verwenden.";
        QTest::newRow("65 tags") << QString() << QStringList(65, "t") << false << false << tooMany;
        QTest::newRow("line break in a tag") << QString() << QStringList{"a\nb"} << false << false << tooMany;
        QTest::newRow("version 2") << R"({"version":2})" << QStringList{"a"} << false << false
                                   << "Vorhandene Archivmetadaten sind beschädigt oder haben eine unbekannte Version.";
        QTest::newRow("damaged") << "{" << QStringList{"a"} << false << false
                                 << "Vorhandene Archivmetadaten sind beschädigt oder haben eine unbekannte Version.";
        QTest::newRow("too large") << QString::fromUtf8(
            QJsonDocument(QJsonObject{{"version", 1}, {"pad", QString(65500, 'x')}}).toJson(QJsonDocument::Compact))
                                   << QStringList{QString(100, 't')} << false << false
                                   << "Die Archivmetadaten sind zu groß.";
        QTest::newRow("missing entry") << QString() << QStringList{"a"} << true << false
                                       << "Die Auswahl enthält eine nicht verfügbare Archivdatei.";
        QTest::newRow("linked sidecar") << QString() << QStringList{"a"} << false << true
                                        << "Verknüpfte oder ungültige Archivmetadaten werden nicht überschrieben.";
    }

    void setTagsChecksEverythingFirst()
    {
        QFETCH(QString, secondSidecar);
        QFETCH(QStringList, tags);
        QFETCH(bool, missingSecond);
        QFETCH(bool, linkedSecond);
        QFETCH(QString, message);
        const QString first = entryIdAt(at(1));
        const QString second = entryIdAt(at(2));
        makeImage(m_root, first, "project", R"({"version":1,"tags":["old"]})");
        makeImage(m_root, second, "project", secondSidecar.toUtf8());
        if (missingSecond)
            QVERIFY(QFile::remove(project(second)));
        if (linkedSecond)
            QVERIFY(QFile::link(m_base->base() + "/nowhere", sidecarPath(m_root, second)));
        CaptureArchive archive(m_root);
        ArchiveSignalLog log(archive);
        const QByteArray before = readFile(sidecarPath(m_root, first));

        QString error;
        QVERIFY(!archive.setTags({first, second}, tags, &error));
        QCOMPARE(error, message);
        QCOMPARE(readFile(sidecarPath(m_root, first)), before);
        QVERIFY(log.lines.isEmpty());
    }
};

ORVANTHELIX_TEST_MAIN(ArchiveListingTest)
#include "tst_archive_listing.moc"
