#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include "ArchiveFixture.h"
#include "ArchiveSignalLog.h"
#include "RevisionDocument.h"

#include "archive/ArchiveStaging.h"
#include "archive/CaptureArchive.h"
#include "document/DocumentRenderer.h"
#include "document/ProjectReader.h"
#include "document/ProjectWriter.h"

#include <QImage>

#include <cerrno>
#include <memory>
#include <optional>

#include <sched.h>
#include <sys/mount.h>
#include <sys/vfs.h>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

const QString Incomplete =
    QStringLiteral("Das Projektarchiv konnte nicht vollständig geschrieben werden. Die bisherige Datei bleibt erhalten.");

// What a folder of the root is before the archive opens it.
enum class Leftover {
    Files,          // a staging folder with a project and a temporary file in it
    Empty,          // an empty staging folder
    LinkToFolder,   // a link with a staging name to a folder outside the root
    HoldsALink,     // a staging folder holding a link to a file outside
    HoldsAFolder,   // a staging folder holding a folder
    PlainFile,      // a regular file with a staging name
    HeldByAWrite,   // the folder of a write that still runs
};

// A small tmpfs mounted over a folder while it lives, in the test's own
// mount namespace, so nobody else ever sees it.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& path, qint64 bytes)
        : m_path(QFile::encodeName(path))
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool isMounted() const { return m_mounted; }

private:
    QByteArray m_path;
    bool m_mounted = false;
};

qint64 projectSize(const DocumentState& state, const QString& folder)
{
    const QString probe = folder + QStringLiteral("/probe.orvanthelix");
    if (!writeProject(probe, state))
        return -1;
    const qint64 size = QFileInfo(probe).size();
    QFile::remove(probe);
    return size;
}

// The revision a stored entry's project and thumbnail show; -1 for none.
int projectRevision(const QString& root, const QString& id)
{
    const auto state = readProject(archiveFilePath(root, id, ".orvanthelix"));
    return state ? revisionOf(state->baseImage) : -1;
}

int thumbnailRevision(const QString& root, const QString& id)
{
    return revisionOf(QImage(archiveFilePath(root, id, ".png")));
}

} // namespace

Q_DECLARE_METATYPE(Leftover)

class ArchiveStagingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ArchiveRoot> m_base;
    QString m_root;
    // Why no small file system can be mounted here; empty when one can.
    QString m_noMounts;

private Q_SLOTS:
    void initTestCase();
    void init();
    void openingReclaimsOnlyAbandonedStagingFolders_data();
    void openingReclaimsOnlyAbandonedStagingFolders();
    void aSaveNeedsRoomForOneCopy();
    void aSaveOutOfRoomKeepsTheOldRevisionAndSaysWhy_data();
    void aSaveOutOfRoomKeepsTheOldRevisionAndSaysWhy();
};

void ArchiveStagingTest::initTestCase()
{
    // Before any worker thread exists, so that the archive's workers, which
    // this thread starts, share the private mount namespace.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        m_noMounts = QStringLiteral("no private mount namespace for a small file system: %1").arg(qt_error_string(errno));
}

void ArchiveStagingTest::init()
{
    m_base = std::make_unique<ArchiveRoot>();
    QVERIFY(m_base->isValid());
    m_root = m_base->root();
    QString error;
    QVERIFY2(openArchiveRoot(m_root, &error), qPrintable(error));
}

void ArchiveStagingTest::openingReclaimsOnlyAbandonedStagingFolders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Leftover>("leftover");
    QTest::addColumn<bool>("reclaimed");

    QTest::addRow("image write") << ".write-aB3dE9" << Leftover::Files << true;
    QTest::addRow("video import") << ".video-write-Zz09Yx" << Leftover::Files << true;
    QTest::addRow("empty") << ".write-000000" << Leftover::Empty << true;
    QTest::addRow("five random characters") << ".write-aB3dE" << Leftover::Files << false;
    QTest::addRow("seven random characters") << ".video-write-aB3dE9x" << Leftover::Files << false;
    QTest::addRow("not a random character") << ".write-aB3d-9" << Leftover::Files << false;
    QTest::addRow("link to a folder outside") << ".write-linked" << Leftover::LinkToFolder << false;
    QTest::addRow("holding a link") << ".write-hasLnk" << Leftover::HoldsALink << false;
    QTest::addRow("holding a folder") << ".write-hasDir" << Leftover::HoldsAFolder << false;
    QTest::addRow("plain file") << ".write-plain1" << Leftover::PlainFile << false;
    QTest::addRow("held by a running write") << QString() << Leftover::HeldByAWrite << false;
}

