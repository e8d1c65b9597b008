/*
 * Exercises the write queue of a CaptureArchive against real files in a temporary root. Images are
 * queued with addImage or updateImage on the test thread, writes run on the archive's writer
 * thread, and results come back as signals once the event loop runs. Tests therefore call
 * waitUntilIdle or processEvents before they look at signals or files, and compare the signal log
 * as a whole so that order counts. Where a write has to stay in flight, a gate blocks the writer
 * thread first. Failure cases also check what is left on disk.
 */
#include "support/TestMain.h"

#include "ArchiveFixture.h"
#include "ArchiveSignalLog.h"

#include "archive/ArchiveWriterThread.h"
#include "archive/CaptureArchive.h"
#include "document/ProjectReader.h"
#include "document/ProjectWriter.h"

#include <QImageReader>
#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>

#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Every document carries the same id, so distinct entries can only come from ids the archive hands
// out. ARGB32 keeps a translucent colour's alpha, which the thumbnail test relies on.
DocumentState document(QSize size, QColor color = Qt::darkCyan)
{
    DocumentState state;
    state.id = QStringLiteral("capture");
    state.baseImage = QImage(size, QImage::Format_ARGB32);
    state.baseImage.fill(color);
    return state;
}

// The size of the base image stored in a project file; invalid when unreadable.
QSize storedSize(const QString& path)
{
    // An invalid size equals no real picture size, so a missing or broken project shows up as an
    // ordinary comparison failure.
    const auto state = readProject(path);
    return state ? state->baseImage.size() : QSize();
}

// Keeps the archive's writer thread busy, so a write that the archive has
// started cannot run until the gate opens.
class WorkerGate {
public:
    // The job has to be started before the write it should hold up, because it blocks only what
    // reaches the writer thread after it. It uses this object's semaphore, so the gate must
    // outlive it.
    WorkerGate() { archiveWriterThread().start([this] { m_gate.acquire(); }); }
    ~WorkerGate()
    {
        // Opening comes first, otherwise waitForDone would wait forever for the blocked job. The
        // wait also covers writes already started behind the gate, but their signals may still
        // need the event loop.
        open();
        archiveWriterThread().waitForDone();
    }
    void open()
    {
        // The job acquires once, so one release is enough; the flag lets a test open the gate
        // early and the destructor call this again without effect. Only the test thread touches
        // the flag.
        if (!m_open)
            m_gate.release();
        m_open = true;
    }

private:
    QSemaphore m_gate;
    bool m_open = false;
};

} // namespace

class ArchiveQueueTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ArchiveRoot> m_base;
    QString m_root;

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init before each test function and each data row, so every run starts with
        // a fresh root and the previous fixture is destroyed here.
        m_base = std::make_unique<ArchiveRoot>();
        QVERIFY(m_base->isValid());
        m_root = m_base->root();
    }

    void addImageWritesAPrivateEntry()
    {
        CaptureArchive archive(m_root);
        QVERIFY(archive.lastError().isEmpty());
        QCOMPARE(archive.rootPath(), m_root);
        QCOMPARE(posixMode(m_root), 0700);

        ArchiveSignalLog log(archive);
        const DocumentState state = document(QSize(1200, 1000));
        const QString id = archive.addImage(state, 1, "Browser", "example.org");
        const QString second = archive.addImage(document(QSize(300, 200)), 1, QString(), QString());
        QVERIFY(isValidEntryId(id) && isValidEntryId(second) && id != second);
        QVERIFY(archive.isBusy());
        // Turning busy is signalled inside the first addImage; the second adds no line, since the
        // archive is busy already.
        QCOMPARE(log.lines, QStringList{"idle false"}); // nothing written yet
        QVERIFY(waitUntilIdle(archive));
        // Each write announces the changed entries before its own saved line, and the idle signal
        // comes once, after the last of the two.
        QCOMPARE(log.lines, (QStringList{"idle false", "entries", "saved " + id + " 1", "entries",
                                "saved " + second + " 1", "idle true"}));
        QVERIFY(archive.lastError().isEmpty());

        const QString project = archiveFilePath(m_root, id, ".orvanthelix");
        const QString thumb = archiveFilePath(m_root, id, ".png");
        const QString sidecar = sidecarPath(m_root, id);
        QCOMPARE(storedSize(project), QSize(1200, 1000));
        // The thumbnail is fitted into 960 x 640: the factors are 960/1200 = 0.8 and 640/1000 =
        // 0.64, and the smaller one gives 768 x 640.
        QCOMPARE(QImageReader(thumb).size(), QSize(768, 640));
        // Comparing the whole object also catches keys that do not belong there.
        QCOMPARE(readJson(sidecar), (QJsonObject{{"version", 1}, {"application", "Browser"},
                                        {"website", "example.org"}}));
        for (const QString& file : {project, thumb, sidecar})
            QCOMPARE(posixMode(file), 0600);
        QVERIFY(!QFileInfo::exists(sidecarPath(m_root, second))); // no origin, no sidecar
        // Two ids of the same millisecond sort by their random part.
        QStringList expected{id + ".library.json", id + ".orvanthelix", id + ".png", second + ".orvanthelix",
            second + ".png"};
        expected.sort();
        QCOMPARE(folderNames(m_root), expected);
    }

    void thumbnailsFitWithoutEnlarging_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QSize>("thumbnail");
        // The width limits this one: 960/4000 = 0.24, so 1000 becomes 240. In the next row the
        // height does: 640/2000 = 0.32, so 500 becomes 160. The small picture already fits and
        // keeps its size.
        QTest::newRow("wide") << QSize(4000, 1000) << QColor(Qt::darkCyan) << QSize(960, 240);
        QTest::newRow("tall, translucent") << QSize(500, 2000) << QColor(0, 0, 255, 100) << QSize(160, 640);
        QTest::newRow("small") << QSize(300, 200) << QColor(Qt::darkCyan) << QSize(300, 200);
    }

    void thumbnailsFitWithoutEnlarging()
    {
        QFETCH(QSize, picture);
        QFETCH(QColor, color);
        QFETCH(QSize, thumbnail);
        CaptureArchive archive(m_root);
        const QString id = archive.addImage(document(picture, color), 1, QString(), QString());
        QVERIFY(waitUntilIdle(archive));
        const QImage stored = QImageReader(archiveFilePath(m_root, id, ".png")).read();
        QCOMPARE(stored.size(), thumbnail);
        // The source is ARGB32 in every row, so the alpha channel has to be dropped for opaque
        // pictures by looking at the pixels or the result, not the format.
        QCOMPARE(stored.hasAlphaChannel(), color.alpha() < 255);
        // The picture is one flat colour, so scaling must leave the alpha at the centre unchanged,
        // 100 for the translucent row.
        QCOMPARE(stored.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2).alpha(), color.alpha());
    }

    void newestWaitingRevisionIsWrittenInItsPlace()
    {
        CaptureArchive archive(m_root);
        // This entry is on disk before the log is attached, so the log holds only what happens
        // during the queueing below.
        const QString updated = archive.addImage(document(QSize(10, 10)), 1, QString(), QString());
        QVERIFY(waitUntilIdle(archive));

        ArchiveSignalLog log(archive);
        QStringList busyWhenSaved;
        connect(&archive, &CaptureArchive::saved, &archive, [&](const QString& id, int revision) {
            // The last field is isBusy at the moment of the signal, written as 1 or 0.
            busyWhenSaved << QStringLiteral("%1 %2 %3").arg(id).arg(revision).arg(archive.isBusy());
        });
        // Made before addImage, so that the write of the running entry queues up behind it.
        WorkerGate gate;
        const QString running = archive.addImage(document(QSize(20, 20)), 1, QString(), QString());
        QCoreApplication::processEvents(); // its write starts and waits for the gate
        QVERIFY(archive.updateImage(updated, document(QSize(30, 30)), 3, QString(), QString()));
        QVERIFY(archive.updateImage(updated, document(QSize(40, 40)), 4, QString(), QString()));
        // A new revision of the entry being written waits behind it.
        QVERIFY(archive.updateImage(running, document(QSize(50, 50)), 2, QString(), QString()));
        // Without this the held write could not finish and the archive would not become idle.
        gate.open();
        QVERIFY(waitUntilIdle(archive));

        // Revision 4 took over the place of the waiting revision 3, which is never reported, and
        // so still comes before revision 2 of the running entry, queued later.
        QCOMPARE(log.lines, (QStringList{"idle false", "entries", "saved " + running + " 1", "entries",
                                "saved " + updated + " 4", "entries", "saved " + running + " 2", "idle true"}));
        // During the last saved signal the archive already counts as not busy, although the idle
        // signal follows it.
        QCOMPARE(busyWhenSaved, (QStringList{running + " 1 1", updated + " 4 1", running + " 2 0"}));
        QCOMPARE(storedSize(archiveFilePath(m_root, updated, ".orvanthelix")), QSize(40, 40));
        QCOMPARE(storedSize(archiveFilePath(m_root, running, ".orvanthelix")), QSize(50, 50));
    }

    void waitingRequestLendsItsOriginToTheNext()
    {
        CaptureArchive archive(m_root);
        ArchiveSignalLog log(archive);
        const QString id = archive.addImage(document(QSize(10, 10)), 1, "Browser", "example.org");
        // No event loop runs between the two calls, so revision 1 is still waiting and gets
        // replaced. The empty application is filled from it, while the website given here wins
        // over the earlier one.
        QVERIFY(archive.updateImage(id, document(QSize(12, 12)), 2, QString(), "other.example"));
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(log.lines, (QStringList{"idle false", "entries", "saved " + id + " 2", "idle true"}));
        QCOMPARE(storedSize(archiveFilePath(m_root, id, ".orvanthelix")), QSize(12, 12));
        const QJsonObject sidecar = readJson(sidecarPath(m_root, id));
        QCOMPARE(sidecar.value("application").toString(), "Browser");
        QCOMPARE(sidecar.value("website").toString(), "other.example");
    }

    void olderRevisionsAreRefused()
    {
        CaptureArchive archive(m_root);
        const QString id = archive.addImage(document(QSize(10, 10)), 3, QString(), QString());
        ArchiveSignalLog log(archive);
        // Revision 3 is still unwritten, so the comparison must include queued revisions. The
        // refusal is signalled during the call, before any event loop runs.
        QVERIFY(!archive.updateImage(id, document(QSize(11, 11)), 2, QString(), QString()));
        QCOMPARE(log.lines,
            QStringList{"failed " + id + " 2 Eine veraltete Bearbeitung wurde nicht über die neuere Archivfassung "
                                       "geschrieben."});
        // An equal revision is accepted and replaces the waiting one; only lower numbers are
        // refused.
        QVERIFY(archive.updateImage(id, document(QSize(13, 13)), 3, QString(), QString()));
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(storedSize(archiveFilePath(m_root, id, ".orvanthelix")), QSize(13, 13));
        QVERIFY(archive.lastError().isEmpty()); // refusals leave it alone
    }

    void updatesOnlyOfOwnImages_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("unknown valid id") << entryIdAt(QDateTime::currentDateTimeUtc());
        QTest::newRow("invalid id") << "20240101T000000000-nope";
        QTest::newRow("empty") << QString();
    }

    void updatesOnlyOfOwnImages()
    {
        QFETCH(QString, id);
        CaptureArchive archive(m_root);
        ArchiveSignalLog log(archive);
        QVERIFY(!archive.updateImage(id, document(QSize(10, 10)), 1, QString(), QString()));
        // A refused id never enters the queue, hence no idle lines around the failure.
        QCOMPARE(log.lines,
            QStringList{QStringLiteral("failed %1 1 Der Eintrag gehört nicht zu diesem Aufnahmearchiv.").arg(id)});
        QVERIFY(!archive.isBusy());
        QCOMPARE(folderNames(m_root), QStringList());
    }

    void imageFoundOnDiskCanBeUpdated()
    {
        QString id;
        {
            CaptureArchive first(m_root);
            // Nothing waits here: the destructor at the end of this scope finishes the write, so
            // the second archive finds the entry on disk.
            id = first.addImage(document(QSize(10, 10)), 1, QString(), QString());
        }
        CaptureArchive archive(m_root);
        QVERIFY(archive.updateImage(id, document(QSize(14, 14)), 1, QString(), QString()));
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(storedSize(archiveFilePath(m_root, id, ".orvanthelix")), QSize(14, 14));
    }

    void failedWritesAreReported()
    {
        CaptureArchive archive(m_root);
        const QString id = archive.addImage(document(QSize(10, 10)), 1, QString(), QString());
        QVERIFY(waitUntilIdle(archive));
        ArchiveSignalLog log(archive);

        // A document the project writer refuses: its own message, nothing left.
        QString expected;
        // Asking the writer directly gives the text the archive must pass on, without repeating it
        // here.
        QVERIFY(!writeProject(m_base->base() + "/refused.orvanthelix", DocumentState(), &expected));
        // True only means that the request was queued; the refusal by the writer arrives later as
        // a failed signal.
        QVERIFY(archive.updateImage(id, DocumentState(), 2, QString(), QString()));
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(log.lines, (QStringList{"idle false", "failed " + id + " 2 " + expected, "idle true"}));
        QCOMPARE(archive.lastError(), expected);
        // The failed update leaves the earlier project file as it was.
        QCOMPARE(storedSize(archiveFilePath(m_root, id, ".orvanthelix")), QSize(10, 10));

        // A linked project file is left alone.
        const QString project = archiveFilePath(m_root, id, ".orvanthelix");
        const QString outside = m_base->base() + "/outside.orvanthelix";
        // The project moves out of the root and a link takes its place, so a write that followed
        // the link would change the outside file.
        QVERIFY(QFile::rename(project, outside));
        QVERIFY(QFile::link(outside, project));
        log.lines.clear();
        QVERIFY(archive.updateImage(id, document(QSize(12, 12)), 3, QString(), QString()));
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(log.lines, (QStringList{"idle false",
                                "failed " + id + " 3 Verknüpfte oder ungültige Archivziele werden nicht überschrieben.",
                                "idle true"}));
        QVERIFY(QFileInfo(project).isSymLink());
        QCOMPARE(storedSize(outside), QSize(10, 10));
        QCOMPARE(stagingFolders(m_root), QStringList());

        // A successful write clears the last error again.
        QVERIFY(QFile::remove(project));
        QVERIFY(archive.updateImage(id, document(QSize(16, 16)), 4, QString(), QString()));
        QVERIFY(waitUntilIdle(archive));
        QVERIFY(archive.lastError().isEmpty());
    }

    void originThatCannotBeRecorded()
    {
        CaptureArchive archive(m_root);
        ArchiveSignalLog log(archive);
        // An application name of 600 characters is refused for the sidecar, while the image itself
        // is stored.
        const QString id = archive.addImage(document(QSize(10, 10)), 1, QString(600, 'a'), QString());
        QVERIFY(waitUntilIdle(archive));
        const QString message = "Die Aufnahme wurde gespeichert, ihre Herkunft konnte nicht gespeichert werden.";
        // A half success is reported as failed, with neither a saved nor an entries line, even
        // though the project file exists.
        QCOMPARE(log.lines, (QStringList{"idle false", "failed " + id + " 1 " + message, "idle true"}));
        QCOMPARE(archive.lastError(), message);
        QCOMPARE(storedSize(archiveFilePath(m_root, id, ".orvanthelix")), QSize(10, 10));
        QVERIFY(!QFileInfo::exists(sidecarPath(m_root, id)));
    }

    void rootBelowALinkIsNeverWritten()
    {
        const QString real = m_base->base() + "/real";
        QVERIFY(QDir().mkpath(real + "/archive"));
        // A validly named file that would turn up in entries() if the archive read through the
        // link.
        QVERIFY(writeFile(real + "/archive/" + entryIdAt(QDateTime::currentDateTimeUtc()) + ".orvanthelix", "x"));
        QVERIFY(QFile::link(real, m_base->base() + "/link"));
        const QString root = m_base->base() + "/link/archive";
        const QString message = "Das private Aufnahmearchiv kann nicht sicher geöffnet werden: " + root;

        CaptureArchive archive(root);
        QCOMPARE(archive.lastError(), message);
        QVERIFY(archive.entries().isEmpty());
        ArchiveSignalLog log(archive);
        // An unusable root does not stop addImage from returning an id; the error comes through
        // the queue like that of any other failed write.
        const QString id = archive.addImage(document(QSize(10, 10)), 1, QString(), QString());
        QVERIFY(waitUntilIdle(archive));
        QCOMPARE(log.lines, (QStringList{"idle false", "failed " + id + " 1 " + message, "idle true"}));
        // Only the file placed above is there, so nothing was written through the link.
        QCOMPARE(folderNames(real + "/archive").size(), 1);
    }

    // Qt's painting and smooth scaling on this thread split their work over
    // the global pool and wait for it: a write held on the archive's thread
    // must leave that pool free, so the interface still paints.
    void heldWriteLeavesTheGlobalPoolFree()
    {
        CaptureArchive archive(m_root);
        QSignalSpy saved(&archive, &CaptureArchive::saved);
        QString id;
        {
            WorkerGate gate;
            id = archive.addImage(document(QSize(10, 10)), 1, QString(), QString());
            QCoreApplication::processEvents(); // started, held at the gate
            QVERIFY(archive.isBusy());
            // The held write occupies no thread of the global pool.
            QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);

            QImage picture(3840, 2160, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Qt::darkCyan, 24));
            painter.drawEllipse(QRectF(100.5, 100.5, 3600, 1900));
            painter.end();
            const QImage reduced = picture.scaled(1280, 720, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QCOMPARE(reduced.size(), QSize(1280, 720));
            // This pixel matches (1920, 1080) in the large picture, close to the ellipse's centre
            // at (1900.5, 1050.5). No brush is set, so it stays white.
            QCOMPARE(reduced.pixelColor(640, 360), QColor(Qt::white));
            QVERIFY(saved.isEmpty());
        }
        // The signal may have arrived already, and wait() only notices later ones, so the count is
        // checked first.
        QVERIFY(saved.count() == 1 || saved.wait(10000));
        QCOMPARE(saved.first().first().toString(), id);
    }

    void removalWaitsForTheQueue()
    {
        CaptureArchive archive(m_root);
        const QString id = archive.addImage(document(QSize(10, 10)), 1, QString(), QString());
        QString error;
        // Removal does not block until the write is done: it refuses at once and leaves the queued
        // write untouched, as the file check further down shows.
        QVERIFY(!archive.remove(id, &error));
        QCOMPARE(error, "Diese Aufnahme wird noch gespeichert. Bitte kurz warten.");
        QVERIFY(archive.isBusy());
        QVERIFY(waitUntilIdle(archive));
        QVERIFY(QFileInfo::exists(archiveFilePath(m_root, id, ".orvanthelix")));
        QVERIFY2(archive.remove(id, &error), qPrintable(error));
        QCOMPARE(folderNames(m_root), QStringList());
    }

    void destructorWritesEverythingWithItsOrigin()
    {
        auto archive = std::make_unique<CaptureArchive>(m_root);
        QStringList ids;
        {
            WorkerGate gate;
            ids << archive->addImage(document(QSize(10, 10)), 1, "Running", QString());
            QCoreApplication::processEvents(); // started, held at the gate
            for (int i = 0; i < 3; ++i)
                ids << archive->addImage(document(QSize(20 + i, 20)), 1, QStringLiteral("App %1").arg(i), QString());
            // The spies start after the queueing, so they count only what is emitted from here on,
            // destruction included.
            QSignalSpy emitted(archive.get(), &CaptureArchive::idleChanged);
            QSignalSpy saved(archive.get(), &CaptureArchive::saved);
            // Must come before the reset: the destructor waits for the writes, and the gate would
            // otherwise open only at the end of this scope, which would never be reached.
            gate.open();
            archive.reset();
            QCOMPARE(emitted.count(), 0);
            QCOMPARE(saved.count(), 0);
        }
        // Same order as ids, one name per entry, so the held write and the three waiting ones are
        // all checked for their own origin.
        const QStringList applications{"Running", "App 0", "App 1", "App 2"};
        for (int i = 0; i < ids.size(); ++i) {
            QVERIFY(storedSize(archiveFilePath(m_root, ids[i], ".orvanthelix")).isValid());
            QVERIFY(QFileInfo::exists(archiveFilePath(m_root, ids[i], ".png")));
            QCOMPARE(readJson(sidecarPath(m_root, ids[i])).value("application").toString(), applications[i]);
        }
        QCOMPARE(stagingFolders(m_root), QStringList());
    }
};

// The test class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included
// here, after the class.
ORVANTHELIX_TEST_MAIN(ArchiveQueueTest)
#include "tst_archive_queue.moc"
