/*
 * Puts files into an archive root by hand and checks what CaptureArchive makes of them: what it
 * lists, in which order, with which sizes, labels and sidecar data, and how removing and tagging
 * change the disk. Entries come from makeImage, makeVideo or plain writes, so the expected values
 * do not depend on the archive's own saving. init() gives each run of a test a new root, and an
 * archive is then opened on the prepared files. Tests of changes attach an ArchiveSignalLog,
 * because a refused call must emit nothing. The listing cache is also tested alone, with made-up
 * times.
 */
#include "support/TestMain.h"

#include "ArchiveFixture.h"
#include "ArchiveSignalLog.h"

#include "archive/ArchiveListingCache.h"
#include "archive/ArchiveSidecar.h"
#include "archive/CaptureArchive.h"
#include "foundation/CompactJson.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTimeZone>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// A UTC time in March 2024 for entryIdAt. Ids begin with their time, so a later day here also
// means a greater id.
QDateTime at(int day, int hour = 10, int ms = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, 0, 0, ms), QTimeZone::utc());
}

// An image entry made by hand: a project file of the given bytes, a thumbnail
// and, when given, a sidecar.
void makeImage(const QString& root, const QString& id, const QByteArray& project = "project",
    const QByteArray& sidecar = QByteArray())
{
    // A failing QVERIFY returns from this helper only: the test is marked as failed, but the
    // caller runs on.
    QVERIFY(writeFile(archiveFilePath(root, id, ".orvanthelix"), project));
    QVERIFY(writeFile(archiveFilePath(root, id, ".png"), "thumbnail"));
    if (!sidecar.isEmpty())
        QVERIFY(writeFile(sidecarPath(root, id), sidecar));
}