void ArchiveStagingTest::openingReclaimsOnlyAbandonedStagingFolders()
{
    QFETCH(QString, name);
    QFETCH(Leftover, leftover);
    QFETCH(bool, reclaimed);

    const QString outside = m_base->base() + "/outside";
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(writeFile(outside + "/keep.txt", "outside the archive"));
    const QString entry = archiveFilePath(m_root, entryIdAt(QDateTime::currentDateTimeUtc()), ".orvanthelix");
    QVERIFY(writeFile(entry, "an entry"));

    std::optional<ArchiveStagingFolder> running;
    QString path = m_root + '/' + name;
    switch (leftover) {
    case Leftover::Files:
        QVERIFY(QDir().mkdir(path));
        QVERIFY(writeFile(path + "/capture.orvanthelix", QByteArray(100'000, 'p')));
        QVERIFY(writeFile(path + "/capture.orvanthelix.Ab12Cd", QByteArray(5'000, 'p')));
        break;
    case Leftover::Empty:
        QVERIFY(QDir().mkdir(path));
        break;
    case Leftover::LinkToFolder:
        QVERIFY(QFile::link(outside, path));
        break;
    case Leftover::HoldsALink:
        QVERIFY(QDir().mkdir(path));
        QVERIFY(writeFile(path + "/capture.orvanthelix", "p"));
        QVERIFY(QFile::link(outside + "/keep.txt", path + "/link"));
        break;
    case Leftover::HoldsAFolder:
        QVERIFY(QDir().mkpath(path + "/inner"));
        break;
    case Leftover::PlainFile:
        QVERIFY(writeFile(path, "p"));
        break;
    case Leftover::HeldByAWrite:
        running.emplace(m_root, StagingKind::Image);
        QVERIFY(running->isValid());
        path = running->path();
        QVERIFY(writeFile(running->filePath("capture.orvanthelix"), "p"));
        break;
    }
    const QStringList before = folderNames(path);

    const CaptureArchive archive(m_root);
    QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !reclaimed);
    if (!reclaimed)
        QCOMPARE(folderNames(path), before);
    QCOMPARE(readFile(outside + "/keep.txt"), QByteArray("outside the archive"));
    QCOMPARE(readFile(entry), QByteArray("an entry"));
    if (running) { // the write's own folder goes with the write
        running.reset();
        QVERIFY(!QFileInfo::exists(path));
    }
}

// Publishing by rename costs the new revision once: on a file system with
// room for one and a half projects a save succeeds.
void ArchiveStagingTest::aSaveNeedsRoomForOneCopy()
{
    if (!m_noMounts.isEmpty())
        QSKIP(qPrintable(m_noMounts));
    const DocumentState first = revisionDocument(1, QSize(1800, 500));
    const qint64 project = projectSize(first, m_base->base());
    const qint64 thumbnail = thumbnailPng(renderDocument(first)).size();
    QVERIFY(project > 2'000'000 && thumbnail > 0);

    const QString mountPoint = m_base->base() + "/small";
    QVERIFY(QDir().mkdir(mountPoint));
    const SmallFileSystem fileSystem(mountPoint, project + project / 2 + thumbnail + 256 * 1024);
    if (!fileSystem.isMounted())
        QSKIP(qPrintable(QStringLiteral("a small tmpfs cannot be mounted here: %1").arg(qt_error_string(errno))));
    const QString root = mountPoint + "/archive";

    CaptureArchive archive(root);
    ArchiveSignalLog log(archive);
    const QString id = archive.addImage(first, 1, QString(), QString());
    QVERIFY(waitUntilIdle(archive));
    QCOMPARE(log.lines, (QStringList{"idle false", "entries", "saved " + id + " 1", "idle true"}));
    // Seen from this thread on the small file system, so the write used it
    // too; a copy beside the staged project would not have fitted.
    struct statfs fileSystemInfo {};
    QCOMPARE(::statfs(QFile::encodeName(root).constData(), &fileSystemInfo), 0);
    QVERIFY(qint64(fileSystemInfo.f_blocks) * fileSystemInfo.f_bsize < 2 * project + thumbnail);
    QCOMPARE(projectRevision(root, id), 1);
    QCOMPARE(thumbnailRevision(root, id), 1);
}

void ArchiveStagingTest::aSaveOutOfRoomKeepsTheOldRevisionAndSaysWhy_data()
{
    QTest::addColumn<int>("reason");
    QTest::addRow("file system full") << ENOSPC;
    QTest::addRow("file size limit") << EFBIG;
}

void ArchiveStagingTest::aSaveOutOfRoomKeepsTheOldRevisionAndSaysWhy()
{
    QFETCH(int, reason);
    constexpr qint64 Room = 1024 * 1024; // for the first revision, not the second
    QString root = m_root;
    std::optional<SmallFileSystem> fileSystem;
    if (reason == ENOSPC) {
        if (!m_noMounts.isEmpty())
            QSKIP(qPrintable(m_noMounts));
        const QString mountPoint = m_base->base() + "/small";
        QVERIFY(QDir().mkdir(mountPoint));
        fileSystem.emplace(mountPoint, Room);
        if (!fileSystem->isMounted())
            QSKIP(qPrintable(QStringLiteral("a small tmpfs cannot be mounted here: %1").arg(qt_error_string(errno))));
        root = mountPoint + "/archive";
    }

    CaptureArchive archive(root);
    const QString id = archive.addImage(revisionDocument(1, QSize(200, 200)), 1, QString(), QString());
    QVERIFY(waitUntilIdle(archive));
    QCOMPARE(projectRevision(root, id), 1);

    ArchiveSignalLog log(archive);
    {
        std::optional<FileSizeLimit> limit;
        if (reason == EFBIG) {
            limit.emplace(Room);
            QVERIFY(limit->isActive());
        }
        QVERIFY(archive.updateImage(id, revisionDocument(2, QSize(800, 500)), 2, QString(), QString()));
        QVERIFY(waitUntilIdle(archive));
    }
    const QString failure = "failed " + id + " 2 " + Incomplete + " (" + qt_error_string(reason) + ")";
    QCOMPARE(log.lines, (QStringList{"idle false", failure, "idle true"}));
    QCOMPARE(projectRevision(root, id), 1);
    QCOMPARE(thumbnailRevision(root, id), 1);
    QCOMPARE(stagingFolders(root), QStringList());
}

ORVANTHELIX_TEST_MAIN(ArchiveStagingTest)
#include "tst_archive_staging.moc"
