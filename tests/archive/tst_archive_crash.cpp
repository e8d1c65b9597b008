#include "support/TestMain.h"

#include "ArchiveFixture.h"
#include "RevisionDocument.h"

#include "archive/CaptureArchive.h"
#include "document/ProjectReader.h"

#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>

using namespace orvanthelix;
using namespace orvanthelix::test;

class ArchiveCrashTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedSavesLeaveNothingBehind();
};

// A process saving into the archive is killed at random moments. Each time,
// opening the archive must remove what the cut-short writes left, and every
// entry must read back whole as one of its revisions, never older than
// before, with no thumbnail of another revision.
void ArchiveCrashTest::killedSavesLeaveNothingBehind()
{
    const ArchiveRoot base;
    QVERIFY(base.isValid());
    const QString root = base.root();
    const QString video = base.base() + QStringLiteral("/clip.mp4");
    QVERIFY(writeFile(video, QByteArray(1024 * 1024, 'v')));

    constexpr int Kills = 20;
    constexpr int RevisionsPerRun = 200;
    QRandomGenerator random(31);
    QHash<QString, int> stored; // the revision each image entry showed last
    int killsThatLeftStaging = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        QProcess saver;
        saver.start(QStringLiteral(ARCHIVE_SAVE_LOOP),
            {root, QString::number(kill * RevisionsPerRun + 1), video});
        // Killed at a random moment after its first stored write, so that
        // every run makes progress.
        QVERIFY(saver.waitForStarted());
        QVERIFY2(saver.waitForReadyRead(30000) && saver.readLine().trimmed() == "saved",
            qPrintable(saver.readAllStandardError()));
        QTest::qWait(int(random.bounded(0, 150)));
        saver.kill();
        QVERIFY(saver.waitForFinished());
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);
        if (!stagingFolders(root).isEmpty())
            ++killsThatLeftStaging;

        const CaptureArchive archive(root);
        QVERIFY2(archive.lastError().isEmpty(), qPrintable(archive.lastError()));
        QCOMPARE(stagingFolders(root), QStringList());

        int images = 0;
        for (const CaptureArchiveEntry& entry : archive.entries()) {
            if (entry.kind == CaptureArchiveEntryKind::Video) {
                QCOMPARE(QFileInfo(entry.mediaPath).size(), QFileInfo(video).size());
                continue;
            }
            ++images;
            const auto project = readProject(entry.filePath);
            QVERIFY2(project, qPrintable(entry.id));
            const int revision = revisionOf(project->baseImage);
            QVERIFY2(revision >= 1 && revision < (kill + 1) * RevisionsPerRun, qPrintable(entry.id));
            QVERIFY2(revision >= stored.value(entry.id), qPrintable(entry.id));
            stored.insert(entry.id, revision);
            if (!entry.thumbnailPath.isEmpty())
                QCOMPARE(revisionOf(QImage(entry.thumbnailPath)), revision);
        }
        QVERIFY(images >= stored.size()); // no entry once stored has gone
    }
    QCOMPARE(stored.size(), 2);
    // The kills landed in the middle of writes, so there was something to reclaim.
    QVERIFY(killsThatLeftStaging > 0);
}

ORVANTHELIX_TEST_MAIN(ArchiveCrashTest)
#include "tst_archive_crash.moc"