// A video entry folder made by hand.
QString makeVideo(const QString& root, const QString& id, const QString& label = QString(), qint64 durationMs = 2000)
{
    // An empty result means that the folder could not be made, which is what callers check for.
    const QString folder = archiveFilePath(root, id, ".video");
    if (!QDir().mkpath(folder))
        return {};
    // Media, thumbnail and project are 10, 5 and 2 bytes long; the size check in
    // listsNewestFirstWithSizes counts on these lengths.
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
    // Runs before each test function and each of its data rows. Replacing m_base deletes the
    // previous temporary folder with its entries, so nothing carries over.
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
        // The newest entry is written first, so the order of the listing cannot come from the
        // order in which the files were made.
        makeImage(m_root, newImage, "newer project");
        makeImage(m_root, oldImage, "project", sidecar);
        QVERIFY(!makeVideo(m_root, video, "Aufnahme").isEmpty());
        // Two extra files that belong to the video and one that does not: an asset name needs 64
        // lower-case hex digits, so the one with upper-case letters stays out of the size.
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
        // An image has no label of its own and shows its creation time in local short form; the
        // video below shows the label from its manifest.
        QCOMPARE(image.label(), QLocale().toString(at(1).toLocalTime(), QLocale::ShortFormat));
        QCOMPARE(image.filePath, project(oldImage));
        QCOMPARE(image.thumbnailPath, archiveFilePath(m_root, oldImage, ".png"));
        QVERIFY(image.mediaPath.isEmpty() && image.projectPath.isEmpty());
        // 7 bytes of project and 9 of thumbnail, plus the sidecar.
        QCOMPARE(image.sizeBytes, qint64(7 + 9 + sidecar.size()));
        QCOMPARE(image.tags, QStringList{"Rechnung"});
        QCOMPARE(image.application, "Mail");

        const CaptureArchiveEntry& clip = entries[1];
        const QString folder = archiveFilePath(m_root, video, ".video");
        QCOMPARE(clip.kind, CaptureArchiveEntryKind::Video);
        QCOMPARE(clip.label(), "Aufnahme");
        QCOMPARE(clip.durationMs, 2000);
        QCOMPARE(clip.filePath, folder + "/media.mp4");
        QCOMPARE(clip.mediaPath, clip.filePath);
        QCOMPARE(clip.projectPath, folder + "/project.json");
        QCOMPARE(clip.thumbnailPath, folder + "/thumbnail.png");
        const qint64 manifestSize = QFileInfo(folder + "/manifest.json").size();
        // Media, thumbnail, project, manifest, cursor file and the lower-case asset, in this
        // order. The 7 bytes of the upper-case asset are missing on purpose.
        QCOMPARE(clip.sizeBytes, 10 + 5 + 2 + manifestSize + 6 + 5);

        QCOMPARE(archive.totalSize(), entries[0].sizeBytes + clip.sizeBytes + image.sizeBytes);
    }

    void skipsWhatIsNoEntry()
    {
        makeImage(m_root, entryIdAt(at(1)), QByteArray());          // empty project
        makeImage(m_root, "20240301T100000000-not-an-id");         // invalid name
        // mid(19) drops the 18 characters of time and the hyphen, which leaves a valid uuid, so
        // the impossible month is the one thing wrong with this id.
        makeImage(m_root, "20241301T100000000-" + entryIdAt(at(1)).mid(19)); // month 13
        const QString outside = m_base->base() + "/outside.orvanthelix";
        QVERIFY(writeFile(outside, "project"));
        // The target is a non-empty file and the id is valid, so it is the link that keeps this
        // entry out.
        QVERIFY(QFile::link(outside, project(entryIdAt(at(2)))));
        QVERIFY(QDir().mkpath(archiveFilePath(m_root, entryIdAt(at(3)), ".video"))); // no manifest
        // The manifest is changed along with the file name, so both agree on media.MP4 and the
        // upper-case suffix alone rules the video out.
        const QString upperSuffix = makeVideo(m_root, entryIdAt(at(4)));
        QJsonObject manifest = readJson(upperSuffix + "/manifest.json");
        manifest.insert("mediaFile", "media.MP4");
        QVERIFY(QFile::rename(upperSuffix + "/media.mp4", upperSuffix + "/media.MP4"));
        QVERIFY(writeJson(upperSuffix + "/manifest.json", manifest));

        CaptureArchive archive(m_root);
        QVERIFY(archive.entries().isEmpty());
        // What is not listed does not count towards the total either.
        QCOMPARE(archive.totalSize(), 0);
    }

    // Entries of every shape among decoys, in the order the directory gives:
    // the listing shows exactly the generated entries, newest first, with
    // their sizes and sidecars, and after changes on disk what is on disk.
    // Large archives are listed in parallel parts; their order and every
    // entry's sidecar must come out as from one part.
    void generatedArchiveIsListedAsGenerated_data()
    {
        QTest::addColumn<int>("count");
        QTest::addRow("one part") << 120;
        QTest::addRow("parallel parts") << 1500;
    }

    void generatedArchiveIsListedAsGenerated()
    {
        QFETCH(int, count);
        // What the listing must show of one generated entry, filled in while its files are
        // written.
        struct Expected {
            QString id;
            QDateTime created;
            qint64 projectSize = 0;
            qint64 thumbnailSize = -1; // -1: none shown
            qint64 sidecarSize = 0;
            QStringList tags;
            // The marker -1 for a thumbnail that is not shown counts as zero bytes.
            qint64 size() const { return projectSize + std::max<qint64>(thumbnailSize, 0) + sidecarSize; }
        };
        QList<Expected> expected;
        for (int i = 0; i < count; ++i) {
            Expected entry;
            // Day, hour and millisecond together repeat only after 21000 steps, so no two entries
            // share a time and the order never falls to the random uuid. For example, i = 30 gives
            // 3 March, 06:00:00.030.
            entry.created = at(1 + i % 28, i % 24, i % 1000);
            entry.id = entryIdAt(entry.created);
            // Between 1 and 50 bytes and never 0, because an empty project file is no entry.
            const QByteArray bytes(1 + i * 7 % 50, 'p');
            QVERIFY(writeFile(project(entry.id), bytes));
            entry.projectSize = bytes.size();
            // Every third entry goes without a thumbnail, and the even ones among these (0, 6, 12
            // and so on) have a folder under its name.
            if (i % 3 != 0) {
                QVERIFY(writeFile(archiveFilePath(m_root, entry.id, ".png"), QByteArray(i % 11 + 1, 't')));
                entry.thumbnailSize = i % 11 + 1;
            } else if (i % 2 == 0) {
                QVERIFY(QDir().mkpath(archiveFilePath(m_root, entry.id, ".png"))); // a folder is no thumbnail
            }
            // Of four entries in a row, the second gets a sidecar with one tag, the third a folder
            // under the sidecar's name and the other two nothing.
            if (i % 4 == 1) {
                entry.tags = {QStringLiteral("Tag %1").arg(i)};
                const QByteArray sidecar = compactJson({{"version", 1}, {"tags", QJsonArray{entry.tags[0]}}});
                QVERIFY(writeFile(sidecarPath(m_root, entry.id), sidecar));
                entry.sidecarSize = sidecar.size();
            } else if (i % 4 == 2) {
                QVERIFY(QDir().mkpath(sidecarPath(m_root, entry.id))); // a folder is no sidecar
            }
            expected.append(entry);
        }
        // From here on come decoys that are not added to the expected list: a named pipe and a
        // folder under valid project names, then a hidden file, a doubled suffix and an upper-case
        // id.
        QVERIFY(mkfifo(QFile::encodeName(project(entryIdAt(at(2, 3, 999)))).constData(), 0600) == 0);
        QVERIFY(QDir().mkpath(project(entryIdAt(at(2, 4, 999)))));
        QVERIFY(writeFile(m_root + "/.hidden.orvanthelix", "hidden"));
        QVERIFY(writeFile(project(entryIdAt(at(2, 5, 999))) + ".orvanthelix", "double suffix"));
        QVERIFY(writeFile(project(entryIdAt(at(2, 6, 999)).toUpper()), "upper-case id"));
        // The time stamp at the start of an id has a fixed width, so sorting the ids as text in
        // descending order puts the newest first.
        std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) { return a.id > b.id; });

        CaptureArchive archive(m_root);
        // Asks the same archive anew on each call, so the second call shows whether changes on
        // disk are noticed by an archive that has listed before.
        const auto check = [&] {
            const QList<CaptureArchiveEntry> entries = archive.entries();
            QCOMPARE(entries.size(), expected.size());
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const Expected& want = expected[i];
                QCOMPARE(entries[i].id, want.id);
                QCOMPARE(entries[i].created, want.created);
                QCOMPARE(entries[i].kind, CaptureArchiveEntryKind::Image);
                QCOMPARE(entries[i].filePath, project(want.id));
                QCOMPARE(entries[i].thumbnailPath,
                    want.thumbnailSize >= 0 ? archiveFilePath(m_root, want.id, ".png") : QString());
                QCOMPARE(entries[i].sizeBytes, want.size());
                QCOMPARE(entries[i].tags, want.tags);
                QCOMPARE(entries[i].label(), QLocale().toString(entries[i].created.toLocalTime(), QLocale::ShortFormat));
            }
        };
        check();
        // A failed QCOMPARE leaves only the lambda, so the test has to stop here by itself.
        if (QTest::currentTestFailed())
            return;

        // Changes in place keep the inode: a sidecar of the same size, a
        // shorter project; a new sidecar; a thumbnail replaced by a link.
        Expected& retagged =
            *std::find_if(expected.begin(), expected.end(), [](const Expected& e) { return !e.tags.isEmpty(); });
        // "Tag" and "Neu" are equally long, so the sidecar keeps its size as well as its inode. A
        // listing that compared only those two would go on showing the old tag.
        retagged.tags = {QString(retagged.tags[0]).replace(QLatin1String("Tag"), QLatin1String("Neu"))};
        QVERIFY(writeFile(sidecarPath(m_root, retagged.id),
            compactJson({{"version", 1}, {"tags", QJsonArray{retagged.tags[0]}}})));
        Expected& shortened = expected[5];
        QVERIFY(writeFile(project(shortened.id), "p"));
        shortened.projectSize = 1;
        Expected& linked =
            *std::find_if(expected.begin(), expected.end(), [](const Expected& e) { return e.thumbnailSize >= 0; });
        // The link points to the entry's own project, an existing regular file. Still neither the
        // path nor the size of a linked thumbnail may show up.
        const QString thumb = archiveFilePath(m_root, linked.id, ".png");
        linked.thumbnailSize = -1;
        QVERIFY(QFile::remove(thumb));
        QVERIFY(QFile::link(project(linked.id), thumb));
        // An emptied project file takes the whole entry out of the listing, although its other
        // files are still there.
        Expected& emptied = expected[7];
        QVERIFY(writeFile(project(emptied.id), QByteArray()));
        // Has to come after the last use of the references above: removing an element moves those
        // behind it.
        expected.removeAt(7);
        check();
    }

    // Labels are local short texts also where the offset is odd, changes
    // within the listed times, or lies before 1970.
    void labelsFollowTheLocalTimeZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QList<QDateTime>>("times");
        // The seconds are fixed at 59, so a label that rounded to the nearest minute instead of
        // dropping the seconds would be off by one.
        const auto utc = [](int year, int month, int day, int hour, int minute, int ms = 0) {
            return QDateTime(QDate(year, month, day), QTime(hour, minute, 59, ms), QTimeZone::utc());
        };
        // Berlin changes from UTC+1 to UTC+2 at 01:00 UTC on this day: 00:59 UTC is 01:59 local
        // time, and 01:00 UTC is already 03:00.
        QTest::addRow("summer time begins")
            << QByteArray("Europe/Berlin")
            << QList<QDateTime>{utc(2024, 3, 31, 0, 59, 999), utc(2024, 3, 31, 1, 0), utc(2024, 3, 30, 23, 30)};
        // 00:30 UTC is still summer time and 01:30 UTC is not, so both are 02:30 local time. The
        // last time falls into the next year locally.
        QTest::addRow("summer time ends")
            << QByteArray("Europe/Berlin")
            << QList<QDateTime>{utc(2024, 10, 27, 0, 30), utc(2024, 10, 27, 1, 30), utc(2024, 12, 31, 23, 0)};
        // One minute apart on both sides of local midnight: 18:14 UTC is 23:59, and 18:15 UTC is
        // 00:00 of the next day.
        QTest::addRow("offset of 5:45") << QByteArray("Asia/Kathmandu")
                                        << QList<QDateTime>{utc(2024, 6, 1, 18, 14), utc(2024, 6, 1, 18, 15)};
        // The first two lie before the Unix epoch, where seconds are negative and plain division
        // would round the wrong way. The last one is 23:59 on the previous local day.
        QTest::addRow("offset of -3:30 before 1970")
            << QByteArray("America/St_Johns")
            << QList<QDateTime>{utc(1969, 12, 31, 23, 59, 500), utc(1950, 7, 1, 2, 0), utc(2024, 1, 1, 3, 29)};
    }

    void labelsFollowTheLocalTimeZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QList<QDateTime>, times);
        const QByteArray previous = qgetenv("TZ");
        // Asked separately because qgetenv gives an empty value both for an unset and for an empty
        // variable, and the two are restored differently.
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", zone);
        // Makes the C library read the changed variable.
        tzset();
        // Runs on the early return of a failed QCOMPARE too, so the zone cannot leak into later
        // tests.
        const auto restore = qScopeGuard([&] {
            if (hadZone)
                qputenv("TZ", previous);
            else
                qunsetenv("TZ");
            tzset();
        });
        // Makes sure that the switch took effect; otherwise the labels would be checked in the
        // wrong zone.
        QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
        for (const QDateTime& time : times)
            makeImage(m_root, entryIdAt(time));
        const QList<CaptureArchiveEntry> entries = CaptureArchive(m_root).entries();
        QCOMPARE(entries.size(), times.size());
        // The expected text is converted with the named zone and not with toLocalTime(), so it
        // does not rely on the process-wide setting under test.
        for (const CaptureArchiveEntry& entry : entries)
            QCOMPARE(entry.label(), QLocale().toString(entry.created.toTimeZone(QTimeZone(zone)), QLocale::ShortFormat));
    }

    // A label is made when asked for, in the locale of that moment, also
    // after another locale was used on the same thread and for the copies of
    // an entry whose label was made before.
    void labelsFollowTheLocaleAskedIn_data()
    {
        QTest::addColumn<QString>("locale");
        // German, English and Persian labels are made of a date and a time
        // text; the Bulgarian pattern quotes text and is formatted whole.
        int row = 0;
        // German comes twice, the second time after other locales were used in the same process.
        // The running number keeps the row names different.
        for (const char* name : {"de_DE", "en_US", "fa_IR", "bg_BG", "de_DE"})
            QTest::addRow("%d %s", ++row, name) << QString::fromLatin1(name);
    }

    void labelsFollowTheLocaleAskedIn()
    {
        QFETCH(QString, locale);
        const QLocale previous;
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        // Includes the first hour and the last hour of a UTC day and days with one and two digits.
        for (const QDateTime& time : {at(1, 0), at(1, 23, 500), at(2, 13), at(29, 9)})
            makeImage(m_root, entryIdAt(time));
        const CaptureArchive archive(m_root);
        const QList<CaptureArchiveEntry> entries = archive.entries();
        // Copied before a label has been asked for, so whatever the originals make of their labels
        // below happens after the copying.
        QList<CaptureArchiveEntry> copies;
        for (const CaptureArchiveEntry& entry : entries)
            copies.append(entry); // each sharing its entry's label
        QCOMPARE(entries.size(), 4);
        const auto shortText = [](const CaptureArchiveEntry& entry) {
            return QLocale().toString(entry.created.toLocalTime(), QLocale::ShortFormat);
        };
        // Makes the labels in the default locale first. If the copies went on using that text
        // after the switch, the next loop would show it.
        for (const CaptureArchiveEntry& entry : entries)
            QCOMPARE(entry.label(), shortText(entry));
        QLocale::setDefault(QLocale(locale));
        for (const CaptureArchiveEntry& entry : copies)
            QCOMPARE(entry.label(), shortText(entry));
        // Entries asked for after the switch must follow the new locale as well, although the
        // archive was opened before it.
        for (const CaptureArchiveEntry& entry : archive.entries())
            QCOMPARE(entry.label(), shortText(entry));
    }

    // The cache keeps an entry only while its files are unchanged and had
    // settled when the listing began, and only for the listings that ask.
    void listingCacheKeepsSettledUnchangedEntries()
    {
        // Times in this test are multiples of the settling time, handed to the cache directly, so
        // nothing depends on the real clock or on files.
        const qint64 second = ArchiveListingCache::SettleNs;
        const QByteArray id = entryIdAt(at(1)).toLatin1();
        ArchiveListingCache::Sources sources;
        // The project last changed at 10 units. The listings below begin at 10.5, 12, 13, 14 and
        // 15.
        sources.project = {1, 2, 7, 10 * second, 10 * second};
        CaptureArchiveEntry entry;
        entry.id = QString::fromLatin1(id);
        ArchiveListingCache cache;
        {
            // Half a unit after the change the file may still be written again without its times
            // showing it, so keep() must not hold on to the entry.
            ArchiveListingCache::Listing listing(cache, 10 * second + second / 2); // not settled yet
            listing.keep(id, sources, entry);
            QVERIFY(!listing.find(id, sources));
        }
        {
            // Two units after the change the file has settled, and the entry is found at once
            // within the same listing.
            ArchiveListingCache::Listing listing(cache, 12 * second);
            listing.keep(id, sources, entry);
            QVERIFY(listing.find(id, sources));
        }
        {
            // Finds what the previous listing kept, so entries pass from one listing to the next
            // through the cache.
            ArchiveListingCache::Listing listing(cache, 13 * second);
            ArchiveListingCache::Sources changed = sources;
            // A sidecar that was not there before makes the entry outdated, even though its own
            // times are older than the project's.
            changed.sidecar = FileVersion{1, 3, 20, 9 * second, 9 * second};
            QVERIFY(!listing.find(id, changed));
            changed = sources;
            // One nanosecond of difference is enough for a miss.
            changed.project.changedNs += 1;
            QVERIFY(!listing.find(id, changed));
            // The two misses did not drop the entry: with the original sources it is still found.
            QCOMPARE(listing.find(id, sources)->id, entry.id);
        }
        { ArchiveListingCache::Listing unused(cache, 14 * second); } // forgets what it did not ask for
        // The listing at 14 never asked for the id, so it is gone, although its files did not
        // change.
        ArchiveListingCache::Listing listing(cache, 15 * second);
        QVERIFY(!listing.find(id, sources));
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
        // The 7 bytes of the project alone: neither the link nor the 9 bytes of its target count.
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
        // Only an entry's main file leads to its id, and only as the archive itself spells the
        // path. Other files of the entry, paths with dot parts, a relative path, the root and a
        // file name outside the root give nothing.
        for (const QString& path : {folder + "/thumbnail.png", folder + "/project.json", folder + "/manifest.json",
                 archiveFilePath(m_root, image, ".png"), m_root + "/./" + image + ".orvanthelix",
                 folder + "/../" + image + ".orvanthelix", image + ".orvanthelix", m_root,
                 m_base->base() + "/" + image + ".orvanthelix"})
            QVERIFY2(archive.idForPath(path).isEmpty(), qPrintable(path));

        QCOMPARE(archive.filePath(image), project(image));
        QCOMPARE(archive.filePath(video), folder + "/media.mp4");
        // A valid id without files gets the path of an image project, whereas an invalid id gets
        // none.
        const QString unwritten = entryIdAt(at(5));
        QCOMPARE(archive.filePath(unwritten), project(unwritten)); // where it will be
        QVERIFY(archive.filePath("20240301T100000000-nope").isEmpty());
        // A listed video whose manifest broke has no main file at all.
        QVERIFY(writeFile(folder + "/manifest.json", "{"));
        // The manifest broke after the archive was opened and the video looked up, so both lookups
        // have to go by the current state on disk.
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
        // Starts filled, because a successful removal has to clear it.
        QString error = "stale";
        QVERIFY(archive.remove(plain, &error));
        QVERIFY(error.isEmpty());
        QVERIFY(archive.remove(tagged));
        // Each removal announces the removed id first and the changed listing after it.
        QCOMPARE(log.lines, (QStringList{"removed " + plain, "entries", "removed " + tagged, "entries"}));
        // Thumbnail and sidecar go together with the project.
        QCOMPARE(folderNames(m_root), QStringList());
        // An update for a removed id is refused, so it cannot bring the entry back.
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
        // Each entry is sound except for one link: here it is the sidecar, for the other entry the
        // thumbnail.
        QVERIFY(QFile::link(outside, sidecarPath(m_root, linkedSidecar)));
        QVERIFY(QFile::remove(archiveFilePath(m_root, linkedThumb, ".png")));
        QVERIFY(QFile::link(outside, archiveFilePath(m_root, linkedThumb, ".png")));
        CaptureArchive archive(m_root);
        const QStringList before = folderNames(m_root);
        ArchiveSignalLog log(archive);

        // An invalid id, a valid one without files and the two entries with links. The first two
        // share one message, while the links have different ones for sidecar and thumbnail.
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
        // Refusing must come before the first deletion: an entry of which some files are already
        // gone would show up as a difference here.
        QCOMPARE(folderNames(m_root), before);
        // The target of the links has to stay as it was, too.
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
        // Deleting a file needs write permission on its folder, so without it the removal is let
        // in by the checks and fails at the deletion.
        QVERIFY(QFile::setPermissions(m_root, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QString error;
        const bool removed = archive.remove(id, &error);
        // Write permission comes back before the first check, since a failing check leaves the
        // function and the temporary folder could then not be cleared.
        QFile::setPermissions(m_root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!removed);
        QCOMPARE(error, "Die Archivdatei konnte nicht gelöscht werden.");
        // The entry is still complete, so the failed attempt cost it neither its tags nor its
        // thumbnail.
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

        // Repeated ids are accepted, and the tags are trimmed and freed of repeats as in
        // normalizeTags. The whole call gives one signal, not one for each entry.
        QVERIFY(archive.setTags({second, first, second}, {" Rechnung ", "2024", "Rechnung"}));
        QCOMPARE(log.lines, QStringList{"entries"});
        const QJsonObject kept = readJson(sidecarPath(m_root, first));
        QCOMPARE(kept.value("tags").toArray(), (QJsonArray{"Rechnung", "2024"}));
        QCOMPARE(kept.value("application").toString(), "App");
        QCOMPARE(kept.value("website").toString(), "example.org");
        QVERIFY(kept.value("stepCapture").toBool());
        // A sidecar made for the tags alone holds nothing but them and the version.
        QCOMPARE(readFile(sidecarPath(m_root, second)), QByteArray(R"({"tags":["Rechnung","2024"],"version":1})"));
        QCOMPARE(posixMode(sidecarPath(m_root, second)), 0600);

        // An empty tag list is valid and clears the tags.
        QVERIFY(archive.setTags({first, second}, {}));
        QCOMPARE(readJson(sidecarPath(m_root, second)).value("tags").toArray(), QJsonArray());
        log.lines.clear();
        // Without ids there is nothing to do: the call succeeds and emits nothing.
        QVERIFY(archive.setTags({}, {"a"}));
        QVERIFY(log.lines.isEmpty());
    }

    // In each row something is wrong with the tags or with the second entry, while the first entry
    // is sound.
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
        // The stored sidecar is 65522 bytes, just under 64 KiB (65536). It is acceptable as it
        // stands, and only the added tag of 100 characters takes it over the limit.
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
        // The first entry also comes first in the call. An implementation that wrote while it
        // checked would have changed its sidecar before reaching the second.
        makeImage(m_root, first, "project", R"({"version":1,"tags":["old"]})");
        makeImage(m_root, second, "project", secondSidecar.toUtf8());
        if (missingSecond)
            QVERIFY(QFile::remove(project(second)));
        // The link points to nothing, so a plain check for existence, which follows links, would
        // report no sidecar here. The row's sidecar text is empty, so makeImage left the name free
        // for the link.
        if (linkedSecond)
            QVERIFY(QFile::link(m_base->base() + "/nowhere", sidecarPath(m_root, second)));
        CaptureArchive archive(m_root);
        ArchiveSignalLog log(archive);
        const QByteArray before = readFile(sidecarPath(m_root, first));

        QString error;
        QVERIFY(!archive.setTags({first, second}, tags, &error));
        QCOMPARE(error, message);
        // The sound entry keeps its old tags byte for byte, and no signal tells of a change.
        QCOMPARE(readFile(sidecarPath(m_root, first)), before);
        QVERIFY(log.lines.isEmpty());
    }
};

ORVANTHELIX_TEST_MAIN(ArchiveListingTest)
#include "tst_archive_listing.moc"
